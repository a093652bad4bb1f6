#include "engine/RhodesChannel.h"

#include "engine/FreeVerbTuning.h"
#include "engine/RhodesVoice.h"

#include <cmath>
#include <vector>

namespace vamel
{
namespace
{
// Builds STK objects at a given rate and puts the process-wide rate back afterwards. The
// voices ignore the process-wide rate once built, so only STK objects outside the instruments
// hear of the change.
struct ScopedStkRate
{
    explicit ScopedStkRate(double rate) : saved(stk::Stk::sampleRate()) { stk::Stk::setSampleRate(rate); }
    ~ScopedStkRate() { stk::Stk::setSampleRate(saved); }
    double saved;
};

bool isMidiNote(int note) noexcept
{
    return note >= 0 && note <= 127;
}
} // namespace

RhodesChannel::RhodesChannel(SynthBase::LockCallback lockCallback, void* userData, float sampleRate)
    : Channel(lockCallback, userData, (double) sampleRate),
      eventHandlers { &handleNoteOnEvent, &handleNoteOffEvent, &handleSustainEvent },
      reverb(makeFreeVerb((double) sampleRate)),
      reverbMix((double) 0.4f),
      reverbRate((double) sampleRate)
{
    setUpReverb();

    splitterLeft.init((int) sampleRate);
    splitterRight.init((int) sampleRate);

    // The voices start at this channel's rate, whatever rate another instance left behind.
    std::vector<SynthBase::Voice*> voices;
    voices.reserve(numVoices);
    {
        const ScopedStkRate rate((double) sampleRate);
        for (int i = 0; i < numVoices; ++i)
            voices.push_back(new RhodesVoice(this));
    }

    initialise(std::move(voices));
    stkSharedStateMutex().unlock(); // taken by the StkConstructionLock base
}

RhodesChannel::~RhodesChannel()
{
    stkSharedStateMutex().lock(); // released by the StkConstructionLock base, after the voices are gone
    voicePool.deleteVoices();
}

// ---- Events -------------------------------------------------------------------------------

// Direct callers may pass any int or float: what no MIDI note can be never reaches a voice.
void RhodesChannel::noteOn(int, int note, float velocity, int sampleOffset, bool alreadyLocked)
{
    if (! isMidiNote(note) || ! std::isfinite(velocity))
        return;
    queueEvent({ ChannelEventType::NoteOn, sampleOffset, note, noteFrequencyTable[note], (double) velocity },
               alreadyLocked);
}

void RhodesChannel::noteOff(int, int note, float velocity, int sampleOffset, bool alreadyLocked)
{
    if (! isMidiNote(note))
        return;
    queueEvent({ ChannelEventType::NoteOff, sampleOffset, note, noteFrequencyTable[note], (double) velocity },
               alreadyLocked);
}

void RhodesChannel::pitchBend(int, float, int, bool) {}

void RhodesChannel::controlChange(int, int controller, float value, int sampleOffset, bool)
{
    if (controller == 64)
        queueEventWithLock({ ChannelEventType::Sustain, sampleOffset, 0, (double) value, 0.0 });
}

void RhodesChannel::handleNoteOnEvent(RhodesChannel& channel, const ChannelEvent& event)
{
    SynthBase::Voice* voice = channel.allocateVoice(event.note);
    if (voice == nullptr || voice->isActive())
        return;
    voice->setNoteParameter(0, (float) event.value);
    voice->setNoteParameter(1, (float) event.velocity);
    voice->noteOn();
}

void RhodesChannel::handleNoteOffEvent(RhodesChannel& channel, const ChannelEvent& event)
{
    if (SynthBase::Voice* voice = channel.releaseVoiceForNote(event.note))
        voice->noteOff();
}

void RhodesChannel::handleSustainEvent(RhodesChannel& channel, const ChannelEvent& event)
{
    channel.setSustainPedal((float) event.value);
}

// ---- Parameters and effects -----------------------------------------------------------------

// The reverb's settings, the effect mix as last set.
void RhodesChannel::setUpReverb()
{
    reverb.setRoomSize((double) 0.001f);
    reverb.setEffectMix(reverbMix);
    reverb.setDamping((double) 0.99999f);
    reverb.setWidth(0.5);
    reverb.setMode(false);
}

void RhodesChannel::parameterChanged(int index, ParameterValue value)
{
    if (index == air && (float) reverbMix != value.f)
    {
        reverbMix = (double) value.f;
        reverb.setEffectMix(reverbMix);
    }
}

void RhodesChannel::processFrame(float* frame)
{
    reverb.tick((double) frame[0], (double) frame[1]);
    const stk::StkFrames& wet = reverb.lastFrame();

    const auto left = splitterLeft.process((double) (float) wet[0]);
    const auto right = splitterRight.process((double) (float) wet[1]);

    const double dLow = (double) getParameterCurrentValue(driveLow).f;
    const double dMid = (double) getParameterCurrentValue(driveMid).f;
    const double dHigh = (double) getParameterCurrentValue(driveHigh).f;

    const auto l =
        (float) mixBands(applyDrive(left.low, dLow), applyDrive(left.mid, dMid), applyDrive(left.high, dHigh));
    const auto r =
        (float) mixBands(applyDrive(right.low, dLow), applyDrive(right.mid, dMid), applyDrive(right.high, dHigh));

    // The drive expands without limit: a sum that overflows reaches the host as silence,
    // never as an infinity or NaN.
    const float volume = getParameterCurrentValue(mainVolume).f;
    const float outLeft = (volume * l) * 1.7f;
    const float outRight = (volume * r) * 1.7f;
    frame[0] = std::isfinite(outLeft) ? outLeft : 0.0f;
    frame[1] = std::isfinite(outRight) ? outRight : 0.0f;

    Channel::processFrame(frame);
}

void RhodesChannel::renderVoices(float* frame)
{
    if (numOutputChannels != 2)
    {
        renderVoicesAs<RhodesVoice>(frame);
        return;
    }

    // The wobble parameters change only between frames: read once for all voices.
    const RhodesVoice::Wobble wobble { getParameterCurrentValue(wobbleAmplitude).f,
                                       getParameterCurrentValue(wobbleSpeed).f,
                                       getParameterCurrentValue(wobblePhaseOffset).f };
    renderActiveVoices<RhodesVoice>(frame,
                                    [&wobble](RhodesVoice& v, float* out) { return v.renderStereo(wobble, out); });
}

void RhodesChannel::prepare(double newSampleRate)
{
    const std::lock_guard<std::recursive_mutex> lock(stkSharedStateMutex());
    Channel::prepare(newSampleRate);
    // The voices follow this channel's rate only: other instances keep theirs.
    for (SynthBase::Voice* voice : voicePool.voices)
        static_cast<RhodesVoice*>(voice)->setSampleRate(newSampleRate);
    stk::Stk::setSampleRate(newSampleRate);
    splitterLeft.setSampleRate((int) newSampleRate);
    splitterRight.setSampleRate((int) newSampleRate);

    // A new rate gets a reverb built for it: its delays last as long in seconds at every rate.
    if (newSampleRate != reverbRate && newSampleRate > 0.0 && std::isfinite(newSampleRate))
    {
        reverb = makeFreeVerb(newSampleRate);
        reverbRate = newSampleRate;
        setUpReverb();
    }
}
} // namespace vamel
