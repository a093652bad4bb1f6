/*
 * Checks a set of parameters that are stored normalised, mapped to plain values by a curve, and
 * moved to new targets by ramps. A ramp must first be enabled for a parameter, then started by
 * setValue, and it moves one step per advanceRamps call. The tests use rates of a few hertz, so a
 * ramp lasts only a few steps and each can be written out. The list of changed parameters is
 * tested apart from the values.
 */
#include "engine/SmoothedParameterSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vamel;

namespace
{
struct SetDeleter
{
    // The set comes from create and has to go back through destroy, not through delete.
    void operator()(SmoothedParameterSet* s) const { SmoothedParameterSet::destroy(s); }
};
using SetPtr = std::unique_ptr<SmoothedParameterSet, SetDeleter>;

// Both parameters get the same range and default. The default is normalised, while minimum and
// maximum are plain values.
SetPtr makeLinearSet(float minimum, float maximum, float defaultValue, float sampleRate = 4.0f)
{
    SetPtr set(SmoothedParameterSet::create(2, sampleRate));
    for (std::uint32_t i = 0; i < 2; ++i)
        SmoothedParameterSet::initParameter(set.get(), i, "p", ParameterCurve::Linear, defaultValue,
                                            ParameterValue::ofFloat(minimum), ParameterValue::ofFloat(maximum));
    return set;
}

// Records the first parameter after each step, so the starting value is not in the list.
std::vector<float> stepValues(SmoothedParameterSet* set, int steps)
{
    std::vector<float> values;
    for (int i = 0; i < steps; ++i)
    {
        SmoothedParameterSet::advanceRamps(set);
        values.push_back(set->records[0].value.f);
    }
    return values;
}
} // namespace

TEST(SmoothedParameterSetTest, LinearPlainValueAtTarget)
{
    auto set = makeLinearSet(2.0f, 11.0f, 0.0f);
    SmoothedParameterSet::setValue(set.get(), 0, 0.65f, false);
    // 2 + 0.65 * (11 - 2) = 7.85.
    EXPECT_FLOAT_EQ(set->records[0].value.f, 7.85f);
    EXPECT_EQ(set->records[0].ramping, 0);
}

TEST(SmoothedParameterSetTest, RampOverFourFramesLandsOnTargetThenEndsOneStepLater)
{
    auto set = makeLinearSet(0.0f, 1.0f, 0.0f); // rampTime 1 s x 4 Hz = 4 frames
    SmoothedParameterSet::enableRamp(set.get(), 0, 1.0f);
    SmoothedParameterSet::setValue(set.get(), 0, 1.0f, true);
    EXPECT_EQ(stepValues(set.get(), 4), (std::vector<float> { 0.25f, 0.5f, 0.75f, 1.0f }));
    // Reaching the target does not end the ramp yet; the next step notices it and clears the flag
    // and increment.
    EXPECT_EQ(set->records[0].ramping, 1);
    EXPECT_EQ(stepValues(set.get(), 1), std::vector<float> { 1.0f });
    EXPECT_EQ(set->records[0].ramping, 0);
    EXPECT_EQ(set->records[0].increment, 0.0f);
}

TEST(SmoothedParameterSetTest, RampOverThreeFramesUsesSinglePrecisionSums)
{
    auto set = makeLinearSet(0.0f, 1.0f, 0.0f, 3.0f);
    SmoothedParameterSet::enableRamp(set.get(), 0, 1.0f);
    SmoothedParameterSet::setValue(set.get(), 0, 1.0f, true);
    const auto values = stepValues(set.get(), 4);
    EXPECT_EQ(values[0], 0.33333334f);
    // Two single-precision additions of a third. The exact digits matter, since a sum in double
    // could round differently.
    EXPECT_EQ(values[1], 0.6666667f);
    EXPECT_EQ(values[2], 1.0f);
    EXPECT_EQ(values[3], 1.0f);
    EXPECT_EQ(set->records[0].ramping, 0);
}

TEST(SmoothedParameterSetTest, DownwardRampClampsAtTarget)
{
    auto set = makeLinearSet(0.0f, 10.0f, 1.0f);
    SmoothedParameterSet::enableRamp(set.get(), 0, 0.5f); // 2 frames
    SmoothedParameterSet::setValue(set.get(), 0, 0.2f, true);
    const auto values = stepValues(set.get(), 3);
    // Normalised, the ramp goes from 1.0 to 0.2 in steps of -0.4, so the plain values are 6 and
    // then 2.
    EXPECT_FLOAT_EQ(values[0], 6.0f);
    EXPECT_FLOAT_EQ(values[2], 2.0f);
    EXPECT_EQ(set->records[0].ramping, 0);
    // The current value is normalised and has to equal the target exactly, not the rounded sum of
    // the steps.
    EXPECT_EQ(set->records[0].current, 0.2f);
}

