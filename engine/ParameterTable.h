#pragma once

#include <cstdint>
#include <vector>

namespace vamel
{
enum class ParameterCurve : std::int32_t
{
    Linear = 0,
    Integer = 1,
    Squared = 2,
};

// A plain value: a float for Linear and Squared, an integer for Integer.
// Which one it holds is known only from the parameter's curve.
union ParameterValue
{
    float f;
    std::int32_t i;

    static ParameterValue ofFloat(float v) noexcept
    {
        ParameterValue p;
        p.f = v;
        return p;
    }

    static ParameterValue ofInt(std::int32_t v) noexcept
    {
        ParameterValue p;
        p.i = v;
        return p;
    }
};

struct ParameterInfo
{
    const char* name;
    ParameterCurve curve;
    float defaultValue;
    ParameterValue minimum;
    ParameterValue maximum;
};

enum ParameterIndex : int
{
    mainVolume = 0,
    wobbleSpeed = 1,
    wobbleAmplitude = 2,
    wobblePhaseOffset = 3,
    sustainLength = 4,
    air = 5,
    driveLow = 6,
    driveMid = 7,
    driveHigh = 8,
};

inline constexpr int numParameters = 9;

// The table row of a parameter; index must be 0..8.
ParameterInfo getParameterTableInfo(int index) noexcept;

// The MIDI controller that moves a parameter; index must be 0..8.
int getParameterController(int index) noexcept;

struct MidiCcMap
{
    std::vector<std::int32_t> controllerNumbers;
    std::vector<std::int32_t> controllerToParameter;

    void build();
};

// 440 * 2^((n - 69) / 12) for MIDI notes 0..127.
extern const double noteFrequencyTable[128];
} // namespace vamel
