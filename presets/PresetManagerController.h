#pragma once

#include "platform/FileDialogs.h"
#include "presets/PMStyle.h"
#include "presets/PresetChangeObserver.h"
#include "presets/PresetManagerView.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vamel
{
// Joins the processor's preset store, the preset manager's view and the editor: loads stored
// presets into the plug-in, hands out its state for saving, imports and exports preset files,
// deletes presets and keeps the view in step with the store. Message thread only; it reports
// no failure to the user.
class PresetManagerController : public PresetManagerView::Delegate, public PresetChangeObserver::Delegate
{
public:
    // How the preset manager reaches the plug-in's state and the editor (the editor implements it).
    class PresetDataProvider
    {
    public:
        virtual ~PresetDataProvider() = default;
        // A new block with the plug-in's state in its preset form.
        virtual std::unique_ptr<juce::MemoryBlock> getPresetState() = 0;
        // Applies preset state to the plug-in.
        virtual void setPresetState(const void* data, int size) = 0;
        // The component over which the preset manager opens.
        virtual juce::Component* getHostComponent() = 0;
        virtual juce::Component* getEditorComponent() = 0;
    };

    // store and provider must not be null and outlive the controller. Without fileDialogs the
    // system's own dialogs are used.
    PresetManagerController(PresetStore* store, PresetDataProvider* provider, PMStyle style,
                            std::unique_ptr<platform::FileDialogs> fileDialogs = nullptr);
    ~PresetManagerController() override;

    // Shows the bank of the store's current preset again (after every change of the plug-in's state).
    void refresh();

    // PresetManagerView::Delegate
    bool loadPreset(int bank, int index) override;
    std::unique_ptr<juce::MemoryBlock> getPresetState() override;
    void importPreset() override;
    void exportPreset() override;
    void deletePreset(int bank, int index) override;

    // PresetChangeObserver::Delegate
    void presetChanged(void* source, const char* message) override;

    PresetManagerView& getView() noexcept { return view; }

private:
    void importFile(const juce::File& file);
    void exportToFile(const juce::File& file, const juce::MemoryBlock& presetFile);
    void applyImported(const juce::MemoryBlock& payload, const juce::String& name);

    PresetDataProvider* provider;
    PresetStore* store;
    PresetManagerView view;
    std::unique_ptr<platform::FileDialogs> fileDialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetManagerController)
    JUCE_DECLARE_NON_COPYABLE(PresetManagerController)
};
} // namespace vamel
