#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vamel
{
// Where preset data lives: factory banks below the common data folder, "User Presets" below the
// user data folder (both the same folder when VAMEL_DATA_DIR is set).
class PresetFolders
{
public:
    // Files larger than this are never read as presets (a preset file is 60 bytes).
    static constexpr juce::int64 maxFileSize = 1 << 20;

    PresetFolders(const juce::String& productName, const juce::String& appGroupId);

    void computeFolders();

    // Sets result to relativePath below the user root (an absolute path is taken unchanged);
    // true when something of that name exists.
    bool getUserFile(const juce::String& relativePath, juce::File& result) const;

    // The same below the factory root.
    bool getFactoryFile(const juce::String& relativePath, juce::File& result) const;

    // The whole file (resolved as by getUserFile), or null when it is missing, a folder, larger
    // than maxFileSize or cannot be read in full.
    std::unique_ptr<juce::MemoryBlock> readFile(const juce::String& path) const;

    // Writes data as fileName in relativeFolder ("/" between parts) below the user root, creating
    // missing folders. An existing file of that name, or one whose name differs only in case, is
    // replaced and takes the new name. The bytes go to a temporary file in the same folder first,
    // which then replaces the target, so a failed write leaves the old file whole. Empty data
    // removes the file instead. True when the file holds exactly data (or is gone for empty
    // data); writtenFile, when given, receives the file that holds the data.
    bool writeFileCreatingFolders(const juce::String& relativeFolder, const juce::String& fileName,
                                  const juce::MemoryBlock& data, juce::File* writtenFile = nullptr) const;

    const juce::File& getBaseFolder() const noexcept { return baseFolder; }
    const juce::File& getUserRoot() const noexcept { return userRoot; }
    const juce::File& getFactoryRoot() const noexcept { return factoryRoot; }
    const juce::String& getProductName() const noexcept { return productName; }
    const juce::String& getAppGroupId() const noexcept { return appGroupId; }

private:
    juce::String appGroupId;
    juce::File baseFolder;
    juce::File userRoot;
    juce::File factoryRoot;
    juce::String productName;
};

// The entries directly inside folder of one kind (juce::File::findDirectories or findFiles)
// whose names match wildcard ignoring case, sorted by name ignoring case (ties in code-point
// order). Empty when folder is not an existing folder.
juce::Array<juce::File> listSortedDirectory(const juce::File& folder, int whatToLookFor, const juce::String& wildcard);
} // namespace vamel
