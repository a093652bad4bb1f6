/*
 * Tests RMTooltip and its VellumTooltip variant without running a message loop. show() stores the
 * settings, looks for the target's nearest ancestor that is an RMTooltipParent, attaches the
 * tooltip there, places it and starts the fade timer; timerCallback() then moves the opacity up or
 * down depending on whether hide() has been called. The tests call timerCallback() themselves to
 * make fading exact. The VellumTooltip tests cover the box picture cut into nine parts, the arrow,
 * and what is drawn when the archive has no artwork.
 */
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMTooltip.h"

#include "support/ArchiveBuilder.h"
#include "support/JucePrinters.h"
#include "support/NineSliceTesting.h"
#include "support/ParameterWidgetTesting.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace vamel
{
namespace
{
using testing::coordinateImage;
using testing::regionImage;

// The smallest component that the tooltip accepts as a parent: the search goes by the
// RMTooltipParent type, so a plain component is passed over.
class Holder : public juce::Component, public RMTooltipParent
{
};

// Stands in for the running timer, whose callbacks would need the message loop. Each call is one
// fade step.
void tick(RMTooltip& tooltip, int times)
{
    for (int i = 0; i < times; ++i)
        tooltip.timerCallback();
}

// The tooltip is declared last and so destroyed first, while the component it may be attached to
// still exists.
class TooltipTest : public ::testing::Test
{
protected:
    TooltipTest()
    {
        content.setBounds(0, 0, 400, 300);
        content.addAndMakeVisible(control);
        control.setBounds(100, 50, 32, 32);
    }

    // The defaults give a 50 x 36 box with a gap of 2 and no offset, on which the expected
    // rectangles below are based.
    void showAt(RMLabelPosition position, juce::Point<float> offsetPair = {}, int width = 50)
    {
        tooltip.show(&control, width, 36, position, 2.0f, offsetPair, juce::Justification::centred);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Holder content;
    juce::Component control;
    RMTooltip tooltip;
};

TEST_F(TooltipTest, NewTooltipIsTransparentDetachedAndLetsClicksThrough)
{
    EXPECT_EQ(tooltip.getParentComponent(), nullptr);
    EXPECT_FALSE(tooltip.isVisible());
    EXPECT_EQ(tooltip.getAlpha(), 0.0f);
    EXPECT_FALSE(tooltip.showing);
    EXPECT_FALSE(tooltip.isTimerRunning());

    // Both start as true, so a false afterwards shows that the call really wrote them.
    bool self = true, children = true;
    tooltip.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

// For above, x = 116 - 25 = 91 and y = 50 - 2 - 36 = 12. For right, x = 132 + 2 = 134 and y = 66 -
// 18 = 48. The diagonal codes combine the two, so aboveLeft has x = 100 - 2 - 50 = 48 and y = 12.
// One tooltip runs through all the cases, which also shows that a later call fully replaces the
// earlier position.
TEST_F(TooltipTest, PositionCodesPlaceTheBoxAroundTheTarget)
{
    // A 32 x 32 control at (100, 50): centre (116, 66); box 50 x 36, gap 2.
    const struct
    {
        RMLabelPosition position;
        juce::Rectangle<int> expected;
    } cases[] = {
        { RMLabelPosition::above, { 91, 12, 50, 36 } },     { RMLabelPosition::right, { 134, 48, 50, 36 } },
        { RMLabelPosition::below, { 91, 84, 50, 36 } },     { RMLabelPosition::left, { 48, 48, 50, 36 } },
        { RMLabelPosition::aboveLeft, { 48, 12, 50, 36 } }, { RMLabelPosition::aboveRight, { 134, 12, 50, 36 } },
        { RMLabelPosition::belowLeft, { 48, 84, 50, 36 } }, { RMLabelPosition::belowRight, { 134, 84, 50, 36 } },
        { RMLabelPosition::centred, { 91, 48, 50, 36 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.position));
        showAt(c.position);
        EXPECT_EQ(tooltip.getBounds(), c.expected);
        EXPECT_EQ(tooltip.getParentComponent(), &content);
        EXPECT_TRUE(tooltip.isVisible());
    }
}

TEST_F(TooltipTest, OffsetPairMovesTheAnchorAndCoordinatesTruncateTowardZero)
{
    showAt(RMLabelPosition::below, { 10.0f, -4.0f });
    // Without the offset the box is at (91, 84); adding (10, -4) gives (101, 80).
    EXPECT_EQ(tooltip.getBounds(), juce::Rectangle<int>(101, 80, 50, 36));

    // Anchor x = 0 + 5 - 0.7 = 4.3; a box 16 wide starts at -3.7, which becomes -3 (not -4).
    control.setBounds(0, 50, 10, 10);
    showAt(RMLabelPosition::above, { -0.7f, 0.0f }, 16);
    EXPECT_EQ(tooltip.getX(), -3);
}

// The target's position has to be summed over all levels up to the tooltip parent: (20 + 100, 10 +
// 50) = (120, 60). Its centre is x = 136, so the box starts at 136 - 25 = 111 and 60 - 2 - 36 =
// 22.
TEST_F(TooltipTest, NestedTargetIsMeasuredFromTheTooltipParent)
{
    juce::Component container, inner;
    container.setBounds(20, 10, 200, 200);
    content.addAndMakeVisible(container);
    container.addAndMakeVisible(inner);
    inner.setBounds(100, 50, 32, 32);

    tooltip.show(&inner, 50, 36, RMLabelPosition::above, 2.0f, {}, juce::Justification::centred);

    EXPECT_EQ(tooltip.getParentComponent(), &content);
    EXPECT_EQ(tooltip.getBounds(), juce::Rectangle<int>(111, 22, 50, 36));
}

TEST_F(TooltipTest, AttachesToTheNearestTooltipParentAsFrontMostChild)
{
    Holder inner;
    juce::Component innerControl, later;
    content.addAndMakeVisible(inner);
    inner.setBounds(50, 50, 200, 200);
    inner.addAndMakeVisible(innerControl);
    innerControl.setBounds(10, 10, 20, 20);

    showAt(RMLabelPosition::above);
    // Added after the tooltip, so it covers it until the next show() brings the tooltip forward
    // again.
    content.addAndMakeVisible(later);
    EXPECT_EQ(content.getChildren().getLast(), &later);

    // Showing again brings it to the front of the same parent.
    showAt(RMLabelPosition::above);
    EXPECT_EQ(content.getChildren().getLast(), &tooltip);
    EXPECT_EQ(content.getIndexOfChildComponent(&tooltip), content.getNumChildComponents() - 1);

    // A target inside another tooltip parent moves it there.
    tooltip.show(&innerControl, 40, 20, RMLabelPosition::below, 0.0f, {}, juce::Justification::centred);
    EXPECT_EQ(tooltip.getParentComponent(), &inner);
    EXPECT_EQ(content.getIndexOfChildComponent(&tooltip), -1);
    // Measured in the new parent: the target's centre is x = 20, so a box 40 wide starts at 0, and
    // with no gap it begins at the target's bottom edge, 10 + 20 = 30.
    EXPECT_EQ(tooltip.getBounds(), juce::Rectangle<int>(0, 30, 40, 20));
}

TEST_F(TooltipTest, TargetWithoutTooltipParentLeavesItDetachedButFading)
{
    showAt(RMLabelPosition::above);
    const auto before = tooltip.getBounds();

    // Neither component is an RMTooltipParent, so the search ends without a result. The tooltip
    // then leaves its former parent and keeps its old bounds, yet showing and the timer are set as
    // usual.
    juce::Component loose, looseControl;
    loose.addAndMakeVisible(looseControl);
    looseControl.setBounds(5, 5, 10, 10);
    tooltip.show(&looseControl, 30, 20, RMLabelPosition::below, 2.0f, {}, juce::Justification::centred);

    EXPECT_EQ(tooltip.getParentComponent(), nullptr);
    EXPECT_EQ(tooltip.getBounds(), before);
    EXPECT_TRUE(tooltip.showing);
    EXPECT_TRUE(tooltip.isTimerRunning());

    // Without a target nothing moves at all.
    showAt(RMLabelPosition::above);
    tooltip.show(nullptr, 10, 10, RMLabelPosition::below, 0.0f, {}, juce::Justification::centredLeft);
    EXPECT_EQ(tooltip.getParentComponent(), &content);
    EXPECT_EQ(tooltip.getBounds(), before);
    // The justification is stored even without a target, although the parent and the bounds stay
    // as they were.
    EXPECT_EQ(tooltip.justification, juce::Justification::centredLeft);
}

TEST_F(TooltipTest, ShowBlanksTheTextUntilTheOwnerSetsIt)
{
    showAt(RMLabelPosition::above);
    tooltip.setText("50%");
    EXPECT_EQ(tooltip.text, "50%");

    // The owner has to call setText() after each show(), not before, because show() clears the
    // text left from the last target.
    showAt(RMLabelPosition::above);
    EXPECT_TRUE(tooltip.text.isEmpty());

    // Fill and outline are both white, so dark pixels can come only from the text.
    tooltip.textColour = juce::Colours::black;
    tooltip.fillColour = juce::Colours::white;
    tooltip.outlineColour = juce::Colours::white;
    const auto blank = testing::paintOf(tooltip);
    EXPECT_EQ(testing::boxOf(blank, testing::near(juce::Colours::black, 100)), juce::Rectangle<int>());

    tooltip.setText("88888");
    const auto withText = testing::paintOf(tooltip);
    // The box is 50 x 36, so its middle is (25, 18). The tolerance of 3 allows for the shapes of
    // the glyphs.
    const auto ink = testing::boxOf(withText, testing::near(juce::Colours::black, 100));
    EXPECT_FALSE(ink.isEmpty());
    // Centred by default.
    EXPECT_NEAR(ink.getCentreX(), 25, 3);
    EXPECT_NEAR(ink.getCentreY(), 18, 3);
}

// The alpha field runs from 0 to 1.5 in steps of 0.1, while the component's opacity stops at 1.
// Ten ticks therefore reach full opacity, and five more fill a reserve that keeps the tooltip
// fully visible for the first five ticks after hide().
TEST_F(TooltipTest, FadesInOverTenTicksAndOutAfterFiveMoreWhenHidden)
{
    showAt(RMLabelPosition::above);
    EXPECT_TRUE(tooltip.isTimerRunning());
    EXPECT_EQ(tooltip.getTimerInterval(), 16);

    tick(tooltip, 9);
    EXPECT_LT(tooltip.getAlpha(), 1.0f);
    tick(tooltip, 1);
    EXPECT_EQ(tooltip.getAlpha(), 1.0f);
    tick(tooltip, 5);
    EXPECT_FLOAT_EQ(tooltip.alpha, 1.5f);
    // Further ticks must not raise alpha above 1.5, or the hold after hiding would grow with the
    // time the tooltip was shown.
    tick(tooltip, 3);
    EXPECT_FLOAT_EQ(tooltip.alpha, 1.5f);

    tooltip.hide();
    EXPECT_FALSE(tooltip.showing);

    for (int t = 1; t <= 15; ++t)
    {
        SCOPED_TRACE(t);
        tick(tooltip, 1);

        if (t <= 5)
        {
            EXPECT_EQ(tooltip.getAlpha(), 1.0f);
        }
        else if (t < 15)
        {
            // At t = 10, alpha is 1.5 - 1.0 = 0.5, the same as (15 - 10) / 10. The tolerance is
            // needed because JUCE keeps a component's opacity in 8 bits.
            EXPECT_NEAR(tooltip.getAlpha(), (15 - t) / 10.0f, 0.01f);
        }

        // The timer stops on the very tick that reaches 0, so a hidden tooltip costs nothing.
        EXPECT_EQ(tooltip.isTimerRunning(), t < 15);
    }

    // An exact 0, with no rounding error left over from the repeated steps of 0.1.
    EXPECT_EQ(tooltip.alpha, 0.0f);
    EXPECT_EQ(tooltip.getAlpha(), 0.0f);
    // Still attached and visible, at opacity 0.
    EXPECT_EQ(tooltip.getParentComponent(), &content);
    EXPECT_TRUE(tooltip.isVisible());
}

TEST_F(TooltipTest, ShowingAgainWhileFadingOutContinuesFromTheCurrentOpacity)
{
    showAt(RMLabelPosition::above);
    tick(tooltip, 15);
    tooltip.hide();
    tick(tooltip, 11);
    // 1.5 - 11 x 0.1 = 0.4. The next show() does not reset this value, so one tick leads to 0.5
    // and the tooltip does not flicker.
    EXPECT_NEAR(tooltip.alpha, 0.4f, 1e-5f);

    showAt(RMLabelPosition::below);
    tick(tooltip, 1);
    EXPECT_NEAR(tooltip.alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(tooltip.getAlpha(), 0.5f, 0.01f);
}

// A step down from 0 must not make alpha negative, and the timer has to stop although nothing was
// ever visible.
TEST_F(TooltipTest, HiddenBeforeTheFirstTickStopsItsTimer)
{
    showAt(RMLabelPosition::above);
    tooltip.hide();
    tick(tooltip, 1);
    EXPECT_EQ(tooltip.alpha, 0.0f);
    EXPECT_FALSE(tooltip.isTimerRunning());
}

// Bounds are set directly and the tooltip is painted without show(). In a 20 x 10 box the last
// column is 19 and the last row 9, so the first list covers all four corners and two edges and the
// second list the pixels just inside.
TEST_F(TooltipTest, SquareBoxHasAOnePixelOutline)
{
    tooltip.cornerRadius = 0.0f;
    tooltip.fillColour = juce::Colour(0xff0000ff);
    tooltip.outlineColour = juce::Colour(0xffff0000);
    tooltip.setBounds(0, 0, 20, 10);
    const auto image = testing::paintOf(tooltip);

    for (auto p : { juce::Point<int>(0, 0), { 19, 0 }, { 0, 9 }, { 19, 9 }, { 10, 0 }, { 0, 5 } })
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), 0xffff0000u) << p.toString();

    for (auto p : { juce::Point<int>(1, 1), { 18, 8 }, { 10, 5 } })
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), 0xff0000ffu) << p.toString();
}

TEST_F(TooltipTest, RoundedBoxIsOutlinedAndFilledWithSoftCorners)
{
    tooltip.fillColour = juce::Colour(0xff0000ff);
    tooltip.outlineColour = juce::Colour(0xffff0000);
    // A border of 2 covers rows and columns 0 and 1, so column 2 is the first to show the fill.
    // With a radius of 4 the curve cuts most of the corner pixel away.
    tooltip.border = 2.0f;
    tooltip.cornerRadius = 4.0f;
    tooltip.setBounds(0, 0, 40, 20);
    const auto image = testing::paintOf(tooltip);

    EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), 128);
    EXPECT_EQ(image.getPixelAt(20, 0).getARGB(), 0xffff0000u);
    EXPECT_EQ(image.getPixelAt(20, 1).getARGB(), 0xffff0000u);
    EXPECT_EQ(image.getPixelAt(20, 10).getARGB(), 0xff0000ffu);
    EXPECT_EQ(image.getPixelAt(2, 10).getARGB(), 0xff0000ffu);
}

