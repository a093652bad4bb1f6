/*
 * Keeps an in-memory list of preset banks in step with the files on disk and tracks which preset
 * is current. A full rescan builds the factory banks and then appends the user bank; selecting and
 * stepping copy an entry of those lists into the current record. Loading goes from index to path
 * to raw bytes, then through one payload check that also strips a leading header. Saving and
 * deleting change a file first and then rescan its bank, so indices obtained before such a call
 * can be out of date after it.
 */
#include "presets/PresetStore.h"

#include "presets/PresetFileHeader.h"

namespace vamel
{
namespace
{
// Result of a step that cannot be made. It keeps the default valid = false, so callers can tell it
// from a real preset by that flag.
PresetStore::Preset errorPreset()
{
    PresetStore::Preset preset;
    preset.displayName = "error";
    return preset;
}
} // namespace

// Dots inside the name vanish along with the ending: "01_Warm.Pad.x" without its prefix becomes
// "Warm.Pad.x", then "WarmPad". Two files can therefore share one shown name.
juce::String presetDisplayName(const juce::String& fileName, bool keepPrefix)
{
    auto name = fileName;

    if (! keepPrefix)
    {
        juce::StringArray pieces;
        pieces.addTokens(name, "_", "");
        if (pieces.size() < 2)
            return "Unknown name";
        name = name.fromFirstOccurrenceOf("_", false, false);
    }

    juce::StringArray pieces;
    pieces.addTokens(name, ".", "");
    if (pieces.size() < 2)
        return name;

    pieces.remove(pieces.size() - 1);
    return pieces.joinIntoString("");
}

PresetStore::PresetStore(const juce::String& extensionToUse, std::int32_t legacySize, const juce::String& groupId,
                         const juce::String& factoryFolder, const juce::String& userFolder)
    : formatWord(defaultFormatWord),
      extension(extensionToUse),
      appGroupId(groupId),
      legacyPresetSize(legacySize),
      folders("Vamel", groupId),
      factoryFolderName(factoryFolder),
      userFolderName(userFolder)
{
    // The scan uses the extension, the folder names and folders, so it must run after the
    // initialisers have set them.
    rescanBanks();
}

PresetStore::~PresetStore() = default;

//==============================================================================
void PresetStore::rescanBanks()
{
    banks.clear();
    // scanBank moves the current record only while it is valid, so clearing the flag first means a
    // full rescan ends with nothing selected.
    current.valid = false;
    current.displayName = "missing preset";

    juce::File factoryFolder;
    if (folders.getFactoryFile(factoryFolderName, factoryFolder))
    {
        const auto bankFolders = listSortedDirectory(factoryFolder, juce::File::findDirectories, "*");
        for (int i = 0; i < bankFolders.size(); ++i)
        {
            Bank bank;
            bank.isUser = false;
            bank.displayName = presetDisplayName(bankFolders[i].getFileName(), false);
            // The real folder name is kept beside the shown one because scanBank builds the path
            // from it.
            bank.folderName = bankFolders[i].getFileName();
            bank.index = i;
            // The bank goes in before its scan, since scanBank looks it up by index and fills the
            // stored copy, not this local one.
            banks.add(bank);
            scanBank(i);
        }
    }

    // Added even if its folder does not exist yet, so there is a bank to save the first preset
    // into. After three factory banks it gets index 3.
    Bank user;
    user.isUser = true;
    user.displayName = userFolderName;
    user.folderName = userFolderName;
    user.index = banks.size();
    banks.add(user);
    scanBank(user.index);
}

// Rebuilds one bank's list from its folder. On a bad index or a failed folder lookup it returns
// false and leaves the old list in place.
bool PresetStore::scanBank(std::int32_t bankIndex)
{
    if (! juce::isPositiveAndBelow(bankIndex, banks.size()))
        return false;

    auto& bank = banks.getReference(bankIndex);

    juce::File folder;
    const bool exists = bank.isUser ? folders.getUserFile(bank.folderName, folder)
                                    : folders.getFactoryFile(factoryFolderName + "/" + bank.folderName, folder);
    if (! exists)
        return false;

    bank.presets.clear();

    std::int32_t counter = 0;
    for (const auto& file : listSortedDirectory(folder, juce::File::findFiles, "*." + extension))
    {
        // Skipped files take no number: if the second of three files is unreadable, the others get
        // 0 and 1, so presetIndex stays equal to the position in the array.
        if (! isValidPresetFile(file))
            continue;

        Preset preset;
        preset.valid = true;
        preset.displayName = presetDisplayName(file.getFileName(), bank.isUser);
        preset.presetIndex = counter++;
        preset.bankIndex = bankIndex;
        preset.isUser = bank.isUser;
        preset.path = file.getFullPathName();
        bank.presets.add(preset);

        // The current preset follows its name to its new position and file.
        if (current.valid && current.bankIndex == bankIndex && current.displayName == preset.displayName)
            current = preset;
    }
    return true;
}

juce::Array<PresetStore::Bank> PresetStore::getBanks() const
{
    return banks;
}

juce::Array<PresetStore::Preset> PresetStore::getPresets(std::int32_t bankIndex) const
{
    if (! juce::isPositiveAndBelow(bankIndex, banks.size()))
        return {};
    return banks.getReference(bankIndex).presets;
}

PresetStore::Preset PresetStore::getCurrent() const
{
    return current;
}

juce::String PresetStore::getPresetName(std::int32_t bankIndex, std::int32_t presetIndex) const
{
    if (! isValidIndex(bankIndex, presetIndex))
        return {};
    return banks.getReference(bankIndex).presets.getReference(presetIndex).displayName;
}

bool PresetStore::isValidIndex(std::int32_t bankIndex, std::int32_t presetIndex) const
{
    return juce::isPositiveAndBelow(bankIndex, banks.size()) &&
           juce::isPositiveAndBelow(presetIndex, banks.getReference(bankIndex).presets.size());
}

std::int32_t PresetStore::presetCount(std::int32_t bankIndex) const
{
    if (! juce::isPositiveAndBelow(bankIndex, banks.size()))
        return 0;
    return banks.getReference(bankIndex).presets.size();
}

// Ignores case, unlike selectByName, so "lead" finds "Lead". The first match wins; a record with
// valid = false means no match or a bad bank index.
PresetStore::Preset PresetStore::findPresetInBank(const juce::String& name, std::int32_t bankIndex) const
{
    if (juce::isPositiveAndBelow(bankIndex, banks.size()))
        for (const auto& preset : banks.getReference(bankIndex).presets)
            if (preset.displayName.compareIgnoreCase(name) == 0)
                return preset;
    return {};
}

bool PresetStore::selectByIndex(std::int32_t bankIndex, std::int32_t presetIndex)
{
    if (! isValidIndex(bankIndex, presetIndex))
        return false;
    current = banks.getReference(bankIndex).presets.getReference(presetIndex);
    return true;
}

bool PresetStore::selectByName(const juce::String& bankName, const juce::String& presetName)
{
    for (const auto& bank : banks)
    {
        if (bank.displayName != bankName)
            continue;
        for (const auto& preset : bank.presets)
        {
            if (preset.displayName == presetName)
            {
                current = preset;
                return true;
            }
        }
    }

    // On a miss the record takes the requested name but no longer counts as a list entry, so next
    // and previous refuse to step from it.
    current.valid = false;
    current.displayName = presetName;
    return false;
}

// Hashes are taken from the shown names, so a change to presetDisplayName changes what matches
// here. Unlike selectByName, a miss leaves the current record alone.
bool PresetStore::selectByHashes(std::int32_t bankHash, std::int32_t presetHash)
{
    for (const auto& bank : banks)
    {
        if (bank.displayName.hashCode() != bankHash)
            continue;
        for (const auto& preset : bank.presets)
            if (preset.displayName.hashCode() == presetHash)
                return selectByIndex(bank.index, preset.presetIndex);
    }
    return false;
}

bool PresetStore::hasNext() const
{
    if (! current.valid)
        return false;

    const auto numBanks = banks.size();
    const auto b = current.bankIndex;
    const auto p = current.presetIndex;
    if (! juce::isPositiveAndBelow(b, numBanks))
        return false;

    // For an empty last bank the count minus one is -1, so index 0 there also counts as the end.
    if (b >= numBanks - 1 && p >= presetCount(numBanks - 1) - 1)
        return false;

    // At the end of the second-to-last bank while the last one is empty.
    if (numBanks >= 2 && b == numBanks - 2 && p >= presetCount(numBanks - 2) - 1 && presetCount(numBanks - 1) == 0)
        return false;

    return true;
}

PresetStore::Preset PresetStore::next()
{
    if (! hasNext())
        return errorPreset();

    const auto b = current.bankIndex;
    const auto p = current.presetIndex;
    if (p == presetCount(b) - 1)
        selectByIndex(b + 1, 0);
    else
        selectByIndex(b, p + 1);
    return current;
}

PresetStore::Preset PresetStore::previous()
{
    const auto b = current.bankIndex;
    const auto p = current.presetIndex;
    // The first preset of the first bank has no predecessor. The current record stays as it is;
    // the error shows only in the returned one.
    if (! current.valid || (b <= 0 && p <= 0))
        return errorPreset();

    // From index 0 the step goes to the end of the bank before: if that holds 5 presets, to index
    // 4.
    if (p > 0)
        selectByIndex(b, p - 1);
    else
        selectByIndex(b - 1, presetCount(b - 1) - 1);
    return current;
}

void PresetStore::setUnsavedName(const juce::String& fileName)
{
    current.valid = false;
    current.displayName = presetDisplayName(fileName, true);
}

//==============================================================================
void PresetStore::addPresetHeader(juce::MemoryBlock& data) const
{
    unsigned char bytes[PresetFileHeader::size];
    // The size is read before the insert, so the header is built for the payload alone. The
    // caller's block grows in place, and a second call would put another header in front.
    PresetFileHeader::forPayload(formatWord, data.getSize()).writeTo(bytes);
    data.insert(bytes, sizeof(bytes), 0);
}

// Reads the file's contents to judge it, so scanning a bank loads each file that has the right
// extension.
bool PresetStore::isValidPresetFile(const juce::File& file) const
{
    const auto block = folders.readFile(file.getFullPathName());
    PresetPayload payload;
    return block != nullptr && findPresetPayload(block->getData(), block->getSize(), legacyPresetSize, payload);
}

std::unique_ptr<juce::MemoryBlock> PresetStore::readPresetFile(std::int32_t bankIndex, std::int32_t presetIndex) const
{
    if (! isValidIndex(bankIndex, presetIndex))
        return {};
    return folders.readFile(banks.getReference(bankIndex).presets.getReference(presetIndex).path);
}

// Takes ownership of the block: a refused one is freed here and the caller gets null.
std::unique_ptr<juce::MemoryBlock> PresetStore::acceptOrReject(std::unique_ptr<juce::MemoryBlock> block) const
{
    PresetPayload payload;
    if (block == nullptr || ! findPresetPayload(block->getData(), block->getSize(), legacyPresetSize, payload))
        return {};

    // Cutting what precedes the payload lets files with and without a header come back in the same
    // form, starting at the payload.
    if (payload.offset > 0)
        block->removeSection(0, payload.offset);
    return block;
}

std::unique_ptr<juce::MemoryBlock> PresetStore::loadPresetData(std::int32_t bankIndex, std::int32_t presetIndex) const
{
    return acceptOrReject(readPresetFile(bankIndex, presetIndex));
}

std::unique_ptr<juce::MemoryBlock> PresetStore::validatePresetData(const void* data, std::int32_t size) const
{
    // A negative size has to be caught before the cast, which would turn -1 into the largest
    // size_t. Null data passes with size 0, and the payload check then decides.
    if (size < 0 || (data == nullptr && size > 0))
        return {};
    return acceptOrReject(std::make_unique<juce::MemoryBlock>(data, static_cast<size_t>(size)));
}

//==============================================================================
std::int32_t PresetStore::findUserBank() const
{
    for (const auto& bank : banks)
        if (bank.isUser)
            return bank.index;
    return -1;
}

bool PresetStore::isAcceptablePresetName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar('~'))
        return false;

    // Walks by character, not by byte, so the range 0x80 to 0x9f means control characters and not
    // parts of an encoded letter such as "é".
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '/' || c == '\\' || c < 0x20 || (c >= 0x7f && c < 0xa0))
            return false;
    }
    return true;
}

