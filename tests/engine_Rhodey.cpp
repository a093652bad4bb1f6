/*
 * Checks the Rhodey voice in two ways: sample for sample against a plain reference model, and by
 * reading its protected state through a probe. noteOn turns frequency and amplitude into a
 * low-pass pole, envelope times and operator gains; tick (0) then makes a new sample, and tick (1)
 * gives that same sample the right channel's tremolo. Left must therefore be ticked before right
 * in each frame. Many expectations are exact, because the steps rounded to single precision are
 * part of the sound being held. The sample rate is global to STK and is set before a voice is
 * built, since the constructor derives rates from it.
 */
#include "engine/Rhodey.h"

#include "support/SignalAnalysis.h"
#include "support/StkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using vamel::ADSR;
using vamel::Rhodey;
using vamel::testing::CerrCapture;
using vamel::testing::useSampleRate;

constexpr double fs = 44100.0;

// Shows the protected state of a Rhodey.
class RhodeyProbe : public Rhodey
{
public:
    // These getters return references into the voice, so a test that wants a value from before a
    // tick has to copy it first.
    const ADSR& envelope(unsigned int i) const { return *adsr_[i]; }
    const vamel::SineOscillator& op(unsigned int i) const { return operators_[i]; }
    const vamel::SineOscillator& leftLfo() const { return vibrato_; }
    const vamel::SineOscillator& rightLfo() const { return rightLfo_; }
    double gain(unsigned int i) const { return gains_[i]; }
    double ratio(unsigned int i) const { return ratios_[i]; }
    double table(int i) const { return fmGains_[i]; }
    double pole() const { return lowpassPole_; }
    double lowpassGain() const { return lowpassGain_; }
    double lowpassState() const { return lowpassState_; }
    double lastOutput() const { return lastOutput_; }
    double lastAmplitude() const { return lastAmplitude_; }
    double modDepth() const { return modDepth_; }
    double baseFrequency() const { return baseFrequency_; }
    int gainIndex(unsigned int i) const { return gainIndices_[i]; }

    // Has to be called after noteOn, which stores its own amplitude here. The value feeds the
    // level factor 1 - 0.4 * a * a, so 0 makes that factor 1.
    void setLastAmplitude(double a) { lastAmplitude_ = a; }
    // The filter computes y = x * gain + pole * previous y, so gain 1 with pole 0 passes the input
    // straight through. noteOn overwrites both values.
    void setLowpass(double gain, double pole)
    {
        lowpassGain_ = gain;
        lowpassPole_ = pole;
    }

    // The gain-table index behind gains_[1]: gains_[0] is the scale times entry 99, which is 1.
    int modulatorIndex() const
    {
        // Multiplies as noteOn does and compares exactly; dividing gains_[1] by gains_[0] would
        // round again and could miss the entry. With an amplitude of 0 each product is 0 and the
        // answer is index 0.
        for (int i = 0; i < numGains; ++i)
            if (gains_[0] * fmGains_[i] == gains_[1])
                return i;
        // No entry matches: the gain did not come from the table, and a test that expects an index
        // fails.
        return -1;
    }
};

struct Stereo
{
    std::vector<double> left;
    std::vector<double> right;
};

// Takes left before right in each frame, since tick (1) reuses the sample that tick (0) has just
// made.
Stereo renderStereo(Rhodey& rhodey, std::size_t frames)
{
    Stereo out;
    out.left.reserve(frames);
    out.right.reserve(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        out.left.push_back(rhodey.tick(0));
        out.right.push_back(rhodey.tick(1));
    }
    return out;
}

