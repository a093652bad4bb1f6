/*
 * Checks that a TempDataFolder points both data roots at a new, empty folder through one
 * environment variable, and that its end deletes the folder and puts back the variable's earlier
 * state, be it a value or unset. Each object restores what it found, so nested ones must end in
 * reverse order, as the scopes here make them.
 */
#include "platform/DataFolders.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vamel
{
namespace
{
// Gives an unset variable a text of its own, so that it compares as different from one set to an
// empty string.
juce::String variable()
{
    const char* value = std::getenv(platform::dataFolderVariable);
    return value == nullptr ? juce::String("<unset>") : juce::String::fromUTF8(value);
}

TEST(TempDataFolderTest, PointsBothRootsAtAFreshFolderAndRestoresTheOldValue)
{
    const auto outer = variable();
    juce::File kept;
    {
        testing::TempDataFolder first;
        kept = first.root();
        EXPECT_TRUE(kept.isDirectory());
        EXPECT_EQ(kept.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ(platform::getCommonDataFolder(), kept);
        EXPECT_EQ(platform::getUserDataFolder(), kept);

        first.writeText("a/b/c.txt", "text");
        first.writeFile("a/empty.bin", nullptr, 0);
        EXPECT_EQ(first.file("a/b/c.txt").loadFileAsString(), "text");
        EXPECT_TRUE(first.file("a/empty.bin").existsAsFile());

        {
            testing::TempDataFolder nested;
            EXPECT_NE(nested.root(), kept);
            EXPECT_EQ(platform::getUserDataFolder(), nested.root());
        }
        EXPECT_EQ(variable(), kept.getFullPathName());
    }
    EXPECT_FALSE(kept.exists());
    EXPECT_EQ(variable(), outer);
}

TEST(TempDataFolderTest, UnsetsTheVariableWhenItWasUnset)
{
    const char* old = std::getenv(platform::dataFolderVariable);
    // Copied because the pointer from getenv may no longer be valid once the variable is changed.
    const std::string saved = old == nullptr ? std::string() : std::string(old);
    ::unsetenv(platform::dataFolderVariable);
    {
        testing::TempDataFolder folder;
        EXPECT_NE(std::getenv(platform::dataFolderVariable), nullptr);
    }
    EXPECT_EQ(std::getenv(platform::dataFolderVariable), nullptr);
    if (old != nullptr)
        ::setenv(platform::dataFolderVariable, saved.c_str(), 1);
}
} // namespace
} // namespace vamel
