#pragma once

// What every component test needs: mouse events as JUCE delivers them, pixels read back, and
// readable rectangles in GoogleTest's messages.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <ostream>

namespace juce
{
template <typename T>
void PrintTo(const Rectangle<T>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce

namespace vamel::testing
{
// A mouse event at position (relative to the component) as JUCE would deliver it to the
// component, for a gesture that was pressed at pressPosition.
inline juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position,
                                     juce::Point<float> pressPosition, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             pressPosition,
             now,
             clicks,
             false };
}

// One click's event at position, pressed there, without modifier keys.
inline juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position)
{
    return mouseEventAt(component, position, position);
}

// An image of one colour.
inline juce::Image filledImage(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return image;
}

inline std::uint32_t argbAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

inline int countMatching(const juce::Image& image, const std::function<bool(juce::Colour)>& matches)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches(image.getPixelAt(x, y)) ? 1 : 0;
    return count;
}
} // namespace vamel::testing
