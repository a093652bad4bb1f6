/*
 * Opens a minimal product editor on a real processor and checks what a user and the host would
 * notice: sizes, the two designs, rendered pixels, parameter traffic, timer ticks and teardown.
 * Construction binds one widget, lets the test adjust the editor, then starts it, so settings made
 * in the configure callback are in place for the first layout and render. Later changes go through
 * a resize, a direct callback or dispatched messages, and the results are read from the editor's
 * fields, the fixture's host record or the background's rendered image. That image has two pixels
 * per design unit, so pixel positions are double the layout positions.
 */
#include "ui/framework/VellumEditor.h"

#include "engine/VamelAudioProcessor.h"
#include "presets/PresetStore.h"
#include "ui/framework/ValueTexts.h"

#include "support/EditorFixture.h"
#include "support/JucePrinters.h"
#include "support/ParameterWidgetTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace vamel
{
namespace
{
// A bound widget that counts the values pulled into it.
class ProbeWidget : public RMParameterComponent
{
public:
    // Counts first, then forwards to the base, so the widget still takes the value. The count
    // reveals a repeated pull of an unchanged value, which comparing values could not.
    void setValueAndRepaint(float newValue) override
    {
        ++refreshes;
        RMParameterComponent::setValueAndRepaint(newValue);
    }

    // Pulls made while the editor starts are included, so compare two readings instead of
    // expecting an absolute number.
    int refreshes = 0;
};

// The smallest product: one widget on parameter 4 ("Sustain Length"), at (100, 50) in the large
// design and (10, 10) in the small one. configure runs before initialise.
class TestEditor : public VellumEditor
{
public:
    using Configure = std::function<void(TestEditor&)>;

    // The widget is bound and parented before configure and initialise run. initialise is called
    // from this body, not from the base constructor, because virtual calls made during base
    // construction would not reach the layout overrides below.
    explicit TestEditor(VamelAudioProcessor& processor, const Configure& configure = {})
        : VellumEditor(processor, "appdata/Assets.rma")
    {
        widget.setDelegate(this);
        widget.setParameterIndex(widgetParameter);
        content.addAndMakeVisible(widget);
        if (configure)
            configure(*this);
        initialise(1024.0f, 335.0f);
    }

    ~TestEditor() override = default;

    // The value tooltip takes its width from this text, whatever parameter is asked for, so the
    // tooltip test can compute the expected width from the same string.
    juce::String getWidestValueText(int) override { return "100.00%"; }

    // Counts the message and then passes it on; without the forwarded call the widgets would not
    // be refreshed after a preset state is set.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override
    {
        if (changeCount != nullptr)
            ++*changeCount;
        VellumEditor::changeListenerCallback(source);
    }

    // The bounds differ from those of the small design, so the widget's position alone shows which
    // layout ran last.
    void layoutLarge() override
    {
        ++largeLayouts;
        widget.setBounds(100, 50, 32, 32);
    }

    void layoutSmall() override
    {
        ++smallLayouts;
        widget.setBounds(10, 10, 32, 32);
    }

    static constexpr int widgetParameter = 4;
    ProbeWidget widget;
    // Construction already adds to the large count. Tests that want exact numbers reset both
    // counters before resizing.
    int largeLayouts = 0;
    int smallLayouts = 0;
    // Counts change messages received, when set; outlives the editor.
    int* changeCount = nullptr;
};

// Takes image pixels, not design units: design point (100, 200) is pixel (200, 400). The rendered
// image must exist.
juce::Colour renderedPixel(const VellumEditor& editor, int x, int y)
{
    return editor.background.renderedImage->getPixelAt(x, y);
}

// Compares alpha along with the three colours, so a pixel blended with the background or softened
// at a picture's edge does not count as pure.
bool isPure(juce::Colour colour, juce::Colour wanted)
{
    return colour.getARGB() == wanted.getARGB();
}

// Installs the asset archive. The fixture is a member while editors are locals of the test body,
// so the processor outlives the editor that refers to it.
class VellumEditorTest : public ::testing::Test
{
protected:
    testing::EditorFixture fixture { true };
};

// Runs without the asset archive, so any picture that appears in the render was put there by the
// test itself.
class VellumEditorWithoutArchiveTest : public ::testing::Test
{
protected:
    testing::EditorFixture fixture { false };
};

TEST_F(VellumEditorTest, InitialiseSizesTheEditorToTheLargeDesignAndStartsEverything)
{
    ASSERT_TRUE(fixture.archiveInstalled);
    TestEditor editor(*fixture.processor);

    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1024, 335));
    EXPECT_EQ(editor.content.getBounds(), juce::Rectangle<int>(0, 0, 1024, 335));
    EXPECT_TRUE(editor.content.isVisible());
    EXPECT_EQ(editor.content.getParentComponent(), &editor);
    EXPECT_EQ(editor.designWidth, 1024.0f);
    EXPECT_EQ(editor.designHeight, 335.0f);
    // A lower bound, because starting may lay out more than once; what matters is that the large
    // design was used and the small one was not.
    EXPECT_GE(editor.largeLayouts, 1);
    EXPECT_EQ(editor.smallLayouts, 0);

    EXPECT_TRUE(editor.isTimerRunning());
    EXPECT_EQ(editor.getTimerInterval(), 16);

    ASSERT_NE(editor.presetManager, nullptr);
    EXPECT_EQ(editor.presetManager->getView().getPresetBar().getParentComponent(), &editor.content);
    EXPECT_EQ(editor.presetManager->getView().getParentComponent(), nullptr);
    EXPECT_EQ(editor.meters.getParentComponent(), &editor.content);
    EXPECT_EQ(editor.meters.left.ledCount, 30);
    EXPECT_TRUE(editor.meters.left.ledImages[0].isValid());

    // The tooltip exists but joins the content only when first shown.
    ASSERT_NE(editor.tooltip, nullptr);
    EXPECT_EQ(editor.tooltip->getParentComponent(), nullptr);

    // The tab bar holds no tab and is never shown.
    EXPECT_EQ(editor.tabs.getParentComponent(), nullptr);

    EXPECT_EQ(editor.background.delegate, &editor);
    // White at roughly half opacity (alpha 0x7f of 0xff), so whatever lies behind the background
    // shows through.
    EXPECT_EQ(editor.background.backgroundColour.getARGB(), 0x7fffffffu);
    ASSERT_NE(editor.background.renderedImage, nullptr);
    // Two pixels per design unit: 2 x 1024 = 2048 and 2 x 335 = 670.
    EXPECT_EQ(editor.background.renderedImage->getWidth(), 2048);
    EXPECT_EQ(editor.background.renderedImage->getHeight(), 670);

    // The version font comes from the archive.
    EXPECT_TRUE(editor.editorFont.getTypefaceName().containsIgnoreCase("Overpass"));
    EXPECT_FLOAT_EQ(editor.editorFont.getHeight(), 12.0f);
}

