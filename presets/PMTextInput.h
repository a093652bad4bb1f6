#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// The save-as form's one-line name field: a plain single-line text editor.
class PMTextInput : public juce::TextEditor
{
public:
    PMTextInput() : juce::TextEditor(juce::String(), 0) {}
};
} // namespace vamel
