#pragma once

// The floating-point mode the processor renders its blocks in: JUCE's ScopedNoDenormals sets
// flush-to-zero and denormals-are-zero in MXCSR on x86, flush-to-zero in FPCR on AArch64. Tests
// that render as the processor does, or check that it does, take the bits from here. On another
// processor nothing is flushed (flushToZeroKnown is false), as JUCE flushes nothing there either.

#include <cstdint>

#if defined(__x86_64__) || defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vamel::testing
{
#if defined(__x86_64__) || defined(__SSE__)
inline constexpr bool flushToZeroKnown = true;
inline constexpr std::uint64_t flushToZeroBits = 0x8040u; // MXCSR: FTZ | DAZ

inline std::uint64_t readFloatMode() noexcept
{
    return _mm_getcsr();
}

inline void writeFloatMode(std::uint64_t mode) noexcept
{
    _mm_setcsr((unsigned int) mode);
}
#elif defined(__aarch64__)
inline constexpr bool flushToZeroKnown = true;
inline constexpr std::uint64_t flushToZeroBits = std::uint64_t { 1 } << 24; // FPCR: FZ

inline std::uint64_t readFloatMode() noexcept
{
    std::uint64_t mode;
    asm volatile("mrs %0, fpcr" : "=r"(mode));
    return mode;
}

inline void writeFloatMode(std::uint64_t mode) noexcept
{
    asm volatile("msr fpcr, %0" : : "r"(mode));
}
#else
inline constexpr bool flushToZeroKnown = false;
inline constexpr std::uint64_t flushToZeroBits = 0;

inline std::uint64_t readFloatMode() noexcept
{
    return 0;
}

inline void writeFloatMode(std::uint64_t) noexcept {}
#endif

// Sets the processor's mode for its lifetime; the caller's mode comes back after.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept : saved(readFloatMode()) { writeFloatMode(saved | flushToZeroBits); }
    ~ScopedFlushToZero() { writeFloatMode(saved); }

    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
    std::uint64_t saved;
};
} // namespace vamel::testing