//==============================================================================
class VellumTooltipTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    // Built on an empty file path, so it supplies no artwork. Tests either set the pictures
    // themselves or check the result without them.
    RMAssetArchive emptyArchive { juce::File {} };
};

TEST_F(VellumTooltipTest, BoxPictureIsCutIntoThirdsAndTwoPixelStrips)
{
    VellumTooltip tooltip(emptyArchive);
    tooltip.setBoxImage(coordinateImage(30, 30));
    EXPECT_EQ(tooltip.pieceSize, 10.0f);

    // An ASSERT inside a helper leaves only that helper, so the wrapper is needed to end this test
    // too. The picture is 30 wide, which makes each corner 10. The horizontal strips start at 30 /
    // 2 - 1 = 14, while the left strip is taken from row 13 and the right one from row 14.
    ASSERT_NO_FATAL_FAILURE(testing::expectPiecesCut({
        { "topLeft", tooltip.topLeft, 10, 10, { 0, 0 } },
        { "topRight", tooltip.topRight, 10, 10, { 20, 0 } },
        { "bottomLeft", tooltip.bottomLeft, 10, 10, { 0, 20 } },
        { "bottomRight", tooltip.bottomRight, 10, 10, { 20, 20 } },
        { "topEdge", tooltip.topEdge, 2, 10, { 14, 0 } },
        { "bottomEdge", tooltip.bottomEdge, 2, 10, { 14, 20 } },
        { "leftEdge", tooltip.leftEdge, 10, 2, { 0, 13 } },
        { "rightEdge", tooltip.rightEdge, 10, 2, { 20, 14 } },
    }));

    // The colours of this picture encode the pixel's position, so 15 and 15 show that the centre
    // colour was taken from (15, 15).
    EXPECT_EQ(tooltip.centreColour.getRed(), 15);
    EXPECT_EQ(tooltip.centreColour.getGreen(), 15);
}

