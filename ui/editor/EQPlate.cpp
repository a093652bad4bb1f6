/*
 * Prepares the "EQ" caption plate and draws its bracket lines; setup has to run first, because the
 * lines' place comes from the loaded image's size and the caption's label style.
 */
#include "ui/editor/EQPlate.h"

#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMLabelStyle.h"

namespace vamel
{
void EQPlate::setup(RMAssetArchive& archive)
{
    eqLinesImage = loadArchiveImage(archive, "vamel/eq_lines.png");
    labelText = "EQ";
    loadPanelImage(archive);
    style = makeSemiboldLabelStyle(archive, { 0.0f, 38.0f }, RMLabelPosition::above);
    showPanel = false;
}

juce::Rectangle<float> EQPlate::getEqLinesBounds(juce::Rectangle<float> bounds, juce::Point<float> position)
{
    if (eqLinesImage.isNull())
        return {};

    const auto label = getLabelBounds(bounds, position);
    const float width = static_cast<float>(eqLinesImage.getWidth());
    const float height = static_cast<float>(eqLinesImage.getHeight());
    return { bounds.getX() + (bounds.getWidth() - width) / 2.0f, label.getY() + label.getHeight() / 2.0f, width,
             height };
}

void EQPlate::drawCustom(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position)
{
    // applyLayout in the editor sets this flag for each design.
    if (! showEqLines)
        return;

    drawImageStretched(g, eqLinesImage, getEqLinesBounds(bounds, position));
}
} // namespace vamel
