/*
 * Shows named rows and reports clicks on them to a delegate. Each row passes its clicks to the
 * list, which updates the selection and forwards them with its own id. Rows are identified by the
 * index given to addItem(), not by their position. New rows have no bounds until resized() runs.
 */
#include "presets/PMList.h"

#include "presets/PMResources.h"

#include <cmath>

namespace vamel
{
PMList::Item::Item(const juce::String& itemName, int itemIndex, bool isDeletable, bool isSelected,
                   PMListItemDelegate* itemDelegate, juce::Font& listFont)
    : delegate(itemDelegate),
      name(itemName),
      index(itemIndex),
      deletable(isDeletable),
      selected(isSelected)
{
    // This is the list's own font, passed by reference, so the height also applies to the text of
    // an empty list.
    listFont.setHeight(13.0f);
    font = listFont;

    if (deletable)
    {
        setButtonPictures(deleteButton, "pm_delete", false, this, 18.0f, 18.0f);
        addAndMakeVisible(deleteButton);
    }
}

void PMList::Item::buttonClicked(PMSimpleButton* button)
{
    if (button == &deleteButton && delegate != nullptr)
        delegate->deleteItemClicked(index);
}

// The parent's y changes when the list is scrolled, which lets mouseUp() tell a scroll from a
// click.
int PMList::Item::listPosition() const
{
    if (auto* list = getParentComponent())
        return list->getY();
    return 0;
}

void PMList::Item::mouseDown(const juce::MouseEvent&)
{
    listYAtPress = listPosition();
    pressed = true;
    repaint();
}

void PMList::Item::mouseUp(const juce::MouseEvent& event)
{
    if (! pressed)
        return;

    pressed = false;

    const auto position = event.getEventRelativeTo(this).getPosition();
    const bool inside = position.x >= 0 && position.x < getWidth() && position.y >= 0 && position.y < getHeight();
    // Moving the list from -40 to -42 between press and release counts as scrolling; a shift of
    // one pixel is still a click.
    const bool scrolled = std::abs(listYAtPress - listPosition()) >= 2;

    // The list's delegate may refill the list, and so delete this row, while it handles the click.
    juce::Component::SafePointer<Item> alive(this);

    // A row that is already selected does not report again.
    if (inside && ! selected && ! scrolled && delegate != nullptr)
        delegate->itemClicked(index);

    if (alive != nullptr)
        repaint();
}

void PMList::Item::paint(juce::Graphics& g)
{
    if (selected)
        g.fillAll(juce::Colour(0xff555555));

    g.setColour(juce::Colour(0xffffffff));
    g.setFont(font);
    g.drawText(name, juce::Rectangle<float>(5.0f, 0.0f, (float) getWidth() - 5.0f, (float) getHeight()),
               juce::Justification::centredLeft, true);
}

void PMList::Item::resized()
{
    if (deletable)
        deleteButton.setBounds(getWidth() - 20, 0, 20, getHeight());
}

void PMList::Item::setSelected(bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

//==============================================================================
PMList::PMList(Delegate* listDelegate, int id)
    : font(PMResources::getFont(PMResources::semiboldFont)),
      listId(id),
      delegate(listDelegate)
{
}

PMList::~PMList()
{
    clearItems();
}

void PMList::addItem(const juce::String& name, int index, bool deletable, bool selected)
{
    auto* item = new Item(name, index, deletable, selected, this, font);
    addAndMakeVisible(item);
    items.add(item);
}

// Deletes the rows, so pointers to them end here, including that of a row still handling a click.
void PMList::clearItems()
{
    for (auto* item : items)
        removeChildComponent(item);
    items.clear(true);
}

// An index that no row has clears the selection.
void PMList::setSelectedItem(int index)
{
    for (auto* item : items)
        item->setSelected(item->getIndex() == index);
}

void PMList::itemClicked(int index)
{
    // Selection comes before the delegate call, because the delegate may replace the rows; nothing
    // here touches them afterwards.
    setSelectedItem(index);
    if (delegate != nullptr)
        delegate->listItemSelected(listId, index);
}

void PMList::deleteItemClicked(int index)
{
    if (delegate != nullptr)
        delegate->listItemDeleteClicked(listId, index);
}

void PMList::paint(juce::Graphics& g)
{
    if (! items.isEmpty())
        return;

    g.setColour(juce::Colour(0xff202020));
    g.setFont(font);
    g.drawText("[EMPTY]", getLocalBounds().toFloat(), juce::Justification::centred, true);
}

void PMList::resized()
{
    // Row i starts at i * rowHeight, whatever the list's own height, so its owner must make it
    // tall enough.
    for (int i = 0; i < items.size(); ++i)
        items.getUnchecked(i)->setBounds(0, (int) ((float) i * (float) rowHeight), getWidth(), rowHeight);
    // Needed for the text of an empty list, which is centred in the new bounds.
    repaint();
}
} // namespace vamel