TEST_F(VellumTooltipTest, NineSliceBoxStretchesEdgesAndKeepsCornersAtPieceSize)
{
    VellumTooltip tooltip(emptyArchive);
    tooltip.setBoxImage(regionImage());
    // Corners stay 10 x 10, which leaves 61 - 20 = 41 across and 36 - 20 = 16 down for the
    // stretched strips and the centre. The odd width makes sure that the halves need not be even.
    tooltip.setBounds(0, 0, 61, 36);
    const auto image = testing::paintOf(tooltip);

    // Corners 10 x 10 in every corner of the box; the top and bottom strips over 41 units.
    EXPECT_EQ(testing::boxOf(image, testing::near(juce::Colours::red, 60)).getWidth(), 61);
    const auto topLeftRed =
        testing::boxOf(image.getClippedImage({ 0, 0, 30, 18 }), testing::near(juce::Colours::red, 60));
    EXPECT_EQ(topLeftRed, juce::Rectangle<int>(0, 0, 10, 10));
    // Coordinates are relative to the clip at (31, 18): the corner at (51, 26) in the box appears
    // at (20, 8).
    const auto bottomRightRed =
        testing::boxOf(image.getClippedImage({ 31, 18, 30, 18 }), testing::near(juce::Colours::red, 60));
    EXPECT_EQ(bottomRightRed, juce::Rectangle<int>(20, 8, 10, 10));

    const auto topStrip =
        testing::boxOf(image.getClippedImage({ 0, 0, 61, 10 }), testing::near(juce::Colours::lime, 60));
    EXPECT_EQ(topStrip.getX(), 10);
    EXPECT_EQ(topStrip.getWidth(), 41);
    const auto leftStrip =
        testing::boxOf(image.getClippedImage({ 0, 0, 10, 36 }), testing::near(juce::Colours::lime, 60));
    EXPECT_EQ(leftStrip, juce::Rectangle<int>(0, 10, 10, 16));

    EXPECT_EQ(testing::boxOf(image, testing::near(juce::Colours::blue, 10)), juce::Rectangle<int>(10, 10, 41, 16));
}

