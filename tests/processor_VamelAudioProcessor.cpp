/*
 * Drives the plug-in processor from outside, as a host would: audio buffers and MIDI go in through
 * processBlock, and the tests read back samples, parameters, peak values and the channel's state.
 * Most tests build a ProcessorFixture and call its render for the left and right samples, or hand
 * processBlock a buffer of their own where channel count, length or raw MIDI bytes matter. State
 * carries over between blocks, so the order of calls counts: a volume ramp, a ringing note, a held
 * event or a stored peak from one block shapes what the next one shows.
 */
#include "engine/RhodesChannel.h"
#include "presets/PresetStore.h"
#include "support/FlushToZero.h"
#include "support/ProcessorFixture.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vamel;
using vamel::testing::ProcessorFixture;

namespace
{
// Keeps the notifications in the order they arrive, as (parameter index, 0..1 value) pairs, so a
// test can check both how many came and which came first. A parameter holds only a pointer to its
// listener, so the tests call removeListener before the log goes out of scope.
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int index, float value) override { changes.push_back({ index, value }); }
    void parameterGestureChanged(int, bool) override {}
    std::vector<std::pair<int, float>> changes;
};

juce::MidiMessage noteOn(int note, int velocity = 100)
{
    // The cast picks JUCE's 0..127 velocity overload; the other one takes a float from 0 to 1.
    return juce::MidiMessage::noteOn(1, note, (juce::uint8) velocity);
}
} // namespace

TEST(VamelAudioProcessorTest, DescribesItselfAsAStereoSynthWithNineParameters)
{
    ProcessorFixture f;
    auto& p = *f.processor;
    EXPECT_EQ(p.getName(), "Vamel");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_EQ(p.getTotalNumInputChannels(), 0);
    EXPECT_EQ(p.getBusCount(false), 1);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(p.getLegacyPresetSize(), 36);
    EXPECT_EQ(p.getPresetFileExtension(), "vamelpreset");
    EXPECT_EQ(p.getApplicationGroupId(), "group.rudmarsen.vamel");

    const auto& parameters = p.getParameters();
    // ASSERT and not EXPECT, because the loop below indexes nine entries.
    ASSERT_EQ(parameters.size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        const ParameterInfo info = getParameterTableInfo(i);
        auto* ranged = dynamic_cast<juce::AudioParameterFloat*>(parameters[i]);
        ASSERT_NE(ranged, nullptr);
        EXPECT_EQ(ranged->getParameterID(), info.name);
        EXPECT_EQ(ranged->getName(64), info.name);
        // getDefaultValue is normalised while get is in the range's own units. Both can equal the
        // same table entry because the range runs from 0 to 1.
        EXPECT_EQ(parameters[i]->getDefaultValue(), info.defaultValue);
        EXPECT_EQ(ranged->get(), info.defaultValue);
        EXPECT_EQ(ranged->range.start, 0.0f);
        EXPECT_EQ(ranged->range.end, 1.0f);
    }
}

TEST(VamelAudioProcessorTest, HasOneProgramNamedInitWhateverPresetIsLoaded)
{
    ProcessorFixture f(48000.0, 256, true);
    auto& p = *f.processor;
    ASSERT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "INIT");

    // Another preset, choosing the program and renaming it change neither the name nor the parameters.
    ASSERT_TRUE(p.presetStore->selectByName("Ambient", "Night Drift"));
    // Set after the preset is chosen, so the last check can tell whether selecting or renaming the
    // program put a preset or default value back.
    f.parameter(mainVolume).setValue(0.25f);
    p.setCurrentProgram(0);
    p.changeProgramName(0, "Other");
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "INIT");
    EXPECT_EQ(p.presetStore->getCurrent().displayName, "Night Drift");
    EXPECT_EQ(f.parameter(mainVolume).getValue(), 0.25f);
}

