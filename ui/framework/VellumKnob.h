#pragma once

#include "ui/framework/KnobPictureNames.h"
#include "ui/framework/RMImageKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMAssetArchive;

// A knob whose front image, marks and label come from the asset archive. Its size is half the
// front image's pixel size; marks and label go into the pre-rendered background. At size "XS"
// the knob is drawn in code.
class VellumKnob : public RMImageKnob
{
public:
    VellumKnob() = default;

    // Size "S" with the range marks; the label in the regular caption style, 10 pixels lower.
    void setup(int parameterIndex, RMParameterDelegate* delegate, RMAssetArchive& archive, const juce::String& label);

    void paint(juce::Graphics& g) override;

    // Places the knob with its top-left corner at (x, y), at its size.
    virtual void setPosition(float x, float y);

    void drawLabel(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position) override;

    int sizeIndex = 1;
    int marksIndex = 3;
    float knobWidth = 0.0f;
    float knobHeight = 0.0f;
    bool showLabel = true;

protected:
    // The white "XS" knob: a ring open around the pointer and the pointer dot.
    void drawExtraSmallKnob(juce::Graphics& g);

private:
    JUCE_DECLARE_NON_COPYABLE(VellumKnob)
};
} // namespace vamel
