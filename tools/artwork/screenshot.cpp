// vamel-screenshot: renders the editor headless into PNG files.
//
//   vamel-screenshot <folder>
//       with VAMEL_DATA_DIR pointing at a data folder that holds appdata/Assets.rma, writes
//       editor-large.png (1024 x 335), editor-small.png (570 x 177), their @2x versions, and
//       editor-tooltip@2x.png (the large design while the volume knob is dragged).

#include "engine/VamelAudioProcessor.h"
#include "tools/common/PictureTools.h"
#include "ui/editor/VamelAudioProcessorEditor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>

namespace
{
bool snapshot(juce::Component& component, const juce::File& folder, const juce::String& name)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = component.createComponentSnapshot(component.getLocalBounds(), true, scale);
        const auto file = folder.getChildFile(name + (scale > 1.0f ? "@2x.png" : ".png"));
        if (! vamel::picturetools::writePng(image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return true;
}

// Lights the meters as a loud chord would.
void showLevels(vamel::VellumEditor& editor, vamel::VellumAudioProcessor& processor)
{
    for (int tick = 0; tick < 4; ++tick)
    {
        processor.peakLeft = 0.72f;
        processor.peakRight = 0.55f;
        editor.timerCallback();
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vamel-screenshot <folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1])));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    vamel::VamelAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> created(processor.createEditor());
    auto* editor = dynamic_cast<vamel::VamelAudioProcessorEditor*>(created.get());
    if (editor == nullptr)
    {
        std::cerr << "the processor made no product editor\n";
        return 1;
    }
    editor->stopTimer();
    showLevels(*editor, processor);

    editor->setSize(1024, 335);
    bool ok = snapshot(*editor, folder, "editor-large");

    editor->setSize(570, 177);
    showLevels(*editor, processor);
    ok = ok && snapshot(*editor, folder, "editor-small");

    // A drag on the volume knob, with the tooltip faded fully in.
    editor->setSize(1024, 335);
    editor->gestureBegin(&editor->volumeKnob, 0);
    editor->volumeKnob.setValueAndRepaint(0.82f);
    editor->valueChanged(&editor->volumeKnob, 0, 0.82f);
    for (int tick = 0; tick < 15; ++tick)
        editor->tooltip->timerCallback();
    editor->xyPad.dragging = true;
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 2.0f);
    const auto file = folder.getChildFile("editor-tooltip@2x.png");
    ok = ok && vamel::picturetools::writePng(image, file);
    std::cout << file.getFullPathName() << "\n";
    editor->gestureEnd(&editor->volumeKnob, 0);

    created.reset();
    return ok ? 0 : 1;
}
