#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vamel
{
// The look of the preset bar: the name's font and colours, an optional background and the
// images of the two arrow buttons. Copies share the reference-counted font and images.
struct PMStyle
{
    PMStyle(const juce::Font& font, float fontHeight, const juce::Image& background, juce::Colour validColour,
            juce::Colour invalidColour, const juce::Image& leftNormal, const juce::Image& leftPressed,
            const juce::Image& leftDisabled, const juce::Image& rightNormal, const juce::Image& rightPressed,
            const juce::Image& rightDisabled, float arrowWidth, float arrowHeight)
        : font(font),
          fontHeight(fontHeight),
          background(background),
          validColour(validColour),
          invalidColour(invalidColour),
          leftNormal(leftNormal),
          leftPressed(leftPressed),
          leftDisabled(leftDisabled),
          rightNormal(rightNormal),
          rightPressed(rightPressed),
          rightDisabled(rightDisabled),
          arrowWidth(arrowWidth),
          arrowHeight(arrowHeight)
    {
    }

    PMStyle(const PMStyle&) = default;
    ~PMStyle() = default;

    juce::Font font;
    float fontHeight;
    juce::Image background;
    juce::Colour validColour;
    juce::Colour invalidColour;
    juce::Image leftNormal;
    juce::Image leftPressed;
    juce::Image leftDisabled;
    juce::Image rightNormal;
    juce::Image rightPressed;
    juce::Image rightDisabled;
    float arrowWidth;
    float arrowHeight;
    bool hasArrows = true;
};
} // namespace vamel
