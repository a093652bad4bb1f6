#pragma once

// The hot state of up to eight Rhodey voices side by side (one lane each), and the kernels that
// render them over a span of frames. The kernels compute, lane by lane, exactly the IEEE
// operations of Rhodey::tickStereo in the same order, so every lane renders the samples its
// voice would render frame by frame. Plain data only: the kernels' translation units are built
// for other instruction sets and must share no inline code with the rest of the engine.

namespace vamel
{
struct RhodeyLanes
{
    static constexpr int capacity = 8;

    // One envelope: state (as ADSR's enumeration), value, target, rates and sustain level.
    struct Envelope
    {
        alignas(64) double state[capacity];
        alignas(64) double value[capacity];
        alignas(64) double target[capacity];
        alignas(64) double attackRate[capacity];
        alignas(64) double decayRate[capacity];
        alignas(64) double releaseRate[capacity];
        alignas(64) double sustainLevel[capacity];
    };

    // 1.0 for a lane whose voice is still rendered, 0.0 for an empty or finished lane.
    alignas(64) double live[capacity];

    // The modulator: table position and step, its envelope, gain and control.
    alignas(64) double modulatorTime[capacity];
    alignas(64) double modulatorRate[capacity];
    alignas(64) double modulatorGain[capacity];
    alignas(64) double control1[capacity];
    Envelope modulatorEnvelope;

    // The carrier: table position, step and phase offset, its envelope and gain.
    alignas(64) double carrierTime[capacity];
    alignas(64) double carrierRate[capacity];
    alignas(64) double carrierPhaseOffset[capacity];
    alignas(64) double carrierGain[capacity]; // (1 - control2 * 0.5) * gains[0]
    Envelope carrierEnvelope;

    // The low-pass and the level compensation.
    alignas(64) double lowpassGain[capacity];
    alignas(64) double lowpassPole[capacity];
    alignas(64) double lowpassState[capacity];
    alignas(64) double level[capacity];
    alignas(64) double halfLevel[capacity];

    // The left tremolo oscillator's table position, and what the last frame left behind.
    alignas(64) double tremoloTime[capacity];
    alignas(64) double rightTremoloTime[capacity];
    alignas(64) double lastOutput[capacity];
    alignas(64) double lastModulator[capacity];
    alignas(64) double lastCarrier[capacity];
    alignas(64) double lastTremolo[capacity];
    alignas(64) double lastRightTremolo[capacity];
};

// What every lane reads at each frame of the span: the wobble depth, the right tremolo's lead in
// table steps, the tremolo step, and the shared sine table (2049 entries).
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

// The kernel builds, by lanes per call: 1 (plain scalar), 2 (SSE2), 4 (AVX2), 8 (AVX-512F).
int renderRhodeyLanesScalar(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
int renderRhodeyLanesSse2(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
int renderRhodeyLanesAvx2(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
int renderRhodeyLanesAvx512(RhodeyLanes&, const RhodeyFrameInputs&, int, int, float*, float*);
} // namespace vamel
