/*
 * Links the processor's parameters to the product's widgets and draws the window. Gestures come in
 * through the delegate methods and go to the host parameter; values come back when the timer or a
 * processor change message refreshes the widgets. A size change runs resized, which picks the
 * design, centres content, lays out the widgets and renders the artwork that paint later puts in
 * the same centred place. The tooltip and preset manager exist only after initialise, so code that
 * can run earlier checks them for null.
 */
#include "ui/framework/VellumEditor.h"

#include "engine/VellumAudioProcessor.h"
#include "ui/framework/ValueTexts.h"

#include <cmath>

#ifndef VAMEL_VERSION_STRING
#error "VAMEL_VERSION_STRING must name the plug-in's version"
#endif

namespace vamel
{
namespace
{
constexpr const char* productName = "Vamel";
const juce::Colour versionColour(0xff4a4a4a);

// An image drawn at half its pixel size with its top-left corner at (x, y).
void drawHalfSize(juce::Graphics& g, const juce::Image& image, float x, float y)
{
    // Lets drawBackground pass a logo that was never loaded: nothing is drawn and the rest of the
    // artwork still appears.
    if (image.isNull())
        return;
    drawImageStretched(
        g, image, { x, y, static_cast<float>(image.getWidth()) / 2.0f, static_cast<float>(image.getHeight()) / 2.0f });
}
} // namespace

void ContentComponent::paint(juce::Graphics& g)
{
    g.fillAll(fillColour);
}

// Calls no method that a product overrides, because the product's part of the object does not
// exist yet. The tooltip, the preset manager style and the layout therefore wait for initialise.
VellumEditor::VellumEditor(VellumAudioProcessor& processor, const juce::String& assetPath)
    : juce::AudioProcessorEditor(processor),
      assetArchive(findInDataFolder(productName, assetPath)),
      vellumProcessor(&processor)
{
    background.delegate = this;
    background.backgroundColour = juce::Colour(0x7fffffff);

    // The destructor must undo this registration. A change message that arrives before initialise
    // finds presetManager null and refreshes only the widgets.
    processor.addChangeListener(this);
    editorFont = loadArchiveFont(assetArchive, "fonts/overpass-regular.ttf").withHeight(12.0f);
}

VellumEditor::~VellumEditor()
{
    // The callbacks are cut off first, so none can reach the objects destroyed below. Both resets
    // are explicit because content is declared after presetManager and tooltip and would otherwise
    // be destroyed before them.
    stopTimer();
    vellumProcessor->removeChangeListener(this);
    presetManager.reset();
    tooltip.reset();
}

juce::String VellumEditor::formatParameterValue(int, float value)
{
    return percentText(value);
}

float VellumEditor::getTooltipOffset(juce::Component*)
{
    return 2.0f;
}

void VellumEditor::showValueTooltip(juce::Component* component, int parameterIndex)
{
    if (tooltip == nullptr)
        return;

    // Measured in the tooltip's base font, which VellumTooltip leaves at JUCE's default.
    const auto& measuringFont = static_cast<RMTooltip&>(*tooltip).font;
    // The box is sized once per gesture for the widest text, so it keeps its width while
    // valueChanged replaces the text. Rounding up avoids clipping: a text 40.2 wide gives 41, and
    // the 6 extra make a box of 47.
    const auto textWidth =
        static_cast<int>(std::ceil(measuringFont.getStringWidthFloat(getWidestValueText(parameterIndex))));
    tooltip->show(component, textWidth + 6, 15, RMLabelPosition::above, getTooltipOffset(component), { 0.0f, 0.0f },
                  juce::Justification::centred);
}

std::unique_ptr<VellumTooltip> VellumEditor::createTooltip()
{
    return std::make_unique<VellumTooltip>(assetArchive);
}

PMStyle VellumEditor::createPresetManagerStyle()
{
    return PMStyle(loadArchiveFont(assetArchive, "fonts/overpass-mono-semibold.ttf"), 14.0f, juce::Image(),
                   juce::Colour(0xff4a4a4a), juce::Colour(0xff804a4a), loadImage("btn_presets_left_default.png"),
                   loadImage("btn_presets_left_mousedown.png"), loadImage("btn_presets_left_disabled.png"),
                   loadImage("btn_presets_right_default.png"), loadImage("btn_presets_right_mousedown.png"),
                   loadImage("btn_presets_right_disabled.png"), 40.0f, 40.0f);
}

juce::Colour VellumEditor::getBackgroundColour()
{
    return juce::Colour(0xff202020);
}

// Runs inside the product's constructor, so the virtual calls made here and through resized reach
// that product's overrides. Everything resized places has to exist before the setBounds at the
// end.
void VellumEditor::initialise(float designWidthToUse, float designHeightToUse)
{
    if (tabs.getNumTabs() > 0)
    {
        tabs.selectTab(0);
        tabs.setVisible(true);
        content.addAndMakeVisible(tabs);
    }

    addAndMakeVisible(content);
    designWidth = designWidthToUse;
    designHeight = designHeightToUse;

    presetManager =
        std::make_unique<PresetManagerController>(vellumProcessor->presetStore, this, createPresetManagerStyle());
    content.addAndMakeVisible(presetManager->getView().getPresetBar());

    meters.loadLedImages(assetArchive);
    content.addAndMakeVisible(meters);

    tooltip = createTooltip();

    startTimer(refreshIntervalMs);

    // Fills the widgets with the current parameter values at once instead of leaving that to the
    // first timer tick.
    refreshParameterWidgets(*this);
    presetManager->refresh();

    // Changing the size calls resized, which lays out the widgets, places the preset bar and
    // renders the background. A width of 1024 leads to the large design, 570 to the small one.
    setBounds(getX(), getY(), static_cast<int>(designWidth), static_cast<int>(designHeight));
}

void VellumEditor::placePresetBarTopRight()
{
    // A repeated call returns here and does not load the picture again.
    if (presetBarPlaced && presetBarAtTop)
        return;

    // Only records the state. The bar moves and its picture appears at the next resized, so a
    // product calls this before initialise.
    presetBarPlaced = true;
    presetBarAtTop = true;
    presetBarBackground = loadImage("preset_bg_upper-right.png");
}

juce::Image VellumEditor::loadImage(const juce::String& name)
{
    return loadArchiveImage(assetArchive, name);
}

juce::AudioProcessorParameter* VellumEditor::getParameter(int parameterIndex) const
{
    const auto& parameters = processor.getParameters();
    if (parameterIndex < 0 || parameterIndex >= parameters.size())
        return nullptr;
    return parameters[parameterIndex];
}

float VellumEditor::peakToDecibels(float peak)
{
    // The floor avoids the logarithm of zero and meets the formula without a jump, since 0.00001
    // is itself -100 dB. A peak of 0.5 gives about -6.02 dB. NaN fails the comparison and is
    // passed on as NaN.
    return peak <= 0.00001f ? -100.0f : 20.0f * std::log10(peak);
}

void VellumEditor::paint(juce::Graphics& g)
{
    g.fillAll(getBackgroundColour());

    // There is no rendered image until resized has run once; until then only the plain colour
    // shows.
    if (background.renderedImage != nullptr)
    {
        const float w = static_cast<float>(getWidth());
        const float h = static_cast<float>(getHeight());
        // Uses the same centring as resized, so that the labels and marks in the image line up
        // with the live widgets in content.
        g.drawImage(*background.renderedImage,
                    { w / 2.0f - designWidth / 2.0f, h / 2.0f - designHeight / 2.0f, designWidth, designHeight },
                    juce::RectanglePlacement::stretchToFit);
    }
}

void VellumEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Width alone decides: 1000 is still small, 1001 is large. The design size is overwritten
    // below, so the values given to initialise only determine the first window size.
    const bool large = w > smallDesignMaxWidth;

