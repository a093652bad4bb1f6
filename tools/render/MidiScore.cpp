/*
 * Turns a Standard MIDI File into one time-ordered list of playable events, with a note count and
 * a length in seconds. Loading runs through three stages, each usable as its own entry point:
 * loadFile checks and reads the file, loadData parses the bytes, and fromMidiFile converts ticks
 * to seconds, filters, merges the tracks and sorts. Each returns false with a message in error
 * when it fails.
 */
#include "tools/render/MidiScore.h"

#include "tools/render/InputFile.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vamel
{
namespace
{
// Sort key for one event. message points into the MidiFile's own tracks, so that file must outlive
// the sorting and the copying.
struct Sortable
{
    double seconds;
    int order; // note-offs 0, everything else 1
    int track;
    int index;
    const juce::MidiMessage* message;
};

bool isValidTimeFormat(short timeFormat)
{
    if (timeFormat > 0)
        return true;
    if (timeFormat == 0)
        return false;
    // SMPTE: frames per second in the high byte (negative), ticks per frame in the low byte.
    const int framesPerSecond = -(timeFormat >> 8);
    // For example 0xE728 has -25 in its high byte and 40 in its low byte: 25 frames of 40 ticks,
    // or 1000 ticks a second.
    const int ticksPerFrame = timeFormat & 0xff;
    return framesPerSecond > 0 && ticksPerFrame > 0;
}
} // namespace

bool MidiScore::loadFile(const juce::File& file, MidiScore& result, juce::String& error)
{
    if (! isExistingInputFile(file, "MIDI file", error))
        return false;
    const juce::String path = file.getFullPathName();

    const std::int64_t size = file.getSize();
    if (size == 0)
    {
        error = path + " is empty";
        return false;
    }
    // Checked before loading, so an oversized file is never read into memory.
    if (size > maximumFileBytes)
    {
        error = path + " is too large for a MIDI file (" + juce::String(size) + " bytes)";
        return false;
    }

    juce::MemoryBlock data;
    if (! file.loadFileAsData(data) || (std::int64_t) data.getSize() != size)
    {
        error = "cannot read " + path;
        return false;
    }

    if (! loadData(data.getData(), data.getSize(), result, error))
    {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool MidiScore::loadData(const void* data, std::size_t numBytes, MidiScore& result, juce::String& error)
{
    if (data == nullptr || numBytes == 0)
    {
        error = "empty file";
        return false;
    }

    juce::MemoryInputStream stream(data, numBytes, false);
    juce::MidiFile file;
    if (! file.readFrom(stream, false))
    {
        error = "not a Standard MIDI File, or a damaged one";
        return false;
    }
    return fromMidiFile(std::move(file), result, error);
}

bool MidiScore::fromMidiFile(juce::MidiFile file, MidiScore& result, juce::String& error)
{
    // Cleared first, so a failure from here on leaves an empty score, whereas an earlier failure
    // in loadFile or loadData leaves result as it was.
    result = MidiScore();

    if (! isValidTimeFormat(file.getTimeFormat()))
    {
        error = "the MIDI file has no usable time division";
        return false;
    }

    file.convertTimestampTicksToSeconds();

    std::vector<Sortable> sortable;
    double length = 0.0;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const juce::MidiMessageSequence* track = file.getTrack(t);
        for (int i = 0; i < track->getNumEvents(); ++i)
        {
            const juce::MidiMessage& message = track->getEventPointer(i)->message;
            const double seconds = message.getTimeStamp();
            if (! std::isfinite(seconds) || seconds < 0.0 || seconds > maximumLengthSeconds)
            {
                error = "the MIDI file is longer than " + juce::String((int) maximumLengthSeconds) + " seconds";
                return false;
            }
            // Measured before the filters below, so a skipped event still counts: an end-of-track
            // mark at 4 s after a last note-off at 3 s gives 4 s.
            length = std::max(length, seconds);

            if (message.isMetaEvent() || message.getRawDataSize() < 1)
                continue;
            // Only status bytes start a message; a stray data byte is nothing to play.
            if ((message.getRawData()[0] & 0x80) == 0)
                continue;

            // A note-on with velocity 0 counts as a note-off. Note-offs sort first at equal times,
            // so a key released and struck again at 1.0 s ends its old note before the new one
            // starts.
            sortable.push_back({ seconds, message.isNoteOff(true) ? 0 : 1, t, i, &message });
        }
    }

    // std::sort doesn't keep equal elements in order; track and index make each key unique, so
    // simultaneous events keep their file order.
    std::sort(
        sortable.begin(), sortable.end(),
        [](const Sortable& a, const Sortable& b)
        { return std::tie(a.seconds, a.order, a.track, a.index) < std::tie(b.seconds, b.order, b.track, b.index); });

    result.events.reserve(sortable.size());
    for (const Sortable& s : sortable)
    {
        result.events.push_back({ s.seconds, *s.message });
        if (s.message->isNoteOn())
            ++result.numNotes;
    }
    result.lengthSeconds = length;
    return true;
}
} // namespace vamel