TEST(SmoothedParameterSetTest, RampWithoutRampListEntryOrOfZeroLengthJumps)
{
    auto set = makeLinearSet(0.0f, 1.0f, 0.0f);
    SmoothedParameterSet::setValue(set.get(), 0, 0.5f, true); // never enabled
    EXPECT_EQ(set->records[0].value.f, 0.5f);
    EXPECT_EQ(set->records[0].ramping, 0);

    SmoothedParameterSet::enableRamp(set.get(), 1, 0.0f); // a block of no frames
    SmoothedParameterSet::setValue(set.get(), 1, 0.75f, true);
    EXPECT_EQ(set->records[1].ramping, 0);
    EXPECT_EQ(set->records[1].value.f, 0.75f);
    // A further step must not disturb a parameter that has already jumped.
    stepValues(set.get(), 1);
    EXPECT_EQ(set->records[1].value.f, 0.75f);
}

TEST(SmoothedParameterSetTest, SampleRateChangeMidRampJumpsToTarget)
{
    auto set = makeLinearSet(0.0f, 1.0f, 0.0f, 100.0f);
    SmoothedParameterSet::enableRamp(set.get(), 0, 1.0f);
    SmoothedParameterSet::setValue(set.get(), 0, 0.8f, true);
    // Ten of 100 steps, so the value is only near 0.08 when the rate changes.
    stepValues(set.get(), 10);
    ASSERT_LT(set->records[0].value.f, 0.8f);
    SmoothedParameterSet::setSampleRate(set.get(), 48000.0f);
    EXPECT_EQ(set->records[0].value.f, 0.8f);
    EXPECT_EQ(set->records[0].ramping, 0);
    EXPECT_EQ(set->sampleRate, 48000.0f);
}

TEST(SmoothedParameterSetTest, ChangedListKeepsFirstMarkOrderWithoutDuplicates)
{
    // Marking needs only an index, so the parameters are not initialised here.
    SetPtr set(SmoothedParameterSet::create(5, 44100.0f));
    SmoothedParameterSet::markChanged(set.get(), 3);
    SmoothedParameterSet::markChanged(set.get(), 1);
    SmoothedParameterSet::markChanged(set.get(), 3);
    std::uint32_t count = 0;
    const std::uint32_t* list = SmoothedParameterSet::takeChanged(set.get(), count);
    // The second mark of 3 is dropped and does not move it to the end.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0], 3u);
    EXPECT_EQ(list[1], 1u);
    EXPECT_EQ(set->changedCount, 0u);
    // Taking the list also clears this flag; otherwise the parameter could not be marked again
    // below.
    EXPECT_EQ(set->records[3].inChangedList, 0);

    SmoothedParameterSet::markChanged(set.get(), 3);
    SmoothedParameterSet::clearChanged(set.get());
    SmoothedParameterSet::takeChanged(set.get(), count);
    EXPECT_EQ(count, 0u);
}

TEST(SmoothedParameterSetTest, IntegerCurveJumpsAtOnceAndNeverRamps)
{
    SetPtr set(SmoothedParameterSet::create(1, 4.0f));
    SmoothedParameterSet::initParameter(set.get(), 0, "i", ParameterCurve::Integer, 0.0f, ParameterValue::ofInt(0),
                                        ParameterValue::ofInt(4));
    SmoothedParameterSet::enableRamp(set.get(), 0, 1.0f);
    SmoothedParameterSet::setValue(set.get(), 0, 0.6f, true);
    // 0.6 * 4 is 2.4, stored as the whole number 2 at once although a ramp was enabled and asked
    // for.
    EXPECT_EQ(set->records[0].value.i, 2);
    SmoothedParameterSet::advanceRamps(set.get());
    EXPECT_EQ(set->records[0].value.i, 2);
    EXPECT_FLOAT_EQ(SmoothedParameter::toNormalised(set->records[0], ParameterValue::ofInt(3)), 0.75f);
}

TEST(SmoothedParameterSetTest, SquaredCurveBothDirectionsAndNoClamping)
{
    SetPtr set(SmoothedParameterSet::create(1, 4.0f));
    SmoothedParameterSet::initParameter(set.get(), 0, "s", ParameterCurve::Squared, 0.5f, ParameterValue::ofFloat(0.0f),
                                        ParameterValue::ofFloat(8.0f));
    // 0.5 squared times 8 is 2. The way back is the square root of 2 / 8, which is 0.5.
    EXPECT_FLOAT_EQ(set->records[0].value.f, 2.0f);
    EXPECT_FLOAT_EQ(SmoothedParameter::toNormalised(set->records[0], ParameterValue::ofFloat(2.0f)), 0.5f);

    auto linear = makeLinearSet(0.0f, 1.0f, 0.0f);
    // A plain value beyond the maximum gives a normalised value above 1.
    EXPECT_FLOAT_EQ(SmoothedParameter::toNormalised(linear->records[0], ParameterValue::ofFloat(2.0f)), 2.0f);
}

TEST(SmoothedParameterSetTest, GetTargetsReportsEveryTarget)
{
    auto set = makeLinearSet(0.0f, 1.0f, 0.25f);
    SmoothedParameterSet::enableRamp(set.get(), 1, 1.0f);
    SmoothedParameterSet::setValue(set.get(), 1, 0.9f, true);
    const float* targets = SmoothedParameterSet::getTargets(set.get());
    EXPECT_EQ(targets[0], 0.25f);
    // No step has been taken, so this is where the ramp is heading and not where it stands.
    EXPECT_EQ(targets[1], 0.9f);
}
