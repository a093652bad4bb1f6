#pragma once

// A processor in a fresh data folder, with or without the build's asset archive, and a recorder of
// what the host hears from the processor.

#include "engine/VamelAudioProcessor.h"
#include "support/TempDataFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vamel::testing
{
// The archive the build writes to <build dir>/data (test programs live in <build dir>/tests).
inline juce::File builtAssetArchive()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("data/appdata/Assets.rma");
}

// What the plug-in wrapper would pass on to the host: gesture starts and ends and value changes.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        std::ostringstream text;
        text << "value " << index << ' ' << value;
        events.push_back(text.str());
        lastValues[index] = value;
    }

    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back("begin " + std::to_string(index));
    }

    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back("end " + std::to_string(index));
    }

    // The events without their values: "begin 0", "value 0", "end 0".
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> result;
        for (const auto& event : events)
        {
            std::istringstream in(event);
            std::string what, index;
            in >> what >> index;
            result.push_back(what + " " + index);
        }
        return result;
    }

    std::vector<std::string> events;
    std::map<int, float> lastValues;
};

class EditorFixture
{
public:
    // withArchive: the build's archive copied to appdata/Assets.rma of the data folder; the
    // factory banks too when asked for.
    explicit EditorFixture(bool withArchive, bool withFactoryPresets = false)
    {
        if (withArchive)
        {
            const auto archive = builtAssetArchive();
            archiveInstalled = archive.existsAsFile() && data.makeFolder("appdata").isDirectory() &&
                               archive.copyFileTo(data.file("appdata/Assets.rma"));
        }
        if (withFactoryPresets)
            presetsInstalled = data.installBuiltFactoryPresets();

        processor = std::make_unique<VamelAudioProcessor>();
        processor->addListener(&host);
    }

    ~EditorFixture() { processor->removeListener(&host); }

    juce::AudioProcessorParameter& parameter(int index) { return *processor->getParameters()[index]; }

    // Delivers the pending asynchronous messages (change messages among them).
    static void dispatchMessages(int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TempDataFolder data;
    bool archiveInstalled = false;
    bool presetsInstalled = false;
    HostRecorder host;
    std::unique_ptr<VamelAudioProcessor> processor;
};
} // namespace vamel::testing
