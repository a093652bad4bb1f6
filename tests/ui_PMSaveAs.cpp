/*
 * Tests the form that saves a preset under a typed name. FormLog plays its delegate: it answers
 * which names exist and logs the save and close calls. The usual path is show(), which takes bank,
 * record and payload and asks the delegate about the name, then a click or key, which ends in a
 * save or a close and frees the payload. Most tests call the form directly, while the typing test
 * goes through the text field and has to pump the message loop for its notices to arrive. Layout,
 * painting and the field's font and colours are checked at the end.
 */
#include "presets/PMSaveAs.h"

#include "presets/PMResources.h"

#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;
using testing::click;
using testing::render;

// Only two names exist, the same for all banks, and the bank is kept in the log of questions.
struct FormLog : PMSaveAs::Delegate
{
    bool presetNameExists(int bank, const juce::String& name) override
    {
        asked.add(juce::String(bank) + ":" + name);
        // StringArray::contains compares case by default, so "warm tines" counts as a new name.
        return existing.contains(name);
    }
    void closeSaveAs() override { calls.push_back("close"); }
    void savePresetAs(int bank, const juce::String& name, juce::MemoryBlock* state) override
    {
        calls.push_back("save " + juce::String(bank).toStdString() + " " + name.toStdString());
        // The bytes are copied because the form frees its payload once the save is done; a kept
        // pointer would dangle.
        savedState = state != nullptr ? *state : juce::MemoryBlock();
        hadState = state != nullptr;
    }

    juce::StringArray existing { "Warm Tines", "Night" };
    juce::StringArray asked;
    std::vector<std::string> calls;
    juce::MemoryBlock savedState;
    // Tells a null payload from an empty block, since savedState is empty in both cases.
    bool hadState = false;
};

// Byte i holds the value i, so a shifted or shortened copy does not compare equal.
std::unique_ptr<juce::MemoryBlock> payload(int size = 44)
{
    auto block = std::make_unique<juce::MemoryBlock>((size_t) size);
    for (int i = 0; i < size; ++i)
        (*block)[i] = (char) i;
    return block;
}

PresetStore::Preset record(const juce::String& name)
{
    PresetStore::Preset preset;
    preset.valid = true;
    preset.displayName = name;
    return preset;
}

