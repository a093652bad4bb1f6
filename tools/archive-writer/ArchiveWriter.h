#pragma once

#include "ui/framework/RMAssetArchive.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <limits>
#include <vector>

// Writes asset archives: a directory of 64-byte names, offsets and sizes, then the entries'
// bytes in name order. Header-only so that the tests use the same code as the tool.
namespace vamel::archivewriter
{
struct Entry
{
    juce::String name;
    juce::File file;
};

// Why name cannot name an entry (empty, not printable ASCII, longer than 63 bytes), or an empty
// text when it can.
inline juce::String checkName(const juce::String& name)
{
    if (name.isEmpty())
        return "an entry name is empty";

    for (auto c : name)
        if (c < 0x20 || c > 0x7e)
            return "\"" + name + "\" is not printable ASCII";

    if (name.getNumBytesAsUTF8() > static_cast<size_t>(RMAssetArchiveDirectory::maxNameLength))
        return "\"" + name + "\" is longer than " + juce::String(RMAssetArchiveDirectory::maxNameLength) + " bytes";

    return {};
}

// NAME=FILE, split at the first '='.
inline bool parseEntryArgument(const juce::String& argument, Entry& entry, juce::String& error)
{
    const auto split = argument.indexOfChar('=');

    if (split < 0)
    {
        error = "\"" + argument + "\" is not NAME=FILE";
        return false;
    }

    entry.name = argument.substring(0, split);
    entry.file = juce::File::getCurrentWorkingDirectory().getChildFile(argument.substring(split + 1));
    return true;
}

// Every file below folder, named by its path relative to folder with "/" between the parts.
inline bool addFolder(const juce::File& folder, std::vector<Entry>& entries, juce::String& error)
{
    if (! folder.isDirectory())
    {
        error = "\"" + folder.getFullPathName() + "\" is not a folder";
        return false;
    }

    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        entries.push_back({ file.getRelativePathFrom(folder).replaceCharacter('\\', '/'), file });

    return true;
}

// Byte order of the names, so the archive does not depend on the order of the inputs.
inline void sortByName(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b)
                     { return std::strcmp(a.name.toRawUTF8(), b.name.toRawUTF8()) < 0; });
}

// Whether the bytes fit the entry's kind: a ".png" must decode, a ".ttf" or ".otf" must open.
inline juce::String checkContent(const Entry& entry, const juce::MemoryBlock& data)
{
    const auto lower = entry.name.toLowerCase();

    if (lower.endsWith(".png") && ! isDecodableArchiveImage(data.getData(), data.getSize()))
        return "\"" + entry.file.getFullPathName() + "\" (" + entry.name + ") is not a complete PNG";

    if ((lower.endsWith(".ttf") || lower.endsWith(".otf")) && ! isLoadableArchiveFont(data.getData(), data.getSize()))
        return "\"" + entry.file.getFullPathName() + "\" (" + entry.name + ") is not a usable font";

    return {};
}

// The archive bytes of the entries, sorted by name; false with the reason when a name is refused,
// a file cannot be read or does not fit its kind, or the archive would reach 2^31 bytes.
inline bool buildArchive(std::vector<Entry> entries, juce::MemoryBlock& archive, juce::String& error)
{
    sortByName(entries);

    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    {
        if (const auto problem = checkName(entries[i].name); problem.isNotEmpty())
        {
            error = problem;
            return false;
        }

        if (i > 0 && entries[(size_t) i].name == entries[(size_t) i - 1].name)
        {
            error = "\"" + entries[i].name + "\" names two entries";
            return false;
        }
    }

    const auto count = static_cast<int>(entries.size());
    const auto directorySize = RMAssetArchiveDirectory::sizeFor(count);
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t total = directorySize;

    std::vector<juce::MemoryBlock> payloads;

    for (const auto& entry : entries)
    {
        if (! entry.file.existsAsFile())
        {
            error = "\"" + entry.file.getFullPathName() + "\" is not a file";
            return false;
        }

        if (total + entry.file.getSize() > limit)
        {
            error = "the archive would reach 2^31 bytes";
            return false;
        }

        juce::MemoryBlock data;

        if (! entry.file.loadFileAsData(data))
        {
            error = "cannot read \"" + entry.file.getFullPathName() + "\"";
            return false;
        }

        if (const auto problem = checkContent(entry, data); problem.isNotEmpty())
        {
            error = problem;
            return false;
        }

        total += static_cast<std::int64_t>(data.getSize());

        if (total > limit)
        {
            error = "the archive would reach 2^31 bytes";
            return false;
        }

        payloads.push_back(std::move(data));
    }

    archive.setSize(static_cast<size_t>(total), true);
    auto* bytes = static_cast<std::uint8_t*>(archive.getData());

    const auto putInt = [bytes](std::int64_t position, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };

    putInt(0, assetArchiveMagic);
    putInt(4, static_cast<std::uint32_t>(count));

    auto offset = directorySize;

    for (int i = 0; i < count; ++i)
    {
        const auto* name = entries[i].name.toRawUTF8();
        std::memcpy(bytes + RMAssetArchiveDirectory::namePosition(i), name, std::strlen(name));
        putInt(RMAssetArchiveDirectory::offsetPosition(count, i), static_cast<std::uint32_t>(offset));
        putInt(RMAssetArchiveDirectory::sizePosition(count, i), static_cast<std::uint32_t>(payloads[i].getSize()));

        if (payloads[i].getSize() > 0)
            std::memcpy(bytes + offset, payloads[i].getData(), payloads[i].getSize());

        offset += static_cast<std::int64_t>(payloads[i].getSize());
    }

    return true;
}

