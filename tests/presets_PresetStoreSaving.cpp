/*
 * Drives PresetStore's saving and deleting against real files in a temporary data folder. SetUp
 * lays out two factory banks, makeStore builds the store over them, and the tests then save,
 * select or delete and compare what the store reports (its return value, getCurrent() and the
 * preset lists) with what is on disk. Several refusal tests also take a snapshot of the tree or
 * the current preset first and expect it unchanged afterwards. The save helper goes through the
 * store pointer, so makeStore has to run before it.
 */
#include "presets/PresetStore.h"
#include "support/FileSizeLimit.h"
#include "support/PresetTestFiles.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace vamel
{
namespace
{
using testing::makePayload;
using testing::makePresetFile;
using testing::namesIn;

// Every file and folder below root, as relative paths.
juce::StringArray treeOf(const juce::File& root)
{
    juce::StringArray paths;
    // Only paths are recorded, so a snapshot shows files that were added, removed or renamed, but
    // not one overwritten in place.
    for (const auto& entry : juce::RangedDirectoryIterator(root, true, "*", juce::File::findFilesAndDirectories))
        paths.add(entry.getFile().getRelativePathFrom(root));
    // The iterator promises no order, so the paths are sorted to make two snapshots comparable
    // with ==; false keeps the sort case-sensitive.
    paths.sort(false);
    return paths;
}

class PresetStoreSavingTest : public ::testing::Test
{
protected:
    // Classic (Init, Soft), Dark (empty) and the user bank, index 2, with no folder yet.
    void SetUp() override
    {
        // The number prefixes give the order and are not part of the shown names: 02_Soft is
        // preset 1 of bank 0 and appears as "Soft".
        data.writeFile("Factory Presets/01_Classic/01_Init.vamelpreset", makePresetFile({ 0.1f }));
        data.writeFile("Factory Presets/01_Classic/02_Soft.vamelpreset", makePresetFile({ 0.2f }));
        // An empty bank still takes an index. Dark is bank 1, which puts the user bank at 2.
        data.makeFolder("Factory Presets/02_Dark");
    }

    // The fixture owns the store; a second call in one test would destroy the first and leave its
    // reference dangling.
    PresetStore& makeStore()
    {
        store = std::make_unique<PresetStore>("vamelpreset", 36, "group.rudmarsen.vamel", "Factory Presets",
                                              "User Presets");
        return *store;
    }

    bool save(const juce::String& name, float firstValue = 0.5f, int bank = 2)
    {
        // savePreset changes the block it is given, so each save starts from a new payload. Tests
        // that check the block afterwards call savePreset themselves.
        auto block = makePayload({ firstValue });
        return store->savePreset(block, name, bank);
    }

    juce::File userFile(const juce::String& name) const { return data.file("User Presets/" + name + ".vamelpreset"); }

    // Declared before store so that it is destroyed after it: the folder outlives the store that
    // works in it.
    testing::TempDataFolder data;
    std::unique_ptr<PresetStore> store;
};

TEST_F(PresetStoreSavingTest, FirstSaveCreatesTheUserFolderAndSelectsThePreset)
{
    auto& s = makeStore();
    ASSERT_EQ(s.findUserBank(), 2);
    ASSERT_FALSE(data.file("User Presets").exists());

    auto block = makePayload({ 0.9f });
    ASSERT_TRUE(s.savePreset(block, "Warm Keys", 2));

    // The block now holds the whole file: the header in front of the payload.
    EXPECT_EQ(block, makePresetFile({ 0.9f }));
    juce::MemoryBlock onDisk;
    ASSERT_TRUE(userFile("Warm Keys").loadFileAsData(onDisk));
    EXPECT_EQ(onDisk, block);

    const auto current = s.getCurrent();
    EXPECT_TRUE(current.valid);
    EXPECT_EQ(current.displayName, "Warm Keys");
    EXPECT_EQ(current.bankIndex, 2);
    EXPECT_EQ(current.presetIndex, 0);
    EXPECT_TRUE(current.isUser);
    EXPECT_EQ(current.path, userFile("Warm Keys").getFullPathName());
}

TEST_F(PresetStoreSavingTest, SavingANameThatDiffersInCaseReplacesThePreset)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("Warm Keys", 0.1f));
    ASSERT_TRUE(save("Zebra", 0.2f));
    ASSERT_TRUE(save("warm keys", 0.7f));

    // Three saves must leave two files, so the file with the old spelling has to go even where the
    // file system tells case apart. Zebra comes first here because capitals sort before small
    // letters, while the store's own rows put "warm keys" at 0.
    EXPECT_EQ(namesIn(data.file("User Presets")), juce::StringArray({ "Zebra.vamelpreset", "warm keys.vamelpreset" }));
    ASSERT_EQ(s.getPresets(2).size(), 2);
    const auto current = s.getCurrent();
    EXPECT_TRUE(current.valid);
    EXPECT_EQ(current.displayName, "warm keys");
    EXPECT_EQ(current.presetIndex, 0);
    // loadPresetData gives back the payload without the header, so it is compared with makePayload
    // and not makePresetFile.
    EXPECT_EQ(*s.loadPresetData(2, 0), makePayload({ 0.7f }));
}

