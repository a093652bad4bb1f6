#pragma once

#include "ui/framework/RMBackgroundElement.h"
#include "ui/framework/RMParameterComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// Draws the whole image turned by angle (radians, clockwise) about its centre, scaled by
// bounds' width over the image's width and placed at bounds' top-left corner. The opacity stays
// set on g. Nothing for a null image, an empty clip or a non-finite angle or scale.
void drawRotatedImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds, float opacity,
                      float angle);

// The framework knob: vertical drags, the wheel and a double-click change its value, which it
// shows as its image turned from -135 to +135 degrees, or as a drawn knob without an image.
class RMImageKnob : public RMParameterComponent, public RMBackgroundElement
{
public:
    RMImageKnob() = default;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Store and repaint only when the value changes.
    void setValue(float newValue, bool repaintComponent) override;
    void setValueAndRepaint(float newValue) override;
    void setParameterValue(int parameterIndex, float newValue) override;

    // -maxAngle at 0, upright at 0.5, +maxAngle at 1.
    virtual float valueToAngle(float valueToConvert);

    // A dark disc with a light dot 5 pixels inside its edge; theta is pi minus the value's angle.
    virtual void drawDefaultKnob(juce::Graphics& g, float theta);

    juce::Image knobImage;
    juce::Point<int> lastMousePosition;
    float maxAngle = 2.356194f;

protected:
    void paintKnobImage(juce::Graphics& g);

private:
    JUCE_DECLARE_NON_COPYABLE(RMImageKnob)
};
} // namespace vamel
