/*
 * Copies a Rhodey's per-sample state into one lane of RhodeyLanes, back again, or fills the lane
 * with its empty values. Load, store and clear each expand the same field lists with their own
 * macros, so an entry added to a list reaches all three. The lists spell their sources as members
 * of r and a, so the parameters here must keep those names.
 */
#include "engine/RhodeyLaneIo.h"

#include "engine/Rhodey.h"

namespace vamel
{
// The kernels' literals, built where the engine's constants cannot be seen.
static_assert((double) RhodeyLanes::tableSize == SineOscillator::tableSize,
              "the kernels step through SineOscillator's table");
static_assert(RhodeyLanes::attackState == ADSR::ATTACK && RhodeyLanes::decayState == ADSR::DECAY &&
                  RhodeyLanes::sustainState == ADSR::SUSTAIN && RhodeyLanes::releaseState == ADSR::RELEASE &&
                  RhodeyLanes::idleState == ADSR::IDLE,
              "the kernels' envelope states are ADSR's");

namespace
{
// A lane's double back into the voice's field, whatever its type (the envelope's state is an int).
template <typename T>
void assign(T& field, double value) noexcept
{
    // An envelope state makes the trip as a double; small whole numbers are exact there, so the
    // same state comes back.
    field = static_cast<T>(value);
}
} // namespace

void RhodeyLaneIo::loadEnvelope(RhodeyLanes::Envelope& e, int k, const ADSR& a) noexcept
{
#define VAMEL_LOAD(name, from, empty) e.name[k] = static_cast<double>(from);
    VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_LOAD, VAMEL_LOAD)
#undef VAMEL_LOAD
}

void RhodeyLaneIo::storeEnvelope(const RhodeyLanes::Envelope& e, int k, ADSR& a) noexcept
{
#define VAMEL_STORE(name, to, empty) assign(to, e.name[k]);
#define VAMEL_SKIP(...)
    VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_SKIP, VAMEL_STORE)
#undef VAMEL_STORE
#undef VAMEL_SKIP
}

namespace
{
// The empty state is SUSTAIN, not IDLE, so getCarrierState does not report an ended note for an
// empty lane.
void clearEnvelope(RhodeyLanes::Envelope& e, int k) noexcept
{
#define VAMEL_CLEAR(name, from, empty) e.name[k] = static_cast<double>(empty);
    VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_CLEAR, VAMEL_CLEAR)
#undef VAMEL_CLEAR
}
} // namespace

// Loading also marks the lane live, as that field's source is the constant 1.0.
void RhodeyLaneIo::load(RhodeyLanes& s, int k, const Rhodey& r) noexcept
{
#define VAMEL_LOAD(name, from, empty) s.name[k] = static_cast<double>(from);
#define VAMEL_LOAD_ENVELOPE(name, from) loadEnvelope(s.name, k, from);
    VAMEL_RHODEY_LANE_FIELDS(VAMEL_LOAD, VAMEL_LOAD, VAMEL_LOAD_ENVELOPE)
#undef VAMEL_LOAD
#undef VAMEL_LOAD_ENVELOPE
}

void RhodeyLaneIo::store(const RhodeyLanes& s, int k, Rhodey& r, float wobbleAmplitude, float wobbleSpeed,
                         float wobblePhaseOffset) noexcept
{
#define VAMEL_STORE(name, to, empty) assign(to, s.name[k]);
#define VAMEL_STORE_ENVELOPE(name, to) storeEnvelope(s.name, k, to);
// FIXED entries cannot be written back: some, such as carrierGain and level, are computed from
// several members, and live is a constant.
#define VAMEL_SKIP(...)
    VAMEL_RHODEY_LANE_FIELDS(VAMEL_SKIP, VAMEL_STORE, VAMEL_STORE_ENVELOPE)
#undef VAMEL_STORE
#undef VAMEL_STORE_ENVELOPE
#undef VAMEL_SKIP

    r.FM::setModulationDepth(static_cast<double>(wobbleAmplitude));
    // Tremolo speed, depth and phase offset are not lane fields. The kernels read them per frame
    // from RhodeyFrameInputs, so the instrument gets its last values here.
    r.Rhodey::setModulationSpeed(static_cast<double>(wobbleSpeed));
    r.setLfoPhaseOffset(static_cast<double>(wobblePhaseOffset));
}

void RhodeyLaneIo::clear(RhodeyLanes& s, int k) noexcept
{
#define VAMEL_CLEAR(name, from, empty) s.name[k] = static_cast<double>(empty);
#define VAMEL_CLEAR_ENVELOPE(name, from) clearEnvelope(s.name, k);
    VAMEL_RHODEY_LANE_FIELDS(VAMEL_CLEAR, VAMEL_CLEAR, VAMEL_CLEAR_ENVELOPE)
#undef VAMEL_CLEAR
#undef VAMEL_CLEAR_ENVELOPE
}

int RhodeyLaneIo::getCarrierState(const RhodeyLanes& s, int k) noexcept
{
    return (int) s.carrierEnvelope.state[k];
}

double RhodeyLaneIo::getTremoloSampleRate(const Rhodey& r) noexcept
{
    const double rate = r.vibrato_.sampleRate_;
    // The frame inputs carry a single tremolo step for both sides, so the two rates have to be
    // exactly equal.
    return r.rightLfo_.sampleRate_ == rate ? rate : 0.0;
}

const double* RhodeyLaneIo::getSineTable() noexcept
{
    return sineTable.data();
}
} // namespace vamel
