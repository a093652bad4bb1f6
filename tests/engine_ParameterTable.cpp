/*
 * Pins the instrument's fixed tables: the parameter rows, the MIDI controller map built from them
 * and the note frequencies. Each row is also run through SmoothedParameterSet, so the table and
 * the conversion between normalised and plain values are checked together.
 */
#include "engine/ParameterTable.h"
#include "engine/SmoothedParameterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vamel;

TEST(ParameterTableTest, RowsCarryNamesDefaultsRangesAndPlainDefaults)
{
    struct Row
    {
        const char* name;
        float defaultValue, minimum, maximum, plainDefault;
        int controller;
    };
    // Row order is parameter index, and the loop below reads one row for each of numParameters, so
    // a new parameter needs a row here. The plain default is minimum + default * (maximum -
    // minimum): Wobble Speed gives 0.01 + 0.3 * 5.99 = 1.807.
    const Row rows[] = {
        { "Main Volume", 0.7f, 0.0f, 1.5f, 1.05f, 7 },
        { "Wobble Speed", 0.3f, 0.01f, 6.0f, 1.807f, 75 },
        { "Wobble Amplitude", 0.08f, 0.01f, 2.0f, 0.1692f, 76 },
        { "Wobble L/R Phase Offset", 0.8f, 0.0f, 0.5f, 0.4f, 77 },
        { "Sustain Length", 0.65f, 2.0f, 11.0f, 7.85f, 78 },
        { "Air", 0.3f, 0.05f, 0.7f, 0.245f, 91 },
        { "Drive Low", 0.1f, 0.001f, 3.0f, 0.3009f, 79 },
        { "Drive Mid", 0.25f, 0.2f, 2.0f, 0.65f, 80 },
        { "Drive High", 0.15f, 0.2f, 3.0f, 0.62f, 81 },
    };
    // The plain defaults come from the smoothed parameter set's own conversion of each row.
    SmoothedParameterSet* set = SmoothedParameterSet::create((std::uint32_t) numParameters, 48000.0f);
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const ParameterInfo info = getParameterTableInfo(i);
        EXPECT_STREQ(info.name, rows[i].name);
        EXPECT_EQ(info.curve, ParameterCurve::Linear);
        EXPECT_EQ(info.defaultValue, rows[i].defaultValue);
        EXPECT_EQ(info.minimum.f, rows[i].minimum);
        EXPECT_EQ(info.maximum.f, rows[i].maximum);
        EXPECT_EQ(getParameterController(i), rows[i].controller);
        SmoothedParameterSet::initParameter(set, (std::uint32_t) i, info.name, info.curve, info.defaultValue,
                                            info.minimum, info.maximum);
        const SmoothedParameter& record = set->records[i];
        EXPECT_NEAR(record.value.f, rows[i].plainDefault, 1e-6f);
        // Value and target start equal, so a fresh parameter has nothing to glide towards.
        EXPECT_EQ(record.targetValue.f, record.value.f);
        EXPECT_NEAR(SmoothedParameter::toNormalised(record, record.value), rows[i].defaultValue, 1e-6f);
    }
    // The checks in the loop are EXPECTs, which carry on after a failure, so this release is still
    // reached.
    SmoothedParameterSet::destroy(set);
}

TEST(MidiCcMapTest, BuildMapsEveryControllerOfTheTableAndNothingElse)
{
    MidiCcMap map;
    map.build();
    // Sizes are asserted first because the lines below index both vectors directly.
    ASSERT_EQ(map.controllerNumbers.size(), 9u);
    ASSERT_EQ(map.controllerToParameter.size(), 128u);
    EXPECT_EQ(map.controllerToParameter[91], 5);
    EXPECT_EQ(map.controllerToParameter[7], 0);
    EXPECT_EQ(map.controllerToParameter[79], 6);
    EXPECT_EQ(map.controllerToParameter[81], 8);
    // -1 marks a controller without a parameter; 82 is the first number after the table's drive
    // controllers.
    EXPECT_EQ(map.controllerToParameter[82], -1);
    EXPECT_EQ(map.controllerToParameter[64], -1);

    int mapped = 0;
    for (int c = 0; c < 128; ++c)
        if (map.controllerToParameter[(std::size_t) c] >= 0)
        {
            ++mapped;
            // The two arrays must be inverses. Two controllers sharing a parameter would fail
            // here, so the count of nine below means one controller for each parameter.
            EXPECT_EQ(map.controllerNumbers[(std::size_t) map.controllerToParameter[(std::size_t) c]], c);
        }
    EXPECT_EQ(mapped, 9);
}

TEST(NoteFrequencyTableTest, IsEqualTemperedAroundA440)
{
    // Entry n is 440 * 2^((n - 69) / 12), so twelve notes down, at 57, the frequency halves to
    // 220.
    EXPECT_DOUBLE_EQ(noteFrequencyTable[69], 440.0);
    EXPECT_NEAR(noteFrequencyTable[57], 220.0, 1e-9);
    EXPECT_NEAR(noteFrequencyTable[81], 880.0, 1e-9);
    EXPECT_NEAR(noteFrequencyTable[0], 8.1757989156, 1e-9);
    EXPECT_NEAR(noteFrequencyTable[60], 261.6255653006, 1e-9);
    EXPECT_NEAR(noteFrequencyTable[127], 12543.853951416, 1e-7);
    // The neighbour ratio, about 1.059463, covers the entries between the spot values; it starts
    // at 1 because it reads n - 1.
    for (int n = 1; n < 128; ++n)
        EXPECT_NEAR(noteFrequencyTable[n] / noteFrequencyTable[n - 1], std::pow(2.0, 1.0 / 12.0), 1e-12);
}
