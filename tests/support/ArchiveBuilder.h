#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vamel::testing
{
// Builds asset archives byte by byte, independently of the reader and the writer tool: the
// 32-byte header ("ramr", count, 24 zero bytes), 64-byte names, offsets, sizes, then the payloads
// in the order added. Crafted archives come from patching the result (setInt32, truncation).
class ArchiveBuilder
{
public:
    static constexpr std::uint32_t magic = 0x726D6172;

    // name is copied raw into its 64-byte slot: 64 bytes or more leave it without a terminator.
    ArchiveBuilder& add(const std::string& name, const void* data, size_t size)
    {
        Entry entry;
        entry.name = name;
        entry.data.append(data, size);
        entries.push_back(std::move(entry));
        return *this;
    }

    ArchiveBuilder& add(const std::string& name, const juce::MemoryBlock& data)
    {
        return add(name, data.getData(), data.getSize());
    }
    ArchiveBuilder& add(const std::string& name, const std::string& text)
    {
        return add(name, text.data(), text.size());
    }

    // Payloads in reverse order of the directory, to show entries may lie anywhere.
    ArchiveBuilder& reversePayloads(bool reverse = true)
    {
        reversed = reverse;
        return *this;
    }

    juce::MemoryBlock build() const
    {
        const auto count = static_cast<std::int64_t>(entries.size());
        std::int64_t total = directorySize(count);

        for (const auto& entry : entries)
            total += static_cast<std::int64_t>(entry.data.getSize());

        juce::MemoryBlock block(static_cast<size_t>(total), true);
        setUInt32(block, 0, magic);
        setInt32(block, 4, static_cast<std::int32_t>(count));

        std::vector<std::int64_t> offsets(entries.size());
        auto offset = directorySize(count);

        for (size_t k = 0; k < entries.size(); ++k)
        {
            const auto i = reversed ? entries.size() - 1 - k : k;
            offsets[i] = offset;

            if (entries[i].data.getSize() > 0)
                std::memcpy(static_cast<char*>(block.getData()) + offset, entries[i].data.getData(),
                            entries[i].data.getSize());

            offset += static_cast<std::int64_t>(entries[i].data.getSize());
        }

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& name = entries[i].name;
            std::memcpy(static_cast<char*>(block.getData()) + namePosition((std::int64_t) i), name.data(),
                        std::min<size_t>(name.size(), 64));
            setInt32(block, offsetPosition(count, (std::int64_t) i), static_cast<std::int32_t>(offsets[i]));
            setInt32(block, sizePosition(count, (std::int64_t) i),
                     static_cast<std::int32_t>(entries[i].data.getSize()));
        }

        return block;
    }

    static constexpr std::int64_t directorySize(std::int64_t count) { return 32 + 72 * count; }
    static constexpr std::int64_t namePosition(std::int64_t index) { return 32 + 64 * index; }
    static constexpr std::int64_t offsetPosition(std::int64_t count, std::int64_t index)
    {
        return 32 + 64 * count + 4 * index;
    }
    static constexpr std::int64_t sizePosition(std::int64_t count, std::int64_t index)
    {
        return 32 + 68 * count + 4 * index;
    }

    static void setUInt32(juce::MemoryBlock& block, std::int64_t position, std::uint32_t value)
    {
        auto* bytes = static_cast<std::uint8_t*>(block.getData()) + position;

        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    static void setInt32(juce::MemoryBlock& block, std::int64_t position, std::int32_t value)
    {
        setUInt32(block, position, static_cast<std::uint32_t>(value));
    }

    static juce::MemoryBlock truncated(const juce::MemoryBlock& block, size_t length)
    {
        return juce::MemoryBlock(block.getData(), std::min(length, block.getSize()));
    }

    static juce::File write(const juce::File& file, const juce::MemoryBlock& block)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        file.create();

        if (block.getSize() > 0)
            file.replaceWithData(block.getData(), block.getSize());

        return file;
    }

private:
    struct Entry
    {
        std::string name;
        juce::MemoryBlock data;
    };

    std::vector<Entry> entries;
    bool reversed = false;
};

// A PNG file of a solid colour made with JUCE's own encoder.
inline juce::MemoryBlock makePng(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// The image as a PNG file.
inline juce::MemoryBlock makePng(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// A real TrueType file from the system (Debian's fonts-dejavu-core); empty when it is missing.
inline juce::File systemFontFile()
{
    return juce::File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

inline juce::MemoryBlock systemFontData()
{
    juce::MemoryBlock data;
    systemFontFile().loadFileAsData(data);
    return data;
}
} // namespace vamel::testing
