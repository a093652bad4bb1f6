/*
 * Checks a panel picture that is cut into four corners, four edge strips and one centre colour,
 * then stretched over bounds of another size. The cutting tests use a picture whose pixels reveal
 * their own position, while the drawing tests use one with red corners, green edges and a blue
 * centre, so counting colours shows which piece went where. Setting or loading a picture replaces
 * the earlier pieces, and drawing afterwards uses what that cut left behind.
 */
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackground.h"
#include "ui/framework/VellumPlate.h"

#include "support/ArchiveBuilder.h"
#include "support/ComponentTesting.h"
#include "support/JucePrinters.h"
#include "support/NineSliceTesting.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;
using testing::coordinateImage;
using testing::regionImage;
using testing::sourceOf;

// Exact match on all four channels, so blended edge pixels are left out. Use it for flat areas,
// not for resampled strips.
int countColour(const juce::Image& image, juce::uint32 argb)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += argbAt(image, x, y) == argb ? 1 : 0;
    return count;
}

class VellumPlateTest : public ::testing::Test
{
protected:
    // Declared first, so JUCE is started before the plate is built and shut down after it is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    VellumPlate plate;
};

TEST_F(VellumPlateTest, NewPlateHasNoPiecesAndShowsBoth)
{
    EXPECT_EQ(plate.centreColour.getARGB(), 0u);
    EXPECT_FALSE(plate.topLeftCorner.isValid());
    EXPECT_EQ(plate.pieceWidth, 0.0f);
    EXPECT_EQ(plate.pieceHeight, 0.0f);
    EXPECT_TRUE(plate.showPanel);
    EXPECT_TRUE(plate.showLabel);
}

TEST_F(VellumPlateTest, SquarePanelIsCutIntoThirdsAndTwoPixelStrips)
{
    // Pieces are 30 / 3 = 10 pixels and the far corners start at 2 x 10 = 20. The strips are two
    // pixels thick around the middle, 15: the top, bottom and right ones start at 14, the left one
    // at 13.
    plate.setPanelImage(coordinateImage(30, 30));
    EXPECT_EQ(plate.pieceWidth, 10.0f);
    EXPECT_EQ(plate.pieceHeight, 10.0f);

    // An ASSERT inside the helper leaves just the helper; this wrapper makes the test stop as
    // well. The entries give the piece, its width and height, and where its first pixel lies in
    // the picture.
    ASSERT_NO_FATAL_FAILURE(testing::expectPiecesCut({
        { "topLeftCorner", plate.topLeftCorner, 10, 10, { 0, 0 } },
        { "topRightCorner", plate.topRightCorner, 10, 10, { 20, 0 } },
        { "bottomLeftCorner", plate.bottomLeftCorner, 10, 10, { 0, 20 } },
        { "bottomRightCorner", plate.bottomRightCorner, 10, 10, { 20, 20 } },
        { "leftEdge", plate.leftEdge, 10, 2, { 0, 13 } },
        { "rightEdge", plate.rightEdge, 10, 2, { 20, 14 } },
        { "topEdge", plate.topEdge, 2, 10, { 14, 0 } },
        { "bottomEdge", plate.bottomEdge, 2, 10, { 14, 20 } },
    }));

    // The centre colour is the pixel at (15, 15), whose red and green carry its x and y.
    EXPECT_EQ(plate.centreColour.getRed(), 15);
    EXPECT_EQ(plate.centreColour.getGreen(), 15);
}

TEST_F(VellumPlateTest, OddPanelUsesIntegerThirdsAndHalves)
{
    // Integer division throughout: 31 / 3 = 10 and 20 / 3 = 6, so the far corners start at 20 and
    // 12. The halves are 15 and 10, which puts the strips at 14 across, and at 8 and 9 down.
    plate.setPanelImage(coordinateImage(31, 20));
    EXPECT_EQ(plate.pieceWidth, 10.0f);
    EXPECT_EQ(plate.pieceHeight, 6.0f);
    EXPECT_EQ(plate.topRightCorner.getWidth(), 10);
    EXPECT_EQ(plate.topRightCorner.getHeight(), 6);
    EXPECT_EQ(sourceOf(plate.topRightCorner, 0, 0), juce::Point<int>(20, 0));
    EXPECT_EQ(sourceOf(plate.bottomLeftCorner, 0, 0), juce::Point<int>(0, 12));
    EXPECT_EQ(sourceOf(plate.topEdge, 0, 0), juce::Point<int>(14, 0));
    EXPECT_EQ(sourceOf(plate.leftEdge, 0, 0), juce::Point<int>(0, 8));
    EXPECT_EQ(sourceOf(plate.rightEdge, 0, 0), juce::Point<int>(20, 9));
    EXPECT_EQ(plate.centreColour.getRed(), 15);
    EXPECT_EQ(plate.centreColour.getGreen(), 10);
}

