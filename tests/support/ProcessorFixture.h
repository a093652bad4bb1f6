/*
 * Builds a prepared processor against a temporary data folder and renders it offline, block by
 * block, into double-precision vectors. The constructor readies folder, optional presets and
 * processor in that order, after which render can be called repeatedly: the processor keeps its
 * state between calls, while event positions start again at 0.
 */
#pragma once

// A processor in a fresh data folder, with helpers to play MIDI through processBlock.

#include "engine/VamelAudioProcessor.h"
#include "support/TempDataFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace vamel::testing
{
struct StereoRender
{
    std::vector<double> left;
    std::vector<double> right;
};

class ProcessorFixture
{
public:
    explicit ProcessorFixture(double rate = 48000.0, int block = 256, bool withFactoryPresets = false)
        : sampleRate(rate),
          blockSize(block)
    {
        if (withFactoryPresets && ! dataFolder.installBuiltFactoryPresets())
            throw std::runtime_error("the build has not written the factory presets");
        processor = std::make_unique<VamelAudioProcessor>();
        // prepareToPlay does not store the rate and block size that the JUCE base class reports,
        // so they are set first.
        processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor->prepareToPlay(sampleRate, blockSize);
    }

    // Renders n samples in blocks, the events given as (sample position, message) in render time.
    StereoRender render(int n, const std::vector<std::pair<int, juce::MidiMessage>>& events = {})
    {
        StereoRender out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int start = 0; start < n; start += blockSize)
        {
            const int length = std::min(blockSize, n - start);
            // The last block may be shorter: 600 samples in blocks of 256 give 256, 256 and 88.
            buffer.setSize(2, length, false, false, true);
            buffer.clear();
            juce::MidiBuffer midi;
            // Positions become block-relative: 300 lands at 44 in the second block of 256. Events
            // outside 0 to n - 1 are dropped.
            for (const auto& [position, message] : events)
                if (position >= start && position < start + length)
                    midi.addEvent(message, position - start);
            const juce::ScopedLock lock(processor->getCallbackLock());
            processor->processBlock(buffer, midi);
            for (int i = 0; i < length; ++i)
            {
                out.left.push_back(buffer.getSample(0, i));
                out.right.push_back(buffer.getSample(1, i));
            }
        }
        return out;
    }

    juce::AudioProcessorParameter& parameter(int index) { return *processor->getParameters()[index]; }

    // Declaration order matters: JUCE and the folder exist before the processor and outlive it.
    juce::ScopedJuceInitialiser_GUI juce;
    TempDataFolder dataFolder;
    double sampleRate;
    int blockSize;
    std::unique_ptr<VamelAudioProcessor> processor;
};
} // namespace vamel::testing
