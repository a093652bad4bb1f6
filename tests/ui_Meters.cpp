/*
 * Tests the drawing, lighting and repainting of an LED level meter, and the pair of meters that
 * follows left and right input levels. A meter needs its LED count, LED size, direction and bounds
 * before it is painted; levelDb then decides how many LEDs are lit, counted from LED 0.
 * repaintChangedLeds works against remembered state, so tests call it to set a starting point,
 * clear the recorded areas, change a field and call it again. The pair's setLevels moves levelDb
 * and triggers such repaints itself, so repeated calls stand for passing time.
 */
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackground.h"
#include "ui/framework/RMMeters.h"
#include "ui/framework/VellumMeters.h"

#include "support/ArchiveBuilder.h"
#include "support/JucePrinters.h"
#include "support/ParameterWidgetTesting.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <limits>
#include <string>

namespace vamel
{
namespace
{
constexpr juce::uint32 greenArgb = 0xff55dd55, yellowArgb = 0xffaaee55, redArgb = 0xffff5555, unlitArgb = 0xff202020;

// The colour at the middle of each LED, bottom LED first.
std::vector<juce::uint32> ledColours(RMMeters& meter)
{
    // One paint serves all samples. The middle of an LED is read because its edges can fall
    // between pixels and be blended: in the fixture 30 LEDs span y = 131 to y = 0, an average step
    // of 131 / 29, about 4.52 pixels.
    const auto image = testing::paintOf(meter);
    std::vector<juce::uint32> result;

    for (int i = 0; i < meter.ledCount; ++i)
    {
        const auto centre = meter.ledBounds(i).getCentre().toInt();
        result.push_back(image.getPixelAt(centre.x, centre.y).getARGB());
    }

    return result;
}

int countLit(const std::vector<juce::uint32>& colours)
{
    int lit = 0;
    // Anything other than the unlit grey counts as lit, even a transparent pixel, so this suits
    // meters that draw squares and not ones with pictures.
    for (auto c : colours)
        lit += c != unlitArgb ? 1 : 0;
    return lit;
}

// Which LEDs are lit, bottom first.
std::vector<bool> litPattern(const RMMeters& meter)
{
    // Asks the meter instead of painting it, because a paint can change what the next
    // repaintChangedLeds does.
    std::vector<bool> lit;
    for (int i = 0; i < meter.ledCount; ++i)
        lit.push_back(meter.isLedLit(i));
    return lit;
}

class MetersTest : public ::testing::Test
{
protected:
    MetersTest()
    {
        meter.ledCount = 30;
        meter.ledSize = 4.0f;
        meter.horizontal = false;
        meter.setBounds(0, 0, 4, 135);
    }

