#pragma once

#include "presets/PMSimpleButton.h"
#include "presets/PMStyle.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// The preset bar: the current preset's name between a previous and a next arrow. A click on the
// bar opens the preset manager; the arrows step. The delegate decides what is possible.
class PMRevealButton : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void revealPresetManager() = 0;
        virtual void selectNextPreset() = 0;
        virtual void selectPreviousPreset() = 0;
        virtual bool hasNextPreset() = 0;
        virtual bool hasPreviousPreset() = 0;
    };

    PMRevealButton(Delegate* delegate, PMStyle style);

    // Shows the record's name and asks the delegate which arrows may step.
    void setPreset(PresetStore::Preset preset);
    void setArrowsEnabled(bool previousEnabled, bool nextEnabled);

    void buttonClicked(PMSimpleButton* button) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    const PresetStore::Preset& getPreset() const noexcept { return preset; }
    const PMStyle& getStyle() const noexcept { return style; }
    bool isPressed() const noexcept { return pressed; }
    PMSimpleButton& getLeftButton() noexcept { return leftButton; }
    PMSimpleButton& getRightButton() noexcept { return rightButton; }

private:
    PMStyle style;
    int justification = juce::Justification::centred;
    bool pressed = false;
    Delegate* delegate;
    PresetStore::Preset preset;
    PMSimpleButton leftButton;
    PMSimpleButton rightButton;
    int textX = 0;
    int textY = 0;

    JUCE_DECLARE_NON_COPYABLE(PMRevealButton)
};
} // namespace vamel
