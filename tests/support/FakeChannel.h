/*
 * Stands in for a real instrument so tests can observe how the base channel queues events, hands
 * out voices and takes its lock. Notes from play(), release() and pedal() enter as raw MIDI, are
 * logged in midiCalls and queued by the handlers, then reach handleEvent(), which logs them again
 * with the current frame and drives the voices. renderBlock() moves time forward, so the effects
 * of queued events are checked after it. The logs only grow, and tests compare them with the
 * voices' own counters.
 */
#pragma once

// A small channel and voice for testing the channel framework without the product's DSP.

#include "engine/SynthChannel.h"

#include <vector>

namespace vamel::testing
{
// Passed to the channel as its lock callback and user data; it blocks nothing and just counts.
// depth is enters minus leaves: 3 enters and 2 leaves give 1, and a balanced run ends at 0.
struct LockCounter
{
    int enters = 0;
    int leaves = 0;
    int depth = 0;

    static void callback(bool enter, void* userData)
    {
        auto* self = static_cast<LockCounter*>(userData);
        if (enter)
        {
            ++self->enters;
            ++self->depth;
        }
        else
        {
            ++self->leaves;
            --self->depth;
        }
    }
};

class FakeVoice : public SynthBase::Voice
{
public:
    FakeVoice(SynthBase::Channel* owner, int voiceId) : Voice(owner), id(voiceId) {}

    void setParameter(int which, float value) override { setNoteParameter(which, value); }
    void setNoteParameter(int which, float value) override
    {
        if (which == 0)
            frequency = value;
        else if (which == 1)
            velocity = value;
    }
    float getNoteParameter(int which) override { return which == 0 ? frequency : which == 1 ? velocity : 0.0f; }
    bool isSustained() override { return channel->getSustainPedal() >= 0.5f; }
    void noteOn() override
    {
        gate = true;
        ++noteOns;
        framesSinceRelease = -1;
    }
    void noteOff() override
    {
        gate = false;
        ++noteOffs;
        framesSinceRelease = 0;
    }
    // Follows the gate, so it turns false at noteOff() although render() still has release frames
    // to deliver.
    bool isActive() override { return gate; }

    // Sounds a constant 1 on every channel; finishes releaseFrames frames after noteOff.
    bool render(int numChannels, float* out) override
    {
        // Overwrites the frame instead of adding to it, so summing several voices is left to the
        // caller.
        for (int c = 0; c < numChannels; ++c)
            out[c] = 1.0f;
        ++rendered;
        // The -1 set by noteOn() keeps a held note from ever finishing. With releaseFrames at 2,
        // noteOff() sets 0, the next two calls count to 1 and 2 and return false, and the third
        // reaches 3 and returns true, having still written its 1.
        if (framesSinceRelease >= 0 && ++framesSinceRelease > releaseFrames)
            return true;
        return false;
    }

    int id;
    float frequency = 0.0f;
    float velocity = 0.0f;
    bool gate = false;
    int noteOns = 0;
    int noteOffs = 0;
    int rendered = 0;
    int framesSinceRelease = -1;
    int releaseFrames = 2;
};

// Pairs an event with the frame in which it was handled, to be compared with the offset it was
// queued for.
struct DispatchedEvent
{
    ChannelEvent event;
    int frame;
};

struct MidiCall
{
    enum Kind
    {
        NoteOn,
        NoteOff,
        PitchBend,
        Control
    } kind;
    int midiChannel;
    // The note or the controller number; 0 for pitch bend.
    int number;
    float value;
    int sampleOffset;
};

// Channel with the product's nine parameters, the note/sustain handlers and a call log.
class FakeChannel : public SynthBase::Channel
{
public:
    explicit FakeChannel(int numVoices = 4, LockCounter* lock = nullptr, double rate = 44100.0)
        : Channel(&LockCounter::callback, lock != nullptr ? lock : &ownLock, rate)
    {
        std::vector<SynthBase::Voice*> list;
        for (int i = 0; i < numVoices; ++i)
        {
            auto* v = new FakeVoice(this, i);
            // The same pointer goes into both lists, so tests can read the counters of voices the
            // channel plays. This class never deletes them.
            fakeVoices.push_back(v);
            list.push_back(v);
        }
        initialise(list);
    }

