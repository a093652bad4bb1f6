#include "engine/RhodesChannel.h"
#include "engine/RhodesVoice.h"
#include "engine/SimdPath.h"
#include "support/ChannelRender.h"
#include "support/CpuReport.h"
#include "support/FakeChannel.h"
#include "support/FlushToZero.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace vamel;
using vamel::testing::LockCounter;

namespace
{
class RhodesChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stk::Stk::setSampleRate(44100.0);
        channel = std::make_unique<RhodesChannel>(&LockCounter::callback, &lock, 44100.0f);
    }

    // Renders n frames with everything already queued; returns left and right.
    vamel::testing::ChannelRender render(int n) { return vamel::testing::renderFrames(*channel, n); }

    int activeVoices() const
    {
        int n = 0;
        for (auto* v = channel->getVoicePool().activeHead; v != nullptr; v = v->next)
            ++n;
        return n;
    }

    LockCounter lock;
    std::unique_ptr<RhodesChannel> channel;
};
} // namespace

TEST_F(RhodesChannelTest, HasThirtyTwoVoicesAndStartsWithTheAirDefaultAsReverbMix)
{
    EXPECT_EQ(channel->getVoicePool().voices.size(), 32u);
    EXPECT_EQ(channel->getNumParameters(), 9);
    EXPECT_FLOAT_EQ((float) channel->getReverbMix(), 0.245f);
    EXPECT_STREQ(channel->getParameterInfo(4).name, "Sustain Length");
}

TEST_F(RhodesChannelTest, NoteEventsCarryTheNoteFrequencyAndThePedalItsPosition)
{
    channel->noteOn(3, 69, 0.5f, 7, true);
    channel->noteOn(3, 0, 1.0f, 8, true);
    channel->handleMidiMessage(0xB0, 64, 64, 9, true);
    channel->handleMidiMessage(0xB0, 1, 64, 9, true); // no event for other controllers
    channel->pitchBend(0, 1.0f, 0, true);
    EXPECT_EQ(channel->getPendingCount(), 3);
    EXPECT_EQ(lock.enters, 1); // the pedal always takes the lock

    render(16);
    // 69 and 0 took voices and sound; the pedal arrived.
    EXPECT_EQ(activeVoices(), 2);
    EXPECT_NEAR(channel->getSustainPedal(), 64.0f / 127.0f, 1e-6f);
    auto* v69 = channel->getNoteVoice(69);
    ASSERT_NE(v69, nullptr);
    EXPECT_FLOAT_EQ(v69->getNoteParameter(0), 440.0f);
    EXPECT_FLOAT_EQ(v69->getNoteParameter(1), 0.5f);
    EXPECT_EQ(channel->getNoteVoice(0)->getNoteParameter(0), (float) 8.1757989156);
}

TEST_F(RhodesChannelTest, RepeatedNoteOnDoesNotRetriggerButAfterNoteOffSoundsAgain)
{
    channel->noteOn(0, 60, 1.0f, 0, true);
    render(4410);
    auto* first = channel->getNoteVoice(60);
    channel->noteOn(0, 60, 1.0f, 0, true);
    render(16);
    EXPECT_EQ(channel->getNoteVoice(60), first);
    EXPECT_EQ(activeVoices(), 1);

    channel->noteOff(0, 60, 0.0f, 0, true);
    channel->noteOn(0, 60, 1.0f, 1, true);
    render(16);
    EXPECT_NE(channel->getNoteVoice(60), first);
    EXPECT_EQ(activeVoices(), 2); // the released one is still in its release
}

TEST_F(RhodesChannelTest, AirReachesTheReverbOnlyWhenItsValueChanges)
{
    channel->setParameterImmediately(air, 1.0f);
    render(1);
    EXPECT_FLOAT_EQ((float) channel->getReverbMix(), 0.7f);
    channel->setParameterImmediately(air, 0.0f);
    render(1);
    EXPECT_FLOAT_EQ((float) channel->getReverbMix(), 0.05f);
}

