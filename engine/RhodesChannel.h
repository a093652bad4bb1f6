#pragma once

#include "engine/StkSharedState.h"
#include "engine/SynthChannel.h"
#include "engine/ThreeBandSplitter.h"

#include <stk/FreeVerb.h>

namespace vamel
{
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
    void prepare(double newSampleRate) override;

    // The reverb's effect mix as last set (STK keeps its own copy to itself).
    double getReverbMix() const noexcept { return reverbMix; }
    const stk::FreeVerb& getReverb() const noexcept { return reverb; }

private:
    using EventHandler = void (*)(RhodesChannel&, const ChannelEvent&);

    static void handleNoteOnEvent(RhodesChannel& channel, const ChannelEvent& event);
    static void handleNoteOffEvent(RhodesChannel& channel, const ChannelEvent& event);
    static void handleSustainEvent(RhodesChannel& channel, const ChannelEvent& event);

    void setUpReverb();

    EventHandler eventHandlers[3];
    stk::FreeVerb reverb;
    double reverbMix = 0.0;
    double reverbRate = 0.0;
    ThreeBandSplitter splitterLeft;
    ThreeBandSplitter splitterRight;
};
} // namespace vamel
