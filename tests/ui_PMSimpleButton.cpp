/*
 * Tests a button that draws one of three images for its normal, pressed and disabled states and
 * reports clicks to a delegate. Solid colours stand for the states, so one rendered pixel tells
 * which image was drawn. The drawing tests cover the choice of image, the fallback box and the
 * placement in a given size. The mouse tests follow a press and its release, including a button
 * disabled in between and one deleted by its own delegate.
 */
#include "presets/PMSimpleButton.h"

#include "support/PMWidgetTesting.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;
using testing::press;
using testing::release;
using testing::render;
using testing::solidImage;

constexpr std::uint32_t red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;

// Stores the sender of each click, so tests can check both the number of clicks and which button
// they came from.
struct ClickLog : PMSimpleButton::Delegate
{
    void buttonClicked(PMSimpleButton* button) override { clicks.push_back(button); }
    std::vector<PMSimpleButton*> clicks;
};

class PMSimpleButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { button.setBounds(0, 0, 40, 30); }

    // Without arguments both drawn sizes are 0, which makes the image fill the whole button.
    void giveImages(float drawnWidth = 0.0f, float drawnHeight = 0.0f)
    {
        button.setImages(solidImage(juce::Colour(red)), solidImage(juce::Colour(green)), solidImage(juce::Colour(blue)),
                         &log, drawnWidth, drawnHeight);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ClickLog log;
    PMSimpleButton button;
};

TEST_F(PMSimpleButtonTest, ShowsTheImageOfItsState)
{
    giveImages();
    EXPECT_EQ(argbAt(render(button), 20, 15), red);

    press(button);
    EXPECT_TRUE(button.isPressed());
    EXPECT_EQ(argbAt(render(button), 20, 15), green);

    // enabled is a plain field and the press has not ended, so the button is both pressed and
    // disabled here.
    button.enabled = false;
    EXPECT_EQ(argbAt(render(button), 20, 15), blue) << "disabled wins over pressed";
}

TEST_F(PMSimpleButtonTest, WithoutNormalImageDrawsTheFallbackBoxWhateverTheOtherImages)
{
    button.setImages({}, solidImage(juce::Colour(green)), solidImage(juce::Colour(blue)), &log, 20.0f, 10.0f);
    button.text = "OK";

    for (bool enabled : { true, false })
    {
        SCOPED_TRACE(enabled);
        button.enabled = enabled;
        // Takes effect only in the enabled round, since a disabled button ignores the press. The
        // fallback box must appear either way, although a pressed image exists.
        press(button);
        const auto image = render(button);
        EXPECT_EQ(argbAt(image, 0, 0), 0xff000000u);
        EXPECT_EQ(argbAt(image, 39, 29), 0xff000000u);
        // The label: white when enabled, grey when not.
        const auto ink = testing::mostOpaquePixel(image, { 10, 5, 20, 20 });
        // On a black box the highest red value belongs to the label: 0xff for white, 0x80 for
        // grey. The box is opaque, so the alpha of the ink alone would not tell the two apart.
        const auto brightest = [&]
        {
            juce::uint8 level = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    level = juce::jmax(level, image.getPixelAt(x, y).getRed());
            return level;
        }();
        EXPECT_EQ(ink.getAlpha(), 255);
        EXPECT_EQ(brightest, enabled ? 0xff : 0x80);
        // Released outside the 40 x 30 button, which ends the press without a click and lets the
        // disabled round start unpressed.
        release(button, { 50.0f, 50.0f });
    }
}

TEST_F(PMSimpleButtonTest, IsBlankWhilePressedWithoutPressedImage)
{
    // With a normal image set there is no fallback box, and the normal image does not stand in for
    // the missing pressed one.
    button.setImages(solidImage(juce::Colour(red)), {}, {}, &log, 0.0f, 0.0f);
    press(button);
    EXPECT_EQ(testing::countMatching(render(button), [](juce::Colour c) { return c.getAlpha() != 0; }), 0);
}

TEST_F(PMSimpleButtonTest, PlacesTheImageInACentredRectangleOfTheDrawnSize)
{
    struct Case
    {
        float width, height;
        juce::Rectangle<int> covered; // where the image lands within the 40 x 30 button
    };
    // The offset is half the difference: a 20 x 10 image starts at ((40 - 20) / 2, (30 - 10) / 2)
    // = (10, 10). For 60 x 50 both offsets are -10, so the visible part fills the button.
    const Case cases[] = {
        { 0.0f, 0.0f, { 0, 0, 40, 30 } },                                         // no size: the whole button
        { 0.0f, 10.0f, { 0, 0, 40, 30 } },                                        // one side 0: the whole button
        { 20.0f, 0.0f, { 0, 0, 40, 30 } },  { 20.0f, 10.0f, { 10, 10, 20, 10 } }, // centred with a transparent margin
        { 60.0f, 50.0f, { 0, 0, 40, 30 } },                                       // larger: overflows equally, clipped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        giveImages(c.width, c.height);
        const auto image = render(button);
        // Resampling may soften the image's own outermost pixels; nothing lands outside it.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                // Pixels fall into three groups: the inside must be exact, the outside fully
                // clear, and the one-pixel rim between them just mostly opaque.
                if (c.covered.reduced(1).contains(x, y))
                    ASSERT_EQ(argbAt(image, x, y), red) << x << ", " << y;
                else if (! c.covered.contains(x, y))
                    ASSERT_EQ(argbAt(image, x, y), 0u) << x << ", " << y;
                else
                    ASSERT_GT(image.getPixelAt(x, y).getAlpha(), 0xc0) << x << ", " << y;
            }
    }
}

