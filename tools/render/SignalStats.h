#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace vamel
{
// Level figures of a stereo render, gathered block by block.
class SignalStats
{
public:
    // Adds the first numSamples of channels 0 and 1.
    void add(const juce::AudioBuffer<float>& block, int numSamples) noexcept;

    float getPeak() const noexcept { return peak; }
    double getRms() const noexcept; // over both channels
    std::int64_t getNumFrames() const noexcept { return numFrames; }
    std::int64_t getNumClipped() const noexcept { return numClipped; } // |x| > 1
    std::int64_t getNumNonFinite() const noexcept { return numNonFinite; }
    // First frame whose magnitude exceeds threshold on either channel; -1 when none.
    std::int64_t getFirstFrameAbove() const noexcept { return firstFrameAbove; }

    static constexpr float soundThreshold = 1.0e-4f; // -80 dBFS

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    std::int64_t numFrames = 0;
    std::int64_t numClipped = 0;
    std::int64_t numNonFinite = 0;
    std::int64_t firstFrameAbove = -1;
    int numChannels = 0;
};
} // namespace vamel
