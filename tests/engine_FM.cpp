/*
 * Checks the set-up, controllers and envelopes of the FM base class, and holds SineOscillator to
 * the arithmetic of stk::SineWave bit for bit. The FM tests drive a TestFM through its public
 * calls and read the result back from its accessors. The comparison tests give a ShownSineWave and
 * the oscillator the same calls in the same order. Each test sets the rate to 44100 first, because
 * STK's rate is process-wide and the expected vibrato and oscillator rates divide by it. Where
 * doubles are compared with EXPECT_EQ or ASSERT_EQ, even a reordered multiplication can fail the
 * test.
 */
#include "engine/FM.h"

#include "support/StkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using vamel::ADSR;
using vamel::FM;
using vamel::SineOscillator;
using vamel::testing::CerrCapture;
using vamel::testing::useSampleRate;

// A concrete FM that shows its fields and records the speed set through the virtual call.
class TestFM : public FM
{
public:
    explicit TestFM(unsigned int operators = 4) : FM(operators) {}

    // These stubs only make the class constructible; no test here renders sound through them.
    void noteOn(stk::StkFloat frequency, stk::StkFloat) override { setFrequency(frequency); }
    stk::StkFloat tick(unsigned int) override { return 0.0; }
    stk::StkFrames& tick(stk::StkFrames& frames, unsigned int) override { return frames; }

    // Records, then forwards, so a test sees both that the virtual was called and that the vibrato
    // followed. A call made while FM's own constructor runs cannot reach this override, so speeds
    // starts empty.
    void setModulationSpeed(double frequency) override
    {
        speeds.push_back(frequency);
        FM::setModulationSpeed(frequency);
    }

    const ADSR& envelope(unsigned int i) const { return *adsr_[i]; }
    const SineOscillator& vibrato() const { return vibrato_; }
    unsigned int operatorCount() const { return nOperators_; }
    double baseFrequency() const { return baseFrequency_; }
    const std::vector<double>& ratios() const { return ratios_; }
    const std::vector<double>& gains() const { return gains_; }
    double modDepth() const { return modDepth_; }
    double control1() const { return control1_; }
    double control2() const { return control2_; }
    double gainTable(int i) const { return fmGains_[i]; }

    std::vector<double> speeds;
};

TEST(FMTest, ConstructorSetsOperatorsRatiosGainsAndControls)
{
    useSampleRate(44100.0);
    TestFM fm;

    EXPECT_EQ(fm.operatorCount(), 4u);
    EXPECT_EQ(fm.ratios(), std::vector<double>(4, 1.0));
    EXPECT_EQ(fm.gains(), std::vector<double>(4, 1.0));
    EXPECT_EQ(fm.baseFrequency(), 440.0);
    EXPECT_EQ(fm.modDepth(), 0.0);
    EXPECT_EQ(fm.control1(), 1.0);
    EXPECT_EQ(fm.control2(), 1.0);
    // The rate is in table steps per sample: 6 Hz over a 2048-step cycle at 44100 is 12288 /
    // 44100, about 0.279.
    EXPECT_EQ(fm.vibrato().getRate(), 6.0 * 2048.0 / 44100.0);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(fm.envelope(i).getState(), ADSR::IDLE);
}

TEST(FMTest, GainTableIsBuiltByRepeatedMultiplicationDownFrom99)
{
    useSampleRate(44100.0);
    TestFM fm;

    EXPECT_EQ(fm.gainTable(99), 1.0);
    // Goes downwards because each entry derives from the one above it. The comparison is exact, so
    // a table filled with std::pow could fail in the last bits. Entry 90 is nine factors below
    // entry 99: 0.933033 to the ninth, about 0.53589.
    for (int i = 98; i >= 0; --i)
        ASSERT_EQ(fm.gainTable(i), fm.gainTable(i + 1) * 0.933033) << i;

    EXPECT_NEAR(fm.gainTable(90), 0.53589, 5e-6);
    EXPECT_NEAR(fm.gainTable(67), 0.10882, 5e-6);
    EXPECT_NEAR(fm.gainTable(37), 0.013602, 5e-7);
    EXPECT_NEAR(fm.gainTable(0), 0.0010467, 5e-8);
    // The closed form needs a tolerance, since 99 successive roundings need not end on the same
    // double as one pow call.
    EXPECT_NEAR(fm.gainTable(0), std::pow(0.933033, 99.0), 1e-15);
}

