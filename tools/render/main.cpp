// Renders a Standard MIDI File through Vamel into a stereo WAV file:
//   vamel-render [options] input.mid
// See --help for the options.

#include "tools/render/RenderCommand.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace
{
std::atomic<bool> stopRequested { false };
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onSignal(int)
{
    stopRequested.store(true);
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return vamel::RenderCommand::run(arguments, juce::File::getCurrentWorkingDirectory(), stdout, stderr,
                                     stopRequested);
}
