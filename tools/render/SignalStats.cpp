/*
 * Gathers peak, sum of squares and counts in one pass over each block. The totals run on across
 * add() calls, so the getters describe everything added so far.
 */
#include "tools/render/SignalStats.h"

#include <cmath>

namespace vamel
{
void SignalStats::add(const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const int channels = juce::jmin(2, block.getNumChannels());
    numSamples = juce::jmin(numSamples, block.getNumSamples());
    if (channels < 1 || numSamples < 1)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float x = block.getSample(c, i);
            // Counted, then kept out of the figures, because a single NaN or infinity would spoil
            // the sum for good.
            if (! std::isfinite(x))
            {
                ++numNonFinite;
                continue;
            }
            const float magnitude = std::abs(x);
            peak = juce::jmax(peak, magnitude);
            sumOfSquares += (double) x * (double) x;
            if (magnitude > 1.0f)
                ++numClipped;
            // numFrames still counts earlier blocks only: sample 10 of a second 512-sample block
            // is frame 522.
            if (firstFrameAbove < 0 && magnitude > soundThreshold)
                firstFrameAbove = numFrames + i;
        }
    }
    numFrames += numSamples;
    numChannels = juce::jmax(numChannels, channels);
}

double SignalStats::getRms() const noexcept
{
    const double count = (double) numFrames * (double) numChannels;
    return count > 0.0 ? std::sqrt(sumOfSquares / count) : 0.0;
}
} // namespace vamel
