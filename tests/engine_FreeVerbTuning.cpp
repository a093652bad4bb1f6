// The reverb lasts as long in seconds at every rate, and at 44100 it is the reverb STK builds.

#include "engine/FreeVerbTuning.h"
#include "engine/RhodesChannel.h"
#include "support/ChannelRender.h"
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
const double rates[] = { 44100.0, 48000.0, 96000.0 };

struct Response
{
    std::vector<double> left, right;
};

// The reverb's answer to a unit impulse on the left input; the reverb is a copy, so the
// original keeps its state.
Response impulseResponse(stk::FreeVerb reverb, double rate, double seconds = 1.5)
{
    Response r;
    const auto n = (std::size_t)(seconds * rate);
    for (std::size_t i = 0; i < n; ++i)
    {
        reverb.tick(i == 0 ? 1.0 : 0.0, 0.0);
        r.left.push_back(reverb.lastFrame()[0]);
        r.right.push_back(reverb.lastFrame()[1]);
    }
    return r;
}

// Times in seconds of the first `count` reflections: samples after the direct one that are
// not zero where the sample before is.
std::vector<double> firstReflections(const std::vector<double>& x, double rate, std::size_t count = 8)
{
    std::vector<double> times;
    for (std::size_t i = 2; i < x.size() && times.size() < count; ++i)
        if (x[i] != 0.0 && x[i - 1] == 0.0)
            times.push_back((double) i / rate);
    return times;
}

// Seconds to fall 30 dB, from the backward-integrated energy of both sides after `begin`:
// the slope of a least-squares line through the part between -5 and -35 dB.
double decayTime30(const std::vector<double>& left, const std::vector<double>& right, std::size_t begin, double rate)
{
    std::vector<double> energy(left.size() + 1, 0.0);
    for (std::size_t i = left.size(); i > begin; --i)
        energy[i - 1] = energy[i] + left[i - 1] * left[i - 1] + right[i - 1] * right[i - 1];
    double n = 0.0, st = 0.0, sd = 0.0, stt = 0.0, std = 0.0;
    for (std::size_t i = begin; i < left.size(); ++i)
    {
        const double dB = 10.0 * std::log10(energy[i] / energy[begin]);
        if (dB > -5.0 || dB < -35.0)
            continue;
        const double t = (double) (i - begin) / rate;
        n += 1.0;
        st += t;
        sd += dB;
        stt += t * t;
        std += t * dB;
    }
    const double slope = (n * std - st * sd) / (n * stt - st * st);
    return -30.0 / slope;
}

double decayTime30(const Response& r, double rate)
{
    return decayTime30(r.left, r.right, 1, rate);
}

// The channel's reverb set up the way the channel has always set it up, at the effect mix given.
void setUpLikeTheChannel(stk::FreeVerb& reverb, float mix)
{
    reverb.setRoomSize((double) 0.001f);
    reverb.setEffectMix((double) 0.4f);
    reverb.setDamping((double) 0.99999f);
    reverb.setWidth(0.5);
    reverb.setMode(false);
    reverb.setEffectMix((double) mix);
}

// Every reverb was built at 44100, whatever the rate: STK's constructor at that rate.
stk::FreeVerb builtTheOldWay(float mix)
{
    stk::FreeVerb reverb = []
    {
        const ScopedStkRate rate(44100.0);
        return stk::FreeVerb();
    }();
    setUpLikeTheChannel(reverb, mix);
    return reverb;
}

void expectSameSamples(const Response& a, const Response& b, const char* what)
{
    ASSERT_EQ(a.left.size(), b.left.size()) << what;
    for (std::size_t i = 0; i < a.left.size(); ++i)
    {
        ASSERT_EQ(a.left[i], b.left[i]) << what << ", left sample " << i;
        ASSERT_EQ(a.right[i], b.right[i]) << what << ", right sample " << i;
    }
}

// A channel as the processor makes it: built at 44100, then prepared at the host's rate.
std::unique_ptr<RhodesChannel> channelAt(LockCounter& lock, double rate, float constructionRate = 44100.0f)
{
    auto channel = std::make_unique<RhodesChannel>(&LockCounter::callback, &lock, constructionRate);
    channel->prepare(rate);
    return channel;
}

void setAir(RhodesChannel& channel, float normalised)
{
    channel.setParameterImmediately(air, normalised);
    channel.beginBlock(0, 0);
}

const float airDefaultMix = 0.245f;
const float airFullMix = 0.7f;
} // namespace

