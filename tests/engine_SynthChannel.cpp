/*
 * Checks how a channel turns raw MIDI bytes and timed events into calls at exact frames, and how
 * its parameters ramp and report. The tests read what a FakeChannel recorded: midiCalls holds
 * decoded messages, dispatched holds played events with their frame, and changes holds parameter
 * reports. Queued events stay pending until beginBlock moves them to the play list, and rendering
 * the frames then plays them. renderBlock does both steps, while tests that need to look between
 * them call beginBlock and renderFrame themselves.
 */
#include "support/FakeChannel.h"

#include <gtest/gtest.h>

using namespace vamel;
using vamel::testing::FakeChannel;
using vamel::testing::LockCounter;
using vamel::testing::MidiCall;

TEST(SynthChannelTest, MidiMessagesDecodeToChannelCalls)
{
    struct Case
    {
        std::uint8_t status, data1, data2;
        MidiCall::Kind kind;
        int midiChannel, number;
        float value;
    };
    // The low four bits of the status give the channel, so 0x93 is a note-on for channel 3. A
    // note-on with velocity 0 must come out as a NoteOff with value 1.0, not 0. Pitch bend joins
    // its bytes as data1 + 128 * data2 and maps 0..16383 to -1..1, so bytes 0 and 64 make 8192.
    const Case cases[] = {
        { 0x80, 60, 64, MidiCall::NoteOff, 0, 60, 64.0f / 127.0f },
        { 0x93, 61, 127, MidiCall::NoteOn, 3, 61, 1.0f },
        { 0x9F, 62, 0, MidiCall::NoteOff, 15, 62, 1.0f },
        { 0xB1, 7, 127, MidiCall::Control, 1, 7, 1.0f },
        { 0xE0, 127, 127, MidiCall::PitchBend, 0, 0, 1.0f },
        { 0xE0, 0, 0, MidiCall::PitchBend, 0, 0, -1.0f },
        { 0xE0, 0, 64, MidiCall::PitchBend, 0, 0, 8192.0f / 16383.0f * 2.0f - 1.0f },
    };
    for (const auto& c : cases)
    {
        FakeChannel channel;
        channel.handleMidiMessage(c.status, c.data1, c.data2, 5, false);
        // A fatal check, because the next line indexes the first recorded call.
        ASSERT_EQ(channel.midiCalls.size(), 1u) << std::hex << (int) c.status;
        const auto& call = channel.midiCalls[0];
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.midiChannel, c.midiChannel);
        EXPECT_EQ(call.number, c.number);
        EXPECT_EQ(call.value, c.value);
        EXPECT_EQ(call.sampleOffset, 5);
    }
    // 8192 lies just past the middle of 0..16383, so a centred wheel gives about 0.00006 instead
    // of 0.
    EXPECT_GT(8192.0f / 16383.0f * 2.0f - 1.0f, 0.0f);
}

TEST(SynthChannelTest, OtherMessagesAndDataBytesAbove127AreIgnored)
{
    FakeChannel channel;
    const std::uint8_t ignored[][3] = {
        { 0xC0, 5, 0 },   // program change
        { 0xD0, 40, 0 },  // channel pressure
        { 0xA0, 60, 30 }, // polyphonic aftertouch
        { 0xF8, 0, 0 },   // clock
        { 0x90, 0x80, 100 }, { 0x90, 60, 0xFF }, { 0xB0, 200, 1 }, { 0x80, 0xC5, 0 },
    };
    // The last four rows have a status that is decoded elsewhere but one data byte of 128 or more,
    // which must discard the whole message.
    for (const auto& m : ignored)
        channel.handleMidiMessage(m[0], m[1], m[2], 0, false);
    EXPECT_TRUE(channel.midiCalls.empty());
    EXPECT_EQ(channel.getPendingCount(), 0);
}

TEST(SynthChannelTest, QueueHoldsAtMost4096EventsAndDropsTheRest)
{
    FakeChannel channel;
    // 904 of these 5000 events find the queue full and are lost.
    for (int i = 0; i < 5000; ++i)
        channel.queueEvent({ ChannelEventType::Sustain, 0, 0, 0.0, 0.0 }, true);
    EXPECT_EQ(channel.getPendingCount(), 4096);
    // Starting the block is enough to empty the pending queue; no frame has been rendered yet.
    channel.beginBlock(0, 16);
    EXPECT_EQ(channel.getPlayCount(), 4096);
    EXPECT_EQ(channel.getPendingCount(), 0);
}

