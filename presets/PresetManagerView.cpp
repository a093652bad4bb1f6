/*
 * Shows banks and presets in two lists beside the preset bar and turns clicks into calls on the
 * store and the delegate. The store holds the current preset; the view keeps shownBank, the bank
 * on display, which may differ from the current preset's bank. showBank rebuilds the preset list
 * from the store, and setCurrentPreset updates bar and panel together. Loading goes through the
 * delegate, and the result is shown after it reports success. The save-as form and the
 * confirmation dialogue call back into the view to finish their work.
 */
#include "presets/PresetManagerView.h"

#include "presets/PMResources.h"

namespace vamel
{
namespace
{
// The left edge and width of the two lists; the fractions are taken in double and kept as float.
float bankListWidth(int w)
{
    // For a width of 532 this is 500 * 0.4 - 2 + 10 = 208; the list starts at x 19 and so ends at
    // 227.
    return (float) ((w - 32) * 0.4 - 2.0 + 10.0);
}
float presetListX(int w)
{
    // At width 532 this gives 200 + 39 - 3 = 236, clear of the bank list's end at 227.
    return (float) ((w - 32) * 0.4 + 39.0 - 3.0);
}
float presetListWidth(int w)
{
    // At width 532 this gives 300 - 26 = 274, so the list ends at 510. In general its right edge
    // is 22 pixels inside the view's.
    return (float) ((w - 32) * 0.6 - 26.0);
}

void drawStretched(juce::Graphics& g, const juce::Image& image, float x, float y, float width, float height)
{
    // An image that could not be loaded is skipped and the rest is still drawn.
    if (image.isValid())
        g.drawImage(image, { x, y, width, height }, juce::RectanglePlacement::stretchToFit);
}
} // namespace

//==============================================================================
void PresetManagerView::Background::mouseDown(const juce::MouseEvent&)
{
    if (delegate != nullptr)
        delegate->backgroundPlateClicked();
}

void PresetManagerView::Background::paint(juce::Graphics& g)
{
    // Black at 60 per cent dims the host while leaving it visible behind the manager.
    g.fillAll(juce::Colour::fromFloatRGBA(0.0f, 0.0f, 0.0f, 0.6f));
}

//==============================================================================
PresetManagerView::PresetManagerView(PresetStore* presetStore, juce::Component* hostComponent, Delegate* viewDelegate,
                                     PMStyle style)
    : dialogue(this, this),
      saveAs(this),
      delegate(viewDelegate),
      presetBar(this, std::move(style)),
      background(this),
      bankList(this, 0),
      presetList(this, 1),
      panel(this),
      store(presetStore),
      host(hostComponent)
{
    const auto current = store->getCurrent();
    // The bank rows are filled here; showBank merely moves the selection among them.
    for (const auto& bank : store->getBanks())
        bankList.addItem(bank.displayName, bank.index, false, bank.index == current.bankIndex);

    // The lists go into their scroll areas before showBank runs, because it updates the list
    // bounds through them.
    presetScroll.setList(&presetList);
    bankScroll.setList(&bankList);
    addAndMakeVisible(bankScroll);
    addAndMakeVisible(presetScroll);

    categoryCaption = PMResources::getImage("pm_caption_category.png");
    presetCaption = PMResources::getImage("pm_caption_preset.png");
    frameTop = PMResources::getImage("pm_frame_top.png");
    frameLeft = PMResources::getImage("pm_frame_left.png");
    frameRight = PMResources::getImage("pm_frame_right.png");
    frameBottom = PMResources::getImage("pm_frame_bottom.png");
    frameTopLeft = PMResources::getImage("pm_frame_top_left.png");
    frameTopRight = PMResources::getImage("pm_frame_top_right.png");
    frameBottomLeft = PMResources::getImage("pm_frame_bottom_left.png");
    frameBottomRight = PMResources::getImage("pm_frame_bottom_right.png");
    frameCentre = PMResources::getImage("pm_frame_centre.png");

    // With no valid current preset this stays -1, which matches no bank, and the preset list stays
    // empty.
    shownBank = -1;
    if (current.valid)
    {
        // Set ahead of the call so that showBank treats the bank as already shown; its row was
        // marked as selected when the rows were added.
        shownBank = current.bankIndex;
        showBank(current.bankIndex);
    }

    // Needed when the current record is not valid, as showBank was then not called and bar and
    // panel have had no record yet.
    setCurrentPreset(store->getCurrent());
    addAndMakeVisible(panel);
}

PresetManagerView::~PresetManagerView() = default;

//==============================================================================
void PresetManagerView::showBank(int bank)
{
    // Kept because shownBank is overwritten below, while the scroll update at the end must still
    // know whether the bank changed.
    const int previousBank = shownBank;
    if (bank != previousBank)
    {
        bankList.setSelectedItem(bank);
        shownBank = bank;
        bankScroll.updateListBounds(false);
    }

    const auto banks = store->getBanks();
    // A bank out of range, such as -1, gives an empty list instead of a bad access.
    const auto presets = juce::isPositiveAndBelow(bank, banks.size()) ? banks.getReference(bank).presets
                                                                      : juce::Array<PresetStore::Preset>();
    const auto current = store->getCurrent();

    presetList.clearItems();
    // Both indices must match: preset 3 of the shown bank is not marked when the current preset is
    // number 3 of another bank.
    for (const auto& preset : presets)
        presetList.addItem(preset.displayName, preset.presetIndex, preset.isUser,
                           current.valid && bank == current.bankIndex && preset.presetIndex == current.presetIndex);

    setCurrentPreset(current);
    presetScroll.updateListBounds(bank == previousBank);
    // Called directly because JUCE sends resized() only when the size changes, and a rebuilt list
    // may have the same size as before.
    presetList.resized();
}

// Used after an import, when the plug-in's state comes from no stored preset, so no row stays
// selected.
void PresetManagerView::refreshCurrentPreset()
{
    setCurrentPreset(store->getCurrent());
    presetList.setSelectedItem(-1);
}

void PresetManagerView::setCurrentPreset(PresetStore::Preset preset)
{
    presetBar.setPreset(preset);
    panel.setCurrentPreset(preset);
}

//==============================================================================
void PresetManagerView::revealPresetManager()
{
    if (host == nullptr)
        return;

    // The backdrop is added before the view so that it lies beneath it. The view's own bounds are
    // not set here.
    background.setBounds(0, 0, host->getWidth(), host->getHeight());
    host->addAndMakeVisible(background);
    host->addAndMakeVisible(this);
}

void PresetManagerView::selectNextPreset()
{
    step(store->next());
}

void PresetManagerView::selectPreviousPreset()
{
    step(store->previous());
}

void PresetManagerView::step(PresetStore::Preset record)
{
    // With nowhere to step the store answers with an invalid "error" record and stays put; the
    // bar only needs its arrows brought up to date.
    if (! record.valid)
    {
        setCurrentPreset(store->getCurrent());
        return;
    }

    // Must come before the load, which uses shownBank. Stepping from the last preset of bank 0
    // into bank 1 thus changes the list first and then loads from bank 1.
    if (record.bankIndex != shownBank)
        showBank(record.bankIndex);

    if (delegate != nullptr && delegate->loadPreset(shownBank, record.presetIndex))
        setCurrentPreset(record);
}

bool PresetManagerView::hasNextPreset()
{
    return store->hasNext();
}

bool PresetManagerView::hasPreviousPreset()
{
    // Bank 0, preset 0 is the very first position and answers false; bank 1, preset 0 answers true
    // because a bank lies before it.
    const auto current = store->getCurrent();
    return current.valid && (current.bankIndex > 0 || current.presetIndex > 0);
}

//==============================================================================
void PresetManagerView::backgroundPlateClicked()
{
    // A state still waiting in the form is released first, so clicking the backdrop abandons a
    // pending save.
    if (saveAs.getState() != nullptr)
        saveAs.releaseState();

    // Removing a component that is not a child does nothing, so neither overlay has to be open.
    removeChildComponent(&saveAs);
    removeChildComponent(&dialogue);

    if (host != nullptr)
    {
        host->removeChildComponent(this);
        host->removeChildComponent(&background);
    }
}

//==============================================================================
void PresetManagerView::listItemSelected(int listId, int index)
{
    // The ids are those given in the constructor: 0 for banks, 1 for presets.
    if (listId == 0)
    {
        // showBank updates the bank list's bounds when the bank changes, which may move the scroll
        // position, so the position is kept and put back.
        const int scrollY = bankScroll.getViewPositionY();
        showBank(index);
        if (bankScroll.getViewedComponent() != nullptr)
            bankScroll.setViewPosition(bankScroll.getViewPositionX(), scrollY);
        return;
    }

    // The store's selection moves only after the load has succeeded; a failed load leaves the
    // current preset as it was.
    if (delegate != nullptr && delegate->loadPreset(shownBank, index))
    {
        store->selectByIndex(shownBank, index);
        setCurrentPreset(store->getCurrent());
    }
}

void PresetManagerView::listItemDeleteClicked(int listId, int index)
{
    if (listId != 1)
        return;

    // Nothing is deleted yet. Bank and index are handed to the dialogue, and the deletion happens
    // in dialogueConfirmed.
    dialogue.show("Delete preset?", store->getPresetName(shownBank, index), shownBank, index);
}

//==============================================================================
void PresetManagerView::saveAsClicked()
{
    const auto current = store->getCurrent();
    // Captured when the form opens, so the sound saved is the one at this click, not at the moment
    // the name is confirmed. Without a delegate it is null, which savePresetAs tolerates.
    auto state = delegate != nullptr ? delegate->getPresetState() : nullptr;

    saveAs.show(store->findUserBank(), current, std::move(state));
    addAndMakeVisible(saveAs);
    saveAs.toFront(false);
    // The name is typed at once, without a click into the field first.
    if (saveAs.isShowing())
        saveAs.getNameField().grabKeyboardFocus();
}

void PresetManagerView::saveClicked()
{
    // The same rule as the panel's save button: only a valid user preset is overwritten.
    const auto current = store->getCurrent();
    if (! current.valid || ! current.isUser || delegate == nullptr)
        return;

    // Saved under the name and bank the preset already has. When the plug-in hands out no state,
    // nothing is written.
    if (auto state = delegate->getPresetState())
        store->savePreset(*state, current.displayName, current.bankIndex);
}

void PresetManagerView::importClicked()
{
    if (delegate != nullptr)
        delegate->importPreset();
}

void PresetManagerView::exportClicked()
{
    if (delegate != nullptr)
        delegate->exportPreset();
}

//==============================================================================
bool PresetManagerView::presetNameExists(int bank, const juce::String& name)
{
    const auto banks = store->getBanks();
    if (! juce::isPositiveAndBelow(bank, banks.size()))
        return false;

    // The comparison is with the shown name, which is also what the user types.
    for (const auto& preset : banks.getReference(bank).presets)
        if (preset.displayName == name)
            return true;
    return false;
}

void PresetManagerView::closeSaveAs()
{
    removeChildComponent(&saveAs);
}

void PresetManagerView::savePresetAs(int bank, const juce::String& name, juce::MemoryBlock* state)
{
    // The block is borrowed and not freed here. A null state skips the save, but the form still
    // closes.
    if (state != nullptr)
        store->savePreset(*state, name, bank);

    removeChildComponent(&saveAs);
    // Rebuilds the list from the store, so the saved preset appears even when its bank was already
    // on display.
    showBank(bank);
}

//==============================================================================
void PresetManagerView::dialogueConfirmed(int result, int bank, int index)
{
    // Any answer other than 1 leaves the preset alone. The controller's deletePreset refreshes the
    // list itself.
    if (result == 1 && delegate != nullptr)
        delegate->deletePreset(bank, index);
}

//==============================================================================
void PresetManagerView::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto fw = (float) w, fh = (float) h;

