#pragma once

#include "ui/editor/EQPlate.h"
#include "ui/framework/ResizeableVellumKnob.h"
#include "ui/framework/VellumEditor.h"
#include "ui/framework/VellumKnob.h"
#include "ui/framework/VellumSlider.h"
#include "ui/framework/VellumXYPad.h"

namespace vamel
{
class VamelAudioProcessor;

// The product's window: the wobble pad, the phase and decay faders, the three drive knobs on
// their EQ plate, air and volume, in a 1024 x 335 and a 570 x 177 design.
class VamelAudioProcessorEditor : public VellumEditor
{
public:
    // Knob sizes.
    static constexpr int knobS = 1;
    static constexpr int knobM = 2;
    static constexpr int knobL = 3;
    // "marks_range".
    static constexpr int rangeMarks = 3;

    explicit VamelAudioProcessorEditor(VamelAudioProcessor& processor);
    ~VamelAudioProcessorEditor() override;

    // Volume in dB, the pad's two axes as "speed Hz, depth %", the rest in percent of the
    // normalised value.
    juce::String formatParameterValue(int parameterIndex, float value) override;
    juce::String getWidestValueText(int parameterIndex) override;
    // -30 for the pad and the decay fader in the small design, so that their boxes stay inside
    // the window; 2 otherwise.
    float getTooltipOffset(juce::Component* component) override;
    void layoutLarge() override;
    void layoutSmall() override;

    // The plain value of a normalised one in the parameter's range.
    static float plainValue(int parameterIndex, float normalisedValue);

    VellumXYPad xyPad;
    VellumSlider phaseSlider;
    VellumSlider decaySlider;
    EQPlate eqPlate;
    ResizeableVellumKnob lowKnob;
    ResizeableVellumKnob midKnob;
    ResizeableVellumKnob highKnob;
    VellumKnob airKnob;
    ResizeableVellumKnob volumeKnob;

private:
    struct Layout;
    void applyLayout(const Layout& layout);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VamelAudioProcessorEditor)
};
} // namespace vamel
