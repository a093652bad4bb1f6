#pragma once

#include <vector>

namespace vamel::SynthBase
{
class Channel;

// A voice of a channel: one note at a time, rendered one frame per call.
class Voice
{
public:
    explicit Voice(Channel* owner) noexcept : channel(owner) {}
    virtual ~Voice() = default;

    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    virtual void setParameter(int which, float value) = 0;
    virtual void setNoteParameter(int which, float value) = 0;
    virtual float getNoteParameter(int which) = 0;
    virtual bool isSustained() = 0;
    virtual void noteOn() = 0;
    virtual void noteOff() = 0;
    virtual bool isActive() = 0;
    // Writes one frame of numChannels values; true once the voice has finished sounding.
    virtual bool render(int numChannels, float* out) = 0;

    Channel* channel;
    int note = 0;
    int inFreeList = 0;
    Voice* next = nullptr;
    Voice* prev = nullptr;
};

// All voices of a channel, each in either the free list (a stack) or the active list
// (newest first). Both lists are doubly linked through the voices.
struct VoicePool
{
    std::vector<Voice*> voices;
    Voice* freeHead = nullptr;
    Voice* activeHead = nullptr;

    void addVoice(Voice* voice);
    // Pops a free voice onto the active list, stealing one when none is free.
    Voice* takeFreeVoice() noexcept;
    void deleteVoices();

    void unlinkActive(Voice* voice) noexcept;
    void pushFree(Voice* voice) noexcept;
    void pushActive(Voice* voice) noexcept;
    Voice* popFree() noexcept;
};
} // namespace vamel::SynthBase
