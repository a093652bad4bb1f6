#pragma once

#include "ui/framework/RMBackgroundElement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMAssetArchive;

// A passive nine-slice panel: corners keep their pixel size, two-pixel edge strips and the centre
// colour stretch over the plate's bounds in the pre-rendered background. Paints nothing itself.
class VellumPlate : public juce::Component, public RMBackgroundElement
{
public:
    VellumPlate() = default;

    // Lets clicks through and loads the standard panel "scale9_panel.png".
    void loadPanelImage(RMAssetArchive& archive);

    // Cuts the panel image into corners of a third of its size, edge strips and the centre colour.
    void setPanelImage(const juce::Image& panel);

    // The nine pieces stretched into bounds (position is not used); nothing without showPanel.
    void drawImage(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position) override;

    // The element's caption, only with showLabel.
    void drawLabel(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position) override;

    juce::Colour centreColour { 0x00000000 };
    juce::Image topEdge;
    juce::Image leftEdge;
    juce::Image rightEdge;
    juce::Image bottomEdge;
    juce::Image topLeftCorner;
    juce::Image topRightCorner;
    juce::Image bottomLeftCorner;
    juce::Image bottomRightCorner;
    float pieceWidth = 0.0f;
    float pieceHeight = 0.0f;
    bool showPanel = true;
    bool showLabel = true;

private:
    JUCE_DECLARE_NON_COPYABLE(VellumPlate)
};
} // namespace vamel
