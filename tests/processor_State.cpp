/*
 * Checks how parameter values, reserved words and the current preset's name pass through saving
 * and loading. A payload is nine floats and two 32-bit words, 44 bytes in all; host state can add
 * two name hashes and so reach 52. The tests build such blobs by hand, feed them to loadState or
 * setStateInformation, and read the result from the parameters, a fresh save or the preset store.
 * Change messages are delivered by hand, so the tests can count them without a running message
 * loop. Tests that need stored presets pass true as the fixture's third argument.
 */
#include "presets/PresetStore.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vamel;
using vamel::testing::ProcessorFixture;

namespace
{
// Writes the floats first and the words behind them, four bytes each and little-endian. Nine
// values and four words make 52 bytes; fewer of either give the short blobs some tests want.
juce::MemoryBlock blobOf(std::initializer_list<float> values, std::initializer_list<std::int32_t> words = {})
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    for (float v : values)
        out.writeFloat(v);
    for (auto w : words)
        out.writeInt(w);
    // The stream may have grown the block beyond what was written. Flushing trims it to the exact
    // size before it is returned, and the tests depend on that size.
    out.flush();
    return block;
}

// Reads in parameter index order, which is also the order of the floats in a blob, so the two can
// be compared directly.
std::vector<float> valuesOf(ProcessorFixture& f)
{
    std::vector<float> values;
    for (auto* p : f.processor->getParameters())
        values.push_back(p->getValue());
    return values;
}

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Returns how many change callbacks one load causes. Pending messages are dispatched at once, and
// the broadcaster merges several into one. The counter must be taken off again before it goes out
// of scope, as the processor holds a pointer to it.
int deliveredChanges(ProcessorFixture& f, const juce::MemoryBlock& blob, bool forPreset)
{
    ChangeCounter counter;
    f.processor->addChangeListener(&counter);
    f.processor->loadState(blob.getData(), (int) blob.getSize(), forPreset);
    f.processor->dispatchPendingMessages();
    f.processor->removeChangeListener(&counter);
    return counter.count;
}
} // namespace

TEST(ProcessorStateTest, PresetPayloadIsFortyFourBytesOfValuesAndReservedWords)
{
    ProcessorFixture f;
    juce::MemoryBlock block;
    f.processor->saveState(block, true);
    // 9 floats and 2 words of 4 bytes each: 36 + 8 = 44. The size is asserted first because the
    // reads below rely on it.
    ASSERT_EQ(block.getSize(), 44u);
    juce::MemoryInputStream in(block, false);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(in.readFloat(), getParameterTableInfo(i).defaultValue);
    EXPECT_EQ(in.readInt(), 0);
    EXPECT_EQ(in.readInt(), 0);
}

TEST(ProcessorStateTest, SavingAppendsBehindBytesAlreadyInTheBlock)
{
    ProcessorFixture f;
    juce::MemoryBlock block("0123456789", 10);
    f.processor->saveState(block, true);
    ASSERT_EQ(block.getSize(), 54u);
    EXPECT_EQ(std::memcmp(block.getData(), "0123456789", 10), 0);
    float first;
    // The first float now starts at byte 10, which is not aligned for a float, so it is copied out
    // instead of read through a pointer.
    std::memcpy(&first, static_cast<const char*>(block.getData()) + 10, 4);
    EXPECT_EQ(first, 0.7f);
}

TEST(ProcessorStateTest, LoadingSetsTheParametersAndAnnouncesTheChange)
{
    ProcessorFixture f;
    // Nine different values, so that two parameters swapped on loading would show.
    const auto blob = blobOf({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f });
    EXPECT_EQ(deliveredChanges(f, blob, false), 1);
    EXPECT_EQ(valuesOf(f), (std::vector<float> { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f }));

    juce::MemoryBlock saved;
    f.processor->saveState(saved, true);
    // A second processor still at its defaults proves that the values travelled in the saved
    // bytes.
    ProcessorFixture other;
    other.processor->loadState(saved.getData(), (int) saved.getSize(), true);
    EXPECT_EQ(valuesOf(other), valuesOf(f));
}