TEST(FMTest, ZeroOperatorsIsRefusedWithAnStkError)
{
    useSampleRate(44100.0);
    CerrCapture capture;
    try
    {
        // The error has to come out of the constructor; if it returns, FAIL ends the test.
        TestFM fm(0);
        FAIL() << "no error";
    }
    catch (stk::StkError& error)
    {
        EXPECT_EQ(error.getType(), stk::StkError::FUNCTION_ARGUMENT);
        EXPECT_EQ(error.getMessage(), "FM::FM: Number of operators must be greater than zero!");
    }
}

TEST(FMTest, ControlChangesScaleByOneOver128)
{
    useSampleRate(44100.0);
    {
        TestFM fm;
        // Controllers 2 and 4 carry an extra factor of 2, controller 1 does not: 64 / 128 * 2 =
        // 1.0, 32 / 128 * 2 = 0.5, 96 / 128 = 0.75.
        fm.controlChange(2, 64.0);
        fm.controlChange(4, 32.0);
        fm.controlChange(1, 96.0);
        EXPECT_EQ(fm.control1(), 1.0);
        EXPECT_EQ(fm.control2(), 0.5);
        EXPECT_EQ(fm.modDepth(), 0.75);
    }
    {
        // Controller 11 goes through the virtual setModulationSpeed.
        TestFM fm;
        // Full scale is 12 Hz, so 64 gives 64 / 128 * 12 = 6 and 128 gives 12.
        fm.controlChange(11, 64.0);
        ASSERT_EQ(fm.speeds.size(), 1u);
        EXPECT_EQ(fm.speeds[0], 6.0);
        EXPECT_EQ(fm.vibrato().getRate(), 6.0 * 2048.0 / 44100.0);
        fm.controlChange(11, 128.0);
        EXPECT_EQ(fm.speeds.back(), 12.0);
        EXPECT_EQ(fm.vibrato().getRate(), 12.0 * 2048.0 / 44100.0);
    }
    {
        TestFM fm;
        CerrCapture capture;
        // 127 and 129 are the neighbours of controller 128. If either were taken for it, operator
        // 1's sustain level would go from 0.5 to 100 / 128 = 0.78125.
        for (int number : { 0, 3, 7, 64, 127, 129 })
            fm.controlChange(number, 100.0);
        EXPECT_EQ(fm.control1(), 1.0);
        EXPECT_EQ(fm.control2(), 1.0);
        EXPECT_EQ(fm.modDepth(), 0.0);
        EXPECT_TRUE(fm.speeds.empty());
        EXPECT_EQ(fm.envelope(1).getSustainLevel(), 0.5);
        EXPECT_EQ(capture.text(), "");
    }
}

TEST(FMTest, Controller128SetsTargetAndSustainOfOperators1And3Only)
{
    useSampleRate(44100.0);
    TestFM fm;
    fm.controlChange(128, 64.0);

    for (unsigned int i : { 1u, 3u })
    {
        EXPECT_EQ(fm.envelope(i).getTarget(), 0.5) << i;
        EXPECT_EQ(fm.envelope(i).getSustainLevel(), 0.5) << i;
        EXPECT_EQ(fm.envelope(i).getState(), ADSR::ATTACK) << i; // value 0 below the target
    }
    for (unsigned int i : { 0u, 2u })
    {
        EXPECT_EQ(fm.envelope(i).getTarget(), 0.0) << i;
        EXPECT_EQ(fm.envelope(i).getState(), ADSR::IDLE) << i;
    }
}

