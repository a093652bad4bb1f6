/*
 * Checks the three-band splitter and the drive functions against exact formulas, fixed numbers and
 * synthetic signals. Each splitter test starts from makeSplitter, which runs init, and most then
 * feed process one sample at a time. The filter stages and the input history carry over from call
 * to call, so the order of samples matters and a copied splitter continues independently from the
 * same point. The drive tests need no such state: they compare the results of plain function
 * calls.
 */
#include "engine/ThreeBandSplitter.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using vamel::ThreeBandSplitter;

// A double left holding the 0x5a bytes reads as roughly 1e127, so a field that init forgets to set
// fails the tests loudly instead of passing as a lucky zero.
ThreeBandSplitter makeSplitter(int rate)
{
    ThreeBandSplitter s;
    std::memset(&s, 0x5a, sizeof s); // init must not rely on a cleared record
    s.init(rate);
    return s;
}

TEST(ThreeBandSplitterTest, CoefficientsAt44100And48000)
{
    struct Case
    {
        int rate;
        double low, high;
    };
    for (const Case& c : { Case { 44100, 0.2133073, 0.2980845 }, Case { 48000, 0.1960343, 0.2740247 } })
    {
        const ThreeBandSplitter s = makeSplitter(c.rate);
        // For 44100 Hz, 1500 / 44100 times pi is 0.106857, and twice its sine is 0.2133073. The
        // tolerance is half a unit in the last decimal listed.
        EXPECT_NEAR(s.lowCoefficient, c.low, 5e-8) << c.rate;
        EXPECT_NEAR(s.highCoefficient, c.high, 5e-8) << c.rate;
        // The division first, then times pi, through the engine's own sin.
        EXPECT_EQ(s.lowCoefficient, 2.0 * vamel::portableSin((1500.0 / c.rate) * 3.141592653589793)) << c.rate;
        // Exact equality pins the rounding too: another order of operations or another sine can
        // change the last bit and fail here.
        EXPECT_EQ(s.highCoefficient, 2.0 * vamel::portableSin((2100.0 / c.rate) * 3.141592653589793)) << c.rate;
    }
}

TEST(ThreeBandSplitterTest, InitClearsStagesAndHistoryAndSetsUnityGains)
{
    const ThreeBandSplitter s = makeSplitter(44100);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s.lowStages[i], 0.0);
        EXPECT_EQ(s.highStages[i], 0.0);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.history[i], 0.0);
    EXPECT_EQ(s.lowGain, 1.0);
    EXPECT_EQ(s.midGain, 1.0);
    EXPECT_EQ(s.highGain, 1.0);
    EXPECT_EQ(ThreeBandSplitter::epsilon, 2.3283064370807974e-10);
}

TEST(ThreeBandSplitterTest, ZeroInputSettlesAtTheEpsilonFloorNotAtZero)
{
    ThreeBandSplitter s = makeSplitter(44100);
    ThreeBandSplitter::Bands b {};
    for (int i = 0; i < 200000; ++i)
        b = s.process(0.0);

    EXPECT_NEAR(b.low, 1.0915e-9, 0.0001e-9);
    EXPECT_NEAR(b.high, -7.811e-10, 0.001e-10);
    // Mid is what remains of the delayed input once the other two bands are taken out: 0 -
    // 1.0915e-9 + 7.811e-10 = -3.104e-10.
    EXPECT_NEAR(b.mid, -3.104e-10, 0.001e-10);
    // Every stage of a cascade settles at epsilon / coefficient.
    EXPECT_NEAR(b.low, ThreeBandSplitter::epsilon / s.lowCoefficient, 1e-20);
    EXPECT_NEAR(b.high, -ThreeBandSplitter::epsilon / s.highCoefficient, 1e-20);
}

