#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vamel
{
// 'rmar', stored little-endian as the bytes "ramr".
inline constexpr std::uint32_t assetArchiveMagic = 0x726D6172;

// Layout of the directory at the start of an archive file (little-endian):
// magic, entry count, 24 reserved bytes, then N names of 64 bytes,
// N offsets and N sizes of 4 bytes each. Entry bytes follow anywhere after it.
struct RMAssetArchiveDirectory
{
    static constexpr int headerSize = 32;
    static constexpr int nameSize = 64;
    static constexpr int bytesPerEntry = nameSize + 8;
    static constexpr int maxNameLength = nameSize - 1;

    static constexpr std::int64_t sizeFor(std::int64_t entryCount) { return headerSize + bytesPerEntry * entryCount; }
    static constexpr std::int64_t namePosition(std::int64_t index) { return headerSize + nameSize * index; }
    static constexpr std::int64_t offsetPosition(std::int64_t count, std::int64_t index)
    {
        return headerSize + nameSize * count + 4 * index;
    }
    static constexpr std::int64_t sizePosition(std::int64_t count, std::int64_t index)
    {
        return headerSize + (nameSize + 4) * count + 4 * index;
    }
};

// The read-only archive of named PNG and TTF entries. Opens the file once, reads its
// directory in one piece and hands out entry bytes, cached until released.
// Every count, offset and size in the file is checked against the file's length: an archive
// whose directory does not fit has no entries, an entry whose bytes do not fit is missing.
class RMAssetArchive
{
public:
    struct CachedData
    {
        std::uint8_t* data = nullptr;
        std::int32_t size = 0;
    };

    explicit RMAssetArchive(const juce::File& file);
    ~RMAssetArchive();

    // The entry's bytes, owned by the archive and valid until release (name) or destruction;
    // null with size 0 when there is no such entry.
    const void* getData(const char* name, int& size);

    // Frees the cached bytes of that name; nothing when it is not cached.
    void release(const char* name);

    // Number of directory entries (0 when the archive has none), including entries that fail
    // the bounds check; getEntry tells them apart.
    int getNumEntries() const noexcept { return entryCount; }

    // Name, offset and size of entry index; false when the index is out of range or the entry's
    // bytes lie outside the file. The name is empty when the stored name is not terminated.
    bool getEntry(int index, juce::String& name, std::int64_t& offset, std::int32_t& size) const;

    int getNumCachedEntries() const noexcept { return cache.size(); }
    bool isCached(const char* name) const;

private:
    bool entryIsReadable(int index) const;
    const std::uint8_t* nameBytes(int index) const;
    std::int32_t readInt(std::int64_t position) const;
    static juce::String keyFor(const char* name, size_t length);

    juce::HashMap<juce::String, CachedData> cache;
    std::unique_ptr<juce::FileInputStream> stream;
    juce::HeapBlock<std::uint8_t> directory;
    std::int64_t fileLength = 0;
    int entryCount = 0;

    JUCE_DECLARE_NON_COPYABLE(RMAssetArchive)
    JUCE_DECLARE_NON_MOVEABLE(RMAssetArchive)
};

// The data folder of a product: "Rudmarsen/<productName>" below the common application-data
// folder, taken from the platform layer (so VAMEL_DATA_DIR overrides it). Looks at nothing on
// disk. An empty product name or one that is not a plain folder name gives an empty File.
juce::File getProductDataFolder(const juce::String& productName);

// The file or folder relativePath ("/"-separated) below the product's data folder when it and
// every folder on the way exist; otherwise an empty File. Parts that would leave the data
// folder ("..", or parts that JUCE takes as absolute paths) give an empty File.
juce::File findInDataFolder(const juce::String& productName, const juce::String& relativePath);

// A decoded image of the entry, or a null Image when it is missing or is not a complete,
// decodable PNG. The entry does not stay in the cache.
juce::Image loadArchiveImage(RMAssetArchive& archive, const juce::String& name);

// A font on a typeface made from the entry, or JUCE's default Font when the entry is missing
// or is not a font FreeType can open. The entry stays in the cache.
juce::Font loadArchiveFont(RMAssetArchive& archive, const juce::String& name);

// The checks loadArchiveImage and loadArchiveFont make before handing bytes to JUCE.
bool isDecodableArchiveImage(const void* data, size_t size);
bool isLoadableArchiveFont(const void* data, size_t size);
} // namespace vamel
