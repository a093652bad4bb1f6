/*
 * Drives the processor without a sound device. render() checks the settings, prepares the
 * processor, then walks the timeline in blocks, giving each block the events that fall inside it
 * and passing the audio to the sink. Seconds become event positions only in samplePosition(), so
 * the render length and the event offsets round alike. The processor is held by reference and must
 * outlive the renderer.
 */
#include "tools/render/OfflineRenderer.h"

#include <algorithm>
#include <cmath>

namespace vamel
{
OfflineRenderer::OfflineRenderer(juce::AudioProcessor& processorToUse, const Settings& settingsToUse)
    : processor(processorToUse),
      settings(settingsToUse)
{
}

std::int64_t OfflineRenderer::samplePosition(double seconds, double sampleRate) noexcept
{
    // Rounds to the nearest sample: 0.5 s at 48000 Hz is sample 24000. A negative time plays at
    // sample 0.
    return (std::int64_t) std::llround(std::max(0.0, seconds) * sampleRate);
}

std::int64_t OfflineRenderer::getTotalSamples(const MidiScore& score) const noexcept
{
    const std::int64_t lastEvent = samplePosition(score.getLengthSeconds(), settings.sampleRate);
    // The last event itself takes a sample, then the tail follows.
    const std::int64_t tail = (std::int64_t) std::ceil(std::max(0.0, settings.tailSeconds) * settings.sampleRate);
    // With the last event at 1 s, 48000 Hz and a 2 s tail this is 48000 + 1 + 96000 = 144001.
    return lastEvent + 1 + tail;
}

bool OfflineRenderer::render(const MidiScore& score, const BlockSink& sink, const Progress& progress)
{
    // The negated comparison refuses a NaN rate as well.
    if (! (settings.sampleRate > 0.0) || ! std::isfinite(settings.sampleRate) || settings.blockSize < 1 ||
        ! std::isfinite(settings.tailSeconds))
        return false;

    // The sink takes the first two output channels.
    if (processor.getTotalNumOutputChannels() < 2)
        return false;

    // processBlock() works in place, so the buffer needs room for the larger of the two channel
    // counts.
    const int numChannels = std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(settings.sampleRate, settings.blockSize);
    processor.prepareToPlay(settings.sampleRate, settings.blockSize);

    const std::vector<MidiScore::Event>& events = score.getEvents();
    const std::int64_t total = getTotalSamples(score);

    juce::AudioBuffer<float> buffer(numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);

    std::size_t next = 0;
    bool completed = true;

    for (std::int64_t start = 0; start < total; start += settings.blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and 488.
        const int n = (int) std::min<std::int64_t>(settings.blockSize, total - start);
        if (n != buffer.getNumSamples())
            buffer.setSize(numChannels, n, false, false, true);
        buffer.clear();

        midi.clear();
        while (next < events.size())
        {
            const std::int64_t position = samplePosition(events[next].seconds, settings.sampleRate);
            // Events are in time order, so the first one beyond this block ends the search, and
            // next keeps its place for the following block.
            if (position >= start + n)
                break;
            midi.addEvent(events[next].message, (int) (position - start));
            ++next;
        }

        {
            const juce::ScopedLock lock(processor.getCallbackLock());
            processor.processBlock(buffer, midi);
        }

        // Leaves the loop rather than the method, so that releaseResources() still runs.
        if (! sink(buffer, n))
        {
            completed = false;
            break;
        }
        if (progress)
            progress(start + n, total);
    }

    processor.releaseResources();
    return completed;
}
} // namespace vamel