TEST(ThreeBandSplitterTest, BandsAddUpToTheInputDelayedByThreeSamples)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int rate : { 44100, 48000, 96000 })
    {
        ThreeBandSplitter s = makeSplitter(rate);
        std::vector<double> input;
        double worst = 0.0;
        for (int n = 0; n < 20000; ++n)
        {
            input.push_back(uniform(random));
            const ThreeBandSplitter::Bands b = s.process(input.back());
            // The history starts at zero, so the first three outputs must sum to 0, and the output
            // at n = 3 to input[0].
            const double delayed = n >= 3 ? input[static_cast<std::size_t>(n - 3)] : 0.0;
            worst = std::max(worst, std::abs((b.low + b.mid) + b.high - delayed));
        }
        // The bands are computed in floating point, so their sum may miss the delayed input by
        // rounding error, but by no more than that.
        EXPECT_LT(worst, 1e-14) << rate;
    }
}

TEST(ThreeBandSplitterTest, LowBandKeepsLowTonesAndHighBandKeepsHighTones)
{
    const double rate = 44100.0;
    const double pi = 3.141592653589793;
    struct Case
    {
        double hz;
        double low, mid, high; // expected band levels relative to the input, within 0.1
    };
    for (const Case& c : { Case { 100.0, 1.0, 0.0, 0.0 }, Case { 12000.0, 0.0, 0.0, 1.0 } })
    {
        ThreeBandSplitter s = makeSplitter(44100);
        std::vector<double> low, mid, high;
        for (int n = 0; n < 44100; ++n)
        {
            const ThreeBandSplitter::Bands b = s.process(std::sin(2.0 * pi * c.hz * n / rate));
            low.push_back(b.low);
            mid.push_back(b.mid);
            high.push_back(b.high);
        }
        // RMS of a full-scale sine. Measuring starts at sample 4410, after the filters' start-up,
        // and the remaining 0.9 s holds whole cycles of both tones (90 and 10800), so no partial
        // cycle skews the ratio.
        const double input = std::sqrt(0.5);
        EXPECT_NEAR(vamel::testing::rms(low, 4410, 44100) / input, c.low, 0.1) << c.hz;
        EXPECT_NEAR(vamel::testing::rms(mid, 4410, 44100) / input, c.mid, 0.1) << c.hz;
        EXPECT_NEAR(vamel::testing::rms(high, 4410, 44100) / input, c.high, 0.1) << c.hz;
    }
}

TEST(ThreeBandSplitterTest, SampleRateChangeMidSignalKeepsStagesAndActsAtTheNextSample)
{
    ThreeBandSplitter changed = makeSplitter(44100);
    for (int n = 0; n < 500; ++n)
        changed.process(std::sin(0.05 * n));
    // Copied before the rate change, so both splitters have identical state and any later
    // difference comes from the coefficients alone.
    ThreeBandSplitter unchanged = changed;

    changed.setSampleRate(48000);
    EXPECT_EQ(changed.lowCoefficient, makeSplitter(48000).lowCoefficient);
    EXPECT_EQ(changed.highCoefficient, makeSplitter(48000).highCoefficient);
    EXPECT_EQ(std::memcmp(changed.lowStages, unchanged.lowStages, sizeof changed.lowStages), 0);
    EXPECT_EQ(std::memcmp(changed.highStages, unchanged.highStages, sizeof changed.highStages), 0);
    EXPECT_EQ(std::memcmp(changed.history, unchanged.history, sizeof changed.history), 0);

    // Continues the same sine at n = 500, so the signal itself has no step that could hide or
    // mimic one caused by the rate change.
    const double x = std::sin(0.05 * 500);
    const ThreeBandSplitter::Bands a = changed.process(x);
    const ThreeBandSplitter::Bands b = unchanged.process(x);
    EXPECT_NE(a.low, b.low);
    // No jump: the outputs move on from the same stages.
    EXPECT_NEAR(a.low, b.low, 0.02);
    EXPECT_NEAR(a.high, b.high, 0.02);
}

