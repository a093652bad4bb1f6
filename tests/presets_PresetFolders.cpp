/*
 * Runs the folder layer against real files in a temporary data folder: looking up paths, reading
 * whole files up to a size cap, listing a directory in a fixed order and writing files into
 * folders created on demand. Tests set the scene through the temporary folder, act through the
 * code under test and then inspect the disk again. For writes that inspection matters as much as
 * the returned flag, because a refused or failed write must leave the earlier contents as they
 * were and no stray files behind.
 */
#include "presets/PresetFolders.h"
#include "support/FileSizeLimit.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace vamel
{
namespace
{
// Uses the text's length, so the terminating zero is not part of the block.
juce::MemoryBlock bytes(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

using testing::namesIn;

// Keeps the order of the list, so one comparison checks both which files were found and how they
// were sorted.
juce::StringArray fileNames(const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add(f.getFileName());
    return names;
}

class PresetFoldersTest : public ::testing::Test
{
protected:
    testing::TempDataFolder data;
    PresetFolders folders { "Vamel", "group.rudmarsen.vamel" };
};

TEST_F(PresetFoldersTest, BothRootsAreTheDataFolderAndNothingIsCreated)
{
    // With the root removed first, the last check shows that neither constructing the object nor
    // asking for its folders creates anything.
    data.root().deleteRecursively();
    PresetFolders fresh("Vamel", "group.rudmarsen.vamel");
    EXPECT_EQ(fresh.getBaseFolder(), data.root());
    EXPECT_EQ(fresh.getUserRoot(), data.root());
    EXPECT_EQ(fresh.getFactoryRoot(), data.root());
    EXPECT_EQ(fresh.getProductName(), "Vamel");
    EXPECT_FALSE(data.root().exists());
}

TEST_F(PresetFoldersTest, LookupsSetTheirResultEvenWhenNothingExists)
{
    juce::File result;
    // The return value tells whether something exists at the path, while the result is filled in
    // either way, so a caller can use it as the place to create.
    EXPECT_FALSE(folders.getUserFile("User Presets", result));
    EXPECT_EQ(result, data.root().getChildFile("User Presets"));

    EXPECT_FALSE(folders.getFactoryFile("Factory Presets/01_Keys", result));
    EXPECT_EQ(result, data.root().getChildFile("Factory Presets").getChildFile("01_Keys"));

    data.makeFolder("Factory Presets/01_Keys");
    EXPECT_TRUE(folders.getFactoryFile("Factory Presets/01_Keys", result));

    data.writeText("User Presets", "a file, not a folder");
    // A plain file at the path also counts as found, so true does not mean that the path is a
    // folder.
    EXPECT_TRUE(folders.getUserFile("User Presets", result));
}

TEST_F(PresetFoldersTest, ReadFileReadsWholeFilesAndRefusesTheRest)
{
    data.writeFile("User Presets/a.vamelpreset", bytes("hello"));
    auto relative = folders.readFile("User Presets/a.vamelpreset");
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(*relative, bytes("hello"));

    // An absolute path outside the data folder is read where it is.
    testing::TempDataFolder elsewhere;
    const auto outside = elsewhere.writeFile("x.bin", bytes("outside"));
    auto absolute = folders.readFile(outside.getFullPathName());
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(*absolute, bytes("outside"));

    // An empty file gives a block of size 0 rather than null, which keeps null as the sign of a
    // refused read, as with the folder and the absent file below.
    const auto empty = data.writeFile("empty.bin", nullptr, 0);
    auto emptyBlock = folders.readFile(empty.getFullPathName());
    ASSERT_NE(emptyBlock, nullptr);
    EXPECT_EQ(emptyBlock->getSize(), 0u);

    EXPECT_EQ(folders.readFile("User Presets"), nullptr);
    EXPECT_EQ(folders.readFile("User Presets/missing.vamelpreset"), nullptr);
}

TEST_F(PresetFoldersTest, ReadFileRefusesFilesOverOneMebibyte)
{
    // Starts with exactly the cap in zeroed bytes and later grows by one. The cap itself is still
    // readable; the next byte makes the whole file unreadable instead of cutting it short.
    juce::MemoryBlock big(static_cast<size_t>(PresetFolders::maxFileSize), true);
    data.writeFile("at-cap.bin", big);
    big.append("x", 1);
    data.writeFile("over-cap.bin", big);

    const auto atCap = folders.readFile("at-cap.bin");
    ASSERT_NE(atCap, nullptr);
    EXPECT_EQ(atCap->getSize(), static_cast<size_t>(PresetFolders::maxFileSize));
    EXPECT_EQ(folders.readFile("over-cap.bin"), nullptr);
}

TEST_F(PresetFoldersTest, ListingKeepsOneKindSortedIgnoringCase)
{
    for (auto name : { "b.vamelpreset", "A.vamelpreset", "c.txt", "D.VAMELPRESET" })
        data.writeText(juce::String("bank/") + name, "x");
    data.makeFolder("bank/Z");

    // The pattern ignores case, so D.VAMELPRESET is matched. c.txt fails the pattern, and the
    // folder Z is left out because files alone were asked for.
    const auto files = listSortedDirectory(data.file("bank"), juce::File::findFiles, "*.vamelpreset");
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0], data.file("bank/A.vamelpreset"));
    // By plain character codes D (68) would come before b (98); ignoring case puts b first.
    EXPECT_EQ(fileNames(files), juce::StringArray({ "A.vamelpreset", "b.vamelpreset", "D.VAMELPRESET" }));

    const auto subFolders = listSortedDirectory(data.file("bank"), juce::File::findDirectories, "*");
    EXPECT_EQ(fileNames(subFolders), juce::StringArray({ "Z" }));
}

TEST_F(PresetFoldersTest, SortOrderIsUpperCasedTextWithCodePointTieBreak)
{
    // Upper-cased order: ".HIDDEN" < "10_B" < "2_A" < "AB" < "A_" < "_X"; "Ab"/"aB" and "A_"/"a_"
    // tie ignoring case and then go by code point (upper case first).
    for (auto name : { "_x", "aB", "2_A", "a_", "Ab", "10_B", "A_", ".hidden" })
        data.writeText(juce::String("bank/") + name + ".vamelpreset", "x");

    const auto files = listSortedDirectory(data.file("bank"), juce::File::findFiles, "*.vamelpreset");
    // Digits compare as text, so 10_B precedes 2_A because 1 sorts before 2. Underscore (95) lies
    // above the capitals (65 to 90) but below the small letters, so upper-casing is what puts Ab
    // ahead of A_.
    EXPECT_EQ(fileNames(files),
              juce::StringArray({ ".hidden.vamelpreset", "10_B.vamelpreset", "2_A.vamelpreset", "Ab.vamelpreset",
                                  "aB.vamelpreset", "A_.vamelpreset", "a_.vamelpreset", "_x.vamelpreset" }));
}

TEST_F(PresetFoldersTest, ListingAFileOrAMissingFolderIsEmpty)
{
    const auto file = data.writeText("plain.txt", "x");
    // A path that cannot be listed gives an empty array, so callers can loop over the result
    // without checking the folder first.
    EXPECT_TRUE(listSortedDirectory(file, juce::File::findFiles, "*").isEmpty());
    EXPECT_TRUE(listSortedDirectory(data.file("missing"), juce::File::findDirectories, "*").isEmpty());
}

TEST_F(PresetFoldersTest, WriteCreatesTheDataFolderAndUserPresets)
{
    // Both the data folder and User Presets are now absent, so the write has to create two levels.
    data.root().deleteRecursively();
    juce::File written;
    EXPECT_TRUE(folders.writeFileCreatingFolders("User Presets", "Warm Keys.vamelpreset", bytes("payload"), &written));
    EXPECT_EQ(written, data.file("User Presets/Warm Keys.vamelpreset"));
    EXPECT_EQ(written.loadFileAsString(), "payload");
    EXPECT_EQ(namesIn(data.file("User Presets")), juce::StringArray({ "Warm Keys.vamelpreset" }));
}

TEST_F(PresetFoldersTest, WriteBelowAFilePrintsTheMessageAndLeavesTheFile)
{
    // A file stands where the folder would have to be created. The write must give up and not
    // clear it out of the way.
    const auto blocker = data.writeText("User Presets", "keep me");

    ::testing::internal::CaptureStdout();
    const bool ok = folders.writeFileCreatingFolders("User Presets", "x.vamelpreset", bytes("payload"));
    // Compares the whole captured output, so any additional print during the call fails the test
    // too.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Invalid path (pathname is file)\n");

    EXPECT_FALSE(ok);
    EXPECT_TRUE(blocker.existsAsFile());
    EXPECT_EQ(blocker.loadFileAsString(), "keep me");
}

TEST_F(PresetFoldersTest, WriteReplacesWithExactlyTheNewBytesAndLeavesNoTemporaryFile)
{
    data.writeText("User Presets/a.vamelpreset", "a much longer old content");
    // Three bytes replace 25, so a write that did not cut the old file would leave a visible tail.
    // The directory listing then shows that no helper file remains.
    EXPECT_TRUE(folders.writeFileCreatingFolders("User Presets", "a.vamelpreset", bytes("new")));
    EXPECT_EQ(data.file("User Presets/a.vamelpreset").loadFileAsString(), "new");
    EXPECT_EQ(namesIn(data.file("User Presets")), juce::StringArray({ "a.vamelpreset" }));

    // Empty separators resolve to the same folder.
    EXPECT_TRUE(folders.writeFileCreatingFolders("User Presets//", "a.vamelpreset", bytes("again")));
    EXPECT_EQ(data.file("User Presets/a.vamelpreset").loadFileAsString(), "again");
}

TEST_F(PresetFoldersTest, WritingZeroBytesRemovesTheFile)
{
    const auto file = data.writeText("User Presets/a.vamelpreset", "old");
    // An empty block is a successful write that leaves no file, so a true result does not prove
    // that the file exists afterwards.
    EXPECT_TRUE(folders.writeFileCreatingFolders("User Presets", "a.vamelpreset", {}));
    EXPECT_FALSE(file.exists());
}

TEST_F(PresetFoldersTest, NameDifferingOnlyInCaseReplacesThatFile)
{
    data.writeText("User Presets/Warm Keys.vamelpreset", "old");
    data.writeText("User Presets/Other.vamelpreset", "other");

    juce::File written;
    // The new name differs from an existing one in case alone. The old spelling must disappear, or
    // a case-sensitive disk would hold two files; the listing below expects the new spelling plus
    // the unrelated file.
    EXPECT_TRUE(folders.writeFileCreatingFolders("User Presets", "warm keys.vamelpreset", bytes("new"), &written));
    EXPECT_EQ(written, data.file("User Presets/warm keys.vamelpreset"));
    EXPECT_EQ(namesIn(data.file("User Presets")), juce::StringArray({ "Other.vamelpreset", "warm keys.vamelpreset" }));
    EXPECT_EQ(written.loadFileAsString(), "new");
}

TEST_F(PresetFoldersTest, WriteRefusesNamesThatLeaveTheFolder)
{
    data.makeFolder("User Presets");
    // The subfolder exists so that sub/inner is refused for the separator in its name and not for
    // want of a folder.
    data.makeFolder("User Presets/sub");
    for (auto name : { "../escape.vamelpreset", "sub/inner.vamelpreset", "..", ".", "" })
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(folders.writeFileCreatingFolders("User Presets", name, bytes("x")));
    }
    // The folder argument is held to the same limit. One path climbs out with two dots, and JUCE
    // resolves the other, starting with a tilde, below the home folder.
    EXPECT_FALSE(folders.writeFileCreatingFolders("../outside", "a.vamelpreset", bytes("x")));
    EXPECT_FALSE(folders.writeFileCreatingFolders("~/somewhere", "a.vamelpreset", bytes("x")));

    // The false results alone would not show a file written before the refusal, so the disk is
    // checked as well.
    EXPECT_FALSE(data.file("escape.vamelpreset").exists());
    EXPECT_FALSE(data.file("User Presets/sub/inner.vamelpreset").exists());
    EXPECT_FALSE(data.root().getSiblingFile("outside").exists());
    EXPECT_EQ(namesIn(data.file("User Presets")), juce::StringArray({ "sub" }));
}