    // The frame is nine tiles that meet without overlap: corners stay 16 by 16, edges stretch in
    // one direction and the centre in both. At width 532 the top edge is 500 wide.
    drawStretched(g, frameTopLeft, 0.0f, 0.0f, 16.0f, 16.0f);
    drawStretched(g, frameTop, 16.0f, 0.0f, fw - 32.0f, 16.0f);
    drawStretched(g, frameTopRight, fw - 16.0f, 0.0f, 16.0f, 16.0f);
    drawStretched(g, frameRight, fw - 16.0f, 16.0f, 16.0f, fh - 32.0f);
    drawStretched(g, frameBottomRight, fw - 16.0f, fh - 16.0f, 16.0f, 16.0f);
    drawStretched(g, frameBottom, 16.0f, fh - 16.0f, fw - 32.0f, 16.0f);
    drawStretched(g, frameBottomLeft, 0.0f, fh - 16.0f, 16.0f, 16.0f);
    drawStretched(g, frameLeft, 0.0f, 16.0f, 16.0f, fh - 32.0f);
    drawStretched(g, frameCentre, 16.0f, 16.0f, fw - 32.0f, fh - 32.0f);

    juce::Path header;
    // Only the two upper corners are rounded. The strip runs from y 12 to 52 and holds the panel,
    // which resized() places at 20 to 44.
    header.addRoundedRectangle(12.0f, 12.0f, fw - 24.0f, 40.0f, 2.0f, 2.0f, true, true, false, false);
    g.setColour(juce::Colour(0xff141414));
    g.fillPath(header);

