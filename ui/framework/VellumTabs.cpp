/*
 * Switches between pages with a row of buttons. A click goes from the button through the delegate
 * to selectTab, which shows one page and has the page area's parent lay itself out again. The
 * pages are not owned and must stay alive while the tabs use them; the buttons are owned.
 */
#include "ui/framework/VellumTabs.h"

namespace vamel
{
VellumTabs::TabButton::TabButton(int indexToUse, RMRadioButtonDelegate* delegateToUse, const juce::String& nameToUse)
    : index(indexToUse),
      delegate(delegateToUse),
      name(nameToUse)
{
}

// Does not repaint; selectTab does that after the call.
void VellumTabs::TabButton::setSelected(bool shouldBeSelected)
{
    selected = shouldBeSelected;
}

void VellumTabs::TabButton::paint(juce::Graphics& g)
{
    // The half-pixel inset keeps the one-pixel outline inside the button's bounds.
    const auto area = getLocalBounds().toFloat().reduced(0.5f);
    const juce::Colour ink(0xff4a4a4a);

    if (selected)
    {
        g.setColour(ink);
        g.fillRoundedRectangle(area, 3.0f);
        g.setColour(juce::Colours::white);
    }
    else
    {
        g.setColour(ink);
        g.drawRoundedRectangle(area, 3.0f, 1.0f);
    }

    g.setFont(juce::jmax(1.0f, static_cast<float>(getHeight()) * 0.6f));
    g.drawText(name, getLocalBounds(), juce::Justification::centred, true);
}

void VellumTabs::TabButton::mouseUp(const juce::MouseEvent& event)
{
    // Acting on release lets the user cancel by dragging off the button first.
    if (isEnabled() && delegate != nullptr && getLocalBounds().contains(event.getPosition()))
        delegate->radioButtonSelected(index);
}

//==============================================================================
VellumTabs::~VellumTabs()
{
    for (auto& tab : tabs)
        tab.button.reset();
}

bool VellumTabs::addTab(juce::Component* page, const juce::String& name, float buttonWidth, float buttonHeight)
{
    if (page == nullptr || numTabs >= maxTabs)
        return false;

    auto& tab = tabs[static_cast<size_t>(numTabs)];
    tab.page = page;
    tab.button = std::make_unique<TabButton>(numTabs, this, name);
    tab.buttonWidth = buttonWidth;
    tab.buttonHeight = buttonHeight;
    // Only the button's look is set. The page's visibility stays as it is until selectTab or
    // setTabBarHidden runs.
    tab.button->setSelected(numTabs == selectedTab);
    addAndMakeVisible(*tab.button);
    ++numTabs;
    return true;
}

void VellumTabs::selectTab(int index)
{
    selectedTab = index;

    for (int i = 0; i < numTabs; ++i)
    {
        auto& tab = tabs[static_cast<size_t>(i)];
        const bool isSelected = tab.button->getIndex() == index;
        tab.page->setVisible(isSelected);
        tab.button->setSelected(isSelected);
        tab.button->repaint();
    }

    if (pageArea != nullptr)
    {
        if (auto* parent = pageArea->getParentComponent())
        {
            // Called directly because the parent's size has not changed, so JUCE would not call
            // it. Skipped while the page area has no parent.
            parent->resized();
            parent->repaint();
        }
    }
}

void VellumTabs::radioButtonSelected(int index)
{
    selectTab(index);
}

namespace
{
int toSize(float value)
{
    return juce::jmax(0, static_cast<int>(value));
}
} // namespace

void VellumTabs::layoutTabButtons(float x, float y)
{
    float offset = 0.0f;

    for (int i = 0; i < numTabs; ++i)
    {
        auto& tab = tabs[static_cast<size_t>(i)];
        tab.button->setBounds(static_cast<int>(offset), 0, toSize(tab.buttonWidth), toSize(tab.buttonHeight));
        offset = offset + tab.buttonWidth + 5.0f;
    }

    // The last gap is taken off again: two buttons 60 wide start at 0 and 65 and give a bar of
    // 125. Without tabs the -5 becomes 0.
    setBounds(static_cast<int>(x), static_cast<int>(y), toSize(offset - 5.0f), toSize(tabs[0].buttonHeight));
}

void VellumTabs::setTabBarHidden(bool hidden)
{
    setVisible(! hidden);

    for (int i = 0; i < numTabs; ++i)
    {
        auto& tab = tabs[static_cast<size_t>(i)];
        // Without the bar nobody could switch pages, so all are shown; when it returns, only the
        // selected page stays.
        tab.page->setVisible(hidden || tab.button->getIndex() == selectedTab);
    }
}

void VellumTabs::paint(juce::Graphics&) {}

void VellumTabs::resized()
{
    if (pageArea == nullptr)
        return;

    // Pages fill the page area from its origin, so positions inside a page equal positions in the
    // area.
    for (int i = 0; i < numTabs; ++i)
        tabs[static_cast<size_t>(i)].page->setBounds(0, 0, pageArea->getWidth(), pageArea->getHeight());
}
} // namespace vamel