TEST_F(RhodesChannelTest, MainVolumeZeroIsExactSilenceAndTheMaximumGainIs255)
{
    channel->setParameterImmediately(mainVolume, 0.0f);
    channel->noteOn(0, 60, 1.0f, 0, true);
    auto [silentLeft, silentRight] = render(4410);
    EXPECT_EQ(vamel::testing::peakMagnitude(silentLeft, 0, silentLeft.size()), 0.0);
    EXPECT_EQ(vamel::testing::peakMagnitude(silentRight, 0, silentRight.size()), 0.0);

    // Silent voices: the splitters' offsets times the output gain, of the order of 1e-9.
    RhodesChannel idle(&LockCounter::callback, &lock, 44100.0f);
    idle.setParameterImmediately(mainVolume, 1.0f);
    idle.beginBlock(0, 44100);
    float frame[2] = {};
    for (int i = 0; i < 44100; ++i)
    {
        frame[0] = frame[1] = 0.0f;
        idle.renderFrame(i, frame);
    }
    EXPECT_GT(std::abs(frame[0]), 1e-11f);
    EXPECT_LT(std::abs(frame[0]), 1e-8f);
}

TEST_F(RhodesChannelTest, SmallSignalsPassTheLowBandScaledByItsDriveBelowOneAndUnchangedAbove)
{
    // A small constant input settles in the low band, whose gain is 0.5 x drive below 1 and 0.5 from 1 on.
    auto settledOutput = [this](float normalisedDrive)
    {
        channel->setParameterImmediately(driveLow, normalisedDrive);
        render(1);
        double out = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            float frame[2] = { 1e-4f, 1e-4f };
            channel->processFrame(frame);
            out = frame[0];
        }
        return out;
    };
    const double atOne = settledOutput((1.0f - 0.001f) / 2.999f);
    EXPECT_NEAR(settledOutput(0.1f) / atOne, 0.3009, 0.003);
    EXPECT_NEAR(settledOutput(1.0f) / atOne, 1.0, 0.01);
    EXPECT_GT(atOne, 0.0);
}

TEST_F(RhodesChannelTest, OverflowingDriveReachesTheHostAsSilenceNotInfinity)
{
    for (int i = 0; i < numParameters; ++i)
        channel->setParameterImmediately(i, 1.0f);
    render(1);
    bool sawFinite = true;
    for (int i = 0; i < 2000; ++i)
    {
        float frame[2] = { 1000.0f, -1000.0f }; // e^(3 x 300) overflows even a double
        channel->processFrame(frame);
        sawFinite = sawFinite && std::isfinite(frame[0]) && std::isfinite(frame[1]);
    }
    EXPECT_TRUE(sawFinite);
    // Afterwards the chain is still usable: nothing non-finite is kept in its state.
    channel->setParameterImmediately(driveLow, 0.0f);
    channel->setParameterImmediately(driveMid, 0.0f);
    channel->setParameterImmediately(driveHigh, 0.0f);
    render(1);
    for (int i = 0; i < 44100 * 3; ++i)
    {
        float frame[2] = { 0.0f, 0.0f };
        channel->processFrame(frame);
        ASSERT_TRUE(std::isfinite(frame[0]));
    }
}

namespace
{
// Plays the same blocks on two channels: one frame by frame, the other block by block (every
// other block frame by frame too, so that what a block leaves in the voices is played on).
class RhodesChannelBlockTest : public ::testing::TestWithParam<int>
{
protected:
    static constexpr int blockSize = 97;

    void SetUp() override
    {
        saved = getSimdPath();
        stk::Stk::setSampleRate(48000.0);
        reference = std::make_unique<RhodesChannel>(&LockCounter::callback, &lock, 48000.0f);
        tested = std::make_unique<RhodesChannel>(&LockCounter::callback, &lock, 48000.0f);
    }

    void TearDown() override { setSimdPath(saved); }

    // The events of block b, queued on both channels.
    void queueBlock(int b)
    {
        for (RhodesChannel* c : { reference.get(), tested.get() })
        {
            // Short notes that end within a few blocks, and a chord let go at one frame.
            c->noteOn(0, 40 + (b * 5) % 30, 0.4f + 0.05f * (float) (b % 10), (b * 13) % blockSize, false);
            if (b >= 3)
                c->noteOff(0, 40 + ((b - 3) * 5) % 30, 0.5f, (b * 7) % blockSize, false);
            if (b % 20 == 0)
                for (int k = 0; k < 4; ++k)
                    c->noteOn(0, 90 + k, 0.9f, 5 + k, false);
            if (b % 20 == 4)
                for (int k = 0; k < 4; ++k)
                    c->noteOff(0, 90 + k, 0.5f, 11, false);
            if (b % 25 == 10)
                c->controlChange(0, 64, 1.0f, 30, false);
            if (b % 25 == 20)
                c->controlChange(0, 64, 0.0f, 60, false);
            // The wobble and the drive ramp across the block.
            const float phase = (float) (b % 17) / 16.0f;
            c->setParameter(wobbleSpeed, phase, (double) blockSize / 48000.0);
            c->setParameter(wobbleAmplitude, 1.0f - phase, (double) blockSize / 48000.0);
            c->setParameter(wobblePhaseOffset, phase * 0.5f, (double) blockSize / 48000.0);
            c->setParameter(driveMid, phase, (double) blockSize / 48000.0);
        }
    }

