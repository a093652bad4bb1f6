// Preset files: the fuzzed bytes as a preset file in a factory bank and in the user bank of a data
// folder, scanned by a PresetStore, and as raw preset data through validatePresetData. Both paths
// must agree with each other and with the acceptance rule, worked out here from the bytes alone.

#include "fuzz/FuzzSupport.h"
#include "presets/PresetFileHeader.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStore.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
constexpr std::size_t headerSize = 16;

std::uint32_t wordAt(const std::uint8_t* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) |
           ((std::uint32_t) p[3] << 24);
}

// The payload offset when the bytes are a valid preset for that legacy size, or -1.
long expectedPayloadOffset(const std::uint8_t* data, std::size_t size, int legacyPresetSize)
{
    if (size < 4)
        return -1;
    if (wordAt(data) != 0x5275646D) // 'Rudm'
        return (legacyPresetSize == -1 || size == (std::size_t) legacyPresetSize) ? 0 : -1;
    if (size <= headerSize || wordAt(data + 4) != 0x56616D6C || wordAt(data + 12) != size) // 'Vaml'
        return -1;
    return (long) headerSize;
}

bool holds(const juce::MemoryBlock* block, const std::uint8_t* data, std::size_t size)
{
    return block != nullptr && block->getSize() == size && std::memcmp(block->getData(), data, size) == 0;
}

void checkStore(int legacyPresetSize, const std::uint8_t* data, std::size_t size)
{
    // The bank scan never reads files above this size.
    const bool readable = size <= (std::size_t) vamel::PresetFolders::maxFileSize;
    const long offset = expectedPayloadOffset(data, size, legacyPresetSize);
    const bool listed = readable && offset >= 0;

    vamel::PresetStore store("vamelpreset", legacyPresetSize, "group.rudmarsen.vamel", "Factory Presets",
                             "User Presets");
    const auto banks = store.getBanks();
    VAMEL_FUZZ_CHECK(banks.size() == 2);
    VAMEL_FUZZ_CHECK(banks.getReference(0).displayName == "Fuzz" && ! banks.getReference(0).isUser);
    VAMEL_FUZZ_CHECK(banks.getReference(1).displayName == "User Presets" && banks.getReference(1).isUser);

    for (int b = 0; b < banks.size(); ++b)
    {
        const auto& bank = banks.getReference(b);
        VAMEL_FUZZ_CHECK(bank.presets.size() == (listed ? 1 : 0));
        if (! listed)
        {
            VAMEL_FUZZ_CHECK(store.loadPresetData(b, 0) == nullptr);
            continue;
        }

        const auto& preset = bank.presets.getReference(0);
        VAMEL_FUZZ_CHECK(preset.valid && preset.bankIndex == b && preset.presetIndex == 0);
        VAMEL_FUZZ_CHECK(preset.displayName == "Fuzzed");
        VAMEL_FUZZ_CHECK(store.isValidPresetFile(juce::File(preset.path)));

        const auto raw = store.readPresetFile(b, 0);
        VAMEL_FUZZ_CHECK(holds(raw.get(), data, size));
        const auto payload = store.loadPresetData(b, 0);
        VAMEL_FUZZ_CHECK(holds(payload.get(), data + offset, size - (std::size_t) offset));

        VAMEL_FUZZ_CHECK(store.selectByIndex(b, 0));
        VAMEL_FUZZ_CHECK(store.getCurrent().valid && store.getCurrent().path == preset.path);
    }

    const auto validated = store.validatePresetData(data, (std::int32_t) size);
    if (offset < 0)
        VAMEL_FUZZ_CHECK(validated == nullptr);
    else
        VAMEL_FUZZ_CHECK(holds(validated.get(), data + offset, size - (std::size_t) offset));

    vamel::PresetPayload found;
    VAMEL_FUZZ_CHECK(vamel::findPresetPayload(data, size, legacyPresetSize, found) == (offset >= 0));
    if (offset >= 0)
        VAMEL_FUZZ_CHECK(found.offset == (std::size_t) offset && found.length == size - (std::size_t) offset);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vamel::fuzz::ProcessDataFolder::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = vamel::fuzz::ProcessDataFolder::get();
    for (const char* path : { "Factory Presets/01_Fuzz/01_Fuzzed.vamelpreset", "User Presets/Fuzzed.vamelpreset" })
    {
        const auto file = folder.getChildFile(path);
        file.getParentDirectory().createDirectory();
        // An empty input is an empty file, not a missing one.
        VAMEL_FUZZ_CHECK(size == 0 ? (file.deleteFile() && file.create().wasOk()) : file.replaceWithData(data, size));
    }

    checkStore(36, data, size);
    checkStore(-1, data, size);
    return 0;
}
