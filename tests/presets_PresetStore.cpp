/*
 * Checks how the store turns folders on disk into a list of banks and presets, and how selection,
 * stepping and reading work on that list. Files are written before the store is built, so a new
 * store already shows them; files changed later show up in the list after a bank is scanned again.
 * A record of the current preset runs through most tests, and much of the checking concerns which
 * calls change it and which leave it alone when they fail. Reading goes back to the disk by index,
 * so its result can differ from what the scan saw.
 */
#include "presets/PresetStore.h"
#include "support/PresetTestFiles.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace vamel
{
namespace
{
using testing::makePresetFile;

// Keeps the list order, so a comparison with expected names also checks the sorting.
juce::StringArray displayNames(const juce::Array<PresetStore::Preset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add(p.displayName);
    return names;
}

juce::StringArray bankNames(const juce::Array<PresetStore::Bank>& banks)
{
    juce::StringArray names;
    for (const auto& b : banks)
        names.add(b.displayName);
    return names;
}

class PresetStoreTest : public ::testing::Test
{
protected:
    // The layout: Classic (Init, Soft), Dark (empty), User Presets (Mine).
    void writeStandardLayout()
    {
        // Each file gets a different value, so a payload read back can be tied to the file it came
        // from.
        data.writeFile("Factory Presets/01_Classic/01_Init.vamelpreset", makePresetFile({ 0.1f }));
        data.writeFile("Factory Presets/01_Classic/02_Soft.vamelpreset", makePresetFile({ 0.2f }));
        // An empty bank in the middle is deliberate: the stepping and index tests depend on bank 1
        // existing with no presets.
        data.makeFolder("Factory Presets/02_Dark");
        data.writeFile("User Presets/Mine.vamelpreset", makePresetFile({ 0.3f }));
    }

    // Call this after the files are in place. A second call destroys the previous store, so
    // references returned earlier must not be used any more.
    PresetStore& makeStore()
    {
        store = std::make_unique<PresetStore>("vamelpreset", 36, "group.rudmarsen.vamel", "Factory Presets",
                                              "User Presets");
        return *store;
    }

    testing::TempDataFolder data;
    // Declared after the data folder, so the store is destroyed while the folder still exists.
    std::unique_ptr<PresetStore> store;
};

TEST(PresetDisplayNameTest, DerivesShownNamesFromFileAndFolderNames)
{
    struct Case
    {
        const char* name;
        bool keepPrefix;
        const char* shown;
    };
    // Without the prefix kept, the name is what follows the first underscore, up to the dot:
    // 03_Warm_Keys.vamelpreset gives Warm_Keys, and a name with no underscore gives "Unknown
    // name". With the prefix kept, the extension goes and other dots are dropped, so Mr.
    // Keys.vamelpreset becomes Mr Keys. An empty name stays empty in that mode.
    const Case cases[] = {
        { "03_Warm Keys.vamelpreset", false, "Warm Keys" },
        { "03_Warm_Keys.vamelpreset", false, "Warm_Keys" },
        { "Warm Keys.vamelpreset", false, "Unknown name" },
        { "_Init.vamelpreset", false, "Init" },
        { "01_Classic", false, "Classic" },
        { "01_Vol.2", false, "Vol" },
        { "Keys", false, "Unknown name" },
        { "", false, "Unknown name" },
        { "My_Preset.vamelpreset", true, "My_Preset" },
        { "Mr. Keys.vamelpreset", true, "Mr Keys" },
        { "A.B.vamelpreset", true, "AB" },
        { "Imported Sound.vamelpreset", true, "Imported Sound" },
        { "** Imported **", true, "** Imported **" },
        { "", true, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(presetDisplayName(c.name, c.keepPrefix), c.shown);
    }
}

TEST_F(PresetStoreTest, ScanListsFactoryBanksInFolderOrderThenTheUserBank)
{
    writeStandardLayout();
    auto& s = makeStore();

    const auto banks = s.getBanks();
    ASSERT_EQ(bankNames(banks), juce::StringArray({ "Classic", "Dark", "User Presets" }));
    EXPECT_EQ(displayNames(banks[0].presets), juce::StringArray({ "Init", "Soft" }));
    EXPECT_TRUE(banks[1].presets.isEmpty());
    EXPECT_EQ(displayNames(banks[2].presets), juce::StringArray({ "Mine" }));

    // The folder name keeps its number, which decides the order, while the shown name drops it.
    EXPECT_EQ(banks[0].folderName, "01_Classic");
    EXPECT_EQ(banks[2].folderName, "User Presets");
    for (int b = 0; b < banks.size(); ++b)
    {
        EXPECT_EQ(banks[b].index, b);
        // The user bank comes after the factory banks, here at index 2. Its index therefore
        // depends on how many factory folders there are.
        EXPECT_EQ(banks[b].isUser, b == 2);
        for (int p = 0; p < banks[b].presets.size(); ++p)
        {
            const auto& preset = banks[b].presets[p];
            EXPECT_TRUE(preset.valid);
            EXPECT_EQ(preset.bankIndex, b);
            EXPECT_EQ(preset.presetIndex, p);
            EXPECT_EQ(preset.isUser, b == 2);
        }
    }
    EXPECT_EQ(banks[0].presets[1].path, data.file("Factory Presets/01_Classic/02_Soft.vamelpreset").getFullPathName());
    EXPECT_EQ(s.findUserBank(), 2);
}

TEST_F(PresetStoreTest, FreshStoreHasAnInvalidCurrentNamedMissingPreset)
{
    writeStandardLayout();
    // Finding presets does not select one, so the current record stays invalid until a selection
    // succeeds.
    const auto current = makeStore().getCurrent();
    EXPECT_FALSE(current.valid);
    EXPECT_EQ(current.displayName, "missing preset");
}

TEST_F(PresetStoreTest, WithoutFoldersOnlyAnEmptyUserBankExists)
{
    auto& s = makeStore();
    // The user bank is listed even though its folder does not exist, so the bank list is not empty
    // here.
    ASSERT_EQ(bankNames(s.getBanks()), juce::StringArray({ "User Presets" }));
    EXPECT_TRUE(s.getPresets(0).isEmpty());
    // The bank is known but there is no folder behind it, and the scan reports that with false.
    EXPECT_FALSE(s.scanBank(0));

    // A factory folder that is a file gives no factory banks either.
    data.writeText("Factory Presets", "not a folder");
    // This replaces the store that s refers to, so s is not used after this line.
    EXPECT_EQ(bankNames(makeStore().getBanks()), juce::StringArray({ "User Presets" }));
}

TEST_F(PresetStoreTest, ShownNamesOfScannedFilesAndFolders)
{
    // The folder has no underscore, so its bank shows as "Unknown name". It comes second because
    // sorting uses the folder names, where 01_Pads precedes Keys.
    data.writeFile("Factory Presets/Keys/01_A.vamelpreset", makePresetFile());
    data.writeFile("Factory Presets/01_Pads/Soft.vamelpreset", makePresetFile());
    data.writeFile("Factory Presets/01_Pads/Warm.vamelpreset", makePresetFile());
    data.writeFile("Factory Presets/01_Pads/2_y.vamelpreset", makePresetFile());
    data.writeFile("Factory Presets/01_Pads/10_x.vamelpreset", makePresetFile());
    data.writeFile("User Presets/A.B.vamelpreset", makePresetFile());
    data.writeFile("User Presets/My_Preset.vamelpreset", makePresetFile());

    const auto banks = makeStore().getBanks();
    ASSERT_EQ(bankNames(banks), juce::StringArray({ "Pads", "Unknown name", "User Presets" }));
    // Text order, not numeric: 10_x before 2_y; files without "_" both show "Unknown name".
    EXPECT_EQ(displayNames(banks[0].presets), juce::StringArray({ "x", "y", "Unknown name", "Unknown name" }));
    // User files keep the text before an underscore, unlike factory files: My_Preset stays whole,
    // where a factory file of that name would lose the My.
    EXPECT_EQ(displayNames(banks[2].presets), juce::StringArray({ "AB", "My_Preset" }));
}

TEST_F(PresetStoreTest, InvalidFilesAreLeftOutWithoutAGap)
{
    auto badHeader = makePresetFile();
    // Byte 4 is the first of the product code. The length and the size word stay correct, so the
    // file fails on the code alone.
    badHeader[4] = 'X';
    data.writeFile("User Presets/a.vamelpreset", makePresetFile({ 0.1f }));
    data.writeFile("User Presets/b.vamelpreset", badHeader);
    // 44 zero bytes carry no header and do not have the legacy size, so this is refused, while the
    // 36 zero bytes below are accepted.
    data.writeFile("User Presets/c.vamelpreset", juce::MemoryBlock(44, true));
    data.writeFile("User Presets/d.vamelpreset", juce::MemoryBlock(36, true));
    data.writeFile("User Presets/e.txt", makePresetFile());
    data.writeFile("User Presets/f.vamelpreset", makePresetFile({ 0.6f }));

    auto& s = makeStore();
    const auto presets = s.getPresets(0);
    ASSERT_EQ(displayNames(presets), juce::StringArray({ "a", "d", "f" }));
    // f is the sixth file on disk but the third valid one. Indices count accepted files, so they
    // can be used directly as positions in the list.
    EXPECT_EQ(presets[2].presetIndex, 2);
}

TEST_F(PresetStoreTest, SelectByNameIsCaseSensitiveAndKeepsSearchingBanks)
{
    writeStandardLayout();
    auto& s = makeStore();

    EXPECT_TRUE(s.selectByName("Classic", "Init"));
    auto current = s.getCurrent();
    EXPECT_TRUE(current.valid);
    EXPECT_EQ(current.bankIndex, 0);
    EXPECT_EQ(current.presetIndex, 0);

    // A failed selection by name still changes the current record: it becomes invalid and takes
    // the wanted name, while the bank index stays from the earlier selection.
    EXPECT_FALSE(s.selectByName("classic", "Init"));
    current = s.getCurrent();
    EXPECT_FALSE(current.valid);
    EXPECT_EQ(current.displayName, "Init");
    EXPECT_EQ(current.bankIndex, 0);

    EXPECT_FALSE(s.selectByName("Classic", "soft"));
    EXPECT_EQ(s.getCurrent().displayName, "soft");
}

TEST_F(PresetStoreTest, SelectByNameGoesOnToALaterBankOfTheSameName)
{
    data.writeFile("Factory Presets/01_Keys/01_A.vamelpreset", makePresetFile());
    data.writeFile("Factory Presets/02_Keys/01_B.vamelpreset", makePresetFile());
    auto& s = makeStore();
    // The first bank called Keys has no preset B, so a matching bank name must not end the search.
    EXPECT_TRUE(s.selectByName("Keys", "B"));
    EXPECT_EQ(s.getCurrent().bankIndex, 1);
}

TEST_F(PresetStoreTest, QueriesByIndexAndNameStayInRange)
{
    writeStandardLayout();
    auto& s = makeStore();

    // This lookup ignores case, unlike selectByName, which refuses "soft" for the same preset.
    EXPECT_EQ(s.findPresetInBank("soft", 0).displayName, "Soft");
    EXPECT_TRUE(s.findPresetInBank("soft", 0).valid);
    EXPECT_FALSE(s.findPresetInBank("Soft", 5).valid);
    // Bank 1 exists but is empty. As with a bank index out of range, the answer is an invalid
    // record.
    EXPECT_FALSE(s.findPresetInBank("Soft", 1).valid);
    EXPECT_EQ(s.findPresetInBank("Soft", -1).displayName, "");

    EXPECT_EQ(s.getPresetName(0, 1), "Soft");
    // Bank 0 holds presets 0 and 1, so index 2 is the first one past the end.
    EXPECT_EQ(s.getPresetName(0, 2), "");
    EXPECT_EQ(s.getPresetName(-1, 0), "");
    EXPECT_TRUE(s.getPresets(3).isEmpty());
    EXPECT_TRUE(s.getPresets(-1).isEmpty());

    EXPECT_TRUE(s.isValidIndex(2, 0));
    // Covers an empty bank, a preset index just past the end, negative values on either side and a
    // bank index just past the last.
    for (auto [b, p] : { std::pair { 1, 0 }, { 0, 2 }, { 0, -1 }, { -1, 0 }, { 3, 0 } })
    {
        EXPECT_FALSE(s.isValidIndex(b, p));
        EXPECT_FALSE(s.selectByIndex(b, p));
    }
    // Refused indices leave the current record untouched, whereas a failed selection by name
    // overwrites it.
    EXPECT_EQ(s.getCurrent().displayName, "missing preset");

    EXPECT_TRUE(s.selectByIndex(2, 0));
    EXPECT_EQ(s.getCurrent().displayName, "Mine");
    EXPECT_TRUE(s.getCurrent().isUser);
}

TEST_F(PresetStoreTest, StepsThroughBanksWithoutSkippingEmptyOnes)
{
    writeStandardLayout();
    auto& s = makeStore();

    struct Step
    {
        int fromBank, fromPreset;
        bool forward;
        bool hasNext;
        const char* resultName;
        int toBank, toPreset;
    };
    // Two kinds of failed step show here. At either end of the list the returned record is
    // "error"; when the neighbouring bank is empty, the current preset itself is returned. From
    // 0,1 hasNext() is true although next() stays on Soft, so a true answer does not promise a
    // move.
    const Step steps[] = {
        { 0, 0, true, true, "Soft", 0, 1 },
        { 0, 1, true, true, "Soft", 0, 1 }, // Dark is empty: the step fails, current stays
        { 2, 0, true, false, "error", 2, 0 },
        { 0, 1, false, true, "Init", 0, 0 },
        { 2, 0, false, false, "Mine", 2, 0 }, // the last preset of empty Dark does not exist
        { 0, 0, false, true, "error", 0, 0 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(::testing::Message()
                     << step.fromBank << "," << step.fromPreset << (step.forward ? " next" : " previous"));
        // Selecting anew in each round keeps the rows independent of where the previous step
        // ended.
        ASSERT_TRUE(s.selectByIndex(step.fromBank, step.fromPreset));
        // The hasNext column is compared for forward rows only; in backward rows its value has no
        // effect.
        if (step.forward)
        {
            EXPECT_EQ(s.hasNext(), step.hasNext);
        }
        const auto result = step.forward ? s.next() : s.previous();
        EXPECT_EQ(result.displayName, step.resultName);
        EXPECT_EQ(s.getCurrent().bankIndex, step.toBank);
        EXPECT_EQ(s.getCurrent().presetIndex, step.toPreset);
        // A step that fails must leave a usable selection behind, whatever record it returned.
        EXPECT_TRUE(s.getCurrent().valid);
    }

    // The error record is the default record with the name "error".
    s.selectByIndex(0, 0);
    const auto error = s.previous();
    EXPECT_FALSE(error.valid);
    EXPECT_EQ(error.path, "");
}

TEST_F(PresetStoreTest, SteppingWithoutAValidCurrentPresetGivesError)
{
    writeStandardLayout();
    auto& s = makeStore();
    EXPECT_FALSE(s.hasNext());
    EXPECT_EQ(s.next().displayName, "error");
    EXPECT_EQ(s.previous().displayName, "error");
    // The "error" record is only handed back. It does not become the current one.
    EXPECT_EQ(s.getCurrent().displayName, "missing preset");
}

TEST_F(PresetStoreTest, LastFactoryPresetWithAnEmptyUserBankHasNoNext)
{
    data.writeFile("Factory Presets/01_A/01_One.vamelpreset", makePresetFile());
    data.writeFile("Factory Presets/02_B/01_Two.vamelpreset", makePresetFile());
    auto& s = makeStore();
    ASSERT_TRUE(s.selectByIndex(1, 0));
    // The empty bank ahead is the last one here, and hasNext() is false. Before an empty bank with
    // another bank behind it, as in the layout with Dark, it is true.
    EXPECT_FALSE(s.hasNext());
    EXPECT_EQ(s.next().displayName, "error");

    ASSERT_TRUE(s.selectByIndex(0, 0));
    EXPECT_TRUE(s.hasNext());
    // One is the last preset of its bank, so the step crosses into the first preset of the next
    // bank.
    EXPECT_EQ(s.next().displayName, "Two");
}

TEST_F(PresetStoreTest, SteppingWithTheUserBankAloneStaysInsideIt)
{
    data.writeFile("User Presets/One.vamelpreset", makePresetFile());
    auto& s = makeStore();
    ASSERT_TRUE(s.selectByIndex(0, 0));
    EXPECT_FALSE(s.hasNext());
    EXPECT_EQ(s.next().displayName, "error");
    EXPECT_EQ(s.previous().displayName, "error");

    data.writeFile("User Presets/Two.vamelpreset", makePresetFile());
    // The new file has no place in the list until the bank is scanned, and without that hasNext()
    // would stay false.
    s.scanBank(0);
    ASSERT_TRUE(s.selectByIndex(0, 0));
    EXPECT_TRUE(s.hasNext());
    EXPECT_EQ(s.next().displayName, "Two");
    EXPECT_FALSE(s.hasNext());
}

TEST_F(PresetStoreTest, SelectByHashesUsesTheDisplayNameHashes)
{
    writeStandardLayout();
    auto& s = makeStore();

    // String::hashCode is 31 * h + code point from 0, in wrapping 32-bit arithmetic.
    std::uint32_t h = 0;
    // For "Soft" the value runs 83, then 31 * 83 + 111 = 2684, then 83306, then 2582602.
    for (auto c : { 'S', 'o', 'f', 't' })
        h = 31 * h + static_cast<std::uint32_t>(c);
    // Pins the library's hash separately, so a change there shows up here and not as an
    // unexplained failure to select.
    ASSERT_EQ(juce::String("Soft").hashCode(), static_cast<int>(h));

    EXPECT_TRUE(s.selectByHashes(juce::String("Classic").hashCode(), juce::String("Soft").hashCode()));
    EXPECT_EQ(s.getCurrent().presetIndex, 1);
    EXPECT_TRUE(s.getCurrent().valid);

    // Both names exist, but not together: Dark has no presets. Unlike a failed selection by name,
    // this leaves the current preset selected and valid.
    EXPECT_FALSE(s.selectByHashes(juce::String("Dark").hashCode(), juce::String("Soft").hashCode()));
    EXPECT_EQ(s.getCurrent().displayName, "Soft");
    EXPECT_TRUE(s.getCurrent().valid);

    s.setUnsavedName("Imported Sound.vamelpreset");
    // An invalid current record is left alone too, so the unsaved name survives.
    EXPECT_FALSE(s.selectByHashes(0, 0));
    EXPECT_EQ(s.getCurrent().displayName, "Imported Sound");
    EXPECT_FALSE(s.getCurrent().valid);
}

TEST_F(PresetStoreTest, SetUnsavedNameKeepsTheIndices)
{
    writeStandardLayout();
    auto& s = makeStore();
    ASSERT_TRUE(s.selectByIndex(0, 1));
    s.setUnsavedName("Imported Sound.vamelpreset");
    const auto current = s.getCurrent();
    // The indices still point at Soft, so the valid flag has to be consulted before they are used.
    EXPECT_FALSE(current.valid);
    EXPECT_EQ(current.displayName, "Imported Sound");
    EXPECT_EQ(current.bankIndex, 0);
    EXPECT_EQ(current.presetIndex, 1);
}

TEST_F(PresetStoreTest, RescanOfABankFollowsTheCurrentPresetByName)
{
    data.writeFile("User Presets/A.vamelpreset", makePresetFile());
    data.writeFile("User Presets/B.vamelpreset", makePresetFile());
    data.writeFile("User Presets/C.vamelpreset", makePresetFile());
    auto& s = makeStore();
    ASSERT_TRUE(s.selectByIndex(0, 2));

    // Removing A moves C from index 2 to 1. The scan finds the current preset again by its name;
    // keeping the old index would point past the end.
    data.file("User Presets/A.vamelpreset").deleteFile();
    EXPECT_TRUE(s.scanBank(0));
    EXPECT_EQ(s.getCurrent().presetIndex, 1);
    EXPECT_EQ(s.getCurrent().displayName, "C");
    EXPECT_TRUE(s.getCurrent().valid);

    // An invalid current record is never touched by a scan.
    s.setUnsavedName("B");
    // B is the name of a listed preset at index 0, yet the index stays at 1: for an invalid record
    // the scan does not look the name up.
    s.scanBank(0);
    EXPECT_FALSE(s.getCurrent().valid);
    EXPECT_EQ(s.getCurrent().presetIndex, 1);
}

TEST_F(PresetStoreTest, ReadersHandOutFileBytesAndPayloads)
{
    writeStandardLayout();
    // Legacy sorts before Mine, so it takes index 0 in the user bank and pushes Mine to 1.
    data.writeFile("User Presets/Legacy.vamelpreset", juce::MemoryBlock(36, true));
    auto& s = makeStore();

    const auto raw = s.readPresetFile(0, 1);
    ASSERT_NE(raw, nullptr);
    // The raw read returns the file with its header, 16 bytes more than the payload loaded below.
    EXPECT_EQ(*raw, makePresetFile({ 0.2f }));

    const auto payload = s.loadPresetData(0, 1);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(*payload, testing::makePayload({ 0.2f }));

    const auto legacy = s.loadPresetData(2, 0);
    ASSERT_NE(legacy, nullptr);
    // A headerless file has nothing to strip, so its payload is the whole 36 bytes.
    EXPECT_EQ(*legacy, juce::MemoryBlock(36, true));

    EXPECT_EQ(s.readPresetFile(-1, 0), nullptr);
    EXPECT_EQ(s.readPresetFile(3, 0), nullptr);
    EXPECT_EQ(s.loadPresetData(0, 2), nullptr);

    // A file that became invalid after the scan is refused when loaded.
    data.writeFile("Factory Presets/01_Classic/01_Init.vamelpreset", juce::MemoryBlock(61, true));
    // The raw read goes to the disk again and does not judge the content, so the 61 zero bytes
    // come back. Loading applies the acceptance rule and refuses them.
    EXPECT_NE(s.readPresetFile(0, 0), nullptr);
    EXPECT_EQ(s.loadPresetData(0, 0), nullptr);
    data.file("Factory Presets/01_Classic/01_Init.vamelpreset").deleteFile();
    // The entry is still in the scanned list, but its file is gone, so a valid index does not
    // guarantee a non-null result.
    EXPECT_EQ(s.readPresetFile(0, 0), nullptr);
}
} // namespace
} // namespace vamel
