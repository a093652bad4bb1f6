#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vamel
{
// Told when one of a group of radio buttons is clicked.
class RMRadioButtonDelegate
{
public:
    virtual ~RMRadioButtonDelegate() = default;
    virtual void radioButtonSelected(int index) = 0;
};

// A row of up to ten tab buttons, each tied to a page; selecting a tab shows its page and hides
// the others. With the bar hidden every page shows at once.
class VellumTabs : public juce::Component, public RMRadioButtonDelegate
{
public:
    static constexpr int maxTabs = 10;

    // A tab's button: shows its name and selected state, reports clicks to its delegate.
    class TabButton : public juce::Component
    {
    public:
        TabButton(int index, RMRadioButtonDelegate* delegate, const juce::String& name);

        void setSelected(bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        int getIndex() const noexcept { return index; }

        void paint(juce::Graphics& g) override;
        void mouseUp(const juce::MouseEvent& event) override;

    private:
        int index;
        bool selected = false;
        RMRadioButtonDelegate* delegate;
        juce::String name;

        JUCE_DECLARE_NON_COPYABLE(TabButton)
    };

    struct Tab
    {
        juce::Component* page = nullptr;
        std::unique_ptr<TabButton> button;
        float buttonWidth = 0.0f;
        float buttonHeight = 0.0f;
    };

    VellumTabs() = default;
    ~VellumTabs() override;

    // Fills the next tab slot with page and a new button of that size, added to the bar. Refuses
    // a null page and an eleventh tab.
    bool addTab(juce::Component* page, const juce::String& name, float buttonWidth, float buttonHeight);

    // The component whose size every page takes; its parent is laid out again on selection.
    void setPageArea(juce::Component* newPageArea) noexcept { pageArea = newPageArea; }
    juce::Component* getPageArea() const noexcept { return pageArea; }

    int getNumTabs() const noexcept { return numTabs; }
    int getSelectedTab() const noexcept { return selectedTab; }
    const Tab& getTab(int index) const { return tabs[static_cast<size_t>(index)]; }

    void selectTab(int index);
    void radioButtonSelected(int index) override;

    // Buttons side by side with 5-pixel gaps; the bar at (x, y), as wide as the buttons and as
    // high as the first one.
    void layoutTabButtons(float x, float y);

    // Hidden: the bar disappears and every page shows. Shown: only the selected page shows.
    void setTabBarHidden(bool hidden);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Component* pageArea = nullptr;
    Tab tabs[maxTabs];
    int selectedTab = 0;
    int numTabs = 0;

    JUCE_DECLARE_NON_COPYABLE(VellumTabs)
};
} // namespace vamel
