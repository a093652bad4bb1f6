#pragma once

#include "ui/framework/RMBackgroundElement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// One column (or row) of square LEDs showing a level in dB: green below -13 dB, yellow up to
// -3 dB, red above. Draws the lit and unlit pictures when the green one is loaded, plain squares
// otherwise. Takes no mouse clicks and puts nothing into the background.
class RMMeters : public juce::Component, public RMBackgroundElement
{
public:
    enum ColourIndex
    {
        green = 0,
        yellow = 1,
        red = 2,
        unlit = 3
    };

    RMMeters();

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Fills rect with the colour of colourIndex (0 to 3).
    virtual void drawLed(juce::Graphics& g, juce::Rectangle<float> rect, int colourIndex);

    // The level mark of LED index, in dB: -100 for LED 0, below +5 for the top one.
    static float ledMark(int index, int count);
    static int colourIndexForMark(float mark);
    bool isLedLit(int index) const;

    // The square of LED index: from the left when horizontal, from the bottom otherwise.
    juce::Rectangle<float> ledBounds(int index) const;

    static juce::Colour colourFor(int colourIndex);

    juce::Image ledImages[3];
    juce::Image offImage;
    float ledSize = 0.0f;
    bool horizontal = true;
    int ledCount = 0;
    float levelDb = -100.0f;

private:
    JUCE_DECLARE_NON_COPYABLE(RMMeters)
};
} // namespace vamel
