/*
 * Holds a set of parameters as normalised targets and current values and derives their plain
 * values through each one's curve. After create, each record is set up by initParameter, and
 * enableRamp puts an index on the list that advanceRamps walks. setValue then either jumps or
 * starts a ramp, which only listed parameters can do. The changed list is separate: setValue does
 * not add to it, callers do so through markChanged.
 */
#include "engine/SmoothedParameterSet.h"

#include <cmath>

namespace vamel
{
// With a range of 20 to 220, v = 0.5 gives 120 on the Linear curve and 70 on the Squared one.
// Integer truncates, so 0.5 in a range of 0 to 3 gives 1. v is not clamped.
ParameterValue SmoothedParameter::toPlain(const SmoothedParameter& r, float v) noexcept
{
    switch (r.curve)
    {
        case ParameterCurve::Linear:
            return ParameterValue::ofFloat((r.maximum.f - r.minimum.f) * v + r.minimum.f);
        case ParameterCurve::Integer:
            return ParameterValue::ofInt((std::int32_t)((float) (r.maximum.i - r.minimum.i) * v + (float) r.minimum.i));
        case ParameterCurve::Squared:
            return ParameterValue::ofFloat((r.maximum.f - r.minimum.f) * v * v + r.minimum.f);
    }
    return r.targetValue;
}

// An Integer parameter takes its new value at once, because advanceRamps does not write Integer
// values. The other curves leave value to the ramp or to setValue.
void SmoothedParameter::updateTargetValue(SmoothedParameter& r) noexcept
{
    switch (r.curve)
    {
        case ParameterCurve::Linear:
        case ParameterCurve::Squared:
            r.targetValue = toPlain(r, r.target);
            break;
        case ParameterCurve::Integer:
            r.targetValue = toPlain(r, r.target);
            r.value = r.targetValue;
            break;
    }
}

// Inverse of the curves in toPlain: 70 in a Squared range of 20 to 220 gives 50 / 200 = 0.25,
// whose root is 0.5. It divides by the range, so maximum and minimum must differ.
float SmoothedParameter::toNormalised(const SmoothedParameter& r, ParameterValue plain) noexcept
{
    switch (r.curve)
    {
        case ParameterCurve::Linear:
            return (plain.f - r.minimum.f) / (r.maximum.f - r.minimum.f);
        case ParameterCurve::Integer:
            return ((float) plain.i - (float) r.minimum.i) / (float) (r.maximum.i - r.minimum.i);
        case ParameterCurve::Squared:
            return std::sqrt((plain.f - r.minimum.f) / (r.maximum.f - r.minimum.f));
    }
    return 0.0f;
}

// Each list has room for count entries, which suffices because the flags in the records keep an
// index from being listed twice. The caller releases the set with destroy.
SmoothedParameterSet* SmoothedParameterSet::create(std::uint32_t count, float sampleRate)
{
    auto* set = new SmoothedParameterSet {};
    set->records = new SmoothedParameter[count] {};
    set->changedList = new std::uint32_t[count] {};
    set->rampList = new std::uint32_t[count] {};
    set->scratch = new float[count] {};
    set->changedCount = 0;
    set->rampCount = 0;
    set->sampleRate = sampleRate;
    set->count = count;
    return set;
}

void SmoothedParameterSet::destroy(SmoothedParameterSet* set)
{
    if (set == nullptr)
        return;
    delete[] set->records;
    delete[] set->changedList;
    delete[] set->rampList;
    delete[] set->scratch;
    delete set;
}

// The default is normalised, while the bounds are plain. The name is kept as a pointer, so its
// text must outlive the set. Call this before enableRamp, as it clears the list flags without
// touching the lists.
void SmoothedParameterSet::initParameter(SmoothedParameterSet* set, std::uint32_t index, const char* name,
                                         ParameterCurve curve, float defaultValue, ParameterValue minimum,
                                         ParameterValue maximum) noexcept
{
    SmoothedParameter& p = set->records[index];
    p.name = name;
    p.curve = curve;
    p.minimum = minimum;
    p.maximum = maximum;
    p.inChangedList = 0;
    p.inRampList = 0;
    p.target = defaultValue;
    p.current = defaultValue;
    p.increment = 0.0f;
    p.rampTime = 0.0f;
    p.ramping = 0;
    SmoothedParameter::updateTargetValue(p);
    p.value = p.targetValue;
}

// The normalised target stays, so its plain value moves with the range.
void SmoothedParameterSet::setRange(SmoothedParameterSet* set, std::uint32_t index, ParameterValue minimum,
                                    ParameterValue maximum) noexcept
{
    SmoothedParameter& p = set->records[index];
    p.minimum = minimum;
    p.maximum = maximum;
    SmoothedParameter::updateTargetValue(p);
}

// Takes effect at the next setValue; a ramp already running keeps its increment.
void SmoothedParameterSet::setRampTime(SmoothedParameterSet* set, std::uint32_t index, float seconds) noexcept
{
    set->records[index].rampTime = seconds;
}

void SmoothedParameterSet::enableRamp(SmoothedParameterSet* set, std::uint32_t index, float seconds) noexcept
{
    SmoothedParameter& p = set->records[index];
    if (p.inRampList == 0)
    {
        p.inRampList = 1;
        set->rampList[set->rampCount++] = index;
    }
    p.rampTime = seconds;
}

void SmoothedParameterSet::setValue(SmoothedParameterSet* set, std::uint32_t index, float v, bool ramp) noexcept
{
    SmoothedParameter& p = set->records[index];
    p.target = v;

    // Ramp length in frames: 0.01 s at 48000 gives 480 steps, so going from 0.2 to 0.8 adds
    // 0.00125 a frame.
    const float steps = p.rampTime * set->sampleRate;
    // A ramp of no length (or of no finite length) ends at its target at once.
    if (ramp && p.inRampList == 1 && steps > 0.0f && std::isfinite(steps))
    {
        // Starts from the current value, so a new target in the middle of a ramp causes no jump.
        p.increment = (v - p.current) / steps;
        p.ramping = 1;
        SmoothedParameter::updateTargetValue(p);
        // A ramp that does not move is never stepped: its value is set here, as its steps would.
        if (p.increment == 0.0f && p.curve != ParameterCurve::Integer)
            p.value = SmoothedParameter::toPlain(p, p.current);
        return;
    }

    // Jumps to the target and also cancels a running ramp, which would otherwise go on stepping.
    p.current = v;
    p.increment = 0.0f;
    p.ramping = 0;
    SmoothedParameter::updateTargetValue(p);
    p.value = p.targetValue;
}

void SmoothedParameterSet::setAllImmediately(SmoothedParameterSet* set, const float* values) noexcept
{
    for (std::uint32_t i = 0; i < set->count; ++i)
        setValue(set, i, values[i], false);
}

// Ends every ramp at its target, since the increments were worked out for the old rate.
void SmoothedParameterSet::setSampleRate(SmoothedParameterSet* set, float sampleRate) noexcept
{
    set->sampleRate = sampleRate;
    for (std::uint32_t i = 0; i < set->count; ++i)
        set->scratch[i] = set->records[i].target;
    setAllImmediately(set, set->scratch);
}

// Returns the set's own scratch array, which the next call of this or of setSampleRate overwrites.
const float* SmoothedParameterSet::getTargets(SmoothedParameterSet* set) noexcept
{
    for (std::uint32_t i = 0; i < set->count; ++i)
        set->scratch[i] = set->records[i].target;
    return set->scratch;
}

void SmoothedParameterSet::markChanged(SmoothedParameterSet* set, std::uint32_t index) noexcept
{
    SmoothedParameter& p = set->records[index];
    if (p.inChangedList != 1)
    {
        p.inChangedList = 1;
        set->changedList[set->changedCount++] = index;
    }
}

// Resets only the flags of listed records, so the cost follows the number of changes.
void SmoothedParameterSet::clearChanged(SmoothedParameterSet* set) noexcept
{
    for (std::uint32_t n = 0; n < set->changedCount; ++n)
        set->records[set->changedList[n]].inChangedList = 0;
    set->changedCount = 0;
}

const std::uint32_t* SmoothedParameterSet::takeChanged(SmoothedParameterSet* set, std::uint32_t& count) noexcept
{
    // The count is read before clearing resets it. The indices themselves stay in the array and
    // hold until markChanged writes over them.
    count = set->changedCount;
    clearChanged(set);
    return set->changedList;
}
} // namespace vamel
