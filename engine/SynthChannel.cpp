/*
 * Decodes MIDI into note, bend and controller calls, queues timestamped events and renders the
 * channel's voices frame by frame. Events enter a pending buffer under the owner's lock;
 * beginBlock sorts them into a separate play buffer, which renderFrame walks without locking. Keys
 * are tied to voices through noteVoices, which voice allocation, key release and the sustain pedal
 * share. The required order is construct, initialise, then for each block beginBlock followed by
 * its frames in sequence.
 */
#include "engine/SynthChannel.h"

#include <algorithm>

namespace vamel::SynthBase
{
Channel::Channel(LockCallback callback, void* data, double rate) noexcept
    : sampleRate(rate),
      userData(data),
      lockCallback(callback)
{
}

// The derived part is already destroyed when this runs, so a voice's destructor must not call back
// into the derived channel.
Channel::~Channel()
{
    SmoothedParameterSet::destroy(parameters);
    voicePool.deleteVoices();
}

void Channel::initialise(std::vector<Voice*> voices)
{
    sustainPedal = 0.0f;
    parameters = nullptr;
    std::fill(std::begin(noteVoices), std::end(noteVoices), nullptr);
    pendingCount = 0;
    playCount = 0;
    playIndex = 0;
    blockStart = 0;

    prepare(sampleRate);
    numOutputChannels = 2;

    for (Voice* v : voices)
        voicePool.addVoice(v);

    // These calls reach pure virtuals of the derived class, so they cannot be made from Channel's
    // own constructor. Each starting value also goes through parameterChanged, so the derived
    // channel begins in step with the table.
    const int count = getNumParameters();
    parameters = SmoothedParameterSet::create((std::uint32_t) count, (float) sampleRate);
    for (int i = 0; i < count; ++i)
    {
        const ParameterInfo info = getParameterInfo(i);
        SmoothedParameterSet::initParameter(parameters, (std::uint32_t) i, info.name, info.curve, info.defaultValue,
                                            info.minimum, info.maximum);
        parameterChanged(i, parameters->records[i].value);
    }
    std::vector<Voice*>().swap(voices);
}

// ---- MIDI and events ------------------------------------------------------------------

void Channel::handleMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset,
                                bool alreadyLocked)
{
    // Data bytes index 128-entry tables: anything with the top bit set is not MIDI data.
    if (data1 > 127 || data2 > 127)
        return;

    const int midiChannel = status & 0x0F;
    switch (status & 0xF0)
    {
        case 0x80:
            noteOff(midiChannel, data1, (float) data2 / 127.0f, sampleOffset, alreadyLocked);
            break;
        case 0x90:
            // By MIDI convention a note-on with velocity 0 is a key release; it has no release
            // velocity of its own, so 1.0 is passed.
            if (data2 > 0)
                noteOn(midiChannel, data1, (float) data2 / 127.0f, sampleOffset, alreadyLocked);
            else
                noteOff(midiChannel, data1, 1.0f, sampleOffset, alreadyLocked);
            break;
        case 0xB0:
            controlChange(midiChannel, data1, (float) data2 / 127.0f, sampleOffset, alreadyLocked);
            break;
        case 0xE0:
            // data2 holds the upper seven bits. 0 maps to -1 and 16383 to 1, while the wheel's
            // centre, 64 * 128 + 0 = 8192, gives about 0.00006 rather than exactly 0.
            pitchBend(midiChannel, (float) (data2 * 128 + data1) / 16383.0f * 2.0f - 1.0f, sampleOffset, alreadyLocked);
            break;
        default:
            break;
    }
}

void Channel::queueEvent(const ChannelEvent& event, bool alreadyLocked)
{
    if (! alreadyLocked)
        lockCallback(true, userData);

    const int count = pendingCount.load(std::memory_order_relaxed);
    // With eventCapacity events pending a new one is dropped, which keeps the write inside the
    // array.
    if (count < eventCapacity)
    {
        pendingEvents[count] = event;
        // The count rises after the event is written, so a reader that acquires the new count also
        // sees the event.
        pendingCount.store(count + 1, std::memory_order_release);
    }

    if (! alreadyLocked)
        lockCallback(false, userData);
}

