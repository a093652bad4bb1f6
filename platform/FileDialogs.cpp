/*
 * Turns a purpose into dialog settings and runs the system dialog with them asynchronously,
 * passing the result to the caller's callback.
 */
#include "platform/FileDialogs.h"

namespace vamel::platform
{
// Static and free of side effects, so the settings can be examined without opening a dialog.
NativeFileDialogs::Request NativeFileDialogs::describe(Purpose purpose, const juce::String& extension)
{
    Request request;
    request.filePattern = "*." + extension;

    if (purpose == Purpose::importPreset)
    {
        request.title = "Import Preset";
        request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    }
    else
    {
        request.title = "Export Preset";
        request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                        juce::FileBrowserComponent::warnAboutOverwriting;
    }
    return request;
}

NativeFileDialogs::NativeFileDialogs() = default;

// Destroying the chooser closes its dialog and drops its callback.
NativeFileDialogs::~NativeFileDialogs() = default;

void NativeFileDialogs::chooseFile(Purpose purpose, const juce::String& extension, Callback onChosen)
{
    const auto request = describe(purpose, extension);

    // Drops a dialog that is still open, and its callback, before the next one is created.
    chooser.reset();
    // Held in a member because launchAsync() returns at once and the chooser must outlive this
    // call.
    chooser =
        std::make_unique<juce::FileChooser>(request.title, juce::File(), request.filePattern, true, false, nullptr);

    chooser->launchAsync(request.flags,
                         [onChosen = std::move(onChosen)](const juce::FileChooser& finished)
                         {
                             if (onChosen)
                                 onChosen(finished.getResult());
                         });
}
} // namespace vamel::platform
