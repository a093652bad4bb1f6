/*
 * Keeps a channel's voices on two intrusive lists and picks a victim when none is free. The voices
 * vector owns the objects, while the lists merely link them, so a voice must be unlinked from one
 * before it is pushed onto the other.
 */
#include "engine/SynthVoice.h"

namespace vamel::SynthBase
{
void VoicePool::addVoice(Voice* voice)
{
    voices.push_back(voice);
    pushFree(voice);
}

void VoicePool::pushFree(Voice* voice) noexcept
{
    voice->prev = nullptr;
    voice->next = freeHead;
    if (freeHead != nullptr)
        freeHead->prev = voice;
    freeHead = voice;
    voice->inFreeList = 1;
}

void VoicePool::pushActive(Voice* voice) noexcept
{
    voice->prev = nullptr;
    voice->next = activeHead;
    if (activeHead != nullptr)
        activeHead->prev = voice;
    activeHead = voice;
    voice->inFreeList = 0;
}

Voice* VoicePool::popFree() noexcept
{
    // Needs a non-empty free list; takeFreeVoice ensures that by stealing first.
    Voice* voice = freeHead;
    freeHead = voice->next;
    if (freeHead != nullptr)
        freeHead->prev = nullptr;
    voice->next = nullptr;
    return voice;
}

void VoicePool::unlinkActive(Voice* voice) noexcept
{
    if (voice->prev != nullptr)
        voice->prev->next = voice->next;
    else
        activeHead = voice->next;
    if (voice->next != nullptr)
        voice->next->prev = voice->prev;
    voice->next = nullptr;
    voice->prev = nullptr;
}

Voice* VoicePool::takeFreeVoice() noexcept
{
    if (freeHead == nullptr)
    {
        // Steal the oldest released voice, else the oldest voice.
        Voice* victim = nullptr;
        Voice* last = nullptr;
        for (Voice* v = activeHead; v != nullptr; v = v->next)
        {
            // The list runs from newest to oldest, so the last match is the oldest.
            if (! v->isActive())
                victim = v;
            last = v;
        }
        if (victim == nullptr)
            victim = last;
        // The victim passes through the free list and returns as the newest active voice, with its
        // note untouched for allocateVoice. The pool must hold at least one voice.
        unlinkActive(victim);
        pushFree(victim);
    }

    Voice* voice = popFree();
    pushActive(voice);
    return voice;
}

void VoicePool::deleteVoices()
{
    for (Voice* v : voices)
        delete v;
    freeHead = nullptr;
    activeHead = nullptr;
    voices.clear();
}
} // namespace vamel::SynthBase
