/*
 * Formats frequencies, levels and fractions as short display texts with a unit, choosing the
 * number of decimals by size. Gains are first converted to decibels and then share the decibel
 * rules.
 */
#include "ui/framework/ValueTexts.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace vamel
{
namespace
{
// A whole number without a decimal point; values beyond the 64-bit range are written out in
// full rather than converted (which would be undefined).
juce::String wholeNumberText(double value)
{
    if (std::isfinite(value) && std::abs(value) < 9.0e18)
        return juce::String(static_cast<juce::int64>(value));

    std::ostringstream stream;
    // The classic locale keeps digit grouping out of the text.
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(0) << value;
    return juce::String(stream.str());
}
} // namespace

juce::String frequencyText(float hz)
{
    juce::String unit("Hz");

    // 1500 becomes "1.50 kHz". The test precedes rounding, so 999.996 reads "1000.00 Hz".
    if (hz >= 1000.0f)
    {
        hz *= 0.001f;
        unit = "kHz";
    }

    return juce::String(static_cast<double>(hz), 2) + " " + unit;
}

juce::String gainToDecibelText(float gain)
{
    // Zero and negative gains skip the logarithm and become -100, which decibelText shows as "-inf
    // dB"; 0.5 gives "-6.02 dB".
    const float level = gain <= 0.00001f ? -100.0f : 20.0f * std::log10(gain);
    return decibelText(level);
}

juce::String decibelText(float decibels)
{
    int decimals = 2;

    // Examples: 12.6 gives "13 dB", 3 gives "3.00 dB" and -12.34 gives "-12.3 dB".
    if (decibels > 6.0f)
    {
        decibels = std::round(decibels);
        decimals = 0;
    }

    if (decibels <= -10.0f)
        decimals = 1;

    if (decibels < -99.99f)
        return "-inf dB";

    const auto number = decimals == 0 ? wholeNumberText(static_cast<double>(decibels))
                                      : juce::String(static_cast<double>(decibels), decimals);
    return number + " dB";
}

juce::String percentText(float value)
{
    if (value == 1.0f)
        return "100%";

    const float percent = value * 100.0f;
    juce::String number;

    // 0.005 gives "0.50%" and 0.05 gives "5.0%". Larger values are cut, not rounded, so 0.999
    // gives "99%".
    if (value < 0.01f)
        number = juce::String(static_cast<double>(percent), 2);
    else if (value < 0.1f)
        number = juce::String(static_cast<double>(percent), 1);
    else
        number = wholeNumberText(std::trunc(static_cast<double>(percent)));

    return number + "%";
}
} // namespace vamel
