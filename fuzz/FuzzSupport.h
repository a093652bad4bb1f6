#pragma once

// Shared by the fuzz targets: checks that end the run with the input saved, and one temporary
// data folder per process.

#include "platform/DataFolders.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h> // mkdtemp, setenv

namespace vamel::fuzz
{
// A broken property is a finding: say which, then abort so that libFuzzer keeps the input.
[[noreturn]] inline void checkFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

#define VAMEL_FUZZ_CHECK(condition)                                                                                    \
    ((condition) ? (void) 0 : ::vamel::fuzz::checkFailed(#condition, __FILE__, __LINE__))

inline bool isUnitValue(float v) noexcept
{
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f;
}

// JUCE's GUI side for the rest of the process, as a host has it. Never shut down: at exit JUCE's
// own statics may already be gone, and libFuzzer ends the process with exit().
inline void initialiseJuceForProcess()
{
    static const auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(initialiser);
}

// A fresh folder below TMPDIR that VAMEL_DATA_DIR points at until the process ends, when it is
// removed again. Made on first use; every data root of the process resolves to it.
class ProcessDataFolder
{
public:
    static const juce::File& get()
    {
        static const ProcessDataFolder instance;
        return instance.folder;
    }

    // Copies the factory banks the build wrote into the folder as "Factory Presets" (once).
    static void installFactoryPresets(const juce::File& builtFactoryPresets)
    {
        const auto target = get().getChildFile("Factory Presets");
        if (target.isDirectory())
            return;
        // Without them the targets would quietly test less: a broken build must show.
        if (! builtFactoryPresets.isDirectory() || ! builtFactoryPresets.copyDirectoryTo(target))
            checkFailed("the build's factory presets can be installed", __FILE__, __LINE__);
    }

private:
    ProcessDataFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vamel-fuzz-XXXXXX";
        // Never fall back to the real data folders.
        if (::mkdtemp(pattern.data()) == nullptr || ::setenv(platform::dataFolderVariable, pattern.c_str(), 1) != 0)
            std::abort();
        folder = juce::File(juce::String::fromUTF8(pattern.c_str()));
    }

    ~ProcessDataFolder() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace vamel::fuzz
