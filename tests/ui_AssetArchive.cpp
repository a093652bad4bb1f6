/*
 * Checks the asset archive reader, and the image, font and data-folder helpers around it, against
 * archive files assembled byte by byte. A typical test builds a block with ArchiveBuilder,
 * sometimes patches its header or directory fields, writes it into the fixture's temporary folder,
 * opens an RMAssetArchive on it and compares what comes back. Lookups are judged by pointer, by
 * reported size and by the number of cached entries, since a found entry stays cached until it is
 * released. Small PNG helpers damage a picture in chosen places while keeping its checksums right.
 * The folder tests change the process environment, so they depend on the fixture and a scoped
 * guard putting the variable back.
 */
#include "ui/framework/RMAssetArchive.h"

#include "support/ArchiveBuilder.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vamel
{
namespace
{
using testing::ArchiveBuilder;

// Null becomes an empty string, so through this helper a missing entry and a present entry of no
// bytes look alike. Tests that must tell them apart check the pointer from getData instead.
std::string textOf(const void* data, int size)
{
    return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// The entry's bytes as text; empty when it is missing.
std::string entryText(RMAssetArchive& archive, const char* name)
{
    // The lookup leaves the entry cached in the archive, so calling this also changes what
    // getNumCachedEntries and isCached report afterwards.
    int size = 0;
    const auto* data = archive.getData(name, size);
    return textOf(data, size);
}

// Overwrites bytes of a file in place, without changing its length.
void overwriteInPlace(const juce::File& file, std::int64_t position, const std::string& bytes)
{
    // Opening for both input and output is what keeps the existing contents; output alone would
    // truncate the file. The file must already exist. The stream closes at the end of the
    // function, so the new bytes are written out before the caller reads the archive again.
    std::fstream stream(file.getFullPathName().toStdString(), std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(position);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The CRC-32 that PNG uses, computed bit by bit in its reflected form. The register starts as all
// ones and is inverted at the end, so empty input gives 0xffffffff ^ 0xffffffff = 0.
std::uint32_t crc32Of(const std::uint8_t* data, size_t size)
{
    std::uint32_t crc = 0xffffffffu;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        // The subtraction makes a mask from the lowest bit: 0 - 1 wraps to 0xffffffff and lets the
        // polynomial through, 0 - 0 stays 0 and leaves only the shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return crc ^ 0xffffffffu;
}

// PNG stores its integers with the high byte first, the reverse of readWord's order in the preset
// helpers. The caller must leave four bytes from position inside the block, as nothing here checks
// it.
std::uint32_t getBigEndian(const juce::MemoryBlock& block, size_t position)
{
    const auto* bytes = static_cast<const std::uint8_t*>(block.getData()) + position;
    return (std::uint32_t { bytes[0] } << 24) | (std::uint32_t { bytes[1] } << 16) | (std::uint32_t { bytes[2] } << 8) |
           bytes[3];
}

// Writes four bytes over existing ones and never grows the block. The shifts run 24, 16, 8, 0, so
// 100000 (0x000186A0) is stored as 00 01 86 A0.
void putBigEndian(juce::MemoryBlock& block, size_t position, std::uint32_t value)
{
    auto* bytes = static_cast<std::uint8_t*>(block.getData()) + position;

    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Recomputes the CRC of the chunk whose type starts at typePosition.
void fixChunkCrc(juce::MemoryBlock& png, size_t typePosition, size_t dataLength)
{
    const auto* bytes = static_cast<const std::uint8_t*>(png.getData());
    // A PNG chunk is length, type, data, CRC, and the CRC covers type and data but not the length.
    // For the header chunk, with its type at 12 and 13 data bytes, that means 17 bytes from 12 to
    // 28, with the result stored at 29.
    putBigEndian(png, typePosition + 4 + dataLength, crc32Of(bytes + typePosition, 4 + dataLength));
}

// Returns the position of the chunk's type field, not of its length, which lies four bytes
// earlier. Zero means not found and cannot be a real hit, because the search starts at 8, behind
// the PNG signature.
size_t findChunk(const juce::MemoryBlock& png, const char* type)
{
    const auto* bytes = static_cast<const char*>(png.getData());

    // Tries every byte position instead of stepping from chunk to chunk by length, and returns the
    // first match. The bound i + 4 keeps the comparison inside the block.
    for (size_t i = 8; i + 4 <= png.getSize(); ++i)
        if (std::memcmp(bytes + i, type, 4) == 0)
            return i;

    return 0;
}

// Gives each test a running JUCE and a data folder of its own. Archives are locals of the test
// bodies, so they are destroyed before the folder they read from is deleted.
class AssetArchiveTest : public ::testing::Test
{
protected:
    // With the default name every call in a test uses the same path, which lets the loops below
    // put one variant after another in the same place. A test that needs two archives at once must
    // pass different names.
    juce::File archiveFile(const juce::MemoryBlock& bytes, const juce::String& name = "Assets.rma")
    {
        return ArchiveBuilder::write(data.file(name), bytes);
    }

    // Declared first so that it is constructed before the folder and destroyed after it; images,
    // fonts and typefaces in the tests need JUCE initialised.
    juce::ScopedJuceInitialiser_GUI juce;
    // Also points the data folder variable at the temporary folder, which the findInDataFolder and
    // getProductDataFolder tests rely on.
    testing::TempDataFolder data;
};

//==============================================================================
TEST_F(AssetArchiveTest, ArchiveWithNoEntriesFindsNothing)
{
    RMAssetArchive archive(archiveFile(ArchiveBuilder().build()));

    // Starts at a non-zero value so that the check for 0 proves a failed lookup writes the size
    // and does not merely leave it alone. Later tests do the same with 3, 5 and 9.
    int size = 7;
    EXPECT_EQ(archive.getData("led_green.png", size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(archive.getNumEntries(), 0);
    EXPECT_EQ(archive.getNumCachedEntries(), 0);
}

TEST_F(AssetArchiveTest, ReturnsTheBytesOfTheExactlyNamedEntry)
{
    // With the payloads stored in the opposite order to the directory, an entry's bytes can be
    // found only through its own offset, not by adding up the sizes before it.
    for (const bool reversed : { false, true })
    {
        SCOPED_TRACE(reversed ? "payloads in reverse order" : "payloads in directory order");
        RMAssetArchive archive(archiveFile(ArchiveBuilder()
                                               .add("led_green.png", "green bytes")
                                               .add("fonts/overpass-regular.ttf", "font bytes!")
                                               .add("empty.bin", "")
                                               .reversePayloads(reversed)
                                               .build()));
        int size = 0;
        EXPECT_EQ(entryText(archive, "led_green.png"), "green bytes");
        EXPECT_EQ(entryText(archive, "fonts/overpass-regular.ttf"), "font bytes!");

        // A present entry of no bytes is not a missing one.
        EXPECT_NE(archive.getData("empty.bin", size), nullptr);
        EXPECT_EQ(size, 0);

        // Near misses: other case, no extension, a trailing space, an empty name and a bare folder
        // prefix. Each must fail, as names are compared whole and exactly.
        for (const char* other : { "LED_GREEN.PNG", "led_green", "led_green.png ", "", "fonts" })
        {
            size = 5;
            EXPECT_EQ(archive.getData(other, size), nullptr) << other;
            EXPECT_EQ(size, 0) << other;
        }

        // The three entries that were found, the empty one included. The five failed lookups must
        // add nothing.
        EXPECT_EQ(archive.getNumCachedEntries(), 3);
    }
}

TEST_F(AssetArchiveTest, FirstOfTwoEntriesWithOneNameWins)
{
    RMAssetArchive archive(archiveFile(ArchiveBuilder().add("twice.png", "first").add("twice.png", "second").build()));

    EXPECT_EQ(entryText(archive, "twice.png"), "first");
}

TEST_F(AssetArchiveTest, CachesEntryBytesUntilReleased)
{
    // Both payloads and the later replacement are four bytes long, so the overwrite changes
    // contents while every offset and size in the directory stays true.
    const auto file = archiveFile(ArchiveBuilder().add("a.png", "old!").add("b.png", "keep").build());
    RMAssetArchive archive(file);

    int size = 0;
    const auto* first = archive.getData("a.png", size);
    ASSERT_NE(first, nullptr);

    // The file changes below the archive: a cached entry does not read it again.
    const auto payload = ArchiveBuilder::directorySize(2);
    overwriteInPlace(file, payload, "new!");

    // The same pointer as before shows that the bytes came from the cache, and that pointers
    // handed out earlier stay valid while the entry is cached.
    EXPECT_EQ(archive.getData("a.png", size), first);
    EXPECT_EQ(textOf(first, size), "old!");
    EXPECT_TRUE(archive.isCached("a.png"));

    // The pointer in first must not be used after this. Reading "new!" below also proves that the
    // overwrite hit the right bytes, without which the cache checks above would pass for no
    // reason.
    archive.release("a.png");
    EXPECT_FALSE(archive.isCached("a.png"));
    EXPECT_EQ(entryText(archive, "a.png"), "new!");
}

TEST_F(AssetArchiveTest, ReleaseOfAnUnreadNameChangesNothing)
{
    RMAssetArchive archive(archiveFile(ArchiveBuilder().add("a.png", "aaaa").build()));

    int size = 0;
    const auto* data = archive.getData("a.png", size);
    // An unknown name, an empty one and a null pointer are all accepted. None may drop another
    // entry, so the pointer from before must still be the one returned.
    archive.release("never-read.png");
    archive.release("");
    archive.release(nullptr);

    EXPECT_EQ(archive.getNumCachedEntries(), 1);
    EXPECT_EQ(archive.getData("a.png", size), data);
    EXPECT_EQ(textOf(data, size), "aaaa");
}

TEST_F(AssetArchiveTest, NameOf63CharactersIsFoundAndAnUnterminatedNameNever)
{
    // The name field holds 64 bytes, so 63 characters plus the terminator is the longest name that
    // can match.
    const std::string name63(63, 'n');
    const std::string name64(64, 'u');
    RMAssetArchive archive(
        archiveFile(ArchiveBuilder().add(name63, "sixty-three").add(name64, "unterminated").build()));

    int size = 0;
    EXPECT_EQ(entryText(archive, name63.c_str()), "sixty-three");

    // The stored 64 bytes have no terminator: neither the full name nor any prefix matches.
    EXPECT_EQ(archive.getData(name64.c_str(), size), nullptr);
    EXPECT_EQ(archive.getData(std::string(63, 'u').c_str(), size), nullptr);
    EXPECT_EQ(archive.getData((name64 + "u").c_str(), size), nullptr);
    // Only the 63-character entry was cached; the three failed lookups left nothing behind.
    EXPECT_EQ(archive.getNumCachedEntries(), 1);
}

TEST_F(AssetArchiveTest, WrongMagicYieldsNoEntriesEvenWithAValidDirectory)
{
    // Built once and patched on each pass: only the first four bytes change, so a wrong magic is
    // the only reason for finding nothing.
    auto bytes = ArchiveBuilder().add("a.png", "aaaa").build();

    for (const std::uint32_t magic : { 0x72616D72u /* "rmar" on disk */, 0u, 0xffffffffu })
    {
        ArchiveBuilder::setUInt32(bytes, 0, magic);
        RMAssetArchive archive(archiveFile(bytes));

        int size = 0;
        EXPECT_EQ(archive.getData("a.png", size), nullptr);
        EXPECT_EQ(archive.getNumEntries(), 0);
    }
}

TEST_F(AssetArchiveTest, MissingOrUnreadableFileYieldsNoEntries)
{
    data.makeFolder("folder.rma");

    // An empty path, a path with nothing there, and a folder that carries an archive's name.
    // Construction must succeed for all three and leave an archive without entries.
    for (const auto& file : { juce::File(), data.file("missing.rma"), data.file("folder.rma") })
    {
        RMAssetArchive archive(file);

        int size = 3;
        EXPECT_EQ(archive.getData("a.png", size), nullptr) << file.getFullPathName();
        EXPECT_EQ(size, 0);
    }
}

TEST_F(AssetArchiveTest, ArchiveTruncatedAtEveryLengthReadsNothingOutsideTheFile)
{
    const auto full = ArchiveBuilder().add("one.png", "1111").add("two.png", "22222222").build();
    const auto directory = ArchiveBuilder::directorySize(2);
    // The payloads follow the directory in the order they were added, four bytes and then eight.
    // The assertion on the full size confirms this layout before the loop depends on it.
    const auto endOfOne = directory + 4;
    const auto endOfTwo = endOfOne + 8;
    ASSERT_EQ(static_cast<std::int64_t>(full.getSize()), endOfTwo);

    // Runs from an empty file up to and including the whole one, so the last pass is also the
    // positive case.
    for (size_t length = 0; length <= full.getSize(); ++length)
    {
        SCOPED_TRACE(length);
        RMAssetArchive archive(archiveFile(ArchiveBuilder::truncated(full, length)));
        const auto len = static_cast<std::int64_t>(length);

        const auto one = entryText(archive, "one.png");
        const auto two = entryText(archive, "two.png");

        // The directory counts in full or not at all, while each payload is judged by itself. At
        // directory + 11 bytes both entries are listed and "one.png" is readable, but "two.png"
        // has 7 of its 8 bytes and must be missing, not returned short.
        EXPECT_EQ(archive.getNumEntries(), len >= directory ? 2 : 0);
        EXPECT_EQ(one, len >= endOfOne ? "1111" : "");
        EXPECT_EQ(two, len >= endOfTwo ? "22222222" : "");
    }
}

TEST_F(AssetArchiveTest, CraftedEntryCountsYieldNoEntries)
{
    const auto good = ArchiveBuilder().add("a.png", "aaaa").add("b.png", "bbbb").build();

    // -1 and the huge counts would wrap a 32-bit directory length (72 x 0x38E38E39 is 8 modulo 2^32);
    // 3 asks for more directory than the file holds.
    for (const std::int32_t count :
         { -1, 0x40000000, 0x38E38E39, 0x7fffffff, static_cast<std::int32_t>(0x80000000u), 3 })
    {
        SCOPED_TRACE(count);
        auto bytes = good;
        // Only the count at position 4 changes; both entries and their payloads stay intact. In 32
        // bits 0x40000000 x 72 comes to 0, so a wrapped length would seem to fit the file and
        // "a.png" would be found.
        ArchiveBuilder::setInt32(bytes, 4, count);
        RMAssetArchive archive(archiveFile(bytes));

        int size = 0;
        EXPECT_EQ(archive.getNumEntries(), 0);
        EXPECT_EQ(archive.getData("a.png", size), nullptr);
        EXPECT_EQ(archive.getData("b.png", size), nullptr);
        EXPECT_EQ(archive.getData("", size), nullptr);
    }
}

TEST_F(AssetArchiveTest, EntryWhoseBytesLieOutsideTheFileIsMissing)
{
    struct Case
    {
        const char* what;
        std::int32_t offset;
        std::int32_t size;
    };

    const auto good = ArchiveBuilder().add("bad.png", "xxxx").add("good.png", "gggg").build();
    const auto length = static_cast<std::int32_t>(good.getSize());

    // Each row is wrong by a different route. The size row ends at length - 4 + 5, one byte past
    // the end. In the wrapping row 0x7fffffff + 0x7fffffff is 0xfffffffe, which is -2 as a signed
    // 32-bit number and would pass a plain "end <= length" check.
    const Case cases[] = {
        { "offset past the end", length + 1, 4 },
        { "offset at the end with bytes", length, 1 },
        { "size past the end", length - 4, 5 },
        { "huge size", 0, 0x7fffffff },
        { "offset and size that wrap 32 bits", 0x7fffffff, 0x7fffffff },
        { "negative offset", -1, 4 },
        { "negative size", 0, -4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        // Only the first of the two directory entries is altered, so "good.png" must stay readable
        // beside it.
        ArchiveBuilder::setInt32(bytes, ArchiveBuilder::offsetPosition(2, 0), c.offset);
        ArchiveBuilder::setInt32(bytes, ArchiveBuilder::sizePosition(2, 0), c.size);
        RMAssetArchive archive(archiveFile(bytes));

        int size = 9;
        EXPECT_EQ(archive.getData("bad.png", size), nullptr);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(entryText(archive, "good.png"), "gggg");
        EXPECT_FALSE(archive.isCached("bad.png"));
    }

    // The last byte of the file is still inside it.
    auto bytes = good;
    // Offset length - 1 with size 1 ends exactly at length, the largest end allowed. The byte
    // there is the last "g" of good.png's payload.
    ArchiveBuilder::setInt32(bytes, ArchiveBuilder::offsetPosition(2, 0), length - 1);
    ArchiveBuilder::setInt32(bytes, ArchiveBuilder::sizePosition(2, 0), 1);
    RMAssetArchive archive(archiveFile(bytes));
    EXPECT_EQ(entryText(archive, "bad.png"), "g");
}

TEST_F(AssetArchiveTest, EntryOutsideTheFileLeavesTheNextOfItsNameFound)
{
    auto bytes = ArchiveBuilder().add("twice.png", "first").add("twice.png", "second").build();
    // A size of 1 MiB reaches far beyond this small file. The search must go on past the unusable
    // entry, whereas two usable entries of one name give the first.
    ArchiveBuilder::setInt32(bytes, ArchiveBuilder::sizePosition(2, 0), 1 << 20);
    RMAssetArchive archive(archiveFile(bytes));

    EXPECT_EQ(entryText(archive, "twice.png"), "second");
}

//==============================================================================
TEST_F(AssetArchiveTest, ImageIsDecodedAndNotKept)
{
    RMAssetArchive archive(
        archiveFile(ArchiveBuilder().add("led_green.png", testing::makePng(40, 30, juce::Colour(0xff10c020))).build()));

    const auto image = loadArchiveImage(archive, "led_green.png");
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 40);
    EXPECT_EQ(image.getHeight(), 30);
    // The pixel in the far corner, so the whole picture must have been decoded, with its channels
    // in the right order.
    EXPECT_EQ(image.getPixelAt(39, 29).getARGB(), 0xff10c020u);
    // The encoded bytes are released once the picture is decoded, unlike a font's, which stay
    // cached.
    EXPECT_EQ(archive.getNumCachedEntries(), 0);

    EXPECT_FALSE(loadArchiveImage(archive, "led_red.png").isValid());
    EXPECT_EQ(archive.getNumCachedEntries(), 0);
}

TEST_F(AssetArchiveTest, BadImageEntriesGiveANullImageWithoutCrashing)
{
    const auto png = testing::makePng(24, 16, juce::Colour(0x80ff0000));
    // Position of the image data chunk's type; the damage below is measured from it, so a PNG
    // without one has to stop the test here.
    const auto idat = findChunk(png, "IDAT");
    ASSERT_GT(idat, 0u);

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;
    cases.emplace_back("text", juce::MemoryBlock("not a picture at all", 20));
    cases.emplace_back("four bytes of signature", juce::MemoryBlock(png.getData(), 4));
    cases.emplace_back("jpeg signature then garbage", juce::MemoryBlock("\xff\xd8\xff\xe0garbage garbage garbage", 27));
    cases.emplace_back("gif signature then garbage", juce::MemoryBlock("GIF89a garbage garbage", 22));

    // Cuts at 5, 8, 11 and so on, which covers ends within the signature, the header, the image
    // data and the chunks' own fields.
    for (size_t length = 5; length < png.getSize(); length += 3)
        cases.emplace_back("png cut at " + std::to_string(length), juce::MemoryBlock(png.getData(), length));

    {
        auto bad = png;
        // The chunk type takes four bytes and the zlib header two, so idat + 6 is the first byte
        // of compressed data.
        static_cast<char*>(bad.getData())[idat + 6] ^= 0x5a;
        cases.emplace_back("image data with a wrong checksum", bad);
        // The case above stored its own copy, so repairing the checksum here does not alter it.
        // With the CRC right again the damage gets past the chunk check and reaches the inflate
        // step. The data length is read from the four bytes before the type.
        fixChunkCrc(bad, idat, getBigEndian(png, idat - 4));
        cases.emplace_back("image data that does not inflate", bad);
    }
    {
        // 100000 x 100000 pixels: a valid header whose image no one could allocate.
        auto huge = png;
        // The header chunk comes first in a PNG: its type is at 12, the width at 16 and the height
        // at 20. The CRC is then recomputed so that the dimensions, not a checksum error, decide
        // the result.
        putBigEndian(huge, 16, 100000);
        putBigEndian(huge, 20, 100000);
        fixChunkCrc(huge, 12, 13);
        cases.emplace_back("huge dimensions", huge);
    }
    {
        auto zeroWidth = png;
        putBigEndian(zeroWidth, 16, 0);
        fixChunkCrc(zeroWidth, 12, 13);
        cases.emplace_back("zero width", zeroWidth);
    }
    {
        // Only PNG reaches the decoders: a sound JPEG is refused as well.
        juce::Image picture(juce::Image::RGB, 8, 8, true);
        juce::MemoryOutputStream jpeg;
        juce::JPEGImageFormat().writeImageToStream(picture, jpeg);
        cases.emplace_back("jpeg", jpeg.getMemoryBlock());
    }

    ArchiveBuilder builder;
    // Case i is stored as "bad<i>.png", and the loop after opening uses the same numbering to
    // report a failure by its description.
    for (size_t i = 0; i < cases.size(); ++i)
        builder.add("bad" + std::to_string(i) + ".png", cases[i].second);

    // The undamaged picture sits in the same archive and is loaded last, which shows that the
    // failures before it came from the entries and left the archive working.
    builder.add("good.png", png);
    RMAssetArchive archive(archiveFile(builder.build()));

    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(loadArchiveImage(archive, "bad" + std::to_string(i) + ".png").isValid()) << cases[i].first;

    EXPECT_EQ(archive.getNumCachedEntries(), 0);
    EXPECT_TRUE(loadArchiveImage(archive, "good.png").isValid());
}

//==============================================================================
TEST_F(AssetArchiveTest, FontIsReadOnceAndEveryCopyWorks)
{
    const auto font = testing::systemFontData();
    ASSERT_GT(font.getSize(), 0u) << "needs Debian's fonts-dejavu-core";

    const auto file = archiveFile(ArchiveBuilder().add("fonts/overpass-regular.ttf", font).build());
    RMAssetArchive archive(file);

    const auto first = loadArchiveFont(archive, "fonts/overpass-regular.ttf");
    // The bytes must stay cached after loading, since the next step ruins the file they came from.
    EXPECT_TRUE(archive.isCached("fonts/overpass-regular.ttf"));

    // Spoil the file: the second font comes from the cached bytes.
    overwriteInPlace(file, ArchiveBuilder::directorySize(1), std::string(64, '\0'));
    auto second = loadArchiveFont(archive, "fonts/overpass-regular.ttf");

    for (const juce::Font* f : std::initializer_list<const juce::Font*> { &first, &second })
    {
        EXPECT_EQ(f->getTypefacePtr()->getName(), "DejaVu Sans");
        EXPECT_GT(f->getStringWidthFloat("DECAY"), 0.0f);
    }

    // Callers set the height they need afterwards.
    second.setHeight(24.0f);
    EXPECT_FLOAT_EQ(second.getHeight(), 24.0f);
    // The first font keeps the default height although the second was resized, so fonts loaded
    // from one entry do not share their size.
    EXPECT_FLOAT_EQ(first.getHeight(), juce::Font().getHeight());
    EXPECT_GT(second.getStringWidthFloat("DECAY"), first.getStringWidthFloat("DECAY"));
}

TEST_F(AssetArchiveTest, MissingOrBadFontGivesTheDefaultFontWithoutCrashing)
{
    const auto font = testing::systemFontData();
    ASSERT_GT(font.getSize(), 0u) << "needs Debian's fonts-dejavu-core";

    auto noTables = font;
    // A TrueType file starts with a 12-byte header followed by 16-byte table records. Filling 256
    // bytes from 12 ruins 16 records but keeps the header, so the data still begins like a font.
    std::memset(static_cast<char*>(noTables.getData()) + 12, 0xee, 256);

    const std::vector<std::pair<std::string, juce::MemoryBlock>> cases = {
        { "text", juce::MemoryBlock("definitely not a font", 21) },
        { "zeros", juce::MemoryBlock(4096, true) },
        { "font cut short", juce::MemoryBlock(font.getData(), 1000) },
        { "font with its table directory spoilt", noTables },
        { "a png", testing::makePng(4, 4, juce::Colours::red) },
    };

    ArchiveBuilder builder;
    for (size_t i = 0; i < cases.size(); ++i)
        builder.add("fonts/bad" + std::to_string(i) + ".ttf", cases[i].second);

    RMAssetArchive archive(archiveFile(builder.build()));
    // The expected fallback is asked of JUCE at run time, as the default typeface depends on the
    // machine.
    const auto defaultName = juce::Font().getTypefaceName();

    for (size_t i = 0; i < cases.size(); ++i)
    {
        auto result = loadArchiveFont(archive, "fonts/bad" + std::to_string(i) + ".ttf");
        EXPECT_EQ(result.getTypefaceName(), defaultName) << cases[i].first;
        // The fallback must be an ordinary usable font, because callers set a height without
        // checking whether loading worked.
        result.setHeight(30.0f);
        EXPECT_FLOAT_EQ(result.getHeight(), 30.0f);
    }

    EXPECT_EQ(loadArchiveFont(archive, "fonts/missing.ttf").getTypefaceName(), defaultName);
}

// A fuzzed archive, kept as a seed of the asset-archive fuzzer: FreeType opens its font, whose one
// glyph reaches over 2,000 pixels above the baseline at 18 pixels. Drawn clipped, the last line of
// the glyph's edge table is full, and JUCE's clipping copies it into the spare line with one int
// too many, so that the two overlap (tests/asan.supp says why the sanitizer run leaves that copy
// alone; without it ASan stops this test there). The clipped text must still match the same text
// drawn where its glyphs fit whole.
TEST_F(AssetArchiveTest, FuzzedFontWithATallGlyphDrawsClippedAsItDrawsWhole)
{
    const auto seed = juce::File(VAMEL_FUZZ_SEEDS_DIR).getChildFile("asset-archive/tall-glyph-full-last-row.rma");
    ASSERT_TRUE(seed.existsAsFile()) << seed.getFullPathName();
    RMAssetArchive archive(seed);
    ASSERT_EQ(archive.getNumEntries(), 4);

    const auto font = loadArchiveFont(archive, "tiny.ttf").withHeight(18.0f);
    // Makes sure the archive's own font was loaded. Had the default been used instead, both
    // drawings would match and the test would prove nothing.
    ASSERT_EQ(font.getTypefaceName(), juce::String("Tjny"));
    const juce::String text("Vamel Ag 0123");
    ASSERT_GT(font.getStringWidthFloat(text), 600.0f);

    // Draws on a fresh transparent canvas each time, always from x = 1, so the two pictures differ
    // only in canvas size and baseline.
    const auto draw = [&](int width, int height, int baseline)
    {
        juce::Image canvas(juce::Image::ARGB, width, height, true);
        juce::Graphics g(canvas);
        g.setColour(juce::Colours::black);
        g.setFont(font);
        g.drawSingleLineText(text, 1, baseline);
        return canvas;
    };

    // As the fuzzer draws it, and on a canvas that holds every glyph whole.
    const auto clipped = draw(48, 24, 18);
    // Moves the baseline from 18 to 2318 on a canvas 2400 high, leaving room above for the tall
    // glyph. Row y of the clipped picture then corresponds to row y + 2300 of the whole one.
    const int lift = 2300;
    const auto whole = draw(640, 2400, 18 + lift);

    int inked = 0, differing = 0;
    for (int y = 0; y < clipped.getHeight(); ++y)
        for (int x = 0; x < clipped.getWidth(); ++x)
        {
            inked += clipped.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
            differing += clipped.getPixelAt(x, y) != whole.getPixelAt(x, y + lift) ? 1 : 0;
        }

    // More than half of the 48 x 24 pixels, so over 576, must carry ink; otherwise two blank
    // pictures would count as equal.
    EXPECT_GT(inked, clipped.getWidth() * clipped.getHeight() / 2);
    EXPECT_EQ(differing, 0);
}

//==============================================================================
// Restores an environment variable when it goes.
class ScopedEnvironment
{
public:
    // Keeps the name as a pointer, so the string must outlive the object. The value is copied,
    // because the text getenv returns may change once the variable is set again.
    explicit ScopedEnvironment(const char* nameToUse) : name(nameToUse)
    {
        if (const char* old = std::getenv(name))
        {
            hadValue = true;
            previous = old;
        }
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            ::setenv(name, previous.c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    const char* name;
    // Tells a variable that was unset from one set to an empty string, so that each is restored as
    // it was.
    bool hadValue = false;
    std::string previous;
};

TEST_F(AssetArchiveTest, ProductDataFolderIsRudmarsenProductBelowTheCommonFolder)
{
    // While the variable is set, its folder is the product folder itself, with no subfolders
    // added.
    EXPECT_EQ(getProductDataFolder("Vamel"), data.root());

    // Goes at the end of the test body, before the fixture's folder object does, so the variable
    // steps back through both saved values in the right order.
    ScopedEnvironment restore(platform::dataFolderVariable);
    ::unsetenv(platform::dataFolderVariable);

    const auto common = juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);
    EXPECT_EQ(getProductDataFolder("Vamel"), common.getChildFile("Rudmarsen").getChildFile("Vamel"));
    EXPECT_EQ(getProductDataFolder("Other"), common.getChildFile("Rudmarsen").getChildFile("Other"));
    EXPECT_EQ(getProductDataFolder("Vamel"), platform::getCommonDataFolder());

    // Names that are empty, climb or split the path, or stand for the home folder give an empty
    // File instead of a folder somewhere else.
    for (const char* notAName : { "", ".", "..", "a/b", "~", "..\\x" })
        EXPECT_EQ(getProductDataFolder(notAName), juce::File()) << notAName;
}

TEST_F(AssetArchiveTest, FindsOnlyWhatExistsBelowTheDataFolder)
{
    data.makeFolder("appdata");
    // Must run before the archive is written below: the folder exists but the file does not yet.
    // The next lines show that a folder counts as found and that an empty path means the data
    // folder itself.
    EXPECT_EQ(findInDataFolder("Vamel", "appdata/Assets.rma"), juce::File());
    EXPECT_EQ(findInDataFolder("Vamel", "appdata"), data.file("appdata"));
    EXPECT_EQ(findInDataFolder("Vamel", ""), data.root());

    const auto archive =
        ArchiveBuilder::write(data.file("appdata/Assets.rma"), ArchiveBuilder().add("a.png", "a").build());
    EXPECT_EQ(findInDataFolder("Vamel", "appdata/Assets.rma"), archive);
    EXPECT_EQ(findInDataFolder("Vamel", "appdata//Assets.rma"), archive);
    EXPECT_EQ(findInDataFolder("Vamel", "appdata/assets.rma"), juce::File());

    // Nothing outside the data folder, however the path is written.
    data.makeFolder("inner");
    // From here the data folder is "inner", one level below root(), so "../appdata/Assets.rma"
    // names a file that really exists. An empty result for it therefore means the path was
    // refused, not that nothing was there.
    ScopedEnvironment restore(platform::dataFolderVariable);
    ::setenv(platform::dataFolderVariable, data.file("inner").getFullPathName().toRawUTF8(), 1);

    for (const char* escape : { "..", "../appdata/Assets.rma", "~", "~/", "/etc/passwd" })
        EXPECT_NE(findInDataFolder("Vamel", escape), data.root()) << escape;

    EXPECT_EQ(findInDataFolder("Vamel", "../appdata/Assets.rma"), juce::File());
    EXPECT_EQ(findInDataFolder("Vamel", "~"), juce::File());
    EXPECT_EQ(findInDataFolder("Vamel", "/etc/passwd"), juce::File());

    // A data folder that does not exist.
    ::setenv(platform::dataFolderVariable, data.file("missing").getFullPathName().toRawUTF8(), 1);
    // Even the empty path finds nothing now, as the data folder itself has to exist.
    EXPECT_EQ(findInDataFolder("Vamel", ""), juce::File());
    EXPECT_EQ(findInDataFolder("Vamel", "appdata/Assets.rma"), juce::File());
}

TEST_F(AssetArchiveTest, ArchiveFoundInTheDataFolderOpens)
{
    ArchiveBuilder::write(data.file("appdata/Assets.rma"), ArchiveBuilder().add("scale9_panel.png", "panel").build());
    // Runs the two steps together: the File found by the folder lookup goes straight to the
    // archive. An empty File from a failed lookup would give an archive without entries.
    RMAssetArchive archive(findInDataFolder("Vamel", "appdata/Assets.rma"));

    EXPECT_EQ(entryText(archive, "scale9_panel.png"), "panel");
}
} // namespace
} // namespace vamel
