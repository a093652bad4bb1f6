/*
 * Checks the built factory presets by reading them through a PresetStore from a temporary data
 * folder. The fixture fills that folder before it creates the store, so each test starts from a
 * fresh copy. One test selects a preset by bank and name, then loads its payload by the indices
 * the store reports; the other walks the banks and checks both the raw file and the payload of
 * each factory preset.
 */
#include "presets/PresetStore.h"
#include "support/PresetTestFiles.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace vamel
{
namespace
{
class FactoryPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp before the store exists, and the test body is then not
        // run.
        ASSERT_TRUE(data.installBuiltFactoryPresets())
            << "no factory presets at " << testing::TempDataFolder::builtFactoryPresets().getFullPathName();
        store = std::make_unique<PresetStore>("vamelpreset", 36, "group.rudmarsen.vamel", "Factory Presets",
                                              "User Presets");
    }

    // Copies the first 36 bytes without a size check, so callers assert the payload size first.
    static std::vector<float> valuesOf(const juce::MemoryBlock& payload)
    {
        std::vector<float> values(9);
        std::memcpy(values.data(), payload.getData(), 9 * sizeof(float));
        return values;
    }

    // Declared before the store, so it is destroyed after it.
    testing::TempDataFolder data;
    std::unique_ptr<PresetStore> store;
};

TEST_F(FactoryPresetsTest, StartUpSelectionFindsInitWithTheParameterDefaults)
{
    ASSERT_TRUE(store->selectByName("Factory Presets", "INIT"));
    const auto init = store->getCurrent();
    EXPECT_EQ(init.bankIndex, 0);
    EXPECT_FALSE(init.isUser);

    const auto payload = store->loadPresetData(init.bankIndex, init.presetIndex);
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->getSize(), 44u);
    const std::vector<float> defaults = { 0.7f, 0.3f, 0.08f, 0.8f, 0.65f, 0.3f, 0.1f, 0.25f, 0.15f };
    // Exact float comparison: the stored values must match these literals to the bit.
    EXPECT_EQ(valuesOf(*payload), defaults);
}

TEST_F(FactoryPresetsTest, EveryPresetIsASixtyByteFileWithValuesInRange)
{
    const auto banks = store->getBanks();
    ASSERT_GE(banks.size(), 4); // "Factory Presets", two or more designed banks, the user bank

    int designed = 0;
    int designedBanks = 0;
    for (const auto& bank : banks)
    {
        if (bank.isUser)
            continue;
        SCOPED_TRACE(bank.displayName);
        EXPECT_NE(bank.displayName, "Unknown name");
        EXPECT_FALSE(bank.presets.isEmpty());
        if (bank.displayName != "Factory Presets")
        {
            ++designedBanks;
            designed += bank.presets.size();
        }

        // Both sets start empty for each bank, so a name or sound may recur in another bank.
        std::set<juce::String> names;
        std::set<std::vector<float>> sounds;
        for (const auto& preset : bank.presets)
        {
            SCOPED_TRACE(preset.displayName);
            EXPECT_NE(preset.displayName, "Unknown name");
            // Lower case makes names that differ only in case, such as "Init" and "INIT", count as
            // duplicates.
            EXPECT_TRUE(names.insert(preset.displayName.toLowerCase()).second);
            EXPECT_EQ(juce::File(preset.path).getSize(), 60);

            const auto raw = store->readPresetFile(preset.bankIndex, preset.presetIndex);
            ASSERT_NE(raw, nullptr);
            EXPECT_EQ(testing::readWord(*raw, 8), PresetStore::defaultFormatWord);

            const auto payload = store->loadPresetData(preset.bankIndex, preset.presetIndex);
            ASSERT_NE(payload, nullptr);
            ASSERT_EQ(payload->getSize(), 44u);
            const auto values = valuesOf(*payload);
            for (auto v : values)
            {
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
            EXPECT_TRUE(sounds.insert(values).second) << "two presets of a bank sound the same";
            // The nine floats fill bytes 0 to 35; the two words at 36 and 40 complete the 44
            // bytes.
            EXPECT_EQ(testing::readWord(*payload, 36), 0u);
            EXPECT_EQ(testing::readWord(*payload, 40), 0u);
        }
    }
    EXPECT_GE(designedBanks, 2);
    EXPECT_GE(designed, 16);
}
} // namespace
} // namespace vamel
