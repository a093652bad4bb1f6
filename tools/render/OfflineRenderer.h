#pragma once

#include "tools/render/MidiScore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>

namespace vamel
{
// Plays a MidiScore through an audio processor as a host would, block by block, each MIDI event
// at its own sample position, followed by a release tail.
class OfflineRenderer
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double tailSeconds = 2.0;
    };

    // Receives each rendered block (numSamples valid samples per channel); false stops the render.
    using BlockSink = std::function<bool(const juce::AudioBuffer<float>& block, int numSamples)>;
    // Told the number of samples done so far and the total, after each block.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    OfflineRenderer(juce::AudioProcessor& processorToUse, const Settings& settingsToUse);

    // Sample index at which an event at this time is played.
    static std::int64_t samplePosition(double seconds, double sampleRate) noexcept;

    // Length of the render: the score's last event, then the tail.
    std::int64_t getTotalSamples(const MidiScore& score) const noexcept;

    // Prepares the processor with the settings, renders the whole score into the sink in stereo
    // and releases the processor's resources. False when the settings cannot be used, the
    // processor has fewer than two output channels or the sink asked to stop.
    bool render(const MidiScore& score, const BlockSink& sink, const Progress& progress = {});

private:
    juce::AudioProcessor& processor;
    Settings settings;
};
} // namespace vamel
