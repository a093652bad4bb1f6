/*
 * Plays one note at a time on the voice's own Rhodey. Frequency and velocity are only stored when
 * set, and noteOn passes them to the instrument, so they must be set before it. After noteOff the
 * instrument still sounds through its release, and render reports the end of the note from the
 * carrier envelope, not from the gate.
 */
#include "engine/RhodesVoice.h"

#include "engine/ParameterTable.h"
#include "engine/RhodesChannel.h"
#include "engine/Rhodey.h"
#include "engine/SynthChannel.h"

namespace vamel
{
// The cast gives null for an owner of another type; currentValue then reads through the base
// channel.
RhodesVoice::RhodesVoice(SynthBase::Channel* owner) : Voice(owner), rhodesChannel(dynamic_cast<RhodesChannel*>(owner))
{
    // Every envelope releasing from 0, so the carrier is idle at its first tick.
    rhodey.keyOff();
    // The voice runs at its channel's rate, whatever other instances set STK's rate to.
    rhodey.ignoreGlobalSampleRate();
}

void RhodesVoice::setSampleRate(double sampleRate)
{
    rhodey.setOwnSampleRate(sampleRate);
}

RhodesVoice::~RhodesVoice() = default;

void RhodesVoice::setParameter(int which, float value)
{
    if (which == 0)
        frequency = value;
    else if (which == 1)
        velocity = value;
}

void RhodesVoice::setNoteParameter(int which, float value)
{
    setParameter(which, value);
}

float RhodesVoice::getNoteParameter(int which)
{
    if (which == 0)
        return frequency;
    if (which == 1)
        return velocity;
    return 0.0f;
}

bool RhodesVoice::isSustained()
{
    return channel->getSustainPedal() >= 0.5f;
}

void RhodesVoice::noteOn()
{
    gate = true;
    // Must come before Rhodey::noteOn, which turns the base into decay times.
    rhodey.setDecayBase(static_cast<double>(channel->getParameterCurrentValue(sustainLength).f));
    rhodey.noteOn(static_cast<double>(frequency), static_cast<double>(velocity));
}

void RhodesVoice::noteOff()
{
    gate = false;
    rhodey.keyOff();
}

bool RhodesVoice::isActive()
{
    // False from noteOff on, even while the release is still sounding.
    return gate;
}

ParameterValue RhodesVoice::currentValue(int index) const
{
    return rhodesChannel != nullptr ? rhodesChannel->getParameterCurrentValue(index)
                                    : channel->getParameterCurrentValue(index);
}

bool RhodesVoice::render(int numChannels, float* out)
{
    const Wobble wobble { currentValue(wobbleAmplitude).f, currentValue(wobbleSpeed).f,
                          currentValue(wobblePhaseOffset).f };
    if (numChannels == 2)
        return renderStereo(wobble, out);

    // Ascending order matters: channel 0 advances the carrier, and the others reuse its sample.
    applyWobble(wobble);
    for (int c = 0; c < numChannels; ++c)
        out[c] = static_cast<float>(rhodey.Rhodey::tick(static_cast<unsigned int>(c)));

    return rhodey.getCarrierState() == ADSR::IDLE;
}
} // namespace vamel
