#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vamel
{
class RMAssetArchive;

// Where a label (or tooltip, or corner image) goes relative to its component.
enum class RMLabelPosition : std::int32_t
{
    above = 0,
    right = 1,
    below = 2,
    left = 3,
    aboveLeft = 4,
    aboveRight = 5,
    belowLeft = 6,
    belowRight = 7,
    centred = 8
};

// The text justification inside a label box at that position: always toward the component.
// Codes outside the list justify centred.
juce::Justification getLabelJustification(RMLabelPosition position);

// Colour, font and placement of a label. Heights and offsets count in pixels of the drawing the
// label goes into (the double-density background).
struct RMLabelStyle
{
    // 0xff020202, height 18, JUCE's default font, below.
    RMLabelStyle();

    // Takes its own copy of the font, set to fontHeight; offsets 0.
    RMLabelStyle(juce::Colour colour, float fontHeight, const juce::Font& font, RMLabelPosition position);

    RMLabelPosition position;
    juce::Colour colour;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    juce::Font font;
    float fontHeight;
};

// Captions: 0xff4a4a4a, "fonts/overpass-regular.ttf" at 24, below the control.
RMLabelStyle makeRegularLabelStyle(RMAssetArchive& archive, juce::Point<float> offset);

// Titles: 0xff4a4a4a, "fonts/overpass-semibold.ttf" at 30, at the given position.
RMLabelStyle makeSemiboldLabelStyle(RMAssetArchive& archive, juce::Point<float> offset, RMLabelPosition position);
} // namespace vamel
