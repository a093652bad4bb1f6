#include "engine/RhodesChannel.h"
#include "engine/RhodesVoice.h"
#include "support/FakeChannel.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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
    std::pair<std::vector<double>, std::vector<double>> render(int n)
    {
        std::vector<double> left, right;
        channel->beginBlock(0, n);
        for (int i = 0; i < n; ++i)
        {
            float frame[2] = { 0.0f, 0.0f };
            channel->renderFrame(i, frame);
            left.push_back(frame[0]);
            right.push_back(frame[1]);
        }
        return { left, right };
    }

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
