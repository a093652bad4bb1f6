#pragma once

#include "presets/PMSimpleButton.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// The action panel: save and save-as at the left, import and export at the right. Save is
// enabled only while the current preset is a valid user preset.
class PMPanel : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void saveAsClicked() = 0;
        virtual void saveClicked() = 0;
        virtual void importClicked() = 0;
        virtual void exportClicked() = 0;
    };

    explicit PMPanel(Delegate* delegate);

    void setCurrentPreset(PresetStore::Preset preset);

    void buttonClicked(PMSimpleButton* button) override;
    void resized() override;

    PMSimpleButton& getSaveAsButton() noexcept { return saveAsButton; }
    PMSimpleButton& getSaveButton() noexcept { return saveButton; }
    PMSimpleButton& getImportButton() noexcept { return importButton; }
    PMSimpleButton& getExportButton() noexcept { return exportButton; }

private:
    PMSimpleButton saveAsButton;
    PMSimpleButton saveButton;
    PMSimpleButton importButton;
    PMSimpleButton exportButton;
    Delegate* delegate;

    JUCE_DECLARE_NON_COPYABLE(PMPanel)
};
} // namespace vamel