TEST_F(VellumEditorWithoutArchiveTest, EditorOpensWithEmptyImagesAndDefaultFonts)
{
    // Placing the bar must work with no picture to load: the placed flag is set while the image
    // stays null.
    TestEditor editor(*fixture.processor, [](TestEditor& e) { e.placePresetBarTopRight(); });

    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 1024, 335));
    EXPECT_TRUE(editor.presetBarPlaced);
    EXPECT_TRUE(editor.presetBarBackground.isNull());
    EXPECT_TRUE(editor.meters.left.ledImages[0].isNull());
    EXPECT_EQ(editor.editorFont.getTypefaceName(), juce::Font().getTypefaceName());
    ASSERT_NE(editor.background.renderedImage, nullptr);
    // Nothing but the background colour at the top right, where the bar's picture would be.
    EXPECT_TRUE(isPure(renderedPixel(editor, 2040, 10), juce::Colour(0x7fffffff)));
}

// One editor size with the design it must select and the content bounds it must produce, in editor
// coordinates.
struct DesignCase
{
    int width;
    int height;
    bool large;
    juce::Rectangle<int> content;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DesignCase. Failures then name the size instead of dumping bytes.
void PrintTo(const DesignCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

class VellumEditorDesignTest : public VellumEditorTest, public ::testing::WithParamInterface<DesignCase>
{
};

TEST_P(VellumEditorDesignTest, WidthChoosesTheDesignAndContentIsCentred)
{
    const auto& c = GetParam();
    TestEditor editor(*fixture.processor);
    // Clears the layouts made during construction, so the counts below belong to this one resize.
    editor.largeLayouts = editor.smallLayouts = 0;

    editor.setSize(c.width, c.height);

    EXPECT_EQ(editor.designWidth, c.large ? 1024.0f : 570.0f);
    EXPECT_EQ(editor.designHeight, c.large ? 335.0f : 177.0f);
    // Exactly one layout per resize, even when the design stays large, as in the 1200 wide case.
    EXPECT_EQ(editor.largeLayouts, c.large ? 1 : 0);
    EXPECT_EQ(editor.smallLayouts, c.large ? 0 : 1);
    EXPECT_EQ(editor.content.getBounds(), c.content);
    EXPECT_EQ(editor.widget.getBounds(),
              c.large ? juce::Rectangle<int>(100, 50, 32, 32) : juce::Rectangle<int>(10, 10, 32, 32));
    EXPECT_EQ(editor.background.renderedImage->getWidth(), c.large ? 2048 : 1140);
    EXPECT_EQ(editor.background.renderedImage->getHeight(), c.large ? 670 : 354);
}

// The switch lies between 1000 and 1001. Width 1000 takes the small design, centred at (1000 -
// 570) / 2 = 215 and (335 - 177) / 2 = 79. Width 1001 takes the large one although it is 23 units
// too narrow: (1001 - 1024) / 2 = -11.5 must become -12, where integer division would give -11.
// Width 1002 gives exactly -11.
INSTANTIATE_TEST_SUITE_P(Widths, VellumEditorDesignTest,
                         ::testing::Values(DesignCase { 1000, 335, false, { 215, 79, 570, 177 } },
                                           DesignCase { 570, 177, false, { 0, 0, 570, 177 } },
                                           DesignCase { 1001, 335, true, { -12, 0, 1024, 335 } },
                                           DesignCase { 1002, 335, true, { -11, 0, 1024, 335 } },
                                           DesignCase { 1200, 401, true, { 88, 33, 1024, 335 } }),
                         [](const auto& info) { return "Width" + std::to_string(info.param.width); });

TEST_F(VellumEditorTest, AreaAroundALargerEditorsDesignIsDarkGrey)
{
    TestEditor editor(*fixture.processor);
    // The content now covers (88, 33) to (1112, 368), leaving a margin on all four sides.
    editor.setSize(1200, 401);

    const auto shot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    // (87, 200) and (600, 32) lie one unit outside the left and top edges of the content, so an
    // offset that is too small by one fails here.
    for (const auto& outside :
         { juce::Point<int>(5, 5), juce::Point<int>(87, 200), juce::Point<int>(1150, 395), juce::Point<int>(600, 32) })
        EXPECT_EQ(shot.getPixelAt(outside.x, outside.y).getARGB(), 0xff202020u) << outside.toString();
    // Inside the design the background (over the dark grey) shows.
    EXPECT_NE(shot.getPixelAt(600, 200).getARGB(), 0xff202020u);
    // One unit inside the top left corner at (88, 33), the counterpart of the points just outside
    // it.
    EXPECT_NE(shot.getPixelAt(89, 34).getARGB(), 0xff202020u);
}

TEST_F(VellumEditorTest, PresetBarAndManagerFollowTheDesign)
{
    TestEditor editor(*fixture.processor, [](TestEditor& e) { e.placePresetBarTopRight(); });
    auto& bar = editor.presetManager->getView().getPresetBar();
    auto& view = editor.presetManager->getView();

    // The bar ends 3 units before the design's right edge: 739 + 282 = 1021.
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(739, 0, 282, 32));
    // The view touches the right edge, 702 + 322 = 1024, with 5 units free above and below: 335 -
    // 10 = 325.
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(702, 5, 322, 325));