TEST(ThreeBandSplitterTest, NonPositiveRateKeepsTheOutputFinite)
{
    ThreeBandSplitter s = makeSplitter(44100);
    const double low = s.lowCoefficient;
    // A rate of zero or below must leave the previous coefficients in place.
    s.setSampleRate(0);
    s.setSampleRate(-48000);
    EXPECT_EQ(s.lowCoefficient, low);

    // Here no earlier rate exists to fall back on, only the 0x5a fill, so init itself has to
    // supply the 44100 Hz coefficients.
    ThreeBandSplitter fresh = makeSplitter(0);
    EXPECT_EQ(fresh.lowCoefficient, low);
    std::vector<double> out;
    for (int n = 0; n < 1000; ++n)
    {
        const ThreeBandSplitter::Bands b = fresh.process(std::sin(0.1 * n));
        out.push_back(b.low + b.mid + b.high);
    }
    EXPECT_TRUE(vamel::testing::allFinite(out));
}

TEST(DriveTest, DriveCurveAndApplyDriveValues)
{
    const double e = std::exp(1.0);
    EXPECT_EQ(vamel::driveCurve(0.0), 0.0);
    EXPECT_DOUBLE_EQ(vamel::applyDrive(1.0, 1.0), e - 1.0);
    EXPECT_NEAR(vamel::applyDrive(1.0, 1.0), 1.7182818, 1e-7);
    EXPECT_DOUBLE_EQ(vamel::applyDrive(-1.0, 1.0), -(e - 1.0));
    // The input is multiplied by the drive, shaped, then divided by the drive: 0.5 * 3 = 1.5, and
    // (4.48169 - 1) / 3 = 1.16056.
    EXPECT_DOUBLE_EQ(vamel::applyDrive(0.5, 3.0), (std::exp(1.5) - 1.0) / 3.0);
    EXPECT_NEAR(vamel::applyDrive(0.5, 3.0), 1.1605630, 1e-7);
    // Below 1 there is no division: small signals are attenuated by d.
    EXPECT_DOUBLE_EQ(vamel::applyDrive(0.5, 0.5), std::exp(0.25) - 1.0);
    EXPECT_NEAR(vamel::applyDrive(0.5, 0.5), 0.2840254, 1e-7);
    // For tiny inputs the curve is nearly linear, so the gain is the drive itself below 1, and 1
    // above it, where the division cancels the drive.
    EXPECT_NEAR(vamel::applyDrive(1e-6, 0.3009) / 1e-6, 0.3009, 1e-6);
    EXPECT_NEAR(vamel::applyDrive(1e-6, 2.0) / 1e-6, 1.0, 1e-5);
}

TEST(DriveTest, DriveCurveIsOddWithUnitSlopeAndNoClipping)
{
    for (double u : { 1e-9, 0.001, 0.3, 1.0, 2.5, 10.0 })
    {
        EXPECT_EQ(vamel::driveCurve(-u), -vamel::driveCurve(u)) << u;
        // This holds the curve to exp(u) - 1 as written. At u = 1e-9 the subtraction loses digits
        // and gives about 1.00000008e-9, so switching to expm1 would fail.
        EXPECT_DOUBLE_EQ(std::abs(vamel::driveCurve(u)), std::exp(u) - 1.0) << u;
    }
    EXPECT_NEAR(vamel::driveCurve(1e-9) / 1e-9, 1.0, 1e-6);
    EXPECT_GT(vamel::driveCurve(10.0), 22000.0);
}

TEST(DriveTest, MixBandsWeighsTheLowBandHalf)
{
    EXPECT_EQ(vamel::mixBands(1.0, 0.0, 0.0), 0.5);
    EXPECT_EQ(vamel::mixBands(0.0, 1.0, 1.0), 2.0);
    // 0.5 * 2 - 1 + 0.25 = 0.25; all of these values are exact in binary, so plain equality works.
    EXPECT_EQ(vamel::mixBands(2.0, -1.0, 0.25), 0.25);
}
} // namespace
