/*
 * Carries preset state between the store, the plug-in and the outside world, and tells the view
 * what to show afterwards. File imports and Base64 messages share one path: the bytes are limited
 * in size, validated by the store, then applied by applyImported. File choosers answer through
 * callbacks that hold a weak reference, so an answer arriving after the controller has gone does
 * nothing. Failures end the operation quietly.
 */
#include "presets/PresetManagerController.h"

#include <cstring>

namespace vamel
{
namespace
{
// Takes the provider as a parameter so that the constructor's initialiser list can use it, null
// included.
juce::Component* hostOf(PresetManagerController::PresetDataProvider* provider)
{
    return provider != nullptr ? provider->getHostComponent() : nullptr;
}

// Base64 texts longer than this would decode to more than a preset file may hold.
constexpr size_t maxBase64Length = (size_t) (PresetFolders::maxFileSize / 3 + 1) * 4;
} // namespace

PresetManagerController::PresetManagerController(PresetStore* presetStore, PresetDataProvider* dataProvider,
                                                 PMStyle style, std::unique_ptr<platform::FileDialogs> dialogs)
    : provider(dataProvider),
      store(presetStore),
      view(presetStore, hostOf(dataProvider), this, std::move(style)),
      fileDialogs(dialogs != nullptr ? std::move(dialogs) : std::make_unique<platform::NativeFileDialogs>())
{
}

// The dialogs go first, so an open one is dismissed before the view leaves.
PresetManagerController::~PresetManagerController()
{
    fileDialogs.reset();
}

void PresetManagerController::refresh()
{
    // showBank rebuilds the preset list even when the bank is already shown, so changes in the
    // store appear.
    view.showBank(store->getCurrent().bankIndex);
}

//==============================================================================
bool PresetManagerController::loadPreset(int bank, int index)
{
    // Only moves state into the plug-in. Selecting the preset in the store is left to the caller,
    // which does so when this returns true.
    const auto payload = store->loadPresetData(bank, index);
    if (payload == nullptr || provider == nullptr)
        return false;

    // The block is freed on return, so the provider has these bytes only for the length of the
    // call.
    provider->setPresetState(payload->getData(), (int) payload->getSize());
    return true;
}

std::unique_ptr<juce::MemoryBlock> PresetManagerController::getPresetState()
{
    return provider != nullptr ? provider->getPresetState() : nullptr;
}

//==============================================================================
void PresetManagerController::importPreset()
{
    juce::WeakReference<PresetManagerController> self(this);
    fileDialogs->chooseFile(platform::FileDialogs::Purpose::importPreset, store->getExtension(),
                            [self](const juce::File& file)
                            {
                                if (auto* controller = self.get())
                                    controller->importFile(file);
                            });
}

void PresetManagerController::importFile(const juce::File& file)
{
    // An empty File means nothing was chosen.
    if (file == juce::File() || provider == nullptr)
        return;

    // The file's name becomes the shown name and later the save-as form's suggestion; a name
    // that could not stay inside a bank is refused with the file.
    if (! PresetStore::isAcceptablePresetName(presetDisplayName(file.getFileName(), true)))
        return;

    // Read whole, with the store's size limit.
    auto bytes = store->getFolders().readFile(file.getFullPathName());
    if (bytes == nullptr)
        return;

    // The cast cannot overflow, as readFile refuses anything above 1048576 bytes.
    const auto payload = store->validatePresetData(bytes->getData(), (std::int32_t) bytes->getSize());
    // The raw file is released before the payload is used, so the payload must own its bytes and
    // not point into them.
    bytes.reset();
    if (payload == nullptr)
        return;

    applyImported(*payload, file.getFileName());
}

// Both callers have checked provider for null. The order matters: the name is set after the state,
// and the view comes last because it reads the current record back from the store.
void PresetManagerController::applyImported(const juce::MemoryBlock& payload, const juce::String& name)
{
    provider->setPresetState(payload.getData(), (int) payload.getSize());
    store->setUnsavedName(name);
    view.refreshCurrentPreset();
}

//==============================================================================
void PresetManagerController::exportPreset()
{
    // The state is taken before the dialog opens, so changes made while it is open are not
    // exported.
    auto state = getPresetState();
    if (state == nullptr)
        return;

    store->addPresetHeader(*state);

    // Held by the dialog's callback, so it goes when the dialog answers or is dismissed.
    std::shared_ptr<const juce::MemoryBlock> presetFile(std::move(state));
    juce::WeakReference<PresetManagerController> self(this);
    fileDialogs->chooseFile(platform::FileDialogs::Purpose::exportPreset, store->getExtension(),
                            [self, presetFile](const juce::File& file)
                            {
                                if (auto* controller = self.get())
                                    controller->exportToFile(file, *presetFile);
                            });
}

void PresetManagerController::exportToFile(const juce::File& file, const juce::MemoryBlock& presetFile)
{
    if (file == juce::File() || file.isDirectory())
        return;

    // Written beside the target first, which then replaces it: a failed write keeps the old file.
    juce::TemporaryFile temporary(file);
    {
        // The inner scope closes the stream before the swap. On an early return the TemporaryFile
        // destructor removes the partial file and the target stays as it was.
        juce::FileOutputStream out(temporary.getFile(), 16384);
        if (! out.openedOk() || ! out.write(presetFile.getData(), presetFile.getSize()))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
void PresetManagerController::deletePreset(int bank, int index)
{
    // The view is rebuilt only after a successful delete, since its rows carry preset indices that
    // the store may have renumbered.
    if (store->deletePreset(bank, index))
        view.showBank(bank);
}

//==============================================================================
void PresetManagerController::presetChanged(void*, const char* message)
{
    if (message == nullptr)
        return;

    // One character cannot encode even a single byte in Base64, so this command never hides a
    // preset.
    if (std::strcmp(message, "r") == 0)
    {
        // The last bank is taken as the user bank. It is scanned first because showBank copies the
        // store's list.
        store->scanBank(store->getBanks().size() - 1);
        view.showBank(store->getBanks().size() - 1);
        return;
    }

    // The limit is (1048576 / 3 + 1) * 4 = 1398104 characters, tested before decoding so that an
    // oversized text allocates nothing.
    if (provider == nullptr || std::strlen(message) > maxBase64Length)
        return;

    juce::MemoryOutputStream decoded(256);
    if (! juce::Base64::convertFromBase64(decoded, juce::String::fromUTF8(message)))
        return;

    // At the longest accepted text the decoded size is 1048578 bytes, which fits the 32-bit
    // argument.
    const auto payload = store->validatePresetData(decoded.getData(), (std::int32_t) decoded.getDataSize());
    if (payload == nullptr)
        return;

    // A message carries no name, so a fixed one is shown.
    applyImported(*payload, "** Imported **");
}
} // namespace vamel