TEST_F(VellumTooltipTest, ShowWidensByFiveAndIsAlways36HighWithAnArrow)
{
    Holder content;
    juce::Component control;
    content.setBounds(0, 0, 400, 300);
    content.addAndMakeVisible(control);
    control.setBounds(100, 50, 32, 32);

    VellumTooltip tooltip(emptyArchive);
    EXPECT_FALSE(tooltip.showArrow);
    // The width becomes 45 + 5 = 50, and the height of 15 is replaced by 36. The position is
    // worked out from the final size, hence y = 50 - 2 - 36 = 12.
    tooltip.show(&control, 45, 15, RMLabelPosition::above, 2.0f, {}, juce::Justification::centred);

    EXPECT_TRUE(tooltip.showArrow);
    EXPECT_EQ(tooltip.getBounds(), juce::Rectangle<int>(91, 12, 50, 36));
    EXPECT_TRUE(tooltip.isTimerRunning());
}

TEST_F(VellumTooltipTest, ArrowIsDrawnAtHalfSizeCentredTwoUnitsAboveTheBottom)
{
    VellumTooltip tooltip(emptyArchive);
    tooltip.arrowImage = testing::filledImage(20, 16, juce::Colours::red);
    tooltip.setBounds(0, 0, 60, 36);

    // With showArrow still false, having a picture is not enough to draw it.
    EXPECT_EQ(testing::boxOf(testing::paintOf(tooltip), testing::near(juce::Colours::red)), juce::Rectangle<int>());

    tooltip.showArrow = true;
    // (30 - 5, 36 - 4 - 2, 10, 8), clipped at the bottom edge.
    EXPECT_EQ(testing::boxOf(testing::paintOf(tooltip), testing::near(juce::Colours::red)),
              juce::Rectangle<int>(25, 30, 10, 6));
}

