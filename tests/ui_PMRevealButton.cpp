/*
 * Tests the preset bar, which shows the current preset's name between a previous and a next arrow
 * and reveals the preset manager when clicked. BarDelegate stands on the other side: it writes
 * down the calls the bar makes and answers whether neighbouring presets exist. Setting a preset
 * makes the bar query the delegate, so tests that look at clicks clear the log first. The looks
 * are checked by rendering the bar and reading pixels, mostly with transparent arrows so that the
 * name can be measured alone.
 */
#include "presets/PMRevealButton.h"

#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;
using testing::click;
using testing::press;
using testing::release;
using testing::render;
using testing::solidImage;

// The two differ in the red channel alone, 0x4a against 0x80, so the name checks compare the full
// ARGB value.
constexpr std::uint32_t validColour = 0xff4a4a4a, invalidColour = 0xff804a4a;

// Records questions as well as commands in one list, so a test can check their order and also that
// no unexpected question was asked.
struct BarDelegate : PMRevealButton::Delegate
{
    void revealPresetManager() override { calls.push_back("reveal"); }
    void selectNextPreset() override { calls.push_back("next"); }
    void selectPreviousPreset() override { calls.push_back("previous"); }
    bool hasNextPreset() override
    {
        calls.push_back("hasNext");
        return nextExists;
    }
    bool hasPreviousPreset() override
    {
        calls.push_back("hasPrevious");
        return previousExists;
    }

    std::vector<std::string> calls;
    bool nextExists = true, previousExists = true;
};

// Arrows that are valid but draw nothing, so the bar's own pixels show; or solid ones. The
// text colours are validColour and invalidColour.
PMStyle makeStyle(juce::Image background = {}, juce::Colour arrowColour = juce::Colour(0x00000000))
{
    // The helper takes the arrow colour first and the background second, the reverse of this
    // function's parameters.
    return testing::makePMStyle(arrowColour, background);
}

PresetStore::Preset record(const juce::String& name, bool valid)
{
    PresetStore::Preset preset;
    preset.valid = valid;
    preset.displayName = name;
    return preset;
}

// The colour of the name: the most opaque pixel of the middle of the bar.
juce::Colour nameColour(PMRevealButton& bar)
{
    // Leaving out 40 pixels at both ends keeps the 32-pixel arrow squares out of the search. For
    // the 282-pixel bar, columns 40 to 241 are looked at.
    return testing::mostOpaquePixel(render(bar), { 40, 0, bar.getWidth() - 80, bar.getHeight() });
}

class PMRevealButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { bar.setBounds(0, 0, 282, 32); }

    // Members are destroyed in reverse order: the bar goes first, then the delegate it points to,
    // and JUCE is shut down last. Keep this order when adding members.
    juce::ScopedJuceInitialiser_GUI juce;
    BarDelegate delegate;
    PMRevealButton bar { &delegate, makeStyle() };
};

TEST_F(PMRevealButtonTest, FreshBarShowsUnknownInTheInvalidColourWithBothArrowsEnabled)
{
    EXPECT_EQ(bar.getPreset().displayName, "Unknown");
    EXPECT_FALSE(bar.getPreset().valid);
    EXPECT_TRUE(bar.getLeftButton().enabled);
    EXPECT_TRUE(bar.getRightButton().enabled);
    // Building the bar asks the delegate nothing; the arrows start enabled and are first matched
    // to the neighbours by setPreset.
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(nameColour(bar).getARGB(), invalidColour);
}

TEST_F(PMRevealButtonTest, NameColourFollowsTheRecordsValidity)
{
    bar.setPreset(record("Warm Tines", true));
    EXPECT_EQ(bar.getPreset().displayName, "Warm Tines");
    EXPECT_EQ(nameColour(bar).getARGB(), validColour);

    bar.setPreset(record("imported", false));
    EXPECT_EQ(bar.getPreset().displayName, "imported");
    EXPECT_EQ(nameColour(bar).getARGB(), invalidColour);
}