    if (tabs.getNumTabs() > 0)
        tabs.setTabBarHidden(large);

    designWidth = large ? largeDesignWidth : smallDesignWidth;
    designHeight = large ? largeDesignHeight : smallDesignHeight;

    // In a window 1200 wide the large design runs from 88 to 1112. In a window narrower than the
    // design cx is negative, and content is cut equally on both sides: 500 wide with the small
    // design gives -35.
    const float cx = static_cast<float>(w) * 0.5f - designWidth * 0.5f;
    const float cy = static_cast<float>(h) * 0.5f - designHeight * 0.5f;
    const int left = juce::roundToInt(cx);
    const int top = juce::roundToInt(cy);
    const int right = juce::roundToInt(cx + designWidth);
    const int bottom = juce::roundToInt(cy + designHeight);
    content.setBounds(left, top, right - left, bottom - top);

    if (large)
        layoutLarge();
    else
        layoutSmall();

    if (tabs.getNumTabs() > 0)
        tabs.layoutTabButtons(16.0f, 6.0f);

    if (presetManager != nullptr)
    {
        // The bar is a child of content and takes design coordinates: 1024 - 282 - 3 puts its left
        // edge at 739. The view's bounds include cx and cy, so they are relative to the editor.
        presetManager->getView().getPresetBar().setBounds(static_cast<int>(designWidth - 282.0f - 3.0f),
                                                          presetBarAtTop ? 0 : static_cast<int>(designHeight - 32.0f),
                                                          282, 32);
        presetManager->getView().setBounds(static_cast<int>(cx + designWidth - 322.0f), static_cast<int>(cy + 5.0f),
                                           322, static_cast<int>(designHeight - 10.0f));
    }

    // Comes last because the image holds artwork drawn at the widgets' positions, which the layout
    // call has only just set.
    background.renderBackground(content, designWidth, designHeight);
}

void VellumEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Unlike the timer, this also refreshes the preset manager, so preset changes in the display
    // depend on the processor's change message.
    refreshParameterWidgets(*this);
    if (presetManager != nullptr)
        presetManager->refresh();
}

