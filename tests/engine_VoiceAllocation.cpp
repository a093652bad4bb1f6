/*
 * Checks which voice a note gets, how the key and the pedal keep it sounding, and which voice is
 * taken when none is free. Playing, releasing and pedalling only queue events, so the helpers
 * render one frame to make each take effect before the next check. A voice is active while its
 * gate is open; after that it still counts in activeCount until its release ends and it returns to
 * the free list. getNoteVoice finds the voice whose key is down, which a voice held by the pedal
 * alone no longer is.
 */
#include "support/FakeChannel.h"

#include <gtest/gtest.h>

using namespace vamel;
using vamel::testing::FakeChannel;
using vamel::testing::FakeVoice;

namespace
{
// Gives null when no key holds the note, so a caller may use the result unchecked only while the
// key is down.
FakeVoice* voiceOf(FakeChannel& channel, int note)
{
    return static_cast<FakeVoice*>(channel.getNoteVoice(note));
}

void playNow(FakeChannel& channel, int note)
{
    channel.play(note);
    channel.renderBlock(1);
}

void releaseNow(FakeChannel& channel, int note)
{
    channel.release(note);
    channel.renderBlock(1);
}

void pedalNow(FakeChannel& channel, int value)
{
    channel.pedal(value);
    channel.renderBlock(1);
}
} // namespace

TEST(VoiceAllocationTest, FirstNoteTakesTheVoiceAddedLastAndFinishedVoicesAreReusedNewestFirst)
{
    FakeChannel channel(4);
    playNow(channel, 60);
    // Ids follow the order in which the voices were added, and the free list hands out the last
    // one first: 3, then 2.
    EXPECT_EQ(voiceOf(channel, 60)->id, 3);
    EXPECT_FLOAT_EQ(voiceOf(channel, 60)->frequency, (float) noteFrequencyTable[60]);
    EXPECT_FLOAT_EQ(voiceOf(channel, 60)->velocity, 100.0f / 127.0f);
    playNow(channel, 62);
    EXPECT_EQ(voiceOf(channel, 62)->id, 2);

    releaseNow(channel, 60);
    releaseNow(channel, 62);
    channel.renderBlock(8); // both finish and return to the free list
    EXPECT_EQ(channel.activeCount(), 0);
    playNow(channel, 70);
    // Voice 2 was released after voice 3, so it lies on top of the free list.
    EXPECT_EQ(voiceOf(channel, 70)->id, 2);
}

TEST(VoiceAllocationTest, RepeatedNoteOnForAHeldNoteDoesNotRetrigger)
{
    FakeChannel channel(4);
    playNow(channel, 60);
    auto* v = voiceOf(channel, 60);
    playNow(channel, 60);
    EXPECT_EQ(voiceOf(channel, 60), v);
    // The second note-on never reached the voice, so its envelope does not start over.
    EXPECT_EQ(v->noteOns, 1);
    EXPECT_EQ(channel.activeCount(), 1);

    releaseNow(channel, 60);
    playNow(channel, 60); // the old voice is releasing: a new one sounds beside it
    EXPECT_NE(voiceOf(channel, 60), v);
    EXPECT_EQ(channel.activeCount(), 2);
}

TEST(VoiceAllocationTest, AllVoicesHeldTheNextNoteStealsTheOldest)
{
    FakeChannel channel(32);
    for (int n = 0; n < 32; ++n)
        playNow(channel, 40 + n);
    auto* oldest = voiceOf(channel, 40);
    playNow(channel, 90);

    EXPECT_EQ(voiceOf(channel, 90), oldest);
    EXPECT_EQ(voiceOf(channel, 40), nullptr);
    // The stolen voice gets a note-off for 40 before its second note-on, for 90.
    EXPECT_EQ(oldest->noteOffs, 1);
    EXPECT_EQ(oldest->noteOns, 2);
    EXPECT_TRUE(oldest->isActive());
    EXPECT_EQ(oldest->note, 90);

    releaseNow(channel, 40); // nothing holds the old note any more
    EXPECT_TRUE(oldest->isActive());
    EXPECT_EQ(oldest->noteOffs, 1);
}

TEST(VoiceAllocationTest, StealingPrefersTheOldestReleasedVoice)
{
    FakeChannel channel(4);
    for (int n : { 60, 61, 62, 63 })
        playNow(channel, n);
    // Voices were handed out from id 3 downwards, so notes 60, 61, 62 and 63 sit on ids 3, 2, 1
    // and 0.
    for (auto* v : channel.fakeVoices)
        v->releaseFrames = 1000; // long releases keep every voice taken
    // 62 is released before 61, which shows that age counts from the note-on and not from the
    // release.
    releaseNow(channel, 62);
    releaseNow(channel, 61);
    auto* expected = channel.fakeVoices[2]; // took 61: older than the voice of 62
    ASSERT_EQ(expected->note, 61);
    playNow(channel, 70);
    EXPECT_EQ(voiceOf(channel, 70), expected);
    // The voice of 60 is the oldest of all, but its key is down, so a released voice goes first.
    EXPECT_TRUE(voiceOf(channel, 60)->isActive());
    EXPECT_TRUE(voiceOf(channel, 63)->isActive());
    EXPECT_EQ(voiceOf(channel, 60)->noteOffs, 0);
}

