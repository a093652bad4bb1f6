#pragma once

#include <juce_core/juce_core.h>

namespace vamel
{
class VellumAudioProcessor;

// Loads a preset file (a preset header and its payload, or a bare state of the processor's
// legacy size) into a processor, as the preset manager's import does.
struct PresetFileLoader
{
    // Preset files are tiny; a larger file is not read.
    static constexpr juce::int64 maximumFileBytes = 1024 * 1024;

    // False with a one-line message when the file is missing, unreadable or not a preset of this
    // product; the processor is then left unchanged.
    static bool load(VellumAudioProcessor& processor, const juce::File& file, juce::String& error);

    // The same for bytes already in memory.
    static bool loadData(VellumAudioProcessor& processor, const void* data, std::size_t numBytes, juce::String& error);
};
} // namespace vamel
