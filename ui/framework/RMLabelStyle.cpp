/*
 * Supplies the look and placement data that elements use for their captions. The two make
 * functions load a font from the archive, let the constructor size it and then add the offsets.
 * getLabelJustification pairs with the box placement in RMBackgroundElement::getLabelBounds, so a
 * new position needs a case in both.
 */
#include "ui/framework/RMLabelStyle.h"

#include "ui/framework/RMAssetArchive.h"

namespace vamel
{
juce::Justification getLabelJustification(RMLabelPosition position)
{
    switch (position)
    {
        // The side is the opposite of the position: a box above the component holds its text at
        // the bottom edge.
        case RMLabelPosition::above:
            return juce::Justification::centredBottom;
        case RMLabelPosition::right:
            return juce::Justification::centredLeft;
        case RMLabelPosition::below:
            return juce::Justification::centredTop;
        case RMLabelPosition::left:
            return juce::Justification::centredRight;
        // The corner positions line up with the component's side edge, so aboveLeft is
        // left-aligned and not right-aligned.
        case RMLabelPosition::aboveLeft:
            return juce::Justification::bottomLeft;
        case RMLabelPosition::aboveRight:
            return juce::Justification::bottomRight;
        case RMLabelPosition::belowLeft:
            return juce::Justification::topLeft;
        case RMLabelPosition::belowRight:
            return juce::Justification::topRight;
        case RMLabelPosition::centred:
            break;
    }

    return juce::Justification::centred;
}

RMLabelStyle::RMLabelStyle() : RMLabelStyle(juce::Colour(0xff020202), 18.0f, juce::Font(), RMLabelPosition::below) {}

RMLabelStyle::RMLabelStyle(juce::Colour colourToUse, float height, const juce::Font& fontToUse,
                           RMLabelPosition positionToUse)
    : position(positionToUse),
      colour(colourToUse),
      font(fontToUse),
      fontHeight(height)
{
    // Makes the font agree with fontHeight, since label boxes use both. Changing fontHeight
    // afterwards does not resize the font.
    font.setHeight(fontHeight);
}

namespace
{
constexpr juce::uint32 captionColour = 0xff4a4a4a;
}

RMLabelStyle makeRegularLabelStyle(RMAssetArchive& archive, juce::Point<float> offset)
{
    // The constructor overrides whatever height the loaded font has.
    RMLabelStyle style(juce::Colour(captionColour), 24.0f, loadArchiveFont(archive, "fonts/overpass-regular.ttf"),
                       RMLabelPosition::below);
    style.offsetX = offset.x;
    style.offsetY = offset.y;
    return style;
}

RMLabelStyle makeSemiboldLabelStyle(RMAssetArchive& archive, juce::Point<float> offset, RMLabelPosition position)
{
    RMLabelStyle style(juce::Colour(captionColour), 30.0f, loadArchiveFont(archive, "fonts/overpass-semibold.ttf"),
                       position);
    // Offsets are in double-density pixels, so 4 moves the title by 2 design units.
    style.offsetX = offset.x;
    style.offsetY = offset.y;
    return style;
}
} // namespace vamel
