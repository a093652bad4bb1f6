#include "plugin/JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>

namespace vamel
{
// The libjack functions the input uses, looked up in the library that JUCE's JACK device loads.
struct JackMidiInput::Library
{
    void* handle = nullptr;
    decltype(&::jack_client_open) clientOpen = nullptr;
    decltype(&::jack_client_close) clientClose = nullptr;
    decltype(&::jack_port_register) portRegister = nullptr;
    decltype(&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype(&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype(&::jack_on_shutdown) onShutdown = nullptr;
    decltype(&::jack_activate) activate = nullptr;
    decltype(&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype(&::jack_midi_get_event_count) midiGetEventCount = nullptr;
    decltype(&::jack_midi_event_get) midiEventGet = nullptr;
    decltype(&::jack_set_error_function) setErrorFunction = nullptr;

    Library()
    {
        handle = ::dlopen("libjack.so.0", RTLD_LAZY);
        if (handle == nullptr)
            handle = ::dlopen("libjack.so", RTLD_LAZY);
        if (handle == nullptr)
            return;
        find(clientOpen, "jack_client_open");
        find(clientClose, "jack_client_close");
        find(portRegister, "jack_port_register");
        find(portGetBuffer, "jack_port_get_buffer");
        find(setProcessCallback, "jack_set_process_callback");
        find(onShutdown, "jack_on_shutdown");
        find(activate, "jack_activate");
        find(getSampleRate, "jack_get_sample_rate");
        find(midiGetEventCount, "jack_midi_get_event_count");
        find(midiEventGet, "jack_midi_event_get");
        find(setErrorFunction, "jack_set_error_function");
        // While no server runs the input looks for one every second: libjack's report of each failed attempt is
        // not printed (JUCE's JACK device, once open, keeps libjack's errors to itself as well).
        if (setErrorFunction != nullptr)
            setErrorFunction([](const char*) {});
    }

    ~Library()
    {
        if (handle != nullptr)
            ::dlclose(handle);
    }

    bool complete() const
    {
        return clientOpen && clientClose && portRegister && portGetBuffer && setProcessCallback && onShutdown &&
               activate && getSampleRate && midiGetEventCount && midiEventGet;
    }

    template <typename Function>
    void find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(::dlsym(handle, name));
    }
};

JackMidiInput::JackMidiInput(juce::MidiInputCallback& destination) : queue(destination) {}

JackMidiInput::~JackMidiInput()
{
    close();
}

bool JackMidiInput::open(const juce::String& clientName)
{
    close();
    if (jack == nullptr)
        jack = std::make_unique<Library>();
    if (! jack->complete())
        return false;

    jack_status_t status {};
    auto* c = jack->clientOpen(clientName.toRawUTF8(), JackNoStartServer, &status);
    if (c == nullptr)
        return false;
    auto* p = jack->portRegister(c, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    if (p == nullptr)
    {
        jack->clientClose(c);
        return false;
    }

    client = c;
    port = p;
    sampleRate = (double) jack->getSampleRate(c);
    serverGone = false;
    jack->setProcessCallback(c, &JackMidiInput::processCallback, this);
    jack->onShutdown(c, &JackMidiInput::shutdownCallback, this);
    queue.start();
    if (jack->activate(c) != 0)
    {
        close();
        return false;
    }
    ++connections;
    return true;
}

void JackMidiInput::close()
{
    if (client != nullptr)
    {
        // Closing also deactivates the client; after its server's shutdown it only frees it. Either way JACK's
        // process thread no longer runs for it when this returns.
        jack->clientClose(static_cast<jack_client_t*>(client));
        client = nullptr;
        port = nullptr;
    }
    queue.stop();
}

bool JackMidiInput::followServer(const juce::String& clientName, const std::function<void()>& afterServerLoss)
{
    // One look at the state: a loss seen later waits for the next call.
    if (client != nullptr && ! serverGone.load())
        return false;
    if (client != nullptr && afterServerLoss)
        afterServerLoss();
    // open() first lets go of a client whose server shut down.
    return open(clientName);
}

int JackMidiInput::processCallback(std::uint32_t frames, void* self)
{
    static_cast<JackMidiInput*>(self)->process(frames);
    return 0;
}

// JACK's thread, which may not close the client: the message thread does, at its next followServer.
void JackMidiInput::shutdownCallback(void* self)
{
    static_cast<JackMidiInput*>(self)->serverGone = true;
}

// JACK's process thread: no allocation, no lock. Each message keeps its place in the cycle as a time.
void JackMidiInput::process(std::uint32_t frames)
{
    void* buffer = jack->portGetBuffer(static_cast<jack_port_t*>(port), frames);
    if (buffer == nullptr)
        return;
    const double cycleStart = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const std::uint32_t count = jack->midiGetEventCount(buffer);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;
        if (jack->midiEventGet(&event, buffer, i) == 0)
            queue.push(event.buffer, event.size, cycleStart + (double) event.time / sampleRate);
    }
}
} // namespace vamel