void VellumEditor::timerCallback()
{
    // Polling picks up values changed by host automation without a listener on each parameter.
    refreshParameterWidgets(*this);

    // Taken and reset in one step each, so that a peak the audio thread writes in between is
    // kept for the next tick.
    const float right = vellumProcessor->peakRight.exchange(0.0f, std::memory_order_relaxed);
    const float left = vellumProcessor->peakLeft.exchange(0.0f, std::memory_order_relaxed);
    // The exchange leaves 0 behind, so a tick without new audio reads as -100 dB and the meters
    // start to fall, by 1 dB per 16 ms tick.
    meters.setLevels(peakToDecibels(left), peakToDecibels(right));
}

void VellumEditor::valueChanged(RMParameterComponent*, int parameterIndex, float value)
{
    auto* parameter = getParameter(parameterIndex);
    if (parameter == nullptr)
        return;

    // setValue by itself does not inform the host; the message after it does. Both are needed for
    // the change to be recorded as automation.
    parameter->setValue(value);
    parameter->sendValueChangedMessageToListeners(value);
    // The text is read back from the parameter, so it shows the value the parameter holds, which
    // may differ from the one the widget sent.
    if (tooltip != nullptr)
        tooltip->setText(getValueText(parameterIndex));
}

void VellumEditor::gestureBegin(RMParameterComponent* component, int parameterIndex)
{
    auto* parameter = getParameter(parameterIndex);
    if (parameter == nullptr)
        return;

    // Hosts expect each begin to be matched by an end. gestureEnd makes the same index check, so a
    // widget that is refused here is refused there too.
    parameter->beginChangeGesture();
    showValueTooltip(component, parameterIndex);
}

void VellumEditor::gestureEnd(RMParameterComponent*, int parameterIndex)
{
    auto* parameter = getParameter(parameterIndex);
    if (parameter == nullptr)
        return;

    parameter->endChangeGesture();
    if (tooltip != nullptr)
        tooltip->hide();
}

juce::String VellumEditor::getValueText(int parameterIndex)
{
    auto* parameter = getParameter(parameterIndex);
    return parameter != nullptr ? formatParameterValue(parameterIndex, parameter->getValue()) : juce::String();
}

float VellumEditor::getDefaultValue(int parameterIndex)
{
    auto* parameter = getParameter(parameterIndex);
    return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
}

float VellumEditor::getValue(int parameterIndex)
{
    auto* parameter = getParameter(parameterIndex);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

std::unique_ptr<juce::MemoryBlock> VellumEditor::getPresetState()
{
    auto state = std::make_unique<juce::MemoryBlock>();
    // The block starts empty and is filled here; the caller takes ownership of it.
    vellumProcessor->saveState(*state, true);
    return state;
}

void VellumEditor::setPresetState(const void* data, int size)
{
    vellumProcessor->loadState(data, size, true);
}

juce::Component* VellumEditor::getHostComponent()
{
    return this;
}

juce::Component* VellumEditor::getEditorComponent()
{
    return this;
}

// Width and height are the design's, while getWidth is the window's and serves only to tell the
// large design from the small one. Later pictures cover earlier ones where they overlap.
void VellumEditor::drawBackground(juce::Graphics& g, float width, float height)
{
    if (titleImage.isValid() && showTitle && getWidth() > smallDesignMaxWidth)
    {
        const float iw = static_cast<float>(titleImage.getWidth()) / 2.0f;
        const float ih = static_cast<float>(titleImage.getHeight()) / 2.0f;
        // The corner is split into two independent choices. A title 400 pixels wide takes 200
        // units, so in a right corner of the 1024 design it starts at 824; the default corner
        // gives (0, 0).
        const bool right = titleCorner == RMLabelPosition::aboveRight || titleCorner == RMLabelPosition::belowRight;
        const bool bottom = titleCorner == RMLabelPosition::belowLeft || titleCorner == RMLabelPosition::belowRight;
        drawHalfSize(g, titleImage, right ? width - iw : 0.0f, bottom ? height - ih : 0.0f);
    }

    if (presetBarPlaced && presetBarBackground.isValid())
    {
        const float iw = static_cast<float>(presetBarBackground.getWidth()) / 2.0f;
        const float ih = static_cast<float>(presetBarBackground.getHeight()) / 2.0f;
        // Follows the same presetBarAtTop flag as the bar's bounds in resized, so the picture
        // stays behind the bar.
        drawHalfSize(g, presetBarBackground, width - iw, presetBarAtTop ? 0.0f : height - ih);
    }

    drawHalfSize(g, logoImage, logoPosition.x, logoPosition.y);

    // Right-aligned 8 units before the design's right edge. (Measured from the editor's width, as
    // the window is, the text would leave the design area whenever the window is wider.)
    g.setFont(editorFont);
    g.setColour(versionColour);
    g.drawText(juce::String("v") + VAMEL_VERSION_STRING,
               juce::Rectangle<float>(0.0f, height - 14.0f, width - 8.0f, 14.0f), juce::Justification::centredRight,
               true);
}
} // namespace vamel