// The processor's legacy size reaches its preset store: of the headerless user presets, the store
// lists only the one of exactly that size and hands it out whole. The framework base keeps the
// large size of a product that does not choose one.
TEST(VamelAudioProcessorTest, LegacySizeIsTheOnlyHeaderlessPresetSizeItsStoreLists)
{
    // The smallest concrete processor: it states no legacy size, so its store shows what the base
    // class uses by itself.
    struct Bare : VellumAudioProcessor
    {
        // Member initialisers run before this body, so extension and groupId already hold their
        // text when initialise is called, although they are declared further down. Calling it here
        // also lets virtual calls reach Bare's overrides.
        Bare() { initialise(); }
        void prepareToPlay(double, int) override {}
        void releaseResources() override {}
        void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        // Returned by reference, hence a member string that lives as long as the processor and not
        // a temporary.
        const juce::String& getPresetFileExtension() const override { return extension; }
        const juce::String& getApplicationGroupId() const override { return groupId; }
        juce::String extension { "vamelpreset" };
        juce::String groupId { "group.test" };
    };

    // Declared before both processors, so JUCE and the data folder outlive them.
    juce::ScopedJuceInitialiser_GUI juce;
    vamel::testing::TempDataFolder data;
    // Headerless blocks: bytes 1, 2, 3... so that none starts with the manufacturer code.
    const auto headerless = [](int size)
    {
        juce::MemoryBlock block((size_t) size);
        // The values run from 1 to 200 and start again, so no byte is 0: index 199 gives 200 and
        // index 200 gives 1.
        for (int i = 0; i < size; ++i)
            block[i] = (char) (1 + i % 200);
        return block;
    };
    // One size below and one above each of 36 and 4919, so a comparison that is off by one or
    // accepts "at least" would list an extra name. The file name is the size, which lets the check
    // below rebuild the expected bytes.
    for (const int size : { 35, 36, 37, 4918, 4919, 4920 })
        data.writeFile("User Presets/" + juce::String(size) + ".vamelpreset", headerless(size));

    const auto listedAndWhole = [&](VellumAudioProcessor& processor)
    {
        const PresetStore& store = *processor.presetStore;
        const int bank = store.findUserBank();
        juce::StringArray names;
        for (const auto& preset : store.getPresets(bank))
        {
            names.add(preset.displayName);
            const auto payload = store.loadPresetData(bank, preset.presetIndex);
            // The name "36" turns back into headerless(36), so a payload that was cut or padded
            // fails. The null test comes first because the comparison dereferences the pointer.
            EXPECT_TRUE(payload != nullptr && *payload == headerless(preset.displayName.getIntValue()))
                << preset.displayName;
        }
        return names;
    };

    // Both processors look at the same six files, so the difference between the two lists comes
    // from the processor alone.
    Bare bare;
    EXPECT_EQ(listedAndWhole(bare), juce::StringArray("4919"));
    VamelAudioProcessor product;
    EXPECT_EQ(listedAndWhole(product), juce::StringArray("36"));
}

TEST(VamelAudioProcessorTest, AcceptsOnlyLayoutsWhoseFirstOutputIsStereo)
{
    ProcessorFixture f;
    juce::AudioProcessor::BusesLayout layout;
    // With no output bus at all the answer must be a plain false.
    EXPECT_FALSE(f.processor->isBusesLayoutSupported(layout));
    layout.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_FALSE(f.processor->isBusesLayoutSupported(layout));
    // Replaces the mono bus in place, so stereo becomes the first output. The input bus and the
    // second output added next must not change the answer.
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    layout.inputBuses.add(juce::AudioChannelSet::create5point1());
    EXPECT_TRUE(f.processor->isBusesLayoutSupported(layout));
    layout.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_TRUE(f.processor->isBusesLayoutSupported(layout));
}

// A host may lay out more output channels than the stereo pair the processor fills: they come back
// silent, whatever the buffer held, and the pair is what a stereo buffer would have received.
TEST(VamelAudioProcessorTest, OutputChannelsBeyondTheStereoPairComeBackSilent)
{
    const int n = 256;
    ProcessorFixture stereo(48000.0, n);
    // Rendered by a processor of its own, so both start from the same state and the note falls on
    // the same sample.
    const auto reference = stereo.render(n, { { 0, noteOn(60) } });
    // Without sound in the reference, the comparison below would pass on two silent buffers.
    ASSERT_GT(vamel::testing::peakMagnitude(reference.left, 0, (std::size_t) n), 0.0);

    ProcessorFixture f(48000.0, n);
    juce::AudioBuffer<float> buffer(4, n);
    // Even samples hold NaN and odd ones 1000 plus the channel number, so channel 3 alternates NaN
    // and 1003. Old content that is mixed in or scaled, even by 0, would still show as NaN; only
    // overwriting or clearing removes it.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample(c, i, i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1000.0f + (float) c);
    juce::MidiBuffer midi;
    midi.addEvent(noteOn(60), 0);
    {
        // processBlock is called directly here, so the test takes the callback lock itself, as a
        // host wrapper does around the call.
        const juce::ScopedLock lock(f.processor->getCallbackLock());
        f.processor->processBlock(buffer, midi);
    }

    // Mismatches are counted, so a failure prints one number and not hundreds of lines. A leftover
    // NaN is counted too, since NaN compares unequal to everything.
    int pairDiffers = 0, extraNotSilent = 0;
    for (int i = 0; i < n; ++i)
    {
        pairDiffers += buffer.getSample(0, i) != (float) reference.left[(std::size_t) i];
        pairDiffers += buffer.getSample(1, i) != (float) reference.right[(std::size_t) i];
        extraNotSilent += buffer.getSample(2, i) != 0.0f;
        extraNotSilent += buffer.getSample(3, i) != 0.0f;
    }
    EXPECT_EQ(pairDiffers, 0);
    EXPECT_EQ(extraNotSilent, 0);
}