bool PresetStore::savePreset(juce::MemoryBlock& data, const juce::String& name, std::int32_t bankIndex)
{
    if (! juce::isPositiveAndBelow(bankIndex, banks.size()) || ! banks.getReference(bankIndex).isUser)
        return false;

    // Refused before anything changes: names that could leave the bank, and payloads that would
    // not make a readable preset (and would otherwise replace a good one).
    const auto maxPayload = static_cast<size_t>(PresetFolders::maxFileSize) - PresetFileHeader::size;
    // The limit leaves room for the header added below, so header and payload together still fit
    // into maxFileSize.
    if (! isAcceptablePresetName(name) || data.isEmpty() || data.getSize() > maxPayload)
        return false;

    addPresetHeader(data);

    juce::File written;
    if (! folders.writeFileCreatingFolders(userFolderName, name + "." + extension, data, &written))
        return false;

    scanBank(bankIndex);

    // The saved file is found by its path, so names with dots (shown without them) are found too.
    // When it is not listed, the current preset stays as the scan left it.
    const auto writtenPath = written.getFullPathName();
    for (const auto& preset : banks.getReference(bankIndex).presets)
    {
        if (preset.path == writtenPath)
        {
            current = preset;
            return true;
        }
    }
    // Reached after a successful write whose file the scan did not list, so false does not mean
    // that the disk is unchanged.
    return false;
}

bool PresetStore::deletePreset(std::int32_t bankIndex, std::int32_t presetIndex)
{
    if (! juce::isPositiveAndBelow(bankIndex, banks.size()) || ! banks.getReference(bankIndex).isUser)
        return false;

    // Must precede the rescan, where a valid current record could pass to another file with the
    // same shown name.
    if (bankIndex == current.bankIndex && presetIndex == current.presetIndex)
        current.valid = false;

    if (! isValidIndex(bankIndex, presetIndex))
        return false;

    const juce::File file(banks.getReference(bankIndex).presets.getReference(presetIndex).path);
    // JUCE's deleteFile can also remove an empty folder, hence the directory test. It reports
    // success for a file that is already gone, so a stale entry still drops out of the list.
    if (file.isDirectory() || ! file.deleteFile())
        return false;

    // Closes the gap in the indices: after index 1 is deleted, a current preset at 3 is found
    // again by name and becomes 2.
    scanBank(bankIndex);
    return true;
}
} // namespace vamel
