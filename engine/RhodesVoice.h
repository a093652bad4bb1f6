#pragma once

#include "engine/SynthVoice.h"

namespace vamel
{
class Rhodey;

// The product's voice: one note at a time on its own Rhodey. "Sustain Length" is read
// when a note starts, the three wobble parameters at every frame.
class RhodesVoice : public SynthBase::Voice
{
public:
    explicit RhodesVoice(SynthBase::Channel* owner);
    ~RhodesVoice() override;

    // Note parameters: 0 frequency in Hz, 1 velocity 0..1.
    void setParameter(int which, float value) override;
    void setNoteParameter(int which, float value) override;
    float getNoteParameter(int which) override;
    bool isSustained() override;
    void noteOn() override;
    void noteOff() override;
    bool isActive() override;
    // Moves the voice to a new sample rate (it starts at STK's rate of the moment).
    void setSampleRate(double sampleRate);

    // Writes one value per channel; true once the carrier envelope is idle.
    bool render(int numChannels, float* out) override;

private:
    Rhodey* rhodey;
    float frequency = 400.0f;
    float velocity = 0.0f;
    bool gate = false;
};
} // namespace vamel
