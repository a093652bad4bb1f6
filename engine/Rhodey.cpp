/*
 * Turns a note's frequency and amplitude into the values the inline tick functions read: filter
 * pole and gain, decay times, operator gains and table steps. The constructor gives the ratios,
 * envelope times and a first set of gains, and noteOn works out the note's values before it keys
 * the envelopes. Rate changes go through FM first and then to the oscillators declared in this
 * class.
 */
#include "engine/Rhodey.h"

#include "engine/FrameFill.h"
#include "engine/PortableMath.h"

#include <algorithm>
#include <cmath>

namespace vamel
{
Rhodey::Rhodey() : FM(numOperators), carrierEnvelope_(adsr_[0]), modulatorEnvelope_(adsr_[1])
{
    setRatio(0, 1.0);
    setRatio(1, 1.0);
    setRatio(2, 1.0);
    setRatio(3, 4.0);

    // 0.3 Hz with the table step as a single-precision constant (2048 * 0.3).
    const double tremoloRate = static_cast<double>(614.4f) / getSampleRate();
    vibrato_.setRate(tremoloRate);
    rightLfo_.setRate(tremoloRate);

    modDepth_ = static_cast<double>(0.11f);

    // Starting gains only: noteOn replaces all four.
    gains_[0] = fmGains_[99];
    gains_[1] = fmGains_[90];
    gains_[2] = fmGains_[99];
    gains_[3] = fmGains_[67];

    adsr_[0]->setAllTimes(0.0018, 6.0, 0.0, 0.04);
    adsr_[1]->setAllTimes(0.0018, 6.0, 0.0, 0.04);
    adsr_[2]->setAllTimes(0.0018, 4.0, 0.0, 0.04);
    adsr_[3]->setAllTimes(0.001, 0.15, 0.1, 0.04);
}

Rhodey::~Rhodey() = default;

void Rhodey::noteOn(stk::StkFloat frequency, stk::StkFloat amplitude)
{
    // One-pole low-pass with its cutoff at eight times the note.
    const double pole = portableExp((frequency * 8.0 / getSampleRate()) * -6.283185307179586);
    // Pole and gain add up to 1, so a constant input passes at full level. 440 Hz at a rate of
    // 44100 gives a pole of about 0.606 and a gain of about 0.394.
    lowpassPole_ = pole;
    lowpassGain_ = 1.0 - pole;

    // 0.36 is a single-precision constant; the level is 0..36 for amplitudes 0..1.
    const double level = std::trunc(amplitude * static_cast<double>(0.36f) * 100.0);

    lastAmplitude_ = amplitude;

    const float k = static_cast<float>(frequency / 1000.0);
    const float g = k + 1.0f;

    // Higher notes decay faster and are quieter: at 1000 Hz g is 2, so a base of 6 s becomes 3 s
    // and the gains are halved.
    const float decayTime = static_cast<float>(decayBase_ / static_cast<double>(g));
    adsr_[0]->setDecayTime(decayTime);
    adsr_[1]->setDecayTime(decayTime);

    const double scale = amplitude / static_cast<double>(g);
    gains_[0] = scale * fmGains_[99];

    // Modulation index: up with the level, steeply down above 1 kHz. Kept inside the
    // table for amplitudes above 1 or frequencies near 0.
    const float kCubed = k * k * k;
    // Amplitude 1 gives level 36: at 1000 Hz the index is trunc(100 / 1.5) = 66, at 2000 Hz it is
    // 100 / 5 = 20.
    double index = std::trunc((level + 64.0) / (0.5 * static_cast<double>(kCubed) + 1.0));
    index = std::clamp(index, 0.0, static_cast<double>(numGains - 1));
    // std::clamp lets NaN through, and converting NaN to int is undefined.
    if (! (index >= 0.0)) // NaN
        index = 0.0;
    gains_[1] = scale * fmGains_[static_cast<int>(index)];

    gains_[2] = scale * fmGains_[99];
    gains_[3] = scale * fmGains_[gainIndices_[3]];

    baseFrequency_ = frequency;

    for (unsigned int i = 0; i < nOperators_; ++i)
    {
        operators_[i].reset();
        operators_[i].setFrequency(ratios_[i] * frequency);
    }

    keyOn();
}

// Retunes the operators alone: filter pole, decay times and gains stay those of the last noteOn.
void Rhodey::setFrequency(stk::StkFloat frequency)
{
    baseFrequency_ = frequency;

    for (unsigned int i = 0; i < nOperators_; ++i)
    {
        operators_[i].reset();
        operators_[i].setFrequency(ratios_[i] * baseFrequency_);
    }
}

stk::StkFrames& Rhodey::tick(stk::StkFrames& frames, unsigned int channel)
{
    return fillChannel(frames, channel, [this] { return tick(0); });
}

void Rhodey::setRatio(unsigned int operatorIndex, double ratio)
{
    if (operatorIndex >= nOperators_)
    {
        Stk::handleError("FM:setRatio: waveIndex parameter is greater than the number of operators!",
                         stk::StkError::WARNING);
        // An STK warning does not throw, so this return keeps the bad index from the arrays.
        return;
    }

    ratios_[operatorIndex] = ratio;
    operators_[operatorIndex].setFrequency(ratio > 0.0 ? ratio * baseFrequency_ : ratio);
}
void Rhodey::ignoreGlobalSampleRate()
{
    FM::ignoreGlobalSampleRate();
    for (auto& op : operators_)
        op.ignoreSampleRateChange(true);
    rightLfo_.ignoreSampleRateChange(true);
}

void Rhodey::setOwnSampleRate(double newRate)
{
    FM::setOwnSampleRate(newRate);
    for (auto& op : operators_)
        op.setOwnSampleRate(newRate);
    // Left and right tremolo must share one rate, or RhodeyLaneIo::getTremoloSampleRate returns 0.
    rightLfo_.setOwnSampleRate(newRate);
}
} // namespace vamel
