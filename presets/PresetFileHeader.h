#pragma once

#include <cstddef>
#include <cstdint>

namespace vamel
{
// The 16 bytes in front of every preset file: four little-endian 32-bit words.
struct PresetFileHeader
{
    static constexpr std::uint32_t rudmCode = 0x5275646D; // 'Rudm'
    static constexpr std::uint32_t vamlCode = 0x56616D6C; // 'Vaml'
    static constexpr std::size_t size = 16;

    std::uint32_t manufacturerCode = rudmCode;
    std::uint32_t productCode = vamlCode;
    std::uint32_t formatWord = 0;
    std::uint32_t totalSize = 0;

    // The header for a file holding payloadSize bytes after it (total size kept to 32 bits).
    static PresetFileHeader forPayload(std::uint32_t formatWord, std::size_t payloadSize) noexcept;

    // Writes the 16 header bytes to dest.
    void writeTo(void* dest) const noexcept;

    // Reads a header from the first 16 bytes; false when fewer than 16 bytes are given.
    static bool readFrom(const void* data, std::size_t numBytes, PresetFileHeader& result) noexcept;
};

// Where a preset's payload lies inside a block of bytes.
struct PresetPayload
{
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The acceptance rule for preset bytes. A block that starts with the manufacturer code must hold
// more than a header, the product code and its own length; any other block is a headerless
// preset, taken whole when its size is legacyPresetSize (any size when that is -1). Blocks under
// 4 bytes are refused. Reads nothing beyond numBytes; data may be null only when numBytes is 0.
bool findPresetPayload(const void* data, std::size_t numBytes, int legacyPresetSize, PresetPayload& result) noexcept;
} // namespace vamel