// Leaving out tick (1) does not disturb the left channel: the right call advances neither the
// operators nor the envelopes nor the left tremolo.
std::vector<double> renderMono(Rhodey& rhodey, std::size_t frames)
{
    std::vector<double> out;
    out.reserve(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out.push_back(rhodey.tick(0));
    return out;
}

// The model written out step by step on plain oscillators (SineOscillator, held to stk::SineWave's
// arithmetic on its own), to hold the tuned tick to it.
class ReferenceRhodey
{
public:
    using Oscillator = vamel::SineOscillator;

    // Operators 2 and 3 are left out because they add nothing to the output, which a test further
    // down confirms.
    ReferenceRhodey()
    {
        ops[0].setFrequency(1.0 * 440.0);
        ops[1].setFrequency(1.0 * 440.0);
        left.setRate(static_cast<double>(614.4f) / stk::Stk::sampleRate());
        right.setRate(static_cast<double>(614.4f) / stk::Stk::sampleRate());
        envelopes[0].setAllTimes(0.0018, 6.0, 0.0, 0.04);
        envelopes[1].setAllTimes(0.0018, 6.0, 0.0, 0.04);
    }

    void noteOn(double f, double a)
    {
        // The factors are multiplied in this order on purpose: another grouping could round
        // differently, and the results are compared for equality.
        pole = vamel::portableExp((f * 8.0 / stk::Stk::sampleRate()) * -6.283185307179586);
        gain = 1.0 - pole;
        // The constant is 0.36 as a float widened to double, slightly above 0.36. Truncation makes
        // that matter when the product lies close to a whole number.
        const int l = static_cast<int>(a * 0.36000001430511475 * 100.0);
        amplitude = a;
        const float k = static_cast<float>(f / 1000.0);
        const float g = k + 1.0f;
        // Rounded to float before it reaches the envelopes; keeping the double would change the
        // decay rate and break the exact comparison.
        const float d = static_cast<float>(decayBase / g);
        envelopes[0].setDecayTime(d);
        envelopes[1].setDecayTime(d);
        const double s = a / g;
        const float k3 = k * k * k;
        // High notes get a smaller index and so a weaker modulator and a duller tone. Nothing
        // limits i here: table() returns 1 for anything from 99 up, but a negative i would fall
        // below entry 0, so the notes played on this model must keep it from going negative.
        const int i = static_cast<int>((l + 64) / (0.5 * k3 + 1.0));
        gains[0] = s * table(99);
        gains[1] = s * table(i);
        for (Oscillator& op : ops)
        {
            // Restarts the operators' phase, while the envelopes, the filter state and the tremolo
            // run on from the previous note.
            op.reset();
            op.setFrequency(1.0 * f);
        }
        envelopes[0].keyOn();
        envelopes[1].keyOn();
    }

    void keyOff()
    {
        envelopes[0].keyOff();
        envelopes[1].keyOff();
    }

    double tick(unsigned int channel)
    {
        double out;
        if (channel == 0)
        {
            const double w1 = ops[1].tick();
            const double e1 = envelopes[1].tick();
            const double m = w1 * (e1 * gains[1]) * control1;
            // The modulator has to be ticked and its offset added before the carrier ticks below,
            // or the modulation would arrive one sample late.
            ops[0].addPhaseOffset(m);
            const double e0 = envelopes[0].tick();
            const double w0 = ops[0].tick();
            // control2 takes level away from the carrier: at its default of 1.0 the carrier gets
            // half of gains[0].
            const double c = e0 * ((1.0 - control2 * 0.5) * gains[0]) * w0;
            // The carrier enters the filter as a float, but the sum and the stored state stay
            // double. The output line below rounds y again without touching the state.
            const double y = static_cast<float>(c) * gain + pole * state;
            state = y;
            // The amplitude reduces its own level: the factor is 0.6 at amplitude 1 and 0.9 at
            // 0.5.
            out = (1.0 - 0.4 * (amplitude * amplitude)) * static_cast<float>(y);
            lastOutput = out;
        }
        else
        {
            out = lastOutput;
        }
        // The right position is derived afresh from the left one on each call, so the two cannot
        // drift apart. An offset of 0.25 is 512 of 2048 table positions. On channel 1 the left
        // oscillator has already stepped, so right runs one sample ahead of it.
        right.setTablePosition(offset * 2048.0 + left.getTablePosition());
        const double t = channel == 0 ? left.tick() : right.tick();
        // With depth 0 the bracket is 1 and both channels are half of out.
        return (t * depth + 1.0) * out * 0.5;
    }

    // Built by repeated multiplication rather than a power function, so that each rounding step is
    // reproduced. Entry 99 is 1, entry 98 is 0.933033, and an index above 99 also gives 1.
    static double table(int i)
    {
        double v = 1.0;
        for (int j = 99; j > i; --j)
            v *= 0.933033;
        return v;
    }

    Oscillator ops[2];
    Oscillator left, right;
    ADSR envelopes[2];
    double gains[2] = { 1.0, 1.0 };
    double control1 = 1.0, control2 = 1.0;
    double pole = 0.0, gain = 1.0, state = 0.0, amplitude = 0.0, lastOutput = 0.0;
    double depth = static_cast<double>(0.11f), offset = 0.0, decayBase = 6.0;
};

// The three voices live through all the notes, so what one note leaves in the envelopes, the
// filter and the tremolo is compared in the next one too.
TEST(RhodeyTest, TickEqualsTheModelWrittenOutStepByStep)
{
    useSampleRate(fs);
    ReferenceRhodey reference;
    Rhodey split;  // tick (0) then tick (1)
    Rhodey stereo; // both in one call
    Rhodey* both[2] = { &split, &stereo };

    // releaseAt counts frames from the start of the note; a value beyond frames, as in the last
    // note, means that it is never released.
    struct Note
    {
        double frequency, amplitude, decayBase, control1, control2;
        int frames, releaseAt;
    };
    // In the second note the decay lasts 2 / 1.2616 s, about 69910 samples after 80 of attack, so
    // the envelope has reached 0 just before the release at 70000.
    const Note notes[] = {
        { 440.0, 1.0, 6.0, 128.0, 128.0, 30000, 20000 },
        { 261.6255653006, 0.5, 2.0, 128.0, 128.0, 80000, 70000 }, // decays fully, then releases
        { 1046.5022612024, 1.0 / 127.0, 11.0, 40.0, 100.0, 20000, 15000 },
        { 55.0, 0.8, 7.85, 128.0, 128.0, 20000, 100000 },
    };
    // Counts on across notes, so the wobble curves below do not jump where a new note starts.
    long frame = 0;
    for (const Note& note : notes)
    {
        // The decay base must be set before noteOn, which is where it becomes a decay time.
        reference.decayBase = note.decayBase;
        reference.control1 = 2.0 * note.control1 / 128.0;
        reference.control2 = 2.0 * note.control2 / 128.0;
        reference.noteOn(note.frequency, note.amplitude);
        for (Rhodey* r : both)
        {
            r->setDecayBase(note.decayBase);
            r->controlChange(2, note.control1);
            r->controlChange(4, note.control2);
            r->noteOn(note.frequency, note.amplitude);
        }

        for (int i = 0; i < note.frames; ++i, ++frame)
        {
            // Released before this frame is ticked, on the same frame for all three, so the
            // release starts at the same sample.
            if (i == note.releaseAt)
            {
                reference.keyOff();
                split.keyOff();
                stereo.keyOff();
            }
            // Wobble settings moving every frame, as the voice writes them.
            const double speed = 0.01 + 5.99 * (0.5 + 0.5 * std::sin(frame * 1e-4));
            // Depth moves between 0.01 and 2.0 and the offset between 0 and 0.5, at different
            // speeds, so many combinations of the two are met.
            const double depth = 0.01 + 1.99 * (0.5 + 0.5 * std::sin(frame * 3e-5 + 1.0));
            const double offset = 0.5 * (0.5 + 0.5 * std::sin(frame * 7e-5 + 2.0));
            reference.left.setFrequency(speed);
            reference.right.setFrequency(speed);
            reference.depth = depth;
            reference.offset = offset;
            for (Rhodey* r : both)
            {
                r->setModulationSpeed(speed);
                r->setModulationDepth(depth);
                r->setLfoPhaseOffset(offset);
            }

            // Both reference samples are taken once and compared with both voices; ticking the
            // reference again for the second voice would move it on a frame.
            const double l = reference.tick(0);
            const double rr = reference.tick(1);
            ASSERT_EQ(split.tick(0), l) << "frame " << frame;
            ASSERT_EQ(split.tick(1), rr) << "frame " << frame;
            double sl = 0.0, sr = 0.0;
            stereo.tickStereo(sl, sr);
            ASSERT_EQ(sl, l) << "frame " << frame;
            ASSERT_EQ(sr, rr) << "frame " << frame;
        }
    }
}

// Pins the state before any note, which a voice shows if it is ticked before its first noteOn.
TEST(RhodeyTest, ConstructorTunesOperatorsTremoloDepthGainsAndEnvelopes)
{
    useSampleRate(fs);
    RhodeyProbe r;

    const double ratios[4] = { 1.0, 1.0, 1.0, 4.0 };
    for (unsigned int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r.ratio(i), ratios[i]);
        EXPECT_EQ(r.op(i).getRate(), 2048.0 * (ratios[i] * 440.0) / fs) << i;
    }

    // 0.3 Hz with 614.4 as a single-precision constant, not 2048 * 0.3 in double.
    EXPECT_EQ(r.leftLfo().getRate(), 614.4000244140625 / fs);
    EXPECT_EQ(r.rightLfo().getRate(), 614.4000244140625 / fs);
    EXPECT_NE(r.leftLfo().getRate(), 2048.0 * 0.3 / fs);
    EXPECT_EQ(r.modDepth(), 0.10999999940395355);

    EXPECT_EQ(r.gainIndex(0), 99);
    EXPECT_EQ(r.gainIndex(1), 90);
    EXPECT_EQ(r.gainIndex(2), 99);
    EXPECT_EQ(r.gainIndex(3), 37);
    EXPECT_EQ(r.gain(0), r.table(99));
    EXPECT_EQ(r.gain(1), r.table(90));
    EXPECT_EQ(r.gain(2), r.table(99));
    // The gain set at construction is entry 67 although the index above is 37, which is why gains
    // and indices are checked separately.
    EXPECT_EQ(r.gain(3), r.table(67));

    // Pole 0 with gain 1 lets the filter pass its input unchanged until the first noteOn.
    EXPECT_EQ(r.pole(), 0.0);
    EXPECT_EQ(r.lowpassGain(), 1.0);
    EXPECT_EQ(r.getDecayBase(), 6.0);

    struct Times
    {
        double attack, decay, sustain, release;
    };
    const Times times[4] = {
        { 0.0018, 6, 0, 0.04 }, { 0.0018, 6, 0, 0.04 }, { 0.0018, 4, 0, 0.04 }, { 0.001, 0.15, 0.1, 0.04 }
    };
    for (unsigned int i = 0; i < 4; ++i)
    {
        const ADSR& e = r.envelope(i);
        // An attack of 0.0018 s is 79.38 samples, so the envelope gains about 0.0126 per tick and
        // is full after 80.
        EXPECT_EQ(e.getAttackRate(), 1.0 / (fs * times[i].attack)) << i;
        EXPECT_EQ(e.getSustainLevel(), times[i].sustain) << i;
        EXPECT_EQ(e.getDecayRate(), (1.0 - times[i].sustain) / (fs * times[i].decay)) << i;
        // With sustain 0 this rate is 0, so it cannot tell how long a release lasts; the release
        // time is therefore checked as well.
        EXPECT_EQ(e.getReleaseRate(), times[i].sustain / (fs * times[i].release)) << i;
        EXPECT_EQ(e.getReleaseTime(), 0.04) << i;
        EXPECT_EQ(e.getState(), ADSR::IDLE) << i;
    }

    // Silent until a note starts.
    const Stereo out = renderStereo(r, 1000);
    EXPECT_EQ(vamel::testing::peakMagnitude(out.left, 0, 1000), 0.0);
    EXPECT_EQ(vamel::testing::peakMagnitude(out.right, 0, 1000), 0.0);
}

