#pragma once

// The hot state of up to eight Rhodey voices side by side (one lane each), and the kernels that
// render them over a span of frames. The kernels compute, lane by lane, exactly the IEEE
// operations of Rhodey::tickStereo in the same order, so every lane renders the samples its
// voice would render frame by frame. Plain data only: the kernels' translation units are built
// for other instruction sets and must share no inline code with the rest of the engine.

// The lane fields, one list for the lanes below, their copies to and from a voice's Rhodey
// (RhodeyLaneIo) and the kernels' loads and stores. Each entry names the field, where a Rhodey
// `r` keeps it (an lvalue for a TICKED field) and its value in an empty lane. FIXED fields stay as
// loaded over a span; TICKED ones change at every frame and are written back to the Rhodey.
// ENVELOPE is one ADSR, given as a reference to it, with the fields of the list after this one.
#define VAMEL_RHODEY_LANE_FIELDS(FIXED, TICKED, ENVELOPE)                                                              \
    /* 1.0 for a lane whose voice is still rendered, 0.0 for an empty or finished lane. */                             \
    FIXED(live, 1.0, 0.0)                                                                                              \
    /* The modulator: table position and step, its envelope, gain and control. */                                      \
    TICKED(modulatorTime, r.operators_[1].time_, 0.0)                                                                  \
    FIXED(modulatorRate, r.operators_[1].rate_, 0.0)                                                                   \
    FIXED(modulatorGain, r.gains_[1], 0.0)                                                                             \
    FIXED(control1, r.control1_, 1.0)                                                                                  \
    ENVELOPE(modulatorEnvelope, *r.modulatorEnvelope_)                                                                 \
    /* The carrier: table position, step and phase offset, its envelope and gain. */                                   \
    TICKED(carrierTime, r.operators_[0].time_, 0.0)                                                                    \
    FIXED(carrierRate, r.operators_[0].rate_, 0.0)                                                                     \
    TICKED(carrierPhaseOffset, r.operators_[0].phaseOffset_, 0.0)                                                      \
    FIXED(carrierGain, (1.0 - r.control2_ * 0.5) * r.gains_[0], 0.0)                                                   \
    ENVELOPE(carrierEnvelope, *r.carrierEnvelope_)                                                                     \
    /* The low-pass and the level compensation (whole and half, as Rhodey::tickCarrier). */                            \
    FIXED(lowpassGain, r.lowpassGain_, 0.0)                                                                            \
    FIXED(lowpassPole, r.lowpassPole_, 0.0)                                                                            \
    TICKED(lowpassState, r.lowpassState_, 0.0)                                                                         \
    FIXED(level, 1.0 - 0.4 * (r.lastAmplitude_ * r.lastAmplitude_), 0.0)                                               \
    FIXED(halfLevel, (1.0 - 0.4 * (r.lastAmplitude_ * r.lastAmplitude_)) * 0.5, 0.0)                                   \
    /* The left tremolo oscillator's table position, and what the last frame left behind. */                           \
    TICKED(tremoloTime, r.vibrato_.time_, 0.0)                                                                         \
    TICKED(rightTremoloTime, r.rightLfo_.time_, 0.0)                                                                   \
    TICKED(lastOutput, r.lastOutput_, 0.0)                                                                             \
    TICKED(lastModulator, r.operators_[1].lastSample_, 0.0)                                                            \
    TICKED(lastCarrier, r.operators_[0].lastSample_, 0.0)                                                              \
    TICKED(lastTremolo, r.vibrato_.lastSample_, 0.0)                                                                   \
    TICKED(lastRightTremolo, r.rightLfo_.lastSample_, 0.0)