TEST(FMTest, Controller128WithFewerOperatorsTouchesOnlyThoseThatExist)
{
    useSampleRate(44100.0);
    TestFM two(2);
    // Operator 1 gets 32 / 128 = 0.25; there is no operator 3, so its envelope must not be reached
    // for.
    two.controlChange(128, 32.0);
    EXPECT_EQ(two.envelope(1).getTarget(), 0.25);
    EXPECT_EQ(two.envelope(0).getTarget(), 0.0);

    TestFM one(1);
    // With a single operator neither 1 nor 3 exists, and the controller must do nothing.
    one.controlChange(128, 32.0);
    EXPECT_EQ(one.envelope(0).getTarget(), 0.0);
}

TEST(FMTest, KeyOnAndNoteOffReachEveryEnvelope)
{
    useSampleRate(44100.0);
    TestFM fm;
    fm.keyOn();
    for (unsigned int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(fm.envelope(i).getState(), ADSR::ATTACK);
        EXPECT_EQ(fm.envelope(i).getTarget(), 1.0);
    }
    // The amplitude does not show in the envelopes: the release target is 0, not 0.7.
    fm.noteOff(0.7);
    for (unsigned int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(fm.envelope(i).getState(), ADSR::RELEASE);
        EXPECT_EQ(fm.envelope(i).getTarget(), 0.0);
    }
}

TEST(FMTest, SetFrequencyAndModulationSetters)
{
    useSampleRate(44100.0);
    TestFM fm;
    fm.setFrequency(220.0);
    EXPECT_EQ(fm.baseFrequency(), 220.0);
    // The qualified call bypasses TestFM's override, so FM's own version is tested and nothing is
    // added to speeds.
    fm.FM::setModulationSpeed(3.0);
    EXPECT_EQ(fm.vibrato().getRate(), 3.0 * 2048.0 / 44100.0);
    fm.setModulationDepth(0.25);
    EXPECT_EQ(fm.modDepth(), 0.25);
}

// stk::SineWave with its position shown, and what its last tick read from the engine's table: the
// oscillator takes its arithmetic from STK and its table, the same on every CPU, from the engine.
struct ShownSineWave : stk::SineWave
{
    // tick() reads the table first and then advances, so after a tick this is the position of the
    // next sample.
    double position() const { return time_; }

    // Valid only after a tick, which leaves the index and fraction it used in iIndex_ and alpha_.
    // At position 512.25 the result lies a quarter of the way from entry 512 to 513. Index 2047
    // also reads entry 2048, so the table needs one entry beyond the cycle.
    double lastOnEngineTable() const
    {
        const double low = vamel::sineTable[iIndex_];
        return low + alpha_ * (vamel::sineTable[iIndex_ + 1] - low);
    }
};

