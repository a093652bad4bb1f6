#pragma once

#include "presets/PresetFolders.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace vamel
{
// The catalogue of preset banks: the factory banks (one folder each below the factory folder),
// then the one writable user bank, and the current preset. Callers always receive copies.
class PresetStore
{
public:
    struct Preset
    {
        bool valid = false;
        juce::String displayName;
        std::int32_t presetIndex = 0;
        std::int32_t bankIndex = 0;
        bool isUser = false;
        juce::String path;
    };

    struct Bank
    {
        bool isUser = false;
        juce::String displayName;
        juce::String folderName;
        std::int32_t index = 0;
        juce::Array<Preset> presets;
    };

    static constexpr std::uint32_t defaultFormatWord = 0x01000000;

    PresetStore(const juce::String& extension, std::int32_t legacyPresetSize, const juce::String& appGroupId,
                const juce::String& factoryFolderName, const juce::String& userFolderName);
    ~PresetStore();

    PresetStore(const PresetStore&) = delete;
    PresetStore& operator=(const PresetStore&) = delete;

    // Banks, presets and the current preset.
    void rescanBanks();
    bool scanBank(std::int32_t bankIndex);
    juce::Array<Bank> getBanks() const;
    juce::Array<Preset> getPresets(std::int32_t bankIndex) const;
    Preset getCurrent() const;
    juce::String getPresetName(std::int32_t bankIndex, std::int32_t presetIndex) const;
    bool isValidIndex(std::int32_t bankIndex, std::int32_t presetIndex) const;
    Preset findPresetInBank(const juce::String& name, std::int32_t bankIndex) const;
    bool selectByIndex(std::int32_t bankIndex, std::int32_t presetIndex);
    bool selectByName(const juce::String& bankName, const juce::String& presetName);
    bool selectByHashes(std::int32_t bankHash, std::int32_t presetHash);
    bool hasNext() const;
    Preset next();
    Preset previous();
    void setUnsavedName(const juce::String& fileName);
    // The current record stops naming a preset of the list; its name and indices stay.
    void invalidateCurrent() noexcept { current.valid = false; }

    // The file format. Every block handed out belongs to the caller.
    void addPresetHeader(juce::MemoryBlock& data) const;
    bool isValidPresetFile(const juce::File& file) const;
    std::unique_ptr<juce::MemoryBlock> readPresetFile(std::int32_t bankIndex, std::int32_t presetIndex) const;
    std::unique_ptr<juce::MemoryBlock> loadPresetData(std::int32_t bankIndex, std::int32_t presetIndex) const;
    std::unique_ptr<juce::MemoryBlock> validatePresetData(const void* data, std::int32_t size) const;

    // Saving and deleting; only the user bank is ever written.
    std::int32_t findUserBank() const;
    bool savePreset(juce::MemoryBlock& data, const juce::String& name, std::int32_t bankIndex);
    bool deletePreset(std::int32_t bankIndex, std::int32_t presetIndex);

    // Whether a name may become a file name in a bank: not empty, no "/" or "\", no control
    // characters, no leading "~", and not "." or "..".
    static bool isAcceptablePresetName(const juce::String& name);

    std::uint32_t getFormatWord() const noexcept { return formatWord; }
    std::int32_t getLegacyPresetSize() const noexcept { return legacyPresetSize; }
    const juce::String& getExtension() const noexcept { return extension; }
    const PresetFolders& getFolders() const noexcept { return folders; }

private:
    std::unique_ptr<juce::MemoryBlock> acceptOrReject(std::unique_ptr<juce::MemoryBlock> block) const;
    std::int32_t presetCount(std::int32_t bankIndex) const;

    std::uint32_t formatWord;
    juce::String extension;
    juce::String appGroupId;
    std::int32_t legacyPresetSize;
    Preset current;
    juce::Array<Bank> banks;
    PresetFolders folders;
    juce::String factoryFolderName;
    juce::String userFolderName;
};

// The name shown for a preset file or bank folder. Without keepPrefix everything up to the first
// "_" goes ("Unknown name" when there is none); then the last "."-separated piece and the dots go.
juce::String presetDisplayName(const juce::String& fileName, bool keepPrefix);
} // namespace vamel