TEST(FreeVerbTuningTest, At44100ItIsStksReverbAndBuildingAtOtherRatesChangesNoLaterOne)
{
    stk::Stk::setSampleRate(44100.0);
    const Response reference = impulseResponse(stk::FreeVerb(), 44100.0); // built first: STK's own tables

    for (double other : { 96000.0, 48000.0, 22050.0, 96000.0, 192000.0 })
        makeFreeVerb(other);
    EXPECT_EQ(stk::Stk::sampleRate(), 44100.0);
    expectSameSamples(impulseResponse(makeFreeVerb(44100.0), 44100.0), reference, "tuned at 44100");
    expectSameSamples(impulseResponse(stk::FreeVerb(), 44100.0), reference, "STK's, built after the others");

    // The process-wide rate is left as found, whatever it was.
    stk::Stk::setSampleRate(48000.0);
    const Response at96 = impulseResponse(makeFreeVerb(96000.0), 96000.0);
    EXPECT_EQ(stk::Stk::sampleRate(), 48000.0);
    makeFreeVerb(48000.0);
    expectSameSamples(impulseResponse(makeFreeVerb(96000.0), 96000.0), at96, "96000 built again");
}

TEST(FreeVerbTuningTest, At44100TheChannelsReverbIsTheOneBuiltTheOldWay)
{
    stk::Stk::setSampleRate(44100.0);
    const Response oldDefault = impulseResponse(builtTheOldWay(airDefaultMix), 44100.0);
    const Response oldFull = impulseResponse(builtTheOldWay(airFullMix), 44100.0);
    // The mix shows in the response.
    ASSERT_NE(vamel::testing::rms(oldDefault.left, 1, 44100), vamel::testing::rms(oldFull.left, 1, 44100));

    struct Case
    {
        const char* what;
        float constructionRate;
        std::vector<double> preparedRates;
    };
    const Case cases[] = {
        { "built at 44100", 44100.0f, {} },
        { "built at 44100 and prepared there", 44100.0f, { 44100.0 } },
        { "prepared at 96000, then at 44100", 44100.0f, { 96000.0, 44100.0 } },
        { "built at 48000, prepared at 44100", 48000.0f, { 44100.0 } },
    };
    LockCounter lock;
    std::vector<std::unique_ptr<RhodesChannel>> others; // alive and at other rates throughout
    for (const Case& c : cases)
    {
        others.push_back(channelAt(lock, 96000.0));
        others.push_back(channelAt(lock, 48000.0, 96000.0f));
        RhodesChannel channel(&LockCounter::callback, &lock, c.constructionRate);
        for (double rate : c.preparedRates)
            channel.prepare(rate);
        expectSameSamples(impulseResponse(channel.getReverb(), 44100.0), oldDefault, c.what);

        // "Air" moved, then the rate changed and changed back: the mix goes with the rebuilt reverb.
        setAir(channel, 1.0f);
        channel.prepare(96000.0);
        channel.prepare(44100.0);
        EXPECT_FLOAT_EQ((float) channel.getReverbMix(), airFullMix) << c.what;
        expectSameSamples(impulseResponse(channel.getReverb(), 44100.0), oldFull, c.what);
    }
}

TEST(FreeVerbTuningTest, AtEveryRateTheReverbKeepsTheChannelsSettingsAndTheMix)
{
    LockCounter lock;
    for (double rate : rates)
        for (const float air : { 0.0f, 1.0f })
        {
            auto channel = channelAt(lock, 44100.0);
            setAir(*channel, air);
            channel->prepare(rate);
            const float mix = air == 0.0f ? 0.05f : airFullMix;
            EXPECT_FLOAT_EQ((float) channel->getReverbMix(), mix);

            stk::FreeVerb expected = makeFreeVerb(rate);
            setUpLikeTheChannel(expected, mix);
            expectSameSamples(impulseResponse(channel->getReverb(), rate), impulseResponse(expected, rate),
                              "the channel's reverb");

            stk::FreeVerb reverb = channel->getReverb();
            EXPECT_NEAR(reverb.getRoomSize(), 0.001, 1e-9) << rate;
            EXPECT_NEAR(reverb.getDamping(), 0.99999, 1e-6) << rate;
            EXPECT_EQ(reverb.getWidth(), 0.5) << rate;
            EXPECT_EQ(reverb.getMode(), 0.0) << rate;
        }
}

