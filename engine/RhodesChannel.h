#pragma once

#include "engine/FreeVerbSpan.h"
#include "engine/RhodeyLanes.h"
#include "engine/StkSharedState.h"
#include "engine/SynthChannel.h"
#include "engine/ThreeBandSplitter.h"

#include <stk/FreeVerb.h>

namespace vamel
{
class RhodesVoice;

// The product's channel: 32 Rhodes voices, then reverb ("Air"), a three-band drive per
// side and the output gain ("Main Volume" x 1.7).
class RhodesChannel final : private StkConstructionLock, public SynthBase::Channel
{
public:
    static constexpr int numVoices = 32;

    RhodesChannel(SynthBase::LockCallback lockCallback, void* userData, float sampleRate);
    ~RhodesChannel() override;

    void noteOn(int midiChannel, int note, float velocity, int sampleOffset, bool alreadyLocked) override;
    void noteOff(int midiChannel, int note, float velocity, int sampleOffset, bool alreadyLocked) override;
    void pitchBend(int midiChannel, float bend, int sampleOffset, bool alreadyLocked) override;
    void controlChange(int midiChannel, int controller, float value, int sampleOffset, bool alreadyLocked) override;

    int getNumParameters() override { return numParameters; }
    ParameterInfo getParameterInfo(int index) override { return getParameterTableInfo(index); }
    void parameterChanged(int index, ParameterValue value) override;

    void handleEvent(const ChannelEvent& event) override { eventHandlers[(int) event.type](*this, event); }
    void processFrame(float* frame) override;
    // The voices are all RhodesVoices: rendered without a virtual call each.
    void renderVoices(float* frame) override;
    // Span by span between the block's events: the voices side by side over each span (through
    // the SIMD path chosen), then the effects; the same samples as frame by frame.
    void renderBlock(int numSamples, float* left, float* right) override;
    void prepare(double newSampleRate) override;

    // Every block frame by frame (SynthBase::Channel::renderBlock): the reference the block
    // paths are held to. For tests.
    void setRendersFrameByFrame(bool frameByFrame) noexcept { rendersFrameByFrame = frameByFrame; }

    // The reverb's effect mix as last set (STK keeps its own copy to itself).
    double getReverbMix() const noexcept { return reverbMix; }
    const stk::FreeVerb& getReverb() const noexcept { return reverb; }
    // True while the reverb holds only zeros and is not ticked (found at the start of a silent span).
    bool isReverbResting() const noexcept { return reverbSilent; }

private:
    using EventHandler = void (*)(RhodesChannel&, const ChannelEvent&);

    static void handleNoteOnEvent(RhodesChannel& channel, const ChannelEvent& event);
    static void handleNoteOffEvent(RhodesChannel& channel, const ChannelEvent& event);
    static void handleSustainEvent(RhodesChannel& channel, const ChannelEvent& event);

    void setUpReverb();

    // The parameters' values at frame j of the span, after that frame's ramp step.
    void recordParameters(int j) noexcept;
    // Frame 0's values for frames 1 to length - 1: no ramp moves.
    void repeatParameters(int length) noexcept;
    // Renders the span's voices into span.voiceLeft and voiceRight; false when none sounded.
    bool renderVoiceSpan(int length) noexcept;
    void renderEffectSpan(int length, bool voicesSounded, float* left, float* right) noexcept;
    // One frame of the effects after a silent frame, when the reverb holds nothing but zeros.
    void renderSilentFrame(int j, float* left, float* right) noexcept;

    static constexpr int maxSpan = FreeVerbSpan::maxFrames;

    // Per-frame values of one span, and the voices' sum over it.
    struct SpanBuffers
    {
        RhodeyLanes lanes;
        alignas(64) float laneLeft[maxSpan * RhodeyLanes::capacity];
        alignas(64) float laneRight[maxSpan * RhodeyLanes::capacity];
        alignas(64) double depth[maxSpan];
        alignas(64) double rightOffsetSteps[maxSpan];
        alignas(64) double tremoloRate[maxSpan];
        alignas(64) double driveLow[maxSpan];
        alignas(64) double driveMid[maxSpan];
        alignas(64) double driveHigh[maxSpan];
        alignas(64) float volume[maxSpan];
        alignas(64) float wobbleAmplitude[maxSpan];
        alignas(64) float wobbleSpeed[maxSpan];
        alignas(64) float wobblePhaseOffset[maxSpan];
        alignas(64) float voiceLeft[maxSpan];
        alignas(64) float voiceRight[maxSpan];
        RhodesVoice* active[numVoices];
        RhodesVoice* finished[numVoices];
        int finishedFrame[numVoices];
    };

    EventHandler eventHandlers[3];
    stk::FreeVerb reverb;
    double reverbMix = 0.0;
    double reverbRate = 0.0;
    ThreeBandSplitter splitterLeft;
    ThreeBandSplitter splitterRight;
    bool rendersFrameByFrame = false;
    // The rate of the voices' tremolo oscillators, 0 while they disagree.
    double tremoloSampleRate = 0.0;
    // Every value the reverb keeps is 0: a silent frame leaves it so and gives silence, so it is not
    // ticked until sound comes again.
    bool reverbSilent = false;
    // A silent frame leaves both splitters exactly as they are: their bands do not change, nor
    // (for the same drive and volume) does the output frame.
    bool splittersSettled = false;
    bool settledFrameKnown = false;
    double settledDrives[3] {};
    float settledVolume = 0.0f;
    float settledFrame[2] {};
    SpanBuffers span;
    FreeVerbSpan reverbSpan;
};
} // namespace vamel
