#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include <semaphore.h>

namespace vamel
{
// The Standalone's MIDI input from JACK, which JUCE's JACK audio device does not offer: a JACK client of its own
// with one MIDI input port, whose messages go to a collector (the Standalone player's). libjack is loaded at run
// time as JUCE loads it; without it, or without a running server, the input stays closed.
//
// JACK's process thread only copies the messages into a lock-free queue and posts a semaphore; a thread of this
// class hands them on.
class JackMidiInput : private juce::Thread
{
public:
    explicit JackMidiInput(juce::MidiMessageCollector& destination);
    ~JackMidiInput() override;

    // Opens the client (JACK may add a suffix to the name) with its port "midi_in"; true when it runs.
    bool open(const juce::String& clientName);
    void close();
    bool isOpen() const noexcept { return client != nullptr; }

private:
    struct Library;
    struct Message
    {
        double time; // seconds on JUCE's high-resolution clock
        std::uint8_t size;
        std::uint8_t bytes[3];
    };

    static int processCallback(std::uint32_t frames, void* self);
    static void shutdownCallback(void* self);
    void process(std::uint32_t frames);
    void run() override;

    juce::MidiMessageCollector& collector;
    std::unique_ptr<Library> jack;
    void* client = nullptr;
    void* port = nullptr;
    double sampleRate = 48000.0;
    std::atomic<bool> serverGone { false };
    sem_t ready; // posted by JACK's process thread for each message queued

    static constexpr int queueSize = 1024;
    juce::AbstractFifo fifo { queueSize };
    std::array<Message, queueSize> queue {};

    JUCE_DECLARE_NON_COPYABLE(JackMidiInput)
};
} // namespace vamel
