#pragma once

#include "engine/ParameterTable.h"

#include <cstdint>

namespace vamel
{
// One parameter of the set: a normalised target and current value, ramped in equal
// steps once per frame, with its plain value kept in step.
struct SmoothedParameter
{
    ParameterValue minimum;
    ParameterValue maximum;
    float target;
    std::int32_t inRampList;
    float current;
    float increment;
    float rampTime;
    std::int32_t ramping;
    ParameterValue value;
    ParameterValue targetValue;
    ParameterCurve curve;
    const char* name;
    std::int32_t inChangedList;

    static void updateTargetValue(SmoothedParameter& record) noexcept;
    static float toNormalised(const SmoothedParameter& record, ParameterValue plain) noexcept;
    static ParameterValue toPlain(const SmoothedParameter& record, float normalised) noexcept;
};

// A plain record with separately allocated arrays; created and destroyed explicitly.
struct SmoothedParameterSet
{
    SmoothedParameter* records;
    std::uint32_t* changedList;
    std::uint32_t changedCount;
    std::uint32_t* rampList;
    std::uint32_t rampCount;
    float sampleRate;
    std::uint32_t count;
    float* scratch;

    static SmoothedParameterSet* create(std::uint32_t count, float sampleRate);
    static void destroy(SmoothedParameterSet* set);

    static void initParameter(SmoothedParameterSet* set, std::uint32_t index, const char* name, ParameterCurve curve,
                              float defaultValue, ParameterValue minimum, ParameterValue maximum) noexcept;
    static void setRange(SmoothedParameterSet* set, std::uint32_t index, ParameterValue minimum,
                         ParameterValue maximum) noexcept;
    static void setRampTime(SmoothedParameterSet* set, std::uint32_t index, float seconds) noexcept;
    static void enableRamp(SmoothedParameterSet* set, std::uint32_t index, float seconds) noexcept;
    static void setValue(SmoothedParameterSet* set, std::uint32_t index, float normalised, bool ramp) noexcept;
    static void setAllImmediately(SmoothedParameterSet* set, const float* normalisedValues) noexcept;
    static void setSampleRate(SmoothedParameterSet* set, float sampleRate) noexcept;
    static const float* getTargets(SmoothedParameterSet* set) noexcept;
    static void markChanged(SmoothedParameterSet* set, std::uint32_t index) noexcept;
    static void clearChanged(SmoothedParameterSet* set) noexcept;
    static const std::uint32_t* takeChanged(SmoothedParameterSet* set, std::uint32_t& count) noexcept;

    // True while a step of advanceRamps can change a value: a ramp with a step other than 0.
    static inline bool hasMovingRamps(const SmoothedParameterSet* set) noexcept
    {
        for (std::uint32_t n = 0; n < set->rampCount; ++n)
        {
            const SmoothedParameter& p = set->records[set->rampList[n]];
            if (p.ramping == 1 && p.increment != 0.0f)
                return true;
        }
        return false;
    }

    // One ramp step of every ramping parameter; runs every frame. A step of 0 leaves the value
    // where setValue put it, so such ramps are passed over.
    static inline void advanceRamps(SmoothedParameterSet* set) noexcept
    {
        for (std::uint32_t n = 0; n < set->rampCount; ++n)
        {
            SmoothedParameter& p = set->records[set->rampList[n]];
            if (p.ramping != 1 || p.increment == 0.0f)
                continue;

            p.current = p.current + p.increment;
            if ((p.increment > 0.0f && p.current > p.target) || (p.increment < 0.0f && p.current < p.target))
            {
                p.current = p.target;
                p.ramping = 0;
                p.increment = 0.0f;
            }
            if (p.curve == ParameterCurve::Linear)
                p.value.f = (p.maximum.f - p.minimum.f) * p.current + p.minimum.f;
            else if (p.curve == ParameterCurve::Squared)
                p.value.f = (p.maximum.f - p.minimum.f) * p.current * p.current + p.minimum.f;
        }
    }
};
} // namespace vamel
