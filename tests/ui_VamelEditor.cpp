/*
 * Drives a real editor on a test processor and checks layout, value texts, tooltips, host
 * gestures, repaints and artwork. Values travel two ways: a pointer gesture on a widget goes
 * through the editor to the parameter and the host's event log, and a changed parameter reaches
 * its widget on a timer tick or a preset's change message. The editor's timer is stopped in the
 * shared fixture, so a tick happens when a test calls timerCallback, and a parameter set directly
 * is not seen by its widget before that. Layout tests pick one of two designs by the editor's
 * width.
 */
#include "ui/editor/VamelAudioProcessorEditor.h"

#include "engine/VamelAudioProcessor.h"
#include "presets/PresetStore.h"
#include "ui/framework/ValueTexts.h"

#include "support/ArchiveBuilder.h"
#include "support/EditorFixture.h"
#include "support/JucePrinters.h"
#include "support/ParameterWidgetTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>

namespace vamel
{
namespace
{
using testing::Pointer;

// Gives each test a new processor and editor with the built asset archive installed. The editor
// starts in the large design with an empty host log.
class VamelEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal check, because sizes, pictures and knob bounds depend on the archive; without it
        // the tests would fail with misleading differences.
        ASSERT_TRUE(fixture.archiveInstalled)
            << "the build's asset archive is missing: " << testing::builtAssetArchive().getFullPathName();
        editor = std::make_unique<VamelAudioProcessorEditor>(*fixture.processor);
        // With the timer stopped, ticks come from explicit timerCallback calls, so event and
        // repaint lists do not depend on how long a test runs.
        editor->stopTimer();
        fixture.host.events.clear();
    }

    // The tooltip box width the editor asks for with that widest text (VellumTooltip adds 5).
    static int tooltipWidthFor(const juce::String& widest)
    {
        // The text width is rounded up before the margins are added: a text 40.2 wide gives 41 + 6
        // + 5 = 52.
        return static_cast<int>(std::ceil(juce::Font().getStringWidthFloat(widest))) + 6 + 5;
    }

    // Declared before the editor, so it is destroyed after it: the editor refers to the fixture's
    // processor until its own end.
    testing::EditorFixture fixture { true };
    std::unique_ptr<VamelAudioProcessorEditor> editor;
};

TEST(VamelEditorCreationTest, ProcessorCreatesTheProductEditorAtTheLargeDesign)
{
    testing::EditorFixture fixture(false);
    // createEditor hands over ownership. The pointer is declared after the fixture so that the
    // editor goes before its processor.
    std::unique_ptr<juce::AudioProcessorEditor> created(fixture.processor->createEditor());

    auto* editor = dynamic_cast<VamelAudioProcessorEditor*>(created.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1024, 335));
}

// One widget's expected bounds in both designs, relative to the editor's content component and not
// to the editor. In the small design the content itself starts at 215, 79, so the pad's 1, 1 is
// 216, 80 in the editor.
struct Placement
{
    const char* widget;
    juce::Rectangle<int> large;
    juce::Rectangle<int> small;
};

// The two designs' tables, with the knob sizes of the artwork (S 48, M 64, L 80 design units).
const Placement placements[] = {
    { "xyPad", { 25, 57, 254, 254 }, { 1, 1, 174, 174 } },
    { "phaseSlider", { 297, 64, 174, 32 }, { 177, 136, 118, 32 } },
    { "decaySlider", { 368, 137, 32, 174 }, { 184, 1, 32, 118 } },
    { "eqPlate", { 496, 130, 208, 85 }, { 234, 37, 160, 67 } },
    { "lowKnob", { 496, 151, 64, 64 }, { 234, 56, 48, 48 } },
    { "midKnob", { 568, 151, 64, 64 }, { 290, 56, 48, 48 } },
    { "highKnob", { 640, 151, 64, 64 }, { 346, 56, 48, 48 } },
    { "airKnob", { 856, 80, 48, 48 }, { 408, 82, 48, 48 } },
    { "volumeKnob", { 840, 179, 80, 80 }, { 472, 66, 64, 64 } },
    { "meters", { 996, 124, 13, 135 }, { 552, 36, 13, 135 } },
};