TEST(VamelAudioProcessorTest, ANoteSoundsAtItsPitchOnBothSidesAfterSilence)
{
    ProcessorFixture f(48000.0, 256);
    const auto out = f.render(48000, { { 4800, noteOn(69) } });
    EXPECT_LT(vamel::testing::peakMagnitude(out.left, 0, 4800), 1e-6);
    EXPECT_TRUE(vamel::testing::allFinite(out.left));
    const double level = vamel::testing::rms(out.left, 6000, 24000);
    EXPECT_GT(level, 0.01);
    EXPECT_GT(vamel::testing::rms(out.right, 6000, 24000), 0.01);
    // The window opens 4800 samples after the note, past its onset. At 48000 Hz a lag of 109
    // samples means 440.4 Hz and 110 means 436.4 Hz, so the 2 Hz tolerance rejects an estimate one
    // whole sample off.
    const double pitch = vamel::testing::autocorrelationFrequency(out.left, 9600, 19200, 48000.0, 200.0, 1000.0);
    EXPECT_NEAR(pitch, 440.0, 2.0);
}

TEST(VamelAudioProcessorTest, MainVolumeZeroIsExactSilence)
{
    ProcessorFixture f;
    f.parameter(mainVolume).setValue(0.0f);
    f.render(512); // the ramp reaches 0 by the end of the first block
    const auto out = f.render(9600, { { 0, noteOn(60) }, { 10, noteOn(64) } });
    // Compared with exactly 0.0: a ramp that only came close to zero would leave a small residue
    // here.
    EXPECT_EQ(vamel::testing::peakMagnitude(out.left, 0, out.left.size()), 0.0);
    EXPECT_EQ(vamel::testing::peakMagnitude(out.right, 0, out.right.size()), 0.0);
}

TEST(VamelAudioProcessorTest, MappedControllerSetsItsParameterAtOnceAndTellsTheHost)
{
    ProcessorFixture f;
    ParameterLog log;
    f.parameter(mainVolume).addListener(&log);
    f.parameter(air).addListener(&log);
    // Controller 7 arrives on channel 3 and still moves the volume, so the MIDI channel plays no
    // part. Of the four messages only 7 and 91 belong to parameters; 64 and 1 must leave the log
    // alone.
    f.render(256, { { 10, juce::MidiMessage::controllerEvent(3, 7, 127) },
                    { 20, juce::MidiMessage::controllerEvent(1, 91, 0) },
                    { 30, juce::MidiMessage::controllerEvent(1, 64, 127) },
                    { 40, juce::MidiMessage::controllerEvent(1, 1, 90) } });
    ASSERT_EQ(log.changes.size(), 2u);
    // The data byte is divided by 127: 127 gives 1.0 for index 0 and 0 gives 0.0 for index 5.
    EXPECT_EQ(log.changes[0], std::make_pair(0, 1.0f));
    EXPECT_EQ(log.changes[1], std::make_pair(5, 0.0f));
    EXPECT_EQ(f.parameter(mainVolume).getValue(), 1.0f);
    // The channel follows from the next block on.
    EXPECT_NE(f.processor->getChannel().getParameterTarget(mainVolume), 1.0f);
    f.render(256);
    EXPECT_EQ(f.processor->getChannel().getParameterTarget(mainVolume), 1.0f);
    // The target is the 0..1 setting, the current value the mapped one the ramp moves: 1.0 becomes
    // 1.5 once the ramp is over.
    EXPECT_FLOAT_EQ(f.processor->getChannel().getParameterCurrentValue(mainVolume).f, 1.5f);
    EXPECT_GE(f.processor->getChannel().getSustainPedal(), 1.0f); // 64 reached the channel as the pedal
    f.parameter(mainVolume).removeListener(&log);
    f.parameter(air).removeListener(&log);
}

