#pragma once

#include "ui/framework/VellumKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// A VellumKnob that holds the artwork of all four sizes and every marks picture, and switches
// size and marks at run time.
class ResizeableVellumKnob : public VellumKnob
{
public:
    struct ImageRow
    {
        juce::Image frontImage;
        juce::Image marksImages[numKnobMarks];
    };

    ResizeableVellumKnob() = default;

    // Loads the 28 pictures and starts at size "XS" with "marks_grid" and the regular caption style.
    void setup(int parameterIndex, RMParameterDelegate* delegate, RMAssetArchive& archive, const juce::String& label);

    // Takes that size's front image and marks picture; label and bounds stay. Indices outside
    // 0..3 and 0..5 change nothing.
    void setKnobSize(int newSizeIndex, int newMarksIndex);

    // At half the pixel size of the current size's front image.
    void setPosition(float x, float y) override;

    ImageRow imageRows[numKnobSizes];
    // [0] regular, [1] semibold; both 10 pixels below the knob.
    RMLabelStyle labelStyles[2];

private:
    JUCE_DECLARE_NON_COPYABLE(ResizeableVellumKnob)
};
} // namespace vamel
