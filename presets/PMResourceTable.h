#pragma once

// The preset manager's embedded files; the table is generated at build time
// (vamel_pm_resources in presets/CMakeLists.txt).
namespace vamel
{
struct PMResourceEntry
{
    const char* name;
    const unsigned char* data;
    int size;
};

extern const PMResourceEntry pmResourceEntries[];
extern const int pmResourceEntryCount;
} // namespace vamel