TEST(RhodeyTest, NoteOnAt440UsesGainIndex95WithSinglePrecisionSteps)
{
    useSampleRate(fs);
    RhodeyProbe r;
    r.noteOn(440.0, 1.0);

    // Level 36 plus 64 is 100; k is 0.44, its cube 0.085184, and 100 / 1.042592 = 95.9, cut to 95.
    EXPECT_EQ(r.modulatorIndex(), 95);

    // g = 0.44 + 1 in single precision: 1.44f, not 1.44.
    const double g = static_cast<double>(1.44f);
    // The amplitude is 1, so the scale is 1 / g alone, and entry 99 of the table leaves it
    // unchanged.
    EXPECT_EQ(r.gain(0), 1.0 / g);
    EXPECT_NE(r.gain(0), 1.0 / 1.44);
    EXPECT_EQ(r.gain(1), (1.0 / g) * r.table(95));
    EXPECT_EQ(r.gain(2), 1.0 / g);
    EXPECT_EQ(r.gain(3), (1.0 / g) * r.table(37)); // noteOn reads the fourth index, 37

    // Decay time 6 / 1.44f rounded to single precision.
    const double decayTime = static_cast<double>(static_cast<float>(6.0 / g));
    EXPECT_NEAR(decayTime, 4.1667, 1e-4);
    EXPECT_NE(decayTime, 6.0 / 1.44);
    // Operators 0 and 1 make the sound, and noteOn gives just these two a decay that depends on
    // the pitch.
    for (unsigned int i : { 0u, 1u })
    {
        EXPECT_EQ(r.envelope(i).getDecayRate(), 1.0 / (fs * decayTime)) << i;
        EXPECT_EQ(r.envelope(i).getState(), ADSR::ATTACK) << i;
    }
    // The other envelopes keep their decay but are keyed too.
    EXPECT_EQ(r.envelope(2).getDecayRate(), 1.0 / (fs * 4.0));
    EXPECT_EQ(r.envelope(2).getState(), ADSR::ATTACK);
    EXPECT_EQ(r.envelope(3).getState(), ADSR::ATTACK);

    // 440 * 8 / 44100 is 0.0798; times -2 pi that is -0.5015, and e to that power is 0.6056.
    EXPECT_NEAR(r.pole(), 0.60561, 5e-6);
    EXPECT_EQ(r.pole(), std::exp((440.0 * 8.0 / fs) * -6.283185307179586));
    // Gain and pole add up to 1, so a constant input comes out at its own level whatever the note.
    EXPECT_EQ(r.lowpassGain(), 1.0 - r.pole());

    EXPECT_EQ(r.lastAmplitude(), 1.0);
    EXPECT_EQ(r.baseFrequency(), 440.0);
    const double ratios[4] = { 1.0, 1.0, 1.0, 4.0 };
    for (unsigned int i = 0; i < 4; ++i)
    {
        // Rates are table positions per sample: 2048 * 440 / 44100 is about 20.43 for a ratio of
        // 1.
        EXPECT_EQ(r.op(i).getRate(), 2048.0 * (ratios[i] * 440.0) / fs) << i;
        EXPECT_EQ(r.op(i).getTablePosition(), 0.0) << i;
    }
}