void Channel::queueEventWithLock(const ChannelEvent& event)
{
    queueEvent(event, false);
}

int Channel::compareEventTimes(const ChannelEvent& a, const ChannelEvent& b) noexcept
{
    if (a.sampleOffset < b.sampleOffset)
        return -1;
    return a.sampleOffset > b.sampleOffset ? 1 : 0;
}

// Bottom-up merge sort, ping-ponging between the two event buffers: stable and allocation-free.
void Channel::sortPendingIntoPlay(int count) noexcept
{
    ChannelEvent* from = pendingEvents;
    ChannelEvent* to = playEvents;
    for (int width = 1; width < count; width *= 2)
    {
        for (int lo = 0; lo < count; lo += 2 * width)
        {
            // Both ends are capped for a short last run: with 5 events and width 2, the run at 4
            // gets mid = hi = 5 and its one event is simply copied.
            const int mid = std::min(lo + width, count);
            const int hi = std::min(lo + 2 * width, count);
            int a = lo, b = mid, out = lo;
            // On equal offsets the earlier run wins, so events for the same sample play in the
            // order they were queued.
            while (a < mid && b < hi)
                to[out++] = compareEventTimes(from[b], from[a]) < 0 ? from[b++] : from[a++];
            while (a < mid)
                to[out++] = from[a++];
            while (b < hi)
                to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    // Each pass swaps the buffers. 5 events take three passes and end in playEvents; 3 events take
    // two and end in pendingEvents, as does a single event with no pass, so those are copied.
    if (from != playEvents)
        std::copy(from, from + count, playEvents);
}

void Channel::beginBlock(int blockStartSample, int numSamples)
{
    std::uint32_t changedCount = 0;
    const std::uint32_t* changed = SmoothedParameterSet::takeChanged(parameters, changedCount);
    for (std::uint32_t n = 0; n < changedCount; ++n)
    {
        const int index = (int) changed[n];
        parameterChanged(index, getParameterCurrentValue(index));
    }

    blockStart = blockStartSample;

    // In an empty block the events wait for the next one.
    if (numSamples > 0 && pendingCount.load(std::memory_order_acquire) > 0)
    {
        // The lock keeps queueEvent out while the offsets are clamped and the merge uses
        // pendingEvents as working space.
        lockCallback(true, userData);
        const int count = pendingCount.load(std::memory_order_relaxed);
        // An event outside the block (a lost note-off would leave a dead key) plays at its edge.
        for (int i = 0; i < count; ++i)
            pendingEvents[i].sampleOffset = std::clamp(pendingEvents[i].sampleOffset, 0, numSamples - 1);
        sortPendingIntoPlay(count);
        playCount = count;
        pendingCount.store(0, std::memory_order_relaxed);
        lockCallback(false, userData);
    }
    else
    {
        // Without this the reset of playIndex below would replay the previous block's events.
        playCount = 0;
    }
    playIndex = 0;
}

void Channel::renderFrame(int sampleIndex, float* frame)
{
    SmoothedParameterSet::advanceRamps(parameters);

    const int r = sampleIndex - blockStart;
    // The test is for equality, so frames must be rendered from blockStart on without gaps: a
    // skipped offset would hold up its event and those behind it for the rest of the block.
    while (playIndex < playCount && playEvents[playIndex].sampleOffset == r)
        handleEvent(playEvents[playIndex++]);

    renderVoices(frame);
    processFrame(frame);
}

void Channel::renderBlock(int numSamples, float* left, float* right)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Voices add into the frame, so it starts at zero. Its two values match the
        // numOutputChannels set by initialise; a larger channel count needs a larger array here.
        float frame[2] = { 0.0f, 0.0f };
        renderFrame(blockStart + i, frame);
        if (left != nullptr)
            left[i] = frame[0];
        if (right != nullptr)
            right[i] = frame[1];
    }
}

void Channel::renderVoices(float* frame)
{
    renderVoicesAs<Voice>(frame);
}

void Channel::processFrame(float*)
{
    SmoothedParameterSet::clearChanged(parameters);
}

