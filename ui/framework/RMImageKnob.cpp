/*
 * Turns pointer movement into a knob value and the value into a rotated picture. The mouse
 * handlers pass gestures to the inherited parameter functions, with mouseDrag first converting
 * vertical movement into a new value. Changes arriving through setValue are stored and repainted,
 * and paint derives the angle from the stored value each time.
 */
#include "ui/framework/RMImageKnob.h"

#include <cmath>

namespace vamel
{
void drawRotatedImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds, float opacity,
                      float angle)
{
    // Set before the early return, so the caller's context has this opacity even when no image is
    // drawn.
    g.setOpacity(opacity);

    if (! image.isValid() || g.isClipEmpty())
        return;

    const float scale = bounds.getWidth() / static_cast<float>(image.getWidth());

    if (! std::isfinite(scale) || ! std::isfinite(angle))
        return;

    // The order matters: the turn uses the image's own centre in image pixels, then the result is
    // shrunk and moved. A 128-pixel image in 64-pixel bounds gets scale 0.5, taking its pivot from
    // 64 to 32.
    const auto transform = juce::AffineTransform::rotation(angle, static_cast<float>(image.getWidth()) / 2.0f,
                                                           static_cast<float>(image.getHeight()) / 2.0f)
                               .scaled(scale)
                               .translated(bounds.getX(), bounds.getY());
    g.drawImageTransformed(image, transform, false);
}

void RMImageKnob::mouseEnter(const juce::MouseEvent&)
{
    reportMouseEnter();
}

void RMImageKnob::mouseExit(const juce::MouseEvent&)
{
    reportMouseExit();
}

void RMImageKnob::mouseDown(const juce::MouseEvent& event)
{
    beginPointerGesture(event, lastMousePosition);
}

void RMImageKnob::mouseDrag(const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    const auto position = event.getPosition();
    const int dy = position.y - lastMousePosition.y;
    // Updated on each handled event, so a move counts once and pressing Alt midway affects only
    // later movement.
    lastMousePosition = position;

    float step = static_cast<float>(dy) * 0.45f;

    if (event.mods.isAltDown())
        step *= 0.1f;

    // The minimum of 60 keeps small knobs from turning too fast and rules out division by zero. At
    // that length, 10 pixels upward give dy = -10, step = -4.5 and a value 0.075 higher, or 0.0075
    // with Alt.
    const float length = static_cast<float>(juce::jmax(60, getHeight()));
    setValueFromPointer(value - step / length);
}

void RMImageKnob::mouseUp(const juce::MouseEvent&)
{
    endPointerGesture();
}

void RMImageKnob::mouseDoubleClick(const juce::MouseEvent&)
{
    resetToDefaultValue();
}

void RMImageKnob::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    stepValueByWheel(event, wheel);
}

void RMImageKnob::paintKnobImage(juce::Graphics& g)
{
    const float angle = valueToAngle(value);

    // The drawn knob measures its angle from straight down, hence pi minus the clockwise angle
    // from the top.
    if (knobImage.isValid())
        drawRotatedImage(g, knobImage, getLocalBounds().toFloat(), 1.0f, angle);
    else
        drawDefaultKnob(g, static_cast<float>(juce::MathConstants<double>::pi - static_cast<double>(angle)));
}

void RMImageKnob::paint(juce::Graphics& g)
{
    paintKnobImage(g);
}

void RMImageKnob::resized() {}

void RMImageKnob::setValue(float newValue, bool repaintComponent)
{
    // An equal value costs no repaint. The value is not limited to a range here.
    if (newValue == value)
        return;

    value = newValue;

    if (repaintComponent)
        repaint();
}

void RMImageKnob::setValueAndRepaint(float newValue)
{
    setValue(newValue, true);
}

void RMImageKnob::setParameterValue(int, float newValue)
{
    // The index is ignored because the knob shows a single value.
    setValue(newValue, true);
}

float RMImageKnob::valueToAngle(float valueToConvert)
{
    // With maxAngle at 135 degrees, 0.75 gives 270 * 0.75 - 135 = 67.5 degrees.
    return maxAngle * 2.0f * valueToConvert - maxAngle;
}

void RMImageKnob::drawDefaultKnob(juce::Graphics& g, float theta)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    g.setColour(juce::Colour(0xa0222222));
    g.fillEllipse(0.0f, 0.0f, w, h);

    const float rx = w * 0.5f - 5.0f;
    const float ry = h * 0.5f - 5.0f;

    g.setColour(juce::Colour(0xfff0f0f0));
    // Adding 2.5 makes up for fillEllipse taking the corner of the 5-pixel dot. In a 60 x 60 knob
    // at value 0.5, theta is pi and the dot's corner is (27.5, 2.5), centred at the top.
    g.fillEllipse(rx * std::sin(theta) + rx + 2.5f, ry * std::cos(theta) + ry + 2.5f, 5.0f, 5.0f);
}
} // namespace vamel