    editor.setSize(570, 177);
    // The same margins in the small design: 285 + 282 = 567 for the bar, 248 + 322 = 570 and 177 -
    // 10 = 167 for the view.
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(285, 0, 282, 32));
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(248, 5, 322, 167));

    // A wider window: the view keeps to the content's right edge.
    editor.setSize(1200, 401);
    // The bar is a child of the content, so its bounds don't change when the content moves. The
    // view's bounds are in editor coordinates and must include the content's offset of (88, 33).
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(739, 0, 282, 32));
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(88 + 1024 - 322, 33 + 5, 322, 325));
}

TEST_F(VellumEditorTest, WithoutPlacementThePresetBarSitsAtTheBottomWithNoPicture)
{
    TestEditor editor(*fixture.processor);
    EXPECT_FALSE(editor.presetBarPlaced);
    EXPECT_TRUE(editor.presetBarBackground.isNull());
    // Bottom aligned: 303 + 32 = 335 here, and 145 + 32 = 177 in the small design below. The
    // horizontal position is the same as at the top.
    EXPECT_EQ(editor.presetManager->getView().getPresetBar().getBounds(), juce::Rectangle<int>(739, 303, 282, 32));
    editor.setSize(570, 177);
    EXPECT_EQ(editor.presetManager->getView().getPresetBar().getBounds(), juce::Rectangle<int>(285, 145, 282, 32));
}