void pumpMessages()
{
    // TextEditor reports changes and keys to its listeners through posted messages, so they arrive
    // only when the loop runs. 30 is the time in milliseconds.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

class PMSaveAsTest : public ::testing::Test
{
protected:
    void SetUp() override { form.setBounds(0, 0, 296, 200); }

    void showWithName(const juce::String& name) { form.show(3, record(name), payload()); }

    enum class Offer
    {
        saveDisabled,
        save,
        replace
    };

    // Turns the state of the two buttons into one answer and checks their rules on the way:
    // exactly one of them is visible, and Save is disabled while Replace is shown.
    Offer offered()
    {
        auto& save = form.getSaveButton();
        auto& replace = form.getReplaceButton();
        EXPECT_NE(save.isVisible(), replace.isVisible());
        if (replace.isVisible())
        {
            EXPECT_FALSE(save.enabled);
            return Offer::replace;
        }
        return save.enabled ? Offer::save : Offer::saveDisabled;
    }

    // The form holds a pointer to the log and is declared after it, so it is destroyed first. JUCE
    // itself outlives both.
    juce::ScopedJuceInitialiser_GUI juce;
    FormLog log;
    PMSaveAs form { &log };
};

TEST_F(PMSaveAsTest, ShowTakesTheRecordsNameTheBankAndThePayload)
{
    showWithName("My Preset");
    EXPECT_EQ(form.getNameField().getText(), "My Preset");
    EXPECT_EQ(form.getBank(), 3);
    EXPECT_EQ(form.getPreset().displayName, "My Preset");
    ASSERT_NE(form.getState(), nullptr);
    EXPECT_EQ(form.getState()->getSize(), 44u);
    // The full list is compared: show() asks about the name exactly once.
    EXPECT_EQ(log.asked, juce::StringArray("3:My Preset"));
    EXPECT_EQ(offered(), Offer::save);
}

TEST_F(PMSaveAsTest, OffersSaveForNewNamesReplaceForExistingOnesAndNothingForShortOnes)
{
    struct Case
    {
        const char* name;
        Offer offer;
    };
    // A name needs at least two characters, counted as characters and not as UTF-8 bytes. The
    // literal for the accented letter plus "a" is split in two because a hex escape would
    // otherwise take the "a" as one more digit. The last four names are long enough and fail on
    // their content alone.
    const Case cases[] = {
        { "", Offer::saveDisabled },
        { "a", Offer::saveDisabled },
        { "\xc3\xa9", Offer::saveDisabled }, // one character in two bytes
        { "ab", Offer::save },
        { "\xc3\xa9"
          "a",
          Offer::save },
        { "\xe6\x97\xa5\xe6\x9c\xac", Offer::save }, // two characters in six bytes
        { "Warm Tines", Offer::replace },
        { "warm tines", Offer::save },  // case matters
        { "Warm Tines ", Offer::save }, // not trimmed
        { "Night", Offer::replace },
        // Names the store refuses to turn into a file are not offered either.
        { "a/b", Offer::saveDisabled },
        { "a\\b", Offer::saveDisabled },
        { "..", Offer::saveDisabled },
        { "~ab", Offer::saveDisabled },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case names are UTF-8 bytes, so they are decoded explicitly; the length rule then
        // sees the intended characters.
        showWithName(juce::String::fromUTF8(c.name));
        EXPECT_EQ(offered(), c.offer);
    }
}

TEST_F(PMSaveAsTest, AsksTheDelegateWithTheTextExactlyAsTyped)
{
    showWithName("  spaced  ");
    EXPECT_EQ(log.asked, juce::StringArray("3:  spaced  "));
}

TEST_F(PMSaveAsTest, SaveHandsOverBankNameAndPayloadThenFreesIt)
{
    showWithName("New One");
    click(form.getSaveButton(), { 10.0f, 10.0f });

    // Saving logs no "close": the form leaves it to the delegate to hide it.
    EXPECT_EQ(log.calls, (std::vector<std::string> { "save 3 New One" }));
    ASSERT_TRUE(log.hadState);
    EXPECT_EQ(log.savedState, *payload());
    EXPECT_EQ(form.getState(), nullptr);
}

TEST_F(PMSaveAsTest, ReplaceSavesUnderTheExistingName)
{
    showWithName("Night");
    click(form.getReplaceButton(), { 10.0f, 10.0f });
    EXPECT_EQ(log.calls, (std::vector<std::string> { "save 3 Night" }));
    EXPECT_EQ(form.getState(), nullptr);
}

TEST_F(PMSaveAsTest, CancelAndEscapeCloseWithoutSavingAndFreeThePayload)
{
    showWithName("New One");
    click(form.getCancelButton(), { 10.0f, 10.0f });
    EXPECT_EQ(log.calls, (std::vector<std::string> { "close" }));
    EXPECT_EQ(form.getState(), nullptr);

    log.calls.clear();
    showWithName("New One");
    // Calls the listener method directly, so neither keyboard focus nor the message loop is
    // needed.
    form.textEditorEscapeKeyPressed(form.getNameField());
    EXPECT_EQ(log.calls, (std::vector<std::string> { "close" }));
    EXPECT_EQ(form.getState(), nullptr);
}

TEST_F(PMSaveAsTest, ReturnSavesOnlyWhileSaveIsShownAndEnabled)
{
    struct Case
    {
        const char* name;
        bool saves;
    };
    // "Warm Tines" exists, so Replace is on offer and Return does nothing. Only "xy" is both long
    // enough and new.
    for (const auto& c : { Case { "", false }, Case { "x", false }, Case { "Warm Tines", false }, Case { "xy", true } })
    {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        showWithName(c.name);
        form.textEditorReturnKeyPressed(form.getNameField());
        EXPECT_EQ(log.calls.size(), c.saves ? 1u : 0u);
        // The payload is gone exactly when a save took place; a refused Return must keep it for a
        // later attempt.
        EXPECT_EQ(form.getState() == nullptr, c.saves);
        form.releaseState();
    }
}

TEST_F(PMSaveAsTest, TypingReachesTheFormThroughTheFieldsMessages)
{
    showWithName("x");
    ASSERT_EQ(offered(), Offer::saveDisabled);
    // The field's own notices of the new text arrive first, as they would before any typing.
    pumpMessages();

    auto& field = form.getNameField();
    // Places the caret behind the "x" so that the typed letter gives "xy".
    field.moveCaretToEnd();
    field.insertTextAtCaret("y");
    pumpMessages();
    EXPECT_EQ(field.getText(), "xy");
    EXPECT_EQ(offered(), Offer::save);

    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pumpMessages();
    EXPECT_EQ(log.calls, (std::vector<std::string> { "save 3 xy" }));

    showWithName("Night");
    pumpMessages();
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pumpMessages();
    // The log was not cleared, so the one entry is still the earlier save of "xy".
    EXPECT_EQ(log.calls.size(), 1u) << "Return never replaces";

    field.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_EQ(log.calls.back(), "close");
    EXPECT_EQ(form.getState(), nullptr);
}

TEST_F(PMSaveAsTest, ShowingAgainReplacesTheHeldPayload)
{
    showWithName("One");
    form.show(3, record("Two"), payload(8));
    ASSERT_NE(form.getState(), nullptr);
    // The size tells the payloads apart: 8 bytes for the second against 44 for the first.
    EXPECT_EQ(form.getState()->getSize(), 8u);

    // The form's destructor frees a payload it still holds; the sanitizer build checks for leaks.
    PMSaveAs other(&log);
    other.show(0, record("Three"), payload());
}

TEST_F(PMSaveAsTest, SaveWithoutPayloadPassesNull)
{
    // A form shown without a payload can still save; the delegate then gets a null pointer and
    // must be ready for it.
    form.show(2, record("Fresh"), nullptr);
    click(form.getSaveButton(), { 10.0f, 10.0f });
    EXPECT_EQ(log.calls, (std::vector<std::string> { "save 2 Fresh" }));
    EXPECT_FALSE(log.hadState);
}

TEST_F(PMSaveAsTest, LaysOutTheFieldAndButtonsAroundTheCentre)
{
    // x1 = 296 / 2 - 100 = 48, y1 = 200 / 2 - 9.6 = 90.4, buttons at (int) (90.4 + 24 + 5) = 119.
    EXPECT_EQ(form.getNameField().getBounds(), juce::Rectangle<int>(48, 90, 200, 24));
    // Save ends flush with the field at 48 + 200 = 248, so it starts at 248 - 56 = 192. Cancel
    // ends 8 pixels before it: 192 - 8 - 48 = 136. Replace takes the same place as Save because
    // only one of the two is shown.
    EXPECT_EQ(form.getSaveButton().getBounds(), juce::Rectangle<int>(192, 119, 56, 24));
    EXPECT_EQ(form.getReplaceButton().getBounds(), juce::Rectangle<int>(192, 119, 56, 24));
    EXPECT_EQ(form.getCancelButton().getBounds(), juce::Rectangle<int>(136, 119, 48, 24));

    // The field is the last child, above the buttons.
    EXPECT_EQ(form.getChildComponent(form.getNumChildComponents() - 1), &form.getNameField());
}

TEST_F(PMSaveAsTest, PaintsADimLayerABoxTheFieldBackgroundAndTheCaption)
{
    // A short name leaves the right part of the field empty, where its background is sampled.
    showWithName("ab");
    const auto image = render(form);

    EXPECT_EQ(argbAt(image, 2, 2), 0xaa000000u);
    EXPECT_EQ(argbAt(image, 40, 100), 0xaa000000u) << "left of the box at x = 41";
    EXPECT_EQ(argbAt(image, 43, 100), 0xff333333u);
    EXPECT_EQ(argbAt(image, 150, 74), 0xff333333u);
    EXPECT_EQ(argbAt(image, 240, 110), 0xffeeeeeeu) << "field background, right of the text";

    // The caption lies in (48, 79.4, 53, 7) over the box.
    const auto brightness = [&](juce::Rectangle<int> area, bool brightest)
    {
        // Starts at the opposite end of the range, so the first pixel replaces it in either
        // direction.
        float result = brightest ? 0.0f : 1.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                result = brightest ? juce::jmax(result, image.getPixelAt(x, y).getBrightness())
                                   : juce::jmin(result, image.getPixelAt(x, y).getBrightness());
        return result;
    };
    const float box = juce::Colour(0xff333333).getBrightness();
    // The box colour has a brightness of 0x33 / 0xff = 0.2, so some caption pixel must be brighter
    // than 0.35.
    EXPECT_GT(brightness({ 48, 80, 53, 6 }, true), box + 0.15f);
    EXPECT_EQ(brightness({ 110, 80, 60, 6 }, true), box) << "nothing right of the caption";

    // The name, dark on the light field.
    EXPECT_LT(brightness({ 50, 92, 40, 20 }, false), 0.4f);
}

TEST_F(PMSaveAsTest, FieldUsesOverpassRegularAtEighteenOnATransparentBackground)
{
    auto& field = form.getNameField();
    EXPECT_EQ(field.getFont().getHeight(), 18.0f);
    EXPECT_EQ(field.getFont().getTypefaceName(), "Overpass");
    EXPECT_EQ(field.getFont().getTypefaceStyle(), "Regular");
    // The field paints no background of its own, so the light one drawn by the form shows through.
    EXPECT_EQ(field.findColour(juce::TextEditor::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ(field.findColour(juce::TextEditor::textColourId).getARGB(), 0xff3d3d3du);
    EXPECT_EQ(field.findColour(juce::TextEditor::highlightedTextColourId).getARGB(), 0xffeeeeeeu);
    EXPECT_EQ(field.findColour(juce::CaretComponent::caretColourId).getARGB(), 0xff3d3d3du);
    EXPECT_FALSE(field.isMultiLine());
    EXPECT_EQ(field.getPasswordCharacter(), 0);
}
} // namespace
} // namespace vamel