TEST_F(VellumTooltipTest, LoadsItsArtworkAndFontFromTheArchive)
{
    const auto file = testing::ArchiveBuilder::write(
        data.file("Assets.rma"), testing::ArchiveBuilder()
                                     .add("scale9_tooltip_box.png", testing::makePng(regionImage()))
                                     .add("scale9_tooltip_arrow.png", testing::makePng(12, 8, juce::Colours::red))
                                     .add("fonts/overpass-regular.ttf", testing::systemFontData())
                                     .build());
    RMAssetArchive archive(file);
    VellumTooltip tooltip(archive);

    EXPECT_EQ(tooltip.pieceSize, 10.0f);
    EXPECT_EQ(tooltip.topLeft.getWidth(), 10);
    EXPECT_EQ(tooltip.centreColour.getARGB(), juce::Colours::blue.getARGB());
    // The picture keeps its full 12 pixels; it is halved only when drawn.
    EXPECT_EQ(tooltip.arrowImage.getWidth(), 12);
    EXPECT_EQ(tooltip.font.getHeight(), 14.0f);
    // Compared with a typeface made from the same bytes, because the name of the system font
    // differs between machines.
    EXPECT_EQ(tooltip.font.getTypefaceName(),
              juce::Font(juce::Typeface::createSystemTypefaceFor(testing::systemFontData().getData(),
                                                                 testing::systemFontData().getSize()))
                  .getTypefaceName());
    // The measuring font of the base stays JUCE's default.
    EXPECT_EQ(tooltip.RMTooltip::font, juce::Font());
}

