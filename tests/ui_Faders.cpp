/*
 * Checks a fader from its geometry to its painting, first the general slider and then a variant
 * that takes its look from an asset archive. A simulated pointer sends presses, drags, wheel steps
 * and double-clicks to the slider, and a recording delegate keeps the calls that come back. Most
 * expectations follow from the travel of the handle, which is the slider's length less the
 * handle's, or from the drag range, which is the length but at least 60. Painting is checked on
 * images of the component and, for the caption, on a rendered background.
 */
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackground.h"
#include "ui/framework/RMSlider.h"
#include "ui/framework/VellumSlider.h"

#include "support/ArchiveBuilder.h"
#include "support/JucePrinters.h"
#include "support/ParameterWidgetTesting.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace vamel
{
namespace
{
using testing::Pointer;

// The grey expected for the track of a VellumSlider, compared exactly at pixels the handle does
// not cover.
constexpr juce::uint32 trackArgb = 0xff868a8d;

// Binds one slider to parameter 3 and to the recording delegate. The slider has no size until a
// test calls makeHorizontal or makeVertical.
class SliderTest : public ::testing::Test
{
protected:
    SliderTest()
    {
        slider.setParameterIndex(3);
        slider.setDelegate(&delegate);
    }

    // Sets the handle to 14 x 42 and the track to 2 pixels. The height may be smaller than the
    // handle, as in the default of 32.
    void makeHorizontal(int width, int height = 32)
    {
        slider.horizontal = true;
        slider.handleWidth = 14.0f;
        slider.handleHeight = 42.0f;
        slider.trackWidth = 2.0f;
        slider.setSize(width, height);
    }

    // The handle is 38 wide, more than the 32 the tests give the slider, so it sticks out by 3 on
    // each side.
    void makeVertical(int width, int height)
    {
        slider.horizontal = false;
        slider.handleWidth = 38.0f;
        slider.handleHeight = 18.0f;
        slider.trackWidth = 2.0f;
        slider.setSize(width, height);
    }

    // Call it after the setup, so that repaints caused by sizing or by first values are not
    // counted.
    void countRepaints() { testing::countRepaints(slider, repaints); }

    // The order matters: the JUCE initialiser goes first and is destroyed last, the delegate
    // outlives the slider that points to it, and the pointer is built on a slider that already
    // exists.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::RecordingDelegate delegate;
    RMSlider slider;
    Pointer pointer { slider };
    int repaints = 0;
};

TEST_F(SliderTest, NewFaderIsAnUnboundVerticalFaderAtHalf)
{
    // A new slider is used because the one in the fixture is already bound.
    RMSlider fresh;
    EXPECT_EQ(fresh.getValue(), 0.5f);
    EXPECT_EQ(fresh.getParameterIndex(), -1);
    EXPECT_EQ(fresh.getDelegate(), nullptr);
    EXPECT_FALSE(fresh.horizontal);
    EXPECT_FALSE(fresh.handleImage.isValid());
    EXPECT_FALSE(fresh.hasTrackImage);
    EXPECT_FALSE(fresh.trackImage.isValid());
}

TEST_F(SliderTest, HandleAndTrackGeometryFollowTheValue)
{
    // The handle travels 118 - 14 = 104 pixels, so 0.5 puts it at 52. The track joins the handle's
    // centres at both ends: it starts at 14 / 2 = 7, is 104 long, and lies at (42 - 2) / 2 = 20.
    makeHorizontal(118, 42);
    slider.setValueAndRepaint(0.5f);
    EXPECT_EQ(slider.getHandleBounds(), juce::Rectangle<float>(52.0f, 0.0f, 14.0f, 42.0f));
    EXPECT_EQ(slider.getTrackBounds(), juce::Rectangle<float>(7.0f, 20.0f, 104.0f, 2.0f));
    slider.setValueAndRepaint(0.0f);
    EXPECT_EQ(slider.getHandleBounds().getX(), 0.0f);
    slider.setValueAndRepaint(1.0f);
    EXPECT_EQ(slider.getHandleBounds().getX(), 104.0f);

    // Vertically the value grows upwards: 1 is at y = 0 and 0 is at 174 - 18 = 156. The handle's x
    // is (32 - 38) / 2 = -3.
    makeVertical(32, 174);
    slider.setValueAndRepaint(1.0f);
    EXPECT_EQ(slider.getHandleBounds(), juce::Rectangle<float>(-3.0f, 0.0f, 38.0f, 18.0f));
    slider.setValueAndRepaint(0.0f);
    EXPECT_EQ(slider.getHandleBounds().getY(), 156.0f);
    EXPECT_EQ(slider.getTrackBounds(), juce::Rectangle<float>(15.0f, 9.0f, 2.0f, 156.0f));
}

TEST_F(SliderTest, DragsAlongTheAxisMoveOneLengthOfAtLeastSixtyPerRange)
{
    const struct
    {
        const char* name;
        bool horizontal;
        // The length along the axis. Below 60 it counts as 60: 30 / 60 = 0.5 on the fader 40 wide,
        // but -29 / 116 = -0.25 on the longer one. Alt divides the change by ten.
        int length;
        juce::Point<float> by;
        bool alt;
        float change;
    } cases[] = {
        { "right 30 on 40 wide", true, 40, { 30.0f, 0.0f }, false, 0.5f },
        { "right 30 with Alt", true, 40, { 30.0f, 0.0f }, true, 0.05f },
        { "left 29 on 116 wide", true, 116, { -29.0f, 0.0f }, false, -0.25f },
        { "vertical move on a horizontal fader", true, 116, { 0.0f, -40.0f }, false, 0.0f },
        { "up 87 on 174 high", false, 174, { 0.0f, -87.0f }, false, 0.5f },
        { "down 12 on 40 high", false, 40, { 0.0f, 12.0f }, false, -0.2f },
        { "sideways on a vertical fader", false, 174, { 50.0f, 0.0f }, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.horizontal)
            makeHorizontal(c.length);
        else
            makeVertical(32, c.length);

        // Starting from 0.45 keeps each case inside the range, the largest result being 0.95, so
        // the limits do not distort the changes.
        slider.setValueAndRepaint(0.45f);
        // Cleared for each case, since the index 1 below must be the value call of this drag.
        delegate.calls.clear();
        pointer.dragBy({ 10.0f, 10.0f }, c.by, c.alt ? Pointer::alt() : juce::ModifierKeys());

        EXPECT_NEAR(slider.getValue(), 0.45f + c.change, 1e-6f);
        // A drag across the axis still sends a value call between begin and end, with the value
        // unchanged.
        EXPECT_EQ(delegate.names(), (std::vector<std::string> { "begin", "value", "end" }));
        EXPECT_EQ(delegate.calls[1].index, 3);
        EXPECT_EQ(delegate.calls[1].value, slider.getValue());
    }
}

TEST_F(SliderTest, DragIsRelativeAndLimitedToTheRange)
{
    // With a width of 100, one pixel is 0.01.
    makeHorizontal(100);
    slider.setValueAndRepaint(0.5f);
    pointer.press({ 50.0f, 10.0f });
    pointer.drag({ 60.0f, 10.0f });
    // This drag asks for 1.4 more and is limited to 1. The next one counts from the last pointer
    // position, so moving back by 20 gives 0.8 at once and the overshoot is not remembered.
    pointer.drag({ 200.0f, 10.0f });
    pointer.drag({ 180.0f, 10.0f });
    pointer.release({ 180.0f, 10.0f });

    const auto values = delegate.reportedValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.6f, 1e-6f);
    EXPECT_EQ(values[1], 1.0f);
    EXPECT_NEAR(values[2], 0.8f, 1e-6f);
}

TEST_F(SliderTest, WheelStepsReportValuesWithoutAGesture)
{
    // The parent counts wheel events that reach it; a count of 0 at the end shows that the fader
    // kept them for itself.
    testing::WheelCountingParent parent;
    parent.addAndMakeVisible(slider);
    makeVertical(32, 174);

    // A wheel step is worth 0.2 per unit, so 0.5 adds 0.1 to the initial 0.5. With Alt the same
    // amount is worth 0.01.
    pointer.wheel(0.5f);
    EXPECT_NEAR(slider.getValue(), 0.6f, 1e-6f);
    pointer.wheel(-0.5f, Pointer::alt());
    EXPECT_NEAR(slider.getValue(), 0.59f, 1e-6f);
    // 10 units would add 2, so the value stops at 1.
    pointer.wheel(10.0f);
    EXPECT_EQ(slider.getValue(), 1.0f);

    EXPECT_EQ(delegate.names(), (std::vector<std::string>(3, "value")));
    EXPECT_EQ(parent.wheels, 0);
}

TEST_F(SliderTest, DoubleClickResetsToTheDefaultAsAWholeGesture)
{
    makeVertical(32, 174);
    // The default comes from the delegate, looked up under the slider's parameter index.
    delegate.defaults[3] = 0.5f;
    slider.setValueAndRepaint(0.9f);
    pointer.doubleClick({ 10.0f, 10.0f });

    EXPECT_EQ(slider.getValue(), 0.5f);
    // The reset is wrapped in begin and end like a drag, unlike the wheel steps, which send a
    // value alone.
    EXPECT_EQ(delegate.calls,
              (std::vector<testing::DelegateCall> { { "begin", 3, 0.0f }, { "value", 3, 0.5f }, { "end", 3, 0.0f } }));

    // Without a delegate there is no default to ask for, so the value stays as it is.
    RMSlider loose;
    loose.setSize(20, 100);
    loose.setValueAndRepaint(0.9f);
    Pointer(loose).doubleClick({ 5.0f, 5.0f });
    EXPECT_EQ(loose.getValue(), 0.9f);
}

TEST_F(SliderTest, DisabledFaderIgnoresInputButReportsEnterAndExit)
{
    juce::Component parent;
    parent.addAndMakeVisible(slider);
    makeVertical(32, 174);

    // The last argument matches the 0.5 a new fader holds, since this test sets no value.
    testing::expectInputIgnoredWhileDisabled(slider, parent, delegate, pointer, { 10.0f, 100.0f }, { 0.0f, -50.0f },
                                             { 10.0f, 10.0f }, 0.5f);
}

TEST_F(SliderTest, ValuesFromOutsideAlwaysRepaintAndDragsRepaintButPressesDoNot)
{
    makeVertical(32, 174);
    countRepaints();

    // The value is already 0.5, yet the slider repaints: it does not compare old and new here.
    slider.setValueAndRepaint(0.5f);
    EXPECT_EQ(repaints, 1);
    // The index 7 is not the slider's own 3, and the value is taken all the same.
    slider.setParameterValue(7, 0.5f);
    EXPECT_EQ(repaints, 2);
    slider.setParameterValue(7, 0.25f);
    EXPECT_EQ(slider.getValue(), 0.25f);
    EXPECT_EQ(repaints, 3);
    // Values that come from outside are not sent back to the delegate, which would otherwise hear
    // its own changes again.
    EXPECT_TRUE(delegate.calls.empty());

    // A press changes no value, so there is nothing new to draw; the drag that follows repaints
    // once.
    pointer.press({ 10.0f, 100.0f });
    EXPECT_EQ(repaints, 3);
    pointer.drag({ 10.0f, 90.0f });
    EXPECT_EQ(repaints, 4);
    pointer.release({ 10.0f, 90.0f });
    EXPECT_EQ(repaints, 4);
}

TEST_F(SliderTest, WithoutHandleImageItDrawsTheDefaultFader)
{
    makeHorizontal(118, 42);
    slider.setValueAndRepaint(0.5f);
    const auto image = testing::paintOf(slider);

    // The 2-pixel line between the handle centres and the rounded handle, both 0xff333333.
    EXPECT_EQ(image.getPixelAt(10, 20).getARGB(), 0xff333333u);
    EXPECT_EQ(image.getPixelAt(10, 21).getARGB(), 0xff333333u);
    EXPECT_EQ(image.getPixelAt(10, 19).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(10, 22).getAlpha(), 0);
    // The line starts at x = 7, half a handle in, so column 5 stays clear.
    EXPECT_EQ(image.getPixelAt(5, 20).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(59, 5).getARGB(), 0xff333333u);
    EXPECT_LT(image.getPixelAt(52, 0).getAlpha(), 128); // rounded corner
    // The strip ends at row 18, above the line in rows 20 and 21, so the box measures the handle
    // alone: 40 + 12 = 52 and 14 wide.
    EXPECT_EQ(testing::boxOf(image.getClippedImage({ 40, 0, 40, 18 }), [](juce::Colour c) { return c.getAlpha() > 0; }),
              juce::Rectangle<int>(12, 0, 14, 18));

    // At value 0 the handle sits at the bottom, rows 156 to 173, which leaves row 50 to the line
    // in columns 15 and 16.
    makeVertical(32, 174);
    slider.setValueAndRepaint(0.0f);
    const auto vertical = testing::paintOf(slider);
    EXPECT_EQ(vertical.getPixelAt(15, 50).getARGB(), 0xff333333u);
    EXPECT_EQ(vertical.getPixelAt(16, 50).getARGB(), 0xff333333u);
    EXPECT_EQ(vertical.getPixelAt(14, 50).getAlpha(), 0);
    EXPECT_EQ(vertical.getPixelAt(10, 165).getARGB(), 0xff333333u);
}

TEST_F(SliderTest, HandleImageIsDrawnOverTheTrackImage)
{
    makeHorizontal(118, 42);
    slider.handleImage = testing::filledImage(28, 84, juce::Colours::red);
    slider.setValueAndRepaint(0.5f);

    auto image = testing::paintOf(slider);
    // With a handle image but no track image, no line is drawn: nothing lies outside the handle.
    // The 28 x 84 image is fitted to the 14 x 42 handle.
    EXPECT_EQ(testing::boxOf(image, [](juce::Colour c) { return c.getAlpha() > 0; }),
              juce::Rectangle<int>(52, 0, 14, 42));

    slider.setTrackImage(testing::filledImage(4, 4, juce::Colours::blue));
    EXPECT_TRUE(slider.hasTrackImage);
    image = testing::paintOf(slider);
    // The handle covers the middle of the track, but the box spans the blue on both sides and so
    // still gives the full 104.
    EXPECT_EQ(testing::boxOf(image, testing::near(juce::Colours::blue, 10)), juce::Rectangle<int>(7, 20, 104, 2));
    EXPECT_EQ(image.getPixelAt(60, 20).getARGB(), juce::Colours::red.getARGB());

    // The flag alone switches the track off, although its image is still set.
    slider.hasTrackImage = false;
    EXPECT_TRUE(testing::boxOf(testing::paintOf(slider), testing::near(juce::Colours::blue, 10)).isEmpty());
}

//==============================================================================
class VellumSliderTest : public ::testing::Test
{
protected:
    // Builds the archive on disk that setup reads. The handle pictures have twice the size at
    // which they are shown: 28 x 84 for 14 x 42, and 76 x 36 for 38 x 18.
    juce::File writeArchive()
    {
        return testing::ArchiveBuilder::write(
            data.file("Assets.rma"),
            testing::ArchiveBuilder()
                .add("fader_handle_horizontal.png", testing::makePng(28, 84, juce::Colours::red))
                .add("fader_handle_vertical.png", testing::makePng(76, 36, juce::Colours::lime))
                .add("fonts/overpass-regular.ttf", testing::systemFontData())
                .build());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    testing::RecordingDelegate delegate;
};

TEST_F(VellumSliderTest, SetupLoadsBothHandlesAndPicksTheOrientation)
{
    RMAssetArchive archive(writeArchive());

    VellumSlider phase;
    phase.setup(3, &delegate, archive, "L/R PHASE", true);
    EXPECT_EQ(phase.getParameterIndex(), 3);
    EXPECT_EQ(phase.getDelegate(), &delegate);
    EXPECT_TRUE(phase.horizontal);
    // Both pictures are loaded whatever the orientation: index 0 is the horizontal one, index 1
    // the vertical one, and handleImage is the one in use.
    EXPECT_EQ(phase.handleImages[0].getWidth(), 28);
    EXPECT_EQ(phase.handleImages[1].getWidth(), 76);
    EXPECT_EQ(phase.handleImage.getWidth(), 28);
    EXPECT_EQ(phase.handleWidth, 14.0f);
    EXPECT_EQ(phase.handleHeight, 42.0f);
    EXPECT_EQ(phase.trackWidth, 2.0f);
    EXPECT_EQ(phase.getValue(), 0.5f);
    EXPECT_EQ(phase.labelText, "L/R PHASE");
    // No background picture is set, so the fader adds just its caption to the rendered background.
    EXPECT_FALSE(phase.image.isValid());
    EXPECT_EQ(phase.style.position, RMLabelPosition::below);
    EXPECT_EQ(phase.style.offsetX, 0.0f);
    EXPECT_EQ(phase.style.offsetY, 0.0f);
    EXPECT_EQ(phase.style.fontHeight, 24.0f);
    EXPECT_EQ(phase.style.colour.getARGB(), 0xff4a4a4au);

    VellumSlider decay;
    decay.setup(4, &delegate, archive, "DECAY", false);
    EXPECT_FALSE(decay.horizontal);
    EXPECT_EQ(decay.handleImage.getWidth(), 76);
    EXPECT_EQ(decay.handleWidth, 38.0f);
    EXPECT_EQ(decay.handleHeight, 18.0f);
}

TEST_F(VellumSliderTest, PaintsTheGreyTrackAndTheHandleImage)
{
    RMAssetArchive archive(writeArchive());
    VellumSlider phase;
    phase.setup(3, &delegate, archive, "L/R PHASE", true);
    phase.setSize(118, 42);
    auto image = testing::paintOf(phase);

    EXPECT_EQ(testing::boxOf(image, testing::near(juce::Colours::red, 10)), juce::Rectangle<int>(52, 0, 14, 42));
    EXPECT_EQ(image.getPixelAt(30, 20).getARGB(), trackArgb);
    EXPECT_EQ(image.getPixelAt(30, 21).getARGB(), trackArgb);
    EXPECT_EQ(image.getPixelAt(30, 22).getAlpha(), 0);
    // The limit on red keeps the red handle out of the box and leaves the grey track, whose red is
    // 0x86, or 134.
    const auto track = testing::boxOf(image, [](juce::Colour c) { return c.getAlpha() > 0 && c.getRed() < 200; });
    EXPECT_EQ(track.getX(), 7);
    EXPECT_EQ(track.getRight(), 111);

    VellumSlider decay;
    decay.setup(4, &delegate, archive, "DECAY", false);
    decay.setSize(32, 174);
    decay.setValueAndRepaint(1.0f);
    image = testing::paintOf(decay);
    // The handle would reach from -3 to 35; the component's own edges cut it to the 32 visible
    // columns.
    EXPECT_EQ(testing::boxOf(image, testing::near(juce::Colours::lime, 10)), juce::Rectangle<int>(0, 0, 32, 18));
    EXPECT_EQ(image.getPixelAt(15, 100).getARGB(), trackArgb);
}

TEST_F(VellumSliderTest, WithoutHandleImageOnlyTheTrackShows)
{
    // An archive on an empty file path supplies no pictures, and setup still completes.
    RMAssetArchive archive(juce::File {});
    VellumSlider phase;
    phase.setup(3, &delegate, archive, "L/R PHASE", true);
    phase.setSize(118, 42);
    const auto image = testing::paintOf(phase);
    // The track keeps its start at 7 and its length of 104, so the handle's size does not depend
    // on its picture. The default handle is not drawn in its place.
    EXPECT_EQ(testing::boxOf(image, [](juce::Colour c) { return c.getAlpha() > 0; }),
              juce::Rectangle<int>(7, 20, 104, 2));
}

TEST_F(VellumSliderTest, LabelGoesIntoTheBackgroundBelowTheFader)
{
    RMAssetArchive archive(writeArchive());
    juce::Component content;
    content.setBounds(0, 0, 200, 100);
    VellumSlider phase;
    phase.setup(3, &delegate, archive, "L/R PHASE", true);
    content.addAndMakeVisible(phase);
    phase.setBounds(20, 10, 118, 32);

    RMBackground background;
    // A white backdrop gives the dark caption a clear contrast, and red from the handle could not
    // be missed.
    background.backgroundColour = juce::Colours::white;
    background.renderBackground(content, 200.0f, 100.0f);
    // The wide tolerance takes in the smoothed edges of the letters.
    const auto ink = testing::boxOf(*background.renderedImage, testing::near(juce::Colour(0xff4a4a4a), 60));

    // Only the caption: below the fader's bottom (84 in the doubled image), centred on it (158).
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.getY(), 84);
    EXPECT_NEAR(ink.getCentreX(), 158, 3);
    // The handle moves with the value, so it must not be fixed in the background picture.
    EXPECT_TRUE(testing::boxOf(*background.renderedImage, testing::near(juce::Colours::red, 10)).isEmpty());
}
} // namespace
} // namespace vamel