TEST_F(PresetStoreSavingTest, SavingOverTheCurrentPresetKeepsItsRow)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("A", 0.1f));
    ASSERT_TRUE(save("B", 0.2f));
    ASSERT_TRUE(save("C", 0.3f));
    // The save of C left C current at row 2; B has to be selected again for this to be an
    // overwrite of the current preset.
    ASSERT_TRUE(s.selectByIndex(2, 1));

    ASSERT_TRUE(save("B", 0.8f));
    EXPECT_EQ(s.getCurrent().presetIndex, 1);
    EXPECT_EQ(s.getPresets(2).size(), 3);
    EXPECT_EQ(*s.loadPresetData(2, 1), makePayload({ 0.8f }));
}

TEST_F(PresetStoreSavingTest, FactoryBanksAndBadIndicesAreNeverWritten)
{
    auto& s = makeStore();
    // The current preset has the same name as the one saved below, so for bank 0 the refusal also
    // protects an existing file.
    ASSERT_TRUE(s.selectByIndex(0, 1));
    const auto before = treeOf(data.root());

    // 0 and 1 are the factory banks, 3 is one past the last bank and -1 lies below the first.
    for (int bank : { 0, 1, 3, -1 })
    {
        SCOPED_TRACE(bank);
        auto block = makePayload();
        EXPECT_FALSE(s.savePreset(block, "Soft", bank));
        // A refused save must not leave the header in the caller's block.
        EXPECT_EQ(block, makePayload());
    }
    EXPECT_EQ(treeOf(data.root()), before);
    EXPECT_EQ(s.getCurrent().displayName, "Soft");
    EXPECT_TRUE(s.getCurrent().valid);
}

TEST_F(PresetStoreSavingTest, NamesThatCouldLeaveTheBankAreRefused)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("Keep", 0.4f));
    const auto before = treeOf(data.root());
    const auto current = s.getCurrent();

    // Parent steps, both kinds of slash, an absolute path, a leading tilde, control characters,
    // the empty name and the two dot names.
    const char* names[] = { "../Evil",   "../../Evil", "a/b",  "/tmp/evil", "a\\b", "~/evil", "~evil",
                            "tab\tname", "new\nline",  "\x7f", "",          ".",    ".." };
    for (auto name : names)
    {
        SCOPED_TRACE(name);
        auto block = makePayload();
        EXPECT_FALSE(s.savePreset(block, name, 2));
        EXPECT_EQ(block, makePayload());
        EXPECT_FALSE(PresetStore::isAcceptablePresetName(name));
    }

    EXPECT_EQ(treeOf(data.root()), before);
    // The snapshot sees only what is below the root. From the user folder "../../Evil" would land
    // beside the root, so that place is checked separately.
    EXPECT_FALSE(data.root().getSiblingFile("Evil.vamelpreset").exists());
    EXPECT_EQ(s.getCurrent().path, current.path);
    EXPECT_TRUE(s.getCurrent().valid);

    // Near misses that must stay allowed: a tilde inside the name, dots that are not the whole
    // name, and non-ASCII letters, which need fromUTF8 because juce::String's plain char
    // constructor expects ASCII.
    for (auto fine : { "Mr. Keys", "Drive & Grit", "\xc3\x89t\xc3\xa9", "a~b", "..x" })
        EXPECT_TRUE(PresetStore::isAcceptablePresetName(juce::String::fromUTF8(fine))) << fine;
}

TEST_F(PresetStoreSavingTest, NamesWithDotsAreSavedAndFoundUnderTheirShownName)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("Mr. Keys"));
    EXPECT_TRUE(userFile("Mr. Keys").existsAsFile());
    // The file keeps the dot but the shown name drops it, so searching the shown names for the
    // typed one would find nothing. The valid flag below proves that the row was found all the
    // same.
    EXPECT_EQ(s.getCurrent().displayName, "Mr Keys");
    EXPECT_TRUE(s.getCurrent().valid);
}