TEST_F(VellumEditorTest, PlacingThePresetBarTwiceLoadsItsPictureOnce)
{
    TestEditor editor(*fixture.processor, [](TestEditor& e) { e.placePresetBarTopRight(); });
    ASSERT_TRUE(editor.presetBarBackground.isValid());
    // Keeps the address of the shared pixel data. Equal contents would not show whether the
    // picture was loaded again; the same address does.
    const auto* first = editor.presetBarBackground.getPixelData();

    editor.placePresetBarTopRight();

    EXPECT_EQ(editor.presetBarBackground.getPixelData(), first);
    EXPECT_TRUE(editor.presetBarAtTop);
    EXPECT_TRUE(editor.presetBarPlaced);
}

TEST_F(VellumEditorTest, GestureReachesTheHostAsBeginValueEnd)
{
    TestEditor editor(*fixture.processor);
    // Drops whatever the host recorded during construction, so the list below holds this gesture
    // alone.
    fixture.host.events.clear();

    editor.gestureBegin(&editor.widget, 4);
    editor.valueChanged(&editor.widget, 4, 0.25f);
    editor.valueChanged(&editor.widget, 4, 0.5f);
    editor.gestureEnd(&editor.widget, 4);

    // Both values are reported, not just the final one, and they lie between begin and end, which
    // is how a host groups automation into one edit.
    EXPECT_EQ(fixture.host.kinds(), (std::vector<std::string> { "begin 4", "value 4", "value 4", "end 4" }));
    EXPECT_FLOAT_EQ(fixture.host.lastValues[4], 0.5f);
    EXPECT_NEAR(fixture.parameter(4).getValue(), 0.5f, 1e-6f);
    EXPECT_NEAR(editor.getValue(4), 0.5f, 1e-6f);
    EXPECT_EQ(editor.getDefaultValue(4), fixture.parameter(4).getDefaultValue());
}

