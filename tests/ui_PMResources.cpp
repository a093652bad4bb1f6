/*
 * Checks the pictures and fonts that PMResources hands out by file name. One table of names and
 * pixel sizes drives two of the tests: the first reads the raw PNG header and then the decoded
 * image, the second counts opaque and clear pixels. The remaining tests compare pictures by
 * content or by shared pixel data, measure the two fonts, and pin down what an unknown name
 * returns. A picture added to the table is picked up by both table-driven tests without further
 * code.
 */
#include "presets/PMResources.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace vamel
{
namespace
{
// Sizes are in file pixels, so a 36 x 36 entry is drawn at 18 x 18.
struct ExpectedPicture
{
    const char* name;
    int width;
    int height;
};

// Every picture the preset-manager widgets draw, at twice its drawn size.
const ExpectedPicture pictures[] = {
    { "pm_delete_default.png", 36, 36 },
    { "pm_delete_mousedown.png", 36, 36 },
    { "pm_panel_saveas_default.png", 144, 48 },
    { "pm_panel_saveas_mousedown.png", 144, 48 },
    { "pm_panel_save_default.png", 106, 48 },
    { "pm_panel_save_mousedown.png", 106, 48 },
    { "pm_panel_save_disabled.png", 106, 48 },
    { "pm_panel_import_default.png", 120, 48 },
    { "pm_panel_import_mousedown.png", 120, 48 },
    { "pm_panel_export_default.png", 136, 48 },
    { "pm_panel_export_mousedown.png", 136, 48 },
    { "pm_form_caption.png", 106, 14 },
    { "pm_cancel_default.png", 96, 48 },
    { "pm_cancel_mousedown.png", 96, 48 },
    { "pm_form_save_default.png", 112, 48 },
    { "pm_form_save_mousedown.png", 112, 48 },
    { "pm_form_save_disabled.png", 112, 48 },
    { "pm_form_replace_default.png", 112, 48 },
    { "pm_form_replace_mousedown.png", 112, 48 },
    { "pm_dialogue_delete_default.png", 96, 48 },
    { "pm_dialogue_delete_mousedown.png", 96, 48 },
};

// PNG stores its integers with the most significant byte first, so the value is put together byte
// by byte, whatever the host's byte order. The bytes 00 00 00 90 (hex) give 144.
std::uint32_t bigEndian32(const std::uint8_t* p)
{
    // The casts come before the shifts because a bare uint8_t is promoted to signed int, where a
    // top byte of 0x80 or more shifted by 24 would not fit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

class PMResourcesTest : public ::testing::Test
{
protected:
    // Keeps JUCE's message manager and GUI set up while a test runs. GoogleTest builds a new
    // fixture for each test, so the set-up and shutdown happen per test.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(PMResourcesTest, EveryPictureIsAnEightBitRgbaPngOfItsSize)
{
    for (const auto& expected : pictures)
    {
        // Adds the picture's name to a failure message, which would otherwise show just the line
        // inside the loop.
        SCOPED_TRACE(expected.name);
        int size = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(PMResources::getData(expected.name, size));
        ASSERT_NE(bytes, nullptr);
        // The signature (8 bytes) and the whole IHDR chunk (4 length, 4 type, 13 data, 4 checksum)
        // take 33 bytes. More than that must be there before the fixed offsets below may be read,
        // hence ASSERT and not EXPECT.
        ASSERT_GT(size, 33);

        const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        EXPECT_EQ(std::memcmp(bytes, signature, sizeof(signature)), 0);
        // Offset 12 skips the 8 signature bytes and the 4-byte chunk length. Width, height, bit
        // depth and colour type then follow at 16, 20, 24 and 25.
        EXPECT_EQ(std::memcmp(bytes + 12, "IHDR", 4), 0);
        EXPECT_EQ(bigEndian32(bytes + 16), (std::uint32_t) expected.width);
        EXPECT_EQ(bigEndian32(bytes + 20), (std::uint32_t) expected.height);
        EXPECT_EQ(bytes[24], 8) << "bit depth";
        EXPECT_EQ(bytes[25], 6) << "colour type RGBA";

        // The header can be right while the image data does not decode, so the size is checked
        // again on the decoded image.
        const auto image = PMResources::getImage(expected.name);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), expected.width);
        EXPECT_EQ(image.getHeight(), expected.height);
    }
}

TEST_F(PMResourcesTest, PicturesAreDrawnNotBlank)
{
    for (const auto& expected : pictures)
    {
        SCOPED_TRACE(expected.name);
        const auto image = PMResources::getImage(expected.name);
        // Pixels with partial alpha, such as smoothed edges, count as neither opaque nor clear.
        int opaque = 0, clear = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt(x, y).getAlpha();
                opaque += alpha == 255 ? 1 : 0;
                clear += alpha == 0 ? 1 : 0;
            }
        // Every picture has solid ink and a transparent surround (rounded corners, icon margin).
        EXPECT_GT(opaque, 20);
        EXPECT_GT(clear, 0);
    }
}

TEST_F(PMResourcesTest, PressedAndDisabledPicturesDifferFromTheNormalOne)
{
    const std::pair<const char*, const char*> pairs[] = {
        { "pm_delete_default.png", "pm_delete_mousedown.png" },
        { "pm_panel_save_default.png", "pm_panel_save_mousedown.png" },
        { "pm_panel_save_default.png", "pm_panel_save_disabled.png" },
        { "pm_form_save_default.png", "pm_form_save_disabled.png" },
        { "pm_cancel_default.png", "pm_cancel_mousedown.png" },
        { "pm_dialogue_delete_default.png", "pm_dialogue_delete_mousedown.png" },
    };
    for (const auto& [normal, other] : pairs)
    {
        SCOPED_TRACE(other);
        const auto a = PMResources::getImage(normal), b = PMResources::getImage(other);
        int differing = 0;
        // The loops take their limits from the first image; the size table gives both pictures of
        // a pair the same dimensions.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        // More than a tenth of the pixels must change, so a few stray ones are not enough. For 36
        // x 36 that is 1296 / 10 = 129, so at least 130.
        EXPECT_GT(differing, a.getWidth() * a.getHeight() / 10);
    }
}

TEST_F(PMResourcesTest, FontsAreTheTwoOverpassFaces)
{
    const auto regular = PMResources::getFont(PMResources::regularFont);
    const auto semibold = PMResources::getFont(PMResources::semiboldFont);

    EXPECT_EQ(regular.getTypefaceName(), "Overpass");
    EXPECT_EQ(semibold.getTypefaceName(), "Overpass");
    EXPECT_EQ(regular.getTypefaceStyle(), "Regular");
    EXPECT_EQ(semibold.getTypefaceStyle(), "SemiBold");
    EXPECT_EQ(regular.getHeight(), 14.0f);

    // Real outlines: the same text is wider in the heavier face.
    EXPECT_GT(regular.getStringWidthFloat("Preset"), 10.0f);
    EXPECT_GT(semibold.getStringWidthFloat("Preset"), regular.getStringWidthFloat("Preset"));
}

TEST_F(PMResourcesTest, EachPictureIsDecodedOnceForAllItsUsers)
{
    const auto first = PMResources::getImage("pm_delete_default.png");
    const auto second = PMResources::getImage("pm_delete_default.png");
    ASSERT_TRUE(first.isValid());
    // juce::Image is a handle to shared pixel data. Equal pointers mean that both calls returned
    // the same decoded pixels, where a second decode would have given a separate block.
    EXPECT_EQ(first.getPixelData(), second.getPixelData());
    EXPECT_NE(first.getPixelData(), PMResources::getImage("pm_delete_mousedown.png").getPixelData());
}

TEST_F(PMResourcesTest, MissingNamesGiveNothing)
{
    // Starts at a value other than zero so that the check below proves getData writes 0 for a
    // missing name and does not leave the size alone.
    int size = 123;
    EXPECT_EQ(PMResources::getData("pm_no_such_picture.png", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(PMResources::getData(nullptr, size), nullptr);
    EXPECT_FALSE(PMResources::getImage("pm_no_such_picture.png").isValid());
    // An unknown font name still yields a usable font, with the same typeface name as a
    // default-constructed juce::Font.
    EXPECT_EQ(PMResources::getFont("pm_no_such_font.ttf").getTypefaceName(), juce::Font().getTypefaceName());
}
} // namespace
} // namespace vamel