// Turns a table name into the widget, so that the placement table can be a constant without an
// editor.
juce::Component& widgetNamed(VamelAudioProcessorEditor& editor, const juce::String& name)
{
    // The two arrays are matched by position, so a new widget needs its entry at the same place in
    // both. The loop runs over the length of this one.
    juce::Component* all[] = { &editor.xyPad,      &editor.phaseSlider, &editor.decaySlider, &editor.eqPlate,
                               &editor.lowKnob,    &editor.midKnob,     &editor.highKnob,    &editor.airKnob,
                               &editor.volumeKnob, &editor.meters };
    const char* names[] = { "xyPad",   "phaseSlider", "decaySlider", "eqPlate",    "lowKnob",
                            "midKnob", "highKnob",    "airKnob",     "volumeKnob", "meters" };
    for (size_t i = 0; i < std::size(all); ++i)
        if (name == names[i])
            return *all[i];
    // A reference has no empty value to return for an unknown name, so a misspelt table entry ends
    // the whole test program.
    std::abort();
}

TEST_F(VamelEditorTest, LargeDesignPlacesEveryWidget)
{
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 1024, 335));
    for (const auto& p : placements)
    {
        auto& widget = widgetNamed(*editor, p.widget);
        EXPECT_EQ(widget.getBounds(), p.large) << p.widget;
        // The table's coordinates hold only under this parent; the same bounds under another
        // component would put the widget elsewhere on screen.
        EXPECT_EQ(widget.getParentComponent(), &editor->content) << p.widget;
        EXPECT_TRUE(widget.isVisible()) << p.widget;
    }

    // A knob of size index n is 32 + 16n units wide: 2 is the 64 of the low knob and 3 the 80 of
    // the volume knob.
    EXPECT_EQ(editor->lowKnob.sizeIndex, 2);
    EXPECT_EQ(editor->volumeKnob.sizeIndex, 3);
    EXPECT_EQ(editor->volumeKnob.marksIndex, 3);
    EXPECT_TRUE(editor->eqPlate.showEqLines);
    EXPECT_EQ(editor->phaseSlider.style.position, RMLabelPosition::below);
    // A negative offset moves the caption up, here 10 units closer to the fader than its position
    // below would put it.
    EXPECT_EQ(editor->phaseSlider.style.offsetY, -10.0f);
    EXPECT_EQ(editor->decaySlider.style.position, RMLabelPosition::below);
    EXPECT_EQ(editor->decaySlider.style.offsetY, 0.0f);
    // The bar ends 3 units before the right edge: 739 + 282 = 1021 of 1024. In the small design it
    // is 285 + 282 = 567 of the content's 570.
    EXPECT_EQ(editor->presetManager->getView().getPresetBar().getBounds(), juce::Rectangle<int>(739, 0, 282, 32));
}

TEST_F(VamelEditorTest, Width1000SwitchesToTheSmallDesignAndBack)
{
    // 1000 is the widest editor that still gets the small design; 1001 further down already gets
    // the large one.
    editor->setSize(1000, 335);
    // The small content is centred: (1000 - 570) / 2 = 215 across and (335 - 177) / 2 = 79 down.
    EXPECT_EQ(editor->content.getBounds(), juce::Rectangle<int>(215, 79, 570, 177));
    for (const auto& p : placements)
        EXPECT_EQ(widgetNamed(*editor, p.widget).getBounds(), p.small) << p.widget;

    for (auto* knob : { &editor->lowKnob, &editor->midKnob, &editor->highKnob })
    {
        EXPECT_EQ(knob->sizeIndex, 1);
        EXPECT_EQ(knob->marksIndex, 3);
        // Compares the shared pixel data and not the colours, so the knob must show the very
        // picture of row 1 with marks 3. A leftover picture of the large size fails even if
        // sizeIndex is right.
        EXPECT_EQ(knob->image.getPixelData(), knob->imageRows[1].marksImages[3].getPixelData());
    }
    EXPECT_EQ(editor->volumeKnob.sizeIndex, 2);
    EXPECT_FALSE(editor->eqPlate.showEqLines);
    EXPECT_EQ(editor->phaseSlider.style.position, RMLabelPosition::right);
    EXPECT_EQ(editor->phaseSlider.style.offsetX, 0.0f);
    EXPECT_EQ(editor->phaseSlider.style.offsetY, 0.0f);
    EXPECT_EQ(editor->decaySlider.style.position, RMLabelPosition::below);
    EXPECT_EQ(editor->presetManager->getView().getPresetBar().getBounds(), juce::Rectangle<int>(285, 0, 282, 32));

    // The way back must undo the settings of the small design as well as its bounds: knob sizes,
    // EQ lines and the phase caption's place.
    editor->setSize(1001, 335);
    for (const auto& p : placements)
        EXPECT_EQ(widgetNamed(*editor, p.widget).getBounds(), p.large) << p.widget;
    EXPECT_EQ(editor->volumeKnob.sizeIndex, 3);
    EXPECT_TRUE(editor->eqPlate.showEqLines);
    EXPECT_EQ(editor->phaseSlider.style.position, RMLabelPosition::below);
    EXPECT_EQ(editor->phaseSlider.style.offsetY, -10.0f);
}

