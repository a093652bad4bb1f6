/*
 * Builds the editor's controls, ties each to a parameter index and places them from one of two
 * fixed tables. The constructor sets up and adds its controls before it calls initialise;
 * layoutSmall and layoutLarge then each pass a table to applyLayout, which moves and resizes the
 * same controls, so the designs can alternate. For value texts, volume and wobble speed are first
 * turned into plain units by plainValue, and parameters without a case of their own go to the base
 * class. The indices in the setup calls, the constants and parameterRanges must agree.
 */
#include "ui/editor/VamelAudioProcessorEditor.h"

#include "engine/VamelAudioProcessor.h"
#include "ui/framework/ValueTexts.h"

#include <optional>

namespace vamel
{
namespace
{
struct Range
{
    float minimum;
    float maximum;
};

// The plain ranges of the nine parameters, by index.
constexpr Range parameterRanges[] = {
    { 0.0f, 1.5f },   // Main Volume
    { 0.01f, 6.0f },  // Wobble Speed
    { 0.01f, 2.0f },  // Wobble Amplitude
    { 0.0f, 0.5f },   // Wobble L/R Phase Offset
    { 2.0f, 11.0f },  // Sustain Length
    { 0.05f, 0.7f },  // Air
    { 0.001f, 3.0f }, // Drive Low
    { 0.2f, 2.0f },   // Drive Mid
    { 0.2f, 3.0f },   // Drive High
};
// Counted from the table, so the bounds check in plainValue follows when a row is added or
// removed.
constexpr int numRanges = static_cast<int>(sizeof(parameterRanges) / sizeof(parameterRanges[0]));

constexpr int mainVolumeIndex = 0;
constexpr int wobbleSpeedIndex = 1;
constexpr int wobbleAmplitudeIndex = 2;

// The two arguments differ in scale: speed is already in plain Hz, while depth is passed on as the
// pad's normalised value and never goes through plainValue.
juce::String wobbleText(float speedHz, float depth)
{
    return frequencyText(speedHz) + ", " + percentText(depth);
}
} // namespace

VamelAudioProcessorEditor::VamelAudioProcessorEditor(VamelAudioProcessor& processor)
    : VellumEditor(processor, "appdata/Assets.rma")
{
    background.backgroundColour = juce::Colour(0xffd3e6f2);
    background.backgroundImage = loadImage("vamel/bg.png");

    titleImage = loadImage("vamel/title.png");
    titleCorner = RMLabelPosition::aboveLeft;
    logoImage = loadImage("rudmar.png");
    logoPosition = { 855.0f, 321.0f };

    placePresetBarTopRight();

    // The pad serves two parameters at once, speed on x and depth on y, which is why
    // formatParameterValue and getWidestValueText build a joint text for both indices.
    xyPad.setup(wobbleSpeedIndex, wobbleAmplitudeIndex, this, assetArchive, "SPEED", "DEPTH");
    content.addAndMakeVisible(xyPad);

    phaseSlider.setup(3, this, assetArchive, "L/R PHASE", true);
    content.addAndMakeVisible(phaseSlider);

    decaySlider.setup(4, this, assetArchive, "DECAY", false);
    content.addAndMakeVisible(decaySlider);

    eqPlate.setup(assetArchive);
    content.addAndMakeVisible(eqPlate);

    // The rows hold references to member knobs, so the loop below configures the members
    // themselves and the table can go away with the constructor.
    const struct
    {
        ResizeableVellumKnob& knob;
        int parameterIndex;
        const char* label;
        int sizeIndex;
    } resizeable[] = {
        { lowKnob, 6, "LOW", knobM },
        { midKnob, 7, "MID", knobM },
        { highKnob, 8, "HIGH", knobM },
    };
    for (const auto& entry : resizeable)
    {
        entry.knob.setup(entry.parameterIndex, this, assetArchive, entry.label);
        // The marks chosen here last: applyLayout later changes the size but passes each knob's
        // own marksIndex back.
        entry.knob.setKnobSize(entry.sizeIndex, rangeMarks);
        content.addAndMakeVisible(entry.knob);
    }

    airKnob.setup(5, this, assetArchive, "AIR");
    content.addAndMakeVisible(airKnob);

    volumeKnob.setup(mainVolumeIndex, this, assetArchive, "VOLUME");
    volumeKnob.setKnobSize(knobL, rangeMarks);
    content.addAndMakeVisible(volumeKnob);

    // Kept last, when the controls above have been set up and added, so that nothing initialise
    // does can meet a control that is not ready.
    initialise(largeDesignWidth, largeDesignHeight);
}

VamelAudioProcessorEditor::~VamelAudioProcessorEditor() = default;

float VamelAudioProcessorEditor::plainValue(int parameterIndex, float normalisedValue)
{
    // An index outside the table has no range, so its value comes back unscaled instead of reading
    // past the array.
    if (parameterIndex < 0 || parameterIndex >= numRanges)
        return normalisedValue;
    const auto& range = parameterRanges[parameterIndex];
    // Linear and not clamped: 0 gives the minimum and 1 the maximum. Wobble Speed at 0.5 gives
    // 0.01 + 5.99 * 0.5 = 3.005 Hz, and Main Volume at 0.5 gives a gain of 0.75.
    return range.minimum + (range.maximum - range.minimum) * normalisedValue;
}

juce::String VamelAudioProcessorEditor::formatParameterValue(int parameterIndex, float value)
{
    switch (parameterIndex)
    {
        case mainVolumeIndex:
            return gainToDecibelText(plainValue(mainVolumeIndex, value));
        // Speed is taken from the value passed in and converted to Hz; the depth beside it is read
        // from the pad's current y position.
        case wobbleSpeedIndex:
            return wobbleText(plainValue(wobbleSpeedIndex, value), xyPad.yValue);
        case wobbleAmplitudeIndex:
            return wobbleText(plainValue(wobbleSpeedIndex, xyPad.xValue), xyPad.yValue);
        default:
            return VellumEditor::formatParameterValue(parameterIndex, value);
    }
}

juce::String VamelAudioProcessorEditor::getWidestValueText(int parameterIndex)
{
    switch (parameterIndex)
    {
        case mainVolumeIndex:
            // The table's maximum is already a plain gain, so it skips plainValue; 1.5 is about
            // +3.5 dB.
            return gainToDecibelText(parameterRanges[mainVolumeIndex].maximum);
        case wobbleSpeedIndex:
        case wobbleAmplitudeIndex:
            return wobbleText(parameterRanges[wobbleSpeedIndex].maximum, 0.0f);
        default:
            return percentText(0.0f);
    }
}

float VamelAudioProcessorEditor::getTooltipOffset(juce::Component* component)
{
    // The components are told apart by address, and the width is read at the time of the call, so
    // the answer changes with the design without any stored state.
    if (getWidth() <= smallDesignMaxWidth && (component == &xyPad || component == &decaySlider))
        return -30.0f;
    return 2.0f;
}

// One design's placements, in design units within the content.
struct VamelAudioProcessorEditor::Layout
{
    struct KnobPlace
    {
        int sizeIndex;
        float x, y;
    };