TEST(SynthChannelTest, EventsDispatchAtTheirOffsetInOffsetOrderKeepingArrivalOrder)
{
    FakeChannel channel(8);
    channel.play(64, 9);
    channel.play(60, 3);
    channel.release(60, 9);
    channel.play(62, 0);
    channel.play(67, 3);
    channel.renderBlock(16);

    ASSERT_EQ(channel.dispatched.size(), 5u);
    // Frames 3 and 9 get two events each. Arrival order breaks the tie: 60 was queued before 67,
    // and the note-on of 64 before the note-off of 60.
    const int expectedNotes[] = { 62, 60, 67, 64, 60 };
    const int expectedFrames[] = { 0, 3, 3, 9, 9 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(channel.dispatched[(std::size_t) i].event.note, expectedNotes[i]);
        EXPECT_EQ(channel.dispatched[(std::size_t) i].frame, expectedFrames[i]);
    }
    EXPECT_EQ(channel.dispatched[3].event.type, ChannelEventType::NoteOn);
    EXPECT_EQ(channel.dispatched[4].event.type, ChannelEventType::NoteOff);
}

TEST(SynthChannelTest, ManyEventsSortStablyByOffset)
{
    FakeChannel channel;
    // Offsets 0..9 in a scrambled order, each queued twice, the second copy marked by its note.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 10; ++k)
        {
            // 7 and 10 share no factor, so each round yields every offset once: 0, 7, 4, 1, 8, 5,
            // 2, 9, 6, 3.
            const int offset = (k * 7) % 10;
            channel.queueEvent({ ChannelEventType::Sustain, offset, round, 0.0, 0.0 }, true);
        }
    channel.renderBlock(10);
    ASSERT_EQ(channel.dispatched.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
    {
        // Each frame holds two events, first copy before second. Index 7, for example, must be
        // frame 3 with note 1.
        EXPECT_EQ(channel.dispatched[i].frame, (int) i / 2);
        EXPECT_EQ(channel.dispatched[i].event.note, (int) i % 2);
    }
}

TEST(SynthChannelTest, EventsOutsideTheBlockPlayAtItsEdges)
{
    FakeChannel channel;
    channel.play(60, -5);
    // 16 is the first offset past a block of 16 frames. It moves back to frame 15 and is not kept
    // for the next block, just like offset 1000.
    channel.play(62, 16);
    channel.play(64, 1000);
    channel.renderBlock(16);
    ASSERT_EQ(channel.dispatched.size(), 3u);
    EXPECT_EQ(channel.dispatched[0].frame, 0);
    EXPECT_EQ(channel.dispatched[1].frame, 15);
    EXPECT_EQ(channel.dispatched[2].frame, 15);
}

TEST(SynthChannelTest, EventsOfAnEmptyBlockWaitForTheNextBlock)
{
    FakeChannel channel;
    channel.play(60, 0);
    // With no frames there is none to play the event at, so it has to stay pending.
    channel.renderBlock(0);
    EXPECT_TRUE(channel.dispatched.empty());
    EXPECT_EQ(channel.getPendingCount(), 1);
    channel.renderBlock(4);
    ASSERT_EQ(channel.dispatched.size(), 1u);
    EXPECT_EQ(channel.dispatched[0].event.note, 60);
}

TEST(SynthChannelTest, UndispatchedEventsOfABlockAreGoneAtTheNextBlockStart)
{
    FakeChannel channel;
    channel.play(60, 3);
    // This takes the event out of the pending queue. Only frame 0 is rendered, so the event at
    // frame 3 is still unplayed when the next block start discards the play list.
    channel.beginBlock(0, 8);
    float frame[2] = {};
    channel.renderFrame(0, frame); // stop before the event's frame
    channel.renderBlock(8);
    EXPECT_TRUE(channel.dispatched.empty());
}

TEST(SynthChannelTest, LockIsTakenOnlyWhenEventsArePendingOrTheCallerHoldsNone)
{
    LockCounter lock;
    FakeChannel channel(4, &lock);
    // Nothing is pending, so the block start must not touch the lock.
    channel.renderBlock(8);
    EXPECT_EQ(lock.enters, 0);

    channel.handleMidiMessage(0x90, 60, 100, 0, true); // caller holds the lock
    EXPECT_EQ(lock.enters, 0);
    channel.handleMidiMessage(0x90, 61, 100, 0, false);
    EXPECT_EQ(lock.enters, 1);
    // Both pending notes move under a single enter.
    channel.renderBlock(8); // moving the pending events
    EXPECT_EQ(lock.enters, 2);
    EXPECT_EQ(lock.leaves, 2);
    EXPECT_EQ(lock.depth, 0);

    // Here the last argument says the caller holds the lock, yet it is entered once more.
    channel.handleMidiMessage(0xB0, 64, 127, 0, true); // the pedal always queues with the lock
    EXPECT_EQ(lock.enters, 3);
}

TEST(SynthChannelTest, SetParameterRampsOverTheBlockAndReportsAtTheNextBlockStart)
{
    FakeChannel channel;
    // Setting up the channel has already reported the defaults, which would hide the report under
    // test.
    channel.changes.clear();
    // Main Volume 0..1.5 from 0.7 to 0.1 over 10 frames.
    channel.setParameter(0, 0.1f, 10.0 / 44100.0);
    // The target changes at once, while the current value still stands at the ramp's start: 0.7 *
    // 1.5 = 1.05.
    EXPECT_FLOAT_EQ(channel.getParameterTarget(0), 0.1f);
    EXPECT_FLOAT_EQ(channel.getParameterCurrentValue(0).f, 1.05f);

    channel.beginBlock(0, 5);
    ASSERT_EQ(channel.changes.size(), 1u);
    EXPECT_EQ(channel.changes[0].first, 0);
    EXPECT_FLOAT_EQ(channel.changes[0].second, 1.05f); // the value reached so far, not the target
    for (int i = 0; i < 5; ++i)
    {
        float frame[2] = {};
        channel.renderFrame(i, frame);
    }
    // Five of ten frames lead halfway from 0.7 to 0.1, which is 0.4, or 0.6 as a plain value.
    EXPECT_NEAR(channel.getParameterCurrentValue(0).f, 1.5f * 0.4f, 1e-5f);
    // The second argument picks the ramp's present position when true and its target when false.
    EXPECT_NEAR(channel.getParameterValue(0, true), 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(channel.getParameterValue(0, false), 0.1f);
    // Five frames finish the ramp and the sixth must stay on the target, 0.1 * 1.5 = 0.15.
    channel.renderBlock(6);
    EXPECT_FLOAT_EQ(channel.getParameterCurrentValue(0).f, 0.15f);
}

TEST(SynthChannelTest, PlainParameterOperationsConvertThroughTheCurve)
{
    FakeChannel channel;
    // (6.5 - 2) / (11 - 2) = 0.5, so the middle of the plain range is the middle of the normalised
    // one.
    channel.setPlainParameterImmediately(4, ParameterValue::ofFloat(6.5f)); // Sustain Length 2..11
    EXPECT_FLOAT_EQ(channel.getParameterTarget(4), 0.5f);
    EXPECT_FLOAT_EQ(channel.getParameterCurrentValue(4).f, 6.5f);
    channel.setPlainParameter(4, ParameterValue::ofFloat(11.0f), 0.0);
    EXPECT_FLOAT_EQ(channel.getParameterTarget(4), 1.0f);
}

TEST(SynthChannelTest, PrepareWithANewRateEndsRampsButTheSameRateKeepsThem)
{
    FakeChannel channel;
    channel.setParameter(1, 1.0f, 1.0);
    channel.prepare(44100.0);
    // No frame has been rendered, so the kept ramp still stands at its start, 0.3 of the way up
    // the range.
    EXPECT_EQ(channel.getParameterCurrentValue(1).f, getParameterTableInfo(1).minimum.f + (6.0f - 0.01f) * 0.3f);
    channel.prepare(48000.0);
    EXPECT_EQ(channel.getSampleRate(), 48000.0);
    // The new rate makes the parameter jump to the ramp's target, the top of its range.
    EXPECT_FLOAT_EQ(channel.getParameterCurrentValue(1).f, 6.0f);
}

TEST(SynthChannelTest, InitialiseReportsEveryDefaultPlainValue)
{
    FakeChannel channel;
    ASSERT_EQ(channel.changes.size(), 9u);
    EXPECT_EQ(channel.changes[5].first, 5);
    EXPECT_FLOAT_EQ(channel.changes[5].second, 0.245f);
    // Reports carry plain values, not normalised ones: 7.85 in the range 2..11 is a default of
    // 0.65.
    EXPECT_FLOAT_EQ(channel.changes[4].second, 7.85f);
}

TEST(SynthChannelTest, FrameSumsTheActiveVoices)
{
    FakeChannel channel(4);
    channel.play(60);
    channel.play(64);
    const auto left = channel.renderBlock(4);
    // Each fake voice adds 1.0 per sample, and both notes must already sound in frame 0.
    EXPECT_EQ(left, (std::vector<float> { 2.0f, 2.0f, 2.0f, 2.0f }));
}
