/*
 * Tests one electric-piano voice by rendering it frame by frame, checking its envelope timing, its
 * parameter reads and its two tremolo outputs. A small channel stands behind the voices: it
 * supplies the parameter values they read, logs those reads and can replace a value with one
 * chosen by the test. Most tests build voices outside the channel's pool, set frequency and
 * velocity, call noteOn and collect the output themselves. The last test goes through MIDI
 * messages, the event queue and the pool instead. Sample comparisons are exact, so two voices
 * given the same inputs must stay identical to the bit.
 */
#include "engine/RhodesVoice.h"

#include "engine/SynthChannel.h"

#include "support/SignalAnalysis.h"
#include "support/StkTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
using vamel::ParameterValue;
using vamel::RhodesVoice;
using vamel::testing::useSampleRate;

// Goes to the channel and to useSampleRate alike; the frame counts in the tests assume it, for
// example 4410 frames for 0.1 s.
constexpr double fs = 44100.0;

// The tests drive the channel from a single thread, so its lock callback has nothing to guard.
void noLock(bool, void*) {}

// A channel with the product's parameter table and RhodesVoices. A test may serve any plain value
// for a parameter (even outside its range); the voices' reads are logged.
class VoiceTestChannel : public vamel::SynthBase::Channel
{
public:
    // With the default of 0 voices the pool is empty and the channel acts as a parameter source
    // for voices that a test builds itself. Tests that send notes through the channel need a count
    // above 0.
    explicit VoiceTestChannel(int numVoices = 0) : Channel(&noLock, nullptr, fs)
    {
        std::vector<vamel::SynthBase::Voice*> list;
        for (int i = 0; i < numVoices; ++i)
            list.push_back(new RhodesVoice(this));
        initialise(list);
    }

    // The value stays in force until the next call for the same index. It bypasses the channel's
    // own parameter state, so the next read gets it whole.
    void serve(int index, float plain) { served[index] = plain; }

    // The index is logged before the source is chosen, so replaced values show up in the log too.
    // The index is not checked and must lie below numParameters.
    ParameterValue getParameterCurrentValue(int index) override
    {
        reads.push_back(index);
        if (served[index].has_value())
            return ParameterValue::ofFloat(*served[index]);
        return Channel::getParameterCurrentValue(index);
    }

    // The note number indexes the frequency table unchecked. The frequency travels as the event's
    // value, 440 for note 69, and handleEvent copies it into the voice.
    void noteOn(int, int note, float velocity, int offset, bool locked) override
    {
        queueEvent({ vamel::ChannelEventType::NoteOn, offset, note, vamel::noteFrequencyTable[note], velocity },
                   locked);
    }
    void noteOff(int, int note, float velocity, int offset, bool locked) override
    {
        queueEvent({ vamel::ChannelEventType::NoteOff, offset, note, vamel::noteFrequencyTable[note], velocity },
                   locked);
    }
    void pitchBend(int, float, int, bool) override {}
    void controlChange(int, int, float, int, bool) override {}

    int getNumParameters() override { return vamel::numParameters; }
    vamel::ParameterInfo getParameterInfo(int index) override { return vamel::getParameterTableInfo(index); }
    void parameterChanged(int, ParameterValue) override {}

    // Turns a queued event into calls on a pool voice. Events other than note-on and note-off are
    // taken as a pedal position.
    void handleEvent(const vamel::ChannelEvent& e) override
    {
        if (e.type == vamel::ChannelEventType::NoteOn)
        {
            vamel::SynthBase::Voice* v = allocateVoice(e.note);
            // Allocation can yield no voice, or one that is already active. Both are skipped, so a
            // note that is still held is not restarted.
            if (v != nullptr && ! v->isActive())
            {
                // The voice may have played another note before, so both values are replaced
                // before noteOn starts the new one.
                v->setNoteParameter(0, static_cast<float>(e.value));
                v->setNoteParameter(1, static_cast<float>(e.velocity));
                v->noteOn();
            }
        }
        else if (e.type == vamel::ChannelEventType::NoteOff)
        {
            // With no voice to let go, the event has no effect. A released voice keeps its place
            // in the active list until its release has been rendered.
            if (vamel::SynthBase::Voice* v = releaseVoiceForNote(e.note))
                v->noteOff();
        }
        else
        {
            setSustainPedal(static_cast<float>(e.value));
        }
    }

    // An empty entry lets the read fall through to the channel's own value.
    std::optional<float> served[vamel::numParameters];
    std::vector<int> reads;
};

struct Frames
{
    std::vector<double> left, right;
    int finishedAt = -1; // first frame that reported finished
};

