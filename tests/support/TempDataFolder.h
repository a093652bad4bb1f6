#pragma once

#include "platform/DataFolders.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <stdlib.h> // mkdtemp, setenv, unsetenv

namespace vamel::testing
{
// A fresh, empty temporary folder that VAMEL_DATA_DIR points at while the object lives.
// The destructor restores the variable's old value (or unsets it) and deletes the folder.
// Use it as a member of a test fixture or as a local in a test body.
class TempDataFolder
{
public:
    TempDataFolder()
    {
        if (const char* old = std::getenv(platform::dataFolderVariable))
            previousValue = std::string(old);

        auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                           .getChildFile("vamel-test-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        // Without a folder of its own a test must not run at all: it would reach the real folders.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = juce::File(juce::String(pattern));

        ::setenv(platform::dataFolderVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempDataFolder()
    {
        if (previousValue)
            ::setenv(platform::dataFolderVariable, previousValue->c_str(), 1);
        else
            ::unsetenv(platform::dataFolderVariable);

        if (folder.isDirectory())
            folder.deleteRecursively();
    }

    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // The folder itself; both data roots resolve to it.
    const juce::File& root() const noexcept { return folder; }

    // relativePath ("/" between parts) below the folder.
    juce::File file(const juce::String& relativePath) const { return folder.getChildFile(relativePath); }

    // Creates a folder (and its parents) below the folder.
    juce::File makeFolder(const juce::String& relativePath) const
    {
        auto result = file(relativePath);
        result.createDirectory();
        return result;
    }

    // Writes bytes to a file below the folder, creating its parents and replacing an old file.
    juce::File writeFile(const juce::String& relativePath, const void* data, size_t numBytes) const
    {
        auto result = file(relativePath);
        result.getParentDirectory().createDirectory();
        if (numBytes == 0)
        {
            result.deleteFile();
            result.create();
        }
        else
        {
            result.replaceWithData(data, numBytes);
        }
        return result;
    }

    juce::File writeFile(const juce::String& relativePath, const juce::MemoryBlock& data) const
    {
        return writeFile(relativePath, data.getData(), data.getSize());
    }

    juce::File writeText(const juce::String& relativePath, const juce::String& text) const
    {
        auto result = file(relativePath);
        result.getParentDirectory().createDirectory();
        result.replaceWithText(text);
        return result;
    }

    // The factory banks that the build writes to <build dir>/data (test programs live one folder
    // below the build dir, in tests/).
    static juce::File builtFactoryPresets()
    {
        return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
            .getParentDirectory()
            .getParentDirectory()
            .getChildFile("data")
            .getChildFile("Factory Presets");
    }

    // Copies the built factory banks into the folder as "Factory Presets"; false when the build has
    // not made them (the vamel_factory_presets target) or the copy fails.
    bool installBuiltFactoryPresets() const
    {
        const auto built = builtFactoryPresets();
        return built.isDirectory() && built.copyDirectoryTo(file("Factory Presets"));
    }

private:
    std::optional<std::string> previousValue;
    juce::File folder;
};

// The names of the files and folders in folder (not below), sorted case-sensitively.
inline juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}
} // namespace vamel::testing
