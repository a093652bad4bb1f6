#pragma once

#include "ui/framework/RMBackgroundElement.h"
#include "ui/framework/RMParameterComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// The framework fader, horizontal or vertical: drags along its axis, the wheel and a double-click
// change its value; it paints a handle image over an optional track image, or a drawn fader
// without a handle image. Value 0 is at the left or bottom end.
class RMSlider : public RMParameterComponent, public RMBackgroundElement
{
public:
    RMSlider();

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

    // Store and repaint, also when the value is unchanged.
    void setValueAndRepaint(float newValue) override;
    void setParameterValue(int parameterIndex, float newValue) override;

    // A 2-pixel line between the handle centres of both ends and a rounded handle, in 0xff333333.
    virtual void drawDefaultSlider(juce::Graphics& g);

    // The track drawn under the handle; a null image draws none.
    void setTrackImage(const juce::Image& image);

    // Where the handle is at the current value, and the track between the handle centres of both ends.
    juce::Rectangle<float> getHandleBounds() const;
    juce::Rectangle<float> getTrackBounds() const;

    juce::Point<int> lastMousePosition;
    juce::Image handleImage;
    bool horizontal = false;
    float handleHeight = 0.0f;
    float handleWidth = 0.0f;
    bool hasTrackImage = false;
    juce::Image trackImage;
    float trackWidth = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE(RMSlider)
};
} // namespace vamel