TEST(RhodeyTest, NoteOnGainIndexAndDecayAcrossTheKeyboard)
{
    useSampleRate(fs);
    struct Case
    {
        double frequency;
        double amplitude;
        int index;
        double decayTime; // 0: not checked
    };
    // In the second case k cubed is 0.0179, so the index is 100 / 1.00895 = 99.1, cut to 99. At
    // 12543.85 Hz the divisor is about 988, which leaves 0 for any amplitude up to 1.
    const Case cases[] = {
        { 440.0, 1.0, 95, 4.1667 },
        { 261.6255653006, 1.0, 99, 4.7558 },
        { 8.1757989156, 1.0, 99, 0.0 },
        { 12543.853951416, 1.0, 0, 0.0 },
        { 12543.853951416, 0.5, 0, 0.0 },
        { 12543.853951416, 1.0 / 127.0, 0, 0.0 },
        // One table step per 2.78 % of amplitude at low notes.
        { 8.1757989156, 0.5, 81, 0.0 },
        { 8.1757989156, 1.0 / 127.0, 63, 0.0 },
        // Where single precision decides: the level with 0.36 as a float is 1 here (0 with 0.36 in
        // double), and k cubed as a float gives 4 here (3 in double).
        { 8.1757989156, 0.027777776673988102, 64, 0.0 },
        { 3107.232474881533, 0.01, 4, 0.0 },
    };
    for (const Case& c : cases)
    {
        RhodeyProbe r;
        r.noteOn(c.frequency, c.amplitude);
        EXPECT_EQ(r.modulatorIndex(), c.index) << c.frequency << " at " << c.amplitude;
        if (c.decayTime > 0.0)
        {
            // Turns the rate back into seconds: at sustain 0 the envelope falls by 1 over fs *
            // time samples.
            EXPECT_NEAR(1.0 / (fs * r.envelope(0).getDecayRate()), c.decayTime, 1e-4) << c.frequency;
        }
    }

    // At amplitude 1/127 the level is 0 on every note: the index is 63 or lower.
    for (int note = 0; note < 128; ++note)
    {
        RhodeyProbe r;
        r.noteOn(440.0 * std::pow(2.0, (note - 69) / 12.0), 1.0 / 127.0);
        // The level is int(0.28) = 0, leaving 64 over a divisor above 1. Even at note 0 that is
        // just short of 64 and is cut to 63.
        const int index = r.modulatorIndex();
        // Also catches the -1 that means the gain matches no table entry.
        EXPECT_GE(index, 0) << note;
        EXPECT_LE(index, 63) << note;
    }
}

