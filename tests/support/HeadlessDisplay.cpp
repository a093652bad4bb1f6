// Linked into the test programs that run JUCE's message loop: they run headless. With no DISPLAY
// JUCE opens ":0", which may be another program's X server, and a display that goes away while a
// test runs ends the test process. "none" names no display, so JUCE opens none.
#include <cstdlib>

namespace
{
[[maybe_unused]] const bool headless = ::setenv("DISPLAY", "none", 1) == 0;
} // namespace