// A parameter index, a normalised value from 0 to 1 and the text the editor should show for them.
struct TextCase
{
    int index;
    float value;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << "index " << c.index << " value " << c.value;
}

// Joins the editor fixture with the table below, so each row is a test of its own with a new
// editor.
class VamelEditorTextTest : public VamelEditorTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(VamelEditorTextTest, FormatsTheValue)
{
    const auto& c = GetParam();
    // The pad's text shows two values, and part of it comes from the pad's state. With x at 0 the
    // speed is 0.01 + 5.99 x 0 = 0.01 Hz, and y at 0.5 gives the 50% in the rows of index 1 and 2.
    editor->xyPad.xValue = 0.0f;
    editor->xyPad.yValue = 0.5f;
    EXPECT_EQ(editor->formatParameterValue(c.index, c.value), juce::String(c.text));
}

// Index 0 is scaled by 1.5 before it becomes a level: 1.0 is a gain of 1.5 or 3.52 dB, and 2/3 is
// a gain of 1 or 0.00 dB.
INSTANTIATE_TEST_SUITE_P(Values, VamelEditorTextTest,
                         ::testing::Values(TextCase { 0, 1.0f, "3.52 dB" }, TextCase { 0, 0.0f, "-inf dB" },
                                           TextCase { 0, 2.0f / 3.0f, "0.00 dB" }, TextCase { 3, 1.0f, "100%" },
                                           TextCase { 4, 0.05f, "5.0%" }, TextCase { 8, 0.005f, "0.50%" },
                                           TextCase { 5, 0.555f, "55%" },
                                           // Both axes of the pad read the pad's speed and depth.
                                           TextCase { 2, 0.9f, "0.01 Hz, 50%" },
                                           // Index 1 takes its speed from the value given.
                                           TextCase { 1, 1.0f, "6.00 Hz, 50%" }, TextCase { 1, 0.0f, "0.01 Hz, 50%" }),
                         [](const auto& info)
                         {
                             // Test names must be unique and may not hold a point or a minus sign,
                             // so the value is written in thousandths: 2/3 becomes
                             // Index0Value667Permille. Two rows of one index that round to the
                             // same thousandth would clash.
                             return "Index" + std::to_string(info.param.index) + "Value" +
                                    std::to_string(juce::roundToInt(info.param.value * 1000.0f)) + "Permille";
                         });

TEST_F(VamelEditorTest, WidestTextsSizeTheTooltips)
{
    EXPECT_EQ(editor->getWidestValueText(0), "3.52 dB");
    // The pad pairs the top speed with a depth of zero, since 0.00% has one character more than
    // 100%. Both axes share the text and so the width.
    EXPECT_EQ(editor->getWidestValueText(1), "6.00 Hz, 0.00%");
    EXPECT_EQ(editor->getWidestValueText(2), "6.00 Hz, 0.00%");
    for (int index = 3; index <= 8; ++index)
        EXPECT_EQ(editor->getWidestValueText(index), "0.00%") << index;

    const struct
    {
        RMParameterComponent* widget;
        int index;
        const char* widest;
    } cases[] = { { &editor->volumeKnob, 0, "3.52 dB" },
                  { &editor->xyPad, 1, "6.00 Hz, 0.00%" },
                  { &editor->lowKnob, 6, "0.00%" },
                  { &editor->decaySlider, 4, "0.00%" } };
    for (const auto& c : cases)
    {
        // The width is taken from the widest text and not from the current value, so the box need
        // not change size during a drag. Each gesture is ended before the next widget starts its
        // own.
        editor->gestureBegin(c.widget, c.index);
        EXPECT_EQ(editor->tooltip->getWidth(), tooltipWidthFor(c.widest)) << c.widest;
        editor->gestureEnd(c.widget, c.index);
    }
}