TEST(RhodeyTest, NoteOnOutsideTheCallersRangeKeepsTheIndexInTheTable)
{
    useSampleRate(fs);
    struct Case
    {
        double frequency, amplitude;
        int index;
    };
    // At 0.001 Hz the cube is too small to change the divisor, so the index comes to exactly 100,
    // one past the end, and is held at 99. Amplitude 3 gives about 172, also held at 99. Amplitude
    // -5 gives (-180 + 64) / 1.04, about -111, held at 0.
    for (const Case& c : { Case { 0.001, 1.0, 99 }, Case { 1.0, 3.0, 99 }, Case { 440.0, -5.0, 0 } })
    {
        RhodeyProbe r;
        r.noteOn(c.frequency, c.amplitude);
        EXPECT_EQ(r.modulatorIndex(), c.index) << c.frequency << " at " << c.amplitude;
    }
}

TEST(RhodeyTest, LevelCompensationIsPointSixAtFullAndPointNineAtHalfAmplitude)
{
    useSampleRate(fs);
    for (const auto& [amplitude, factor] : { std::pair { 1.0, 0.6 }, std::pair { 0.5, 0.9 } })
    {
        RhodeyProbe compensated;
        RhodeyProbe plain;
        compensated.noteOn(440.0, amplitude);
        plain.noteOn(440.0, amplitude);
        // Comes after noteOn, which would otherwise store the real amplitude over this 0.
        plain.setLastAmplitude(0.0); // no compensation, everything else equal
        compensated.setModulationDepth(0.0);
        plain.setModulationDepth(0.0);

        const std::vector<double> a = renderMono(compensated, 4410);
        const std::vector<double> b = renderMono(plain, 4410);
        int compared = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            // The carrier passes through zero twice a period, and a ratio of two samples close to
            // zero says nothing.
            if (std::abs(b[i]) < 1e-6)
                continue;
            ASSERT_NEAR(a[i] / b[i], factor, 1e-12) << amplitude << " at " << i;
            ++compared;
        }
        // Proves that the skipping above left nearly all of the 4410 samples to be compared.
        EXPECT_GT(compared, 4000);
    }
}

TEST(RhodeyTest, LowpassInputAndOutputPassThroughSinglePrecision)
{
    useSampleRate(fs);
    RhodeyProbe r;
    r.noteOn(440.0, 0.8);
    r.setModulationDepth(0.0);
    r.setLastAmplitude(0.0); // level factor 1: the output is the rounded low-pass sample
    r.setLowpass(1.0, 0.0);  // pole 0: the low-pass state is the rounded carrier sample

    int notExactInDouble = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const double out = r.tick(0);
        const double state = r.lowpassState();
        // A double survives the trip through float unchanged only if it already was a float value,
        // so equality shows that the rounding took place.
        ASSERT_EQ(static_cast<double>(static_cast<float>(state)), state) << i;
        ASSERT_EQ(static_cast<double>(static_cast<float>(r.lastOutput())), r.lastOutput()) << i;
        // Depth 0 makes the tremolo factor 1, so just the fixed half remains between the last
        // output and the returned sample.
        ASSERT_EQ(out, r.lastOutput() * 0.5) << i;
        // Counts non-zero states. Zero passes the round trip trivially, so a silent voice would
        // otherwise satisfy the whole loop.
        if (state != 0.0)
            ++notExactInDouble;
    }
    EXPECT_GT(notExactInDouble, 1900);

    // With the real pole the state is a double again, but the output stays single precision.
    RhodeyProbe s;
    s.noteOn(440.0, 0.8);
    s.setModulationDepth(0.0);
    s.setLastAmplitude(0.0);
    int doubleStates = 0;
    for (int i = 0; i < 2000; ++i)
    {
        s.tick(0);
        ASSERT_EQ(static_cast<double>(static_cast<float>(s.lastOutput())), s.lastOutput()) << i;
        // Here a state that does not survive the round trip is what is wanted: it shows that the
        // filter keeps its memory in double and is not rounded along with the output.
        if (static_cast<double>(static_cast<float>(s.lowpassState())) != s.lowpassState())
            ++doubleStates;
    }
    EXPECT_GT(doubleStates, 1900);
}

