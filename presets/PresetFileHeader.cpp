/*
 * Builds, writes and reads the 16-byte preset header and decides which bytes of a block are preset
 * payload. All words pass through one pair of byte-wise helpers, so the file layout does not
 * depend on the host's byte order. findPresetPayload checks the block's size before it reads
 * anything and hands back an offset and a length, copying no payload.
 */
#include "presets/PresetFileHeader.h"

namespace vamel
{
namespace
{
std::uint32_t readWord(const unsigned char* p) noexcept
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit an int. The bytes 6D 64 75 52 read as 0x5275646D.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void writeWord(unsigned char* p, std::uint32_t value) noexcept
{
    p[0] = static_cast<unsigned char>(value & 0xff);
    p[1] = static_cast<unsigned char>((value >> 8) & 0xff);
    p[2] = static_cast<unsigned char>((value >> 16) & 0xff);
    p[3] = static_cast<unsigned char>((value >> 24) & 0xff);
}
} // namespace

PresetFileHeader PresetFileHeader::forPayload(std::uint32_t formatWord, std::size_t payloadSize) noexcept
{
    PresetFileHeader header;
    header.formatWord = formatWord;
    // The total counts the header as well: a 44-byte payload gives 60.
    header.totalSize = static_cast<std::uint32_t>(payloadSize + size);
    return header;
}

void PresetFileHeader::writeTo(void* dest) const noexcept
{
    auto* p = static_cast<unsigned char*>(dest);
    writeWord(p, manufacturerCode);
    writeWord(p + 4, productCode);
    writeWord(p + 8, formatWord);
    writeWord(p + 12, totalSize);
}

bool PresetFileHeader::readFrom(const void* data, std::size_t numBytes, PresetFileHeader& result) noexcept
{
    if (data == nullptr || numBytes < size)
        return false;

    const auto* p = static_cast<const unsigned char*>(data);
    result.manufacturerCode = readWord(p);
    result.productCode = readWord(p + 4);
    result.formatWord = readWord(p + 8);
    result.totalSize = readWord(p + 12);
    return true;
}

bool findPresetPayload(const void* data, std::size_t numBytes, int legacyPresetSize, PresetPayload& result) noexcept
{
    if (data == nullptr || numBytes < 4)
        return false;

    if (readWord(static_cast<const unsigned char*>(data)) != PresetFileHeader::rudmCode)
    {
        // A legacy size of 44 admits exactly 44 bytes, -1 admits any size, and other negative
        // values admit none.
        if (legacyPresetSize != -1 && (legacyPresetSize < 0 || numBytes != static_cast<std::size_t>(legacyPresetSize)))
            return false;

        result = { 0, numBytes };
        return true;
    }

    // A header needs at least one payload byte; the size test comes before the header is read.
    PresetFileHeader header;
    if (numBytes <= PresetFileHeader::size || ! PresetFileHeader::readFrom(data, numBytes, header))
        return false;

    // The first word was matched above, so the product code and length remain. A truncated file
    // fails here because its stored total no longer equals numBytes.
    if (header.productCode != PresetFileHeader::vamlCode || header.totalSize != numBytes)
        return false;

    result = { PresetFileHeader::size, numBytes - PresetFileHeader::size };
    return true;
}
} // namespace vamel
