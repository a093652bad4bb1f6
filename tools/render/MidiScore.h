#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace vamel
{
// The playable events of a Standard MIDI File, all tracks merged, timed in seconds through the
// file's tempo map.
class MidiScore
{
public:
    // Longest score the renderer takes: an hour of music.
    static constexpr double maximumLengthSeconds = 3600.0;
    // MIDI files are small; anything larger is not worth reading.
    static constexpr std::int64_t maximumFileBytes = 64 * 1024 * 1024;

    struct Event
    {
        double seconds = 0.0;
        juce::MidiMessage message;
    };

    // False with a one-line message when the file is missing, unreadable, not a MIDI file or
    // longer than maximumLengthSeconds.
    static bool loadFile(const juce::File& file, MidiScore& result, juce::String& error);
    static bool loadData(const void* data, std::size_t numBytes, MidiScore& result, juce::String& error);

    // Takes a file still timed in ticks.
    static bool fromMidiFile(juce::MidiFile file, MidiScore& result, juce::String& error);

    // Channel messages and system-exclusive data in playing order; meta events are left out.
    // At equal times note-offs come first, then the file's track order.
    const std::vector<Event>& getEvents() const noexcept { return events; }

    // Time of the last event of any kind (an end-of-track marker included).
    double getLengthSeconds() const noexcept { return lengthSeconds; }

    int getNumNotes() const noexcept { return numNotes; }

private:
    std::vector<Event> events;
    double lengthSeconds = 0.0;
    int numNotes = 0;
};
} // namespace vamel