// Carrier and modulator both run at the note frequency, so the modulation puts its partials on
// whole multiples of it.
TEST(RhodeyTest, RenderedNoteHasItsFundamentalAtTheNoteFrequency)
{
    useSampleRate(fs);
    for (double frequency : { 110.0, 261.6255653006, 440.0, 1046.5022612024 })
    {
        Rhodey r;
        r.noteOn(frequency, 0.8);
        const std::vector<double> out = renderMono(r, 22050);
        ASSERT_TRUE(vamel::testing::allFinite(out));

        const double measured = vamel::testing::autocorrelationFrequency(out, 2000, 14000, fs, 50.0, 2000.0);
        // The tolerance is relative, 0.05 %, which is 0.22 Hz at 440 Hz and under one cent on each
        // note.
        EXPECT_NEAR(measured, frequency, frequency * 5e-4) << frequency;

        // Harmonic spectrum: strong at f, nothing at half or one and a half times f.
        const double fundamental = vamel::testing::toneAmplitude(out, 2000, 14000, fs, frequency);
        EXPECT_GT(fundamental, 0.01) << frequency;
        EXPECT_LT(vamel::testing::toneAmplitude(out, 2000, 14000, fs, frequency * 0.5), fundamental * 0.01);
        EXPECT_LT(vamel::testing::toneAmplitude(out, 2000, 14000, fs, frequency * 1.5), fundamental * 0.01);
    }
}

// Recomputes the decay time with the same single-precision steps as noteOn, then looks for the end
// of the sound around that sample.
TEST(RhodeyTest, NoteDecaysToSilenceWithinItsComputedDecayTime)
{
    useSampleRate(fs);
    struct Case
    {
        double decayBase, frequency;
    };
    for (const Case& c : { Case { 6.0, 440.0 }, Case { 2.0, 440.0 }, Case { 2.0, 2093.0 } })
    {
        Rhodey r;
        r.setDecayBase(c.decayBase);
        r.setModulationDepth(0.0);
        r.noteOn(c.frequency, 1.0);

        const float g = static_cast<float>(c.frequency / 1000.0) + 1.0f;
        const double decayTime = static_cast<float>(c.decayBase / static_cast<double>(g));
        // The attack takes 80 ticks and the decay follows: for base 6 at 440 Hz about 80 + 183750
        // samples.
        const auto endOfDecay = static_cast<long>(80 + decayTime * fs);

        // Half a second more than the decay, so that a sound going on too long is seen rather than
        // cut off by the end of the buffer.
        const Stereo out = renderStereo(r, static_cast<std::size_t>(endOfDecay + fs * 0.5));
        const long lastLeft = vamel::testing::lastNonZeroIndex(out.left);
        const long lastRight = vamel::testing::lastNonZeroIndex(out.right);
        // The carrier reaches 0 at the end of its decay; the low-pass tail dies within a few hundred samples.
        EXPECT_GT(lastLeft, endOfDecay - 200) << c.decayBase << " " << c.frequency;
        // At 440 Hz the filter keeps 0.6056 of its state per tick, so it takes about 210 ticks
        // from full level until the output rounds to zero as a float. The bound of 500 leaves room
        // for that.
        EXPECT_LT(lastLeft, endOfDecay + 500) << c.decayBase << " " << c.frequency;
        EXPECT_EQ(lastRight, lastLeft);

        // The level falls all the way (tremolo off): window by window, and to under (3/4)^2 a quarter of the
        // way in, since the envelope is squared (the timbre changes with it, so the bound is loose).
        const auto window = static_cast<std::size_t>(fs * 0.05);
        // Starts at 200, past the 80 ticks of attack, because the level is still rising before
        // that.
        double previous = vamel::testing::rms(out.left, 200, 200 + window);
        // Takes windows that end before the decay does; later ones would hold silence, where the
        // level can no longer fall.
        for (std::size_t begin = 200 + window; begin + window < static_cast<std::size_t>(endOfDecay); begin += window)
        {
            const double level = vamel::testing::rms(out.left, begin, begin + window);
            ASSERT_LT(level, previous) << c.decayBase << " " << c.frequency << " at " << begin;
            previous = level;
        }
        const auto quarter = static_cast<std::size_t>(decayTime * fs / 4);
        const double start = vamel::testing::rms(out.left, 1000, 1000 + 2205);
        const double later = vamel::testing::rms(out.left, quarter, quarter + 2205);
        // (3/4)^2 is 0.5625, which lies between the two bounds of 0.7 and 0.3.
        EXPECT_LT(later, start * 0.7) << c.decayBase;
        EXPECT_GT(later, start * 0.3) << c.decayBase;
    }
}

TEST(RhodeyTest, ChannelsAreEqualWithoutTremoloDepth)
{
    useSampleRate(fs);
    Rhodey r;
    // Offset and speed are then set to values that would separate the channels, so only the zero
    // depth can make them equal.
    r.setModulationDepth(0.0);
    r.setLfoPhaseOffset(0.37);
    r.setModulationSpeed(5.0);
    r.noteOn(330.0, 0.9);
    const Stereo out = renderStereo(r, 8000);
    // Two silent channels would be equal too, so the note must be heard first.
    ASSERT_GT(vamel::testing::rms(out.left, 0, 8000), 0.01);
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ(out.left[i], out.right[i]) << i;
}