// Opens archiveFile with the reader and checks that it holds exactly the entries, byte for byte.
inline bool verifyArchive(const juce::File& archiveFile, std::vector<Entry> entries, juce::String& error)
{
    sortByName(entries);
    RMAssetArchive archive(archiveFile);

    if (archive.getNumEntries() != static_cast<int>(entries.size()))
    {
        error = "the reader finds " + juce::String(archive.getNumEntries()) + " entries, not " +
                juce::String(static_cast<int>(entries.size()));
        return false;
    }

    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    {
        const auto& entry = entries[i];
        juce::String storedName;
        std::int64_t offset = 0;
        std::int32_t storedSize = 0;

        if (! archive.getEntry(i, storedName, offset, storedSize) || storedName != entry.name)
        {
            error = "entry " + juce::String(i) + " is not \"" + entry.name + "\"";
            return false;
        }

        juce::MemoryBlock expected;
        entry.file.loadFileAsData(expected);

        const auto* key = entry.name.toRawUTF8();
        int size = 0;
        const auto* data = archive.getData(key, size);
        const bool same = data != nullptr && static_cast<size_t>(size) == expected.getSize() &&
                          (size == 0 || std::memcmp(data, expected.getData(), expected.getSize()) == 0);
        archive.release(key);

        if (! same)
        {
            error = "the reader does not return the bytes of \"" + entry.name + "\"";
            return false;
        }
    }

    return true;
}

// Builds the archive, writes it through a temporary file and verifies what was written; a failed
// verification removes the output.
inline bool writeArchive(const std::vector<Entry>& entries, const juce::File& output, juce::String& error)
{
    juce::MemoryBlock bytes;

    if (! buildArchive(entries, bytes, error))
        return false;

    if (! output.getParentDirectory().createDirectory())
    {
        error = "cannot create the folder of \"" + output.getFullPathName() + "\"";
        return false;
    }

    {
        juce::TemporaryFile temporary(output);

        if (! temporary.getFile().replaceWithData(bytes.getData(), bytes.getSize()) ||
            ! temporary.overwriteTargetFileWithTemporary())
        {
            error = "cannot write \"" + output.getFullPathName() + "\"";
            return false;
        }
    }

    if (! verifyArchive(output, entries, error))
    {
        output.deleteFile();
        return false;
    }

    return true;
}

// One line per entry: index, offset, size and name; entries the reader refuses are marked.
inline juce::String listArchive(const juce::File& archiveFile)
{
    RMAssetArchive archive(archiveFile);
    juce::String text;

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        juce::String name;
        std::int64_t offset = 0;
        std::int32_t size = 0;
        const bool readable = archive.getEntry(i, name, offset, size);

        text << juce::String(i).paddedLeft(' ', 4) << "  " << juce::String(offset).paddedLeft(' ', 10) << "  "
             << juce::String(size).paddedLeft(' ', 10) << "  "
             << (name.isEmpty() ? juce::String("(unterminated name)") : name)
             << (readable ? "" : "  (outside the file)") << "\n";
    }

    text << archive.getNumEntries() << (archive.getNumEntries() == 1 ? " entry\n" : " entries\n");
    return text;
}
} // namespace vamel::archivewriter
