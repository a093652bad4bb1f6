// Linked into every test program: it runs headless and away from the user's home. With no DISPLAY
// JUCE opens ":0", which may be another program's X server, and a display that goes away while a
// test runs ends the test process. "none" names no display, so JUCE opens none. HOME becomes a
// fresh folder of the process's own, removed at exit: JUCE reads the desktop's scale through
// dconf, which writes below HOME.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h> // mkdtemp, setenv
#include <unistd.h> // getpid

namespace
{
class HeadlessSession
{
public:
    HeadlessSession()
    {
        std::error_code error;
        const auto temp = std::filesystem::temp_directory_path(error);
        std::string pattern = ((error ? std::filesystem::path("/tmp") : temp) / "vamel-home-XXXXXX").string();
        // Without a home of its own a test must not run at all: it would reach the user's.
        if (::mkdtemp(pattern.data()) == nullptr || ::setenv("HOME", pattern.c_str(), 1) != 0 ||
            ::setenv("DISPLAY", "none", 1) != 0)
        {
            std::perror("no temporary HOME for the test");
            std::abort();
        }
        home = pattern;
    }

    ~HeadlessSession()
    {
        // A forked child that exits normally leaves the folder to its parent.
        if (::getpid() != owner)
            return;
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }

    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

private:
    const pid_t owner = ::getpid();
    std::string home;
};

const HeadlessSession session;
} // namespace