    void noteOn(int ch, int note, float velocity, int offset, bool locked) override
    {
        midiCalls.push_back({ MidiCall::NoteOn, ch, note, velocity, offset });
        // The frequency travels as the event's value and note indexes the table unchecked, so it
        // must lie within the table.
        queueEvent({ ChannelEventType::NoteOn, offset, note, noteFrequencyTable[note], velocity }, locked);
    }
    void noteOff(int ch, int note, float velocity, int offset, bool locked) override
    {
        midiCalls.push_back({ MidiCall::NoteOff, ch, note, velocity, offset });
        queueEvent({ ChannelEventType::NoteOff, offset, note, noteFrequencyTable[note], velocity }, locked);
    }
    void pitchBend(int ch, float bend, int offset, bool) override
    {
        midiCalls.push_back({ MidiCall::PitchBend, ch, 0, bend, offset });
    }
    void controlChange(int ch, int controller, float value, int offset, bool) override
    {
        midiCalls.push_back({ MidiCall::Control, ch, controller, value, offset });
        if (controller == 64)
            queueEventWithLock({ ChannelEventType::Sustain, offset, 0, value, 0.0 });
    }

    int getNumParameters() override { return numParameters; }
    ParameterInfo getParameterInfo(int index) override { return getParameterTableInfo(index); }
    void parameterChanged(int index, ParameterValue value) override { changes.push_back({ index, value.f }); }

    void handleEvent(const ChannelEvent& e) override
    {
        dispatched.push_back({ e, currentFrame });
        switch (e.type)
        {
            case ChannelEventType::NoteOn:
                // A voice whose gate is still open is left untouched, keeping its pitch and
                // noteOns count; a released one may be restarted during its tail.
                if (auto* v = allocateVoice(e.note); v != nullptr && ! v->isActive())
                {
                    v->setNoteParameter(0, (float) e.value);
                    v->setNoteParameter(1, (float) e.velocity);
                    v->noteOn();
                }
                break;
            case ChannelEventType::NoteOff:
                // A null result means there is no voice to release now, and the event is then only
                // logged.
                if (auto* v = releaseVoiceForNote(e.note))
                    v->noteOff();
                break;
            case ChannelEventType::Sustain:
                setSustainPedal((float) e.value);
                break;
        }
    }

    // Renders one block of n frames, as the processor does, and returns the left channel.
    std::vector<float> renderBlock(int n)
    {
        beginBlock(0, n);
        std::vector<float> left;
        for (int i = 0; i < n; ++i)
        {
            float frame[2] = { 0.0f, 0.0f };
            // Must be set before renderFrame(), because handleEvent() stamps events dispatched
            // during that call with it.
            currentFrame = i;
            renderFrame(i, frame);
            left.push_back(frame[0]);
        }
        return left;
    }

    void play(int note, int offset = 0) { handleMidiMessage(0x90, (std::uint8_t) note, 100, offset, false); }
    void release(int note, int offset = 0) { handleMidiMessage(0x80, (std::uint8_t) note, 0, offset, false); }
    void pedal(int value, int offset = 0) { handleMidiMessage(0xB0, 64, (std::uint8_t) value, offset, false); }

    // Walks the pool's active list and ignores the gates, so a listed voice in its release tail
    // still counts.
    int activeCount() const
    {
        int n = 0;
        for (auto* v = getVoicePool().activeHead; v != nullptr; v = v->next)
            ++n;
        return n;
    }

    LockCounter ownLock;
    std::vector<FakeVoice*> fakeVoices;
    std::vector<MidiCall> midiCalls;
    std::vector<DispatchedEvent> dispatched;
    std::vector<std::pair<int, float>> changes;
    int currentFrame = 0;
};
} // namespace vamel::testing
