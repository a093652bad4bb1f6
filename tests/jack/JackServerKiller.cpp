// Kills a JACK server the way a crash would, at a chosen moment of another client's start: SIGKILL to the server's
// process DELAY_US microseconds after the server announces the client WATCHED.
//
// Usage: vamel_jack_server_killer CLIENT_NAME SERVER_PID WATCHED DELAY_US TIMEOUT_SECONDS
// The server is the one JACK_DEFAULT_SERVER names; none is started. Connects as soon as the server answers.
// Exits 0 once it killed the server, 1 when WATCHED did not appear within TIMEOUT_SECONDS, 3 when WATCHED was there
// before it could watch (too late to kill at the moment asked for), 4 when no server answered in that time.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/types.h>

namespace
{
using clock_type = std::chrono::steady_clock;

pid_t serverPid = 0;
std::string watched;
long delayUs = 0;
std::atomic<bool> armed { true };   // taken by the one who acts: the kill, or the finding that it is too late
std::atomic<bool> killed { false }; // set once killedUs is written
std::atomic<bool> gone { false };
double killedUs = 0.0;

// JACK's notification thread: the kill happens here, so that nothing but the delay lies between the news and it.
void killOn(const char* name)
{
    if (name == nullptr || watched != name || ! armed.exchange(false))
        return;
    const auto seenAt = clock_type::now();
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(serverPid, SIGKILL);
    killedUs = std::chrono::duration<double, std::micro>(clock_type::now() - seenAt).count();
    killed.store(true, std::memory_order_release);
}

jack_client_t* client = nullptr;

void onClient(const char* name, int registered, void*)
{
    if (registered)
        killOn(name);
}

void onShutdown(void*)
{
    gone = true;
}

bool present(const std::string& name)
{
    char* uuid = jack_get_uuid_for_client_name(client, name.c_str());
    if (uuid == nullptr)
        return false;
    jack_free(uuid);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s CLIENT_NAME SERVER_PID WATCHED DELAY_US TIMEOUT_SECONDS\n", argv[0]);
        return 2;
    }
    serverPid = (pid_t) std::atol(argv[2]);
    watched = argv[3];
    delayUs = std::atol(argv[4]);
    const auto deadline = clock_type::now() + std::chrono::milliseconds((long) (std::atof(argv[5]) * 1000.0));
    if (serverPid <= 0)
        return 2;

    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    while (client == nullptr)
    {
        jack_status_t status {};
        client = jack_client_open(argv[1], static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
        if (client != nullptr)
            break;
        if (clock_type::now() > deadline)
        {
            std::fprintf(stderr, "no JACK server answered\n");
            return 4;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    jack_set_client_registration_callback(client, onClient, nullptr);
    jack_on_shutdown(client, onShutdown, nullptr);
    if (jack_activate(client) != 0)
    {
        std::fprintf(stderr, "could not activate the killer's client\n");
        return 1;
    }
    // Registered before our callbacks were: the moment has passed.
    if (present(watched) && armed.exchange(false))
    {
        std::printf("%s was already there when the killer connected\n", watched.c_str());
        jack_deactivate(client);
        jack_client_close(client);
        return 3;
    }

    while (! killed.load(std::memory_order_acquire) && ! gone && clock_type::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (! killed.load(std::memory_order_acquire))
    {
        std::fprintf(stderr, "%s did not appear in time\n", watched.c_str());
        if (! gone)
        {
            jack_deactivate(client);
            jack_client_close(client);
        }
        return 1;
    }
    std::printf("killed the server (pid %d) %.0f us after %s registered\n", (int) serverPid, killedUs, watched.c_str());
    // Once the server's end is seen, closing only frees the client.
    while (! gone && clock_type::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    jack_client_close(client);
    return 0;
}