TEST(RhodeyTest, TremoloFactorsFollowThePhaseOffsetAndDepth)
{
    useSampleRate(fs);
    const double speed = 5.0;
    const double step = 2.0 * 3.141592653589793 * speed / fs; // tremolo phase per sample

    struct Case
    {
        double offset, depth;
    };
    // The first offset puts the channels in opposite phase, the second a quarter period apart, and
    // the third together with a depth that turns the factor negative.
    for (const Case& c : { Case { 0.5, 1.0 }, Case { 0.25, 0.5 }, Case { 0.0, 2.0 } })
    {
        RhodeyProbe r;
        r.setModulationSpeed(speed);
        r.setModulationDepth(c.depth);
        r.setLfoPhaseOffset(c.offset);
        r.noteOn(220.0, 1.0);

        // Both starting values lie outside what the factor can reach, -1 to 3 at depth 2, so the
        // first sample measured replaces them.
        double minFactor = 10.0, maxFactor = -10.0;
        // One second at 5 Hz holds five tremolo periods, enough to meet both extremes.
        for (int i = 0; i < 44100; ++i)
        {
            // Read before tick (0), which steps this oscillator on once it has used the position.
            const double lfoPositionBefore = r.leftLfo().getTablePosition();
            const double left = r.tick(0);
            const double right = r.tick(1);
            const double out = r.lastOutput();
            // The factor is found by dividing by this output, which is impossible at zero and
            // poorly determined near it.
            if (std::abs(out) < 1e-4)
                continue;
            // Undoes (t * depth + 1) * out * 0.5 to get back the tremolo oscillator's own value t.
            const double tLeft = (left / (0.5 * out) - 1.0) / c.depth;
            const double tRight = (right / (0.5 * out) - 1.0) / c.depth;

            // Left: the oscillator at its position before its step; right: after it, ahead by the offset.
            const double phase = 2.0 * 3.141592653589793 * lfoPositionBefore / 2048.0;
            ASSERT_NEAR(tLeft, std::sin(phase), 1e-5) << i;
            ASSERT_NEAR(tRight, std::sin(phase + step + 2.0 * 3.141592653589793 * c.offset), 1e-5) << i;
            if (c.offset == 0.5)
            {
                // Half a period apart the two cancel except for the one step that right is ahead.
                // A step is 0.000712 radians, so the sum stays below it, well within the bound of
                // two.
                ASSERT_NEAR(tLeft + tRight, 0.0, 2.0 * step) << i;
            }

            minFactor = std::min(minFactor, left / (0.5 * out));
            maxFactor = std::max(maxFactor, left / (0.5 * out));
        }
        // The factor t * depth + 1 swings over 1 -+ depth.
        EXPECT_NEAR(minFactor, 1.0 - c.depth, 1e-3) << c.offset;
        EXPECT_NEAR(maxFactor, 1.0 + c.depth, 1e-3) << c.offset;
    }
}

// Shows that the right call makes no sample of its own and can be repeated without effect.
TEST(RhodeyTest, ChannelOneAloneRepeatsTheLastSampleWithTheRightTremolo)
{
    useSampleRate(fs);
    RhodeyProbe r;
    r.setModulationDepth(0.5);
    r.setLfoPhaseOffset(0.25);
    r.noteOn(440.0, 1.0);
    renderStereo(r, 500);

    const double last = r.lastOutput();
    const double first = r.tick(1);
    const double again = r.tick(1);
    // The right oscillator is put back in place from the left one before each read, so its own
    // step in the first call leaves no trace.
    EXPECT_EQ(first, again);
    EXPECT_EQ(r.lastOutput(), last);
    const double t = std::sin(2.0 * 3.141592653589793 * (r.leftLfo().getTablePosition() / 2048.0 + 0.25));
    EXPECT_NEAR(first, (t * 0.5 + 1.0) * last * 0.5, 1e-6);
}

// The changed ratios alter how operators 2 and 3 are tuned; if either reached the output, the
// exact comparison of the two renders would fail.
TEST(RhodeyTest, OperatorsTwoAndThreeTakeNoPartInTheSound)
{
    useSampleRate(fs);
    Rhodey a;
    Rhodey b;
    b.setRatio(3, 7.0);
    b.setRatio(2, 0.5);
    a.noteOn(523.25, 0.7);
    b.noteOn(523.25, 0.7);
    const Stereo x = renderStereo(a, 5000);
    const Stereo y = renderStereo(b, 5000);
    EXPECT_EQ(x.left, y.left);
    EXPECT_EQ(x.right, y.right);
}

TEST(RhodeyTest, SetRatioTunesFromTheBaseOrTakesHertzAndRefusesABadIndex)
{
    useSampleRate(fs);
    RhodeyProbe r;
    r.setFrequency(220.0);
    EXPECT_EQ(r.baseFrequency(), 220.0);
    EXPECT_EQ(r.op(3).getRate(), 2048.0 * (4.0 * 220.0) / fs);

    r.setRatio(2, 2.5);
    EXPECT_EQ(r.ratio(2), 2.5);
    EXPECT_EQ(r.op(2).getRate(), 2048.0 * (2.5 * 220.0) / fs);
    // The base of 220 Hz no longer enters: the rate becomes 2048 * -3 / 44100, about -0.139
    // positions per sample, so the oscillator runs backwards.
    r.setRatio(2, -3.0); // not positive: the ratio is the frequency in hertz
    EXPECT_EQ(r.op(2).getRate(), 2048.0 * -3.0 / fs);

    // Has to exist before the call below to catch what that writes to the error stream.
    CerrCapture capture;
    r.setRatio(4, 2.0);
    EXPECT_TRUE(capture.contains("FM:setRatio: waveIndex parameter is greater than the number of operators!"))
        << capture.text();
    // The refused call must not have spilled over into the last valid operator.
    EXPECT_EQ(r.ratio(3), 4.0);
}