TEST_F(PMRevealButtonTest, SetPresetAsksPreviousThenNextAndSetsTheArrows)
{
    const struct
    {
        bool previous, next;
    } cases[] = { { false, true }, { true, false }, { false, false }, { true, true } };

    for (const auto& c : cases)
    {
        delegate.calls.clear();
        delegate.previousExists = c.previous;
        delegate.nextExists = c.next;
        bar.setPreset(record("x", true));
        // The whole list is compared, so an extra or repeated question fails as well as a swapped
        // order.
        EXPECT_EQ(delegate.calls, (std::vector<std::string> { "hasPrevious", "hasNext" }));
        EXPECT_EQ(bar.getLeftButton().enabled, c.previous);
        EXPECT_EQ(bar.getRightButton().enabled, c.next);
    }
}

TEST_F(PMRevealButtonTest, PressDimsTheNameUntilReleaseAndOnlyAReleaseInsideReveals)
{
    bar.setPreset(record("Warm Tines", true));
    // setPreset has just logged its two questions; without this the later checks for an empty log
    // would fail.
    delegate.calls.clear();

    press(bar, { 100.0f, 10.0f });
    EXPECT_TRUE(bar.isPressed());
    const auto dimmed = nameColour(bar);
    // 255 x 0.7 = 178.5, which ends up as 178.
    EXPECT_EQ(dimmed.getAlpha(), 178); // 0.7 of full
    // Premultiplied pixels lose a little of the colour's precision at partial alpha.
    const juce::Colour valid(validColour);
    // At alpha 178 a channel of 74 is stored as about 51.7, cut to a whole number. Turning 51 back
    // gives 73, hence the tolerance of 1.
    EXPECT_NEAR(dimmed.getRed(), valid.getRed(), 1);
    EXPECT_NEAR(dimmed.getGreen(), valid.getGreen(), 1);
    EXPECT_NEAR(dimmed.getBlue(), valid.getBlue(), 1);

    // The bar covers columns 0 to 281, so x = 282 is the first position outside. The press ends
    // there without a reveal.
    release(bar, { 282.0f, 10.0f });
    EXPECT_FALSE(bar.isPressed());
    EXPECT_EQ(nameColour(bar).getAlpha(), 255);
    EXPECT_TRUE(delegate.calls.empty());

    // The last pixel inside, at the bottom right corner, still counts as a hit.
    click(bar, { 281.0f, 31.0f });
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "reveal" }));

    delegate.calls.clear();
    release(bar, { 100.0f, 10.0f });
    EXPECT_TRUE(delegate.calls.empty()) << "a release without a press";
}

TEST_F(PMRevealButtonTest, EnabledArrowsStepAndDisabledOnesDoNothing)
{
    delegate.previousExists = false;
    delegate.nextExists = true;
    bar.setPreset(record("x", true));
    delegate.calls.clear();

    click(bar.getLeftButton(), { 10.0f, 10.0f });
    EXPECT_TRUE(delegate.calls.empty());

    click(bar.getRightButton(), { 10.0f, 10.0f });
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "next" }));

    // The delegate still answers that there is no previous preset. The click goes through all the
    // same and logs no question, so an arrow click depends on the button's own state.
    bar.setArrowsEnabled(true, true);
    delegate.calls.clear();
    click(bar.getLeftButton(), { 10.0f, 10.0f });
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "previous" }));
}

TEST_F(PMRevealButtonTest, ArrowsAreSquaresAtBothEndsWithTheirImagesCentredAndClipped)
{
    BarDelegate other;
    PMRevealButton solid(&other, makeStyle({}, juce::Colours::red));
    solid.setBounds(0, 0, 282, 32);

    EXPECT_EQ(solid.getLeftButton().getBounds(), juce::Rectangle<int>(0, 0, 32, 32));
    // The right square starts at 282 - 32 = 250.
    EXPECT_EQ(solid.getRightButton().getBounds(), juce::Rectangle<int>(250, 0, 32, 32));
    EXPECT_TRUE(solid.getLeftButton().isVisible());
    EXPECT_EQ(solid.getIndexOfChildComponent(&solid.getLeftButton()), 0);
    EXPECT_EQ(solid.getIndexOfChildComponent(&solid.getRightButton()), 1);

    // 40 x 40 images over 32 x 32 squares cover them completely and stop at their edges.
    const auto image = render(solid);
    // The first and last pixel of both squares. A 40-pixel image centred on 32 pixels sticks out
    // by 4 on each side, so the corners must be covered too.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 31, 31 }, { 250, 0 }, { 281, 31 } })
    {
        const auto colour = image.getPixelAt(x, y);
        // Nearly full alpha is enough here, which leaves room for slight softening when the image
        // is drawn. A green of 0 tells the red image from a lighter colour.
        EXPECT_GE(colour.getAlpha(), 0xf8) << x << ", " << y;
        EXPECT_EQ(colour.getGreen(), 0) << x << ", " << y;
    }
    // Columns 33 and 248 lie just outside the squares, which cover 0 to 31 and 250 to 281. Any
    // overflow of the images would show there.
    EXPECT_EQ(argbAt(image, 33, 1), 0u);
    EXPECT_EQ(argbAt(image, 248, 1), 0u);
}