TEST_F(VamelEditorTest, PadAndDecayTooltipsReachIntoTheirWidgetInTheSmallDesignOnly)
{
    RMParameterComponent* others[] = { &editor->phaseSlider, &editor->lowKnob, &editor->midKnob,
                                       &editor->highKnob,    &editor->airKnob, &editor->volumeKnob };
    for (const auto* design : { "large", "small" })
    {
        const bool small = juce::String(design) == "small";
        // The small design has to come last in this loop, because the overlap check after it uses
        // the layout that is left.
        editor->setSize(small ? 1000 : 1024, 335);
        EXPECT_EQ(editor->getTooltipOffset(&editor->xyPad), small ? -30.0f : 2.0f) << design;
        EXPECT_EQ(editor->getTooltipOffset(&editor->decaySlider), small ? -30.0f : 2.0f) << design;
        for (auto* other : others)
            EXPECT_EQ(editor->getTooltipOffset(other), 2.0f) << design;
    }

    // In the small design the pad's box overlaps the pad by 30 units.
    editor->gestureBegin(&editor->xyPad, 1);
    // The offset is the gap between box and widget, so -30 puts the bottom inside: the pad's top
    // at 1 gives 31.
    EXPECT_EQ(editor->tooltip->getBottom(), editor->xyPad.getY() + 30);
}

TEST_F(VamelEditorTest, DraggingTheVolumeKnobIsOneHostGesture)
{
    // Pointer positions are local to the widget; 40, 40 is the middle of the 80-unit knob.
    Pointer pointer(editor->volumeKnob);
    const float before = fixture.parameter(0).getValue();

    pointer.press({ 40.0f, 40.0f });
    pointer.drag({ 40.0f, 20.0f });
    pointer.drag({ 40.0f, 0.0f });
    EXPECT_TRUE(editor->tooltip->showing);
    pointer.release({ 40.0f, 0.0f });

    // Two drag steps give two values inside a single begin and end, so a host can record the whole
    // movement as one change.
    EXPECT_EQ(fixture.host.kinds(), (std::vector<std::string> { "begin 0", "value 0", "value 0", "end 0" }));
    // 40 pixels up on an 80-pixel knob: 40 x 0.45 / 80.
    const float expected = before + 40.0f * 0.45f / 80.0f;
    EXPECT_NEAR(fixture.parameter(0).getValue(), expected, 1e-5f);
    // The text is still there after the release has hidden the box, and it matches the final value
    // with the same factor of 1.5 as the volume texts.
    EXPECT_EQ(editor->tooltip->text, gainToDecibelText(1.5f * fixture.parameter(0).getValue()));
    EXPECT_FALSE(editor->tooltip->showing);
}

TEST_F(VamelEditorTest, DraggingThePadMovesBothWobbleParametersInOneGesture)
{
    Pointer pointer(editor->xyPad);
    // The starting values are read first because the drag is relative: the press at 100, 200 does
    // not make the values jump to that point.
    const float speed = fixture.parameter(1).getValue();
    const float depth = fixture.parameter(2).getValue();

    // Half the pad's size right and up.
    pointer.dragBy({ 100.0f, 200.0f }, { 127.0f, -127.0f });

    // Both gestures are open before the first value is sent and are closed after the last, so
    // neither parameter changes outside its gesture.
    EXPECT_EQ(fixture.host.kinds(),
              (std::vector<std::string> { "begin 1", "begin 2", "value 1", "value 2", "end 1", "end 2" }));
    // The pad is 254 units wide and high, so 127 is half the range on each axis. Up counts as more
    // although y falls.
    EXPECT_NEAR(fixture.parameter(1).getValue(), speed + 0.5f, 1e-5f);
    EXPECT_NEAR(fixture.parameter(2).getValue(), depth + 0.5f, 1e-5f);
    // The speed text maps 0 to 1 onto 0.01 to 6.00 Hz, while the depth is used as it is.
    EXPECT_EQ(editor->tooltip->text,
              frequencyText(0.01f + 5.99f * editor->xyPad.xValue) + ", " + percentText(editor->xyPad.yValue));
}

