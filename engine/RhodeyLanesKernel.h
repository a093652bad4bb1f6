#pragma once

// The lane kernel, written once for any number of lanes with GCC's vector extensions. Included
// only by the kernels' translation units, each built for its own instruction set: everything
// here has internal linkage, so no copy built for one instruction set can stand in for another.
// Each lane runs Rhodey::tickStereo's operations in its order; every branch of the scalar code
// is computed for all lanes and each lane keeps the result of the branch it would have taken.

#include "engine/RhodeyLanes.h"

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

    static D load(const double* p) noexcept
    {
        D v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }

    static void store(double* p, D v) noexcept { __builtin_memcpy(p, &v, sizeof v); }

    static D splat(double x) noexcept { return D {} + x; }

    static bool any(M m) noexcept
    {
        bool result = false;
        for (int k = 0; k < W; ++k)
            result |= m[k] != 0;
        return result;
    }

    struct Envelope
    {
        D state, value, target, attackRate, decayRate, releaseRate, sustainLevel;

        explicit Envelope(const RhodeyLanes::Envelope& e) noexcept
            : state(load(e.state)),
              value(load(e.value)),
              target(load(e.target)),
              attackRate(load(e.attackRate)),
              decayRate(load(e.decayRate)),
              releaseRate(load(e.releaseRate)),
              sustainLevel(load(e.sustainLevel))
        {
        }

        void storeTo(RhodeyLanes::Envelope& e) const noexcept
        {
            store(e.state, state);
            store(e.value, value);
            store(e.target, target);
        }

        // ADSR::tick.
        D tick() noexcept
        {
            const M attack = state == splat(0.0);
            const M decay = state == splat(1.0);
            const M release = state == splat(3.0);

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
            state = attackDone ? splat(1.0) : (decayDone ? splat(2.0) : (releaseDone ? splat(4.0) : state));
            return value * value;
        }
    };

    // SineOscillator::tick on a table position; the position after the tick goes to time.
    static D tickSine(D t, D rate, D& time, const double* table) noexcept
    {
        const D size = splat(2048.0);
        for (M m = t < splat(0.0); any(m); m = t < splat(0.0))
            t = m ? t + size : t;
        for (M m = t >= size; any(m); m = t >= size)
            t = m ? t - size : t;

        const I index = __builtin_convertvector(t, I);
        const D alpha = t - __builtin_convertvector(index, D);
        D low, high;
        for (int k = 0; k < W; ++k)
        {
            low[k] = table[index[k]];
            high[k] = table[index[k] + 1];
        }
        time = t + rate;
        return low + alpha * (high - low);
    }

    static int render(RhodeyLanes& s, const RhodeyFrameInputs& in, int begin, int end, float* left,
                      float* right) noexcept
    {
        const D live = load(s.live);
        const M isLive = live != splat(0.0);
        D modulatorTime = load(s.modulatorTime);
        const D modulatorRate = load(s.modulatorRate);
        const D modulatorGain = load(s.modulatorGain);
        const D control1 = load(s.control1);
        const M scaled = control1 != splat(1.0);
        Envelope modulatorEnvelope(s.modulatorEnvelope);
        D carrierTime = load(s.carrierTime);
        const D carrierRate = load(s.carrierRate);
        D carrierPhaseOffset = load(s.carrierPhaseOffset);
        const D carrierGain = load(s.carrierGain);
        Envelope carrierEnvelope(s.carrierEnvelope);
        const D lowpassGain = load(s.lowpassGain);
        const D lowpassPole = load(s.lowpassPole);
        D lowpassState = load(s.lowpassState);
        const D level = load(s.level);
        const D halfLevel = load(s.halfLevel);
        D tremoloTime = load(s.tremoloTime);
        D rightTremoloTime = load(s.rightTremoloTime);
        D lastOutput = load(s.lastOutput);
        D w1 = load(s.lastModulator);
        D w0 = load(s.lastCarrier);
        D tl = load(s.lastTremolo);
        D tr = load(s.lastRightTremolo);
        const double* table = in.table;

        int i = begin;
        while (i < end)
        {
            const D rate = splat(in.tremoloRate[i]);
            const D depth = splat(in.depth[i]);

            // Rhodey::tickCarrier.
            w1 = tickSine(modulatorTime, modulatorRate, modulatorTime, table);
            const D e1 = modulatorEnvelope.tick();
            D steps = w1 * ((e1 * modulatorGain) * splat(2048.0));
            steps = scaled ? steps * control1 : steps;
            carrierTime += steps - carrierPhaseOffset * splat(2048.0);
            carrierPhaseOffset = steps * splat(1.0 / 2048.0);

            const D e0 = carrierEnvelope.tick();
            w0 = tickSine(carrierTime, carrierRate, carrierTime, table);
            const D c = e0 * carrierGain * w0;

            const D y =
                __builtin_convertvector(__builtin_convertvector(c, F), D) * lowpassGain + lowpassPole * lowpassState;
            lowpassState = y;
            const D yRounded = __builtin_convertvector(__builtin_convertvector(y, F), D);
            lastOutput = level * yRounded;
            const D half = halfLevel * yRounded;

            // The two tremolos: the right one at the left one's new position plus its lead.
            tl = tickSine(tremoloTime, rate, tremoloTime, table);
            tr = tickSine(splat(in.rightOffsetSteps[i]) + tremoloTime, rate, rightTremoloTime, table);
            const D l = (tl * depth + splat(1.0)) * half;
            const D r = (tr * depth + splat(1.0)) * half;

            const F lf = __builtin_convertvector(isLive ? l : splat(0.0), F);
            const F rf = __builtin_convertvector(isLive ? r : splat(0.0), F);
            __builtin_memcpy(left + (long) i * RhodeyLanes::capacity, &lf, sizeof lf);
            __builtin_memcpy(right + (long) i * RhodeyLanes::capacity, &rf, sizeof rf);
            ++i;

            if (any(isLive & (carrierEnvelope.state == splat(4.0))))
                break;
        }

        store(s.modulatorTime, modulatorTime);
        modulatorEnvelope.storeTo(s.modulatorEnvelope);
        store(s.carrierTime, carrierTime);
        store(s.carrierPhaseOffset, carrierPhaseOffset);
        carrierEnvelope.storeTo(s.carrierEnvelope);
        store(s.lowpassState, lowpassState);
        store(s.tremoloTime, tremoloTime);
        store(s.rightTremoloTime, rightTremoloTime);
        store(s.lastOutput, lastOutput);
        store(s.lastModulator, w1);
        store(s.lastCarrier, w0);
        store(s.lastTremolo, tl);
        store(s.lastRightTremolo, tr);
        return i;
    }
};
} // namespace
} // namespace vamel
