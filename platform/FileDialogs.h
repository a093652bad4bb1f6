#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vamel::platform
{
// How the preset manager asks the user for a preset file to import or to export to. A request
// is answered once, on the message thread, with the chosen file or, when the user cancelled,
// with juce::File(). A dialog object that is destroyed before the user answers never answers.
class FileDialogs
{
public:
    enum class Purpose
    {
        importPreset, // an existing file to read
        exportPreset  // a file to write; the dialog asks before an existing file is replaced
    };

    using Callback = std::function<void(const juce::File&)>;

    virtual ~FileDialogs() = default;

    // extension is the preset extension without the dot; the dialog offers "*.<extension>".
    virtual void chooseFile(Purpose purpose, const juce::String& extension, Callback onChosen) = 0;
};

// The system's own open and save dialogs through juce::FileChooser, run asynchronously. A new
// request dismisses one that is still open, without an answer.
class NativeFileDialogs : public FileDialogs
{
public:
    // What a dialog is built with.
    struct Request
    {
        juce::String title;
        juce::String filePattern;
        int flags = 0;
    };

    static Request describe(Purpose purpose, const juce::String& extension);

    NativeFileDialogs();
    ~NativeFileDialogs() override;

    void chooseFile(Purpose purpose, const juce::String& extension, Callback onChosen) override;

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE(NativeFileDialogs)
};
} // namespace vamel::platform
