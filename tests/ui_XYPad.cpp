/*
 * Checks the two-axis pad through its stored values, its painted pixels and the calls it sends to
 * a recording delegate. Most tests build a small asset archive in a temporary folder, bind the pad
 * to parameters 1 and 2, size it to 174 x 174 and then drive it with a simulated pointer or direct
 * calls. The later tests render the pad's static part, panel and captions, through the background
 * renderer and measure coloured regions of the resulting image. Pad setup must come before those
 * steps, because it loads the artwork, reads the starting values and empties the call record.
 */
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackground.h"
#include "ui/framework/VellumXYPad.h"

#include "support/ArchiveBuilder.h"
#include "support/JucePrinters.h"
#include "support/NineSliceTesting.h"
#include "support/ParameterWidgetTesting.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cmath>

namespace vamel
{
namespace
{
using testing::DelegateCall;
using testing::Pointer;

constexpr juce::uint32 captionArgb = 0xff4a4a4a;

class XYPadTest : public ::testing::Test
{
protected:
    XYPadTest()
    {
        // The two starting values differ, so a test notices when the axes are swapped. Both are
        // exact in binary, which lets the tests compare them with EXPECT_EQ after setup has read
        // them.
        delegate.values[1] = 0.25f;
        delegate.values[2] = 0.75f;
    }

    juce::File writeArchive(bool withHandles = true)
    {
        testing::ArchiveBuilder builder;
        // Leaving out both handle pictures gives the missing-artwork case, while the panel and the
        // font stay available. Red marks the active handle and yellow the default one, so tests
        // can tell from the pixels which was painted.
        if (withHandles)
        {
            builder.add("xy_active.png", testing::makePng(40, 40, juce::Colours::red));
            builder.add("xy_default.png", testing::makePng(40, 40, juce::Colours::yellow));
        }
        builder.add("scale9_panel.png", testing::makePng(testing::regionImage()));
        builder.add("fonts/overpass-regular.ttf", testing::systemFontData());
        return testing::ArchiveBuilder::write(data.file("Assets.rma"), builder.build());
    }

    // The archive must exist before setup reads from it. Clearing the calls last keeps whatever
    // setup and sizing reported out of the lists that the tests compare in full.
    void setUpPad(bool withHandles = true)
    {
        archive = std::make_unique<RMAssetArchive>(writeArchive(withHandles));
        pad.setup(1, 2, &delegate, *archive, "SPEED", "DEPTH");
        pad.setBounds(0, 0, 174, 174);
        delegate.calls.clear();
    }

    // Tests call this after setUpPad, so repaints caused by setup and sizing are not part of the
    // expected counts.
    void countRepaints() { testing::countRepaints(pad, repaints); }

