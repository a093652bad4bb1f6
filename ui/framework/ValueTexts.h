#pragma once

#include <juce_core/juce_core.h>

namespace vamel
{
// Short texts for the value tooltip.

// "440.00 Hz"; from 1000 Hz up "1.50 kHz".
juce::String frequencyText(float hz);

// A linear gain as decibelText of its level; gains at or below 0.00001 give "-inf dB".
juce::String gainToDecibelText(float gain);

// "-3.00 dB"; above 6 dB whole numbers ("7 dB"), at or below -10 dB one decimal ("-45.7 dB"),
// below -99.99 dB "-inf dB".
juce::String decibelText(float decibels);

// "100%" for exactly 1; below 0.01 two decimals ("0.50%"), below 0.1 one ("5.0%"),
// otherwise the truncated whole percentage ("55%").
juce::String percentText(float value);
} // namespace vamel