// One envelope's fields, as ADSR `a` keeps them: the state (as ADSR's enumeration), value and
// target change as it ticks; the rates and the sustain level stay. An empty lane sustains at 0.
#define VAMEL_RHODEY_ENVELOPE_FIELDS(FIXED, TICKED)                                                                    \
    TICKED(state, a.state_, RhodeyLanes::sustainState)                                                                 \
    TICKED(value, a.value_, 0.0)                                                                                       \
    TICKED(target, a.target_, 0.0)                                                                                     \
    FIXED(attackRate, a.attackRate_, 0.0)                                                                              \
    FIXED(decayRate, a.decayRate_, 0.0)                                                                                \
    FIXED(releaseRate, a.releaseRate_, 0.0)                                                                            \
    FIXED(sustainLevel, a.sustainLevel_, 0.0)

namespace vamel
{
struct RhodeyLanes
{
    static constexpr int capacity = 8;

    // The sine table's steps (it holds one entry more, for the interpolation) and the envelope's
    // states, as SineOscillator and ADSR have them: RhodeyLaneIo.cpp checks that they agree.
    static constexpr int tableSize = 2048;
    static constexpr int attackState = 0;
    static constexpr int decayState = 1;
    static constexpr int sustainState = 2;
    static constexpr int releaseState = 3;
    static constexpr int idleState = 4;

#define VAMEL_RHODEY_LANE_FIELD(name, ...) alignas(64) double name[capacity];
#define VAMEL_RHODEY_LANE_ENVELOPE(name, ...) Envelope name;

    struct Envelope
    {
        VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_RHODEY_LANE_FIELD, VAMEL_RHODEY_LANE_FIELD)
    };

    VAMEL_RHODEY_LANE_FIELDS(VAMEL_RHODEY_LANE_FIELD, VAMEL_RHODEY_LANE_FIELD, VAMEL_RHODEY_LANE_ENVELOPE)

#undef VAMEL_RHODEY_LANE_FIELD
#undef VAMEL_RHODEY_LANE_ENVELOPE
};

// No field of the lanes but those of the list.
#define VAMEL_RHODEY_LANE_COUNT(...) +1
#define VAMEL_RHODEY_LANE_COUNT_ENVELOPE(...)                                                                          \
    +(0 VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_RHODEY_LANE_COUNT, VAMEL_RHODEY_LANE_COUNT))
static_assert(sizeof(RhodeyLanes) == sizeof(double) * RhodeyLanes::capacity *
                                         (0 VAMEL_RHODEY_LANE_FIELDS(VAMEL_RHODEY_LANE_COUNT, VAMEL_RHODEY_LANE_COUNT,
                                                                     VAMEL_RHODEY_LANE_COUNT_ENVELOPE)),
              "every lane field is in VAMEL_RHODEY_LANE_FIELDS");
#undef VAMEL_RHODEY_LANE_COUNT
#undef VAMEL_RHODEY_LANE_COUNT_ENVELOPE

// What every lane reads at each frame of the span: the wobble depth, the right tremolo's lead in
// table steps, the tremolo step, and the shared sine table (tableSize + 1 entries).
struct RhodeyFrameInputs
{
    const double* depth;
    const double* rightOffsetSteps;
    const double* tremoloRate;
    const double* table;
};

// Renders frames [begin, end): frame i of lane k goes to left[i * capacity + k] and
// right[i * capacity + k] (0 for a lane that is not live). Returns the frame after the last one
// rendered: end, or the frame after one in which a live lane's carrier became idle.
using RhodeyLanesKernel = int (*)(RhodeyLanes& lanes, const RhodeyFrameInputs& inputs, int begin, int end, float* left,
                                  float* right);

// The kernel builds, by lanes per call: 1 (plain scalar) everywhere; on x86-64 2 (SSE2), 4 (AVX2)
// and 8 (AVX-512F); on AArch64 2 (Neon).
int renderRhodeyLanesScalar(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
#if defined(__x86_64__)
int renderRhodeyLanesSse2(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
int renderRhodeyLanesAvx2(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
int renderRhodeyLanesAvx512(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
#elif defined(__aarch64__)
int renderRhodeyLanesNeon(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
#endif
} // namespace vamel