TEST_F(VellumEditorTest, ValueTooltipIsSizedFromTheWidestTextShowsTheValueAndFadesAfterTheGesture)
{
    TestEditor editor(*fixture.processor);
    auto& tooltip = *editor.tooltip;

    editor.gestureBegin(&editor.widget, 4);

    EXPECT_EQ(tooltip.getParentComponent(), &editor.content);
    EXPECT_TRUE(tooltip.showing);
    // Beginning the gesture shows the tooltip but leaves it blank; the text arrives with the first
    // value change.
    EXPECT_TRUE(tooltip.text.isEmpty());
    // The base font measures; VellumTooltip adds 5 to the width and makes the box 36 high.
    const int width = static_cast<int>(std::ceil(juce::Font().getStringWidthFloat("100.00%"))) + 6 + 5;
    EXPECT_EQ(tooltip.getWidth(), width);
    EXPECT_EQ(tooltip.getHeight(), 36);
    // Above the widget at (100, 50, 32, 32), 2 units apart.
    EXPECT_EQ(tooltip.getBottom(), 50 - 2);
    // Centred on the widget, whose middle is 100 + 32 / 2 = 116, then truncated. A width of 61,
    // for example, gives 116 - 30.5 = 85.5, hence 85.
    EXPECT_EQ(tooltip.getX(), static_cast<int>(116.0f - static_cast<float>(width) / 2.0f));

    editor.valueChanged(&editor.widget, 4, 0.05f);
    EXPECT_EQ(tooltip.text, "5.0%");
    EXPECT_EQ(editor.getValueText(4), "5.0%");

    editor.gestureEnd(&editor.widget, 4);
    // The tooltip stops counting as showing at once, while its own timer keeps running to carry
    // out the fade.
    EXPECT_FALSE(tooltip.showing);
    EXPECT_TRUE(tooltip.isTimerRunning());
}

TEST_F(VellumEditorTest, UnboundOrUnknownIndicesChangeNothing)
{
    TestEditor editor(*fixture.processor);
    fixture.host.events.clear();
    // Parameter 0 is watched because a negative index clamped to the start of the range would
    // change it.
    const float before = fixture.parameter(0).getValue();

    // Covers both ends: negative indices, and indices for which the processor has no parameter.
    // The getters must then give neutral results: 0, an empty text and null.
    for (const int index : { -1, -2, 9, 100 })
    {
        editor.gestureBegin(&editor.widget, index);
        editor.valueChanged(&editor.widget, index, 0.9f);
        editor.gestureEnd(&editor.widget, index);
        EXPECT_EQ(editor.getValue(index), 0.0f) << index;
        EXPECT_EQ(editor.getDefaultValue(index), 0.0f) << index;
        EXPECT_TRUE(editor.getValueText(index).isEmpty()) << index;
        EXPECT_EQ(editor.getParameter(index), nullptr) << index;
    }

    EXPECT_TRUE(fixture.host.events.empty());
    EXPECT_EQ(fixture.parameter(0).getValue(), before);
    EXPECT_FALSE(editor.tooltip->showing);
    // An ignored gesture must not even add the tooltip to the content.
    EXPECT_EQ(editor.tooltip->getParentComponent(), nullptr);
}

TEST_F(VellumEditorTest, TimerTickPullsParameterChangesIntoWidgetsWithoutTellingTheHost)
{
    TestEditor editor(*fixture.processor);
    // With the timer stopped, ticks come from the explicit calls below and cannot slip in between
    // two checks.
    editor.stopTimer();
    fixture.parameter(4).setValueNotifyingHost(0.9f);
    // Setting the parameter notifies the host itself. Clearing afterwards means that any event
    // found below was caused by the tick.
    fixture.host.events.clear();
    // Guards the test: if the widget already had the new value, the check after the tick would
    // prove nothing.
    EXPECT_NE(editor.widget.getValue(), fixture.parameter(4).getValue());

    editor.timerCallback();

    EXPECT_EQ(editor.widget.getValue(), fixture.parameter(4).getValue());
    EXPECT_TRUE(fixture.host.events.empty());

    // An unchanged parameter is not pulled again.
    const int refreshes = editor.widget.refreshes;
    editor.timerCallback();
    EXPECT_EQ(editor.widget.refreshes, refreshes);
}

