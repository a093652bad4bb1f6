#pragma once

// The byte format of the MIDI-stream fuzz target, read by the target and written by the seed writer.
//
//   rate     1 byte    index into sampleRates (modulo its size)
//   then blocks until the bytes run out (at most maxBlocks, at most maxTotalSamples in all):
//   length   2 bytes   little-endian, modulo maxBlockSize + 1: 0 is an empty block
//   layout   1 byte    low two bits: 2, 1, 0 or 2 output channels
//   count    1 byte    low six bits: number of events
//   events   each:     1 byte (low two bits + 1 = message length 1..4), a little-endian signed
//                      16-bit sample position (anything, inside the block or not), the message bytes

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vamel::fuzz
{
struct MidiStreamBlock
{
    int numSamples = 0;
    int numChannels = 2;
    juce::MidiBuffer midi;
};

struct MidiStream
{
    static constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0, 88200.0, 11025.0, 8000.0 };
    static constexpr int numSampleRates = (int) (sizeof(sampleRates) / sizeof(sampleRates[0]));
    static constexpr int maxBlockSize = 1024;
    static constexpr int maxBlocks = 64;
    static constexpr int maxTotalSamples = 2048;

    double sampleRate = 44100.0;
    std::vector<MidiStreamBlock> blocks;

    static MidiStream decode(const std::uint8_t* data, std::size_t size)
    {
        MidiStream stream;
        std::size_t position = 0;
        auto remaining = [&] { return size - position; };

        if (remaining() < 1)
            return stream;
        stream.sampleRate = sampleRates[data[position++] % numSampleRates];

        int totalSamples = 0;
        while (remaining() >= 4 && (int) stream.blocks.size() < maxBlocks)
        {
            MidiStreamBlock block;
            const int length = (data[position] | (data[position + 1] << 8)) % (maxBlockSize + 1);
            block.numSamples = juce::jmin(length, maxTotalSamples - totalSamples);
            static constexpr int layouts[] = { 2, 1, 0, 2 };
            block.numChannels = layouts[data[position + 2] & 3];
            const int count = data[position + 3] & 63;
            position += 4;

            for (int e = 0; e < count && remaining() >= 3; ++e)
            {
                const int messageLength = (data[position] & 3) + 1;
                const auto samplePosition =
                    (std::int16_t)(std::uint16_t)(data[position + 1] | (data[position + 2] << 8));
                position += 3;
                if (remaining() < (std::size_t) messageLength)
                {
                    position = size;
                    break;
                }
                block.midi.addEvent(data + position, messageLength, samplePosition);
                position += (std::size_t) messageLength;
            }

            totalSamples += block.numSamples;
            stream.blocks.push_back(std::move(block));
        }
        return stream;
    }
};

// Writes streams in the format above.
class MidiStreamWriter
{
public:
    explicit MidiStreamWriter(int rateIndex = 0) { bytes.push_back((std::uint8_t) rateIndex); }

    struct Event
    {
        int position;
        std::initializer_list<std::uint8_t> message;
    };

    // layout 0: stereo, 1: mono, 2: no channels.
    MidiStreamWriter& block(int numSamples, std::initializer_list<Event> events, int layout = 0)
    {
        bytes.push_back((std::uint8_t)(numSamples & 0xff));
        bytes.push_back((std::uint8_t)((numSamples >> 8) & 0xff));
        bytes.push_back((std::uint8_t) layout);
        bytes.push_back((std::uint8_t) events.size());
        for (const auto& event : events)
        {
            bytes.push_back((std::uint8_t)(event.message.size() - 1));
            const auto position = (std::uint16_t)(std::int16_t) event.position;
            bytes.push_back((std::uint8_t)(position & 0xff));
            bytes.push_back((std::uint8_t)(position >> 8));
            bytes.insert(bytes.end(), event.message.begin(), event.message.end());
        }
        return *this;
    }

    const std::vector<std::uint8_t>& getBytes() const noexcept { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
};
} // namespace vamel::fuzz