TEST(VamelAudioProcessorTest, ControllerWithADataByteAbove127MovesNoParameter)
{
    ProcessorFixture f;
    ParameterLog log;
    f.parameter(air).addListener(&log);
    juce::MidiBuffer midi;
    // Built from raw bytes because controllerEvent keeps its value within seven bits. 0xC0 is 192,
    // which divided by 127 would give about 1.51, outside the parameter's range.
    const juce::uint8 bad[] = { 0xB0, 91, 0xC0 };
    midi.addEvent(bad, 3, 0);
    juce::AudioBuffer<float> buffer(2, 64);
    f.processor->processBlock(buffer, midi);
    EXPECT_TRUE(log.changes.empty());
    EXPECT_EQ(f.parameter(air).getValue(), 0.3f);
    f.parameter(air).removeListener(&log);
}

TEST(VamelAudioProcessorTest, OneByteAndSysexMessagesReachNothing)
{
    ProcessorFixture f;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::midiClock(), 0);
    // createSysExMessage adds the start and end bytes, so this event is six bytes long and the
    // clock is one: neither has the length of a note or controller message.
    const juce::uint8 sysex[] = { 0x7E, 0x7F, 0x09, 0x01 };
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, 4), 1);
    juce::AudioBuffer<float> buffer(2, 64);
    f.processor->processBlock(buffer, midi);
    EXPECT_EQ(f.processor->getChannel().getPlayCount(), 0);
    EXPECT_EQ(f.processor->getChannel().getPendingCount(), 0);
}

TEST(VamelAudioProcessorTest, MonoBufferGetsTheLeftSideAndRightPeakFollowsLeft)
{
    ProcessorFixture f;
    juce::AudioBuffer<float> buffer(1, 4096);
    juce::MidiBuffer midi;
    midi.addEvent(noteOn(60), 0);
    f.processor->processBlock(buffer, midi);
    const float left = f.processor->peakLeft.load();
    // A peak above 0 keeps the equality below from holding merely because both sides are 0.
    EXPECT_GT(left, 0.0f);
    EXPECT_EQ(f.processor->peakRight.load(), left);
    EXPECT_EQ(left, buffer.getMagnitude(0, 0, 4096));
}

TEST(VamelAudioProcessorTest, PeaksTrackEachSideUntilTheEditorZeroesThem)
{
    ProcessorFixture f;
    const auto out = f.render(4096, { { 0, noteOn(72) } });
    // exchange reads and clears in one atomic step, so a peak raised between a separate load and
    // store could not be lost.
    const float left = f.processor->peakLeft.exchange(0.0f);
    EXPECT_FLOAT_EQ(left, (float) vamel::testing::peakMagnitude(out.left, 0, out.left.size()));
    EXPECT_FLOAT_EQ(f.processor->peakRight.load(), (float) vamel::testing::peakMagnitude(out.right, 0, 4096));
    f.processor->peakRight.store(0.0f);
    f.parameter(mainVolume).setValue(0.0f);
    // These samples still carry the ramp down to 0 and can raise the peak, so the left peak is
    // cleared after them and only the silent render that follows is judged.
    f.render(512);
    f.processor->peakLeft.store(0.0f);
    f.render(512);
    EXPECT_EQ(f.processor->peakLeft.load(), 0.0f);
}

TEST(VamelAudioProcessorTest, APeakRisesOnlyToALargerValue)
{
    struct Case
    {
        float current, value, expected;
    };
    // Covers a smaller, an equal and a larger value. 1.5 over 0.25 gives 1.5, so peaks above full
    // scale are kept and not clipped to 1.
    const Case cases[] = { { 0.0f, 0.5f, 0.5f },  { 0.5f, 0.25f, 0.5f }, { 0.5f, 0.5f, 0.5f },
                           { 0.25f, 1.5f, 1.5f }, { 0.0f, 0.0f, 0.0f },  { 2.0f, 0.0f, 2.0f } };
    for (const Case& c : cases)
    {
        std::atomic<float> peak { c.current };
        // The returned value is the peak after the call, not the one before: 0.5 raised with 0.25
        // returns 0.5.
        EXPECT_EQ(VellumAudioProcessor::raisePeak(peak, c.value), c.expected)
            << c.current << " raised with " << c.value;
        EXPECT_EQ(peak.load(), c.expected) << c.current << " raised with " << c.value;
    }
}