    // Shows the meter and records its repaints from now on.
    void recordRepaints()
    {
        // JUCE ignores repaint calls on an invisible component, hence setVisible first. The
        // component takes ownership of the recorder. Installing it triggers a repaint of its own,
        // so the list is cleared last.
        meter.setVisible(true);
        meter.setCachedComponentImage(new testing::RepaintRecorder(meter, repaints));
        repaints.clear();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    RMMeters meter;
    std::vector<juce::Rectangle<int>> repaints;
};

TEST_F(MetersTest, NewMeterIsSilentPlainAndTransparentToTheMouse)
{
    RMMeters fresh;
    EXPECT_EQ(fresh.levelDb, -100.0f);
    EXPECT_EQ(fresh.ledCount, 0);
    EXPECT_EQ(fresh.ledSize, 0.0f);
    EXPECT_TRUE(fresh.horizontal);
    EXPECT_FALSE(fresh.ledImages[0].isValid());
    EXPECT_FALSE(fresh.offImage.isValid());
    EXPECT_FALSE(fresh.image.isValid());
    EXPECT_TRUE(fresh.labelText.isEmpty());

    bool self = true, children = true;
    fresh.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

TEST_F(MetersTest, MarksAndColoursFollowTheSquareRootScale)
{
    const struct
    {
        int led;
        float mark;
        int colour;
    } rows[] = {
        { 0, -100.0f, RMMeters::green },   { 1, -80.83f, RMMeters::green },  { 20, -14.27f, RMMeters::green },
        { 21, -12.15f, RMMeters::yellow }, { 25, -4.15f, RMMeters::yellow }, { 26, -2.25f, RMMeters::red },
        { 29, 3.24f, RMMeters::red },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.led);
        // The marks fit -100 + 105 * sqrt(led / 30): LED 20 gives -100 + 105 * 0.8165 = -14.27.
        // The root makes the steps shrink toward the top, from about 19 dB between LEDs 0 and 1 to
        // under 2 dB among the red ones.
        EXPECT_NEAR(RMMeters::ledMark(row.led, 30), row.mark, 0.005f);
        EXPECT_EQ(RMMeters::colourIndexForMark(RMMeters::ledMark(row.led, 30)), row.colour);
    }

    int counts[3] = {};
    // The colour depends on the mark alone: LEDs 0 to 20 are green, 21 to 25 yellow and 26 to 29
    // red.
    for (int i = 0; i < 30; ++i)
        ++counts[RMMeters::colourIndexForMark(RMMeters::ledMark(i, 30))];

    EXPECT_EQ(counts[RMMeters::green], 21);
    EXPECT_EQ(counts[RMMeters::yellow], 5);
    EXPECT_EQ(counts[RMMeters::red], 4);
}

TEST_F(MetersTest, LevelLightsTheLedsWhoseMarkIsTwoDecibelsBelow)
{
    const struct
    {
        float level;
        int lit;
    } cases[] = {
        { -100.0f, 0 }, { -98.0f, 0 }, { -97.9f, 1 }, { -12.0f, 21 }, { 0.0f, 27 }, { 5.0f, 29 }, { 6.0f, 30 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        // An LED is lit when the level is more than 2 dB above its mark. LED 0 has mark -100, so
        // -98 leaves it dark and -97.9 lights it. At 0 dB, LED 26 with mark -2.25 is lit and LED
        // 27 with mark about -0.39 is not, which makes 27 lit LEDs.
        meter.levelDb = c.level;
        const auto colours = ledColours(meter);
        EXPECT_EQ(countLit(colours), c.lit);

        // Lit LEDs are the lowest ones, in their own colour.
        for (int i = 0; i < 30; ++i)
        {
            const auto mark = RMMeters::ledMark(i, 30);
            const auto expected =
                i >= c.lit ? unlitArgb : (mark > -3.0f ? redArgb : (mark > -13.0f ? yellowArgb : greenArgb));
            EXPECT_EQ(colours[(size_t) i], expected) << "LED " << i;
        }
    }
}

TEST_F(MetersTest, VerticalLedsRunFromTheBottomAndTouchBothEnds)
{
    // A vertical meter runs against y: LED 0 sits at 135 - 4 = 131 and LED 29 at the top edge. A
    // horizontal one counts from the left, so LED 0 is at x = 0.
    EXPECT_EQ(meter.ledBounds(0), juce::Rectangle<float>(0.0f, 131.0f, 4.0f, 4.0f));
    EXPECT_EQ(meter.ledBounds(29), juce::Rectangle<float>(0.0f, 0.0f, 4.0f, 4.0f));

    const auto image = testing::paintOf(meter);
    EXPECT_EQ(image.getPixelAt(2, 134).getARGB(), unlitArgb);
    EXPECT_EQ(image.getPixelAt(2, 0).getARGB(), unlitArgb);

    meter.horizontal = true;
    meter.setBounds(0, 0, 135, 4);
    EXPECT_EQ(meter.ledBounds(0), juce::Rectangle<float>(0.0f, 0.0f, 4.0f, 4.0f));
    EXPECT_EQ(meter.ledBounds(29), juce::Rectangle<float>(131.0f, 0.0f, 4.0f, 4.0f));
}

TEST_F(MetersTest, NoLedsDrawNothingAndOneLedSitsAtTheStart)
{
    meter.levelDb = 6.0f;
    // A level of 6 would light a full meter, so the empty result comes from the LED count and not
    // from silence.
    meter.ledCount = 0;
    EXPECT_EQ(testing::boxOf(testing::paintOf(meter), [](juce::Colour c) { return c.getAlpha() > 0; }),
              juce::Rectangle<int>());

    // A single LED would divide by zero when spacing the LEDs: it is placed at LED 0's place.
    meter.ledCount = 1;
    EXPECT_EQ(meter.ledBounds(0), juce::Rectangle<float>(0.0f, 131.0f, 4.0f, 4.0f));
    const auto image = testing::paintOf(meter);
    EXPECT_EQ(testing::boxOf(image, [](juce::Colour c) { return c.getAlpha() > 0; }),
              juce::Rectangle<int>(0, 131, 4, 4));
    EXPECT_EQ(image.getPixelAt(1, 132).getARGB(), greenArgb);
}

TEST_F(MetersTest, PicturesReplaceTheSquaresOnlyWhenTheGreenOneIsLoaded)
{
    const auto green = testing::filledImage(8, 8, juce::Colours::lime);
    const auto yellow = testing::filledImage(8, 8, juce::Colours::yellow);
    const auto red = testing::filledImage(8, 8, juce::Colours::red);
    const auto off = testing::filledImage(8, 8, juce::Colours::blue);
    meter.levelDb = 6.0f;

    // The picture colours differ from those of the drawn squares, so a sampled pixel tells which
    // way an LED was drawn.
    meter.ledImages[0] = green;
    meter.ledImages[1] = yellow;
    meter.ledImages[2] = red;
    meter.offImage = off;
    auto colours = ledColours(meter);
    EXPECT_EQ(colours[0], juce::Colours::lime.getARGB());
    EXPECT_EQ(colours[22], juce::Colours::yellow.getARGB());
    EXPECT_EQ(colours[29], juce::Colours::red.getARGB());

    meter.levelDb = -100.0f;
    EXPECT_EQ(ledColours(meter)[0], juce::Colours::blue.getARGB());

    // Without the red picture, lit red LEDs show nothing.
    meter.levelDb = 6.0f;
    meter.ledImages[2] = {};
    colours = ledColours(meter);
    EXPECT_EQ(colours[29], 0u);
    EXPECT_EQ(colours[22], juce::Colours::yellow.getARGB());

    // Without the green one, every LED is a drawn square.
    meter.ledImages[0] = {};
    meter.ledImages[2] = red;
    colours = ledColours(meter);
    EXPECT_EQ(colours[0], greenArgb);
    EXPECT_EQ(colours[29], redArgb);
}

TEST_F(MetersTest, RepaintCoversTheRowsOfTheLedsThatChangedAndNothingWhenNoneDid)
{
    // The first three cases change no LED: LED 0 needs more than -98, and 6 dB already lights all
    // 30. From 0 to -1 dB only LED 26 goes dark, since its limit is -2.25 + 2 = -0.25. From -12 to
    // -40 dB, LEDs 10 to 20 go dark.
    const struct
    {
        float from, to;
    } cases[] = { { -100.0f, -100.0f }, { -100.0f, -99.0f }, { 6.0f, 7.0f },    { -100.0f, 0.0f },
                  { 0.0f, -1.0f },      { -12.0f, -40.0f },  { 6.0f, -100.0f }, { -40.0f, -12.0f } };
    recordRepaints();

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " dB to " + juce::String(c.to) + " dB");
        // Makes c.from the state the meter compares with; clearing afterwards leaves only the
        // repaints of the step to c.to.
        meter.levelDb = c.from;
        meter.repaintChangedLeds();
        const auto before = litPattern(meter);
        repaints.clear();

        meter.levelDb = c.to;
        meter.repaintChangedLeds();
        const auto after = litPattern(meter);

        if (before == after)
        {
            EXPECT_TRUE(repaints.empty());
            continue;
        }

        // Lit LEDs form one run from the bottom, so the changed ones are neighbours and one
        // rectangle can cover them. The assertion also guards front(), which must not be called on
        // an empty vector.
        ASSERT_EQ(repaints.size(), 1u);
        const auto area = repaints.front();
        EXPECT_EQ(area.getX(), 0);
        EXPECT_EQ(area.getWidth(), meter.getWidth());
        for (int i = 0; i < meter.ledCount; ++i)
        {
            // A changed LED must lie wholly inside the area. For the others only the centre has to
            // stay out, because an area in whole pixels can overlap the fractional edge of a
            // neighbour.
            const auto square = meter.ledBounds(i);
            if (before[(size_t) i] != after[(size_t) i])
                EXPECT_TRUE(area.toFloat().contains(square)) << "LED " << i << " changed";
            else
                EXPECT_FALSE(area.toFloat().contains(square.getCentre())) << "LED " << i << " did not change";
        }
    }
}

TEST_F(MetersTest, NewPicturesOrAnotherLedCountRepaintTheWholeMeter)
{
    recordRepaints();
    // The level stays at -20 dB from here on, so the later repaints come from the pictures and the
    // LED count alone.
    meter.levelDb = -20.0f;
    meter.repaintChangedLeds();
    repaints.clear();

    meter.ledImages[0] = testing::filledImage(8, 8, juce::Colours::lime);
    meter.repaintChangedLeds();
    EXPECT_EQ(repaints, (std::vector<juce::Rectangle<int>> { meter.getLocalBounds() }));

    repaints.clear();
    meter.offImage = testing::filledImage(8, 8, juce::Colours::blue);
    meter.repaintChangedLeds();
    EXPECT_EQ(repaints, (std::vector<juce::Rectangle<int>> { meter.getLocalBounds() }));

    repaints.clear();
    meter.repaintChangedLeds();
    EXPECT_TRUE(repaints.empty());

    meter.ledCount = 20;
    meter.repaintChangedLeds();
    EXPECT_EQ(repaints, (std::vector<juce::Rectangle<int>> { meter.getLocalBounds() }));
}

TEST_F(MetersTest, APaintOfFieldsChangedBehindItsBackMakesTheNextRepaintWhole)
{
    recordRepaints();
    meter.repaintChangedLeds();
    repaints.clear();

    // Something else repaints the meter while it shows a level nobody told it about...
    meter.levelDb = 0.0f;
    testing::paintOf(meter);
    // ...so going back to the level it last repainted for must still redraw the LEDs.
    meter.levelDb = -100.0f;
    // Compared only with the last repaint request, -100 dB looks unchanged, and the 27 LEDs
    // painted at 0 dB would stay lit on screen. The paint therefore has to make the remembered
    // state out of date.
    meter.repaintChangedLeds();
    EXPECT_EQ(repaints, (std::vector<juce::Rectangle<int>> { meter.getLocalBounds() }));

    repaints.clear();
    testing::paintOf(meter);
    meter.repaintChangedLeds();
    EXPECT_TRUE(repaints.empty());
}

TEST_F(MetersTest, MeterAddsNothingToTheBackground)
{
    juce::Component content;
    content.setBounds(0, 0, 20, 140);
    content.addAndMakeVisible(meter);
    // Lights all 30 LEDs, so any of them drawn into the background would stand out against the
    // flat colour.
    meter.levelDb = 6.0f;

    RMBackground background;
    background.backgroundColour = juce::Colour(0xff336699);
    background.renderBackground(content, 20.0f, 140.0f);
    ASSERT_NE(background.renderedImage, nullptr);
    EXPECT_EQ(testing::boxOf(*background.renderedImage, [](juce::Colour c) { return c.getARGB() != 0xff336699; }),
              juce::Rectangle<int>());
}

//==============================================================================
class VellumMetersTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    VellumMeters meters;
};

TEST_F(VellumMetersTest, LoadLedImagesConfiguresAndAddsBothMeters)
{
    const auto file = testing::ArchiveBuilder::write(
        data.file("Assets.rma"), testing::ArchiveBuilder()
                                     .add("led_green.png", testing::makePng(8, 8, juce::Colours::lime))
                                     .add("led_yellow.png", testing::makePng(8, 8, juce::Colours::yellow))
                                     .add("led_red.png", testing::makePng(8, 8, juce::Colours::red))
                                     .add("led_off.png", testing::makePng(8, 8, juce::Colours::blue))
                                     .build());
    RMAssetArchive archive(file);
    meters.loadLedImages(archive);

    ASSERT_EQ(meters.getNumChildComponents(), 2);
    EXPECT_EQ(meters.getChildComponent(0), &meters.left);
    EXPECT_EQ(meters.getChildComponent(1), &meters.right);

    for (auto* meter : { &meters.left, &meters.right })
    {
        EXPECT_TRUE(meter->isVisible());
        EXPECT_EQ(meter->ledCount, 30);
        EXPECT_FALSE(meter->horizontal);
        EXPECT_EQ(meter->ledSize, 4.0f);
        EXPECT_EQ(meter->ledImages[0].getPixelAt(0, 0).getARGB(), juce::Colours::lime.getARGB());
        EXPECT_EQ(meter->ledImages[1].getPixelAt(0, 0).getARGB(), juce::Colours::yellow.getARGB());
        EXPECT_EQ(meter->ledImages[2].getPixelAt(0, 0).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ(meter->offImage.getPixelAt(0, 0).getARGB(), juce::Colours::blue.getARGB());
    }

    // An empty archive leaves the drawn squares.
    RMAssetArchive empty { juce::File {} };
    VellumMeters plain;
    // The layout fields are set even when no picture is found.
    plain.loadLedImages(empty);
    EXPECT_FALSE(plain.left.ledImages[0].isValid());
    EXPECT_EQ(plain.right.ledCount, 30);
}

TEST_F(VellumMetersTest, PairSplitsItsWidthWithTwoUnitsBetween)
{
    // Each meter gets (13 - 2) / 2 = 5.5 columns, cut to 5, and the right one starts at 5 + 2 = 7,
    // leaving one spare column at the right end. A width of 20 gives 9 and 11 with nothing spare.
    // The position does not matter, as child bounds are relative to the parent.
    meters.setBounds(996, 124, 13, 135);
    EXPECT_EQ(meters.left.getBounds(), juce::Rectangle<int>(0, 0, 5, 135));
    EXPECT_EQ(meters.right.getBounds(), juce::Rectangle<int>(7, 0, 5, 135));

    meters.setSize(20, 100);
    EXPECT_EQ(meters.left.getBounds(), juce::Rectangle<int>(0, 0, 9, 100));
    EXPECT_EQ(meters.right.getBounds(), juce::Rectangle<int>(11, 0, 9, 100));
}

TEST_F(VellumMetersTest, RisesShowAtOnceAndFallsAreOneDecibelPerUpdate)
{
    meters.left.levelDb = -10.0f;
    meters.right.levelDb = -30.0f;
    // The new level is the higher of the input and the old level minus 1: max(-20, -11) = -11 on
    // the left and max(-20, -31) = -20 on the right.
    meters.setLevels(-20.0f, -20.0f);
    EXPECT_EQ(meters.left.levelDb, -11.0f);
    EXPECT_EQ(meters.right.levelDb, -20.0f);

    // A fall stops at the input when that is less than a full step away: max(-11.5, -12) = -11.5.
    meters.setLevels(-11.5f, 3.0f);
    EXPECT_EQ(meters.left.levelDb, -11.5f);
    EXPECT_EQ(meters.right.levelDb, 3.0f);
}

TEST_F(VellumMetersTest, LowestLedGoesDarkOnThe98thSilentUpdateAfterZeroDecibels)
{
    meters.left.ledCount = 30;
    meters.left.ledSize = 4.0f;
    meters.left.horizontal = false;
    meters.left.setBounds(0, 0, 4, 135);
    meters.setLevels(0.0f, 0.0f);

    int darkAt = 0;
    for (int update = 1; update <= 200 && darkAt == 0; ++update)
    {
        // After n updates the level is -n. LED 0 is lit only above -98, so it still shows at
        // update 97 and goes dark at 98, where the level equals the limit. darkAt would stay 0 if
        // that did not happen within 200 updates.
        meters.setLevels(-100.0f, -100.0f);
        if (! meters.left.isLedLit(0))
            darkAt = update;
    }

    EXPECT_EQ(darkAt, 98);
    EXPECT_EQ(countLit(ledColours(meters.left)), 0);

    // Silence holds the level at -100.
    for (int update = 0; update < 10; ++update)
        meters.setLevels(-100.0f, -100.0f);

    EXPECT_EQ(meters.left.levelDb, -100.0f);
}

TEST_F(VellumMetersTest, NonFiniteLevelsDoNotFreezeTheMeter)
{
    // An infinite peak would otherwise stay forever (infinity minus 1 is infinity).
    meters.setLevels(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(meters.left.levelDb, VellumMeters::maxLevelDb);
    EXPECT_EQ(meters.right.levelDb, -101.0f);

    // The right level returns from -101 to -100 in the first round. The left falls one decibel per
    // round, and 300 rounds are enough for any cap up to 200.
    for (int update = 0; update < 300; ++update)
        meters.setLevels(-100.0f, -100.0f);

    EXPECT_EQ(meters.left.levelDb, -100.0f);
    EXPECT_EQ(meters.right.levelDb, -100.0f);
}
TEST_F(VellumMetersTest, SilenceStopsTheRepaintsOnceTheLastLedIsDarkAndALevelBringsThemBack)
{
    RMAssetArchive empty { juce::File {} };
    meters.loadLedImages(empty);
    meters.setBounds(0, 0, 13, 135);
    std::vector<juce::Rectangle<int>> leftRepaints, rightRepaints;
    meters.left.setCachedComponentImage(new testing::RepaintRecorder(meters.left, leftRepaints));
    meters.right.setCachedComponentImage(new testing::RepaintRecorder(meters.right, rightRepaints));

    meters.setLevels(0.0f, 0.0f);
    EXPECT_FALSE(leftRepaints.empty());
    EXPECT_FALSE(rightRepaints.empty());

    // While the level falls, an update repaints exactly when the lit LEDs change.
    int changes = 0, lastChange = 0;
    for (int update = 1; update <= 250; ++update)
    {
        const auto before = litPattern(meters.left);
        leftRepaints.clear();
        rightRepaints.clear();
        meters.setLevels(-100.0f, -100.0f);
        const bool changed = litPattern(meters.left) != before;
        changes += changed ? 1 : 0;
        lastChange = changed ? update : lastChange;

        EXPECT_EQ(! leftRepaints.empty(), changed) << "update " << update;
        EXPECT_EQ(leftRepaints.empty(), rightRepaints.empty()) << "update " << update;
    }
    // The 27 LEDs lit at 0 dB go dark in separate updates, because neighbouring marks among them
    // are about 1.9 dB or more apart and a fall is 1 dB. LED 0 is the last, at update 98; the
    // other 152 updates repaint nothing.
    EXPECT_EQ(changes, 27);
    EXPECT_EQ(lastChange, 98);

    leftRepaints.clear();
    rightRepaints.clear();
    // The right input equals the level already held there, so only the left meter repaints.
    meters.setLevels(-20.0f, -100.0f);
    EXPECT_FALSE(leftRepaints.empty());
    EXPECT_TRUE(rightRepaints.empty());
}

} // namespace
} // namespace vamel
