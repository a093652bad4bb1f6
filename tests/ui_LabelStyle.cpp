/*
 * Checks how a label style is built and how a background element uses it to place and draw its
 * text and image. Styles are made directly first, then by two factory functions that look up fonts
 * in an archive. The element tests set a label or image, pass a component size and a target
 * position to the drawing calls, and count the pixels inside and outside an expected rectangle, so
 * drawing in the wrong place shows up as well as a wrong box.
 */
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackground.h"
#include "ui/framework/RMBackgroundElement.h"
#include "ui/framework/RMLabelStyle.h"

#include "support/ArchiveBuilder.h"
#include "support/ComponentTesting.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace vamel
{
namespace
{
// A component that is a background element, as the widgets are.
struct ElementComponent : juce::Component, RMBackgroundElement
{
};

// Pixels of image that are not fully transparent, inside and outside area.
struct InkCount
{
    int inside = 0;
    int outside = 0;
};

// Any alpha above 0 counts as ink, so faint antialiased glyph edges are included.
// Rectangle::contains leaves out the right and bottom edge: 40 by 30 at (40, 35) holds columns 40
// to 79 and rows 35 to 64. An empty area contains no pixel, which puts all ink in outside.
InkCount countInk(const juce::Image& image, juce::Rectangle<int> area)
{
    InkCount count;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                ++(area.contains(x, y) ? count.inside : count.outside);

    return count;
}

class LabelStyleTest : public ::testing::Test
{
protected:
    // Declared first so that JUCE starts before the members that need it and shuts down after
    // them, including those of a derived fixture.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
};

TEST_F(LabelStyleTest, DefaultStyleIsDarkHeight18DefaultFontBelow)
{
    const RMLabelStyle style;
    EXPECT_EQ(style.colour.getARGB(), 0xff020202u);
    EXPECT_EQ(style.fontHeight, 18.0f);
    EXPECT_EQ(style.font.getHeight(), 18.0f);
    EXPECT_EQ(style.font.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ(style.position, RMLabelPosition::below);
    EXPECT_EQ(style.offsetX, 0.0f);
    EXPECT_EQ(style.offsetY, 0.0f);
}

TEST_F(LabelStyleTest, EachStyleKeepsItsOwnFontSize)
{
    juce::Font shared(11.0f);
    // The height argument wins over the 11 of the font passed in. Copies of a juce::Font share
    // their data until one is changed, so resizing must act on the style's own copy and leave
    // shared at 11.
    const RMLabelStyle small(juce::Colours::black, 20.0f, shared, RMLabelPosition::left);
    const RMLabelStyle large(juce::Colours::black, 40.0f, shared, RMLabelPosition::right);

    EXPECT_EQ(small.font.getHeight(), 20.0f);
    EXPECT_EQ(large.font.getHeight(), 40.0f);
    EXPECT_EQ(shared.getHeight(), 11.0f);

    RMLabelStyle copy = small;
    copy.font.setHeight(5.0f);
    EXPECT_EQ(small.font.getHeight(), 20.0f);
}

TEST_F(LabelStyleTest, StandardStylesUseTheArchiveFonts)
{
    const auto font = testing::systemFontData();
    ASSERT_GT(font.getSize(), 0u) << "needs Debian's fonts-dejavu-core";
    // Both entries hold the same font data, so the typeface name cannot tell which one a style
    // used. The isCached check at the end covers the semibold entry.
    const auto file =
        testing::ArchiveBuilder::write(data.file("Assets.rma"), testing::ArchiveBuilder()
                                                                    .add("fonts/overpass-regular.ttf", font)
                                                                    .add("fonts/overpass-semibold.ttf", font)
                                                                    .build());
    RMAssetArchive archive(file);

    const auto regular = makeRegularLabelStyle(archive, { 0.0f, 10.0f });
    EXPECT_EQ(regular.colour.getARGB(), 0xff4a4a4au);
    EXPECT_EQ(regular.fontHeight, 24.0f);
    EXPECT_EQ(regular.font.getHeight(), 24.0f);
    EXPECT_EQ(regular.font.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(regular.position, RMLabelPosition::below);
    EXPECT_EQ(regular.offsetX, 0.0f);
    EXPECT_EQ(regular.offsetY, 10.0f);

    const auto semibold = makeSemiboldLabelStyle(archive, { 3.0f, -4.0f }, RMLabelPosition::aboveLeft);
    EXPECT_EQ(semibold.colour.getARGB(), 0xff4a4a4au);
    EXPECT_EQ(semibold.fontHeight, 30.0f);
    EXPECT_EQ(semibold.font.getHeight(), 30.0f);
    EXPECT_EQ(semibold.font.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(semibold.position, RMLabelPosition::aboveLeft);
    EXPECT_EQ(semibold.offsetX, 3.0f);
    EXPECT_EQ(semibold.offsetY, -4.0f);
    EXPECT_TRUE(archive.isCached("fonts/overpass-semibold.ttf"));
}

TEST_F(LabelStyleTest, StandardStylesWithoutTheFontsUseTheDefaultFontAtTheirHeights)
{
    // A default juce::File names no archive, so neither font can be found. Only the typeface falls
    // back; the heights stay 24 for regular and 30 for semibold.
    RMAssetArchive archive(juce::File {});
    const auto regular = makeRegularLabelStyle(archive, {});
    const auto semibold = makeSemiboldLabelStyle(archive, {}, RMLabelPosition::centred);

    EXPECT_EQ(regular.font.getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ(regular.font.getHeight(), 24.0f);
    EXPECT_EQ(semibold.font.getHeight(), 30.0f);
}

TEST(LabelPositionTest, JustificationPullsTheTextTowardTheComponent)
{
    using J = juce::Justification;
    // Text is justified to the side of its box nearest the component: a box above it uses bottom
    // justification, a box to its right uses left. Plain integers are cast so that odd codes such
    // as 9 and -1 can be tried; they give centred, the same as 8.
    const std::pair<int, int> cases[] = {
        { 0, J::centredBottom }, { 1, J::centredLeft }, { 2, J::centredTop }, { 3, J::centredRight },
        { 4, J::bottomLeft },    { 5, J::bottomRight }, { 6, J::topLeft },    { 7, J::topRight },
        { 8, J::centred },       { 9, J::centred },     { -1, J::centred },
    };

    for (const auto& [code, flags] : cases)
        EXPECT_EQ(getLabelJustification(static_cast<RMLabelPosition>(code)).getFlags(), flags) << code;
}

//==============================================================================
class BackgroundElementTest : public LabelStyleTest
{
protected:
    ElementComponent element;
    const juce::Rectangle<float> bounds { 0.0f, 0.0f, 100.0f, 60.0f };
    const juce::Point<float> position { 10.0f, 20.0f };
};

TEST_F(BackgroundElementTest, LabelBoxFollowsThePositionCode)
{
    element.labelText = "DECAY";
    element.style = RMLabelStyle(juce::Colours::black, 24.0f, juce::Font(), RMLabelPosition::below);
    element.style.offsetX = 2.0f;
    element.style.offsetY = 3.0f;

    // Measured with the style's own font, since glyph widths depend on the installed typeface.
    // With a width of 0 the checks could not tell subtracting w from ignoring it.
    const float w = element.style.font.getStringWidthFloat("DECAY");
    ASSERT_GT(w, 0.0f);
    const float h = 29.0f;

    // Component: x 10..110, y 20..80.
    const struct
    {
        RMLabelPosition position;
        float x, y;
    } cases[] = {
        { RMLabelPosition::above, 60.0f - w / 2, 20.0f - h },
        { RMLabelPosition::right, 110.0f, 50.0f - h / 2 },
        { RMLabelPosition::below, 60.0f - w / 2, 80.0f },
        { RMLabelPosition::left, 10.0f - w, 50.0f - h / 2 },
        { RMLabelPosition::aboveLeft, 10.0f, 20.0f - h },
        { RMLabelPosition::aboveRight, 110.0f - w, 20.0f - h },
        { RMLabelPosition::belowLeft, 10.0f, 80.0f },
        { RMLabelPosition::belowRight, 110.0f - w, 80.0f },
        { RMLabelPosition::centred, 60.0f - w / 2, 50.0f - h / 2 },
    };

    for (const auto& c : cases)
    {
        // Text and font stay the same between rounds, so w and h hold for all positions. For
        // below, the box starts at x = 10 + 100 / 2 - w / 2 and y = 20 + 60; the offsets (2, 3)
        // then move it to 62 - w / 2 and 83.
        element.style.position = c.position;
        const auto box = element.getLabelBounds(bounds, position);
        EXPECT_FLOAT_EQ(box.getX(), c.x + 2.0f) << static_cast<int>(c.position);
        EXPECT_FLOAT_EQ(box.getY(), c.y + 3.0f) << static_cast<int>(c.position);
        EXPECT_FLOAT_EQ(box.getWidth(), w);
        EXPECT_FLOAT_EQ(box.getHeight(), h);
    }
}

TEST_F(BackgroundElementTest, EmptyLabelHasNoBoxAndDrawsNothing)
{
    // Offsets are set to show that they are not added to an empty box: the result is a rectangle
    // at (0, 0), not at (40, -7).
    element.style.offsetX = 40.0f;
    element.style.offsetY = -7.0f;
    EXPECT_EQ(element.getLabelBounds(bounds, position), juce::Rectangle<float>());

    juce::Image target(juce::Image::ARGB, 200, 150, true);
    juce::Graphics g(target);
    element.drawLabel(g, bounds, position);
    EXPECT_EQ(countInk(target, target.getBounds()).inside, 0);
}

TEST_F(BackgroundElementTest, LabelIsDrawnInsideItsBoxInTheStyleColour)
{
    element.setImageAndLabel({}, "DECAY",
                             RMLabelStyle(juce::Colour(0xff4a4a4a), 24.0f, juce::Font(), RMLabelPosition::below));

    juce::Image target(juce::Image::ARGB, 200, 150, true);
    {
        juce::Graphics g(target);
        element.drawLabel(g, bounds, position);
    }

    // The box can have fractional edges, as its x depends on the text width. Rounding outward
    // keeps a partly covered pixel from counting as outside.
    const auto box = element.getLabelBounds(bounds, position).getSmallestIntegerContainer();
    const auto ink = countInk(target, box);
    EXPECT_GT(ink.inside, 50);
    EXPECT_EQ(ink.outside, 0);

    // One exact match is enough: antialiased edge pixels have a lower alpha and so another ARGB
    // value.
    bool styleColourSeen = false;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            styleColourSeen = styleColourSeen || target.getPixelAt(x, y).getARGB() == 0xff4a4a4au;

    EXPECT_TRUE(styleColourSeen);
}

TEST_F(BackgroundElementTest, ImageIsCentredAtItsPixelSize)
{
    element.setImage(testing::filledImage(40, 30, juce::Colours::red));
    EXPECT_EQ(element.imageWidth, 40.0f);
    EXPECT_EQ(element.imageHeight, 30.0f);

    juce::Image target(juce::Image::ARGB, 200, 150, true);
    {
        juce::Graphics g(target);
        element.drawImage(g, bounds, position);
    }

    // 40 x 30 centred on 100 x 60 at (10, 20): the rectangle (40, 35, 40, 30).
    const auto ink = countInk(target, { 40, 35, 40, 30 });
    EXPECT_EQ(ink.inside, 40 * 30);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_EQ(target.getPixelAt(40, 35).getARGB(), 0xffff0000u);
    EXPECT_EQ(target.getPixelAt(79, 64).getARGB(), 0xffff0000u);

    // The image offsets move it.
    element.imageOffsetX = 5.0f;
    element.imageOffsetY = -5.0f;
    // Without clearing, the first drawing would leave ink in columns 40 to 44 and rows 60 to 64,
    // outside the moved rectangle at (45, 30).
    target.clear(target.getBounds());
    {
        juce::Graphics g(target);
        element.drawImage(g, bounds, position);
    }
    EXPECT_EQ(countInk(target, { 45, 30, 40, 30 }).outside, 0);
}

TEST_F(BackgroundElementTest, ElementWithoutImageOrLabelDrawsNothing)
{
    // A picture is set first so that clearing it has a recorded size to reset.
    element.setImage(testing::filledImage(10, 10, juce::Colours::blue));
    element.setImage({});
    EXPECT_EQ(element.imageWidth, 0.0f);
    EXPECT_EQ(element.imageHeight, 0.0f);

    element.setBounds(10, 10, 50, 20);
    RMDynamicImage target(200, 100, std::make_unique<DefaultPixelFilter>());
    element.renderInto(element, 20.0f, 20.0f, target);

    EXPECT_EQ(countInk(target.getImage(), {}).outside, 0);
}

TEST_F(BackgroundElementTest, SetImageAndLabelTakesACopyOfTheStyle)
{
    RMLabelStyle style(juce::Colours::green, 30.0f, juce::Font(), RMLabelPosition::left);
    element.setImageAndLabel(testing::filledImage(8, 6, juce::Colours::red), "RATE", style);
    // Changed after the call: an element that kept a reference to style would now report 99.
    style.fontHeight = 99.0f;

    EXPECT_EQ(element.labelText, "RATE");
    EXPECT_EQ(element.style.fontHeight, 30.0f);
    EXPECT_EQ(element.style.position, RMLabelPosition::left);
    EXPECT_EQ(element.imageWidth, 8.0f);
    EXPECT_EQ(element.imageHeight, 6.0f);
}
} // namespace
} // namespace vamel
