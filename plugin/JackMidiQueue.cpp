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
    stopThread(waitLimitMs + 1000);
}

bool JackMidiQueue::push(const std::uint8_t* bytes, std::size_t size, double time) noexcept
{
    if (bytes == nullptr || size == 0 || size > 3 || (bytes[0] & 0x80) == 0 || bytes[0] >= 0xF0)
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
        const long long nanoseconds = (long long) until.tv_nsec + (long long) waitLimitMs * 1000000LL;
        until.tv_sec += (time_t) (nanoseconds / 1000000000LL);
        until.tv_nsec = (long) (nanoseconds % 1000000000LL);
        ::sem_clockwait(&ready, CLOCK_MONOTONIC, &until);
        deliverReady();
    }
}

void JackMidiQueue::deliverReady()
{
    while (fifo.getNumReady() > 0)
    {
        const auto scope = fifo.read(1);
        const Message& m = queue[(std::size_t)(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        destination.handleIncomingMidiMessage(nullptr, juce::MidiMessage(m.bytes, (int) m.size, m.time));
    }
}
} // namespace vamel
