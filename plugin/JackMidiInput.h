#pragma once

#include "plugin/JackMidiQueue.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace vamel
{
// The Standalone's MIDI input from JACK, which JUCE's JACK audio device does not offer: a JACK client of its own
// with one MIDI input port, whose messages go to a MIDI callback (the Standalone player's collector). libjack is
// loaded at run time as JUCE loads it; without it, or without a running server, the input stays closed.
//
// JACK's process thread only hands each message to a JackMidiQueue, whose thread passes it on.
//
// Its public functions run on the message thread; JACK calls the private callbacks on threads of its own.
class JackMidiInput
{
public:
    explicit JackMidiInput(juce::MidiInputCallback& destination);
    ~JackMidiInput();

    // Opens the client (JACK may add a suffix to the name) with its port "midi_in" when a server runs; none is
    // started. True when it runs.
    bool open(const juce::String& clientName);
    void close();
    // Open, and its server still running.
    bool isOpen() const noexcept { return client != nullptr && ! serverGone.load(); }
    // Which of the input's connections is running: 1 for the first, one more for each later one, 0 while none runs.
    // A new number is a new server (or the same one after it dropped this client).
    std::uint32_t connection() const noexcept { return isOpen() ? connections : 0; }
    // Events dropped since the input was made: not one complete channel message, or over the queue's capacity.
    std::uint32_t droppedCount() const noexcept { return queue.droppedCount(); }

    // For a timer at a calm interval: lets go of a client whose server shut down, and opens one when a server runs.
    // True when this call connected the input.
    //
    // Once a client of the process has seen its server go, libjack (JACK2) frees every client still allocated at the
    // next jack_client_open, those still held included: a JACK client of another part of the process (JUCE's audio
    // device) that lived on the lost server must be closed before then. afterServerLoss runs, once, before this input
    // lets go of a client whose server shut down and opens again.
    bool followServer(const juce::String& clientName, const std::function<void()>& afterServerLoss = {});

private:
    struct Library;

    static int processCallback(std::uint32_t frames, void* self);
    static void shutdownCallback(void* self);
    void process(std::uint32_t frames);

    std::unique_ptr<Library> jack;
    JackMidiQueue queue;
    void* client = nullptr;
    void* port = nullptr;
    double sampleRate = 48000.0;
    std::uint32_t connections = 0;
    std::atomic<bool> serverGone { false }; // set on JACK's thread, which must not close the client itself

    JUCE_DECLARE_NON_COPYABLE(JackMidiInput)
};
} // namespace vamel
