// The audio thread plays MIDI through processBlock under the callback lock, as a host does, while
// another thread does what the editor, the preset manager and the host do on the message thread.
// Built with ThreadSanitizer (tools/tsan-test.sh) a data race between the two fails the run.

#include "engine/RhodesChannel.h"
#include "presets/PresetStore.h"
#include "support/ProcessorFixture.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using vamel::testing::ProcessorFixture;

namespace
{
constexpr int blockSize = 128;
// Silence carries a DC residue around 1e-9; a note is far above this.
constexpr float audible = 1.0e-4f;

// Renders one block as a host's audio callback does.
void playBlock(vamel::VamelAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    const juce::ScopedLock lock(processor.getCallbackLock());
    processor.processBlock(buffer, midi);
}

// What a block rendered: every sample finite, and the largest magnitude.
struct BlockLevel
{
    bool finite = true;
    float peak = 0.0f;
};

BlockLevel levelOf(const juce::AudioBuffer<float>& buffer)
{
    BlockLevel level;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample(c, i);
            level.finite = level.finite && std::isfinite(v);
            level.peak = std::max(level.peak, std::abs(v));
        }
    return level;
}

// A few bars of notes, sustain pedal and mapped controllers, different in every block.
juce::MidiBuffer midiForBlock(int block)
{
    juce::MidiBuffer midi;
    const int note = 48 + (block * 7) % 36;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), (block * 13) % blockSize);
    midi.addEvent(juce::MidiMessage::noteOff(1, 48 + ((block + 30) * 7) % 36), (block * 29) % blockSize);
    if (block % 16 == 0)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 3);
    if (block % 16 == 8)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 5);
    if (block % 5 == 0)
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 90 + block % 30), 7);     // Main Volume
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 91, block % 128), 9);        // Air
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 79, (block * 3) % 128), 11); // Drive Low
    }
    return midi;
}
} // namespace

TEST(ProcessorThreadsTest, PresetsStateParametersPeaksAndNotesFromAnotherThreadWhileAudioPlays)
{
    ProcessorFixture fixture(48000.0, blockSize, true);
    auto& processor = *fixture.processor;
    auto& store = *processor.presetStore;
    const int userBank = store.findUserBank();
    ASSERT_GE(userBank, 0);

    constexpr int numBlocks = 400;
    std::atomic<bool> started { false };
    std::atomic<bool> finished { false };
    BlockLevel audioLevel; // the audio thread's own until it is joined

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            started = true;
            for (int block = 0; block < numBlocks; ++block)
            {
                auto midi = midiForBlock(block);
                playBlock(processor, buffer, midi);
                const auto level = levelOf(buffer);
                audioLevel.finite = audioLevel.finite && level.finite;
                audioLevel.peak = std::max(audioLevel.peak, level.peak);
            }
            finished = true;
        });

    while (! started)
        std::this_thread::yield();

    // The message thread's side, round after round until the audio thread is done.
    int rounds = 0;
    int savesRefused = 0;
    float peakSeen = 0.0f;
    do
    {
        // The editor's meter timer reads both peaks, then zeroes them.
        peakSeen = std::max({ peakSeen, processor.peakLeft.load(std::memory_order_relaxed),
                              processor.peakRight.load(std::memory_order_relaxed) });
        processor.peakLeft.store(0.0f, std::memory_order_relaxed);
        processor.peakRight.store(0.0f, std::memory_order_relaxed);

        // A widget gesture on one parameter.
        auto* parameter = processor.getParameters()[rounds % vamel::numParameters];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(0.25f + 0.75f * (float) ((rounds * 37) % 100) / 100.0f);
        parameter->endChangeGesture();

        // Save as a user preset, then load some preset as the preset manager does.
        juce::MemoryBlock payload;
        processor.saveState(payload, true);
        if (! store.savePreset(payload, "Thread " + juce::String(rounds % 4), userBank))
            ++savesRefused;

        const auto banks = store.getBanks();
        const auto& bank = banks.getReference(rounds % banks.size());
        if (! bank.presets.isEmpty())
        {
            const int presetIndex = rounds % bank.presets.size();
            if (const auto data = store.loadPresetData(bank.index, presetIndex))
            {
                store.selectByIndex(bank.index, presetIndex);
                processor.loadState(data->getData(), (int) data->getSize(), true);
            }
        }

        // The host saves its state and restores it.
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        processor.setStateInformation(state.getData(), (int) state.getSize());

        // Notes queued from this thread.
        processor.noteOn(60 + rounds % 12, 0.7f);
        processor.noteOff(60 + (rounds + 6) % 12, 0.5f);
        ++rounds;
    } while (! finished);
    audio.join();

    EXPECT_TRUE(audioLevel.finite);
    EXPECT_GT(audioLevel.peak, audible);
    EXPECT_LE(peakSeen, audioLevel.peak); // a peak is only ever a sample that was written
    EXPECT_EQ(savesRefused, 0);

    // Every preset saved along the way is listed and reads back as a whole payload.
    const auto userPresets = store.getPresets(userBank);
    EXPECT_EQ(userPresets.size(), std::min(rounds, 4));
    for (const auto& preset : userPresets)
    {
        const auto data = store.loadPresetData(userBank, preset.presetIndex);
        ASSERT_NE(data, nullptr) << preset.displayName;
        EXPECT_EQ(data->getSize(), 44u) << preset.displayName;
    }

    for (auto* parameter : processor.getParameters())
    {
        EXPECT_TRUE(std::isfinite(parameter->getValue()));
        EXPECT_GE(parameter->getValue(), 0.0f);
        EXPECT_LE(parameter->getValue(), 1.0f);
    }
    EXPECT_LE(processor.getChannel().getPendingCount(), vamel::SynthBase::Channel::eventCapacity);
}

