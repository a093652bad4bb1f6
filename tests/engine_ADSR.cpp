/*
 * Drives the envelope tick by tick through idle, attack, decay, sustain and release, and checks
 * its state, linear value, per-tick rates and squared output. The sample rate is shared by the
 * whole process and the rates are derived from it, so each test sets it before creating an
 * envelope. Most comparisons are exact, because the expected values repeat the same floating-point
 * arithmetic; tolerances appear where many rounded steps add up. Refused arguments are observed
 * through the text written to the error stream.
 */
#include "engine/ADSR.h"

#include "support/StkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using vamel::ADSR;
using vamel::testing::CerrCapture;
using vamel::testing::useSampleRate;

// Copies the readable state of an envelope, so that a test can compare it after a call that must
// change nothing or scale the rates. The last output frame is not part of it.
struct Snapshot
{
    int state;
    double value, target, attackRate, decayRate, releaseRate, releaseTime, sustainLevel;

    explicit Snapshot(const ADSR& e)
        : state(e.getState()),
          value(e.getValue()),
          target(e.getTarget()),
          attackRate(e.getAttackRate()),
          decayRate(e.getDecayRate()),
          releaseRate(e.getReleaseRate()),
          releaseTime(e.getReleaseTime()),
          sustainLevel(e.getSustainLevel())
    {
    }
};

// Ticks until the envelope leaves state, at most limit times; returns the number of ticks.
int ticksWhileIn(ADSR& envelope, int state, int limit = 10000000)
{
    // The tick that causes the change of state is counted too. The limit ends the loop for a state
    // that ticking alone does not leave, such as sustain.
    int n = 0;
    while (envelope.getState() == state && n < limit)
    {
        envelope.tick();
        ++n;
    }
    return n;
}

