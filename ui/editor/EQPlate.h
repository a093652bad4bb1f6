#pragma once

#include "ui/framework/VellumPlate.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMAssetArchive;

// The plate behind the three drive knobs: no panel, only its "EQ" caption and the bracket lines
// through the caption's middle, both drawn into the pre-rendered background.
class EQPlate : public VellumPlate
{
public:
    EQPlate() = default;

    // Loads the lines and the panel, gives the plate its "EQ" caption in the semibold style just
    // inside its top edge, and switches the panel off.
    void setup(RMAssetArchive& archive);

    // The lines at their pixel size, centred on the plate, their top edge at the caption's middle.
    void drawCustom(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position) override;

    // Where drawCustom puts the lines; empty without lines.
    juce::Rectangle<float> getEqLinesBounds(juce::Rectangle<float> bounds, juce::Point<float> position);

    juce::Image eqLinesImage;
    bool showEqLines = true;

private:
    JUCE_DECLARE_NON_COPYABLE(EQPlate)
};
} // namespace vamel