TEST(ProcessorStateTest, EmptyOrShortBlobsZeroWhatTheyDoNotCover)
{
    ProcessorFixture f;
    EXPECT_EQ(deliveredChanges(f, juce::MemoryBlock(), false), 1);
    // Uncovered values become 0 and not their defaults; the first parameter's default, for
    // example, is 0.7.
    EXPECT_EQ(valuesOf(f), std::vector<float>(9, 0.0f));

    auto blob = blobOf({ 0.5f, 0.25f });
    blob.append("\x01\x02", 2); // a word cut short reads as 0
    f.processor->loadState(blob.getData(), (int) blob.getSize(), false);
    EXPECT_EQ(valuesOf(f), (std::vector<float> { 0.5f, 0.25f, 0, 0, 0, 0, 0, 0, 0 }));
}

// The values come before the reserved words and are kept even when a word is refused. The refused
// word itself is not stored, and no change is announced.
TEST(ProcessorStateTest, OutOfRangeReservedWordsStopAfterTheValuesWithoutAChangeMessage)
{
    for (std::int32_t bad : { 9, -1 })
    {
        ProcessorFixture f;
        const auto blob = blobOf({ 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f }, { bad, 0 });
        EXPECT_EQ(deliveredChanges(f, blob, false), 0) << bad;
        EXPECT_EQ(valuesOf(f), std::vector<float>(9, 0.1f));
        juce::MemoryBlock saved;
        f.processor->saveState(saved, true);
        // Word 9 begins at byte 36, right behind the nine floats. It is still 0, so neither 9 nor
        // -1 was taken over.
        EXPECT_EQ(static_cast<const std::int32_t*>(saved.getData())[9], 0);
    }
    ProcessorFixture f;
    const auto badB = blobOf({ 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 1 });
    EXPECT_EQ(deliveredChanges(f, badB, false), 0);
}

TEST(ProcessorStateTest, ReservedWordAIsCarriedFromBlobToBlob)
{
    ProcessorFixture f;
    // 8 is accepted where the test above has 9 refused.
    const auto blob = blobOf({ 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 8, 0 });
    f.processor->loadState(blob.getData(), (int) blob.getSize(), true);
    juce::MemoryBlock saved;
    f.processor->saveState(saved, true);
    EXPECT_EQ(static_cast<const std::int32_t*>(saved.getData())[9], 8);
}

TEST(ProcessorStateTest, NonFiniteWordsTakeTheDefaultAndFiniteOnesAreClamped)
{
    ProcessorFixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity takes the default too and is not clamped to the nearer end: inf at index 1 gives
    // 0.3, while the finite 1e30 at index 8 gives 1.
    const auto blob = blobOf({ nan, inf, -inf, 2.0f, -0.5f, 0.5f, 1.0f, 0.0f, 1e30f });
    f.processor->loadState(blob.getData(), (int) blob.getSize(), false);
    const auto values = valuesOf(f);
    EXPECT_EQ(values[0], 0.7f);
    EXPECT_EQ(values[1], 0.3f);
    EXPECT_EQ(values[2], 0.08f);
    EXPECT_EQ(values[3], 1.0f);
    EXPECT_EQ(values[4], 0.0f);
    EXPECT_EQ(values[5], 0.5f);
    EXPECT_EQ(values[8], 1.0f);

    // A note is played on the loaded values to show that they also leave the sound finite.
    const auto out = f.render(4800, { { 0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) } });
    for (double s : out.left)
        ASSERT_TRUE(std::isfinite(s));
}