TEST(RhodeyTest, NoteOnRestartsOperatorsButCarriesEnvelopesAndLowpassOver)
{
    useSampleRate(fs);
    RhodeyProbe r;
    r.noteOn(440.0, 1.0);
    renderMono(r, 10000);
    const double value = r.envelope(0).getValue();
    const double state = r.lowpassState();
    // After 80 ticks of attack, 9920 of the 183750 decay samples have passed, leaving about 0.946.
    // A value this far from 0 makes a reset envelope easy to tell from a carried one.
    ASSERT_GT(value, 0.9);

    r.noteOn(660.0, 0.5);
    EXPECT_EQ(r.op(0).getTablePosition(), 0.0);
    EXPECT_EQ(r.op(1).getTablePosition(), 0.0);
    EXPECT_EQ(r.op(0).getRate(), 2048.0 * 660.0 / fs);
    EXPECT_EQ(r.envelope(0).getValue(), value);
    EXPECT_EQ(r.lowpassState(), state);
    r.tick(0);
    // The new attack climbs from the old value, here by about 0.0126, instead of starting at 0;
    // min covers a value that would pass the top.
    EXPECT_EQ(r.envelope(0).getValue(), std::min(1.0, value + r.envelope(0).getAttackRate()));
}

TEST(RhodeyTest, KeyOffReleasesTheCarrierWithinPoint04Seconds)
{
    useSampleRate(fs);
    Rhodey r;
    r.noteOn(440.0, 1.0);
    renderMono(r, 5000);
    r.noteOff(1.0);
    int ticks = 0;
    // The limit ends the loop if the carrier never becomes idle; the upper bound below then fails
    // instead of the test hanging.
    while (r.getCarrierState() != ADSR::IDLE && ticks < 100000)
    {
        r.tick(0);
        // The right call must not advance the envelope: if it did, the count would come out at
        // about half.
        r.tick(1);
        ++ticks;
    }
    // 0.04 s at 44100 Hz is 1764 ticks, whatever level the release starts from. The one extra tick
    // allows for rounding in the repeated subtraction.
    EXPECT_GE(ticks, 1764);
    EXPECT_LE(ticks, 1765);
}

TEST(RhodeyTest, FrameTickWritesChannelZeroSamplesIntoTheColumn)
{
    useSampleRate(fs);
    Rhodey a;
    Rhodey b;
    a.noteOn(440.0, 1.0);
    b.noteOn(440.0, 1.0);
    stk::StkFrames frames(256, 2);
    // The channel argument picks the column to write, not the side of the stereo sound: column 1
    // receives the samples of tick (0), and column 0 keeps the zeros it was built with.
    a.tick(frames, 1);
    for (unsigned int i = 0; i < frames.frames(); ++i)
    {
        ASSERT_EQ(frames(i, 1), b.tick(0)) << i;
        ASSERT_EQ(frames(i, 0), 0.0) << i;
    }
}

TEST(RhodeyTest, SampleRateChangeKeepsHertzAndSecondsButNotThePole)
{
    useSampleRate(fs);
    RhodeyProbe r;
    r.setModulationSpeed(2.0);
    r.noteOn(440.0, 1.0);
    const double pole = r.pole();
    const double rate = r.op(0).getRate();
    const double decayRate = r.envelope(0).getDecayRate();
    const double lfoRate = r.leftLfo().getRate();

    // The voice is not called here; a change of STK's global rate reaches it and its oscillators
    // and envelopes by itself.
    stk::Stk::setSampleRate(88200.0);
    // The running rate is rescaled rather than computed anew from hertz, so a few units in the
    // last place are allowed.
    EXPECT_DOUBLE_EQ(r.op(0).getRate(), rate / 2.0);
    EXPECT_DOUBLE_EQ(r.leftLfo().getRate(), lfoRate / 2.0);
    EXPECT_EQ(r.envelope(0).getDecayRate(), decayRate / 2.0);
    // The pole is derived in noteOn and stays as it is until the next one, so a note already
    // sounding keeps its old filter coefficient at the new rate.
    EXPECT_EQ(r.pole(), pole);

    // The voice sets the speed again every frame: the same hertz at the new rate.
    r.setModulationSpeed(2.0);
    // Exact this time, because the rate is computed directly from the hertz and the new sample
    // rate.
    EXPECT_EQ(r.leftLfo().getRate(), 2048.0 * 2.0 / 88200.0);
    EXPECT_EQ(r.rightLfo().getRate(), 2048.0 * 2.0 / 88200.0);

    std::vector<double> out = renderMono(r, 44100);
    const double measured = vamel::testing::autocorrelationFrequency(out, 4000, 30000, 88200.0, 100.0, 2000.0);
    // Measured at 88200 Hz, the note is still at its pitch; operators left at the old rate would
    // sound an octave up.
    EXPECT_NEAR(measured, 440.0, 1.5);
}
} // namespace
