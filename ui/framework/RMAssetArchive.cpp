/*
 * Reads named entries from an archive file and turns them into JUCE images and fonts. The
 * constructor checks the header and copies the directory into memory; getData looks a name up
 * there, reads its bytes through the stream that stays open, and caches them until release or
 * destruction. loadArchiveImage and loadArchiveFont pass those bytes through a trial decode by
 * libpng or FreeType before JUCE receives them. getData moves the shared stream and changes the
 * cache without a lock, so callers must not use one archive from several threads at once. The data
 * folder functions work independently of any archive.
 */
#include "ui/framework/RMAssetArchive.h"

#include "platform/DataFolders.h"

#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace vamel
{
//==============================================================================
RMAssetArchive::RMAssetArchive(const juce::File& file)
{
    // Every early return in this constructor leaves the stream null and the entry count 0, so a
    // failed archive behaves like an empty one and getData finds nothing.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    auto input = std::make_unique<juce::FileInputStream>(file);

    if (input->failedToOpen())
        return;

    const auto length = input->getTotalLength();
    std::uint8_t head[8] = {};

    if (length < 8 || input->read(head, 8) != 8)
        return;

    if (juce::ByteOrder::littleEndianInt(head) != assetArchiveMagic)
        return;

    const auto count = static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(head + 4));

    if (count < 0)
        return;

    // The count is checked in 64 bits, so no count can wrap the directory length.
    const auto directoryLength = RMAssetArchiveDirectory::sizeFor(count);

    // Ten entries need 32 + 72 * 10 = 752 bytes. The second limit is there because the stream
    // reads an int number of bytes, so the casts below cannot cut the length short.
    if (directoryLength > length || directoryLength > std::numeric_limits<std::int32_t>::max())
        return;

    juce::HeapBlock<std::uint8_t> block;
    block.allocate(static_cast<size_t>(directoryLength), false);

    if (block.get() == nullptr)
        return;

    // Reading starts again at 0, header included, so the positions from RMAssetArchiveDirectory
    // can index the block directly.
    if (! input->setPosition(0) ||
        input->read(block, static_cast<int>(directoryLength)) != static_cast<int>(directoryLength))
        return;

    // The members are filled only once the whole directory has been read, so no half-loaded state
    // can be seen.
    directory.swapWith(block);
    fileLength = length;
    entryCount = count;
    stream = std::move(input);
}

RMAssetArchive::~RMAssetArchive()
{
    // The map holds plain pointers and clearing it would not free the arrays, so they are deleted
    // first.
    for (juce::HashMap<juce::String, CachedData>::Iterator i(cache); i.next();)
        delete[] i.getValue().data;

    cache.clear();
}

std::int32_t RMAssetArchive::readInt(std::int64_t position) const
{
    // There is no bounds check here: callers must pass a position inside the directory, which
    // holds for any index from 0 to entryCount - 1.
    return static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(directory + position));
}

const std::uint8_t* RMAssetArchive::nameBytes(int index) const
{
    return directory + RMAssetArchiveDirectory::namePosition(index);
}

bool RMAssetArchive::entryIsReadable(int index) const
{
    const std::int64_t offset = readInt(RMAssetArchiveDirectory::offsetPosition(entryCount, index));
    const std::int64_t size = readInt(RMAssetArchiveDirectory::sizePosition(entryCount, index));
    // Both values are widened to 64 bits first, so their sum cannot overflow. In a file of 1024
    // bytes, offset 1000 with size 24 just fits and size 25 does not.
    return offset >= 0 && size >= 0 && offset + size <= fileLength;
}

bool RMAssetArchive::getEntry(int index, juce::String& name, std::int64_t& offset, std::int32_t& size) const
{
    name = {};
    offset = 0;
    size = 0;

    if (index < 0 || index >= entryCount)
        return false;

    const auto* stored = reinterpret_cast<const char*>(nameBytes(index));
    const auto length = ::strnlen(stored, RMAssetArchiveDirectory::nameSize);

    // An unterminated slot makes strnlen return the full 64, and the name then stays empty.
    if (length < static_cast<size_t>(RMAssetArchiveDirectory::nameSize))
        name = keyFor(stored, length);

    // Offset and size are filled in even when the bounds check fails, so a caller can still report
    // what the directory says.
    offset = readInt(RMAssetArchiveDirectory::offsetPosition(entryCount, index));
    size = readInt(RMAssetArchiveDirectory::sizePosition(entryCount, index));
    return entryIsReadable(index);
}

juce::String RMAssetArchive::keyFor(const char* name, size_t length)
{
    // Byte for character, so that two different 8-bit names never share a key.
    std::vector<juce::juce_wchar> characters(length + 1, 0);

    for (size_t i = 0; i < length; ++i)
        characters[i] = static_cast<juce::juce_wchar>(static_cast<std::uint8_t>(name[i]));

    return juce::String(juce::CharPointer_UTF32(characters.data()));
}