    // Member order matters here: JUCE is initialised before any component exists and shut down
    // after the last is gone. The folder, archive and delegate are likewise declared before the
    // pad, so they outlive it.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    std::unique_ptr<RMAssetArchive> archive;
    testing::RecordingDelegate delegate;
    VellumXYPad pad;
    Pointer pointer { pad };
    int repaints = 0;
};

TEST_F(XYPadTest, NewPadIsInert)
{
    VellumXYPad fresh;
    // An unbound pad has index -1, which differs from the -2 it takes once setup has bound two
    // parameters.
    EXPECT_EQ(fresh.getParameterIndex(), -1);
    EXPECT_EQ(fresh.getDelegate(), nullptr);
    EXPECT_FALSE(fresh.dragging);
    EXPECT_FALSE(fresh.activeImage.isValid());
    EXPECT_FALSE(fresh.defaultImage.isValid());
    EXPECT_TRUE(fresh.xLabel.isEmpty());
    EXPECT_EQ(fresh.axisStyle.colour.getARGB(), 0xff020202u);
    EXPECT_EQ(fresh.axisStyle.fontHeight, 18.0f);
    EXPECT_FALSE(fresh.updateFromDelegate(true));

    // Without a delegate it follows the pointer and reports nothing.
    fresh.setSize(100, 100);
    // On a 100 x 100 pad, 50 pixels right adds 0.5, and 25 pixels up, a negative y, adds 0.25;
    // both values start at 0.
    Pointer(fresh).dragBy({ 10.0f, 10.0f }, { 50.0f, -25.0f });
    EXPECT_FLOAT_EQ(fresh.xValue, 0.5f);
    EXPECT_FLOAT_EQ(fresh.yValue, 0.25f);
}

TEST_F(XYPadTest, SetupBindsBothAxesAndLoadsItsArtwork)
{
    setUpPad();
    EXPECT_EQ(pad.getParameterIndex(), -2);
    EXPECT_EQ(pad.xIndex, 1);
    EXPECT_EQ(pad.yIndex, 2);
    EXPECT_EQ(pad.xValue, 0.25f);
    EXPECT_EQ(pad.yValue, 0.75f);
    EXPECT_EQ(pad.xLabel, "SPEED");
    EXPECT_EQ(pad.yLabel, "DEPTH");
    // The pictures are 40 pixels wide and high but count as 20 units, since artwork is made at
    // twice its design size.
    EXPECT_EQ(pad.handleWidth, 20.0f);
    EXPECT_EQ(pad.handleHeight, 20.0f);
    EXPECT_EQ(pad.axisStyle.colour.getARGB(), captionArgb);
    EXPECT_EQ(pad.axisStyle.fontHeight, 24.0f);
    EXPECT_EQ(pad.plate.pieceWidth, 10.0f);
    EXPECT_FALSE(pad.image.isValid());
    EXPECT_TRUE(pad.labelText.isEmpty());

    // The plate follows the pad's bounds.
    pad.setBounds(25, 57, 254, 254);
    // The plate takes the pad's position as well as its size, so its bounds are in the parent's
    // coordinates, not the pad's own.
    EXPECT_EQ(pad.plate.getBounds(), juce::Rectangle<int>(25, 57, 254, 254));
}

TEST_F(XYPadTest, HandleKeepsAnEightPixelMarginWithYUpwards)
{
    setUpPad();
    const struct
    {
        // The handle's left edge travels 174 - 2 * 8 - 20 = 138 pixels, so x = 0.5 puts it at 8 +
        // 69 = 77. For y the travel is reversed: 0 gives 146, near the bottom, and 1 gives 8.
        float x, y;
        juce::Rectangle<float> handle;
    } cases[] = { { 0.0f, 0.0f, { 8.0f, 146.0f, 20.0f, 20.0f } },
                  { 1.0f, 1.0f, { 146.0f, 8.0f, 20.0f, 20.0f } },
                  { 0.5f, 0.5f, { 77.0f, 77.0f, 20.0f, 20.0f } } };

    for (const auto& c : cases)
    {
        pad.xValue = c.x;
        pad.yValue = c.y;
        EXPECT_EQ(pad.getHandleBounds(), c.handle);

        const auto image = testing::paintOf(pad);
        EXPECT_EQ(testing::boxOf(image, testing::near(juce::Colours::yellow, 10)), c.handle.toNearestInt());
    }
}

TEST_F(XYPadTest, DashedCrossRunsThroughTheHandleCentre)
{
    setUpPad();
    pad.xValue = 0.0f;
    pad.yValue = 0.0f;
    const auto image = testing::paintOf(pad);
    // The pad paints on transparent pixels, so any alpha means ink. The limit on red leaves out
    // the yellow handle, whose red is 255.
    const auto isLine = [](juce::Colour c) { return c.getAlpha() > 0 && c.getRed() < 200; };

    // Vertical line at x = 18 from y = 10 to 164, horizontal at y = 156 from x = 10 to 164.
    const auto vertical = testing::boxOf(image.getClippedImage({ 0, 0, 174, 140 }), isLine);
    EXPECT_NEAR(vertical.getCentreX(), 18, 1);
    EXPECT_LE(vertical.getWidth(), 2);
    EXPECT_NEAR(vertical.getY(), 10, 1);
    const auto horizontal = testing::boxOf(image.getClippedImage({ 30, 140, 144, 34 }), isLine);
    EXPECT_NEAR(horizontal.getCentreY() + 140, 156, 1);
    EXPECT_NEAR(horizontal.getRight() + 30, 164, 1);

    // Dashes of 3 with gaps of 3 along the vertical line.
    int lit = 0, dark = 0;
    for (int y = 12; y < 130; ++y)
        (image.getPixelAt(18, y).getAlpha() > 0 || image.getPixelAt(17, y).getAlpha() > 0 ? lit : dark) += 1;
    // The loop looks at 118 rows, so equal dashes and gaps give about 59 of each. A solid line
    // would leave no dark rows and fail both checks.
    EXPECT_NEAR(lit, dark, 20);
    EXPECT_GT(dark, 40);
    // A thin line centred on x = 18 lies across pixel columns 17 and 18, so its opacity is the sum
    // of both. Row 11 is inside the first dash, which starts at 10.
    EXPECT_NEAR(image.getPixelAt(18, 11).getAlpha() + image.getPixelAt(17, 11).getAlpha(), 0x78, 0x40);
}

TEST_F(XYPadTest, DragMovesBothAxesByTheirFullLengthPerRange)
{
    setUpPad();
    // 87 pixels is half of 174, so each axis moves by 0.5: x goes from 0.25 to 0.75, and y from
    // 0.75 to 1.25, which is limited to 1. The divisor is the pad's full length, not the handle's
    // shorter travel of 138.
    pointer.dragBy({ 50.0f, 50.0f }, { 87.0f, -87.0f });
    EXPECT_FLOAT_EQ(pad.xValue, 0.75f);
    EXPECT_FLOAT_EQ(pad.yValue, 1.0f);
    EXPECT_EQ(delegate.calls, (std::vector<DelegateCall> { { "begin", 1, 0.0f },
                                                           { "begin", 2, 0.0f },
                                                           { "value", 1, 0.75f },
                                                           { "value", 2, 1.0f },
                                                           { "end", 1, 0.0f },
                                                           { "end", 2, 0.0f } }));

    delegate.calls.clear();
    pad.xValue = 0.25f;
    pad.yValue = 0.25f;
    // With Alt held the same movement counts a tenth: 0.5 becomes 0.05, and 0.25 becomes 0.3.
    pointer.dragBy({ 50.0f, 50.0f }, { 87.0f, -87.0f }, Pointer::alt());
    EXPECT_NEAR(pad.xValue, 0.3f, 1e-6f);
    EXPECT_NEAR(pad.yValue, 0.3f, 1e-6f);

    // Relative to the previous event; limited on both sides.
    pointer.press({ 0.0f, 0.0f });
    pointer.drag({ -400.0f, 400.0f });
    EXPECT_EQ(pad.xValue, 0.0f);
    EXPECT_EQ(pad.yValue, 0.0f);
    // The pointer comes back 87 pixels from where x was stopped at 0, so x rises to 0.5 at once.
    // If the overshoot were remembered, x would still be at 0 here.
    pointer.drag({ -313.0f, 400.0f });
    EXPECT_FLOAT_EQ(pad.xValue, 0.5f);
    pointer.release({ -313.0f, 400.0f });
}

TEST_F(XYPadTest, ActiveHandleShowsFromTheFirstDragStepUntilTheNextRepaint)
{
    setUpPad();
    countRepaints();

    pointer.press({ 50.0f, 50.0f });
    EXPECT_TRUE(pad.dragging);
    EXPECT_EQ(repaints, 0); // nothing redraws: the default handle stays on screen

    pointer.drag({ 60.0f, 50.0f });
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(testing::boxOf(testing::paintOf(pad), testing::near(juce::Colours::red, 10)).isEmpty());

    pointer.release({ 60.0f, 50.0f });
    EXPECT_FALSE(pad.dragging);
    // Release clears the dragging flag without asking for a redraw. The image below is painted
    // afresh by the test, so it already shows the default handle.
    EXPECT_EQ(repaints, 1);
    const auto after = testing::paintOf(pad);
    EXPECT_TRUE(testing::boxOf(after, testing::near(juce::Colours::red, 10)).isEmpty());
    EXPECT_FALSE(testing::boxOf(after, testing::near(juce::Colours::yellow, 10)).isEmpty());
}

TEST_F(XYPadTest, MissingActiveImageLeavesTheHandleWithoutSize)
{
    setUpPad(false);
    EXPECT_EQ(pad.handleWidth, 0.0f);
    EXPECT_EQ(pad.handleHeight, 0.0f);
    // The handle's size comes from the active picture alone. Supplying a valid default picture by
    // hand shows that nothing is painted because the size is zero, not because the picture is
    // missing.
    pad.defaultImage = testing::filledImage(40, 40, juce::Colours::yellow);
    EXPECT_TRUE(testing::boxOf(testing::paintOf(pad), testing::near(juce::Colours::yellow, 10)).isEmpty());
}

TEST_F(XYPadTest, EnterAndExitReportBothAxesEvenWhenDisabled)
{
    setUpPad();
    pad.setEnabled(false);
    pointer.enter();
    pointer.dragBy({ 50.0f, 50.0f }, { 40.0f, 40.0f });
    pointer.exit();

    EXPECT_EQ(pad.xValue, 0.25f);
    EXPECT_EQ(pad.yValue, 0.75f);
    EXPECT_FALSE(pad.dragging);
    EXPECT_EQ(delegate.calls,
              (std::vector<DelegateCall> {
                  { "enter", 1, 0.0f }, { "enter", 2, 0.0f }, { "exit", 1, 0.0f }, { "exit", 2, 0.0f } }));
}

TEST_F(XYPadTest, DoubleClickDoesNothingAndTheWheelGoesToTheParent)
{
    testing::WheelCountingParent parent;

    setUpPad();
    parent.addAndMakeVisible(pad);
    // This default differs from the current 0.25, so a double click that reset the value would be
    // noticed.
    delegate.defaults[1] = 0.9f;
    pointer.doubleClick({ 50.0f, 50.0f });
    pointer.wheel(1.0f);

    EXPECT_EQ(pad.xValue, 0.25f);
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(parent.wheels, 1);
}

TEST_F(XYPadTest, ZeroSizedPadStaysFiniteWhenDragged)
{
    setUpPad();
    pad.setSize(0, 0);
    // Dividing movement by a zero length would give infinity for 5 / 0 and NaN for 0 / 0; the two
    // drags cover both cases.
    pointer.dragBy({ 0.0f, 0.0f }, { 5.0f, 5.0f });
    pointer.dragBy({ 0.0f, 0.0f }, { 0.0f, 0.0f });
    EXPECT_EQ(pad.xValue, 0.25f);
    EXPECT_EQ(pad.yValue, 0.75f);
    for (auto v : delegate.reportedValues())
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(XYPadTest, SetParameterValuePicksTheAxisByIndex)
{
    setUpPad();
    countRepaints();

    pad.setParameterValue(1, 0.6f);
    EXPECT_EQ(pad.xValue, 0.6f);
    EXPECT_EQ(pad.yValue, 0.75f);
    EXPECT_EQ(repaints, 1);

    pad.setParameterValue(2, 0.1f);
    EXPECT_EQ(pad.yValue, 0.1f);
    EXPECT_EQ(pad.xValue, 0.6f);

    // Neither 5 nor the pad's own index -2 names an axis, so both calls must leave the values and
    // the repaint count alone.
    pad.setParameterValue(5, 0.9f);
    pad.setParameterValue(-2, 0.9f);
    EXPECT_EQ(pad.xValue, 0.6f);
    EXPECT_EQ(pad.yValue, 0.1f);
    EXPECT_EQ(repaints, 2);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(XYPadTest, UpdateFromDelegateReportsHorizontalBeforeVertical)
{
    setUpPad();
    // Setup has already read the delegate's values, so there is no difference to pick up and the
    // result is false.
    EXPECT_FALSE(pad.updateFromDelegate(true));
    EXPECT_TRUE(delegate.calls.empty());

    delegate.values[1] = 0.5f;
    delegate.values[2] = 0.125f;
    EXPECT_TRUE(pad.updateFromDelegate(true));
    EXPECT_EQ(pad.xValue, 0.5f);
    EXPECT_EQ(pad.yValue, 0.125f);
    EXPECT_EQ(delegate.calls, (std::vector<DelegateCall> { { "value", 1, 0.5f }, { "value", 2, 0.125f } }));

    delegate.calls.clear();
    delegate.values[2] = 0.0f;
    // The argument decides whether changes are reported back: with false the new value is taken
    // and true is returned, but the delegate hears nothing.
    EXPECT_TRUE(pad.updateFromDelegate(false));
    EXPECT_EQ(pad.yValue, 0.0f);
    EXPECT_TRUE(delegate.calls.empty());

    // The owner's periodic refresh reaches the pad through its index -2.
    juce::Component content;
    content.addAndMakeVisible(pad);
    delegate.values[1] = 0.9f;
    refreshParameterWidgets(content);
    EXPECT_EQ(pad.xValue, 0.9f);
    EXPECT_TRUE(delegate.calls.empty());
}

//==============================================================================
class XYPadBackgroundTest : public XYPadTest
{
protected:
    // Renders a 200 x 200 content with the pad at (10, 10, 174, 174): the pad covers
    // (20, 20, 348, 348) of the doubled image.
    const juce::Image& render()
    {
        content.setBounds(0, 0, 200, 200);
        content.addAndMakeVisible(pad);
        pad.setBounds(10, 10, 174, 174);
        background.backgroundColour = juce::Colours::white;
        background.renderBackground(content, 200.0f, 200.0f);
        return *background.renderedImage;
    }

    // These members are destroyed before the pad in the base fixture. That is fine because a JUCE
    // component only detaches its children when it goes and does not delete them.
    juce::Component content;
    RMBackground background;
};

TEST_F(XYPadBackgroundTest, PanelFillsThePadAndTheHandleStaysOut)
{
    setUpPad();
    const auto& image = render();

    // The test panel has red corners, lime edges and a blue middle. A red bounding box equal to
    // the pad's area therefore shows that the corners reach all four sides.
    EXPECT_EQ(testing::boxOf(image, testing::near(juce::Colours::red, 10)), juce::Rectangle<int>(20, 20, 348, 348));
    EXPECT_EQ(image.getPixelAt(200, 200).getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ(image.getPixelAt(25, 200).getARGB(), juce::Colours::lime.getARGB());
    EXPECT_TRUE(testing::boxOf(image, testing::near(juce::Colours::yellow, 10)).isEmpty());
}

TEST_F(XYPadBackgroundTest, AxisLabelsSitAtTheBottomAndReadUpwardsAtTheLeft)
{
    setUpPad();
    // The letter T shows which way the text was turned, because its ink is heavier on the side of
    // the bar. Captions are drawn during render, so the label has to change before it.
    pad.yLabel = "T";
    const auto& image = render();
    const auto caption = testing::near(juce::Colour(captionArgb), 50);

    // "SPEED": centred, its bottom 16 pixels above the pad's bottom edge (368).
    const auto speed = testing::boxOf(image.getClippedImage({ 80, 300, 240, 80 }), caption);
    ASSERT_FALSE(speed.isEmpty());
    EXPECT_NEAR(speed.getCentreX() + 80, 194, 3);
    EXPECT_LE(speed.getBottom() + 300, 352);
    EXPECT_GE(speed.getBottom() + 300, 340);

    // "T" turned a quarter anticlockwise: its bar is now upright on the left of its stem, about
    // 27 pixels in from the pad's left edge (20) and near the pad's middle height.
    const auto tee = testing::boxOf(image.getClippedImage({ 20, 100, 60, 200 }), caption).translated(20, 100);
    ASSERT_FALSE(tee.isEmpty());
    EXPECT_GT(tee.getWidth(), 5);
    EXPECT_NEAR(tee.getCentreX(), 47, 4);
    EXPECT_NEAR(tee.getCentreY(), 194, 14);

    // Turned the other way, the bar would put the heavier ink in the right third. Using at least 1
    // for the right side keeps the check meaningful when no ink is found there.
    const int third = tee.getWidth() / 3;
    const auto inkIn = [&](juce::Rectangle<int> area)
    { return testing::countMatching(image.getClippedImage(area), caption); };
    const int leftInk = inkIn(tee.withWidth(third));
    const int rightInk = inkIn(tee.withTrimmedLeft(tee.getWidth() - third));
    EXPECT_GT(leftInk, 2 * juce::jmax(1, rightInk));
}

TEST_F(XYPadBackgroundTest, EmptyVerticalLabelDrawsNothingAndLeavesTheOtherAlone)
{
    setUpPad();
    pad.yLabel = {};
    const auto& image = render();
    const auto caption = testing::near(juce::Colour(captionArgb), 50);

    // This region covers the left strip but stops at y = 300, above the horizontal caption, so any
    // ink found here could only come from the vertical label.
    EXPECT_TRUE(testing::boxOf(image.getClippedImage({ 20, 40, 80, 260 }), caption).isEmpty());
    const auto speed = testing::boxOf(image.getClippedImage({ 80, 300, 240, 80 }), caption);
    ASSERT_FALSE(speed.isEmpty());
    EXPECT_NEAR(speed.getCentreX() + 80, 194, 3);
}
} // namespace
} // namespace vamel
