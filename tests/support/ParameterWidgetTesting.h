#pragma once

#include "ui/framework/RMParameterComponent.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace vamel::testing
{
// Counts the repaints of the component it is attached to (the component must be visible).
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter(int& countToUse) : count(countToUse) {}

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

private:
    int& count;
};

// Shows the component and counts its repaints in count from 0 on.
inline void countRepaints(juce::Component& component, int& count)
{
    component.setVisible(true);
    component.setCachedComponentImage(new RepaintCounter(count));
    count = 0;
}

// The repaints a component asks for (it must be visible), in its own coordinates: a repaint of the
// whole component is recorded as its bounds at that moment.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder(juce::Component& componentToWatch, std::vector<juce::Rectangle<int>>& areasToFill)
        : component(componentToWatch),
          areas(areasToFill)
    {
    }

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back(component.getLocalBounds());
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.push_back(area);
        return true;
    }
    void releaseResources() override {}

private:
    juce::Component& component;
    std::vector<juce::Rectangle<int>>& areas;
};

// One call a widget made on its delegate.
struct DelegateCall
{
    std::string what; // "enter", "exit", "begin", "value", "end"
    int index = 0;
    float value = 0.0f;

    bool operator==(const DelegateCall& other) const
    {
        return what == other.what && index == other.index && value == other.value;
    }
};

inline std::ostream& operator<<(std::ostream& os, const DelegateCall& call)
{
    os << call.what << ' ' << call.index;
    if (call.what == "value")
        os << ' ' << call.value;
    return os;
}

// Parameter values and defaults by index; records every notification it receives.
class RecordingDelegate : public RMParameterDelegate
{
public:
    void valueChanged(RMParameterComponent*, int index, float value) override
    {
        calls.push_back({ "value", index, value });
    }
    void mouseEntered(RMParameterComponent*, int index) override { calls.push_back({ "enter", index, 0.0f }); }
    void mouseExited(RMParameterComponent*, int index) override { calls.push_back({ "exit", index, 0.0f }); }
    void gestureBegin(RMParameterComponent*, int index) override { calls.push_back({ "begin", index, 0.0f }); }
    void gestureEnd(RMParameterComponent*, int index) override { calls.push_back({ "end", index, 0.0f }); }
    float getDefaultValue(int index) override { return defaults[index]; }
    float getValue(int index) override { return values[index]; }

    // The names of the calls, in order ("begin", "value", ...).
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& call : calls)
            result.push_back(call.what);
        return result;
    }

    std::vector<float> reportedValues() const
    {
        std::vector<float> result;
        for (const auto& call : calls)
            if (call.what == "value")
                result.push_back(call.value);
        return result;
    }

    std::map<int, float> values;
    std::map<int, float> defaults;
    std::vector<DelegateCall> calls;
};

// Synthesised pointer input, delivered straight to the component's handlers. Positions are
// relative to the component; the press position is where the gesture started.
class Pointer
{
public:
    explicit Pointer(juce::Component& target) : component(target) {}

    juce::MouseEvent event(juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1) const
    {
        return mouseEventAt(component, position, pressPosition, mods, clicks);
    }

    void press(juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        pressPosition = position;
        component.mouseDown(event(position, mods));
    }

    void drag(juce::Point<float> position, juce::ModifierKeys mods = {}) { component.mouseDrag(event(position, mods)); }
    void release(juce::Point<float> position, juce::ModifierKeys mods = {})
    {
        component.mouseUp(event(position, mods));
    }
    void doubleClick(juce::Point<float> position) { component.mouseDoubleClick(event(position, {}, 2)); }
    void enter() { component.mouseEnter(event(pressPosition)); }
    void exit() { component.mouseExit(event(pressPosition)); }

    void wheel(float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        component.mouseWheelMove(event(pressPosition, mods), details);
    }

    // Press at from, drag to from + by, release there.
    void dragBy(juce::Point<float> from, juce::Point<float> by, juce::ModifierKeys mods = {})
    {
        press(from, mods);
        drag(from + by, mods);
        release(from + by, mods);
    }

    static juce::ModifierKeys alt() { return juce::ModifierKeys(juce::ModifierKeys::altModifier); }

private:
    juce::Component& component;
    juce::Point<float> pressPosition;
};

// A parent that counts the wheel events that reach it.
struct WheelCountingParent : juce::Component
{
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

// Disables the widget, then its parent instead, and each time plays through pointer (which
// drives the widget, a child of parent) hover, a drag from `from` by `by`, a double-click at
// doubleClickAt, a wheel step and exit: the value must stay expectedValue and the delegate hear
// only "enter" and "exit".
inline void expectInputIgnoredWhileDisabled(RMParameterComponent& widget, juce::Component& parent,
                                            RecordingDelegate& delegate, Pointer& pointer, juce::Point<float> from,
                                            juce::Point<float> by, juce::Point<float> doubleClickAt,
                                            float expectedValue)
{
    for (auto* disabled : { static_cast<juce::Component*>(&widget), &parent })
    {
        SCOPED_TRACE(disabled == &widget ? "widget disabled" : "parent disabled");
        disabled->setEnabled(false);
        delegate.calls.clear();

        pointer.enter();
        pointer.dragBy(from, by);
        pointer.doubleClick(doubleClickAt);
        pointer.wheel(1.0f);
        pointer.exit();

        EXPECT_EQ(widget.getValue(), expectedValue);
        EXPECT_EQ(delegate.names(), (std::vector<std::string> { "enter", "exit" }));
        disabled->setEnabled(true);
    }
}

// The component's own paint (without children) into a transparent image of its size.
inline juce::Image paintOf(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()), juce::jmax(1, component.getHeight()),
                      true);
    juce::Graphics g(image);
    component.paint(g);
    return image;
}

// The bounding box of the pixels that match, or an empty rectangle.
inline juce::Rectangle<int> boxOf(const juce::Image& image, const std::function<bool(juce::Colour)>& matches)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (matches(image.getPixelAt(x, y)))
            {
                left = juce::jmin(left, x);
                top = juce::jmin(top, y);
                right = juce::jmax(right, x);
                bottom = juce::jmax(bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}

// A pixel that is at least half covered by an opaque colour close to this one.
inline std::function<bool(juce::Colour)> near(juce::Colour wanted, int tolerance = 40)
{
    return [wanted, tolerance](juce::Colour c)
    {
        return c.getAlpha() >= 128 && std::abs(c.getRed() - wanted.getRed()) <= tolerance &&
               std::abs(c.getGreen() - wanted.getGreen()) <= tolerance &&
               std::abs(c.getBlue() - wanted.getBlue()) <= tolerance;
    };
}
} // namespace vamel::testing