    static std::vector<int> listOrder(const RhodesChannel& c, const SynthBase::Voice* head)
    {
        std::vector<int> order;
        const auto& voices = c.getVoicePool().voices;
        for (const SynthBase::Voice* v = head; v != nullptr; v = v->next)
            order.push_back((int) (std::find(voices.begin(), voices.end(), v) - voices.begin()));
        return order;
    }

    SimdPath saved = SimdPath::Scalar;
    LockCounter lock;
    std::unique_ptr<RhodesChannel> reference;
    std::unique_ptr<RhodesChannel> tested;
};
} // namespace

TEST_P(RhodesChannelBlockTest, RendersTheFrameByFrameSamplesAndLeavesTheVoicesAsFrameByFrame)
{
    const auto path = (SimdPath) GetParam();
    VAMEL_SKIP_UNLESS_THE_CPU_RUNS(path);
    setSimdPath(path);

    int finishedVoices = 0;
    double sumSquares = 0.0;
    for (int b = 0; b < 120; ++b)
    {
        queueBlock(b);
        std::vector<float> expectedLeft(blockSize), expectedRight(blockSize), left(blockSize), right(blockSize);
        // The blocks start where the previous one ended, as a host's sample count runs on.
        const int blockStart = b * blockSize;
        reference->beginBlock(blockStart, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            float frame[2] = { 0.0f, 0.0f };
            reference->renderFrame(blockStart + i, frame);
            expectedLeft[(std::size_t) i] = frame[0];
            expectedRight[(std::size_t) i] = frame[1];
            sumSquares += (double) frame[0] * frame[0];
        }

        tested->beginBlock(blockStart, blockSize);
        if (b % 2 == 0)
            tested->renderBlock(blockSize, left.data(), right.data());
        else
            tested->SynthBase::Channel::renderBlock(blockSize, left.data(), right.data());

        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_EQ(left[(std::size_t) i], expectedLeft[(std::size_t) i]) << "block " << b << " frame " << i;
            ASSERT_EQ(right[(std::size_t) i], expectedRight[(std::size_t) i]) << "block " << b << " frame " << i;
        }
        ASSERT_EQ(listOrder(*tested, tested->getVoicePool().activeHead),
                  listOrder(*reference, reference->getVoicePool().activeHead))
            << "block " << b;
        ASSERT_EQ(listOrder(*tested, tested->getVoicePool().freeHead),
                  listOrder(*reference, reference->getVoicePool().freeHead))
            << "block " << b;
        for (std::size_t v = 0; v < reference->getVoicePool().voices.size(); ++v)
        {
            auto* a = static_cast<RhodesVoice*>(reference->getVoicePool().voices[v]);
            auto* t = static_cast<RhodesVoice*>(tested->getVoicePool().voices[v]);
            ASSERT_EQ(t->getRhodey().getCarrierState(), a->getRhodey().getCarrierState()) << "voice " << v;
            ASSERT_EQ(t->getRhodey().lastOut(), a->getRhodey().lastOut()) << "voice " << v;
        }
        // A voice is built released and only a tick makes it idle: idle in the free list, it ended.
        int ended = 0;
        for (const SynthBase::Voice* v = tested->getVoicePool().freeHead; v != nullptr; v = v->next)
            ended += static_cast<const RhodesVoice*>(v)->getRhodey().getCarrierState() == ADSR::IDLE ? 1 : 0;
        finishedVoices = std::max(finishedVoices, ended);
    }
    // The notes sounded, and voices ended and were taken again.
    EXPECT_GT(sumSquares, 1e-3);
    EXPECT_GT(finishedVoices, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, RhodesChannelBlockTest, ::testing::Range(0, numSimdPaths),
                         [](const auto& info) { return vamel::testing::simdPathTestName(info.param); });

