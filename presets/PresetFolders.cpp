/*
 * Resolves preset paths below the user and factory roots, reads small files whole and replaces
 * files by way of a temporary sibling. The constructor computes the roots, and the const methods
 * then work from them. A write walks the folder path part by part, looks for an entry whose name
 * differs only in case through listSortedDirectory, and swaps the finished temporary file into
 * place. Failures come back as false or null.
 */
#include "presets/PresetFolders.h"

#include "platform/DataFolders.h"

#include <algorithm>
#include <iostream>

namespace vamel
{
namespace
{
// The first entry of folder whose name equals fileName ignoring case; an empty File when none.
juce::File findEntryIgnoringCase(const juce::File& folder, const juce::String& fileName)
{
    // The listing is sorted, so when several names differ only in case the same one is picked each
    // time.
    for (const auto& entry : listSortedDirectory(folder, juce::File::findFilesAndDirectories, "*"))
        if (entry.getFileName().equalsIgnoreCase(fileName))
            return entry;
    return {};
}

// Expects a file that does not exist yet: FileOutputStream appends to an existing one, and the
// size check at the end would then fail.
bool writeWholeFile(const juce::File& file, const juce::MemoryBlock& data)
{
    {
        juce::FileOutputStream out(file);
        if (! out.openedOk() || ! out.write(data.getData(), data.getSize()))
            return false;
        out.flush();
        if (! out.getStatus().wasOk())
            return false;
    }
    // Checked after the inner scope has closed the stream, so the size on disk is the final one.
    return file.getSize() == static_cast<juce::int64>(data.getSize());
}
} // namespace

PresetFolders::PresetFolders(const juce::String& productNameToUse, const juce::String& appGroupIdToUse)
    : appGroupId(appGroupIdToUse),
      productName(productNameToUse)
{
    computeFolders();
}

void PresetFolders::computeFolders()
{
    // The platform layer names the product folder ("Rudmarsen/Vamel") and honours VAMEL_DATA_DIR.
    baseFolder = platform::getCommonDataFolder();
    factoryRoot = baseFolder;
    userRoot = platform::getUserDataFolder();
}

bool PresetFolders::getUserFile(const juce::String& relativePath, juce::File& result) const
{
    result = userRoot.getChildFile(relativePath);
    return result.exists();
}

bool PresetFolders::getFactoryFile(const juce::String& relativePath, juce::File& result) const
{
    result = factoryRoot.getChildFile(relativePath);
    return result.exists();
}

std::unique_ptr<juce::MemoryBlock> PresetFolders::readFile(const juce::String& path) const
{
    juce::File file;
    // Existence alone is not enough, because getUserFile also answers true for a folder.
    if (! getUserFile(path, file) || ! file.existsAsFile())
        return {};

    const auto size = file.getSize();
    // The limit also keeps the size within int for the read below.
    if (size < 0 || size > maxFileSize)
        return {};

    juce::FileInputStream in(file);
    if (! in.openedOk())
        return {};

    auto block = std::make_unique<juce::MemoryBlock>(static_cast<size_t>(size));
    // An empty file skips the read and yields an empty block, not null; a short read yields null.
    if (size > 0 && in.read(block->getData(), static_cast<int>(size)) != static_cast<int>(size))
        return {};

    return block;
}

bool PresetFolders::writeFileCreatingFolders(const juce::String& relativeFolder, const juce::String& fileName,
                                             const juce::MemoryBlock& data, juce::File* writtenFile) const
{
    juce::StringArray parts;
    // "A/B" gives the parts A and B; an empty relativeFolder gives none, so the file goes directly
    // into the user root.
    parts.addTokens(relativeFolder, "/", "");

    auto folder = userRoot;
    for (const auto& part : parts)
    {
        // Parts that would leave the user root are refused.
        if (part == ".." || part.startsWithChar('~'))
            return false;

        folder = folder.getChildFile(part);
        if (folder.exists())
        {
            if (! folder.isDirectory())
            {
                std::cout << "Invalid path (pathname is file)\n" << std::flush;
                return false;
            }
            continue;
        }
        // The result is not tested here. If the folder could not be made, opening the temporary
        // file below fails and the method returns false.
        folder.createDirectory();
    }

    if (! folder.isDirectory())
        folder.createDirectory();

    // The name must be one entry directly inside the folder.
    const auto target = folder.getChildFile(fileName);
    // A name such as "A/x" resolves to a file whose parent is A, not folder, and is refused.
    if (fileName.isEmpty() || target.getParentDirectory() != folder)
        return false;

    // An exact match wins over one that differs in case.
    auto existing = target.exists() ? target : findEntryIgnoringCase(folder, fileName);
    if (existing.isDirectory())
        return false;

    if (data.isEmpty())
    {
        // Nothing to delete counts as success, since the file is gone either way.
        if (existing != juce::File() && ! existing.deleteFile())
            return false;
        if (writtenFile != nullptr)
            *writtenFile = target;
        return true;
    }

    // Being in the same folder keeps the temporary file on the target's volume, so the later
    // replacement need not copy between volumes. The random name keeps concurrent writers apart.
    const auto temp = folder.getNonexistentChildFile(
        ".vamel-write-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()), ".tmp", false);

    if (! writeWholeFile(temp, data))
    {
        temp.deleteFile();
        return false;
    }

    // Replacing the old spelling first avoids leaving two files whose names differ only in case.
    auto destination = existing != juce::File() ? existing : target;
    if (! temp.replaceFileIn(destination))
    {
        temp.deleteFile();
        return false;
    }

    // A file whose name differed only in case now holds the data; it takes the new name when it can.
    if (destination != target && destination.moveFileTo(target))
        destination = target;

    if (writtenFile != nullptr)
        *writtenFile = destination;
    return true;
}

juce::Array<juce::File> listSortedDirectory(const juce::File& folder, int whatToLookFor, const juce::String& wildcard)
{
    juce::Array<juce::File> result;
    if (! folder.isDirectory())
        return result;

    // The iterator takes every name and the wildcard is tested below, because its own test follows
    // the platform's case rule.
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", whatToLookFor))
    {
        const auto file = entry.getFile();
        if (file.getFileName().matchesWildcard(wildcard, true))
            result.add(file);
    }

    std::sort(result.begin(), result.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  const auto& pathA = a.getFullPathName();
                  const auto& pathB = b.getFullPathName();
                  // std::sort is not stable, so names equal but for case need the second
                  // comparison for a fixed order: "Lead" comes before "lead".
                  if (const auto order = pathA.compareIgnoreCase(pathB); order != 0)
                      return order < 0;
                  return pathA.compare(pathB) < 0;
              });
    return result;
}
} // namespace vamel
