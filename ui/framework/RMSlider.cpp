/*
 * Turns pointer movement along one axis into a value and draws the handle where that value puts
 * it. Input goes through the shared pointer functions of the base class, which store, report and
 * repaint; painting then derives the handle and track rectangles from the value, the component
 * size and the public size fields. Those fields start at 0, so they must be set before the handle
 * has an area to draw.
 */
#include "ui/framework/RMSlider.h"

namespace vamel
{
namespace
{
// Sizes become negative when the slider is shorter than its handle; such a line is left out.
void fillIfNotEmpty(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        g.fillRect(area);
}
} // namespace

RMSlider::RMSlider()
{
    // Starts at the middle, where the base class would start at 0.
    value = 0.5f;
}

void RMSlider::mouseEnter(const juce::MouseEvent&)
{
    reportMouseEnter();
}

void RMSlider::mouseExit(const juce::MouseEvent&)
{
    reportMouseExit();
}

void RMSlider::mouseDown(const juce::MouseEvent& event)
{
    beginPointerGesture(event, lastMousePosition);
}

void RMSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    const auto position = event.getPosition();
    // Alt makes the drag ten times finer.
    const float fine = event.mods.isAltDown() ? 0.1f : 1.0f;
    float newValue;

    if (horizontal)
    {
        const float dx = static_cast<float>(position.x - lastMousePosition.x) * fine;
        // On a slider 200 wide, 20 pixels add 0.1, or 0.01 with Alt. Lengths under 60 count as 60,
        // which keeps tiny sliders from jumping and avoids dividing by zero.
        newValue = value + dx / static_cast<float>(juce::jmax(60, getWidth()));
    }
    else
    {
        const float dy = static_cast<float>(position.y - lastMousePosition.y) * fine;
        // Screen y grows downwards, so the movement is subtracted to make an upward drag raise the
        // value.
        newValue = value - dy / static_cast<float>(juce::jmax(60, getHeight()));
    }

    // Each event adds only the movement since the previous one, so pressing Alt in mid-drag causes
    // no jump. Movement beyond an end is dropped by the limit, and turning back moves the handle
    // at once.
    lastMousePosition = position;
    setValueFromPointer(newValue);
}

void RMSlider::mouseUp(const juce::MouseEvent&)
{
    endPointerGesture();
}

void RMSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    resetToDefaultValue();
}

void RMSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    stepValueByWheel(event, wheel);
}

void RMSlider::setValueAndRepaint(float newValue)
{
    value = newValue;
    repaint();
}

void RMSlider::setParameterValue(int, float newValue)
{
    setValueAndRepaint(newValue);
}

void RMSlider::setTrackImage(const juce::Image& image)
{
    trackImage = image;
    hasTrackImage = image.isValid();
    repaint();
}

juce::Rectangle<float> RMSlider::getHandleBounds() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    // The handle travels the width less its own: at 200 wide with a 20-wide handle, value 0.25
    // gives x = 45.
    if (horizontal)
        return { (w - handleWidth) * value, h / 2.0f - handleHeight / 2.0f, handleWidth, handleHeight };

    // Inverted, because y = 0 is the top while value 1 belongs there.
    return { w / 2.0f - handleWidth / 2.0f, (1.0f - value) * (h - handleHeight), handleWidth, handleHeight };
}

juce::Rectangle<float> RMSlider::getTrackBounds() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    // At 200 wide with a 20-wide handle the track runs from x = 10 to 190.
    if (horizontal)
        return { handleWidth / 2.0f, h / 2.0f - trackWidth / 2.0f, w - handleWidth, trackWidth };

    return { w / 2.0f - trackWidth / 2.0f, handleHeight / 2.0f, trackWidth, h - handleHeight };
}

void RMSlider::paint(juce::Graphics& g)
{
    if (! handleImage.isValid())
    {
        drawDefaultSlider(g);
        return;
    }

    // Drawn first so that the handle lies on top of it.
    if (hasTrackImage && trackImage.isValid())
        drawImageStretched(g, trackImage, getTrackBounds());

    drawImageStretched(g, handleImage, getHandleBounds());
}

void RMSlider::drawDefaultSlider(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto handle = getHandleBounds();

    g.setColour(juce::Colour(0xff333333));

    if (horizontal)
        fillIfNotEmpty(g, { handleWidth / 2.0f, h / 2.0f - 1.0f, w - handleWidth, 2.0f });
    else
        fillIfNotEmpty(g, { w / 2.0f - 1.0f, handleHeight / 2.0f, 2.0f, h - handleHeight });

    if (handle.getWidth() > 0.0f && handle.getHeight() > 0.0f)
        g.fillRoundedRectangle(handle, 3.0f);
}
} // namespace vamel
