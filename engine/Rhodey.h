#pragma once

#include "engine/FM.h"

namespace vamel
{
// Electric-piano model on FM: operator 1 modulates the phase of operator 0, the
// carrier passes a key-tracking one-pole low-pass and a stereo tremolo.
// Operators 2 and 3 are tuned and keyed but never ticked.
class Rhodey : public FM
{
public:
    Rhodey();
    ~Rhodey() override;

    void noteOn(stk::StkFloat frequency, stk::StkFloat amplitude) override;
    void setFrequency(stk::StkFloat frequency) override;

    // Channel 0 must be ticked first in each sample frame; other channels reuse its sample.
    stk::StkFloat tick(unsigned int channel = 0) override;
    stk::StkFrames& tick(stk::StkFrames& frames, unsigned int channel = 0) override;

    // Both tremolo oscillators.
    void setModulationSpeed(double frequency) override
    {
        vibrato_.setFrequency(frequency);
        rightLfo_.setFrequency(frequency);
    }

    void setRatio(unsigned int operatorIndex, double ratio);

    void ignoreGlobalSampleRate() override;
    void setOwnSampleRate(double newRate) override;

    // Decay time base in seconds, read by the next noteOn.
    void setDecayBase(double seconds) noexcept { decayBase_ = seconds; }
    double getDecayBase() const noexcept { return decayBase_; }

    // Phase of the right-hand tremolo ahead of the left one, in cycles.
    void setLfoPhaseOffset(double cycles) noexcept { lfoPhaseOffset_ = cycles; }

    // The carrier's envelope, whose end is the end of the note.
    int getCarrierState() const noexcept { return carrierEnvelope_->getState(); }

    // tick (0) and then tick (1) of one frame. tick (0) also parks the right-hand oscillator at
    // the left one's position; tick (1) overwrites that at once, so it is left out here.
    void tickStereo(double& left, double& right) noexcept;

    static constexpr unsigned int numOperators = 4;

protected:
    // Sets lastOutput_, the channel-0 sample before the tremolo, and returns half of it.
    double tickCarrier() noexcept;
    // The right-hand tremolo: the left oscillator's position, ahead by the offset.
    double tickRightLfo() noexcept;
    // (t * depth + 1) * out * 0.5, given half of out: halving is exact, so the result is the same.
    double applyTremolo(double t, double halfOut) const noexcept { return (t * modDepth_ + 1.0) * halfOut; }

    SineOscillator operators_[numOperators];
    double lastAmplitude_ = 0.0;
    int gainIndices_[numOperators] = { 99, 90, 99, 37 };
    double lowpassGain_ = 1.0;
    double lowpassPole_ = 0.0;
    double lowpassState_ = 0.0;
    SineOscillator rightLfo_;
    double lastOutput_ = 0.0;
    double lfoPhaseOffset_ = 0.0;
    double decayBase_ = 6.0;

private:
    // Moves the state in and out of voices rendered side by side.
    friend class RhodeyLaneIo;

    // adsr_[0] and adsr_[1], fixed from construction on: one load less per tick.
    ADSR* carrierEnvelope_;
    ADSR* modulatorEnvelope_;
};

inline double Rhodey::tickCarrier() noexcept
{
    // The modulator's phase offset, in table steps: w1 * (e1 * gain) * control1 * 2048. The scaling
    // by 2048 is exact wherever it is applied, and a control of 1 changes nothing.
    const double w1 = operators_[1].tick();
    const double e1 = modulatorEnvelope_->tick();
    double steps = w1 * ((e1 * gains_[1]) * SineOscillator::tableSize);
    if (control1_ != 1.0)
        steps *= control1_;
    operators_[0].addPhaseOffsetInSteps(steps);

    const double e0 = carrierEnvelope_->tick();
    const double w0 = operators_[0].tick();
    const double c = e0 * ((1.0 - control2_ * 0.5) * gains_[0]) * w0;

    // The low-pass takes and gives single-precision samples.
    const double y = static_cast<double>(static_cast<float>(c)) * lowpassGain_ + lowpassPole_ * lowpassState_;
    lowpassState_ = y;

    // Level compensation; half of it is as exact as the whole, and saves the tremolo a step.
    const double level = 1.0 - 0.4 * (lastAmplitude_ * lastAmplitude_);
    const double yRounded = static_cast<double>(static_cast<float>(y));
    lastOutput_ = level * yRounded;
    return (level * 0.5) * yRounded;
}

inline double Rhodey::tickRightLfo() noexcept
{
    rightLfo_.setTablePosition(lfoPhaseOffset_ * SineOscillator::tableSize + vibrato_.getTablePosition());
    return rightLfo_.tick();
}

inline stk::StkFloat Rhodey::tick(unsigned int channel)
{
    if (channel == 0)
    {
        const double half = tickCarrier();
        rightLfo_.setTablePosition(lfoPhaseOffset_ * SineOscillator::tableSize + vibrato_.getTablePosition());
        return applyTremolo(vibrato_.tick(), half);
    }

    return applyTremolo(tickRightLfo(), lastOutput_ * 0.5);
}

inline void Rhodey::tickStereo(double& left, double& right) noexcept
{
    const double half = tickCarrier();
    left = applyTremolo(vibrato_.tick(), half);
    right = applyTremolo(tickRightLfo(), half);
}
} // namespace vamel
