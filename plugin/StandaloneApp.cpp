// The Standalone application: JUCE's standalone window and player, and a JACK MIDI input next to the MIDI
// devices that JUCE's own settings offer. Both follow the JACK server: they connect when one starts after the
// application, and again when it restarts.

#include "plugin/JackMidiInput.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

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
        window = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);
        window->setVisible(true);

        if (auto* holder = window->getPluginHolder())
        {
            jackMidi = std::make_unique<JackMidiInput>(holder->player.getMidiMessageCollector());
            jackMidi->open(getApplicationName() + " MIDI");
            startTimer(jackCheckIntervalMs);
        }
    }

    void shutdown() override
    {
        stopTimer();
        jackMidi = nullptr; // before the player it feeds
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

    // The message thread. A server that went away is let go of here, and one that appeared is connected to.
    void timerCallback() override
    {
        if (jackMidi != nullptr && jackMidi->followServer(getApplicationName() + " MIDI"))
            reopenJackAudio();
    }

    // JUCE's JACK device closes for good when its server shuts down, and finds no device when the application
    // starts before the server: with JACK the chosen device type and no device running, the chosen setup is opened
    // again once a server runs.
    void reopenJackAudio()
    {
        auto* holder = window != nullptr ? window->getPluginHolder() : nullptr;
        if (holder == nullptr)
            return;
        auto& devices = holder->deviceManager;
        if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && device->isOpen())
            return;
        const auto chosen = devices.createStateXml();
        if (chosen == nullptr || chosen->getStringAttribute("deviceType") != "JACK")
            return;
        for (auto* type : devices.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                type->scanForDevices();
        devices.closeAudioDevice();
        devices.initialise(holder->getNumInputChannels(), holder->getNumOutputChannels(), chosen.get(), false);
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<JackMidiInput> jackMidi;
};
} // namespace vamel

START_JUCE_APPLICATION(vamel::StandaloneApp)