TEST_F(VamelEditorTest, FadersAndDoubleClickReachTheirParameters)
{
    // The decay fader: 87 pixels up on 174 is half the range.
    const float decay = fixture.parameter(4).getValue();
    Pointer(editor->decaySlider).dragBy({ 16.0f, 100.0f }, { 0.0f, -87.0f });
    // Capped because the starting value may lie above a half: 0.8 + 0.5 would have to end at 1.
    EXPECT_NEAR(fixture.parameter(4).getValue(), juce::jmin(1.0f, decay + 0.5f), 1e-5f);

    // The phase fader: 87 pixels right.
    fixture.parameter(3).setValueNotifyingHost(0.2f);
    // The fader must take over the 0.2 before it is dragged; with no tick it would start from its
    // old value. Then 0.2 + 87 / 174 = 0.7.
    editor->timerCallback();
    Pointer(editor->phaseSlider).dragBy({ 50.0f, 16.0f }, { 87.0f, 0.0f });
    EXPECT_NEAR(fixture.parameter(3).getValue(), 0.7f, 1e-5f);

    // A double-click resets AIR to its default as a whole gesture.
    fixture.parameter(5).setValueNotifyingHost(0.9f);
    editor->timerCallback();
    // Setting the parameter directly has been reported to the host as well; that must not count as
    // part of the double-click.
    fixture.host.events.clear();
    Pointer(editor->airKnob).doubleClick({ 24.0f, 24.0f });
    // The exact list also shows that the two clicks add no gestures of their own beside the reset.
    EXPECT_EQ(fixture.host.kinds(), (std::vector<std::string> { "begin 5", "value 5", "end 5" }));
    EXPECT_NEAR(fixture.parameter(5).getValue(), fixture.parameter(5).getDefaultValue(), 1e-6f);
}

TEST_F(VamelEditorTest, TimerTickBringsEveryWidgetToItsParameter)
{
    // Nine different values, so a widget tied to the wrong parameter cannot pass by chance.
    const float values[] = { 0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f, 0.77f, 0.88f, 0.99f };
    for (int index = 0; index < 9; ++index)
        fixture.parameter(index).setValueNotifyingHost(values[index]);
    // Drops the reports of the direct sets. The empty log at the end then proves that the tick
    // does not send values back to the host, which would look like user edits.
    fixture.host.events.clear();

    editor->timerCallback();

    const struct
    {
        // The pad is left out here because it holds two parameters and is compared by axis below.
        RMParameterComponent* widget;
        int index;
    } single[] = { { &editor->volumeKnob, 0 }, { &editor->phaseSlider, 3 }, { &editor->decaySlider, 4 },
                   { &editor->airKnob, 5 },    { &editor->lowKnob, 6 },     { &editor->midKnob, 7 },
                   { &editor->highKnob, 8 } };
    // An exact comparison with the parameter and not with the table: the widget has to hold what
    // the parameter stored.
    for (const auto& w : single)
        EXPECT_EQ(w.widget->getValue(), fixture.parameter(w.index).getValue()) << w.index;
    EXPECT_EQ(editor->xyPad.xValue, fixture.parameter(1).getValue());
    EXPECT_EQ(editor->xyPad.yValue, fixture.parameter(2).getValue());
    EXPECT_TRUE(fixture.host.events.empty());
}

