#pragma once

#include <cstdint>

namespace vamel
{
enum class ChannelEventType : std::int32_t
{
    NoteOn = 0,
    NoteOff = 1,
    Sustain = 2,
};

// One timestamped event of a channel's queue.
struct ChannelEvent
{
    ChannelEventType type;
    std::int32_t sampleOffset;
    std::int32_t note;
    double value;    // note frequency in Hz, or the pedal position 0..1
    double velocity; // 0..1; 0 for Sustain
};
} // namespace vamel