TEST_F(VellumTooltipTest, MissingArtworkDrawsNoBoxButTheTextInGrey)
{
    VellumTooltip tooltip(emptyArchive);
    EXPECT_FALSE(tooltip.topLeft.isValid());
    EXPECT_FALSE(tooltip.arrowImage.isValid());
    EXPECT_EQ(tooltip.centreColour.getARGB(), 0u);
    EXPECT_EQ(tooltip.pieceSize, 0.0f);

    tooltip.setBounds(0, 0, 60, 36);
    tooltip.showArrow = true;
    // Nothing at all is painted, even with the arrow switched on, since every picture is invalid
    // and the centre colour is fully transparent.
    EXPECT_EQ(testing::boxOf(testing::paintOf(tooltip), [](juce::Colour c) { return c.getAlpha() > 0; }),
              juce::Rectangle<int>());

    tooltip.setText("0.00%");
    const auto image = testing::paintOf(tooltip);
    const auto ink = testing::boxOf(image, [](juce::Colour c) { return c.getAlpha() > 0; });
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.getCentreX(), 30, 3);
    // Fully covered text pixels are exactly the caption grey.
    EXPECT_GT(testing::countMatching(image, [](juce::Colour c) { return c.getAlpha() == 255; }), 0);
    // Partly covered edge pixels are left out, because blending changes their value. The count
    // above makes sure that there are opaque pixels to judge.
    EXPECT_EQ(
        testing::countMatching(image, [](juce::Colour c) { return c.getAlpha() == 255 && c.getARGB() != 0xff4a4a4au; }),
        0);
}
} // namespace
} // namespace vamel