TEST_F(VamelEditorTest, EditorAtRestRepaintsNothingAndAChangeRepaintsOnlyItsWidget)
{
    // Parameters away from their defaults, and a few ticks for every widget and both meters to
    // take their first look.
    for (int index = 0; index < 9; ++index)
        fixture.parameter(index).setValueNotifyingHost(0.3f + 0.05f * static_cast<float>(index));
    // JUCE drops repaint requests of an invisible component, so without this the list would stay
    // empty and prove nothing.
    editor->setVisible(true);
    std::vector<juce::Rectangle<int>> repaints;
    // The recorder stands in for the editor's cached image, which JUCE tells about each
    // invalidated area, including those passed up from child widgets. The editor takes ownership
    // of it.
    editor->setCachedComponentImage(new testing::RepaintRecorder(*editor, repaints));
    for (int tick = 0; tick < 3; ++tick)
        editor->timerCallback();

    repaints.clear();
    for (int tick = 0; tick < 100; ++tick)
        editor->timerCallback();
    EXPECT_EQ(repaints, std::vector<juce::Rectangle<int>>()) << "at rest";

    // The recorded areas are in the editor's coordinates, but the widgets sit inside the content,
    // so their bounds have to be converted.
    const auto areaOf = [this](juce::Component& widget)
    { return editor->getLocalArea(&widget, widget.getLocalBounds()); };
    const struct
    {
        int index;
        juce::Component* widget;
    } bound[] = { { 0, &editor->volumeKnob },  { 1, &editor->xyPad },       { 2, &editor->xyPad },
                  { 3, &editor->phaseSlider }, { 4, &editor->decaySlider }, { 5, &editor->airKnob },
                  { 6, &editor->lowKnob },     { 7, &editor->midKnob },     { 8, &editor->highKnob } };
    for (const auto& b : bound)
    {
        SCOPED_TRACE(b.index);
        repaints.clear();
        // The values set above run from 0.3 to 0.7, so 0.9 is a real change for each index. The
        // pad comes up twice, once for each axis.
        fixture.parameter(b.index).setValueNotifyingHost(0.9f);
        editor->timerCallback();
        // One rectangle exactly: the full widget, repainted once, and nothing around it or in the
        // widgets already at 0.9.
        EXPECT_EQ(repaints, (std::vector<juce::Rectangle<int>> { areaOf(*b.widget) }));

        repaints.clear();
        editor->timerCallback();
        EXPECT_EQ(repaints, std::vector<juce::Rectangle<int>>()) << "the same value again";
    }

    // A peak lights LEDs of its own meter only, and the fall repaints it until it is dark again.
    repaints.clear();
    // Written straight into the processor, as no audio runs here; the next tick picks it up.
    fixture.processor->peakLeft = 0.5f;
    editor->timerCallback();
    // Fatal, since the loop below would pass without checking anything if the list were empty.
    ASSERT_FALSE(repaints.empty());
    // The meter may repaint parts of itself, so the areas are tested for lying inside it and not
    // for being equal to it.
    for (const auto& area : repaints)
        EXPECT_TRUE(areaOf(editor->meters.left).contains(area)) << area.toString();

    // Nothing feeds the meter again, so 100 ticks are enough for it to go dark; the single tick
    // after the clear must then be quiet.
    for (int tick = 0; tick < 100; ++tick)
        editor->timerCallback();
    repaints.clear();
    editor->timerCallback();
    EXPECT_EQ(repaints, std::vector<juce::Rectangle<int>>()) << "after the fall";
}

TEST_F(VamelEditorTest, PresetArrowLoadsTheNextPresetAndTheWidgetsFollow)
{
    // A separate fixture with presets installed as well. Its editor is built here and so needs its
    // own stopTimer call.
    testing::EditorFixture withPresets(true, true);
    ASSERT_TRUE(withPresets.presetsInstalled);
    VamelAudioProcessorEditor presetEditor(*withPresets.processor);
    presetEditor.stopTimer();
    auto& bar = presetEditor.presetManager->getView().getPresetBar();
    const auto first = withPresets.processor->presetStore->getCurrent();
    ASSERT_TRUE(first.valid);

    auto& next = bar.getRightButton();
    // There has to be a preset after the first one, or the click would do nothing and the
    // comparison below would mislead.
    ASSERT_TRUE(next.enabled);
    Pointer pointer(next);
    pointer.press({ 10.0f, 10.0f });
    pointer.release({ 10.0f, 10.0f });
    // The change message waits in the queue until it is dispatched; checked before this, the
    // widgets could still show the first preset.
    testing::EditorFixture::dispatchMessages();

    const auto second = withPresets.processor->presetStore->getCurrent();
    EXPECT_TRUE(second.valid);
    EXPECT_NE(second.displayName, first.displayName);
    // The change message (the timer is stopped) brought every widget to the loaded values.
    EXPECT_EQ(presetEditor.volumeKnob.getValue(), withPresets.parameter(0).getValue());
    EXPECT_EQ(presetEditor.xyPad.xValue, withPresets.parameter(1).getValue());
    EXPECT_EQ(presetEditor.lowKnob.getValue(), withPresets.parameter(6).getValue());
}

// The editor has to open and work when no asset archive is found, with empty pictures in place of
// an error.
TEST(VamelEditorWithoutArchiveTest, EditorOpensOnThePlainColourWithEmptyArtwork)
{
    testing::EditorFixture fixture(false);
    VamelAudioProcessorEditor editor(*fixture.processor);

    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1024, 335));
    EXPECT_TRUE(editor.background.backgroundImage.isNull());
    EXPECT_TRUE(editor.titleImage.isNull());
    EXPECT_TRUE(editor.logoImage.isNull());
    EXPECT_TRUE(editor.eqPlate.eqLinesImage.isNull());
    EXPECT_TRUE(editor.presetBarBackground.isNull());
    // Knobs without a front image have no size; the pad and faders keep their tables' bounds.
    EXPECT_EQ(editor.volumeKnob.getBounds(), juce::Rectangle<int>(840, 179, 0, 0));
    EXPECT_EQ(editor.xyPad.getBounds(), juce::Rectangle<int>(25, 57, 254, 254));
    // Fatal, because the pixels below are read through this pointer.
    ASSERT_NE(editor.background.renderedImage, nullptr);
    // Where the title, the pictures and the widgets would be: the plain colour.
    for (const auto& p : { juce::Point<int>(60, 30), juce::Point<int>(1400, 80), juce::Point<int>(2040, 20) })
        EXPECT_EQ(editor.background.renderedImage->getPixelAt(p.x, p.y).getARGB(), 0xffd3e6f2u) << p.toString();

    // Gestures still reach the host.
    Pointer(editor.phaseSlider).dragBy({ 50.0f, 16.0f }, { 17.4f, 0.0f });
    // The log was not cleared in this test, so the list also shows that opening the editor reports
    // nothing to the host.
    EXPECT_EQ(fixture.host.kinds(), (std::vector<std::string> { "begin 3", "value 3", "end 3" }));
}