TEST(ProcessorThreadsTest, NoteQueuedFromAnotherThreadSoundsInTheNextBlockItsCallbackStarts)
{
    ProcessorFixture fixture(48000.0, 64);
    auto& processor = *fixture.processor;

    constexpr int maxBlocks = 20000;
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> queued { false };
    int seenQueuedAt = -1;
    int firstSound = -1;
    bool finite = true;

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 64);
            juce::MidiBuffer midi;
            for (int block = 0; block < maxBlocks; ++block)
            {
                if (seenQueuedAt < 0 && queued)
                    seenQueuedAt = block;
                playBlock(processor, buffer, midi);
                const auto level = levelOf(buffer);
                finite = finite && level.finite;
                if (firstSound < 0 && level.peak > audible)
                    firstSound = block;
                blocksDone = block + 1;
                if (seenQueuedAt >= 0 && block >= seenQueuedAt + 2)
                    break;
            }
        });

    while (blocksDone < 10)
        std::this_thread::yield();
    const int before = blocksDone;
    processor.noteOn(69, 0.9f);
    queued = true;
    audio.join();

    ASSERT_GE(seenQueuedAt, 0) << "the audio thread never saw the note queued";
    EXPECT_TRUE(finite);
    // Silent until the note was queued; sounding at the latest in the first block begun after.
    ASSERT_GE(firstSound, 0);
    EXPECT_GE(firstSound, before);
    EXPECT_LE(firstSound, seenQueuedAt);
}

TEST(ProcessorThreadsTest, InstancesBuiltPlayedAndDestroyedOnAnotherThreadLeaveAPlayingOneInTune)
{
    ProcessorFixture fixture(48000.0, 256);
    auto& processor = *fixture.processor;

    constexpr int numBlocks = 120;
    std::atomic<bool> finished { false };
    std::vector<double> left;
    bool finite = true;

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            for (int block = 0; block < numBlocks; ++block)
            {
                juce::MidiBuffer midi;
                if (block == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8) 110), 0);
                playBlock(processor, buffer, midi);
                finite = finite && levelOf(buffer).finite;
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    left.push_back(buffer.getSample(0, i));
            }
            finished = true;
        });

    // A host scanning and opening instances meanwhile, at other rates: STK's rate is one for the process.
    const double rates[] = { 44100.0, 96000.0, 22050.0 };
    int instances = 0;
    do
    {
        vamel::VamelAudioProcessor other;
        const double rate = rates[instances % 3];
        other.setRateAndBufferSizeDetails(rate, 128);
        other.prepareToPlay(rate, 128);
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        playBlock(other, buffer, midi);
        ++instances;
    } while (! finished);
    audio.join();

    EXPECT_TRUE(finite);
    ASSERT_EQ(left.size(), (std::size_t) numBlocks * 256);
    EXPECT_NEAR(vamel::testing::autocorrelationFrequency(left, 9600, 19200, 48000.0, 200.0, 1000.0), 440.0, 1.0);
}

TEST(ProcessorThreadsTest, APeakTheEditorHasTakenIsNeverWrittenBackByTheAudioThread)
{
    // The audio thread raises a peak with ever smaller values while the editor's side takes
    // and zeroes it with one exchange. Each value is raised once, so the editor can only see it
    // once: what it takes falls strictly.
    std::atomic<float> peak { 0.0f };
    constexpr int raises = 1 << 24; // every value exact in a float
    std::atomic<bool> taking { false };
    std::atomic<bool> finished { false };
    std::thread audio(
        [&]
        {
            while (! taking)
                std::this_thread::yield();
            for (int k = raises; k > 0; --k)
                vamel::VellumAudioProcessor::raisePeak(peak, (float) k);
            finished = true;
        });

    std::vector<float> taken;
    bool last = false;
    do
    {
        last = finished;
        if (const float value = peak.exchange(0.0f, std::memory_order_relaxed); value != 0.0f)
            taken.push_back(value);
        taking = true;
    } while (! last);
    audio.join();

    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.front(), (float) raises);
    for (std::size_t i = 1; i < taken.size(); ++i)
        ASSERT_LT(taken[i], taken[i - 1]) << "taken twice or out of order, after " << i << " of " << taken.size();
    EXPECT_EQ(peak.load(), 0.0f);
}
