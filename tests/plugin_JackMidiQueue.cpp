// The Standalone's JACK MIDI queue without a JACK server: a thread stands in for JACK's process callback and
// pushes while the queue's reader hands the messages on. Built with ThreadSanitizer (tools/tsan-test.sh) a data
// race between the two fails the run.

#include "plugin/JackMidiQueue.h"

#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

using vamel::JackMidiQueue;

namespace
{
struct Received
{
    std::vector<std::uint8_t> bytes;
    double time;
};

// Records what the reader hands on, and lets a test wait for a count of messages.
class Recorder : public juce::MidiInputCallback
{
public:
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(source, nullptr);
        const auto* data = message.getRawData();
        received.push_back(
            { std::vector<std::uint8_t>(data, data + message.getRawDataSize()), message.getTimeStamp() });
        arrived.notify_all();
    }

    // Waits until count messages have arrived, at most the given time; true when they have.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, limit, [&] { return received.size() >= count; });
    }

    std::vector<Received> take()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::move(received);
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Received> received;
};

// Far longer than any wake takes: a message handed on within it was woken for, not found at the end of a wait.
constexpr int longWaitLimitMs = 60 * 1000;
constexpr std::chrono::milliseconds deliveryLimit { 10 * 1000 };

// What JACK may deliver, and whether the queue hands it on: complete channel messages only.
struct FilterCase
{
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool handedOn;
};

const std::vector<FilterCase> filterCases = {
    { "note-on", { 0x90, 69, 100 }, true },
    { "note-on of velocity 0", { 0x9F, 0, 0 }, true },
    { "note-off", { 0x80, 69, 64 }, true },
    { "polyphonic pressure", { 0xA3, 60, 10 }, true },
    { "controller", { 0xB0, 64, 127 }, true },
    { "program change", { 0xC1, 5 }, true },
    { "channel pressure", { 0xD2, 90 }, true },
    { "pitch bend", { 0xEF, 0x7F, 0x7F }, true },
    { "an empty event", {}, false },
    { "a one-byte note-on", { 0x90 }, false },
    { "a two-byte note-on", { 0x90, 69 }, false },
    { "a note-on whose note byte is 0x80 or more", { 0x90, 0xC5, 100 }, false },
    { "a note-on whose velocity byte is 0x80 or more", { 0x90, 69, 0x80 }, false },
    { "a four-byte note-on", { 0x90, 69, 100, 0 }, false },
    { "a three-byte program change", { 0xC0, 5, 0 }, false },
    { "a one-byte channel pressure", { 0xD0 }, false },
    { "a controller without its value", { 0xB0, 64 }, false },
    { "a pitch bend whose data byte is 0x80 or more", { 0xE0, 0x00, 0xFF }, false },
    { "data bytes alone (running status)", { 69, 100 }, false },
    { "one data byte alone", { 0x45 }, false },
    { "system exclusive", { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 }, false },
    { "an end of exclusive alone", { 0xF7 }, false },
    { "time code quarter frame", { 0xF1, 0x10 }, false },
    { "song position", { 0xF2, 0x10, 0x20 }, false },
    { "song select", { 0xF3, 1 }, false },
    { "tune request", { 0xF6 }, false },
    { "timing clock", { 0xF8 }, false },
    { "start", { 0xFA }, false },
    { "active sensing", { 0xFE }, false },
    { "system reset", { 0xFF }, false },
};

std::vector<std::uint8_t> noteOn(int index)
{
    return { (std::uint8_t)(0x90 | (index % 16)), (std::uint8_t)(index % 128), (std::uint8_t)(1 + index % 127) };
}
} // namespace

// Bursts of eight note-ons, as a chord arrives in one JACK cycle: each burst reaches the callback whole, in order and
// with its times, long before the reader's own wait limit; the stand-in for JACK's thread waits for each burst.
TEST(JackMidiQueueTest, HandsOnEveryBurstWholeWithoutWaitingOutItsLimit)
{
    constexpr int bursts = 50000;
    constexpr int burstSize = 8;
    Recorder recorder;
    JackMidiQueue queue(recorder, longWaitLimitMs);
    queue.start();

    std::vector<int> late;
    std::thread process(
        [&]
        {
            for (int b = 0; b < bursts; ++b)
            {
                for (int n = 0; n < burstSize; ++n)
                {
                    const auto bytes = noteOn(b * burstSize + n);
                    EXPECT_TRUE(queue.push(bytes.data(), bytes.size(), b + 0.001 * n));
                }
                if (! recorder.waitFor((std::size_t)((b + 1) * burstSize), deliveryLimit))
                {
                    late.push_back(b);
                    return;
                }
            }
        });
    process.join();
    queue.stop();

    EXPECT_TRUE(late.empty()) << "burst " << late.front() << " was not handed on whole before its wait ran out";
    const auto received = recorder.take();
    ASSERT_EQ(received.size(), (std::size_t)(bursts * burstSize));
    for (int i = 0; i < bursts * burstSize; ++i)
    {
        ASSERT_EQ(received[(std::size_t) i].bytes, noteOn(i)) << "message " << i;
        ASSERT_DOUBLE_EQ(received[(std::size_t) i].time, i / burstSize + 0.001 * (i % burstSize)) << "message " << i;
    }
    EXPECT_EQ(queue.droppedCount(), 0u);
}

