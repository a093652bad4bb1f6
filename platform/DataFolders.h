#pragma once

#include <juce_core/juce_core.h>

namespace vamel::platform
{
// Environment variable that points every data root at one folder (tests set it).
inline constexpr const char* dataFolderVariable = "VAMEL_DATA_DIR";

// Root of the shared data: the factory banks and "appdata/Assets.rma".
// Below the common application-data folder in "Rudmarsen/Vamel".
juce::File getCommonDataFolder();

// Root of the user's own data: "User Presets". Below the user application-data
// folder in "Rudmarsen/Vamel", since users cannot write to the common folder.
juce::File getUserDataFolder();
} // namespace vamel::platform
