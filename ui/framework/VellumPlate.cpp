#include "ui/framework/VellumPlate.h"

#include "ui/framework/RMAssetArchive.h"

namespace vamel
{
namespace
{
// A sub-image of that rectangle; a null image for an empty or negative one.
juce::Image cutPiece(const juce::Image& panel, int x, int y, int w, int h)
{
    if (! panel.isValid() || w <= 0 || h <= 0)
        return {};

    return panel.getClippedImage({ x, y, w, h });
}
} // namespace

void VellumPlate::loadPanelImage(RMAssetArchive& archive)
{
    setInterceptsMouseClicks(false, false);
    setPanelImage(loadArchiveImage(archive, "scale9_panel.png"));
}

void VellumPlate::setPanelImage(const juce::Image& panel)
{
    const int w = panel.isValid() ? panel.getWidth() : 0;
    const int h = panel.isValid() ? panel.getHeight() : 0;
    const int c = w / 3;
    const int d = h / 3;

    pieceWidth = static_cast<float>(c);
    pieceHeight = static_cast<float>(d);

    topLeftCorner = cutPiece(panel, 0, 0, c, d);
    leftEdge = cutPiece(panel, 0, h / 2 - 2, c, 2);
    bottomLeftCorner = cutPiece(panel, 0, 2 * d, c, d);
    topEdge = cutPiece(panel, w / 2 - 1, 0, 2, d);
    bottomEdge = cutPiece(panel, w / 2 - 1, 2 * d, 2, d);
    topRightCorner = cutPiece(panel, 2 * c, 0, c, d);
    rightEdge = cutPiece(panel, 2 * c, h / 2 - 1, c, 2);
    bottomRightCorner = cutPiece(panel, 2 * c, 2 * d, c, d);

    centreColour = panel.isValid() ? panel.getPixelAt(w / 2, h / 2) : juce::Colour();
}

void VellumPlate::drawImage(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float>)
{
    if (! showPanel)
        return;

    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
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
