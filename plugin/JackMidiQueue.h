#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include <semaphore.h>

namespace vamel
{
// The queue between JACK's process thread and the rest of the Standalone: push() copies a message into a lock-free
// queue and wakes the reader, a thread of this class, which hands each message on to a MIDI callback (the
// Standalone player's collector).
//
// One writer, JACK's process thread (or a test standing in for it), and one reader. push() neither allocates nor
// locks (sem_post does not block). Only complete channel messages are queued: every other event is dropped.
class JackMidiQueue : private juce::Thread
{
public:
    static constexpr int capacity = 1023; // messages queued at once

    // waitLimitMs bounds each of the reader's waits, so that stop() never depends on a wake alone.
    explicit JackMidiQueue(juce::MidiInputCallback& destination, int waitLimitMs = 100);
    ~JackMidiQueue() override;

    // The reader thread. start() empties the queue first: call it, and stop(), while no push() runs.
    void start();
    void stop();
    bool isRunning() const { return isThreadRunning(); }

    // Writer only. Queues the message, stamped with time (seconds on JUCE's high-resolution clock), and wakes the
    // reader; true when queued. Drops, and counts, an event that is not one complete channel message and one that
    // finds the queue full.
    bool push(const std::uint8_t* bytes, std::size_t size, double time) noexcept;
    std::uint32_t droppedCount() const noexcept { return dropped.load(std::memory_order_relaxed); }

    // The length of the channel message that this status byte starts, or 0 when it starts none (a data byte or a
    // system message).
    static std::size_t channelMessageLength(std::uint8_t status) noexcept;
    // One complete channel message: a channel status byte and exactly the data bytes it takes, each below 0x80.
    static bool isCompleteChannelMessage(const std::uint8_t* bytes, std::size_t size) noexcept;

private:
    struct Message
    {
        double time;
        std::uint8_t size;
        std::uint8_t bytes[3];
    };

    void run() override;
    void deliverReady();

    juce::MidiInputCallback& destination;
    const int waitLimitMs;
    sem_t ready; // posted once for each message, after it is published
    std::atomic<std::uint32_t> dropped { 0 };

    // An AbstractFifo holds one message less than its size.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<Message, capacity + 1> queue {};

    JUCE_DECLARE_NON_COPYABLE(JackMidiQueue)
};

// What the message thread tells of the events a queue dropped: given the queue's count at each look, a line when it
// grew since the last look, and an empty string otherwise.
class JackMidiDropReport
{
public:
    juce::String update(std::uint32_t droppedCount);

private:
    std::uint32_t reported = 0;
};
} // namespace vamel