    drawStretched(g, categoryCaption, 19.0f, 60.0f, 41.0f, 7.0f);
    drawStretched(g, presetCaption, presetListX(w), 60.0f, 30.0f, 7.0f);

    g.setColour(juce::Colour(0xff2b2b2b));
    // The plates use the same width functions as the lists in resized(), plus 2 pixels, so a
    // change there moves both. At width 532 they span 19 to 229 and 236 to 512.
    g.fillRoundedRectangle(19.0f, 70.0f, bankListWidth(w) + 2.0f, fh - 91.0f, 2.0f);
    g.fillRoundedRectangle(presetListX(w), 70.0f, presetListWidth(w) + 2.0f, fh - 91.0f, 2.0f);
}

void PresetManagerView::resized()
{
    const int w = getWidth(), h = getHeight();
    // A view lower than 91 pixels would give a negative height, so the value stops at 0.
    const int listHeight = juce::jmax(0, h - 91);

    // The backdrop is the host's child, so it covers the host's own area.
    if (host != nullptr)
        background.setBounds(host->getLocalBounds());

    // The width is w - 45: at 532 the panel runs from 23 to 510, level with the preset list's
    // right edge.
    panel.setBounds(23, 20, juce::jmax(0, w - 32 - 3 - 10), 24);
    bankScroll.setBounds(19, 71, juce::jmax(0, (int) bankListWidth(w)), listHeight);
    presetScroll.setBounds((int) presetListX(w), 71, juce::jmax(0, (int) presetListWidth(w)), listHeight);

    // Taking 26 off the size and starting at 13 leaves an equal margin on both sides: at width 532
    // the overlays run from 13 to 519.
    const int overlayWidth = juce::jmax(0, juce::roundToInt((double) w - 24.0 - 2.0));
    const int overlayHeight = juce::jmax(0, juce::roundToInt((double) h - 24.0 - 2.0));
    // Both overlays are sized even while they are not on display, so they have their place when
    // they are added.
    saveAs.setBounds(13, 13, overlayWidth, overlayHeight);
    dialogue.setBounds(13, 13, overlayWidth, overlayHeight);
}
} // namespace vamel
