#pragma once

#include "engine/ParameterTable.h"
#include "engine/Rhodey.h"
#include "engine/SynthVoice.h"

namespace vamel
{
class RhodesChannel;

// The product's voice: one note at a time on its own Rhodey. "Sustain Length" is read
// when a note starts, the three wobble parameters at every frame.
class RhodesVoice final : public SynthBase::Voice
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

    // The three wobble parameters of one frame, as the channel holds them.
    struct Wobble
    {
        float amplitude;
        float speed;
        float phaseOffset;
    };

    // render (2, out) with the wobble parameters read once for all voices.
    bool renderStereo(const Wobble& wobble, float* out) noexcept;

    // The instrument, for channels that render voices side by side.
    Rhodey& getRhodey() noexcept { return rhodey; }
    const Rhodey& getRhodey() const noexcept { return rhodey; }

private:
    void applyWobble(const Wobble& wobble) noexcept;

    ParameterValue currentValue(int index) const;

    // The owner when it is the product's channel, whose parameter reads need no virtual call.
    RhodesChannel* rhodesChannel;
    // Held in the voice: its state lies next to the voice's own.
    Rhodey rhodey;
    float frequency = 400.0f;
    float velocity = 0.0f;
    bool gate = false;
};

inline void RhodesVoice::applyWobble(const Wobble& wobble) noexcept
{
    // Qualified calls and the final channel: no virtual dispatch per sample.
    rhodey.FM::setModulationDepth(static_cast<double>(wobble.amplitude));
    rhodey.Rhodey::setModulationSpeed(static_cast<double>(wobble.speed));
    rhodey.setLfoPhaseOffset(static_cast<double>(wobble.phaseOffset));
}

inline bool RhodesVoice::renderStereo(const Wobble& wobble, float* out) noexcept
{
    applyWobble(wobble);
    double left;
    double right;
    rhodey.tickStereo(left, right);
    out[0] = static_cast<float>(left);
    out[1] = static_cast<float>(right);
    return rhodey.getCarrierState() == ADSR::IDLE;
}

} // namespace vamel