// Every picture the editor and its widgets load, at the pixel size the designs assume.
TEST_F(VamelEditorTest, BuiltArchiveHoldsEveryPictureAtDoubleDensity)
{
    // Sizes are in pixels, two for each design unit: the 2048 x 670 background covers the 1024 x
    // 335 editor.
    const struct
    {
        const char* name;
        int width;
        int height;
    } pictures[] = {
        { "vamel/bg.png", 2048, 670 },
        { "vamel/title.png", 2048, 112 },
        { "rudmar.png", 240, 28 },
        { "vamel/eq_lines.png", 292, 13 },
        { "preset_bg_upper-right.png", 576, 72 },
        { "btn_presets_left_default.png", 80, 80 },
        { "btn_presets_left_mousedown.png", 80, 80 },
        { "btn_presets_left_disabled.png", 80, 80 },
        { "btn_presets_right_default.png", 80, 80 },
        { "btn_presets_right_mousedown.png", 80, 80 },
        { "btn_presets_right_disabled.png", 80, 80 },
        { "scale9_panel.png", 48, 48 },
        { "scale9_tooltip_box.png", 36, 36 },
        { "scale9_tooltip_arrow.png", 24, 24 },
        { "led_green.png", 8, 8 },
        { "led_yellow.png", 8, 8 },
        { "led_red.png", 8, 8 },
        { "led_off.png", 8, 8 },
        { "fader_handle_horizontal.png", 28, 84 },
        { "fader_handle_vertical.png", 76, 36 },
        { "xy_default.png", 48, 48 },
        { "xy_active.png", 48, 48 },
    };
    for (const auto& p : pictures)
    {
        const auto image = editor->loadImage(p.name);
        // Stops at the first missing picture and names it; its size would read as 0 x 0 and say
        // less.
        ASSERT_TRUE(image.isValid()) << p.name;
        EXPECT_EQ(image.getWidth(), p.width) << p.name;
        EXPECT_EQ(image.getHeight(), p.height) << p.name;
    }

    // Knobs: XS 32, S 48, M 64 and L 80 design units; the marks reach beyond the knob.
    for (int size = 0; size < 4; ++size)
    {
        const auto front = editor->loadImage(knobFrontImageName(size));
        // Pixels again: size 0 is 64 for 32 units and size 3 is 64 + 96 = 160 for 80 units.
        EXPECT_EQ(front.getWidth(), 64 + 32 * size) << size;
        EXPECT_EQ(front.getHeight(), 64 + 32 * size) << size;
        for (int marks = 0; marks < 6; ++marks)
        {
            const auto picture = editor->loadImage(knobMarksImageName(size, marks));
            ASSERT_TRUE(picture.isValid()) << knobMarksImageName(size, marks);
            EXPECT_GT(picture.getWidth(), front.getWidth()) << knobMarksImageName(size, marks);
        }
    }

    // The mono font's name starts with the same word, so one test serves all three files. A
    // fallback typeface would show up by its name.
    for (const auto* font :
         { "fonts/overpass-regular.ttf", "fonts/overpass-semibold.ttf", "fonts/overpass-mono-semibold.ttf" })
        EXPECT_TRUE(loadArchiveFont(editor->assetArchive, font).getTypefaceName().startsWith("Overpass")) << font;
}