TEST(ProcessorStateTest, FreshHostStateNamesInitWhenTheFactoryBankHoldsIt)
{
    ProcessorFixture f(48000.0, 256, true);
    const auto current = f.processor->presetStore->getCurrent();
    ASSERT_TRUE(current.valid);
    EXPECT_EQ(current.displayName, "INIT");

    juce::MemoryBlock state;
    f.processor->getStateInformation(state);
    // The 44 bytes of the payload and two 4-byte hashes, of the bank's name and then the preset's,
    // at words 11 and 12.
    ASSERT_EQ(state.getSize(), 52u);
    const auto* words = static_cast<const std::int32_t*>(state.getData());
    EXPECT_EQ(words[11], juce::String("Factory Presets").hashCode());
    EXPECT_EQ(words[12], juce::String("INIT").hashCode());
    float first;
    std::memcpy(&first, words, 4);
    EXPECT_EQ(first, 0.7f);

    juce::MemoryBlock preset;
    // The name hashes belong to host state only; a preset payload stays at 44 bytes.
    f.processor->saveState(preset, true);
    EXPECT_EQ(preset.getSize(), 44u);
}

TEST(ProcessorStateTest, WithoutInitTheStateIsFortyFourBytesAndTheNameIsKept)
{
    ProcessorFixture f;
    const auto current = f.processor->presetStore->getCurrent();
    EXPECT_FALSE(current.valid);
    EXPECT_EQ(current.displayName, "INIT");
    juce::MemoryBlock state;
    f.processor->getStateInformation(state);
    // With no valid current preset there is no name to store, so the two hashes are left out.
    EXPECT_EQ(state.getSize(), 44u);
}

TEST(ProcessorStateTest, HostStateSelectsThePresetItNamesOrMarksTheCurrentOneInvalid)
{
    ProcessorFixture f(48000.0, 256, true);
    auto* store = f.processor->presetStore;
    const auto banks = store->getBanks();
    // These sizes must hold before banks[1].presets[1] is read.
    ASSERT_GE(banks.size(), 3);
    ASSERT_GE(banks[1].presets.size(), 2);
    const auto target = banks[1].presets[1];

    auto state = blobOf({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
                        { 0, 0, banks[1].displayName.hashCode(), target.displayName.hashCode() });
    f.processor->setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_TRUE(store->getCurrent().valid);
    EXPECT_EQ(store->getCurrent().displayName, target.displayName);
    EXPECT_EQ(store->getCurrent().bankIndex, 1);

    juce::MemoryBlock saved;
    f.processor->getStateInformation(saved);
    EXPECT_EQ(saved.getSize(), 52u);
    // Equality over all 52 bytes covers the values, the reserved words and both hashes at once.
    EXPECT_EQ(std::memcmp(saved.getData(), state.getData(), 52), 0);

    // A preset payload never touches the current preset.
    auto other = blobOf({ 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 0, 1, 2 });
    f.processor->loadState(other.getData(), (int) other.getSize(), true);
    EXPECT_TRUE(store->getCurrent().valid);

    // The same blob as host state does have its name words read. The hashes 1 and 2 match no
    // preset, so the current one turns invalid but keeps its last name.
    f.processor->setStateInformation(other.getData(), (int) other.getSize());
    EXPECT_FALSE(store->getCurrent().valid);
    EXPECT_EQ(store->getCurrent().displayName, target.displayName);
}

TEST(ProcessorStateTest, ThirtySixAndFortyFourByteHostStatesLeaveTheCurrentPresetAlone)
{
    ProcessorFixture f(48000.0, 256, true);
    const auto before = f.processor->presetStore->getCurrent();
    ASSERT_TRUE(before.valid);
    // 36 bytes hold the values alone and 44 add the reserved words. Both end before the name
    // hashes, so they say nothing about a preset.
    for (const auto& blob : { blobOf({ 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f }),
                              blobOf({ 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f }, { 3, 0 }) })
    {
        f.processor->setStateInformation(blob.getData(), (int) blob.getSize());
        EXPECT_TRUE(f.processor->presetStore->getCurrent().valid);
        EXPECT_EQ(f.processor->presetStore->getCurrent().displayName, before.displayName);
    }
}