// The oscillator's shortcuts must move as stk::SineWave moves and interpolate as it does, sample for
// sample.
TEST(SineOscillatorTest, MatchesStkSineWaveThroughFrequencyPhaseResetAndRateChanges)
{
    useSampleRate(44100.0);
    ShownSineWave reference;
    SineOscillator oscillator;

    for (int n = 0; n < 4000; ++n)
    {
        // Rate changes with the frequency held, so a remembered frequency must not hide them.
        if (n == 700)
            stk::Stk::setSampleRate(48000.0);
        if (n == 900)
            stk::Stk::setSampleRate(96000.0);
        if (n == 1100)
            stk::Stk::setSampleRate(44100.0);
        if (n == 1500)
        {
            reference.reset();
            oscillator.reset();
        }

        // The voice sets the speed every sample, mostly to the same value. From 2500 on neither is
        // set, so the rate rescaled at 3000 comes from STK's own rescaling.
        if (n < 2500)
        {
            // Holds each frequency for 200 samples, so the rate changes at 700, 900 and 1100 fall
            // inside a held stretch. At 700, n / 200 is 3 and the frequency is 0.5 + 111.75 =
            // 112.25.
            const double frequency = (n / 200) % 2 == 0 ? 1.807 : 0.5 + 37.25 * (n / 200);
            reference.setFrequency(frequency);
            oscillator.setFrequency(frequency);
        }
        if (n == 3000)
            stk::Stk::setSampleRate(88200.0);

        // The offset goes in as cycles or, every other sample, as table steps.
        const double offset = 0.3 * std::sin(0.01 * n);
        // The offset swings between -0.3 and 0.3 cycles, so positions also move backwards.
        // Multiplying by 2048, a power of two, is exact, so both forms can match to the last bit.
        reference.addPhaseOffset(offset);
        if (n % 2 == 0)
            oscillator.addPhaseOffset(offset);
        else
            oscillator.addPhaseOffsetInSteps(offset * 2048.0);
        reference.tick();
        // Has to follow reference.tick(), since it reads the index and fraction that tick stored.
        const double expected = reference.lastOnEngineTable();
        ASSERT_EQ(oscillator.tick(), expected) << "sample " << n;
        ASSERT_EQ(oscillator.getTablePosition(), reference.position()) << "sample " << n;
        ASSERT_EQ(oscillator.lastOut(), expected) << "sample " << n;
        ASSERT_EQ(oscillator.lastFrame()[0], expected) << "sample " << n;
    }
    oscillator.reset();
    EXPECT_EQ(oscillator.lastOut(), 0.0);
    EXPECT_EQ(oscillator.getTablePosition(), 0.0);
}

TEST(SineOscillatorTest, HeldFrequencyIsRecomputedAfterARateChangeLikeStk)
{
    useSampleRate(44100.0);
    // At this frequency STK's rescaling and a fresh computation differ in the last bit.
    const double frequency = 0.8148418222332834;
    ShownSineWave reference;
    SineOscillator oscillator;
    reference.setFrequency(frequency);
    oscillator.setFrequency(frequency);

    stk::Stk::setSampleRate(48000.0);
    // Written in the order STK rescales, old rate times step divided by new rate; regrouping the
    // factors could change the last bit this test depends on.
    EXPECT_EQ(oscillator.getRate(), 44100.0 * (2048.0 * frequency / 44100.0) / 48000.0);
    EXPECT_NE(oscillator.getRate(), 2048.0 * frequency / 48000.0);

    // Setting the same frequency again must replace the rescaled step with a fresh one, so a
    // shortcut that compares only the frequency would fail here.
    reference.setFrequency(frequency);
    oscillator.setFrequency(frequency);
    EXPECT_EQ(oscillator.getRate(), 2048.0 * frequency / 48000.0);
    for (int i = 0; i < 100; ++i)
    {
        reference.tick();
        ASSERT_EQ(oscillator.tick(), reference.lastOnEngineTable()) << i;
    }
}

TEST(SineOscillatorTest, TablePositionIsReadAndSetInTableSteps)
{
    useSampleRate(44100.0);
    SineOscillator oscillator;
    oscillator.setFrequency(44100.0 / 2048.0); // one table step per sample
    EXPECT_EQ(oscillator.getRate(), 1.0);

    oscillator.setTablePosition(512.0); // a quarter cycle
    EXPECT_EQ(oscillator.getTablePosition(), 512.0);
    // The tick returns the value at 512, the sine's peak, and only then moves on to 513.
    EXPECT_NEAR(oscillator.tick(), 1.0, 1e-12);
    EXPECT_EQ(oscillator.getTablePosition(), 513.0);

    // 5120 less two cycles of 2048 is 1024, the half cycle, where the sine crosses zero.
    oscillator.setTablePosition(1024.0 + 2048.0 * 2.0); // positions wrap
    EXPECT_NEAR(oscillator.tick(), 0.0, 1e-12);

    oscillator.setRate(0.25);
    EXPECT_EQ(oscillator.getRate(), 0.25);
    oscillator.setFrequency(44100.0 / 2048.0); // a rate set directly does not hide a frequency
    EXPECT_EQ(oscillator.getRate(), 1.0);
}
} // namespace