bool RMAssetArchive::isCached(const char* name) const
{
    if (name == nullptr)
        return false;

    const auto length = ::strnlen(name, RMAssetArchiveDirectory::nameSize);
    return length < static_cast<size_t>(RMAssetArchiveDirectory::nameSize) && cache.contains(keyFor(name, length));
}

const void* RMAssetArchive::getData(const char* name, int& size)
{
    size = 0;

    if (name == nullptr)
        return nullptr;

    // A name that cannot fit a 64-byte slot with its terminator is never stored.
    const auto length = ::strnlen(name, RMAssetArchiveDirectory::nameSize);

    if (length >= static_cast<size_t>(RMAssetArchiveDirectory::nameSize))
        return nullptr;

    const auto key = keyFor(name, length);

    // Asked before indexing, because a JUCE HashMap returns a default value for an absent key,
    // which would look like an entry without data.
    if (cache.contains(key))
    {
        const auto cached = cache[key];
        size = cached.size;
        return cached.data;
    }

    if (stream == nullptr)
        return nullptr;

    // The first readable match wins: with duplicate names, an earlier entry that lies outside the
    // file is passed over in favour of a later one that fits.
    for (int i = 0; i < entryCount; ++i)
    {
        const auto* stored = nameBytes(i);

        // The byte after the compared part must be the terminator, or "vamel/bg" would match
        // "vamel/bg.png". The length is at most 63 here, so that byte is still inside the slot.
        if (std::memcmp(stored, name, length) != 0 || stored[length] != 0 || ! entryIsReadable(i))
            continue;

        const auto offset = readInt(RMAssetArchiveDirectory::offsetPosition(entryCount, i));
        const auto entrySize = readInt(RMAssetArchiveDirectory::sizePosition(entryCount, i));

        // An entry of size 0 still gets a one-byte block, so it returns a non-null pointer and
        // differs from a missing entry.
        auto* block = new (std::nothrow) std::uint8_t[static_cast<size_t>(juce::jmax(entrySize, 1))];

        if (block == nullptr)
            return nullptr;

        // A short read caches nothing, so the next call for this name tries the file again.
        if (! stream->setPosition(offset) || stream->read(block, entrySize) != entrySize)
        {
            delete[] block;
            return nullptr;
        }

        // From here the cache owns the block; only release and the destructor free it.
        cache.set(key, { block, entrySize });
        size = entrySize;
        return block;
    }

    return nullptr;
}

void RMAssetArchive::release(const char* name)
{
    if (name == nullptr)
        return;

    const auto length = ::strnlen(name, RMAssetArchiveDirectory::nameSize);

    if (length >= static_cast<size_t>(RMAssetArchiveDirectory::nameSize))
        return;

    const auto key = keyFor(name, length);

    if (cache.contains(key))
    {
        // Removing the key drops just the pointer, so the bytes are deleted first. Any pointer
        // getData returned earlier for this name is dangling afterwards.
        delete[] cache[key].data;
        cache.remove(key);
    }
}

//==============================================================================
namespace
{
bool isPlainFolderName(const juce::String& name)
{
    // The name becomes a single path step below, so separators, dot names and a leading '~', which
    // JUCE expands to the home folder, are refused.
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf("/\\") &&
           ! name.startsWithChar('~');
}

bool dataFolderIsOverridden()
{
    const char* value = std::getenv(platform::dataFolderVariable);
    // A variable that is set but empty counts as not set.
    return value != nullptr && *value != '\0';
}
} // namespace

juce::File getProductDataFolder(const juce::String& productName)
{
    if (! isPlainFolderName(productName))
        return {};

    const auto common = platform::getCommonDataFolder();

    // Under the override every product's data lives in that one folder.
    if (dataFolderIsOverridden())
        return common;

    // The common folder belongs to one product, so another product's folder is its sibling under
    // the same parent.
    return common.getParentDirectory().getChildFile(productName);
}

juce::File findInDataFolder(const juce::String& productName, const juce::String& relativePath)
{
    const auto base = getProductDataFolder(productName);

    if (base.getFullPathName().isEmpty() || ! base.exists())
        return {};

    juce::StringArray parts;
    parts.addTokens(relativePath, "/", "");

    // The path is walked one part at a time so that each step is checked before the next. An empty
    // relativePath has no parts and gives the base folder itself.
    auto current = base;

    for (const auto& part : parts)
    {
        // JUCE resolves ".." to the parent and a leading '~' to the home folder.
        if (part == ".." || part.startsWithChar('~'))
            return {};

        current = current.getChildFile(part);

        if (current.getFullPathName().isEmpty() || ! current.exists())
            return {};
    }

    return current;
}

//==============================================================================
namespace
{
// Artwork is at most a few thousand pixels on a side; this keeps JUCE's decode buffers bounded.
constexpr png_uint_32 maxImageSide = 16384;
// 33,554,432 pixels, well below the square of maxImageSide: 16384 x 2048 is exactly at the limit,
// 16384 x 2049 is refused.
constexpr std::uint64_t maxImagePixels = std::uint64_t { 1 } << 25;

struct PngSource
{
    const std::uint8_t* data;
    size_t size;
    size_t position;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));

    // position never exceeds size, so this subtraction cannot wrap, whereas position + length
    // could for a huge length.
    if (length > source->size - source->position)
        png_error(png, "truncated");

    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

