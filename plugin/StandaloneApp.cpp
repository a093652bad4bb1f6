// The Standalone application: JUCE's standalone window and player, and a JACK MIDI input next to the MIDI
// devices that JUCE's own settings offer. Both follow the JACK server: they connect when one starts after the
// application, and again when it restarts or dies.

#include "plugin/JackMidiInput.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vamel
{
class StandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        properties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        // The JACK MIDI input opens before the window opens its audio device, so that a server lost while that device
        // opens is lost to the input too, and the device is closed before the input opens again (followServer).
        jackMidi = std::make_unique<JackMidiInput>(toPlayer);
        jackMidi->open(getApplicationName() + " MIDI");

        window = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);
        window->setVisible(true);

        if (auto* holder = window->getPluginHolder())
        {
            toPlayer.target = &holder->player.getMidiMessageCollector();
            startTimer(jackCheckIntervalMs);
        }
        else
            jackMidi = nullptr;
    }

    void shutdown() override
    {
        stopTimer();
        jackMidi = nullptr; // before the player it feeds
        toPlayer.target = nullptr;
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        }
        else
            quit();
    }

private:
    // A calm interval: while no server runs, each check is one failed attempt to connect, a few milliseconds.
    static constexpr int jackCheckIntervalMs = 1000;

    // The message thread. A server that went away is let go of here, one that appeared is connected to, and JACK
    // audio, when chosen, is opened again when it does not run on the server the MIDI input is connected to. Events
    // the MIDI input dropped are logged when their count grew, so at most once a second.
    void timerCallback() override
    {
        if (jackMidi == nullptr)
            return;
        const auto connectionBefore = jackMidi->connection();
        jackMidi->followServer(getApplicationName() + " MIDI", [this] { closeJackAudio(); });
        followJackServerWithAudio(connectionBefore);
        if (const auto dropped = droppedMidi.update(jackMidi->droppedCount()); dropped.isNotEmpty())
            juce::Logger::writeToLog(dropped);
    }

    // JUCE's JACK device lived on the server that the MIDI input lost: closed while its client is still libjack's.
    void closeJackAudio()
    {
        auto* holder = window != nullptr ? window->getPluginHolder() : nullptr;
        if (holder == nullptr)
            return;
        if (auto* device = holder->deviceManager.getCurrentAudioDevice();
            device != nullptr && device->getTypeName() == "JACK")
            holder->deviceManager.closeAudioDevice();
    }

    // JUCE's JACK device closes for good when its server shuts down, finds no device when the application starts
    // before the server, and stays open, with no client on any server, when its server dies while it opens (JUCE
    // does not check jack_activate). So each check judges the device on its own: with JACK the chosen device type and
    // a server answering the MIDI input, a device that is not open, or was opened during another of the input's
    // connections, is closed and the chosen setup opened again. A device opened elsewhere (at the start, in the
    // settings) is taken to run on the server of the connection before this check's.
    void followJackServerWithAudio(std::uint32_t connectionBefore)
    {
        auto* holder = window != nullptr ? window->getPluginHolder() : nullptr;
        if (holder == nullptr)
            return;
        auto& devices = holder->deviceManager;
        auto* device = devices.getCurrentAudioDevice();
        if (device != audioDevice)
        {
            audioDevice = device;
            audioConnection = connectionBefore;
        }

        const auto chosen = devices.createStateXml();
        if (devices.getCurrentAudioDeviceType() != "JACK" || chosen == nullptr ||
            chosen->getStringAttribute("deviceType") != "JACK")
        {
            reopenError.clear(); // another device type chosen: JACK is left alone
            return;
        }
        const auto connection = jackMidi->connection();
        if (connection == 0)
            return; // no server answers
        if (device != nullptr && device->isOpen() && audioConnection == connection)
            return;

        devices.closeAudioDevice();
        for (auto* type : devices.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                type->scanForDevices();
        auto error =
            devices.initialise(holder->getNumInputChannels(), holder->getNumOutputChannels(), chosen.get(), false);
        audioDevice = devices.getCurrentAudioDevice();
        audioConnection = connection;
        if (error.isEmpty() && (audioDevice == nullptr || ! audioDevice->isOpen()))
            error = "no device opened";

        // Tried again at every check; each new error is logged once.
        if (error.isEmpty())
        {
            if (reopenError.isNotEmpty())
                juce::Logger::writeToLog("JACK audio opened again");
            reopenError.clear();
        }
        else if (error != reopenError)
        {
            juce::Logger::writeToLog("JACK audio did not open again: " + error);
            reopenError = error;
        }
    }

    // Hands the JACK MIDI input's messages to the player, once the window has made it.
    struct ToPlayer : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override
        {
            if (auto* player = target.load(std::memory_order_acquire))
                player->handleIncomingMidiMessage(source, message);
        }

        std::atomic<juce::MidiInputCallback*> target { nullptr };
    };

    juce::ApplicationProperties properties;
    ToPlayer toPlayer;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<JackMidiInput> jackMidi;
    // The device the last check saw, and the MIDI input's connection during which it was opened.
    juce::AudioIODevice* audioDevice = nullptr;
    std::uint32_t audioConnection = 0;
    juce::String reopenError; // the last error logged, until JACK audio opens
    JackMidiDropReport droppedMidi;
};
} // namespace vamel

START_JUCE_APPLICATION(vamel::StandaloneApp)
