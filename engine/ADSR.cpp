/*
 * Converts segment times in seconds into per-sample steps for a linear envelope and rescales them
 * when the sample rate changes. The setters store the steps and the header's tick() applies them,
 * moving the state along. Decay and release steps are derived from the sustain level held at the
 * time of the call, so a later level change leaves them as they were.
 */
#include "engine/ADSR.h"

#include "engine/FrameFill.h"

namespace vamel
{
ADSR::ADSR() : sampleRate_(Stk::sampleRate())
{
    // STK keeps this address for its rate alerts, so the destructor must take it off the list.
    Stk::addSampleRateAlert(this);
}

ADSR::~ADSR()
{
    Stk::removeSampleRateAlert(this);
}

void ADSR::setAttackTime(double time)
{
    if (time <= 0.0)
    {
        Stk::handleError("ADSR::setAttackTime: negative or zero times not allowed!", stk::StkError::WARNING);
        return;
    }
    // At 48000 Hz, 0.01 s gives 1/480 per sample, so rising from 0 to 1 takes about 480 ticks.
    attackRate_ = 1.0 / (sampleRate_ * time);
}

void ADSR::setDecayTime(double time)
{
    if (time <= 0.0)
    {
        Stk::handleError("ADSR::setDecayTime: negative or zero times not allowed!", stk::StkError::WARNING);
        return;
    }
    decayRate_ = (1.0 - sustainLevel_) / (sampleRate_ * time);
}

void ADSR::setSustainLevel(double level)
{
    if (level < 0.0)
    {
        Stk::handleError("ADSR::setSustainLevel: negative level not allowed!", stk::StkError::WARNING);
        return;
    }
    sustainLevel_ = level;
}

void ADSR::setReleaseTime(double time)
{
    if (time <= 0.0)
    {
        Stk::handleError("ADSR::setReleaseTime: negative or zero times not allowed!", stk::StkError::WARNING);
        return;
    }
    // Provisional: once releaseTime_ is positive, keyOff() recomputes the rate from the value
    // actually reached.
    releaseRate_ = sustainLevel_ / (sampleRate_ * time);
    releaseTime_ = time;
}

void ADSR::setAllTimes(double attackTime, double decayTime, double sustainLevel, double releaseTime)
{
    setAttackTime(attackTime);
    // Must precede the decay and release calls, which both read sustainLevel_.
    setSustainLevel(sustainLevel);
    setDecayTime(decayTime);
    setReleaseTime(releaseTime);
}

void ADSR::setTarget(double target)
{
    if (target < 0.0)
    {
        Stk::handleError("ADSR::setTarget: negative target not allowed!", stk::StkError::WARNING);
        return;
    }

    target_ = target;
    setSustainLevel(target);

    // When value and target are equal, the state stays as it is.
    if (value_ < target_)
        state_ = ATTACK;
    else if (value_ > target_)
        state_ = DECAY;
}

stk::StkFrames& ADSR::tick(stk::StkFrames& frames, unsigned int channel)
{
    return fillChannel(frames, channel, [this] { return tick(); });
}

void ADSR::sampleRateChanged(stk::StkFloat newRate, stk::StkFloat oldRate)
{
    if (! ignoreSampleRateChange_)
        rescale(newRate, oldRate);
}

void ADSR::setOwnSampleRate(double newRate) noexcept
{
    if (newRate > 0.0 && newRate != sampleRate_)
        rescale(newRate, sampleRate_);
}

void ADSR::rescale(double newRate, double oldRate) noexcept
{
    // Keeps durations in seconds: from 44100 to 88200 Hz the ratio is 0.5, halving each step.
    const double ratio = oldRate / newRate;
    attackRate_ *= ratio;
    decayRate_ *= ratio;
    releaseRate_ *= ratio;
    sampleRate_ = newRate;
}
} // namespace vamel
