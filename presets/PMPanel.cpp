/*
 * Lays out four picture buttons and turns their clicks into delegate calls. buttonClicked tells
 * the buttons apart by address, so a click from another button is ignored, as is every click while
 * there is no delegate. setCurrentPreset gates save alone; the other three stay as they are.
 */
#include "presets/PMPanel.h"

namespace vamel
{
PMPanel::PMPanel(Delegate* panelDelegate) : delegate(panelDelegate)
{
    setButtonPictures(saveAsButton, "pm_panel_saveas", false, this, 72.0f, 24.0f);
    setButtonPictures(saveButton, "pm_panel_save", true, this, 53.0f, 24.0f);
    setButtonPictures(importButton, "pm_panel_import", false, this, 60.0f, 24.0f);
    setButtonPictures(exportButton, "pm_panel_export", false, this, 68.0f, 24.0f);

    addAndMakeVisible(saveAsButton);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(importButton);
    addAndMakeVisible(exportButton);
}

void PMPanel::setCurrentPreset(PresetStore::Preset preset)
{
    setButtonEnabled(saveButton, preset.isUser && preset.valid);
}

void PMPanel::buttonClicked(PMSimpleButton* button)
{
    if (delegate == nullptr)
        return;

    if (button == &saveAsButton)
        delegate->saveAsClicked();
    else if (button == &saveButton)
        delegate->saveClicked();
    else if (button == &importButton)
        delegate->importClicked();
    else if (button == &exportButton)
        delegate->exportClicked();
}

void PMPanel::resized()
{
    // Widths are the drawn widths, with 8-pixel gaps: at width 300, save-as starts at 61, export
    // at 232, and import at 164, ending 8 short of export.
    const float w = (float) getWidth();
    const int h = getHeight();
    const float save = saveButton.getDrawnWidth(), saveAs = saveAsButton.getDrawnWidth();
    const float import = importButton.getDrawnWidth(), exportWidth = exportButton.getDrawnWidth();

    saveButton.setBounds(0, 0, (int) save, h);
    saveAsButton.setBounds((int) (save + 8.0f), 0, (int) saveAs, h);
    exportButton.setBounds((int) (w - exportWidth), 0, (int) exportWidth, h);
    importButton.setBounds((int) (w - exportWidth - import - 8.0f), 0, (int) import, h);
}
} // namespace vamel
