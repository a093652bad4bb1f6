/*
 * Runs tables of values through the frequency, decibel, gain and percent formatters and compares
 * the texts exactly, printing the input when a row fails. The rows sit close to the points where
 * the unit or the number of decimals changes.
 */
#include "ui/framework/ValueTexts.h"

#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vamel
{
namespace
{
struct TextCase
{
    float input;
    const char* text;
};

TEST(ValueTextsTest, FrequencyHasTwoDecimalsAndSwitchesToKilohertzAt1000)
{
    // The unit is picked before rounding: 999.996 is below 1000, so it stays in Hz although it
    // prints as 1000.00.
    const TextCase cases[] = {
        { 440.0f, "440.00 Hz" }, { 2.5f, "2.50 Hz" },     { 0.01f, "0.01 Hz" },      { 999.996f, "1000.00 Hz" },
        { 1000.0f, "1.00 kHz" }, { 1500.0f, "1.50 kHz" }, { 12345.0f, "12.35 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(frequencyText(c.input), c.text) << c.input;
}

TEST(ValueTextsTest, DecibelsTakeDecimalsByRangeAndEndAtMinusInfinity)
{
    // Up to 6 there are two decimals and above it none, so 5.999 gives 6.00 but 6.3 gives 6. From
    // -10 down one decimal is left.
    const TextCase cases[] = {
        { 0.0f, "0.00 dB" },     { 6.0f, "6.00 dB" },     { 5.999f, "6.00 dB" },
        { 6.3f, "6 dB" },        { 6.5f, "7 dB" },        { 120.4f, "120 dB" },
        { -3.0f, "-3.00 dB" },   { -9.99f, "-9.99 dB" },  { -10.0f, "-10.0 dB" },
        { -45.67f, "-45.7 dB" }, { -99.95f, "-99.9 dB" }, { -99.99f, "-100.0 dB" },
        { -99.991f, "-inf dB" }, { -100.0f, "-inf dB" },  { -std::numeric_limits<float>::infinity(), "-inf dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(decibelText(c.input), c.text) << c.input;
}

TEST(ValueTextsTest, DecibelsBeyondTheIntegerRangeStayWholeNumbers)
{
    // Rounded levels that no 64-bit integer holds still give a whole number without a point.
    const auto text = decibelText(1.0e30f);
    EXPECT_TRUE(text.endsWith(" dB"));
    EXPECT_FALSE(text.containsChar('.'));
    // 1.0e30 has 31 digits before the unit; a short exponent form would fail here.
    EXPECT_GT(text.length(), 30);
}

TEST(ValueTextsTest, GainIsShownAsItsLevelInDecibels)
{
    // The level is 20 x log10(gain): 2.0 is 6.02 dB, just above 6, and so loses its decimals.
    const TextCase cases[] = {
        { 1.0f, "0.00 dB" },     { 2.0f, "6 dB" },     { 1.5f, "3.52 dB" },
        { 0.5f, "-6.02 dB" },    { 0.1f, "-20.0 dB" }, { 0.000011f, "-99.2 dB" },
        { 0.00001f, "-inf dB" }, { 0.0f, "-inf dB" },  { -1.0f, "-inf dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(gainToDecibelText(c.input), c.text) << c.input;
}

TEST(ValueTextsTest, PercentTruncatesAndShowsDecimalsOnlyForSmallValues)
{
    // From 10% up the value is cut, 55.5 to 55; below that it is rounded, 9.99 to 10.0.
    const TextCase cases[] = {
        { 0.0f, "0.00%" },    { 0.005f, "0.50%" }, { 0.00999f, "1.00%" }, { 0.05f, "5.0%" },
        { 0.0999f, "10.0%" }, { 0.1f, "10%" },     { 0.555f, "55%" },     { 0.999f, "99%" },
        { 1.0f, "100%" },     { 1.5f, "150%" },    { -0.5f, "-50.00%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ(percentText(c.input), c.text) << c.input;
}
} // namespace
} // namespace vamel
