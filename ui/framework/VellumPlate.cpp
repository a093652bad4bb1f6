/*
 * Cuts a panel picture into nine pieces once and stretches them whenever the background is
 * rendered. The picture must be set before that rendering, and a later change to it or to the
 * flags shows only after the next one.
 */
#include "ui/framework/VellumPlate.h"

#include "ui/framework/RMAssetArchive.h"

namespace vamel
{
void VellumPlate::loadPanelImage(RMAssetArchive& archive)
{
    setInterceptsMouseClicks(false, false);
    setPanelImage(loadArchiveImage(archive, "scale9_panel.png"));
}

void VellumPlate::setPanelImage(const juce::Image& panel)
{
    const auto pieces = cutNineSlice(panel);
    // The corner size is kept because drawImage derives all other pieces from it: a 30-pixel panel
    // has corners of 10.
    pieceWidth = static_cast<float>(pieces.cornerWidth);
    pieceHeight = static_cast<float>(pieces.cornerHeight);

    topLeftCorner = pieces.topLeft;
    leftEdge = pieces.left;
    bottomLeftCorner = pieces.bottomLeft;
    topEdge = pieces.top;
    bottomEdge = pieces.bottom;
    topRightCorner = pieces.topRight;
    rightEdge = pieces.right;
    bottomRightCorner = pieces.bottomRight;
    centreColour = pieces.centre;
}

void VellumPlate::drawImage(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float>)
{
    if (! showPanel)
        return;

    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // With corners of 10, a 100 x 60 plate gets horizontal edges 80 long and vertical edges 40
    // long.
    const float s = pieceWidth, t = pieceHeight;

    drawImageStretched(g, topLeftCorner, { x, y, s, t });
    drawImageStretched(g, topEdge, { x + s, y, w - 2.0f * s, t });
    drawImageStretched(g, topRightCorner, { x + w - s, y, s, t });
    drawImageStretched(g, rightEdge, { x + w - s, y + t, s, h - 2.0f * t });
    drawImageStretched(g, bottomRightCorner, { x + w - s, y + h - t, s, t });
    drawImageStretched(g, bottomEdge, { x + s, y + h - t, w - 2.0f * s, t });
    drawImageStretched(g, bottomLeftCorner, { x, y + h - t, s, t });
    drawImageStretched(g, leftEdge, { x, y + t, s, h - 2.0f * t });

    const juce::Rectangle<float> centre(x + s, y + t, w - 2.0f * s, h - 2.0f * t);

    // A plate smaller than two corners has no centre: 15 wide with corners of 10 gives -5, so the
    // fill is skipped.
    if (centre.getWidth() > 0.0f && centre.getHeight() > 0.0f)
    {
        g.setColour(centreColour);
        g.fillRect(centre);
    }
}

void VellumPlate::drawLabel(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position)
{
    if (showLabel)
        RMBackgroundElement::drawLabel(g, bounds, position);
}
} // namespace vamel