namespace
{
// Renders one block of the tested channel in one go into left and right, and the reference frame by frame;
// succeeds when the two agree to the bit.
::testing::AssertionResult rendersAsFrameByFrame(RhodesChannel& reference, RhodesChannel& tested,
                                                 std::vector<float>& left, std::vector<float>& right)
{
    const int blockSize = (int) left.size();
    reference.beginBlock(0, blockSize);
    tested.beginBlock(0, blockSize);
    tested.renderBlock(blockSize, left.data(), right.data());
    for (int i = 0; i < blockSize; ++i)
    {
        float frame[2] = { 0.0f, 0.0f };
        reference.renderFrame(i, frame);
        if (left[(std::size_t) i] != frame[0] || right[(std::size_t) i] != frame[1])
            return ::testing::AssertionFailure()
                   << "frame " << i << ": " << left[(std::size_t) i] << ", " << right[(std::size_t) i]
                   << " where frame by frame renders " << frame[0] << ", " << frame[1];
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// A note, its reverb dying away until the reverb rests, then another note: block by block
// renders what frame by frame renders all along, and the resting reverb wakes as it should. A
// channel told to render its blocks frame by frame renders them so: its reverb never rests.
TEST(RhodesChannelRestTest, AReverbThatCameToRestRendersAsFrameByFrame)
{
    const vamel::testing::ScopedFlushToZero flushToZero;
    stk::Stk::setSampleRate(48000.0);
    LockCounter lock;
    RhodesChannel reference(&LockCounter::callback, &lock, 48000.0f);
    RhodesChannel tested(&LockCounter::callback, &lock, 48000.0f);
    RhodesChannel framesOnly(&LockCounter::callback, &lock, 48000.0f);
    framesOnly.setRendersFrameByFrame(true);
    constexpr int blockSize = 512;
    std::vector<float> left(blockSize), right(blockSize);
    std::vector<float> framesLeft(blockSize), framesRight(blockSize);

    int restedAtBlock = -1;
    int secondNoteBlock = -1;
    double loudestAfterRest = 0.0;
    for (int b = 0; b < 48000 * 120 / blockSize && (secondNoteBlock < 0 || b < secondNoteBlock + 40); ++b)
    {
        for (RhodesChannel* c : { &reference, &tested, &framesOnly })
        {
            if (b == 0)
                c->noteOn(0, 60, 1.0f, 10, false);
            if (b == 5)
                c->noteOff(0, 60, 0.5f, 3, false);
            if (b == secondNoteBlock)
                c->noteOn(0, 64, 1.0f, 100, false);
        }
        framesOnly.beginBlock(0, blockSize);
        framesOnly.renderBlock(blockSize, framesLeft.data(), framesRight.data());
        ASSERT_TRUE(rendersAsFrameByFrame(reference, tested, left, right)) << "block " << b;
        ASSERT_EQ(framesLeft, left) << "block " << b;
        ASSERT_EQ(framesRight, right) << "block " << b;
        ASSERT_FALSE(framesOnly.isReverbResting()) << "block " << b;
        if (secondNoteBlock >= 0 && b >= secondNoteBlock)
            for (float v : left)
                loudestAfterRest = std::max(loudestAfterRest, (double) std::abs(v));
        if (restedAtBlock < 0 && tested.isReverbResting() && b > 5)
        {
            restedAtBlock = b;
            secondNoteBlock = b + 3;
        }
        if (secondNoteBlock >= 0 && b > secondNoteBlock)
        {
            EXPECT_FALSE(tested.isReverbResting()) << "block " << b;
        }
    }
    std::printf("the reverb rested after %.1f s\n", restedAtBlock * (double) blockSize / 48000.0);
    ASSERT_GE(restedAtBlock, 0) << "the reverb never came to rest";
    EXPECT_GT(loudestAfterRest, 1e-3);
}

// Voices at rates of their own cannot share a tremolo step: the block renders frame by frame.
TEST(RhodesChannelMixedRatesTest, VoicesAtDifferentRatesRenderAsFrameByFrame)
{
    stk::Stk::setSampleRate(48000.0);
    LockCounter lock;
    RhodesChannel reference(&LockCounter::callback, &lock, 48000.0f);
    RhodesChannel tested(&LockCounter::callback, &lock, 48000.0f);
    for (RhodesChannel* c : { &reference, &tested })
    {
        static_cast<RhodesVoice*>(c->getVoicePool().voices[5])->setSampleRate(44100.0);
        for (int k = 0; k < 40; ++k)
            c->noteOn(0, 40 + k, 0.8f, k, false);
    }
    constexpr int blockSize = 256;
    std::vector<float> left(blockSize), right(blockSize);
    double sumSquares = 0.0;
    for (int b = 0; b < 8; ++b)
    {
        ASSERT_TRUE(rendersAsFrameByFrame(reference, tested, left, right)) << "block " << b;
        for (float v : left)
            sumSquares += (double) v * v;
    }
    EXPECT_GT(sumSquares, 1e-3);
}
