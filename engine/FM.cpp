/*
 * Sets up and steers what FM instruments share: one envelope per operator, an oscillator for
 * vibrato, and the ratio and gain tables. Key, controller and sample-rate calls are passed on to
 * the envelopes through adsr_, while derived classes supply noteOn and tick.
 */
#include "engine/FM.h"

namespace vamel
{
FM::FM(unsigned int operators) : nOperators_(operators)
{
    if (nOperators_ == 0)
        Stk::handleError("FM::FM: Number of operators must be greater than zero!", stk::StkError::FUNCTION_ARGUMENT);

    vibrato_.setFrequency(6.0);

    ratios_.assign(nOperators_, 1.0);
    gains_.assign(nOperators_, 1.0);
    if (nOperators_ > inlineEnvelopes)
        extraEnvelopes_.reset(new ADSR[nOperators_ - inlineEnvelopes]);
    adsr_.reserve(nOperators_);
    // With six operators, 0 to 3 use the inline envelopes and 4 and 5 use extra entries 0 and 1.
    for (unsigned int i = 0; i < nOperators_; ++i)
        adsr_.push_back(i < inlineEnvelopes ? &envelopes_[i] : &extraEnvelopes_[i - inlineEnvelopes]);

    // Each entry is the one above it times 0.933033, so entry i is 0.933033^(99 - i).
    double gain = 1.0;
    // Ten entries down roughly halve the gain: entry 99 is 1.0, entry 89 about 0.5.
    for (int i = numGains - 1; i >= 0; --i)
    {
        fmGains_[i] = gain;
        gain *= 0.933033;
    }
}

FM::~FM() = default;

void FM::keyOn()
{
    for (ADSR* envelope : adsr_)
        envelope->keyOn();
}

void FM::keyOff()
{
    for (ADSR* envelope : adsr_)
        envelope->keyOff();
}

void FM::noteOff(stk::StkFloat)
{
    keyOff();
}

void FM::setFrequency(stk::StkFloat frequency)
{
    baseFrequency_ = frequency;
}

void FM::controlChange(int number, stk::StkFloat value)
{
    // Divides by 128, so 64 becomes 0.5 and 127 stays just below 1.
    const double normalised = value * 0.0078125;

    switch (number)
    {
        case 2:
            control1_ = 2.0 * normalised;
            break;
        case 4:
            control2_ = 2.0 * normalised;
            break;
        case 11:
            // A value of 64 gives 6 Hz, the constructor's setting.
            setModulationSpeed(12.0 * normalised);
            break;
        case 1:
            modDepth_ = normalised;
            break;
        case 128:
            // Operators 1 and 3, where this instrument has them.
            if (nOperators_ > 1)
                adsr_[1]->setTarget(normalised);
            // setTarget also replaces the sustain level, so the new level holds after the envelope
            // reaches it.
            if (nOperators_ > 3)
                adsr_[3]->setTarget(normalised);
            break;
        default:
            break;
    }
}
void FM::ignoreGlobalSampleRate()
{
    for (ADSR* envelope : adsr_)
        envelope->ignoreSampleRateChange(true);
    vibrato_.ignoreSampleRateChange(true);
}

void FM::setOwnSampleRate(double newRate)
{
    // Envelopes and vibrato must move together, since getSampleRate() reports only the vibrato's
    // rate.
    for (ADSR* envelope : adsr_)
        envelope->setOwnSampleRate(newRate);
    vibrato_.setOwnSampleRate(newRate);
}
} // namespace vamel