// Rendering goes on after the voice reports its end, so the vectors hold count samples in either
// case. finishedAt counts from the start of this call, not from the note-on.
Frames render(RhodesVoice& voice, int count)
{
    Frames f;
    for (int i = 0; i < count; ++i)
    {
        float out[2] = { 0.0f, 0.0f };
        const bool finished = voice.render(2, out);
        f.left.push_back(out[0]);
        f.right.push_back(out[1]);
        if (finished && f.finishedAt < 0)
            f.finishedAt = i;
    }
    return f;
}

// Does for a voice outside the pool what handleEvent does for a pool voice, in the same order.
void start(RhodesVoice& voice, float frequency, float velocity)
{
    voice.setNoteParameter(0, frequency);
    voice.setNoteParameter(1, velocity);
    voice.noteOn();
}

TEST(RhodesVoiceTest, NewVoiceIsClosedAndFinishesSilentlyAtItsFirstFrame)
{
    useSampleRate(fs);
    VoiceTestChannel channel;
    RhodesVoice voice(&channel);

    EXPECT_FALSE(voice.isActive());
    EXPECT_EQ(voice.getNoteParameter(0), 400.0f);
    EXPECT_EQ(voice.getNoteParameter(1), 0.0f);

    float out[2] = { 7.0f, 7.0f };
    EXPECT_TRUE(voice.render(2, out));
    EXPECT_EQ(out[0], 0.0f); // written, not added
    EXPECT_EQ(out[1], 0.0f);
}

TEST(RhodesVoiceTest, NoteParametersAreFrequencyAndVelocityOnly)
{
    useSampleRate(fs);
    VoiceTestChannel channel;
    RhodesVoice voice(&channel);

    voice.setNoteParameter(0, 261.62557f);
    voice.setNoteParameter(1, 0.5f);
    EXPECT_EQ(voice.getNoteParameter(0), 261.62557f);
    EXPECT_EQ(voice.getNoteParameter(1), 0.5f);

    // Indexes other than 0 and 1 are ignored on writing and read back as 0.
    voice.setNoteParameter(5, 9.0f);
    voice.setNoteParameter(-1, 9.0f);
    voice.setParameter(2, 9.0f);
    EXPECT_EQ(voice.getNoteParameter(0), 261.62557f);
    EXPECT_EQ(voice.getNoteParameter(1), 0.5f);
    EXPECT_EQ(voice.getNoteParameter(2), 0.0f);
    EXPECT_EQ(voice.getNoteParameter(-1), 0.0f);

    // setParameter reaches the same two values as setNoteParameter.
    voice.setParameter(0, 100.0f);
    voice.setParameter(1, 0.25f);
    EXPECT_EQ(voice.getNoteParameter(0), 100.0f);
    EXPECT_EQ(voice.getNoteParameter(1), 0.25f);
}

TEST(RhodesVoiceTest, IsSustainedWhileThePedalIsAtHalfOrMore)
{
    useSampleRate(fs);
    VoiceTestChannel channel;
    RhodesVoice voice(&channel);
    for (const auto& [pedal, sustained] :
         { std::pair { 0.5f, true }, std::pair { 0.49f, false }, std::pair { 1.0f, true }, std::pair { 0.0f, false } })
    {
        channel.setSustainPedal(pedal);
        EXPECT_EQ(voice.isSustained(), sustained) << pedal;
    }
}

// 1764 frames are 0.04 s at 44100 Hz, with one frame of leeway either way. Three pitches and
// velocities share the bounds, so the release time must not depend on the note.
TEST(RhodesVoiceTest, FinishesAbout1764FramesAfterNoteOff)
{
    useSampleRate(fs);
    for (const auto& [frequency, velocity] :
         { std::pair { 440.0f, 0.8f }, std::pair { 110.0f, 0.1f }, std::pair { 2093.0f, 1.0f } })
    {
        VoiceTestChannel channel;
        RhodesVoice voice(&channel);
        start(voice, frequency, velocity);
        EXPECT_TRUE(voice.isActive());

        const Frames held = render(voice, 4410);
        EXPECT_EQ(held.finishedAt, -1) << frequency;
        EXPECT_GT(vamel::testing::rms(held.left, 0, 4410), 1e-3) << frequency;

        voice.noteOff();
        EXPECT_FALSE(voice.isActive());
        const Frames released = render(voice, 3000);
        EXPECT_GE(released.finishedAt, 1763) << frequency;
        EXPECT_LE(released.finishedAt, 1765) << frequency;
        // Still sounding until the release ends; the level falls on the way.
        const int end = released.finishedAt;
        EXPECT_GT(vamel::testing::peakMagnitude(released.left, static_cast<std::size_t>(end - 100),
                                                static_cast<std::size_t>(end)),
                  0.0);
        // Both windows end before frame 1763, so the drop comes from the falling release and not
        // from silence after it.
        EXPECT_LT(vamel::testing::rms(released.left, 1200, 1700), vamel::testing::rms(released.left, 0, 500) * 0.2);
    }
}