TEST_F(VellumPlateTest, PiecesStretchOverTheBoundsWithCornersAtPixelSize)
{
    plate.setPanelImage(regionImage());
    // The Graphics object lives in an inner scope so that drawing is finished before the pixels
    // are read.
    juce::Image target(juce::Image::ARGB, 320, 134, true);
    {
        juce::Graphics g(target);
        // The last argument is far from the real size, yet the pieces below follow the bounds, so
        // it has no influence on the layout.
        plate.drawImage(g, { 0.0f, 0.0f, 320.0f, 134.0f }, { 999.0f, 999.0f });
    }

    // Stretched strips are resampled, so their outermost pixels may lose a little alpha: each pixel
    // counts for the region whose colour dominates it.
    int red = 0, green = 0, blue = 0, other = 0;
    std::vector<int> regions(320 * 134);

    for (int y = 0; y < 134; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const auto c = target.getPixelAt(x, y);
            // 1 is red, 2 green, 3 blue, and 0 anything too transparent or without a channel above
            // 0xf0.
            const auto dominant =
                c.getAlpha() < 0xf0
                    ? 0
                    : (c.getRed() > 0xf0 ? 1 : (c.getGreen() > 0xf0 ? 2 : (c.getBlue() > 0xf0 ? 3 : 0)));
            ++(dominant == 1 ? red : dominant == 2 ? green : dominant == 3 ? blue : other);
            regions[(size_t) (y * 320 + x)] = dominant;
        }

    // Corners 10 x 10; strips 10 wide (top (10, 0, 300, 10), left (0, 10, 10, 114)); the centre (10, 10, 300, 114).
    EXPECT_EQ(red, 4 * 100);
    EXPECT_EQ(green, 2 * 300 * 10 + 2 * 114 * 10);
    EXPECT_EQ(blue, 300 * 114);
    EXPECT_EQ(other, 0);

    const auto regionAt = [&regions](int x, int y) { return regions[(size_t) (y * 320 + x)]; };

    // Corners are drawn at their pixel size, exactly.
    EXPECT_EQ(argbAt(target, 0, 0), 0xffff0000u);
    EXPECT_EQ(argbAt(target, 319, 133), 0xffff0000u);

    // The probes sit on both sides of the borders: (9, 9) is still corner, (10, 0) already top
    // edge and (10, 10) already centre.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 9, 9 }, { 310, 0 }, { 319, 133 }, { 0, 124 } })
        EXPECT_EQ(regionAt(x, y), 1) << x << ", " << y;
    for (const auto& [x, y] : { std::pair { 10, 0 }, { 309, 9 }, { 0, 10 }, { 9, 123 }, { 319, 10 }, { 10, 133 } })
        EXPECT_EQ(regionAt(x, y), 2) << x << ", " << y;
    for (const auto& [x, y] : { std::pair { 10, 10 }, { 309, 123 } })
        EXPECT_EQ(regionAt(x, y), 3) << x << ", " << y;
}

TEST_F(VellumPlateTest, PanelAndLabelAreSwitchedSeparately)
{
    plate.setPanelImage(regionImage());
    plate.labelText = "EQ";
    plate.style = RMLabelStyle(juce::Colours::black, 24.0f, juce::Font(), RMLabelPosition::below);
    plate.setBounds(10, 10, 60, 30);

    // Renders into a fresh image on each call and returns the pure blue count for the panel and
    // the pure black count for the label.
    const auto render = [this]
    {
        RMDynamicImage target(200, 160, std::make_unique<DefaultPixelFilter>());
        plate.renderInto(plate, 20.0f, 20.0f, target);
        return std::pair { countColour(target.getImage(), 0xff0000ffu), countColour(target.getImage(), 0xff000000u) };
    };

    const auto both = render();
    EXPECT_GT(both.first, 0);
    EXPECT_GT(both.second, 0);

    plate.showPanel = false;
    const auto labelOnly = render();
    EXPECT_EQ(labelOnly.first, 0);
    // The same count as with both shown: the label lies below the panel, so neither hides part of
    // the other.
    EXPECT_EQ(labelOnly.second, both.second);

    plate.showPanel = true;
    plate.showLabel = false;
    const auto panelOnly = render();
    EXPECT_EQ(panelOnly.first, both.first);
    EXPECT_EQ(panelOnly.second, 0);
}