TEST_F(VellumEditorTest, RunningTimerKeepsWidgetsInStep)
{
    TestEditor editor(*fixture.processor);
    fixture.parameter(4).setValueNotifyingHost(0.2f);

    // JUCE delivers timer callbacks on the message thread, so the 16 ms timer cannot fire until
    // messages are dispatched.
    testing::EditorFixture::dispatchMessages(100);

    EXPECT_EQ(editor.widget.getValue(), fixture.parameter(4).getValue());
}

TEST_F(VellumEditorTest, TimerTickReadsAndZeroesThePeaksForTheMeters)
{
    TestEditor editor(*fixture.processor);
    editor.stopTimer();

    fixture.processor->peakLeft = 1.0f;
    fixture.processor->peakRight = 0.1f;
    // Converts with 20 * log10(peak): 1.0 gives 0 dB and 0.1 gives -20 dB. Both peaks are zeroed
    // in the same tick, so the next one sees just what arrived since.
    editor.timerCallback();

    EXPECT_FLOAT_EQ(editor.meters.left.levelDb, 0.0f);
    EXPECT_FLOAT_EQ(editor.meters.right.levelDb, -20.0f);
    EXPECT_EQ(fixture.processor->peakLeft.load(), 0.0f);
    EXPECT_EQ(fixture.processor->peakRight.load(), 0.0f);

    // Silence: the meters receive -100 dB and fall by 1 dB per tick.
    editor.timerCallback();
    EXPECT_FLOAT_EQ(editor.meters.left.levelDb, -1.0f);
    EXPECT_FLOAT_EQ(editor.meters.right.levelDb, -21.0f);
    EXPECT_EQ(fixture.processor->peakLeft.load(), 0.0f);
}

TEST(VellumEditorPeakTest, PeaksBecomeDecibelsWithAFloorOfMinus100)
{
    const struct
    {
        float peak;
        float decibels;
    } cases[] = { { 1.0f, 0.0f },    { 0.5f, -6.0206f }, { 2.0f, 6.0206f },        { 0.00001f, -100.0f },
                  { 0.0f, -100.0f }, { -0.5f, -100.0f }, { 0.0000101f, -99.9136f } };
    for (const auto& c : cases)
        EXPECT_NEAR(VellumEditor::peakToDecibels(c.peak), c.decibels, 1e-3f) << c.peak;
}

TEST_F(VellumEditorTest, PresetStateRoundTripsAndTheChangeMessageRefreshesWidgets)
{
    TestEditor editor(*fixture.processor);
    // Keeps the timer from refreshing the widget, so the last check can be met by the change
    // message alone.
    editor.stopTimer();

    const auto state = editor.getPresetState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getSize(), 44u);
    const float saved = fixture.parameter(4).getValue();

    fixture.parameter(4).setValueNotifyingHost(0.95f);
    // Moves the widget away from the saved value too. The assertion that follows stops the test if
    // it did not, since the final comparison would then be meaningless.
    editor.timerCallback();
    ASSERT_NE(editor.widget.getValue(), saved);

    editor.setPresetState(state->getData(), static_cast<int>(state->getSize()));
    EXPECT_NEAR(fixture.parameter(4).getValue(), saved, 1e-6f);

    // The processor's change message, not the (stopped) timer, brings the widget back.
    testing::EditorFixture::dispatchMessages();
    EXPECT_EQ(editor.widget.getValue(), fixture.parameter(4).getValue());
}

TEST_F(VellumEditorTest, HostAndEditorComponentAreTheEditor)
{
    TestEditor editor(*fixture.processor);
    EXPECT_EQ(editor.getHostComponent(), &editor);
    EXPECT_EQ(editor.getEditorComponent(), &editor);
}