TEST(VamelAudioProcessorTest, AfterStereoBlocksAMonoBlockLeavesTheRightPeakEqualToTheLeft)
{
    // The right peak starts once above the left and once below. Merely raising it would pass the
    // low case but leave 10.0 standing in the other.
    for (const bool louderRight : { false, true })
    {
        ProcessorFixture f;
        f.render(2048, { { 0, noteOn(60) } });
        // Stereo blocks left the two peaks apart.
        f.processor->peakRight.store(louderRight ? 10.0f : 1.0e-6f);
        const float leftBefore = f.processor->peakLeft.load();

        juce::AudioBuffer<float> mono(1, 256);
        juce::MidiBuffer midi;
        f.processor->processBlock(mono, midi);
        const float expected = std::max(leftBefore, mono.getMagnitude(0, 0, 256));
        EXPECT_EQ(f.processor->peakLeft.load(), expected) << louderRight;
        EXPECT_EQ(f.processor->peakRight.load(), expected) << louderRight;

        // A block of no samples changes neither.
        f.processor->peakRight.store(3.0f);
        juce::AudioBuffer<float> empty(1, 0);
        f.processor->processBlock(empty, midi);
        EXPECT_EQ(f.processor->peakRight.load(), 3.0f);
        EXPECT_EQ(f.processor->peakLeft.load(), expected);
    }
}

TEST(VamelAudioProcessorTest, EachBlockRaisesThePeaksByItsOwnLoudestSampleOnly)
{
    ProcessorFixture f;
    // Leaves the note ringing, so the 256 samples rendered later carry sound without a new event.
    f.render(4096, { { 0, noteOn(72) } });
    // A peak above anything the block plays stays; one below is raised to the block's own.
    f.processor->peakLeft.store(100.0f);
    f.processor->peakRight.store(1.0e-6f);
    const auto out = f.render(256);
    EXPECT_EQ(f.processor->peakLeft.load(), 100.0f);
    EXPECT_EQ(f.processor->peakRight.load(), (float) vamel::testing::peakMagnitude(out.right, 0, out.right.size()));
    EXPECT_GT(f.processor->peakRight.load(), 1.0e-6f);
}

TEST(VamelAudioProcessorTest, EventsBeyondTheBlockStillPlayAndAnEmptyBlockKeepsThem)
{
    ProcessorFixture f;
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    midi.addEvent(noteOn(60), 0);
    // There is no sample to play the note on, so it has to wait in the processor; the next block
    // gets a different MIDI buffer.
    f.processor->processBlock(empty, midi);

    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer late;
    late.addEvent(juce::MidiMessage::noteOff(1, 60), 500); // past the block's end: a lost note-off
    f.processor->processBlock(buffer, late);               // plays the note-on kept from the empty block
    EXPECT_GT(buffer.getMagnitude(0, 0, 128), 0.0f);
    // The clamped note-off released the voice: after its release the instrument is silent again.
    const auto tail = f.render(48000);
    // The first 24000 samples are left to the release. A note-off dropped for lying at 500 in a
    // 128-sample block would leave the voice held.
    EXPECT_LT(vamel::testing::peakMagnitude(tail.left, 24000, 48000), 1e-4);
}

TEST(VamelAudioProcessorTest, RampsUseTheChannelRateBeforeTheHostSetsOne)
{
    juce::ScopedJuceInitialiser_GUI juce;
    vamel::testing::TempDataFolder folder;
    VamelAudioProcessor p;
    // prepareToPlay has not been called, so the host rate is 0 and a ramp time divided by it would
    // be infinite.
    ASSERT_EQ(p.getSampleRate(), 0.0);
    p.getParameters()[mainVolume]->setValue(1.0f);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    // An infinite ramp time would leave the value where it was for good.
    EXPECT_NEAR(p.getChannel().getParameterCurrentValue(mainVolume).f, 1.5f, 1e-5f);
}

TEST(VamelAudioProcessorTest, BlockRunsWithFlushToZeroAndRestoresTheCallersMode)
{
    using namespace vamel::testing;
    if (! flushToZeroKnown)
        GTEST_SKIP() << "no flush-to-zero control is known for this processor: nothing is flushed";
    ProcessorFixture f;
    // Read after the fixture is built, so only the render lies between the two readings being
    // compared.
    const auto before = readFloatMode();
    // Flushing is switched off first, so a block that turned it on and left it on would be
    // noticed.
    writeFloatMode(before & ~flushToZeroBits);
    const auto callers = readFloatMode();
    ASSERT_EQ(callers & flushToZeroBits, 0u);
    f.render(256, { { 0, noteOn(60) } });
    EXPECT_EQ(readFloatMode(), callers);
    // The mode belongs to the thread, so it is put back for the tests that run after this one.
    writeFloatMode(before);
}