TEST_F(PMSimpleButtonTest, AnImageOfTwiceTheDrawnSizeIsShownAtHalfScale)
{
    // Left half red, right half blue, 40 x 20 pixels shown in 20 x 10.
    juce::Image art(juce::Image::ARGB, 40, 20, true);
    art.clear({ 0, 0, 20, 20 }, juce::Colour(red));
    art.clear({ 20, 0, 20, 20 }, juce::Colour(blue));
    button.setImages(art, art, art, &log, 20.0f, 10.0f);

    // The drawn image covers columns 10 to 29 with its seam at 20. The samples stay off the seam
    // and the outer edges, where scaling may blend colours, and column 30 is the first one
    // outside.
    const auto image = render(button);
    EXPECT_EQ(argbAt(image, 11, 15), red);
    EXPECT_EQ(argbAt(image, 18, 15), red);
    EXPECT_EQ(argbAt(image, 21, 15), blue);
    EXPECT_EQ(argbAt(image, 28, 15), blue);
    EXPECT_EQ(argbAt(image, 30, 15), 0u);
}

TEST_F(PMSimpleButtonTest, OnlyTheReleasePositionDecidesTheClick)
{
    giveImages();
    struct Case
    {
        juce::Point<float> at;
        bool clicks;
    };
    // Positions run from 0 up to but not including the width and height. 39.4 becomes 39 and hits,
    // while 39.6 becomes 40 and misses.
    const Case cases[] = {
        // JUCE rounds the event's position to whole pixels.
        { { 0.0f, 0.0f }, true },    { { 39.0f, 29.0f }, true },  { { 39.4f, 29.4f }, true },
        { { 40.0f, 10.0f }, false }, { { 39.6f, 10.0f }, false }, { { 10.0f, 30.0f }, false },
        { { -1.0f, 10.0f }, false }, { { 10.0f, -1.0f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.at.toString());
        log.clicks.clear();
        // The press point is the same in all cases, so the outcome depends on the release alone.
        press(button, { 5.0f, 5.0f });
        release(button, c.at);
        EXPECT_FALSE(button.isPressed());
        EXPECT_EQ(log.clicks, c.clicks ? std::vector<PMSimpleButton*> { &button } : std::vector<PMSimpleButton*> {});
    }
}

TEST_F(PMSimpleButtonTest, ReleaseWithoutPressIsIgnored)
{
    giveImages();
    release(button, { 5.0f, 5.0f });
    EXPECT_TRUE(log.clicks.empty());
}

TEST_F(PMSimpleButtonTest, DisabledButtonIgnoresThePressAndKeepsItsLook)
{
    giveImages();
    button.enabled = false;

    press(button, { 5.0f, 5.0f });
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(argbAt(render(button), 20, 15), blue);
    release(button, { 5.0f, 5.0f });
    EXPECT_TRUE(log.clicks.empty());
}

TEST_F(PMSimpleButtonTest, DisabledBetweenPressAndReleaseStaysPressedUntilTheNextRelease)
{
    giveImages();
    press(button, { 5.0f, 5.0f });
    button.enabled = false;
    // A disabled button ignores the release altogether, so the pressed state stays set along with
    // the missing click.
    release(button, { 5.0f, 5.0f });
    EXPECT_TRUE(log.clicks.empty());
    EXPECT_TRUE(button.isPressed());

    button.enabled = true;
    EXPECT_EQ(argbAt(render(button), 20, 15), green);

    // The earlier press is still open, so this release completes it and counts as a click without
    // a new press.
    release(button, { 5.0f, 5.0f });
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(log.clicks.size(), 1u);
}

TEST_F(PMSimpleButtonTest, SurvivesADelegateThatDeletesIt)
{
    struct Owner : PMSimpleButton::Delegate
    {
        void buttonClicked(PMSimpleButton*) override
        {
            // Destroys the button while its own mouse handling is still on the stack. The button
            // must therefore not touch its members after calling the delegate.
            button.reset();
            ++clicks;
        }
        std::unique_ptr<PMSimpleButton> button = std::make_unique<PMSimpleButton>();
        int clicks = 0;
    } owner;

    juce::Component parent;
    parent.setBounds(0, 0, 40, 30);
    owner.button->setImages(solidImage(juce::Colour(red)), {}, {}, &owner, 0.0f, 0.0f);
    owner.button->setBounds(0, 0, 40, 30);
    // The parent does not take ownership; a JUCE component removes itself from its parent when
    // deleted.
    parent.addAndMakeVisible(*owner.button);

    auto& b = *owner.button;
    press(b, { 5.0f, 5.0f });
    release(b, { 5.0f, 5.0f });
    // The reference b dangles by now, so the checks look only at the owner.
    EXPECT_EQ(owner.clicks, 1);
    EXPECT_EQ(owner.button, nullptr);
}
} // namespace
} // namespace vamel