TEST_F(VellumEditorTest, DestroyedEditorNoLongerListensToTheProcessor)
{
    // Declared before the editor and held outside it, so the count can still be read once the
    // editor is gone.
    int changes = 0;
    auto editor =
        std::make_unique<TestEditor>(*fixture.processor, [&changes](TestEditor& e) { e.changeCount = &changes; });
    // Synchronous, so the listener runs before this returns. Exactly one call shows that the
    // editor registered once, and that the later check can detect a leftover listener.
    fixture.processor->sendSynchronousChangeMessage();
    ASSERT_EQ(changes, 1);

    editor.reset();

    // A listener left behind would be called on the deleted editor.
    fixture.processor->sendSynchronousChangeMessage();
    EXPECT_EQ(changes, 1);
}

// The corner pictures, drawn at half their pixel size into the design.
struct CornerCase
{
    // Also used as a number in the printed text and in the generated test names.
    RMLabelPosition corner;
    juce::Point<int> inside; // a pixel of the rendered image inside the title
};

void PrintTo(const CornerCase& c, std::ostream* os)
{
    *os << "corner " << static_cast<int>(c.corner);
}

// With no archive, the red picture set by the test is the one title that can appear.
class VellumEditorTitleTest : public VellumEditorWithoutArchiveTest, public ::testing::WithParamInterface<CornerCase>
{
};

TEST_P(VellumEditorTitleTest, TitleSitsInItsCornerOnlyInTheLargeDesign)
{
    const auto& c = GetParam();
    TestEditor editor(*fixture.processor,
                      [&c](TestEditor& e)
                      {
                          // Halving 40 x 20 pixels gives 20 x 10 design units, which the doubled
                          // render turns back into 40 x 20 pixels.
                          e.titleImage = testing::filledImage(40, 20, juce::Colours::red);
                          e.titleCorner = c.corner;
                      });

    EXPECT_TRUE(isPure(renderedPixel(editor, c.inside.x, c.inside.y), juce::Colours::red));
    // 40 x 20 pixels: the neighbours just outside are not red.
    const int x = c.inside.x < 100 ? 41 : 2048 - 42;
    const int y = c.inside.y < 100 ? 21 : 670 - 22;
    EXPECT_FALSE(isPure(renderedPixel(editor, x, c.inside.y), juce::Colours::red));
    EXPECT_FALSE(isPure(renderedPixel(editor, c.inside.x, y), juce::Colours::red));

    editor.setSize(1000, 335);
    // Moves the probe to the same corner of the 1140 x 354 small image: 2046 becomes 1138, and 668
    // becomes 352.
    const int smallX = c.inside.x < 100 ? c.inside.x : c.inside.x - 2048 + 1140;
    const int smallY = c.inside.y < 100 ? c.inside.y : c.inside.y - 670 + 354;
    EXPECT_FALSE(isPure(renderedPixel(editor, smallX, smallY), juce::Colours::red));

    editor.showTitle = false;
    // JUCE calls resized when the size really changes, so returning from 1000 to 1024 renders
    // again with the flag now off.
    editor.setSize(1024, 335);
    EXPECT_FALSE(isPure(renderedPixel(editor, c.inside.x, c.inside.y), juce::Colours::red));
}

INSTANTIATE_TEST_SUITE_P(Corners, VellumEditorTitleTest,
                         ::testing::Values(CornerCase { RMLabelPosition::aboveLeft, { 1, 1 } },
                                           CornerCase { RMLabelPosition::aboveRight, { 2046, 1 } },
                                           CornerCase { RMLabelPosition::belowLeft, { 1, 668 } },
                                           CornerCase { RMLabelPosition::belowRight, { 2046, 668 } }),
                         [](const auto& info)
                         { return "Corner" + std::to_string(static_cast<int>(info.param.corner)); });

