#pragma once

// The lane kernel, written once for any number of lanes with GCC's vector extensions. Included
// only by the kernels' translation units, each built for its own instruction set: everything
// here has internal linkage, so no copy built for one instruction set can stand in for another.
// Each lane runs Rhodey::tickStereo's operations in its order; every branch of the scalar code
// is computed for all lanes and each lane keeps the result of the branch it would have taken.
// Intrinsics only load, shuffle and convert (rounding as the scalar casts do); the arithmetic is
// the vector extensions' own.

#include "engine/RhodeyLanes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vamel
{
namespace
{
// The vector types of W lanes: doubles, floats and ints.
template <int W>
struct VectorTypes;

#define VAMEL_LANE_TYPES(W)                                                                                            \
    template <>                                                                                                        \
    struct VectorTypes<W>                                                                                              \
    {                                                                                                                  \
        typedef double D __attribute__((vector_size(8 * W)));                                                          \
        typedef float F __attribute__((vector_size(4 * W)));                                                           \
        typedef int I __attribute__((vector_size(4 * W)));                                                             \
    };
// With one-element vectors for W = 1, the scalar path compiles from the same source as the wide
// ones.
VAMEL_LANE_TYPES(1)
VAMEL_LANE_TYPES(2)
VAMEL_LANE_TYPES(4)
VAMEL_LANE_TYPES(8)
#undef VAMEL_LANE_TYPES

template <int W>
struct Lanes
{
    using D = typename VectorTypes<W>::D;
    using F = typename VectorTypes<W>::F;
    using I = typename VectorTypes<W>::I;
    using M = decltype(D {} < D {});

    // The envelope's states and the table's steps as the lanes hold them, in doubles.
    static constexpr double attackState = RhodeyLanes::attackState;
    static constexpr double decayState = RhodeyLanes::decayState;
    static constexpr double sustainState = RhodeyLanes::sustainState;
    static constexpr double releaseState = RhodeyLanes::releaseState;
    static constexpr double idleState = RhodeyLanes::idleState;
    static constexpr double tableSize = RhodeyLanes::tableSize;

    // Copies through memcpy, so p needs no vector alignment, only W readable doubles.
    static D load(const double* p) noexcept
    {
        D v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }

    static void store(double* p, D v) noexcept { __builtin_memcpy(p, &v, sizeof v); }

    // Adding a scalar to a zero vector makes the compiler spread it over all lanes.
    static D splat(double x) noexcept { return D {} + x; }

    // (double) (float) v, lane by lane: one conversion each way.
    static D throughFloat(D v) noexcept
    {
#if defined(__AVX512F__)
        // The mask 0xFF has one bit for each of the eight lanes, so every lane is converted and
        // none is zeroed.
        if constexpr (W == 8)
            return (D) _mm512_maskz_cvtps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, (__m512d) v));
#endif
#if defined(__AVX__)
        if constexpr (W == 4)
            return (D) _mm256_cvtps_pd(_mm256_cvtpd_ps((__m256d) v));
#endif
        // Widths without a matching intrinsic above, such as W = 1 and W = 2, use the generic
        // conversion. The rounding matters to the result: 0.1 comes back as about 0.1000000015.
        return __builtin_convertvector(__builtin_convertvector(v, F), D);
    }

    // table[index] and table[index + 1], lane by lane: each lane's pair in one load, the pairs
    // then split into the two vectors.
    static void lookUp(const double* table, I index, D& low, D& high) noexcept
    {
        if constexpr (W == 2)
        {
            // unpcklpd and unpckhpd on x86-64, zip1 and zip2 on AArch64.
            const D a = load(table + index[0]);
            const D b = load(table + index[1]);
            low = __builtin_shufflevector(a, b, 0, 2);
            high = __builtin_shufflevector(a, b, 1, 3);
            return;
        }
#if defined(__AVX__)
        if constexpr (W == 4)
        {
            const __m256d a = _mm256_set_m128d(_mm_loadu_pd(table + index[2]), _mm_loadu_pd(table + index[0]));
            const __m256d b = _mm256_set_m128d(_mm_loadu_pd(table + index[3]), _mm_loadu_pd(table + index[1]));
            low = (D) _mm256_unpacklo_pd(a, b);
            high = (D) _mm256_unpackhi_pd(a, b);
            return;
        }
#endif
#if defined(__AVX512F__)
        if constexpr (W == 8)
        {
            const __m256d a0 = _mm256_set_m128d(_mm_loadu_pd(table + index[2]), _mm_loadu_pd(table + index[0]));
            const __m256d a1 = _mm256_set_m128d(_mm_loadu_pd(table + index[6]), _mm_loadu_pd(table + index[4]));
            const __m256d b0 = _mm256_set_m128d(_mm_loadu_pd(table + index[3]), _mm_loadu_pd(table + index[1]));
            const __m256d b1 = _mm256_set_m128d(_mm_loadu_pd(table + index[7]), _mm_loadu_pd(table + index[5]));
            using D4 = typename VectorTypes<4>::D;
            const D a = __builtin_shufflevector((D4) a0, (D4) a1, 0, 1, 2, 3, 4, 5, 6, 7);
            const D b = __builtin_shufflevector((D4) b0, (D4) b1, 0, 1, 2, 3, 4, 5, 6, 7);
            low = __builtin_shufflevector(a, b, 0, 8, 2, 10, 4, 12, 6, 14);
            high = __builtin_shufflevector(a, b, 1, 9, 3, 11, 5, 13, 7, 15);
            return;
        }
#endif
        for (int k = 0; k < W; ++k)
        {
            low[k] = table[index[k]];
            high[k] = table[index[k] + 1];
        }
    }

    static bool any(M m) noexcept
    {
        bool result = false;
        for (int k = 0; k < W; ++k)
            result |= m[k] != 0;
        return result;
    }

    // An envelope's fields as vectors of W lanes: each loaded, the TICKED ones stored back.
#define VAMEL_LANE_VECTOR(name, ...) D name;
#define VAMEL_LANE_LOAD(name, ...) name = load(from.name);
#define VAMEL_LANE_STORE(name, ...) store(to.name, name);
#define VAMEL_LANE_SKIP(...)

    struct Envelope
    {
        VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_LANE_VECTOR, VAMEL_LANE_VECTOR)

        void loadFrom(const RhodeyLanes::Envelope& from) noexcept
        {
            VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_LANE_LOAD, VAMEL_LANE_LOAD)
        }

        // The rates and the sustain level stay as they were loaded.
        void storeTo(RhodeyLanes::Envelope& to) const noexcept
        {
            VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_LANE_SKIP, VAMEL_LANE_STORE);
        }

        // ADSR::tick.
        D tick() noexcept
        {
            if constexpr (W == 1)
                return tickOne();
            // Mostly every lane is at the same stage: only that stage's step is taken.
            const double first = state[0];
            if (! any(state != splat(first)))
            {
                if (first == attackState)
                {
                    const D attacked = value + attackRate;
                    const M done = attacked >= target;
                    value = done ? target : attacked;
                    target = done ? sustainLevel : target;
                    state = done ? splat(decayState) : state;
                }
                else if (first == decayState)
                {
                    const M down = value > sustainLevel;
                    const D decayed = down ? value - decayRate : value + decayRate;
                    const M done = down ? decayed <= sustainLevel : decayed >= sustainLevel;
                    value = done ? sustainLevel : decayed;
                    state = done ? splat(sustainState) : state;
                }
                else if (first == releaseState)
                {
                    const D released = value - releaseRate;
                    const M done = released <= splat(0.0);
                    value = done ? splat(0.0) : released;
                    state = done ? splat(idleState) : state;
                }
                return value * value;
            }
            return tickEach();
        }

        // One lane: ADSR::tick as it stands.
        D tickOne() noexcept
        {
            double v = value[0];
            switch ((int) state[0])
            {
                case RhodeyLanes::attackState:
                    v += attackRate[0];
                    if (v >= target[0])
                    {
                        v = target[0];
                        target[0] = sustainLevel[0];
                        state[0] = decayState;
                    }
                    break;
                case RhodeyLanes::decayState:
                    if (v > sustainLevel[0])
                    {
                        v -= decayRate[0];
                        if (v <= sustainLevel[0])
                        {
                            v = sustainLevel[0];
                            state[0] = sustainState;
                        }
                    }
                    else
                    {
                        v += decayRate[0];
                        if (v >= sustainLevel[0])
                        {
                            v = sustainLevel[0];
                            state[0] = sustainState;
                        }
                    }
                    break;
                case RhodeyLanes::releaseState:
                    v -= releaseRate[0];
                    if (v <= 0.0)
                    {
                        v = 0.0;
                        state[0] = idleState;
                    }
                    break;
                default:
                    break;
            }
            value[0] = v;
            return value * value;
        }

        // Lanes at different stages: every stage's step, each lane keeping its own.
        D tickEach() noexcept
        {
            const M attack = state == splat(attackState);
            const M decay = state == splat(decayState);
            const M release = state == splat(releaseState);

            const D attacked = value + attackRate;
            const M attackDone = attack & (attacked >= target);

            const M down = value > sustainLevel;
            const D decayed = down ? value - decayRate : value + decayRate;
            const M decayDone = decay & (down ? decayed <= sustainLevel : decayed >= sustainLevel);

            const D released = value - releaseRate;
            const M releaseDone = release & (released <= splat(0.0));

            const D attackValue = attackDone ? target : attacked;
            const D decayValue = decayDone ? sustainLevel : decayed;
            const D releaseValue = releaseDone ? splat(0.0) : released;
            value = attack ? attackValue : (decay ? decayValue : (release ? releaseValue : value));
            target = attackDone ? sustainLevel : target;
            state = attackDone ? splat(decayState)
                               : (decayDone ? splat(sustainState) : (releaseDone ? splat(idleState) : state));
            return value * value;
        }
    };

    // SineOscillator::tick on a table position; the position after the tick goes to time.
    static D tickSine(D t, D rate, D& time, const double* table) noexcept
    {
        const D size = splat(tableSize);
        for (M m = t < splat(0.0); any(m); m = t < splat(0.0))
            t = m ? t + size : t;
        for (M m = t >= size; any(m); m = t >= size)
            t = m ? t - size : t;

        const I index = __builtin_convertvector(t, I);
        const D alpha = t - __builtin_convertvector(index, D);
        D low, high;
        lookUp(table, index, low, high);
        time = t + rate;
        return low + alpha * (high - low);
    }