void Channel::prepare(double newSampleRate)
{
    if (newSampleRate == sampleRate)
        return;
    sampleRate = newSampleRate;
    // initialise calls prepare before the table exists.
    if (parameters != nullptr)
        SmoothedParameterSet::setSampleRate(parameters, (float) newSampleRate);
}

// ---- Parameters ---------------------------------------------------------------------------

void Channel::setParameter(int index, float normalised, double rampSeconds)
{
    const auto i = (std::uint32_t) index;
    SmoothedParameterSet::enableRamp(parameters, i, (float) rampSeconds);
    SmoothedParameterSet::setValue(parameters, i, normalised, true);
    SmoothedParameterSet::markChanged(parameters, i);
}

void Channel::setParameterImmediately(int index, float normalised)
{
    const auto i = (std::uint32_t) index;
    SmoothedParameterSet::setValue(parameters, i, normalised, false);
    SmoothedParameterSet::markChanged(parameters, i);
}

void Channel::setPlainParameter(int index, ParameterValue value, double rampSeconds)
{
    setParameter(index, SmoothedParameter::toNormalised(parameters->records[index], value), rampSeconds);
}

void Channel::setPlainParameterImmediately(int index, ParameterValue value)
{
    setParameterImmediately(index, SmoothedParameter::toNormalised(parameters->records[index], value));
}

float Channel::getParameterValue(int index, bool current)
{
    if (current)
        return SmoothedParameter::toNormalised(parameters->records[index], getParameterCurrentValue(index));
    return getParameterTarget(index);
}

float Channel::getParameterTarget(int index)
{
    return parameters->records[index].target;
}

// ---- Voices ---------------------------------------------------------------------------------

Voice* Channel::allocateVoice(int note)
{
    // In mode 1 the newest sounding voice moves to the new key. Going from 60 to 64 clears entry
    // 60 and fills entry 64, so a later release of 60 finds no voice and leaves 64 sounding.
    if (getVoiceMode() == 1 && voicePool.activeHead != nullptr && voicePool.activeHead->isActive())
    {
        Voice* v = voicePool.activeHead;
        noteVoices[v->note] = nullptr;
        v->note = note;
        noteVoices[note] = v;
        return v;
    }

    if (noteVoices[note] != nullptr)
        return noteVoices[note];

    // This must be read before takeFreeVoice, which refills the free list itself when it steals.
    // The voice's note field still holds its old key until the end of this method.
    const bool stealing = voicePool.freeHead == nullptr;
    Voice* v = voicePool.takeFreeVoice();
    noteVoices[note] = v;

    if (stealing && v->note != note && v->isActive())
    {
        // Key off the stolen voice only: when its old note was struck again on a newer
        // voice, that voice keeps the key and sounds on.
        v->noteOff();
        if (noteVoices[v->note] == v)
            noteVoices[v->note] = nullptr;
    }

    v->note = note;
    return v;
}

Voice* Channel::releaseVoiceForNote(int note)
{
    Voice* v = noteVoices[note];
    // The entry is cleared even for a sustained voice: the empty entry is how setSustainPedal
    // later recognises that the key is up.
    noteVoices[note] = nullptr;
    if (v == nullptr || v->isSustained())
        return nullptr;
    return v;
}

Voice* Channel::getActiveVoice(int n)
{
    int counted = 0;
    // The counter moves for active voices alone, because && skips it for the others; n = 0 is the
    // newest active voice.
    for (Voice* v = voicePool.activeHead; v != nullptr; v = v->next)
        if (v->isActive() && counted++ == n)
            return v;
    return nullptr;
}

void Channel::setSustainPedal(float value)
{
    sustainPedal = value;
    // On the 0 to 1 scale of handleMidiMessage, controller value 64 (0.504) counts as down and 63
    // (0.496) as up.
    if (value > 0.5f)
        return;

    for (Voice* p = voicePool.activeHead; p != nullptr; p = p->next)
    {
        if (! p->isActive())
            continue;
        if (noteVoices[p->note] == nullptr)
        {
            p->noteOff();
        }
        else
        {
            for (Voice* other = voicePool.activeHead; other != nullptr; other = other->next)
                if (other != p && other->note == p->note)
                    other->noteOff();
        }
    }
}
} // namespace vamel::SynthBase