TEST_F(VellumPlateTest, TinyOrMissingPanelsLeaveOnlyTheCentreColour)
{
    // 2 / 3 = 0, so there are no pieces, but the middle pixel (2 / 2, 2 / 2) = (1, 1) still exists
    // and supplies the colour.
    juce::Image tiny(juce::Image::ARGB, 2, 2, true);
    tiny.setPixelAt(1, 1, juce::Colours::blue);
    plate.setPanelImage(tiny);

    EXPECT_EQ(plate.pieceWidth, 0.0f);
    EXPECT_FALSE(plate.topLeftCorner.isValid());
    EXPECT_FALSE(plate.leftEdge.isValid());
    EXPECT_EQ(plate.centreColour.getARGB(), 0xff0000ffu);

    juce::Image target(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(target);
        plate.drawImage(g, { 0.0f, 0.0f, 40.0f, 40.0f }, {});
    }
    // With pieces of size 0 the centre fills the whole 40 x 40 area.
    EXPECT_EQ(countColour(target, 0xff0000ffu), 1600);

    plate.setPanelImage({});
    EXPECT_EQ(plate.centreColour.getARGB(), 0u);
    // Wipes the blue of the first drawing; otherwise it would be counted again although nothing
    // new was drawn.
    target.clear(target.getBounds());
    {
        juce::Graphics g(target);
        plate.drawImage(g, { 0.0f, 0.0f, 40.0f, 40.0f }, {});
    }
    EXPECT_EQ(countColour(target, 0u), 1600);
}

TEST_F(VellumPlateTest, BoundsSmallerThanTwoPiecesDrawOnlyTheCorners)
{
    plate.setPanelImage(regionImage());

    // Two 10 pixel pieces need 20. A 15 wide area leaves 15 - 20 = -5 for the centre, and 5 x 40
    // is tall enough but too narrow, so no blue may appear.
    for (const auto& bounds : { juce::Rectangle<float>(0, 0, 15, 15), juce::Rectangle<float>(0, 0, 5, 40),
                                juce::Rectangle<float>(0, 0, 0, 0) })
    {
        juce::Image target(juce::Image::ARGB, 50, 50, true);
        {
            juce::Graphics g(target);
            plate.drawImage(g, bounds, {});
        }
        EXPECT_EQ(countColour(target, 0xff0000ffu), 0) << bounds.toString();
    }
}

TEST_F(VellumPlateTest, LoadedPlateLetsClicksThroughToTheComponentBehind)
{
    testing::TempDataFolder data;
    const auto file = testing::ArchiveBuilder::write(
        data.file("Assets.rma"),
        testing::ArchiveBuilder().add("scale9_panel.png", testing::makePng(regionImage())).build());
    RMAssetArchive archive(file);

    juce::Component parent, behind;
    parent.setBounds(0, 0, 100, 100);
    parent.setVisible(true);
    behind.setBounds(0, 0, 100, 100);
    plate.setBounds(10, 10, 50, 50);
    // Added before the plate, and therefore beneath it where the two overlap.
    parent.addAndMakeVisible(behind);
    parent.addAndMakeVisible(plate);

    // Before loading, the plate still takes the hit, so the change below comes from
    // loadPanelImage.
    EXPECT_EQ(parent.getComponentAt(20, 20), &plate);

    plate.loadPanelImage(archive);
    EXPECT_EQ(parent.getComponentAt(20, 20), &behind);
    EXPECT_EQ(plate.pieceWidth, 10.0f);
    EXPECT_EQ(plate.centreColour.getARGB(), 0xff0000ffu);
    // The archive keeps no copy of the picture once the plate has cut it.
    EXPECT_EQ(archive.getNumCachedEntries(), 0);
}

TEST_F(VellumPlateTest, MissingPanelEntryGivesAnEmptyPlate)
{
    RMAssetArchive archive(juce::File {});
    // Gives the plate real pieces first, so finding none afterwards shows that a failed load
    // clears them.
    plate.setPanelImage(regionImage());
    plate.loadPanelImage(archive);

    EXPECT_FALSE(plate.topLeftCorner.isValid());
    EXPECT_FALSE(plate.bottomEdge.isValid());
    EXPECT_EQ(plate.pieceWidth, 0.0f);
    EXPECT_EQ(plate.pieceHeight, 0.0f);
    EXPECT_EQ(plate.centreColour.getARGB(), 0u);
}
} // namespace
} // namespace vamel
