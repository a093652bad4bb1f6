/*
 * Carries MIDI events from a real-time writer to a callback through a fixed ring of slots, with a
 * semaphore as the wake-up. An event passes the channel message test, takes one slot and is
 * posted; the reader thread then empties the ring in arrival order. Rejected events only raise a
 * counter, which the drop report turns into log text.
 */
#include "plugin/JackMidiQueue.h"

#include <ctime>

namespace vamel
{
JackMidiQueue::JackMidiQueue(juce::MidiInputCallback& callback, int waitLimit)
    : juce::Thread("JACK MIDI input"),
      destination(callback),
      waitLimitMs(waitLimit)
{
    ::sem_init(&ready, 0, 0);
}

JackMidiQueue::~JackMidiQueue()
{
    // The reader may be waiting on the semaphore, so it has to end before the semaphore is
    // destroyed.
    stop();
    ::sem_destroy(&ready);
}

void JackMidiQueue::start()
{
    if (isThreadRunning())
        return;
    fifo.reset();
    while (::sem_trywait(&ready) == 0)
    {
        // posts left from the last run
    }
    startThread();
}

void JackMidiQueue::stop()
{
    if (! isThreadRunning())
        return;
    signalThreadShouldExit();
    ::sem_post(&ready);
    // Allows one full wait plus a second, 1100 ms for a limit of 100, before JUCE ends the thread
    // by force.
    stopThread(waitLimitMs + 1000);
}

std::size_t JackMidiQueue::channelMessageLength(std::uint8_t status) noexcept
{
    switch (status & 0xF0)
    {
        case 0x80: // note-off
        case 0x90: // note-on
        case 0xA0: // polyphonic pressure
        case 0xB0: // controller
        case 0xE0: // pitch bend
            return 3;
        case 0xC0: // program change
        case 0xD0: // channel pressure
            return 2;
        default: // a data byte, or a system message
            return 0;
    }
}

bool JackMidiQueue::isCompleteChannelMessage(const std::uint8_t* bytes, std::size_t size) noexcept
{
    // A leading data byte has length 0, which no size left here equals, so running status is
    // rejected.
    if (bytes == nullptr || size == 0 || size != channelMessageLength(bytes[0]))
        return false;
    for (std::size_t i = 1; i < size; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

bool JackMidiQueue::push(const std::uint8_t* bytes, std::size_t size, double time) noexcept
{
    if (! isCompleteChannelMessage(bytes, size))
    {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    {
        const auto scope = fifo.write(1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
        {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        // A one-message scope has a single non-empty block, and that block holds the slot.
        Message& m = queue[(std::size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        m.time = time;
        m.size = (std::uint8_t) size;
        for (std::size_t i = 0; i < size; ++i)
            m.bytes[i] = bytes[i];
    } // the end of the write scope publishes the message: only then may the reader wake for it
    ::sem_post(&ready);
    return true;
}

void JackMidiQueue::run()
{
    while (! threadShouldExit())
    {
        // On the monotonic clock, which a change of the wall clock does not move.
        timespec until {};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        // The nanosecond field must stay below one second: 950000000 plus 100 ms gives 1050000000,
        // stored as one more second and 50000000.
        const long long nanoseconds = (long long) until.tv_nsec + (long long) waitLimitMs * 1000000LL;
        until.tv_sec += (time_t) (nanoseconds / 1000000000LL);
        until.tv_nsec = (long) (nanoseconds % 1000000000LL);
        ::sem_clockwait(&ready, CLOCK_MONOTONIC, &until);
        deliverReady();
    }
}

void JackMidiQueue::deliverReady()
{
    // One wake can deliver several messages; their leftover posts then find the queue empty and do
    // nothing.
    while (fifo.getNumReady() > 0)
    {
        // The slot returns to the writer when this scope ends, after the callback has finished.
        const auto scope = fifo.read(1);
        const Message& m = queue[(std::size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        destination.handleIncomingMidiMessage(nullptr, juce::MidiMessage(m.bytes, (int) m.size, m.time));
    }
}

juce::String JackMidiDropReport::update(std::uint32_t droppedCount)
{
    // With 4294967295 reported and a count of 2, this gives 3.
    const std::uint32_t fresh = droppedCount - reported; // unsigned: right across the count's wrap as well
    if (fresh == 0)
        return {};
    reported = droppedCount;
    return "JACK MIDI input dropped " + juce::String(fresh) + (fresh == 1 ? " event" : " events") +
           " (not one complete channel message, or the queue was full); " + juce::String(droppedCount) + " in all";
}
} // namespace vamel
