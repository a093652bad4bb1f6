#pragma once

#include "ui/framework/RMBackgroundElement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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

    // Repaints the rows of the LEDs that would now be drawn differently from what the last call
    // (or the last paint) put on screen, and nothing when none would. Call it after changing the
    // fields.
    void repaintChangedLeds();

    juce::Image ledImages[3];
    juce::Image offImage;
    float ledSize = 0.0f;
    bool horizontal = true;
    int ledCount = 0;
    float levelDb = -100.0f;

private:
    // What paint draws: the pictures (when used), and each LED's square and colour index (unlit
    // is 3).
    struct Look
    {
        struct Led
        {
            juce::Rectangle<float> square;
            int colourIndex = unlit;

            bool operator==(const Led& other) const
            {
                return colourIndex == other.colourIndex && square == other.square;
            }
        };

        // The same pictures and number of LEDs.
        bool sameFrame(const Look& other) const;

        bool pictures = false;
        juce::Image images[4];
        std::vector<Led> leds;
    };

    void computeLook(Look& look) const;

    // The look on screen once the repaints asked for are done; shownValid is false before the
    // first call and when a paint drew something else (fields changed without a call).
    Look shown;
    Look scratch;
    bool shownValid = false;

    JUCE_DECLARE_NON_COPYABLE(RMMeters)
};
} // namespace vamel
