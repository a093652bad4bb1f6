/*
 * Copies a voice's state into one lane of the side-by-side layout before a span is rendered, and
 * copies back afterwards what rendering has changed. Values that stay fixed over a span, such as
 * gains, oscillator steps and filter coefficients, travel only into the lane. Unused lanes are
 * filled with neutral values, and the remaining functions give the renderer the carrier state,
 * tremolo rate and sine table without opening up the engine's classes.
 */
#include "engine/RhodeyLaneIo.h"

#include "engine/Rhodey.h"

namespace vamel
{
void RhodeyLaneIo::loadEnvelope(RhodeyLanes::Envelope& e, int k, const ADSR& a) noexcept
{
    // The state travels as a double like the rest of the lane; small integers convert exactly, so
    // the cast back in storeEnvelope restores the same state.
    e.state[k] = (double) a.state_;
    e.value[k] = a.value_;
    e.target[k] = a.target_;
    e.attackRate[k] = a.attackRate_;
    e.decayRate[k] = a.decayRate_;
    e.releaseRate[k] = a.releaseRate_;
    e.sustainLevel[k] = a.sustainLevel_;
}

void RhodeyLaneIo::storeEnvelope(const RhodeyLanes::Envelope& e, int k, ADSR& a) noexcept
{
    a.state_ = (int) e.state[k];
    a.value_ = e.value[k];
    a.target_ = e.target[k];
}

namespace
{
void clearEnvelope(RhodeyLanes::Envelope& e, int k) noexcept
{
    // SUSTAIN with zero rates and levels stands still, and differs from IDLE, which marks the end
    // of a note.
    e.state[k] = (double) ADSR::SUSTAIN;
    e.value[k] = 0.0;
    e.target[k] = 0.0;
    e.attackRate[k] = 0.0;
    e.decayRate[k] = 0.0;
    e.releaseRate[k] = 0.0;
    e.sustainLevel[k] = 0.0;
}
} // namespace

void RhodeyLaneIo::load(RhodeyLanes& s, int k, const Rhodey& r) noexcept
{
    s.live[k] = 1.0;
    const SineOscillator& modulator = r.operators_[1];
    const SineOscillator& carrier = r.operators_[0];
    s.modulatorTime[k] = modulator.time_;
    s.modulatorRate[k] = modulator.rate_;
    s.modulatorGain[k] = r.gains_[1];
    s.control1[k] = r.control1_;
    loadEnvelope(s.modulatorEnvelope, k, *r.modulatorEnvelope_);

    s.carrierTime[k] = carrier.time_;
    s.carrierRate[k] = carrier.rate_;
    s.carrierPhaseOffset[k] = carrier.phaseOffset_;
    // Worked out once per span, with the same grouping as in Rhodey::tickCarrier. Regrouping
    // either one alone could change the rounding, and the lane would no longer match the voice.
    s.carrierGain[k] = (1.0 - r.control2_ * 0.5) * r.gains_[0];
    loadEnvelope(s.carrierEnvelope, k, *r.carrierEnvelope_);

    s.lowpassGain[k] = r.lowpassGain_;
    s.lowpassPole[k] = r.lowpassPole_;
    s.lowpassState[k] = r.lowpassState_;
    // The amplitude is set by noteOn, so the level holds for the span: amplitude 1 gives 0.6 and a
    // half level of 0.3.
    const double level = 1.0 - 0.4 * (r.lastAmplitude_ * r.lastAmplitude_);
    s.level[k] = level;
    s.halfLevel[k] = level * 0.5;

    // Only the positions are loaded: the tremolo step is shared by the lanes and comes frame by
    // frame through RhodeyFrameInputs.
    s.tremoloTime[k] = r.vibrato_.time_;
    s.rightTremoloTime[k] = r.rightLfo_.time_;
    s.lastOutput[k] = r.lastOutput_;
    s.lastModulator[k] = modulator.lastSample_;
    s.lastCarrier[k] = carrier.lastSample_;
    s.lastTremolo[k] = r.vibrato_.lastSample_;
    s.lastRightTremolo[k] = r.rightLfo_.lastSample_;
}

void RhodeyLaneIo::store(const RhodeyLanes& s, int k, Rhodey& r, float wobbleAmplitude, float wobbleSpeed,
                         float wobblePhaseOffset) noexcept
{
    SineOscillator& modulator = r.operators_[1];
    SineOscillator& carrier = r.operators_[0];
    modulator.time_ = s.modulatorTime[k];
    modulator.lastSample_ = s.lastModulator[k];
    storeEnvelope(s.modulatorEnvelope, k, *r.modulatorEnvelope_);

    carrier.time_ = s.carrierTime[k];
    carrier.phaseOffset_ = s.carrierPhaseOffset[k];
    carrier.lastSample_ = s.lastCarrier[k];
    storeEnvelope(s.carrierEnvelope, k, *r.carrierEnvelope_);

    r.lowpassState_ = s.lowpassState[k];
    r.lastOutput_ = s.lastOutput[k];
    r.vibrato_.time_ = s.tremoloTime[k];
    r.vibrato_.lastSample_ = s.lastTremolo[k];
    r.rightLfo_.time_ = s.rightTremoloTime[k];
    r.rightLfo_.lastSample_ = s.lastRightTremolo[k];

    // The kernel takes the wobble from its inputs, so the voice's own settings are still old here.
    // The last frame's values are enough, as each frame's setting replaces the one before.
    r.FM::setModulationDepth(static_cast<double>(wobbleAmplitude));
    r.Rhodey::setModulationSpeed(static_cast<double>(wobbleSpeed));
    r.setLfoPhaseOffset(static_cast<double>(wobblePhaseOffset));
}

void RhodeyLaneIo::clear(RhodeyLanes& s, int k) noexcept
{
    s.live[k] = 0.0;
    s.modulatorTime[k] = 0.0;
    // A step of 0 keeps the position at 0, inside the sine table.
    s.modulatorRate[k] = 0.0;
    s.modulatorGain[k] = 0.0;
    // 1 is the neutral factor here; tickCarrier skips the multiplication for it.
    s.control1[k] = 1.0;
    clearEnvelope(s.modulatorEnvelope, k);
    s.carrierTime[k] = 0.0;
    s.carrierRate[k] = 0.0;
    s.carrierPhaseOffset[k] = 0.0;
    s.carrierGain[k] = 0.0;
    clearEnvelope(s.carrierEnvelope, k);
    s.lowpassGain[k] = 0.0;
    s.lowpassPole[k] = 0.0;
    s.lowpassState[k] = 0.0;
    s.level[k] = 0.0;
    s.halfLevel[k] = 0.0;
    s.tremoloTime[k] = 0.0;
    s.rightTremoloTime[k] = 0.0;
    s.lastOutput[k] = 0.0;
    s.lastModulator[k] = 0.0;
    s.lastCarrier[k] = 0.0;
    s.lastTremolo[k] = 0.0;
    s.lastRightTremolo[k] = 0.0;
}

int RhodeyLaneIo::getCarrierState(const RhodeyLanes& s, int k) noexcept
{
    return (int) s.carrierEnvelope.state[k];
}

// One tremolo step can serve both oscillators only if their rates are exactly equal: 48000 and
// 44100 give 0.
double RhodeyLaneIo::getTremoloSampleRate(const Rhodey& r) noexcept
{
    const double rate = r.vibrato_.sampleRate_;
    return r.rightLfo_.sampleRate_ == rate ? rate : 0.0;
}

const double* RhodeyLaneIo::getSineTable() noexcept
{
    return &SineOscillator::table_[0];
}
} // namespace vamel
