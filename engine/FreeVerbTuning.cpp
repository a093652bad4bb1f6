#include "engine/FreeVerbTuning.h"

#include "engine/StkSharedState.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

namespace vamel
{
namespace
{
// Reaches FreeVerb's protected delay tables and delay lines. Built at the STK rate that the
// caller has set; it adds no data, so a copy as a plain FreeVerb keeps all of it.
class TunedFreeVerb : public stk::FreeVerb
{
public:
    struct TableLengths
    {
        int combs[nCombs];
        int allpasses[nAllpasses];
    };

    TunedFreeVerb()
    {
        // STK scales the left side's delays to the rate and keeps the right side 23 samples longer.
        const double scale = stk::Stk::sampleRate() / 44100.0;
        if (scale == 1.0)
            return;
        const auto spread = (unsigned long) std::floor(scale * stereoSpread);
        for (int i = 0; i < nCombs; ++i)
            setLength(combDelayR_[i], combDelayL_[i].getDelay() + spread);
        for (int i = 0; i < nAllpasses; ++i)
            setLength(allPassDelayR_[i], allPassDelayL_[i].getDelay() + spread);
    }

    // The constructor scales the tables in place: they are saved before and restored after.
    static TableLengths saveTables() noexcept
    {
        TableLengths lengths {};
        std::copy(std::begin(cDelayLengths), std::end(cDelayLengths), lengths.combs);
        std::copy(std::begin(aDelayLengths), std::end(aDelayLengths), lengths.allpasses);
        return lengths;
    }

    static void restoreTables(const TableLengths& lengths) noexcept
    {
        std::copy(std::begin(lengths.combs), std::end(lengths.combs), cDelayLengths);
        std::copy(std::begin(lengths.allpasses), std::end(lengths.allpasses), aDelayLengths);
    }

private:
    static void setLength(stk::Delay& delay, unsigned long length)
    {
        delay.setMaximumDelay(length);
        delay.setDelay(length);
    }
};

// FreeVerb's delay tables put back when the scope ends, also when a construction throws.
class ScopedDelayTables
{
public:
    ScopedDelayTables() : saved(TunedFreeVerb::saveTables()) {}
    ~ScopedDelayTables() { TunedFreeVerb::restoreTables(saved); }

    ScopedDelayTables(const ScopedDelayTables&) = delete;
    ScopedDelayTables& operator=(const ScopedDelayTables&) = delete;

private:
    TunedFreeVerb::TableLengths saved;
};
} // namespace

stk::FreeVerb makeFreeVerb(double sampleRate)
{
    const std::lock_guard<std::recursive_mutex> lock(stkSharedStateMutex());
    const ScopedStkRate rate(sampleRate);
    const ScopedDelayTables tables;
    const TunedFreeVerb reverb;
    return reverb;
}
} // namespace vamel