// The stand-in pushes as fast as it can while the reader reads: every message is either handed on, in order, or
// counted as dropped because the queue was full.
TEST(JackMidiQueueTest, WriterAndReaderRunTogetherLosingOnlyWhatFindsTheQueueFull)
{
    constexpr int messages = 200000;
    Recorder recorder;
    JackMidiQueue queue(recorder);
    queue.start();

    int queued = 0;
    std::thread process(
        [&]
        {
            for (int i = 0; i < messages; ++i)
            {
                const auto bytes = noteOn(i);
                if (queue.push(bytes.data(), bytes.size(), i))
                    ++queued;
            }
        });
    process.join();
    EXPECT_TRUE(recorder.waitFor((std::size_t) queued, deliveryLimit));
    queue.stop();

    const auto received = recorder.take();
    ASSERT_EQ(received.size(), (std::size_t) queued);
    EXPECT_EQ(queue.droppedCount(), (std::uint32_t)(messages - queued));
    double previous = -1.0;
    for (const auto& r : received)
    {
        const int i = (int) r.time;
        ASSERT_GT(r.time, previous);
        ASSERT_EQ(r.bytes, noteOn(i));
        previous = r.time;
    }
}

// With no reader the queue fills: it holds its capacity, drops and counts the rest, and a later start begins empty.
TEST(JackMidiQueueTest, DropsWhatDoesNotFitAndStartsEmptyAgain)
{
    Recorder recorder;
    JackMidiQueue queue(recorder);
    const auto bytes = noteOn(60);
    int queued = 0;
    for (int i = 0; i < JackMidiQueue::capacity + 10; ++i)
        queued += queue.push(bytes.data(), bytes.size(), 0.0) ? 1 : 0;
    EXPECT_EQ(queued, JackMidiQueue::capacity);
    EXPECT_EQ(queue.droppedCount(), 10u);

    queue.start();
    EXPECT_TRUE(queue.isRunning());
    const auto next = noteOn(61);
    ASSERT_TRUE(queue.push(next.data(), next.size(), 1.0));
    ASSERT_TRUE(recorder.waitFor(1, deliveryLimit));
    queue.stop();
    EXPECT_FALSE(queue.isRunning());

    const auto received = recorder.take();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, next);
}

TEST(JackMidiQueueTest, TellsCompleteChannelMessagesFromEveryOtherEvent)
{
    for (const auto& c : filterCases)
        EXPECT_EQ(JackMidiQueue::isCompleteChannelMessage(c.bytes.data(), c.bytes.size()), c.handedOn) << c.what;
}

// Pushed in one run as JACK delivers them, the complete channel messages reach the callback byte for byte and in
// order; every other event is dropped on the writer's side and counted.
TEST(JackMidiQueueTest, HandsOnOnlyCompleteChannelMessagesAndDropsTheRest)
{
    Recorder recorder;
    JackMidiQueue queue(recorder);
    queue.start();
    std::vector<std::vector<std::uint8_t>> expected;
    std::uint32_t malformed = 0;
    std::thread process(
        [&]
        {
            for (const auto& c : filterCases)
                EXPECT_EQ(queue.push(c.bytes.data(), c.bytes.size(), 0.5), c.handedOn) << c.what;
        });
    process.join();
    for (const auto& c : filterCases)
    {
        if (c.handedOn)
            expected.push_back(c.bytes);
        else
            ++malformed;
    }
    ASSERT_TRUE(recorder.waitFor(expected.size(), deliveryLimit));
    queue.stop();

    const auto received = recorder.take();
    ASSERT_EQ(received.size(), expected.size());
    for (std::size_t i = 0; i < received.size(); ++i)
    {
        EXPECT_EQ(received[i].bytes, expected[i]) << "message " << i;
        EXPECT_EQ(received[i].time, 0.5);
    }
    EXPECT_EQ(queue.droppedCount(), malformed);
}

// The message thread's report of what the queue dropped: a line when the count grew since the last look, with what
// was new and the count in all, and nothing while it stays.
TEST(JackMidiDropReportTest, TellsEachGrowthOfTheCountOnce)
{
    Recorder recorder;
    JackMidiQueue queue(recorder);
    vamel::JackMidiDropReport report;
    EXPECT_EQ(report.update(queue.droppedCount()), "");

    const std::uint8_t oneByte[] = { 0x90 };
    const std::uint8_t clock[] = { 0xF8 };
    const std::uint8_t fourBytes[] = { 0x90, 69, 100, 0 };
    queue.push(oneByte, sizeof(oneByte), 0.0);
    queue.push(clock, sizeof(clock), 0.0);
    queue.push(fourBytes, sizeof(fourBytes), 0.0);
    EXPECT_EQ(report.update(queue.droppedCount()),
              "JACK MIDI input dropped 3 events (not one complete channel message, or the queue was full); 3 in all");
    EXPECT_EQ(report.update(queue.droppedCount()), "");

    // No reader: the queue fills, and the one message over its capacity is dropped.
    const auto bytes = noteOn(60);
    for (int i = 0; i < JackMidiQueue::capacity + 1; ++i)
        queue.push(bytes.data(), bytes.size(), 0.0);
    EXPECT_EQ(report.update(queue.droppedCount()),
              "JACK MIDI input dropped 1 event (not one complete channel message, or the queue was full); 4 in all");
    EXPECT_EQ(report.update(queue.droppedCount()), "");
}

// The count wraps after 2^32 drops; what is new stays right across the wrap.
TEST(JackMidiDropReportTest, CountsWhatIsNewAcrossTheCountsWrap)
{
    vamel::JackMidiDropReport report;
    EXPECT_NE(report.update(0xFFFFFFFEu), "");
    EXPECT_EQ(report.update(1u),
              "JACK MIDI input dropped 3 events (not one complete channel message, or the queue was full); 1 in all");
}
