#pragma once

#include "engine/ChannelEvent.h"
#include "engine/ParameterTable.h"
#include "engine/SmoothedParameterSet.h"
#include "engine/SynthVoice.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vamel::SynthBase
{
using LockCallback = void (*)(bool enter, void* userData);

// The framework's polyphonic channel: MIDI in, timestamped events queued from any thread
// under a lock, sorted per block, and frames rendered one at a time.
class Channel
{
public:
    static constexpr int eventCapacity = 4096;

    Channel(LockCallback lockCallback, void* userData, double sampleRate) noexcept;
    virtual ~Channel();

    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    virtual Voice* allocateVoice(int note);
    virtual Voice* releaseVoiceForNote(int note);
    virtual Voice* getActiveVoice(int n);
    virtual void setSustainPedal(float value);
    virtual float getSustainPedal() { return sustainPedal; }
    virtual int getVoiceMode() { return 0; }

    virtual void noteOn(int midiChannel, int note, float velocity, int sampleOffset, bool alreadyLocked) = 0;
    virtual void noteOff(int midiChannel, int note, float velocity, int sampleOffset, bool alreadyLocked) = 0;
    virtual void pitchBend(int midiChannel, float bend, int sampleOffset, bool alreadyLocked) = 0;
    virtual void controlChange(int midiChannel, int controller, float value, int sampleOffset, bool alreadyLocked) = 0;
    virtual void handleMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset,
                                   bool alreadyLocked);

    virtual void setParameter(int index, float normalised, double rampSeconds);
    virtual void setParameterImmediately(int index, float normalised);
    virtual void setPlainParameter(int index, ParameterValue value, double rampSeconds);
    virtual void setPlainParameterImmediately(int index, ParameterValue value);
    virtual float getParameterValue(int index, bool current);
    virtual float getParameterTarget(int index);
    virtual ParameterValue getParameterCurrentValue(int index) { return parameters->records[index].value; }
    virtual int getNumParameters() = 0;
    virtual ParameterInfo getParameterInfo(int index) = 0;
    virtual void parameterChanged(int index, ParameterValue value) = 0;

    virtual void handleEvent(const ChannelEvent& event) = 0;
    virtual void queueEvent(const ChannelEvent& event, bool alreadyLocked);
    virtual void queueEventWithLock(const ChannelEvent& event);
    virtual void processFrame(float* frame);
    virtual void prepare(double newSampleRate);

    // Called last by a derived constructor, with the voices it built (the channel owns them).
    void initialise(std::vector<Voice*> voices);
    // Moves the pending events into the play buffer, sorted by offset and clamped into the block.
    void beginBlock(int blockStartSample, int numSamples);
    // One frame: ramps, due events, the active voices, then processFrame. The frame arrives zeroed.
    void renderFrame(int sampleIndex, float* frame);
    // Frames 0 to numSamples - 1 of the block, the channels into left and right (either may be
    // null); the same samples as renderFrame frame by frame.
    virtual void renderBlock(int numSamples, float* left, float* right);

    static int compareEventTimes(const ChannelEvent& a, const ChannelEvent& b) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    const VoicePool& getVoicePool() const noexcept { return voicePool; }
    Voice* getNoteVoice(int note) const noexcept { return noteVoices[note]; }
    int getPendingCount() const noexcept { return pendingCount.load(std::memory_order_relaxed); }
    int getPlayCount() const noexcept { return playCount; }

protected:
    ChannelEvent pendingEvents[eventCapacity];
    ChannelEvent playEvents[eventCapacity];
    std::atomic<std::int32_t> pendingCount { 0 };
    std::int32_t playCount = 0;
    std::int32_t playIndex = 0;
    std::int32_t blockStart = 0;
    VoicePool voicePool;
    double sampleRate;
    std::int32_t numOutputChannels = 2;
    Voice* noteVoices[128] {};
    SmoothedParameterSet* parameters = nullptr;
    float sustainPedal = 0.0f;
    void* userData;
    LockCallback lockCallback;

    // The active list rendered into the frame, newest voice first; finished voices go back to
    // the free list. A channel that knows its voices' type may override it with renderVoicesAs.
    virtual void renderVoices(float* frame);

    // The active list rendered into the frame, newest voice first, each voice through
    // render(voice, scratch) -> finished; finished voices go back to the free list.
    template <typename VoiceType, typename Render>
    void renderActiveVoices(float* frame, Render&& render)
    {
        if (numOutputChannels == 2)
        {
            // The sums stay in registers: the same additions in the same order.
            float left = frame[0];
            float right = frame[1];
            for (Voice* v = voicePool.activeHead; v != nullptr;)
            {
                Voice* following = v->next;
                float scratch[2];
                const bool finished = render(*static_cast<VoiceType*>(v), scratch);
                left += scratch[0];
                right += scratch[1];
                if (finished)
                    returnToFreeList(v);
                v = following;
            }
            frame[0] = left;
            frame[1] = right;
            return;
        }

        float scratch[8];
        for (Voice* v = voicePool.activeHead; v != nullptr;)
        {
            Voice* following = v->next;
            const bool finished = render(*static_cast<VoiceType*>(v), scratch);
            for (int c = 0; c < numOutputChannels; ++c)
                frame[c] += scratch[c];
            if (finished)
                returnToFreeList(v);
            v = following;
        }
    }

    template <typename VoiceType>
    void renderVoicesAs(float* frame)
    {
        const int channels = numOutputChannels;
        renderActiveVoices<VoiceType>(frame, [channels](VoiceType& v, float* out) { return v.render(channels, out); });
    }

    void returnToFreeList(Voice* v) noexcept
    {
        voicePool.unlinkActive(v);
        voicePool.pushFree(v);
    }

private:
    void sortPendingIntoPlay(int count) noexcept;
};
} // namespace vamel::SynthBase
