/*
 * Plays MIDI messages on a fixed set of STK voices and mixes the sounding ones to mono. handleMidi
 * updates the slots, then rebuilds the list of active voices that both render paths read. An event
 * must therefore be handed over before the samples it affects are rendered.
 */
#include "bench/StkRhodeyBank.h"

#include <algorithm>
#include <cmath>

namespace vamel::bench
{
StkRhodeyBank::StkRhodeyBank()
{
    for (Slot& s : slots)
        s.rhodey = std::make_unique<stk::Rhodey>();
}

StkRhodeyBank::Slot& StkRhodeyBank::takeSlot()
{
    Slot* oldestReleased = nullptr;
    Slot* oldest = nullptr;
    for (Slot& s : slots)
    {
        if (! s.sounding)
            return s;
        if (! s.keyDown && (oldestReleased == nullptr || s.startedAt < oldestReleased->startedAt))
            oldestReleased = &s;
        if (oldest == nullptr || s.startedAt < oldest->startedAt)
            oldest = &s;
    }
    // Reached only when every slot sounds, so oldest is never null here.
    return oldestReleased != nullptr ? *oldestReleased : *oldest;
}

// The slot leaves the mix at the next rebuildActive, so nothing after the note-off is heard.
void StkRhodeyBank::release(Slot& slot)
{
    slot.rhodey->noteOff(0.5);
    slot.sounding = false;
    slot.note = -1;
}

void StkRhodeyBank::handleMidi(const std::uint8_t* bytes, int numBytes)
{
    if (numBytes < 3)
        return;
    const int type = bytes[0] & 0xF0, d1 = bytes[1], d2 = bytes[2];

    if (type == 0x90 && d2 > 0)
    {
        Slot& s = takeSlot();
        s.note = d1;
        s.sounding = true;
        s.keyDown = true;
        s.startedAt = noteCounter++;
        // Note 69 gives 440 Hz and 81 gives 880 Hz; velocity 127 gives 1.0.
        s.rhodey->noteOn(440.0 * std::pow(2.0, (d1 - 69) / 12.0), d2 / 127.0);
    }
    else if (type == 0x80 || type == 0x90)
    {
        // A note struck twice holds two slots, and one note-off lets go of both.
        for (Slot& s : slots)
            if (s.sounding && s.keyDown && s.note == d1)
            {
                // Under the pedal the slot sounds on, but is now stolen before any held key.
                s.keyDown = false;
                if (! pedal)
                    release(s);
            }
    }
    else if (type == 0xB0 && d1 == 64)
    {
        pedal = d2 >= 64;
        if (! pedal)
            for (Slot& s : slots)
                if (s.sounding && ! s.keyDown)
                    release(s);
    }
    rebuildActive();
}

void StkRhodeyBank::rebuildActive() noexcept
{
    numSounding = 0;
    for (Slot& s : slots)
        if (s.sounding)
            active[(std::size_t) numSounding++] = s.rhodey.get();
}

void StkRhodeyBank::renderBlock(float* out, int numFrames)
{
    voiceFrames.resize((std::size_t) numFrames, 1); // never larger than built: no allocation
    std::fill(sum.begin(), sum.begin() + numFrames, 0.0);
    for (int v = 0; v < numSounding; ++v)
    {
        // Overwrites voiceFrames, so each voice is added to sum before the next one runs.
        active[(std::size_t) v]->tick(voiceFrames);
        for (int i = 0; i < numFrames; ++i)
            sum[(std::size_t) i] += voiceFrames[(std::size_t) i];
    }
    for (int i = 0; i < numFrames; ++i)
        out[i] = (float) sum[(std::size_t) i];
}

float StkRhodeyBank::tick() noexcept
{
    stk::StkFloat sum = 0.0;
    for (int i = 0; i < numSounding; ++i)
        sum += active[(std::size_t) i]->tick();
    return (float) sum;
}
} // namespace vamel::bench