TEST_F(PMRevealButtonTest, LongNamesAreCentredOnTheFullWidthAndRunUnderTheArrows)
{
    bar.setPreset(record("Short", true));
    const auto shortInk = testing::inkColumns(render(bar), bar.getLocalBounds());
    ASSERT_FALSE(shortInk.isEmpty());
    EXPECT_GT(shortInk.getStart(), 100);
    // The middle of the ink, not of the text box, is measured, so a few pixels are allowed around
    // 282 / 2 = 141.
    EXPECT_NEAR((shortInk.getStart() + shortInk.getEnd()) / 2.0, 141.0, 3.0);

    // 5 x 22 characters are far wider than the bar. Ink before column 10 and after 272 lies inside
    // the arrow squares, where it can be seen because this style's arrows are transparent.
    bar.setPreset(record(juce::String::repeatedString("Very long preset name ", 5), true));
    const auto longInk = testing::inkColumns(render(bar), bar.getLocalBounds());
    EXPECT_LT(longInk.getStart(), 10);
    EXPECT_GT(longInk.getEnd(), 272);
}

TEST_F(PMRevealButtonTest, BackgroundIsStretchedOverTheWholeBarBelowTheName)
{
    BarDelegate other;
    PMRevealButton withBackground(&other, makeStyle(solidImage(juce::Colours::blue, 2, 2)));
    withBackground.setBounds(0, 0, 282, 32);
    withBackground.setPreset(record("Name", true));

    const auto image = render(withBackground);
    // Points near the corners prove the stretch from 2 x 2 to 282 x 32. They keep 2 pixels away
    // from the edges, and (10, 16) lies under the transparent left arrow.
    for (const auto& [x, y] : { std::pair { 2, 2 }, { 140, 2 }, { 279, 29 }, { 10, 16 } })
        EXPECT_EQ(argbAt(image, x, y), 0xff0000ffu) << x << ", " << y;
    EXPECT_EQ(testing::mostOpaquePixel(image, { 120, 8, 40, 16 }).getAlpha(), 255);
    // Exact matches of the name's colour on top of opaque blue are pixels the glyphs cover fully,
    // which shows that the name is painted after the background.
    EXPECT_GT(testing::countMatching(image, [](juce::Colour c) { return c.getARGB() == validColour; }), 10);
}

TEST_F(PMRevealButtonTest, FontTakesTheStylesHeight)
{
    auto style = makeStyle();
    style.font = juce::Font(30.0f);
    // fontHeight wins over the height already set in the font: 30 goes in and 14 comes out, in the
    // bar's own copy of the style.
    style.fontHeight = 14.0f;
    PMRevealButton sized(&delegate, style);
    EXPECT_EQ(sized.getStyle().font.getHeight(), 14.0f);
    EXPECT_EQ(style.font.getHeight(), 30.0f) << "the caller's style is untouched";
}

TEST_F(PMRevealButtonTest, WithoutArrowsTheButtonsAreNeverShown)
{
    auto style = makeStyle();
    style.hasArrows = false;
    PMRevealButton plain(&delegate, style);
    plain.setBounds(0, 0, 282, 32);
    EXPECT_EQ(plain.getNumChildComponents(), 0);
}
} // namespace
} // namespace vamel
