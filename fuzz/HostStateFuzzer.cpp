// Host state: setStateInformation with any bytes, then getStateInformation and a short
// processBlock. The parameters must stay finite in 0..1, the saved state must be well formed
// and must restore to itself, and the audio must stay finite.

#include "engine/VamelAudioProcessor.h"
#include "fuzz/FuzzSupport.h"
#include "presets/PresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
using vamel::fuzz::isUnitValue;

std::uint32_t wordAt(const void* data, std::size_t offset)
{
    const auto* p = static_cast<const std::uint8_t*>(data) + offset;
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) |
           ((std::uint32_t) p[3] << 24);
}

float floatAt(const void* data, std::size_t offset)
{
    const auto word = wordAt(data, offset);
    float v;
    std::memcpy(&v, &word, sizeof v);
    return v;
}

void checkParameters(vamel::VamelAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        VAMEL_FUZZ_CHECK(isUnitValue(parameter->getValue()));
}

// 44 bytes, or 52 with the current preset's name hashes: the nine values as they stand and the
// two reserved words within what a reader accepts.
void checkSavedState(vamel::VamelAudioProcessor& processor, const juce::MemoryBlock& state)
{
    VAMEL_FUZZ_CHECK(state.getSize() == 44 || state.getSize() == 52);
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        VAMEL_FUZZ_CHECK(floatAt(state.getData(), 4 * (std::size_t) i) == parameters[i]->getValue());
    VAMEL_FUZZ_CHECK(wordAt(state.getData(), 36) <= 8u);
    VAMEL_FUZZ_CHECK(wordAt(state.getData(), 40) == 0u);
    VAMEL_FUZZ_CHECK((state.getSize() == 52) == processor.presetStore->getCurrent().valid);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vamel::fuzz::ProcessDataFolder::installFactoryPresets(juce::File(VAMEL_FUZZ_FACTORY_PRESETS));
    vamel::fuzz::initialiseJuceForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vamel::VamelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, 64);
    processor.prepareToPlay(48000.0, 64);

    processor.setStateInformation(data, (int) size);
    checkParameters(processor);

    // Values that are finite and in range are taken as they are; missing words read as 0.
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        const float given = (std::size_t)(4 * i + 4) <= size ? floatAt(data, 4 * (std::size_t) i) : 0.0f;
        if (isUnitValue(given))
            VAMEL_FUZZ_CHECK(parameters[i]->getValue() == given);
    }

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    checkSavedState(processor, state);

    // What the processor saved, it restores to the same state.
    processor.setStateInformation(state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    processor.getStateInformation(again);
    VAMEL_FUZZ_CHECK(again == state);

    juce::AudioBuffer<float> buffer(2, 64);
    for (int block = 0; block < 2; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 0);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 91, 127), 10);
        }
        buffer.clear();
        {
            const juce::ScopedLock lock(processor.getCallbackLock());
            processor.processBlock(buffer, midi);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                VAMEL_FUZZ_CHECK(std::isfinite(buffer.getSample(c, i)));
    }
    checkParameters(processor);
    return 0;
}
