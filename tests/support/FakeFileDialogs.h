#pragma once

#include "platform/FileDialogs.h"

#include <memory>
#include <utility>
#include <vector>

namespace vamel::testing
{
// What the file dialogs were asked, kept apart from the dialogs object so that a test can still
// look (and answer) after the object's owner is gone.
struct FileDialogLog
{
    struct Request
    {
        platform::FileDialogs::Purpose purpose;
        juce::String extension;
        platform::FileDialogs::Callback callback;
    };

    std::vector<Request> requests;

    bool hasPending() const
    {
        for (const auto& request : requests)
            if (request.callback)
                return true;
        return false;
    }

    // Answers the latest request still open with file (juce::File() for a cancel).
    void answer(const juce::File& file)
    {
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        {
            if (it->callback)
            {
                const auto callback = std::move(it->callback);
                it->callback = nullptr;
                callback(file);
                return;
            }
        }
    }

    void cancel() { answer(juce::File()); }
};

// File dialogs that show nothing: every request waits in the log until the test answers it.
class FakeFileDialogs : public platform::FileDialogs
{
public:
    explicit FakeFileDialogs(std::shared_ptr<FileDialogLog> log) : log(std::move(log)) {}

    void chooseFile(Purpose purpose, const juce::String& extension, Callback onChosen) override
    {
        log->requests.push_back({ purpose, extension, std::move(onChosen) });
    }

private:
    std::shared_ptr<FileDialogLog> log;
};
} // namespace vamel::testing