TEST_F(PresetStoreSavingTest, FailedWriteKeepsTheOldPresetAndReportsFalse)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("Warm Keys", 0.1f));
    ASSERT_TRUE(save("Other", 0.2f));
    // "Other" is current, not the preset about to be overwritten, so a failed save that moved the
    // selection would show.
    const auto before = s.getCurrent();

    {
        testing::FileSizeLimit limit(20); // the 60-byte file cannot be written
        EXPECT_FALSE(save("Warm Keys", 0.9f));
    }

    const auto after = s.getCurrent();
    EXPECT_EQ(after.displayName, before.displayName);
    EXPECT_EQ(after.presetIndex, before.presetIndex);
    EXPECT_TRUE(after.valid);
    // No partly written or temporary file may stay behind in the folder.
    EXPECT_EQ(namesIn(data.file("User Presets")), juce::StringArray({ "Other.vamelpreset", "Warm Keys.vamelpreset" }));
    juce::MemoryBlock onDisk;
    ASSERT_TRUE(userFile("Warm Keys").loadFileAsData(onDisk));
    EXPECT_EQ(onDisk, makePresetFile({ 0.1f }));
}

TEST_F(PresetStoreSavingTest, EmptyPayloadIsRefusedAndKeepsTheOldPreset)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("Warm Keys", 0.1f));
    juce::MemoryBlock empty;
    EXPECT_FALSE(s.savePreset(empty, "Warm Keys", 2));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(*s.loadPresetData(2, 0), makePayload({ 0.1f }));
}

TEST_F(PresetStoreSavingTest, UserFolderThatIsAFileFailsAndRestoresTheCurrentPreset)
{
    // A plain file now occupies the path where the user folder would have to be created.
    data.writeText("User Presets", "in the way");
    auto& s = makeStore();
    ASSERT_TRUE(s.selectByIndex(0, 1));

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(save("Warm Keys"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Invalid path (pathname is file)\n");

    EXPECT_EQ(s.getCurrent().displayName, "Soft");
    EXPECT_TRUE(s.getCurrent().valid);
    EXPECT_EQ(data.file("User Presets").loadFileAsString(), "in the way");
    EXPECT_TRUE(s.getPresets(2).isEmpty());
}

TEST_F(PresetStoreSavingTest, DeletingTheCurrentPresetLeavesItsNameInvalid)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("Warm Keys"));
    ASSERT_TRUE(s.deletePreset(2, 0));

    EXPECT_FALSE(userFile("Warm Keys").exists());
    EXPECT_TRUE(s.getPresets(2).isEmpty());
    // The name outlives the preset, so a displayName alone does not prove that a preset still
    // exists; valid does.
    EXPECT_FALSE(s.getCurrent().valid);
    EXPECT_EQ(s.getCurrent().displayName, "Warm Keys");
}

TEST_F(PresetStoreSavingTest, DeletingAnEarlierPresetMovesTheCurrentOneUp)
{
    auto& s = makeStore();
    for (auto name : { "A", "B", "C", "D" })
        ASSERT_TRUE(save(name));
    ASSERT_TRUE(s.selectByIndex(2, 3));

    // Removing B at row 1 leaves A, C, D: the current D moves from row 3 to 2 and C from 2 to 1.
    ASSERT_TRUE(s.deletePreset(2, 1));
    EXPECT_TRUE(s.getCurrent().valid);
    EXPECT_EQ(s.getCurrent().displayName, "D");
    EXPECT_EQ(s.getCurrent().presetIndex, 2);
    EXPECT_EQ(s.getPresetName(2, 1), "C");
}

TEST_F(PresetStoreSavingTest, FactoryPresetsAndBadIndicesAreNeverDeleted)
{
    auto& s = makeStore();
    for (auto name : { "A", "B", "C" })
        ASSERT_TRUE(save(name));
    ASSERT_TRUE(s.selectByIndex(0, 0));

    EXPECT_FALSE(s.deletePreset(0, 0));
    EXPECT_TRUE(data.file("Factory Presets/01_Classic/01_Init.vamelpreset").existsAsFile());
    EXPECT_TRUE(s.getCurrent().valid);

    // The bank has rows 0 to 2, so 7 and -1 miss on either side; bank 3 does not exist.
    EXPECT_FALSE(s.deletePreset(2, 7));
    EXPECT_FALSE(s.deletePreset(2, -1));
    EXPECT_FALSE(s.deletePreset(3, 0));
    EXPECT_EQ(s.getPresets(2).size(), 3);
    EXPECT_EQ(namesIn(data.file("User Presets")).size(), 3);
}

TEST_F(PresetStoreSavingTest, DeletingAFileThatIsAlreadyGoneSucceedsAndRescans)
{
    auto& s = makeStore();
    ASSERT_TRUE(save("A"));
    ASSERT_TRUE(save("B"));
    // Deleted behind the store's back, so its list still shows A at row 0 and B at row 1.
    userFile("A").deleteFile();

    EXPECT_TRUE(s.deletePreset(2, 0));
    EXPECT_EQ(s.getPresets(2).size(), 1);
    EXPECT_EQ(s.getPresetName(2, 0), "B");
}
} // namespace
} // namespace vamel