TEST(RhodesVoiceTest, HeldNotePastItsDecayIsSilentButNotFinishedUntilNoteOff)
{
    useSampleRate(fs);
    VoiceTestChannel channel;
    channel.setPlainParameterImmediately(vamel::sustainLength, ParameterValue::ofFloat(2.0f));
    RhodesVoice voice(&channel);
    start(voice, 440.0f, 1.0f);

    // Decay 2 / 1.44 s: silent from about 1.39 s on.
    const Frames held = render(voice, static_cast<int>(fs * 2.0));
    // Reaching level zero does not finish a held voice; it takes a note-off to do that.
    EXPECT_EQ(held.finishedAt, -1);
    EXPECT_TRUE(voice.isActive());
    const long lastSound = vamel::testing::lastNonZeroIndex(held.left);
    // 2 / 1.44 is about 1.389 s, or frame 61250; the bounds are about frames 60858 and 61740.
    EXPECT_GT(lastSound, static_cast<long>(fs * 1.38));
    EXPECT_LT(lastSound, static_cast<long>(fs * 1.40));
    // Both sides carry the same note under their own tremolo, so they fall silent on the same
    // frame.
    EXPECT_EQ(vamel::testing::lastNonZeroIndex(held.right), lastSound);

    // The carrier rests at 0, so its release ends at the first tick.
    voice.noteOff();
    float out[2] = { 7.0f, 7.0f };
    EXPECT_TRUE(voice.render(2, out));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST(RhodesVoiceTest, ReadsSustainLengthAtNoteOnAndTheWobblesEveryFrameInOrder)
{
    useSampleRate(fs);
    VoiceTestChannel channel;
    RhodesVoice voice(&channel);

    channel.reads.clear();
    start(voice, 440.0f, 0.5f);
    EXPECT_EQ(channel.reads, std::vector<int>({ vamel::sustainLength }));

    // Clearing the log again separates the reads made while rendering from the one made at
    // note-on.
    channel.reads.clear();
    render(voice, 3);
    EXPECT_EQ(channel.reads, std::vector<int>({ 2, 1, 3, 2, 1, 3, 2, 1, 3 }));
}

// Replaced values belong to a channel, so each voice gets its own: one keeps 11 as the control,
// the other is changed after its note has started.
TEST(RhodesVoiceTest, SustainLengthChangeReachesOnlyTheNextNote)
{
    useSampleRate(fs);
    VoiceTestChannel steady;
    VoiceTestChannel changing;
    steady.serve(vamel::sustainLength, 11.0f);
    changing.serve(vamel::sustainLength, 11.0f);
    RhodesVoice a(&steady);
    RhodesVoice b(&changing);

    start(a, 440.0f, 1.0f);
    start(b, 440.0f, 1.0f);
    changing.serve(vamel::sustainLength, 2.0f);

    // The sounding note keeps its decay of 11 / 1.44 s, past the 1.39 s that 2 would give.
    const Frames x = render(a, static_cast<int>(fs * 1.6));
    const Frames y = render(b, static_cast<int>(fs * 1.6));
    EXPECT_EQ(x.left, y.left);
    EXPECT_EQ(x.right, y.right);
    // Equal output alone would also pass if both notes had died early, so the tail must still
    // sound.
    EXPECT_GT(vamel::testing::rms(y.left, static_cast<std::size_t>(fs * 1.5), static_cast<std::size_t>(fs * 1.6)),
              1e-3);

    a.noteOff();
    b.noteOff();
    // 2000 frames exceed the release of about 1764, so both voices have ended before they are
    // started again.
    ASSERT_GE(render(a, 2000).finishedAt, 0);
    ASSERT_GE(render(b, 2000).finishedAt, 0);

    // The next note takes the new value.
    start(a, 440.0f, 1.0f);
    start(b, 440.0f, 1.0f);
    const Frames p = render(a, static_cast<int>(fs * 1.6));
    const Frames q = render(b, static_cast<int>(fs * 1.6));
    const long lastSound = vamel::testing::lastNonZeroIndex(q.left);
    EXPECT_GT(lastSound, static_cast<long>(fs * 1.38));
    EXPECT_LT(lastSound, static_cast<long>(fs * 1.40));
    // The control voice still sounds here, which ties the other's early silence to the new value.
    EXPECT_GT(vamel::testing::rms(p.left, static_cast<std::size_t>(fs * 1.5), static_cast<std::size_t>(fs * 1.6)),
              1e-3);
}

TEST(RhodesVoiceTest, WobbleChangesActOnTheSoundingNoteAtTheNextFrame)
{
    useSampleRate(fs);
    struct Case
    {
        int parameter;
        float value;
        bool leftNow, rightNow; // which channels change on the frame of the change
        bool leftNext;          // whether the left one changes on the frame after
    };
    const Case cases[] = {
        { vamel::wobbleAmplitude, 1.5f, true, true, true },
        // The left tremolo reads its position before its step, so a new speed shows on the right first.
        { vamel::wobbleSpeed, 5.0f, false, true, true },
        // The offset moves the right-hand tremolo only.
        { vamel::wobblePhaseOffset, 0.1f, false, true, false },
    };
    for (const Case& c : cases)
    {
        VoiceTestChannel steady;
        VoiceTestChannel changing;
        RhodesVoice a(&steady);
        RhodesVoice b(&changing);
        start(a, 330.0f, 0.9f);
        start(b, 330.0f, 0.9f);

        const Frames before1 = render(a, 1000);
        const Frames before2 = render(b, 1000);
        // Both voices must be in the same state before the change, or the differences below would
        // prove nothing.
        ASSERT_EQ(before1.left, before2.left);
        ASSERT_EQ(before1.right, before2.right);

        changing.serve(c.parameter, c.value);
        const Frames x = render(a, 2);
        const Frames y = render(b, 2);
        EXPECT_EQ(x.left[0] != y.left[0], c.leftNow) << c.parameter;
        EXPECT_EQ(x.right[0] != y.right[0], c.rightNow) << c.parameter;
        EXPECT_EQ(x.left[1] != y.left[1], c.leftNext) << c.parameter;
        // The right side differs on the second frame in all three cases, so the table has no
        // column for it.
        EXPECT_NE(x.right[1], y.right[1]) << c.parameter;
    }
}

TEST(RhodesVoiceTest, MonoRenderComputesChannelZeroOnly)
{
    useSampleRate(fs);
    VoiceTestChannel channel;
    // Zero depth takes the tremolo out of both sides, which makes the second channel comparable
    // with the first.
    channel.serve(vamel::wobbleAmplitude, 0.0f);
    RhodesVoice mono(&channel);
    RhodesVoice stereo(&channel);
    start(mono, 523.25f, 0.7f);
    start(stereo, 523.25f, 0.7f);

    for (int i = 0; i < 5000; ++i)
    {
        // The -9 marks the second slot, so a mono render that wrote there would be noticed.
        float one[2] = { 0.0f, -9.0f };
        float two[2] = { 0.0f, 0.0f };
        mono.render(1, one);
        stereo.render(2, two);
        ASSERT_EQ(one[0], two[0]) << i;
        ASSERT_EQ(one[1], -9.0f) << i;
        // Without tremolo depth the second channel is the first one's sample.
        ASSERT_EQ(two[1], two[0]) << i;
    }
}

TEST(RhodesVoiceTest, ChannelFreesTheVoiceOnceItsReleaseEnds)
{
    useSampleRate(fs);
    VoiceTestChannel channel(2);
    auto activeCount = [&channel]
    {
        int n = 0;
        for (auto* v = channel.getVoicePool().activeHead; v != nullptr; v = v->next)
            ++n;
        return n;
    };

    // Note 69 at full velocity is queued at offset 0 and takes effect when the first block
    // renders.
    channel.handleMidiMessage(0x90, 69, 127, 0, false);
    std::vector<double> left;
    auto renderBlock = [&](int frames)
    {
        channel.beginBlock(0, frames);
        for (int i = 0; i < frames; ++i)
        {
            float frame[2] = { 0.0f, 0.0f };
            channel.renderFrame(i, frame);
            left.push_back(frame[0]);
        }
    };
    renderBlock(4410);
    EXPECT_EQ(activeCount(), 1);
    EXPECT_GT(vamel::testing::rms(left, 0, left.size()), 1e-3);
    // The first 500 frames are left out to keep the attack from disturbing the pitch estimate.
    const auto expected = vamel::testing::autocorrelationFrequency(left, 500, 4410, fs, 100.0, 2000.0);
    EXPECT_NEAR(expected, 440.0, 0.5);

    channel.handleMidiMessage(0x80, 69, 0, 0, false);
    // 1700 frames fall short of the release of about 1764, so the voice is still active; the next
    // 100 pass its end and it leaves the active list.
    renderBlock(1700);
    EXPECT_EQ(activeCount(), 1);
    renderBlock(100);
    EXPECT_EQ(activeCount(), 0);
    EXPECT_TRUE(vamel::testing::allFinite(left));
}
} // namespace