TEST(VoiceAllocationTest, StealingAVoiceWhoseNoteWasStruckAgainKeepsTheNewerVoiceSounding)
{
    FakeChannel channel(2);
    pedalNow(channel, 127);
    playNow(channel, 60);    // voice A
    releaseNow(channel, 60); // pedal holds A, key up
    playNow(channel, 60);    // voice B holds the key now
    auto* b = voiceOf(channel, 60);
    ASSERT_EQ(channel.activeCount(), 2);
    // A and B both carry note 60. Clearing the key's entry because A played that note would cut B
    // off from its key.
    playNow(channel, 72); // steals A, the oldest; B must keep sounding and keep its key
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(b->noteOffs, 0);
    EXPECT_EQ(voiceOf(channel, 60), b);
    EXPECT_EQ(voiceOf(channel, 72)->note, 72);
    EXPECT_NE(voiceOf(channel, 72), b);

    // With the pedal up, releasing the key must reach B; had the entry been lost, B would sound
    // on.
    pedalNow(channel, 0);
    releaseNow(channel, 60);
    EXPECT_FALSE(b->isActive()); // no dead key
}

TEST(VoiceAllocationTest, PedalHoldsReleasedKeysUntilItRises)
{
    FakeChannel channel(4);
    pedalNow(channel, 64); // 0.504: down
    playNow(channel, 60);
    auto* v = voiceOf(channel, 60);
    releaseNow(channel, 60);
    EXPECT_TRUE(v->isActive());
    // The voice still sounds, but it no longer belongs to the key, so striking 60 again would take
    // another voice.
    EXPECT_EQ(voiceOf(channel, 60), nullptr);
    // 63 / 127 = 0.496 lies below one half, and 64 / 127 = 0.504 above it.
    pedalNow(channel, 63); // up
    EXPECT_FALSE(v->isActive());
    EXPECT_EQ(v->noteOffs, 1);
}

TEST(VoiceAllocationTest, PedalUpWhileTheKeyIsHeldReleasesOnlyTheOlderVoice)
{
    FakeChannel channel(4);
    pedalNow(channel, 127);
    playNow(channel, 60);
    auto* older = voiceOf(channel, 60);
    releaseNow(channel, 60);
    playNow(channel, 60);
    auto* newer = voiceOf(channel, 60);
    ASSERT_NE(older, newer);
    EXPECT_TRUE(older->isActive());
    // The sweep must go by the voice that the key holds, not by the note number, since both voices
    // play 60.
    pedalNow(channel, 0);
    EXPECT_FALSE(older->isActive());
    EXPECT_TRUE(newer->isActive());
}

TEST(VoiceAllocationTest, PedalAtExactlyHalfIsDownForVoicesButUpForTheSweep)
{
    FakeChannel channel(4);
    channel.setSustainPedal(0.9f);
    playNow(channel, 60);
    auto* v = voiceOf(channel, 60);
    releaseNow(channel, 60);
    // One half counts as down when a voice is asked, yet as up when the sweep is decided.
    // Controller values miss this case, as they fall on 0.496 or 0.504, so the test sets the pedal
    // directly.
    channel.setSustainPedal(0.5f);
    EXPECT_TRUE(v->isSustained());
    EXPECT_FALSE(v->isActive()); // the sweep ran and released it
}

TEST(VoiceAllocationTest, GetActiveVoiceCountsOnlyOpenGates)
{
    FakeChannel channel(4);
    // Long releases keep the voice of 62 in the active list, where it has to be skipped.
    for (auto* v : channel.fakeVoices)
        v->releaseFrames = 1000;
    playNow(channel, 60);
    playNow(channel, 62);
    playNow(channel, 64);
    releaseNow(channel, 62);
    EXPECT_EQ(channel.getActiveVoice(0), voiceOf(channel, 64));
    // Index 0 is the newest voice. Index 1 passes over the releasing 62 and reaches 60.
    EXPECT_EQ(channel.getActiveVoice(1), voiceOf(channel, 60));
    EXPECT_EQ(channel.getActiveVoice(2), nullptr);
}

TEST(VoiceAllocationTest, FinishedVoicesLeaveTheActiveListButKeepSilenceOtherwise)
{
    FakeChannel channel(2);
    playNow(channel, 60);
    releaseNow(channel, 60);
    const auto left = channel.renderBlock(4);
    EXPECT_EQ(left[0], 1.0f); // still releasing
    EXPECT_EQ(left[3], 0.0f); // finished and gone
    EXPECT_EQ(channel.activeCount(), 0);
    // The finished voice must be marked as free as well as unlinked from the active list.
    EXPECT_EQ(channel.getVoicePool().freeHead->inFreeList, 1);
}
