#pragma once

#include <stk/Rhodey.h>

#include <array>
#include <cstdint>
#include <memory>

namespace vamel::bench
{
// The reference: 32 of STK's own Rhodey played from the same MIDI as the processor, with the
// same pedal and the same choice of voice to steal (a free one, else the oldest released,
// else the oldest). STK's voices have no end of their own: a voice sounds from its note-on
// until a note-off that no pedal holds.
class StkRhodeyBank
{
public:
    static constexpr int numVoices = 32;

    // STK must have its rawwave path and sample rate set first.
    StkRhodeyBank();

    void handleMidi(const std::uint8_t* bytes, int numBytes);
    // One mono sample of every sounding voice.
    float tick() noexcept;
    // numFrames (at most maxBlockFrames) mono samples: each sounding voice over all of them
    // through Rhodey's frames tick, as a host drives it, then summed.
    void renderBlock(float* out, int numFrames);

    static constexpr int maxBlockFrames = 512;
    int getNumSounding() const noexcept { return numSounding; }

private:
    struct Slot
    {
        std::unique_ptr<stk::Rhodey> rhodey;
        int note = -1;
        bool sounding = false;
        bool keyDown = false;
        std::uint64_t startedAt = 0;
    };

    Slot& takeSlot();
    void release(Slot& slot);

    std::array<Slot, numVoices> slots;
    std::array<stk::Rhodey*, numVoices> active {};
    stk::StkFrames voiceFrames { (unsigned int) maxBlockFrames, 1 };
    std::array<double, maxBlockFrames> sum {};
    int numSounding = 0;
    bool pedal = false;
    std::uint64_t noteCounter = 0;

    void rebuildActive() noexcept;
};
} // namespace vamel::bench