TEST(ADSRTest, FreshEnvelopeIsIdleAtZeroAndTicksZero)
{
    useSampleRate(44100.0);
    ADSR envelope;

    EXPECT_EQ(envelope.getState(), ADSR::IDLE);
    EXPECT_EQ(envelope.getAttackRate(), 0.001);
    EXPECT_EQ(envelope.getDecayRate(), 0.001);
    EXPECT_EQ(envelope.getReleaseRate(), 0.005);
    // A negative release time means that none has been set, so keyOff leaves the release rate as
    // it is.
    EXPECT_EQ(envelope.getReleaseTime(), -1.0);
    EXPECT_EQ(envelope.getSustainLevel(), 0.5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(envelope.tick(), 0.0);
    EXPECT_EQ(envelope.getState(), ADSR::IDLE);
    EXPECT_EQ(envelope.lastFrame()[0], 0.0);
}

// The attack needs 44100 * 0.0018 = 79.38 steps. After 79 ticks the linear value is about 0.995;
// the 80th would pass 1 and is held at exactly 1.
TEST(ADSRTest, AttackOf0018SecondsReachesExactlyOneOnThe80thTick)
{
    useSampleRate(44100.0);
    ADSR envelope;
    envelope.setAttackTime(0.0018);
    EXPECT_EQ(envelope.getAttackRate(), 1.0 / (44100.0 * 0.0018));
    // A tolerance is needed here because the product 44100 * 0.0018 is rounded and need not equal
    // the literal 79.38.
    EXPECT_NEAR(envelope.getAttackRate(), 1.0 / 79.38, 1e-15);

    envelope.keyOn();
    for (int i = 1; i < 80; ++i)
    {
        const double out = envelope.tick();
        ASSERT_EQ(envelope.getState(), ADSR::ATTACK) << "tick " << i;
        ASSERT_LT(out, 1.0) << "tick " << i;
        // The output is the square of the linear value, which the frame holds.
        ASSERT_EQ(out, envelope.lastFrame()[0] * envelope.lastFrame()[0]);
    }
    EXPECT_EQ(envelope.tick(), 1.0);
    EXPECT_EQ(envelope.lastFrame()[0], 1.0);
    EXPECT_EQ(envelope.getState(), ADSR::DECAY);
    // The attack target hands over to the sustain level.
    EXPECT_EQ(envelope.getTarget(), envelope.getSustainLevel());
}

TEST(ADSRTest, SustainAtPointOneTicksItsSquareAndLeavesTheFrame)
{
    useSampleRate(44100.0);
    ADSR envelope;
    // The arguments are attack time, decay time, sustain level and release time; the third is a
    // level, not a time.
    envelope.setAllTimes(0.001, 0.01, 0.1, 0.04);
    envelope.keyOn();
    ticksWhileIn(envelope, ADSR::ATTACK);
    ticksWhileIn(envelope, ADSR::DECAY);
    ASSERT_EQ(envelope.getState(), ADSR::SUSTAIN);
    EXPECT_EQ(envelope.getValue(), 0.1);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(envelope.tick(), 0.1 * 0.1);
    EXPECT_EQ(envelope.lastFrame()[0], 0.1);
}

TEST(ADSRTest, DecayFromBelowTheSustainLevelRisesToIt)
{
    useSampleRate(44100.0);
    ADSR envelope;
    envelope.setAttackTime(0.001);
    envelope.setTarget(0.2); // attack target and sustain level 0.2, from 0: attack
    EXPECT_EQ(envelope.getState(), ADSR::ATTACK);
    // Raises the sustain level alone. The attack still ends at 0.2, which puts the value below the
    // level that the decay heads for.
    envelope.setSustainLevel(0.5);
    // Has to follow setSustainLevel, because the decay rate is computed from the level: 0.5 / 441,
    // about 0.00113 per tick. The climb from 0.2 to 0.5 then takes about 265 ticks.
    envelope.setDecayTime(0.01);
    const double rate = envelope.getDecayRate();
    EXPECT_EQ(rate, (1.0 - 0.5) / (44100.0 * 0.01));

    ticksWhileIn(envelope, ADSR::ATTACK);
    ASSERT_EQ(envelope.getState(), ADSR::DECAY);
    EXPECT_EQ(envelope.getValue(), 0.2);

    double previous = envelope.getValue();
    while (envelope.getState() == ADSR::DECAY)
    {
        envelope.tick();
        // The last step is left out of the check: it lands on the sustain level exactly and so may
        // be shorter than the rate.
        if (envelope.getState() == ADSR::DECAY)
        {
            ASSERT_EQ(envelope.getValue(), previous + rate);
        }
        previous = envelope.getValue();
    }
    EXPECT_EQ(envelope.getState(), ADSR::SUSTAIN);
    EXPECT_EQ(envelope.getValue(), 0.5);
}

TEST(ADSRTest, KeyOnWhileReleasingContinuesUpwardFromTheCurrentValue)
{
    useSampleRate(44100.0);
    ADSR envelope;
    envelope.setAllTimes(0.001, 0.01, 0.6, 0.04);
    envelope.keyOn();
    ticksWhileIn(envelope, ADSR::ATTACK);
    ticksWhileIn(envelope, ADSR::DECAY);
    ASSERT_EQ(envelope.getValue(), 0.6);

    envelope.keyOff();
    EXPECT_EQ(envelope.getState(), ADSR::RELEASE);
    // No tick has run since keyOff, so the value is still 0.6. One attack step of 1 / 44.1 takes
    // it to about 0.623 instead of restarting from 0.
    envelope.keyOn();
    EXPECT_EQ(envelope.getState(), ADSR::ATTACK);
    EXPECT_EQ(envelope.getTarget(), 1.0); // the release left target 0
    envelope.tick();
    EXPECT_EQ(envelope.lastFrame()[0], 0.6 + envelope.getAttackRate());
}

TEST(ADSRTest, KeyOffWithoutReleaseTimeKeepsTheDefaultRate)
{
    useSampleRate(44100.0);
    ADSR envelope;
    envelope.setAttackTime(0.001);
    envelope.keyOn();
    ticksWhileIn(envelope, ADSR::ATTACK); // at 1, heading for 0.5

    // The envelope is already in decay but still at 1, so the release covers the full range at
    // 0.005 per tick. Rounding in the repeated subtraction may shift the end by one tick.
    envelope.keyOff();
    EXPECT_EQ(envelope.getReleaseRate(), 0.005);
    EXPECT_EQ(envelope.getTarget(), 0.0);
    const int ticks = ticksWhileIn(envelope, ADSR::RELEASE);
    EXPECT_NEAR(ticks, 200, 1); // 1 / 0.005
    EXPECT_EQ(envelope.getState(), ADSR::IDLE);
    EXPECT_EQ(envelope.getValue(), 0.0);
}

// A release of 0.04 seconds is 1764 ticks whatever the starting value, since the rate scales with
// it: from 0.25 it is 0.25 / 1764. A rounding remainder can cost one more tick.
TEST(ADSRTest, ReleaseLastsTheReleaseTimeFromAnyValue)
{
    useSampleRate(44100.0);
    for (double level : { 1.0, 0.6, 0.25, 0.01 })
    {
        ADSR envelope;
        envelope.setAllTimes(0.0001, 0.0001, level, 0.04);
        envelope.keyOn();
        ticksWhileIn(envelope, ADSR::ATTACK);
        ticksWhileIn(envelope, ADSR::DECAY);
        ASSERT_EQ(envelope.getValue(), level);

        envelope.keyOff();
        EXPECT_EQ(envelope.getReleaseRate(), level / (0.04 * 44100.0)) << level;
        const int ticks = ticksWhileIn(envelope, ADSR::RELEASE);
        EXPECT_GE(ticks, 1764) << level;
        EXPECT_LE(ticks, 1765) << level;
        EXPECT_EQ(envelope.getState(), ADSR::IDLE);
        EXPECT_EQ(envelope.tick(), 0.0);
    }
}

// All cases start from sustain at 0.3. A target above the value starts an attack, one below it a
// decay, and an equal one leaves the state; the sustain level follows the target each time.
TEST(ADSRTest, SetTargetMovesToAttackOrDecayOrKeepsTheStateWhenEqual)
{
    useSampleRate(44100.0);
    struct Case
    {
        double target;
        int expectedState;
    };
    for (const Case& c : { Case { 0.5, ADSR::ATTACK }, Case { 0.1, ADSR::DECAY }, Case { 0.3, ADSR::SUSTAIN } })
    {
        ADSR envelope;
        envelope.setAllTimes(0.001, 0.01, 0.3, 0.04);
        envelope.keyOn();
        ticksWhileIn(envelope, ADSR::ATTACK);
        ticksWhileIn(envelope, ADSR::DECAY);
        ASSERT_EQ(envelope.getState(), ADSR::SUSTAIN);
        ASSERT_EQ(envelope.getValue(), 0.3);

        envelope.setTarget(c.target);
        EXPECT_EQ(envelope.getState(), c.expectedState) << c.target;
        EXPECT_EQ(envelope.getTarget(), c.target);
        EXPECT_EQ(envelope.getSustainLevel(), c.target);
    }
}

// With sustain 0 the release rate is 0 / 1764 = 0, so a release that waited for a downward step
// would have no way to finish. It must end because the value is already at 0.
TEST(ADSRTest, ZeroSustainEndsTheDecayInSustainAtZeroAndIdlesAtTheFirstTickAfterKeyOff)
{
    useSampleRate(44100.0);
    ADSR envelope;
    envelope.setAllTimes(0.0018, 6.0, 0.0, 0.04);
    EXPECT_EQ(envelope.getDecayRate(), 1.0 / (44100.0 * 6.0));
    EXPECT_EQ(envelope.getReleaseRate(), 0.0);
    EXPECT_EQ(envelope.getReleaseTime(), 0.04);

    envelope.keyOn();
    EXPECT_EQ(ticksWhileIn(envelope, ADSR::ATTACK), 80);
    const int decayTicks = ticksWhileIn(envelope, ADSR::DECAY);
    EXPECT_NEAR(decayTicks, 6 * 44100, 1);
    ASSERT_EQ(envelope.getState(), ADSR::SUSTAIN);
    EXPECT_EQ(envelope.getValue(), 0.0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(envelope.tick(), 0.0);
    // Reaching 0 in sustain is not the end of the note: the envelope stays there until keyOff.
    EXPECT_EQ(envelope.getState(), ADSR::SUSTAIN);

    envelope.keyOff();
    EXPECT_EQ(envelope.getReleaseRate(), 0.0);
    envelope.tick();
    EXPECT_EQ(envelope.getState(), ADSR::IDLE);
}

TEST(ADSRTest, KeyOffRecomputesTheReleaseRateFromTheCurrentValue)
{
    useSampleRate(44100.0);
    ADSR envelope;
    envelope.setAllTimes(0.0018, 6.0, 0.0, 0.04);
    envelope.keyOn();
    // 80 ticks finish the attack and 44100 more are one sixth of the 6 second decay, which leaves
    // about 1 - 1/6 = 0.833.
    for (int i = 0; i < 80 + 44100; ++i)
        envelope.tick();
    const double value = envelope.getValue();
    ASSERT_GT(value, 0.8);
    ASSERT_LT(value, 0.85);

    // The rate from setAllTimes was 0, because the sustain level is 0. Without the new calculation
    // at keyOff, the value of 0.833 would not fall.
    envelope.keyOff();
    EXPECT_EQ(envelope.getReleaseRate(), value / (0.04 * 44100.0));
}

TEST(ADSRTest, BadArgumentsWarnWithTheQuotedMessagesAndChangeNothing)
{
    useSampleRate(44100.0);
    struct Case
    {
        std::function<void(ADSR&)> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        { [](ADSR& e) { e.setAttackTime(0.0); }, "ADSR::setAttackTime: negative or zero times not allowed!" },
        { [](ADSR& e) { e.setAttackTime(-1.0); }, "ADSR::setAttackTime: negative or zero times not allowed!" },
        { [](ADSR& e) { e.setDecayTime(0.0); }, "ADSR::setDecayTime: negative or zero times not allowed!" },
        { [](ADSR& e) { e.setSustainLevel(-0.1); }, "ADSR::setSustainLevel: negative level not allowed!" },
        { [](ADSR& e) { e.setReleaseTime(-0.5); }, "ADSR::setReleaseTime: negative or zero times not allowed!" },
        { [](ADSR& e) { e.setTarget(-0.2); }, "ADSR::setTarget: negative target not allowed!" },
    };

    for (const Case& c : cases)
    {
        ADSR envelope;
        // Settings that differ from the defaults, plus one attack tick, make an unwanted reset
        // visible as well as an unwanted change.
        envelope.setAllTimes(0.01, 0.1, 0.4, 0.2);
        envelope.keyOn();
        envelope.tick();
        const Snapshot before(envelope);

        // A new capture for each case keeps the message of an earlier case from satisfying this
        // one.
        CerrCapture capture;
        c.call(envelope);
        EXPECT_TRUE(capture.contains(c.message)) << capture.text();

        EXPECT_EQ(envelope.getState(), before.state) << c.message;
        EXPECT_EQ(envelope.getValue(), before.value) << c.message;
        EXPECT_EQ(envelope.getTarget(), before.target) << c.message;
        EXPECT_EQ(envelope.getAttackRate(), before.attackRate) << c.message;
        EXPECT_EQ(envelope.getDecayRate(), before.decayRate) << c.message;
        EXPECT_EQ(envelope.getReleaseRate(), before.releaseRate) << c.message;
        EXPECT_EQ(envelope.getReleaseTime(), before.releaseTime) << c.message;
        EXPECT_EQ(envelope.getSustainLevel(), before.sustainLevel) << c.message;
    }
}

// The refused attack time leaves the default rate of 0.001, while the remaining parts are still
// applied. The sustain level has to be set before the two rates that depend on it: decay 0.8 /
// 88200 and release 0.2 / 4410.
TEST(ADSRTest, SetAllTimesGoesOnPastARefusedPart)
{
    useSampleRate(44100.0);
    ADSR envelope;
    CerrCapture capture;
    envelope.setAllTimes(-1.0, 2.0, 0.2, 0.1);

    EXPECT_TRUE(capture.contains("ADSR::setAttackTime: negative or zero times not allowed!"));
    EXPECT_FALSE(capture.contains("setDecayTime"));
    EXPECT_EQ(envelope.getAttackRate(), 0.001);
    EXPECT_EQ(envelope.getSustainLevel(), 0.2);
    // Decay and release use the new sustain level.
    EXPECT_EQ(envelope.getDecayRate(), (1.0 - 0.2) / (44100.0 * 2.0));
    EXPECT_EQ(envelope.getReleaseRate(), 0.2 / (44100.0 * 0.1));
    EXPECT_EQ(envelope.getReleaseTime(), 0.1);
}

TEST(ADSRTest, DoublingTheSampleRateHalvesEveryRateOfEveryLiveEnvelope)
{
    useSampleRate(44100.0);
    ADSR first;
    first.setAllTimes(0.0018, 6.0, 0.1, 0.04);
    // Held by pointer so that it can be destroyed in the middle of the test, before the second
    // change of rate.
    auto second = std::make_unique<ADSR>();
    second->setAllTimes(0.01, 0.15, 0.3, 0.5);
    ADSR ignoring;
    ignoring.setAllTimes(0.01, 0.15, 0.3, 0.5);
    ignoring.ignoreSampleRateChange(true);
    {
        // An envelope destroyed before the change must have left the alert list.
        ADSR gone;
    }

    const Snapshot a(first);
    const Snapshot b(*second);
    stk::Stk::setSampleRate(88200.0);

    EXPECT_EQ(first.getAttackRate(), a.attackRate / 2.0);
    EXPECT_EQ(first.getDecayRate(), a.decayRate / 2.0);
    EXPECT_EQ(first.getReleaseRate(), a.releaseRate / 2.0);
    EXPECT_EQ(second->getAttackRate(), b.attackRate / 2.0);
    EXPECT_EQ(second->getDecayRate(), b.decayRate / 2.0);
    EXPECT_EQ(second->getReleaseRate(), b.releaseRate / 2.0);
    // This envelope has the same settings as the second one, so the second one's old attack rate
    // serves as the expected value.
    EXPECT_EQ(ignoring.getAttackRate(), b.attackRate);

    // The times in seconds stay: the attack now takes 2 * 79.38 ticks.
    first.keyOn();
    int ticks = 0;
    while (first.getState() == ADSR::ATTACK)
    {
        first.tick();
        ++ticks;
    }
    // 2 * 79.38 = 158.76 steps, so the attack ends on the 159th tick.
    EXPECT_EQ(ticks, 159);

    // A destroyed envelope no longer follows the rate.
    second.reset();
    stk::Stk::setSampleRate(44100.0);
    // Halving and doubling are exact in binary floating point, so the original rate comes back
    // without a rounding error.
    EXPECT_EQ(first.getDecayRate(), a.decayRate);
}

TEST(ADSRTest, FrameTickWritesTheSquaredValuesIntoOneColumn)
{
    useSampleRate(44100.0);
    // Steps in parallel with the tested envelope, one tick per frame. The attack ends at tick 45
    // of 100, so the buffer covers both attack and decay.
    ADSR reference;
    ADSR envelope;
    reference.setAttackTime(0.001);
    envelope.setAttackTime(0.001);
    reference.keyOn();
    envelope.keyOn();

    stk::StkFrames frames(100, 2);
    // Marks the other channel with a value that the envelope does not produce, so a write to the
    // wrong column would show.
    for (unsigned int i = 0; i < frames.frames(); ++i)
        frames(i, 0) = -7.0;
    envelope.tick(frames, 1);
    for (unsigned int i = 0; i < frames.frames(); ++i)
    {
        ASSERT_EQ(frames(i, 1), reference.tick()) << i;
        ASSERT_EQ(frames(i, 0), -7.0) << i;
    }

    // A channel outside the buffer writes nothing and does not step.
    const double value = envelope.getValue();
    // Channels count from 0, so 2 is the first one outside a buffer with two channels.
    envelope.tick(frames, 2);
    EXPECT_EQ(envelope.getValue(), value);
}
} // namespace
