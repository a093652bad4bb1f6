#pragma once

#include <stk/Stk.h>

#include <mutex>

namespace vamel
{
// STK keeps process-wide state: the sample rate, its alert list (an unlocked vector that
// every oscillator and envelope joins and leaves) and FreeVerb's static delay tables.
// Everything that builds, destroys or re-rates STK objects of an instance holds this lock.
std::recursive_mutex& stkSharedStateMutex() noexcept;

// Held from the first moment of an object's construction: as the first base of a class it
// locks before any member is built; the class unlocks at the end of its constructor, and
// locks again at the start of its destructor, so that the base unlocks after the last member.
struct StkConstructionLock
{
    StkConstructionLock() { stkSharedStateMutex().lock(); }
    ~StkConstructionLock() { stkSharedStateMutex().unlock(); }

    StkConstructionLock(const StkConstructionLock&) = delete;
    StkConstructionLock& operator=(const StkConstructionLock&) = delete;
};

// STK's process-wide rate set for the objects built in its scope, and put back at its end (also
// when a construction throws). Hold the lock above while it lives.
struct ScopedStkRate
{
    explicit ScopedStkRate(double rate) : saved(stk::Stk::sampleRate()) { stk::Stk::setSampleRate(rate); }
    ~ScopedStkRate() { stk::Stk::setSampleRate(saved); }

    ScopedStkRate(const ScopedStkRate&) = delete;
    ScopedStkRate& operator=(const ScopedStkRate&) = delete;

    double saved;
};
} // namespace vamel
