/*
 * Resolves both data roots through one helper, which prefers the environment override to the
 * system's folder.
 */
#include "platform/DataFolders.h"

#include <cstdlib>

namespace vamel::platform
{
namespace
{
juce::File overrideFolder()
{
    const char* value = std::getenv(dataFolderVariable);
    // An empty variable counts as unset; the null File tells productFolder() to use the system
    // location.
    if (value == nullptr || *value == '\0')
        return {};
    // A relative value is resolved against the working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(value));
}

juce::File productFolder(juce::File::SpecialLocationType base)
{
    if (const auto folder = overrideFolder(); folder != juce::File())
        return folder;
    return juce::File::getSpecialLocation(base).getChildFile("Rudmarsen").getChildFile("Vamel");
}
} // namespace

juce::File getCommonDataFolder()
{
    return productFolder(juce::File::commonApplicationDataDirectory);
}

juce::File getUserDataFolder()
{
    return productFolder(juce::File::userApplicationDataDirectory);
}
} // namespace vamel::platform
