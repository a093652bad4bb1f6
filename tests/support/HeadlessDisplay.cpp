// Linked into every test program: it runs headless and away from the user's home. With no DISPLAY
// JUCE opens ":0", which may be another program's X server, and a display that goes away while a
// test runs ends the test process. "none" names no display, so JUCE opens none. HOME becomes a
// fresh folder of the process's own, removed at exit: JUCE reads the desktop's scale through
// dconf, which writes below HOME. JACK is pointed at a server name that no one runs and may not
// start one, so that no test joins the user's JACK server, whatever JACK_DEFAULT_SERVER says.
//
// The folder goes even when the process does not exit: a signal that ends it (an abort, a crash, a
// stop from ctest) removes it first. The folder's name holds the process's ID, so that the next
// test program to start removes what a process killed outright left behind.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include <dirent.h> // getdents64
#include <fcntl.h>
#include <stdlib.h> // mkdtemp, setenv
#include <sys/stat.h>
#include <unistd.h> // getpid, getuid

namespace
{
constexpr char prefix[] = "vamel-home-";

// Set once before any handler is installed; the handlers only read them.
char homePath[4096];
pid_t owner;

// Removes the entry name below the folder parent, and all it holds, with calls that are safe in a
// signal handler. Links are removed, never followed.
void removeTree(int parent, const char* name, int depth) noexcept
{
    if (::unlinkat(parent, name, 0) == 0 || errno != EISDIR || depth > 32)
        return;
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    alignas(dirent64) char entries[4096];
    ssize_t length;
    while ((length = ::getdents64(folder, entries, sizeof entries)) > 0)
        for (ssize_t at = 0; at < length;)
        {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                removeTree(folder, entry->d_name, depth + 1);
        }
    ::close(folder);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

constexpr int endingSignals[] = { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP };
struct sigaction previous[sizeof endingSignals / sizeof endingSignals[0]];

// Removes the folder, then hands the signal to whoever had it before (JUCE, a sanitizer, the
// default): a fault comes again as the instruction reruns, a sent signal is sent once more.
void removeHomeAndPassOn(int signal, siginfo_t* info, void*)
{
    const int saved = errno;
    if (::getpid() == owner)
        removeTree(AT_FDCWD, homePath, 0);
    for (std::size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; ++i)
        if (endingSignals[i] == signal)
            ::sigaction(signal, &previous[i], nullptr);
    if (info == nullptr || info->si_code <= 0)
        ::raise(signal);
    errno = saved;
}

void installHandlers()
{
    struct sigaction action
    {
    };
    action.sa_sigaction = removeHomeAndPassOn;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; ++i)
        ::sigaction(endingSignals[i], &action, &previous[i]);
}

// The folders of test processes that are gone: named for a process ID that no process has.
void removeFoldersOfEndedProcesses(const std::filesystem::path& temp)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + sizeof prefix - 1, &end, 10);
        struct stat status;
        if (pid <= 0 || end == nullptr || *end != '-' || ::lstat(entry.path().c_str(), &status) != 0 ||
            ! S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
            continue;
        if (::kill((pid_t) pid, 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

class HeadlessSession
{
public:
    HeadlessSession()
    {
        std::error_code error;
        auto temp = std::filesystem::temp_directory_path(error);
        if (error)
            temp = "/tmp";
        removeFoldersOfEndedProcesses(temp);

        owner = ::getpid();
        std::string pattern = (temp / (prefix + std::to_string(owner) + "-XXXXXX")).string();
        const auto jackServer = "vamel-none-" + std::to_string(::getuid()) + "-" + std::to_string(owner) + "-" +
                                std::to_string(std::random_device {}());
        // Without them a test must not run at all: it would reach the user's home, display or JACK server.
        if (pattern.size() >= sizeof homePath || ::mkdtemp(pattern.data()) == nullptr ||
            ::setenv("HOME", pattern.c_str(), 1) != 0 || ::setenv("DISPLAY", "none", 1) != 0 ||
            ::setenv("JACK_DEFAULT_SERVER", jackServer.c_str(), 1) != 0 ||
            ::setenv("JACK_NO_START_SERVER", "1", 1) != 0)
        {
            std::perror("no temporary HOME, display or JACK server name for the test");
            std::abort();
        }
        std::memcpy(homePath, pattern.c_str(), pattern.size() + 1);
        installHandlers();
    }

    ~HeadlessSession()
    {
        // A forked child that exits normally leaves the folder to its parent.
        if (::getpid() != owner)
            return;
        std::error_code error;
        std::filesystem::remove_all(homePath, error);
    }

    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;
};

const HeadlessSession session;
} // namespace