#undef VAMEL_LANE_VECTOR
#undef VAMEL_LANE_LOAD
#undef VAMEL_LANE_STORE

    static int render(RhodeyLanes& lanes, const RhodeyFrameInputs& in, int begin, int end, float* left,
                      float* right) noexcept
    {
        // Every field of the list in a vector of its own: the FIXED ones constant over the span. A
        // field the kernel never reads is an unused variable.
#define VAMEL_LANE_FIXED(name, ...) const D name = load(lanes.name);
#define VAMEL_LANE_TICKED(name, ...) D name = load(lanes.name);
#define VAMEL_LANE_ENVELOPE(name, ...)                                                                                 \
    Envelope name;                                                                                                     \
    name.loadFrom(lanes.name);
        VAMEL_RHODEY_LANE_FIELDS(VAMEL_LANE_FIXED, VAMEL_LANE_TICKED, VAMEL_LANE_ENVELOPE)
#undef VAMEL_LANE_FIXED
#undef VAMEL_LANE_TICKED
#undef VAMEL_LANE_ENVELOPE

        const M isLive = live != splat(0.0);
        const M scaled = control1 != splat(1.0);
        const double* table = in.table;

        int i = begin;
        while (i < end)
        {
            const D rate = splat(in.tremoloRate[i]);
            const D depth = splat(in.depth[i]);

            // Rhodey::tickCarrier.
            lastModulator = tickSine(modulatorTime, modulatorRate, modulatorTime, table);
            const D e1 = modulatorEnvelope.tick();
            D steps = lastModulator * ((e1 * modulatorGain) * splat(tableSize));
            steps = scaled ? steps * control1 : steps;
            carrierTime += steps - carrierPhaseOffset * splat(tableSize);
            carrierPhaseOffset = steps * splat(1.0 / tableSize);

            const D e0 = carrierEnvelope.tick();
            lastCarrier = tickSine(carrierTime, carrierRate, carrierTime, table);
            const D c = e0 * carrierGain * lastCarrier;

            const D y = throughFloat(c) * lowpassGain + lowpassPole * lowpassState;
            lowpassState = y;
            const D yRounded = throughFloat(y);
            lastOutput = level * yRounded;
            const D half = halfLevel * yRounded;

            // The two tremolos: the right one at the left one's new position plus its lead.
            lastTremolo = tickSine(tremoloTime, rate, tremoloTime, table);
            lastRightTremolo = tickSine(splat(in.rightOffsetSteps[i]) + tremoloTime, rate, rightTremoloTime, table);
            const D l = (lastTremolo * depth + splat(1.0)) * half;
            const D r = (lastRightTremolo * depth + splat(1.0)) * half;

            const F lf = __builtin_convertvector(isLive ? l : splat(0.0), F);
            const F rf = __builtin_convertvector(isLive ? r : splat(0.0), F);
            __builtin_memcpy(left + (long) i * RhodeyLanes::capacity, &lf, sizeof lf);
            __builtin_memcpy(right + (long) i * RhodeyLanes::capacity, &rf, sizeof rf);
            ++i;

            if (any(isLive & (carrierEnvelope.state == splat(idleState))))
                break;
        }

        // The TICKED fields back.
#define VAMEL_LANE_TICKED(name, ...) store(lanes.name, name);
#define VAMEL_LANE_ENVELOPE(name, ...) name.storeTo(lanes.name);
        VAMEL_RHODEY_LANE_FIELDS(VAMEL_LANE_SKIP, VAMEL_LANE_TICKED, VAMEL_LANE_ENVELOPE)
#undef VAMEL_LANE_TICKED
#undef VAMEL_LANE_ENVELOPE
#undef VAMEL_LANE_SKIP
        return i;
    }
};
} // namespace
} // namespace vamel
