#pragma once

namespace vamel
{
// The entry point for preset-change messages from outside the preset manager: "r" asks for the
// user bank to be read again, any other text is a preset in Base64. Nothing in the plug-in sends
// such messages; an integration that adds a sender calls the delegate on the message thread.
class PresetChangeObserver
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // source is the sender, for the sender's own use; message is NUL-terminated UTF-8.
        virtual void presetChanged(void* source, const char* message) = 0;
    };
};
} // namespace vamel