TEST_F(VamelEditorTest, WidgetsHoldTheirArtwork)
{
    EXPECT_TRUE(editor->background.backgroundImage.isValid());
    EXPECT_TRUE(editor->titleImage.isValid());
    EXPECT_EQ(editor->logoPosition, juce::Point<float>(855.0f, 321.0f));
    EXPECT_EQ(editor->titleCorner, RMLabelPosition::aboveLeft);
    // The same colour as in the editor without an archive, so it does not depend on the pictures.
    EXPECT_EQ(editor->background.backgroundColour.getARGB(), 0xffd3e6f2u);
    EXPECT_TRUE(editor->presetBarPlaced && editor->presetBarAtTop);
    EXPECT_TRUE(editor->xyPad.activeImage.isValid());
    EXPECT_TRUE(editor->phaseSlider.handleImage.isValid());
    EXPECT_TRUE(editor->eqPlate.eqLinesImage.isValid());
    EXPECT_FALSE(editor->eqPlate.showPanel);
    EXPECT_EQ(editor->eqPlate.labelText, "EQ");
    EXPECT_EQ(editor->xyPad.xLabel, "SPEED");
    EXPECT_EQ(editor->xyPad.yLabel, "DEPTH");
    EXPECT_EQ(editor->phaseSlider.labelText, "L/R PHASE");
    EXPECT_EQ(editor->airKnob.labelText, "AIR");
    EXPECT_EQ(editor->volumeKnob.labelText, "VOLUME");
    // The indices decide which parameter a knob drives. The knobs look alike, so a swapped index
    // would not be seen in the layout.
    EXPECT_EQ(editor->volumeKnob.getParameterIndex(), 0);
    EXPECT_EQ(editor->airKnob.getParameterIndex(), 5);
    EXPECT_EQ(editor->highKnob.getParameterIndex(), 8);
}

// The plate alone, with a red line picture 40 x 6 pixels.
class EQPlateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::ArchiveBuilder builder;
        // The plate looks its picture up by this name. The archive holds nothing else, so the
        // setup must manage with this one entry.
        builder.add("vamel/eq_lines.png", testing::makePng(40, 6, juce::Colours::red));
        archive =
            std::make_unique<RMAssetArchive>(testing::ArchiveBuilder::write(data.file("Assets.rma"), builder.build()));
        plate.setup(*archive);
    }

    // The order of the members matters: JUCE has to be running before the plate is built and until
    // it is gone, and the folder has to outlive the archive opened from it.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    std::unique_ptr<RMAssetArchive> archive;
    EQPlate plate;
};

TEST_F(EQPlateTest, LinesAreCentredOnThePlateFromTheMiddleOfTheCaption)
{
    EXPECT_FALSE(plate.showPanel);
    EXPECT_EQ(plate.style.position, RMLabelPosition::above);
    EXPECT_EQ(plate.style.offsetY, 38.0f);
    EXPECT_EQ(plate.style.fontHeight, 30.0f);

    const juce::Rectangle<float> bounds(100.0f, 60.5f, 200.0f, 80.0f);
    const juce::Point<float> position(100.0f, 60.5f);
    const auto label = plate.getLabelBounds(bounds, position);
    // Above the plate, moved 38 down: 35 high from 60.5 - 35 + 38.
    EXPECT_FLOAT_EQ(label.getY(), 63.5f);
    EXPECT_FLOAT_EQ(label.getHeight(), 35.0f);

    // Across, the picture is centred: 100 + 200 / 2 - 40 / 2 = 180. Down, its top is the middle of
    // the caption: 63.5 + 35 / 2 = 81. It keeps its size of 40 x 6.
    const auto lines = plate.getEqLinesBounds(bounds, position);
    EXPECT_EQ(lines, juce::Rectangle<float>(180.0f, 81.0f, 40.0f, 6.0f));

    juce::Image target(juce::Image::ARGB, 400, 200, true);
    {
        // The graphics context ends with this block, so the drawing is finished before the pixels
        // are read.
        juce::Graphics g(target);
        plate.drawCustom(g, bounds, position);
    }
    // Measures what was really drawn; a scaled or shifted picture would change the red box even if
    // the computed bounds were right.
    EXPECT_EQ(testing::boxOf(target, testing::near(juce::Colours::red, 10)), juce::Rectangle<int>(180, 81, 40, 6));

    plate.showEqLines = false;
    juce::Image hidden(juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics g(hidden);
        plate.drawCustom(g, bounds, position);
    }
    // The image starts fully transparent, so a count of 0 means that drawCustom draws nothing at
    // all without the lines, neither panel nor caption.
    EXPECT_EQ(testing::countMatching(hidden, [](juce::Colour c) { return c.getAlpha() > 0; }), 0);
}
} // namespace
} // namespace vamel