TEST(FreeVerbTuningTest, ReflectionsAndDecayLastAsLongInSecondsAtEveryRateWhateverWasBuiltBefore)
{
    LockCounter lock;
    auto first = channelAt(lock, 44100.0);
    const Response reference = impulseResponse(first->getReverb(), 44100.0);
    const auto referenceLeft = firstReflections(reference.left, 44100.0);
    const auto referenceRight = firstReflections(reference.right, 44100.0);
    const double referenceDecay = decayTime30(reference, 44100.0);
    ASSERT_EQ(referenceLeft.size(), 8u);
    EXPECT_NEAR(referenceLeft[0], 225.0 / 44100.0, 1e-12); // FreeVerb's first all-pass
    EXPECT_GT(referenceDecay, 0.1);
    EXPECT_LT(referenceDecay, 1.0);

    // Built in these orders, each kept alive while the next ones come; the processor's way
    // (built at 44100, prepared at the rate) and a channel built at its rate.
    const std::vector<std::vector<double>> orders { { 44100.0, 48000.0, 96000.0 },
                                                    { 96000.0, 48000.0, 44100.0 },
                                                    { 96000.0, 96000.0, 48000.0, 48000.0 } };
    std::vector<std::unique_ptr<RhodesChannel>> alive;
    std::vector<std::pair<const RhodesChannel*, Response>> measured;
    for (const auto& order : orders)
        for (double rate : order)
            for (bool builtAtRate : { false, true })
            {
                alive.push_back(builtAtRate ? channelAt(lock, rate, (float) rate) : channelAt(lock, rate));
                const Response r = impulseResponse(alive.back()->getReverb(), rate);
                const double tolerance = 2.0 / rate; // two samples of this rate

                const auto left = firstReflections(r.left, rate);
                const auto right = firstReflections(r.right, rate);
                ASSERT_EQ(left.size(), referenceLeft.size()) << rate;
                ASSERT_EQ(right.size(), referenceRight.size()) << rate;
                for (std::size_t i = 0; i < left.size(); ++i)
                {
                    EXPECT_NEAR(left[i], referenceLeft[i], tolerance) << rate << " Hz, left reflection " << i;
                    EXPECT_NEAR(right[i], referenceRight[i], tolerance) << rate << " Hz, right reflection " << i;
                }
                EXPECT_NEAR(decayTime30(r, rate), referenceDecay, 0.02 * referenceDecay) << rate;
                measured.push_back({ alive.back().get(), r });
            }

    // Every one of them still has the reverb it had before the others came.
    expectSameSamples(impulseResponse(first->getReverb(), 44100.0), reference, "the first channel");
    for (std::size_t i = 0; i < measured.size(); ++i)
    {
        const double rate = measured[i].first->getSampleRate();
        expectSameSamples(impulseResponse(measured[i].first->getReverb(), rate), measured[i].second, "a later channel");
    }
}

TEST(FreeVerbTuningTest, WithFullAirTheTailAfterShortNotesFallsAsFastAtEveryRate)
{
    // Fifteen notes over five octaves for 0.05 s, as the processor renders them: built at
    // 44100, prepared at the rate. Many notes, so that no single comb resonance rules the tail.
    auto tailDecay = [](double rate)
    {
        LockCounter lock;
        auto channel = channelAt(lock, rate);
        setAir(*channel, 1.0f);
        const int noteOff = (int) (0.05 * rate);
        for (int note : { 36, 43, 48, 55, 60, 64, 67, 71, 74, 77, 81, 84, 88, 91, 96 })
        {
            channel->noteOn(0, note, 1.0f, 0, true);
            channel->noteOff(0, note, 0.0f, noteOff, true);
        }
        const auto [left, right] = vamel::testing::renderFrames(*channel, noteOff + (int) (1.5 * rate));
        EXPECT_TRUE(vamel::testing::allFinite(left) && vamel::testing::allFinite(right));
        EXPECT_GT(vamel::testing::peakMagnitude(left, 0, (std::size_t) noteOff), 0.05) << rate;
        return decayTime30(left, right, (std::size_t) noteOff, rate);
    };

    const double reference = tailDecay(44100.0);
    EXPECT_GT(reference, 0.2);
    EXPECT_LT(reference, 0.5);
    for (double rate : { 48000.0, 96000.0 })
        EXPECT_NEAR(tailDecay(rate), reference, 0.04 * reference) << rate;
}

TEST(FreeVerbTuningTest, AChannelSoundsTheSameWhileAnotherIsBuiltAndPreparedAtAnotherRate)
{
    // Two halves of a render with full "Air"; between them, maybe another channel comes at 96000.
    auto render = [](bool withOther)
    {
        LockCounter lock;
        auto channel = channelAt(lock, 48000.0);
        setAir(*channel, 1.0f);
        std::vector<double> out;
        auto half = [&](int note)
        {
            channel->noteOn(0, note, 0.9f, 100, true);
            channel->noteOff(0, note, 0.0f, 2400, true);
            channel->beginBlock(0, 9600);
            for (int i = 0; i < 9600; ++i)
            {
                float frame[2] = { 0.0f, 0.0f };
                channel->renderFrame(i, frame);
                out.push_back(frame[0]);
                out.push_back(frame[1]);
            }
        };
        half(60);
        std::unique_ptr<RhodesChannel> other;
        if (withOther)
        {
            other = channelAt(lock, 96000.0);
            other->noteOn(0, 67, 1.0f, 0, true);
            other->beginBlock(0, 960);
            for (int i = 0; i < 960; ++i)
            {
                float frame[2] = { 0.0f, 0.0f };
                other->renderFrame(i, frame);
            }
        }
        half(64);
        return out;
    };

    const auto alone = render(false);
    const auto withOther = render(true);
    ASSERT_EQ(alone.size(), withOther.size());
    EXPECT_GT(vamel::testing::peakMagnitude(alone, alone.size() / 2, alone.size()), 0.01);
    for (std::size_t i = 0; i < alone.size(); ++i)
        ASSERT_EQ(alone[i], withOther[i]) << "sample " << i / 2 << (i % 2 == 0 ? " left" : " right");
}