TEST_F(VellumEditorWithoutArchiveTest, LogoAndPresetBarPictureAreDrawnAtHalfSize)
{
    TestEditor editor(*fixture.processor,
                      [](TestEditor& e)
                      {
                          e.logoImage = testing::filledImage(20, 10, juce::Colours::lime);
                          e.logoPosition = { 100.0f, 200.0f };
                          // Sets the placement fields directly, since no archive is there to
                          // supply a picture. 100 x 40 pixels fill columns 1948 to 2047 and rows 0
                          // to 39, which the probes below bracket.
                          e.presetBarPlaced = true;
                          e.presetBarAtTop = true;
                          e.presetBarBackground = testing::filledImage(100, 40, juce::Colours::blue);
                      });

    // Logo: design (100, 200) to (110, 205), pixels (200, 400) to (220, 410).
    EXPECT_TRUE(isPure(renderedPixel(editor, 200, 400), juce::Colours::lime));
    EXPECT_TRUE(isPure(renderedPixel(editor, 219, 409), juce::Colours::lime));
    EXPECT_FALSE(isPure(renderedPixel(editor, 220, 405), juce::Colours::lime));
    EXPECT_FALSE(isPure(renderedPixel(editor, 210, 410), juce::Colours::lime));

    // Bar picture: the top right 50 x 20 design units.
    EXPECT_TRUE(isPure(renderedPixel(editor, 2047, 0), juce::Colours::blue));
    EXPECT_TRUE(isPure(renderedPixel(editor, 1948, 39), juce::Colours::blue));
    EXPECT_FALSE(isPure(renderedPixel(editor, 1947, 20), juce::Colours::blue));

    editor.presetBarAtTop = false;
    // Called directly because setSize with an unchanged size would not trigger it, and the moved
    // picture needs a new render.
    editor.resized();
    EXPECT_TRUE(isPure(renderedPixel(editor, 2047, 669), juce::Colours::blue));
    EXPECT_FALSE(isPure(renderedPixel(editor, 2047, 0), juce::Colours::blue));
}

// The rightmost opaque dark pixel of the rendered image's bottom 28 rows, or -1.
int versionTextRightEdge(const VellumEditor& editor)
{
    // The last 28 rows are the bottom 14 design units. The alpha limit of 200 rejects the bare
    // background, whose alpha is 127, and the brightness limit rejects light pixels, which leaves
    // the dark text.
    const auto& image = *editor.background.renderedImage;
    int right = -1;
    for (int y = image.getHeight() - 28; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() > 200 && pixel.getBrightness() < 0.6f)
                right = juce::jmax(right, x);
        }
    return right;
}

TEST_F(VellumEditorWithoutArchiveTest, VersionTextEndsEightUnitsBeforeTheDesignsRightEdge)
{
    TestEditor editor(*fixture.processor);

    for (const auto& size : { juce::Point<int>(1024, 335), juce::Point<int>(1200, 401), juce::Point<int>(570, 177),
                              juce::Point<int>(900, 300) })
    {
        editor.setSize(size.x, size.y);
        // In the large design the right edge is pixel 2048 and 8 units are 16 pixels, so the text
        // must end at 2032 or before, but after 2026. The 6 pixels of slack allow for the last
        // glyph's own spacing and soft edge. A result of -1, meaning no text, fails the lower
        // limit.
        const int designRight = 2 * static_cast<int>(editor.designWidth);
        const int edge = versionTextRightEdge(editor);
        EXPECT_LE(edge, designRight - 16) << size.toString();
        EXPECT_GT(edge, designRight - 16 - 6) << size.toString();
    }
}

TEST_F(VellumEditorTest, TabBarShowsOnlyInTheSmallDesign)
{
    // Declared before the editor so that the page outlives the tab bar that refers to it.
    juce::Component page;
    TestEditor editor(*fixture.processor, [&page](TestEditor& e) { e.tabs.addTab(&page, "Main", 60.0f, 20.0f); });

    // Adding a tab before initialise is what brings the bar into the content; a bar with no tab
    // stays without a parent.
    EXPECT_EQ(editor.tabs.getParentComponent(), &editor.content);
    EXPECT_EQ(editor.tabs.getSelectedTab(), 0);
    EXPECT_FALSE(editor.tabs.isVisible());

    editor.setSize(1000, 335);
    EXPECT_TRUE(editor.tabs.isVisible());
    EXPECT_EQ(editor.tabs.getBounds(), juce::Rectangle<int>(16, 6, 60, 20));
}
} // namespace
} // namespace vamel
