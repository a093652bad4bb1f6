#pragma once

#include "presets/PMStyle.h"
#include "presets/PresetManagerController.h"
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackground.h"
#include "ui/framework/RMParameterComponent.h"
#include "ui/framework/RMTooltip.h"
#include "ui/framework/VellumMeters.h"
#include "ui/framework/VellumTabs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vamel
{
class VellumAudioProcessor;

// The design area that holds the widgets, the preset bar, the meters and the tooltip. With its
// transparent fill the editor's rendered background shows through.
class ContentComponent : public juce::Component, public RMTooltipParent
{
public:
    ContentComponent() = default;

    void paint(juce::Graphics& g) override;

    juce::Colour fillColour { 0x00000000 };

private:
    JUCE_DECLARE_NON_COPYABLE(ContentComponent)
};

// The framework's plug-in editor. It opens the asset archive, keeps the product's widgets in a
// content component centred in the window, renders the static artwork into one double-density
// image whenever the size changes, keeps the widgets in step with the host parameters and feeds
// the meters on a 16 ms timer, turns widget gestures into host parameter changes with a value
// tooltip, and gives the preset manager access to the processor's state.
//
// A product constructor builds its widgets with this editor as their delegate, adds them to
// content, and calls initialise last.
class VellumEditor : public juce::AudioProcessorEditor,
                     public juce::ChangeListener,
                     public PresetManagerController::PresetDataProvider,
                     public juce::Timer,
                     public RMParameterDelegate,
                     public RMBackground::Delegate
{
public:
    static constexpr float largeDesignWidth = 1024.0f;
    static constexpr float largeDesignHeight = 335.0f;
    static constexpr float smallDesignWidth = 570.0f;
    static constexpr float smallDesignHeight = 177.0f;
    // Editors up to this width use the small design.
    static constexpr int smallDesignMaxWidth = 1000;
    static constexpr int refreshIntervalMs = 16;

    VellumEditor(VellumAudioProcessor& processor, const juce::String& assetPath);
    ~VellumEditor() override;

    // The text of a parameter's normalised value; percentText here.
    virtual juce::String formatParameterValue(int parameterIndex, float value);
    // The widest text the parameter's value can give; it sizes the tooltip box.
    virtual juce::String getWidestValueText(int parameterIndex) = 0;
    // Gap between a widget's top edge and its tooltip box.
    virtual float getTooltipOffset(juce::Component* component);
    virtual void showValueTooltip(juce::Component* component, int parameterIndex);
    virtual std::unique_ptr<VellumTooltip> createTooltip();
    virtual PMStyle createPresetManagerStyle();
    // The colour around the design area.
    virtual juce::Colour getBackgroundColour();
    virtual void layoutLarge() = 0;
    virtual void layoutSmall() = 0;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    // RMParameterDelegate: the widget's parameter is the processor's parameter at that index;
    // an unbound widget (-1) or an index outside the list changes nothing and reads 0.
    void valueChanged(RMParameterComponent* component, int parameterIndex, float value) override;
    void gestureBegin(RMParameterComponent* component, int parameterIndex) override;
    void gestureEnd(RMParameterComponent* component, int parameterIndex) override;
    juce::String getValueText(int parameterIndex) override;
    float getDefaultValue(int parameterIndex) override;
    float getValue(int parameterIndex) override;

    // PresetManagerController::PresetDataProvider
    std::unique_ptr<juce::MemoryBlock> getPresetState() override;
    void setPresetState(const void* data, int size) override;
    juce::Component* getHostComponent() override;
    juce::Component* getEditorComponent() override;

    // RMBackground::Delegate: title, preset-bar background, logo and version text, in design units.
    void drawBackground(juce::Graphics& g, float width, float height) override;

    // Shows the content, creates the preset manager, the meters' pictures and the tooltip, starts
    // the timer and sizes the editor to the design; the product constructor's last call.
    void initialise(float designWidthToUse, float designHeightToUse);

    // Puts the preset bar at the top right with "preset_bg_upper-right.png" behind it.
    void placePresetBarTopRight();

    // The archive's picture of that name; a null image when it is missing.
    juce::Image loadImage(const juce::String& name);

    // The processor's parameter at index, or null for -1 and indices outside the list.
    juce::AudioProcessorParameter* getParameter(int parameterIndex) const;

    // A linear peak in dB: -100 at or below 0.00001.
    static float peakToDecibels(float peak);

    RMBackground background;
    RMAssetArchive assetArchive;
    std::unique_ptr<VellumTooltip> tooltip;
    VellumMeters meters;
    VellumTabs tabs;
    juce::Image logoImage;
    juce::Point<float> logoPosition;
    juce::Font editorFont;
    std::unique_ptr<PresetManagerController> presetManager;
    ContentComponent content;
    float designWidth = largeDesignWidth;
    float designHeight = largeDesignHeight;
    juce::Image titleImage;
    RMLabelPosition titleCorner = RMLabelPosition::aboveLeft;
    bool showTitle = true;
    VellumAudioProcessor* vellumProcessor;
    juce::Image presetBarBackground;
    bool presetBarAtTop = false;
    bool presetBarPlaced = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VellumEditor)
};
} // namespace vamel
