#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <initializer_list>

namespace vamel::testing
{
// Preset bytes built by hand, independent of the code under test.
inline void appendWord(juce::MemoryBlock& block, std::uint32_t word)
{
    const unsigned char bytes[4] = { static_cast<unsigned char>(word & 0xff),
                                     static_cast<unsigned char>((word >> 8) & 0xff),
                                     static_cast<unsigned char>((word >> 16) & 0xff),
                                     static_cast<unsigned char>(word >> 24) };
    block.append(bytes, sizeof(bytes));
}

inline std::uint32_t readWord(const juce::MemoryBlock& block, size_t offset)
{
    const auto* p = static_cast<const unsigned char*>(block.getData()) + offset;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A 44-byte preset payload: nine float32 values (the given ones, then `fill`) and two zero words.
inline juce::MemoryBlock makePayload(std::initializer_list<float> values = {}, float fill = 0.5f)
{
    juce::MemoryBlock block;
    int count = 0;
    for (auto v : values)
    {
        block.append(&v, sizeof(v));
        ++count;
    }
    for (; count < 9; ++count)
        block.append(&fill, sizeof(fill));
    appendWord(block, 0);
    appendWord(block, 0);
    return block;
}

// A header ('Rudm', 'Vaml', format word, total size) in front of payload.
inline juce::MemoryBlock withHeader(const juce::MemoryBlock& payload, std::uint32_t totalSize,
                                    std::uint32_t productCode = 0x56616D6C, std::uint32_t formatWord = 0x01000000)
{
    juce::MemoryBlock block;
    appendWord(block, 0x5275646D);
    appendWord(block, productCode);
    appendWord(block, formatWord);
    appendWord(block, totalSize);
    block.append(payload.getData(), payload.getSize());
    return block;
}

// A well-formed 60-byte preset file.
inline juce::MemoryBlock makePresetFile(std::initializer_list<float> values = {}, float fill = 0.5f)
{
    const auto payload = makePayload(values, fill);
    return withHeader(payload, static_cast<std::uint32_t>(payload.getSize() + 16));
}
} // namespace vamel::testing