[[noreturn]] void failPngRead(png_structp png, png_const_charp)
{
    // libpng requires its error handler not to return; this jumps to the latest setjmp made on the
    // same png struct.
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

// Reads the header and sets up the transformations JUCE's PNG decoder uses.
// Returns the bytes per output row, or 0 when the header is unusable.
// No C++ object with a destructor lives in the frames that libpng may jump across.
size_t readPngHeader(png_structp png, png_infop info, int& passes, png_uint_32& height)
{
    // Each function that calls into libpng sets its own jump target, because a target is dead once
    // the function that set it has returned.
    if (setjmp(png_jmpbuf(png)) != 0)
        return 0;

    png_read_info(png, info);

    png_uint_32 width = 0;
    int bitDepth = 0, colourType = 0, interlaceType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlaceType, nullptr, nullptr);

    if (width == 0 || height == 0 || width > maxImageSide || height > maxImageSide ||
        std::uint64_t { width } * height > maxImagePixels)
        return 0;

    if (bitDepth == 16)
        png_set_strip_16(png);

    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand(png);

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);

    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);

    // Pixels without alpha get an opaque one, so with the steps above each row ends up as 8-bit
    // RGBA: 1024 pixels take 4096 bytes.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Gives 7 passes for an interlaced image and 1 otherwise. It has to come before
    // png_read_update_info, which fixes the row size returned below.
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info);
}

bool readPngRows(png_structp png, png_infop info, int passes, png_uint_32 height, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;

    // Every pass overwrites the same row buffer; the pixels are thrown away, since only reaching
    // the end without an error matters.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);

    png_read_end(png, info);
    return true;
}

bool decodePng(png_structp png, png_infop info)
{
    int passes = 0;
    png_uint_32 height = 0;
    const auto rowBytes = readPngHeader(png, info, passes, height);

    if (rowBytes == 0 || passes <= 0)
        return false;

    // The vector lives in this frame, not in readPngRows, so a jump back into readPngRows skips no
    // destructor and the buffer is still freed.
    std::vector<png_byte> row(rowBytes);
    return readPngRows(png, info, passes, height, row.data());
}
} // namespace

bool isDecodableArchiveImage(const void* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;

    auto* png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPngRead, ignorePngWarning);

    if (png == nullptr)
        return false;

    auto* info = png_create_info_struct(png);

    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }

    // libpng keeps only a pointer to this struct, so it has to outlive the decoding. Reading
    // starts at 0 because the signature check above consumed nothing.
    PngSource source { static_cast<const std::uint8_t*>(data), size, 0 };
    png_set_read_fn(png, &source, readPngBytes);

    const bool decoded = decodePng(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

bool isLoadableArchiveFont(const void* data, size_t size)
{
    // FreeType takes the size as FT_Long, which is 32 bits wide on some platforms, so larger sizes
    // are refused before the cast.
    if (data == nullptr || size == 0 || size > static_cast<size_t>(std::numeric_limits<FT_Long>::max()))
        return false;

    FT_Library library = nullptr;

    if (FT_Init_FreeType(&library) != 0)
        return false;

    bool usable = false;
    FT_Face face = nullptr;

    if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0, &face) == 0)
    {
        // JUCE's FreeType typeface needs outlines, a character map and a non-zero line height.
        usable = FT_IS_SCALABLE(face) && face->num_charmaps > 0 && face->charmaps != nullptr &&
                 face->ascender > face->descender;
        // The face belongs to the library and is closed before it.
        FT_Done_Face(face);
    }

    FT_Done_FreeType(library);
    return usable;
}

juce::Image loadArchiveImage(RMAssetArchive& archive, const juce::String& name)
{
    const auto* key = name.toRawUTF8();
    int size = 0;
    const auto* data = archive.getData(key, size);

    juce::Image image;

    // JUCE's decoders do not survive bad data on this platform: only complete PNGs reach them.
    if (data != nullptr && isDecodableArchiveImage(data, static_cast<size_t>(size)))
        image = juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));

    // Runs on every path and does nothing for a missing entry. It also drops bytes that another
    // caller fetched under the same name, so do not hold such a pointer across this call.
    archive.release(key);
    return image;
}

juce::Font loadArchiveFont(RMAssetArchive& archive, const juce::String& name)
{
    int size = 0;
    const auto* data = archive.getData(name.toRawUTF8(), size);

    if (data == nullptr || ! isLoadableArchiveFont(data, static_cast<size_t>(size)))
        return {};

    // A null typeface falls through to the default font, so callers get a usable Font in either
    // case.
    if (auto typeface = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size)))
        return juce::Font(typeface);

    return {};
}
} // namespace vamel
