#pragma once

#include "presets/PMSimpleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// How a row of a PMList talks to its list.
class PMListItemDelegate
{
public:
    virtual ~PMListItemDelegate() = default;
    virtual void itemClicked(int index) = 0;
    virtual void deleteItemClicked(int index) = 0;
};

// A list of 24-pixel rows, each a name that can be selected and may carry a delete button.
// Clicks come back to the delegate as (list id, row index) pairs.
class PMList : public juce::Component, public PMListItemDelegate
{
public:
    static constexpr int rowHeight = 24;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void listItemSelected(int listId, int index) = 0;
        virtual void listItemDeleteClicked(int listId, int index) = 0;
    };

    class Item : public juce::Component, public PMSimpleButton::Delegate
    {
    public:
        // Sets the list's font to the row height 13 and shares it.
        Item(const juce::String& name, int index, bool deletable, bool selected, PMListItemDelegate* delegate,
             juce::Font& listFont);

        void buttonClicked(PMSimpleButton* button) override;

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void paint(juce::Graphics& g) override;
        void resized() override;

        // Repaints when the flag changes.
        void setSelected(bool shouldBeSelected);

        bool isSelected() const noexcept { return selected; }
        bool isPressed() const noexcept { return pressed; }
        bool isDeletable() const noexcept { return deletable; }
        int getIndex() const noexcept { return index; }
        const juce::String& getName() const noexcept { return name; }
        const juce::Font& getFont() const noexcept { return font; }
        PMSimpleButton& getDeleteButton() noexcept { return deleteButton; }

    private:
        int listPosition() const;

        juce::Font font;
        int listYAtPress = 0;
        bool pressed = false;
        PMListItemDelegate* delegate;
        PMSimpleButton deleteButton;
        juce::String name;
        int index;
        bool deletable;
        bool selected;

        JUCE_DECLARE_NON_COPYABLE(Item)
    };

    PMList(Delegate* delegate, int listId);
    ~PMList() override;

    // Adds a row on top of the others; the caller lays the list out afterwards.
    void addItem(const juce::String& name, int index, bool deletable, bool selected);
    void clearItems();

    // Selects every row with this index and no other; an index no row has clears the selection.
    void setSelectedItem(int index);

    void itemClicked(int index) override;
    void deleteItemClicked(int index) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    int getListId() const noexcept { return listId; }
    int getNumItems() const noexcept { return items.size(); }
    Item* getItem(int position) const noexcept { return items[position]; }
    const juce::Font& getFont() const noexcept { return font; }

private:
    juce::Font font;
    int listId;
    Delegate* delegate;
    juce::OwnedArray<Item> items;

    JUCE_DECLARE_NON_COPYABLE(PMList)
};
} // namespace vamel