TEST_F(PresetFoldersTest, WriteOverAFolderFailsAndKeepsIt)
{
    // The target name is taken by a folder, which must not be deleted to make room for the file.
    data.makeFolder("User Presets/a.vamelpreset");
    EXPECT_FALSE(folders.writeFileCreatingFolders("User Presets", "a.vamelpreset", bytes("x")));
    EXPECT_TRUE(data.file("User Presets/a.vamelpreset").isDirectory());
}

TEST_F(PresetFoldersTest, FailedWriteLeavesTheOldFileWhole)
{
    const auto file = data.writeText("User Presets/a.vamelpreset", "old bytes");
    juce::MemoryBlock large(4096, true);
    {
        // 4096 bytes do not fit under a limit of 100, so the write fails while it is under way.
        // The inner braces end the limit before the disk is inspected.
        testing::FileSizeLimit limit(100);
        EXPECT_FALSE(folders.writeFileCreatingFolders("User Presets", "a.vamelpreset", large));
    }
    EXPECT_EQ(file.loadFileAsString(), "old bytes");
    // The failed attempt must not leave a partly written file next to the old one.
    EXPECT_EQ(namesIn(data.file("User Presets")), juce::StringArray({ "a.vamelpreset" }));
}
} // namespace
} // namespace vamel
