/*
 * Feeds byte blocks to the store's validator and compares what comes back with the payload cut out
 * of the same bytes. The acceptance rule is stated twice, once as a table of hand-made blocks and
 * once as a small oracle that judges random input in memory and on disk. The 16-byte header is
 * also checked from both sides, as the store writes it and as its own type writes and reads it.
 * The fixture pairs a temporary data folder with a store that takes headerless blocks of exactly
 * 36 bytes.
 */
#include "presets/PresetFileHeader.h"
#include "presets/PresetStore.h"
#include "support/PresetTestFiles.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace vamel
{
namespace
{
using testing::appendWord;
using testing::makePayload;
using testing::makePresetFile;
using testing::readWord;
using testing::withHeader;

// The word as read in little-endian order, so in the file the bytes run 6D 64 75 52, which is
// "mduR". The product code below works the same way and appears as "lmaV".
constexpr std::uint32_t rudm = 0x5275646D;
constexpr std::uint32_t vaml = 0x56616D6C;

// The default fill of 0x11 keeps the first four bytes from matching the manufacturer code, so
// blocks made here are judged as headerless.
juce::MemoryBlock bytesOfSize(size_t size, unsigned char value = 0x11)
{
    juce::MemoryBlock block(size);
    block.fillWith(value);
    return block;
}

// Copies the range without checking it, so start plus length must not exceed the block's size.
juce::MemoryBlock slice(const juce::MemoryBlock& block, size_t start, size_t length)
{
    return juce::MemoryBlock(static_cast<const char*>(block.getData()) + start, length);
}

class PresetFileFormatTest : public ::testing::Test
{
protected:
    // Declared before the store, so the folder exists when the store is constructed and is removed
    // after the store is gone.
    testing::TempDataFolder data;
    PresetStore store { "vamelpreset", 36, "group.rudmarsen.vamel", "Factory Presets", "User Presets" };
};

struct AcceptanceCase
{
    const char* what;
    juce::MemoryBlock bytes;
    bool valid;
    size_t payloadOffset; // where the expected payload starts in bytes
};

TEST_F(PresetFileFormatTest, AcceptanceRuleTableWithLegacySize36)
{
    const auto file = makePresetFile({ 0.1f, 0.2f, 0.3f });
    // The size word inside still says 60 while the block now holds 61 bytes, so the two no longer
    // agree.
    auto longer = file;
    longer.append("x", 1);
    auto mduRHeaderless = bytesOfSize(36);
    // With this code in front the block counts as one with a header, and the legacy size of 36 no
    // longer helps it. Its product code and size word are still 0x11 filler, so it is refused.
    mduRHeaderless.copyFrom("mduR", 0, 4);

    // In rows built with withHeader the second argument is the total size claimed in the header,
    // 16 more than the payload when it is truthful. One payload byte with a claim of 17 is
    // therefore the shortest block with a header that passes. The offset matters in valid rows
    // alone: 16 after a header, 0 for a headerless block.
    const std::vector<AcceptanceCase> cases = {
        { "60-byte file with total size 60", file, true, 16 },
        { "61 bytes claiming 60", longer, false, 0 },
        { "59 bytes claiming 60", slice(file, 0, 59), false, 0 },
        { "header alone, total size 16", withHeader({}, 16), false, 0 },
        { "header and one payload byte", withHeader(bytesOfSize(1), 17), true, 16 },
        { "36-byte headerless file", bytesOfSize(36), true, 0 },
        { "44-byte headerless payload", bytesOfSize(44), false, 0 },
        { "35-byte headerless file", bytesOfSize(35), false, 0 },
        { "3 bytes", bytesOfSize(3), false, 0 },
        { "empty", {}, false, 0 },
        { "other product code", withHeader(makePayload(), 60, 0x41424344), false, 0 },
        { "format word 0", withHeader(makePayload(), 60, vaml, 0), true, 16 },
        { "format word all ones", withHeader(makePayload(), 60, vaml, 0xffffffff), true, 16 },
        { "36 headerless bytes starting with mduR", mduRHeaderless, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto result = store.validatePresetData(c.bytes.getData(), static_cast<int>(c.bytes.getSize()));
        // An ASSERT rather than an EXPECT, because a wrongly refused block would otherwise be
        // dereferenced as null below.
        ASSERT_EQ(result != nullptr, c.valid);
        if (c.valid)
        {
            EXPECT_EQ(*result, slice(c.bytes, c.payloadOffset, c.bytes.getSize() - c.payloadOffset));
        }
    }
}

TEST_F(PresetFileFormatTest, ManufacturerCodeWithSixteenBytesOrFewerIsRejected)
{
    // Each block is allocated at its exact size, so a read past the end shows under the sanitizer.
    for (size_t size = 4; size <= 16; ++size)
    {
        SCOPED_TRACE(size);
        std::vector<unsigned char> bytes(size, 0);
        std::memcpy(bytes.data(), "mduR", 4);
        // Each further field is written once the block is long enough to hold it, so every size
        // carries as much of a correct header as fits.
        if (size >= 8)
            std::memcpy(bytes.data() + 4, "lmaV", 4);
        // The three bytes above this one stay zero, so at size 16 the word reads 16 and agrees
        // with the real length. That block is refused purely because no payload follows the
        // header.
        if (size >= 16)
            bytes[12] = static_cast<unsigned char>(size);
        EXPECT_EQ(store.validatePresetData(bytes.data(), static_cast<int>(size)), nullptr);
    }
}

TEST_F(PresetFileFormatTest, LegacySizeMinusOneAcceptsAnyHeaderlessBlockFromFourBytes)
{
    // A legacy size of -1 lifts the demand for one exact headerless length. The lower limit of
    // four bytes stays, as the 3-byte block below shows.
    PresetStore anySize("vamelpreset", -1, "group.rudmarsen.vamel", "Factory Presets", "User Presets");
    for (size_t size : { 4, 5, 36, 44, 1000 })
    {
        SCOPED_TRACE(size);
        const auto bytes = bytesOfSize(size);
        const auto result = anySize.validatePresetData(bytes.getData(), static_cast<int>(size));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(*result, bytes);
    }
    // The temporary block lives until the end of the full expression, so its pointer is valid
    // during the call.
    EXPECT_EQ(anySize.validatePresetData(bytesOfSize(3).getData(), 3), nullptr);

    // Headers are still judged as headers.
    const auto badLength = withHeader(makePayload(), 61);
    // The block is 60 bytes long but claims 61, and the -1 setting does not excuse that.
    EXPECT_EQ(anySize.validatePresetData(badLength.getData(), static_cast<int>(badLength.getSize())), nullptr);
}

TEST_F(PresetFileFormatTest, ValidateLeavesCallerBytesAndRefusesBadArguments)
{
    const auto file = makePresetFile();
    const auto copy = file;
    const auto result = store.validatePresetData(file.getData(), static_cast<int>(file.getSize()));
    ASSERT_NE(result, nullptr);
    // 60 bytes of file less 16 bytes of header.
    EXPECT_EQ(result->getSize(), 44u);
    EXPECT_EQ(file, copy);

    // 36 is a length that would pass for a headerless block, so the null pointer has to be caught
    // before any byte is read.
    EXPECT_EQ(store.validatePresetData(nullptr, 36), nullptr);
    EXPECT_EQ(store.validatePresetData(file.getData(), -1), nullptr);
    EXPECT_EQ(store.validatePresetData(nullptr, 0), nullptr);
}

TEST_F(PresetFileFormatTest, AddPresetHeaderPutsSixteenBytesInFront)
{
    // An empty payload still gets a header, whose size word counts the header itself: 0 + 16 = 16.
    // The validator would refuse such a block, since it wants at least one payload byte.
    juce::MemoryBlock empty;
    store.addPresetHeader(empty);
    ASSERT_EQ(empty.getSize(), 16u);
    EXPECT_EQ(readWord(empty, 12), 16u);

    const auto payload = makePayload({ 0.25f, 0.75f });
    auto block = payload;
    store.addPresetHeader(block);
    ASSERT_EQ(block.getSize(), 60u);

    // Written out byte by byte so that the order on disk is fixed independently of readWord. The
    // total of 60 has its lowest byte first, and the format word 0, 0, 0, 1 reads as 0x01000000.
    const unsigned char expected[16] = { 'm', 'd', 'u', 'R', 'l', 'm', 'a', 'V', 0, 0, 0, 1, 60, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(block.getData(), expected, sizeof(expected)), 0);
    EXPECT_EQ(slice(block, 16, 44), payload);

    // The header it writes passes the acceptance rule and gives back the payload.
    const auto result = store.validatePresetData(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*result, payload);
}

TEST(PresetFileHeaderTest, WritesAndReadsLittleEndianWords)
{
    // The caller supplies the format word and the payload size; the stored total is 44 + 16 = 60,
    // and both codes come from the header type itself.
    const auto header = PresetFileHeader::forPayload(0x01020304, 44);
    unsigned char bytes[PresetFileHeader::size];
    header.writeTo(bytes);

    juce::MemoryBlock block(bytes, sizeof(bytes));
    EXPECT_EQ(readWord(block, 0), rudm);
    EXPECT_EQ(readWord(block, 4), vaml);
    EXPECT_EQ(readWord(block, 8), 0x01020304u);
    EXPECT_EQ(readWord(block, 12), 60u);

    PresetFileHeader read;
    ASSERT_TRUE(PresetFileHeader::readFrom(bytes, sizeof(bytes), read));
    EXPECT_EQ(read.manufacturerCode, rudm);
    EXPECT_EQ(read.productCode, vaml);
    EXPECT_EQ(read.formatWord, 0x01020304u);
    EXPECT_EQ(read.totalSize, 60u);
    // One byte short of a whole header is enough for the read to report failure.
    EXPECT_FALSE(PresetFileHeader::readFrom(bytes, 15, read));
}

// The rule, restated as the oracle for random input.
bool oracleAccepts(const std::vector<unsigned char>& bytes, size_t& payloadOffset)
{
    // The offset has a meaning only when the result is true. Below four bytes it keeps the
    // caller's value, and for a refused longer block it is set all the same.
    const auto n = bytes.size();
    if (n < 4)
        return false;
    juce::MemoryBlock block(bytes.data(), n);
    if (readWord(block, 0) != rudm)
    {
        payloadOffset = 0;
        return n == 36;
    }
    payloadOffset = 16;
    // The length test comes first so that the reads at offsets 4 and 12 stay inside the block. A
    // 60-byte block needs a size word of exactly 60.
    return n > 16 && readWord(block, 4) == vaml && readWord(block, 12) == n;
}

TEST_F(PresetFileFormatTest, RandomAndTruncatedBlocksNeverReadPastTheirEnd)
{
    // The standard fixes the output of mt19937 for a given seed, and plain remainders are used on
    // it, so a failing input comes back on the next run.
    std::mt19937 random(20240611);
    const auto valid = makePresetFile({ 0.3f, 0.6f, 0.9f });
    const auto* validBytes = static_cast<const unsigned char*>(valid.getData());

    std::vector<std::vector<unsigned char>> inputs;
    // Takes every prefix from 0 to 60 bytes. Just the full one is valid; even the 36-byte prefix
    // fails, because it starts with the manufacturer code.
    for (size_t length = 0; length <= valid.getSize(); ++length)
        inputs.emplace_back(validBytes, validBytes + length);

    for (int i = 0; i < 4000; ++i)
    {
        std::vector<unsigned char> bytes(random() % 80);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());

        // Often give it a real header start, sometimes a length that matches.
        const auto kind = random() % 4;
        // The kinds build on each other: 0 stays random, 1 gets the manufacturer code, 2 adds the
        // product code and 3 adds a matching size word. The length tests keep each memcpy inside
        // the vector.
        if (kind >= 1 && bytes.size() >= 4)
            std::memcpy(bytes.data(), "mduR", 4);
        if (kind >= 2 && bytes.size() >= 8)
            std::memcpy(bytes.data() + 4, "lmaV", 4);
        if (kind == 3 && bytes.size() >= 16)
        {
            juce::MemoryBlock size;
            appendWord(size, static_cast<std::uint32_t>(bytes.size()));
            std::memcpy(bytes.data() + 12, size.getData(), 4);
        }
        inputs.push_back(std::move(bytes));
    }

    int accepted = 0;
    for (const auto& bytes : inputs)
    {
        // Exactly sized heap copies: the sanitizer build catches any over-read.
        auto exact = std::make_unique<unsigned char[]>(bytes.size() + (bytes.empty() ? 1 : 0));
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // a count of zero.
        if (! bytes.empty())
            std::memcpy(exact.get(), bytes.data(), bytes.size());

        size_t offset = 0;
        const bool expected = oracleAccepts(bytes, offset);
        const auto result =
            store.validatePresetData(bytes.empty() ? nullptr : exact.get(), static_cast<int>(bytes.size()));
        ASSERT_EQ(result != nullptr, expected) << "size " << bytes.size();
        if (result != nullptr)
        {
            ++accepted;
            ASSERT_EQ(result->getSize(), bytes.size() - offset);
            ASSERT_EQ(std::memcmp(result->getData(), bytes.data() + offset, result->getSize()), 0);
        }
    }
    // The generator reaches the accepting branch, not only rejections.
    EXPECT_GT(accepted, 20);
}

TEST_F(PresetFileFormatTest, RandomAndTruncatedFilesOnDiskAreListedOnlyWhenValid)
{
    std::mt19937 random(77);
    const auto valid = makePresetFile();
    int expectedValid = 0;

    // The remainder by three picks the sort of file: 0 is a prefix of a valid file, 1 is random
    // bytes behind the manufacturer code where it fits, and 2 is random bytes alone.
    for (int i = 0; i < 120; ++i)
    {
        juce::MemoryBlock bytes;
        if (i % 3 == 0)
        {
            // The + 1 lets the whole 60-byte file be drawn as well as the shorter prefixes.
            bytes = slice(valid, 0, static_cast<size_t>(random() % (valid.getSize() + 1)));
        }
        else
        {
            // setSize does not clear new memory by default, so the loop below has to set each
            // byte.
            bytes.setSize(random() % 70);
            for (size_t k = 0; k < bytes.getSize(); ++k)
                bytes[k] = static_cast<char>(random());
            if (i % 3 == 1 && bytes.getSize() >= 4)
                bytes.copyFrom("mduR", 0, 4);
        }
        size_t offset = 0;
        const std::vector<unsigned char> asVector(static_cast<const unsigned char*>(bytes.getData()),
                                                  static_cast<const unsigned char*>(bytes.getData()) + bytes.getSize());
        if (oracleAccepts(asVector, offset))
            ++expectedValid;
        // The padded number gives each round its own file name, so no file replaces an earlier one
        // and the counts can be compared.
        data.writeFile("User Presets/" + juce::String(i).paddedLeft('0', 3) + ".vamelpreset", bytes);
    }

    // The fixture's store was constructed before these files were written, so the bank is scanned
    // again before its presets are counted.
    store.scanBank(store.findUserBank());
    const auto presets = store.getPresets(store.findUserBank());
    EXPECT_EQ(presets.size(), expectedValid);
    for (const auto& preset : presets)
    {
        const auto raw = store.readPresetFile(preset.bankIndex, preset.presetIndex);
        const auto payload = store.loadPresetData(preset.bankIndex, preset.presetIndex);
        ASSERT_NE(raw, nullptr);
        ASSERT_NE(payload, nullptr);
        // A listed file is either a 36-byte headerless one, returned whole, or one whose payload
        // is the file less its 16-byte header.
        EXPECT_TRUE(payload->getSize() == 36 || payload->getSize() == raw->getSize() - 16);
    }
}
} // namespace
} // namespace vamel
