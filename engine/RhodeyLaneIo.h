#pragma once

#include "engine/RhodeyLanes.h"

namespace vamel
{
class ADSR;
class Rhodey;

// Moves a Rhodey's hot state into a lane of RhodeyLanes and back, so that the instrument
// reports what it would have reported had it been ticked frame by frame.
class RhodeyLaneIo
{
public:
    static void load(RhodeyLanes& lanes, int lane, const Rhodey& rhodey) noexcept;
    // Writes the lane back; the wobble of the lane's last frame goes in with the setters the
    // frame-by-frame voice calls.
    static void store(const RhodeyLanes& lanes, int lane, Rhodey& rhodey, float wobbleAmplitude, float wobbleSpeed,
                      float wobblePhaseOffset) noexcept;
    // An empty lane: finite, silent, never finishing.
    static void clear(RhodeyLanes& lanes, int lane) noexcept;

    static int getCarrierState(const RhodeyLanes& lanes, int lane) noexcept;
    // The rate both tremolo oscillators work at, or 0 when they disagree.
    static double getTremoloSampleRate(const Rhodey& rhodey) noexcept;
    // SineOscillator's table, shared by all oscillators.
    static const double* getSineTable() noexcept;

private:
    static void loadEnvelope(RhodeyLanes::Envelope& envelope, int lane, const ADSR& adsr) noexcept;
    // Writes back what ticking changes: the state, the value and the target.
    static void storeEnvelope(const RhodeyLanes::Envelope& envelope, int lane, ADSR& adsr) noexcept;
};
} // namespace vamel
