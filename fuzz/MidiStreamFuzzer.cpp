// A MIDI byte stream through processBlock: blocks of any length (0 included) and channel count,
// with messages of 1 to 4 arbitrary bytes at arbitrary positions. Every sample written must be
// finite, the peaks must cover it and the parameters must stay in 0..1.

#include "engine/VamelAudioProcessor.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MidiStream.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace
{
using vamel::fuzz::isUnitValue;

void checkParameters(vamel::VamelAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        VAMEL_FUZZ_CHECK(isUnitValue(parameter->getValue()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vamel::fuzz::ProcessDataFolder::get();
    vamel::fuzz::initialiseJuceForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vamel::fuzz::MidiStream;
    const auto stream = MidiStream::decode(data, size);

    vamel::VamelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(stream.sampleRate, MidiStream::maxBlockSize);
    processor.prepareToPlay(stream.sampleRate, MidiStream::maxBlockSize);

    juce::AudioBuffer<float> buffer(2, MidiStream::maxBlockSize);
    for (auto block : stream.blocks)
    {
        const int n = block.numSamples;
        buffer.setSize(block.numChannels, n, false, false, true);
        // A host's buffer arrives holding anything: every sample the processor owns must be overwritten.
        for (int c = 0; c < block.numChannels; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), std::numeric_limits<float>::quiet_NaN(), n);

        {
            const juce::ScopedLock lock(processor.getCallbackLock());
            processor.processBlock(buffer, block.midi);
        }

        const float peakLeft = processor.peakLeft.load();
        const float peakRight = processor.peakRight.load();
        VAMEL_FUZZ_CHECK(std::isfinite(peakLeft) && peakLeft >= 0.0f);
        VAMEL_FUZZ_CHECK(std::isfinite(peakRight) && peakRight >= 0.0f);

        for (int c = 0; c < juce::jmin(2, block.numChannels); ++c)
        {
            const float* samples = buffer.getReadPointer(c);
            const float peak = c == 0 ? peakLeft : peakRight;
            for (int i = 0; i < n; ++i)
            {
                VAMEL_FUZZ_CHECK(std::isfinite(samples[i]));
                VAMEL_FUZZ_CHECK(std::abs(samples[i]) <= peak);
            }
        }
        if (block.numChannels == 1 && n > 0)
            VAMEL_FUZZ_CHECK(peakRight == peakLeft);

        checkParameters(processor);
    }
    return 0;
}