    juce::Rectangle<int> xyPad;
    RMLabelPosition phaseLabel;
    float phaseLabelOffsetY;
    juce::Rectangle<int> phaseSlider;
    std::optional<RMLabelPosition> decayLabel; // none: the label stays where it is
    juce::Rectangle<int> decaySlider;
    bool eqLines;
    juce::Rectangle<int> eqPlate;
    KnobPlace low, mid, high;
    juce::Point<float> air;
    KnobPlace volume;
    juce::Rectangle<int> meters;
};

void VamelAudioProcessorEditor::layoutSmall()
{
    // The initialisers are matched to Layout's fields by position alone, so a field added or moved
    // there needs the same change in both tables. The table is static and const: it is built on
    // the first call and then shared by all editors.
    static const Layout small {
        { 1, 1, 174, 174 },       // xyPad
        RMLabelPosition::right,   // phaseSlider's label
        0.0f,                     // its label's y offset
        { 177, 136, 118, 32 },    // phaseSlider
        std::nullopt,             // decaySlider's label
        { 184, 1, 32, 118 },      // decaySlider
        false,                    // eq lines
        { 234, 37, 160, 67 },     // eqPlate
        { knobS, 234.0f, 56.0f }, // lowKnob
        { knobS, 290.0f, 56.0f }, // midKnob
        { knobS, 346.0f, 56.0f }, // highKnob
        { 408.0f, 82.0f },        // airKnob
        { knobM, 472.0f, 66.0f }, // volumeKnob
        { 552, 36, 13, 135 },     // meters
    };
    applyLayout(small);
}

void VamelAudioProcessorEditor::layoutLarge()
{
    // The drive knobs stand 72 apart here (496, 568, 640) against 56 in the small design, and the
    // plate grows from 160 to 208 wide with them, so the knobs and plate have to be moved
    // together.
    static const Layout large {
        { 25, 57, 254, 254 },      // xyPad
        RMLabelPosition::below,    // phaseSlider's label
        -10.0f,                    // its label's y offset
        { 297, 64, 174, 32 },      // phaseSlider
        RMLabelPosition::below,    // decaySlider's label
        { 368, 137, 32, 174 },     // decaySlider
        true,                      // eq lines
        { 496, 130, 208, 85 },     // eqPlate
        { knobM, 496.0f, 151.0f }, // lowKnob
        { knobM, 568.0f, 151.0f }, // midKnob
        { knobM, 640.0f, 151.0f }, // highKnob
        { 856.0f, 80.0f },         // airKnob
        { knobL, 840.0f, 179.0f }, // volumeKnob
        { 996, 124, 13, 135 },     // meters
    };
    applyLayout(large);
}

void VamelAudioProcessorEditor::applyLayout(const Layout& layout)
{
    xyPad.setBounds(layout.xyPad);

    // The style is written before setBounds because JUCE may call the component's resized from
    // within it, and that call should already see the new label position.
    phaseSlider.style.position = layout.phaseLabel;
    // Both offsets are assigned in either design; otherwise the large design's -10 would stay in
    // force after a switch to the small one.
    phaseSlider.style.offsetX = 0.0f;
    phaseSlider.style.offsetY = layout.phaseLabelOffsetY;
    phaseSlider.setBounds(layout.phaseSlider);

    // The small design has no value here, so after a switch from the large one the label stays
    // below the fader.
    if (layout.decayLabel)
        decaySlider.style.position = *layout.decayLabel;
    decaySlider.setBounds(layout.decaySlider);

    eqPlate.showEqLines = layout.eqLines;
    eqPlate.setBounds(layout.eqPlate);

    // A knob changes size with the marks it has.
    const auto placeKnob = [](ResizeableVellumKnob& knob, const Layout::KnobPlace& place)
    {
        knob.setKnobSize(place.sizeIndex, knob.marksIndex);
        knob.setPosition(place.x, place.y);
    };
    placeKnob(lowKnob, layout.low);
    placeKnob(midKnob, layout.mid);
    placeKnob(highKnob, layout.high);
    // The air knob has no size entry in Layout, so switching designs only moves it.
    airKnob.setPosition(layout.air.x, layout.air.y);
    placeKnob(volumeKnob, layout.volume);

    meters.setBounds(layout.meters);
}
} // namespace vamel
