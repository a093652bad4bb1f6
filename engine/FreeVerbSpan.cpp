/*
 * Runs a reverb over many frames with the state its own tick would use, held in local copies while
 * the loops run. Control starts in process: both inputs are summed to mono, the combs run in
 * parallel and add into a left and a right sum, the all-passes then reshape those sums in series,
 * and a last loop mixes wet and dry. Each filter's state is loaded into a Line or Lowpass,
 * advanced over the span and stored by finish, so the reverb object carries everything from one
 * call to the next. isSilent inspects that stored state without changing it.
 */
#include "engine/FreeVerbSpan.h"

#include <stk/Delay.h>
#include <stk/OnePole.h>

namespace vamel
{
namespace
{
// STK's classes keep their state to themselves; these read and write it.
struct DelayAccess : stk::Delay
{
    // Naming the protected member through the derived struct is what the language allows, and the
    // resulting pointer to member belongs to the STK base that declares it. It therefore applies
    // to a plain Delay, with no cast and no DelayAccess object ever made.
    static stk::StkFrames& buffer(stk::Delay& d) noexcept { return d.*(&DelayAccess::inputs_); }
    static unsigned long& inPoint(stk::Delay& d) noexcept { return d.*(&DelayAccess::inPoint_); }
    static unsigned long& outPoint(stk::Delay& d) noexcept { return d.*(&DelayAccess::outPoint_); }
    static double gain(stk::Delay& d) noexcept { return d.*(&DelayAccess::gain_); }
    static stk::StkFrames& lastFrame(stk::Delay& d) noexcept { return d.*(&DelayAccess::lastFrame_); }
};

struct OnePoleAccess : stk::OnePole
{
    static stk::StkFrames& inputs(stk::OnePole& p) noexcept { return p.*(&OnePoleAccess::inputs_); }
    static stk::StkFrames& outputs(stk::OnePole& p) noexcept { return p.*(&OnePoleAccess::outputs_); }
    static stk::StkFrames& lastFrame(stk::OnePole& p) noexcept { return p.*(&OnePoleAccess::lastFrame_); }
    static double gain(stk::OnePole& p) noexcept { return p.*(&OnePoleAccess::gain_); }
    static double b0(stk::OnePole& p) noexcept { return (p.*(&OnePoleAccess::b_))[0]; }
    static double a1(stk::OnePole& p) noexcept { return (p.*(&OnePoleAccess::a_))[1]; }
};

// Works on the shared base class, so one visitor can look at delay lines and low-passes alike.
struct FilterAccess : stk::Filter
{
    static const stk::StkFrames& inputs(const stk::Filter& f) noexcept { return f.*(&FilterAccess::inputs_); }
    static const stk::StkFrames& outputs(const stk::Filter& f) noexcept { return f.*(&FilterAccess::outputs_); }
};

struct FreeVerbAccess : stk::FreeVerb
{
    // Republished because the counts are protected in FreeVerb and the loops in process need them
    // as bounds.
    static constexpr int combs = nCombs;
    static constexpr int allPasses = nAllpasses;
    static double gain(stk::FreeVerb& r) noexcept { return r.*(&FreeVerbAccess::gain_); }
    static double roomSize(stk::FreeVerb& r) noexcept { return r.*(&FreeVerbAccess::roomSize_); }
    static double allPassCoefficient(stk::FreeVerb& r) noexcept { return r.*(&FreeVerbAccess::g_); }
    static double wet1(stk::FreeVerb& r) noexcept { return r.*(&FreeVerbAccess::wet1_); }
    static double wet2(stk::FreeVerb& r) noexcept { return r.*(&FreeVerbAccess::wet2_); }
    static double dry(stk::FreeVerb& r) noexcept { return r.*(&FreeVerbAccess::dry_); }
    static stk::Delay& combLeft(stk::FreeVerb& r, int i) noexcept { return (r.*(&FreeVerbAccess::combDelayL_))[i]; }
    static stk::Delay& combRight(stk::FreeVerb& r, int i) noexcept { return (r.*(&FreeVerbAccess::combDelayR_))[i]; }
    static stk::OnePole& lowpassLeft(stk::FreeVerb& r, int i) noexcept { return (r.*(&FreeVerbAccess::combLPL_))[i]; }
    static stk::OnePole& lowpassRight(stk::FreeVerb& r, int i) noexcept { return (r.*(&FreeVerbAccess::combLPR_))[i]; }
    static stk::Delay& allPassLeft(stk::FreeVerb& r, int i) noexcept
    {
        return (r.*(&FreeVerbAccess::allPassDelayL_))[i];
    }
    static stk::Delay& allPassRight(stk::FreeVerb& r, int i) noexcept
    {
        return (r.*(&FreeVerbAccess::allPassDelayR_))[i];
    }
    static stk::StkFrames& lastFrame(stk::FreeVerb& r) noexcept { return r.*(&FreeVerbAccess::lastFrame_); }

    // Every filter of the reverb, each channel's combs, their low-passes and all-passes.
    template <typename Visit>
    static bool allFilters(const stk::FreeVerb& r, Visit visit) noexcept
    {
        // Stops at the first filter whose visit returns false, so a reverb that still rings is
        // usually recognised without scanning every line.
        for (int i = 0; i < nCombs; ++i)
            if (! visit((r.*(&FreeVerbAccess::combDelayL_))[i]) || ! visit((r.*(&FreeVerbAccess::combDelayR_))[i]) ||
                ! visit((r.*(&FreeVerbAccess::combLPL_))[i]) || ! visit((r.*(&FreeVerbAccess::combLPR_))[i]))
                return false;
        for (int i = 0; i < nAllpasses; ++i)
            if (! visit((r.*(&FreeVerbAccess::allPassDelayL_))[i]) ||
                ! visit((r.*(&FreeVerbAccess::allPassDelayR_))[i]))
                return false;
        return true;
    }
};

// An exact test: -0.0 counts as zero, while a NaN or the smallest denormal does not. An empty
// buffer is all zero.
bool allZero(const stk::StkFrames& frames) noexcept
{
    for (unsigned long i = 0; i < frames.size(); ++i)
        if (frames[i] != 0.0)
            return false;
    return true;
}

// A delay line as Delay::tick and nextOut work it: the read point, then the write point.
struct Line
{
    // Points into the delay's own storage, so samples land there directly and only the two
    // positions are copies. The delay must not be resized while a Line on it is in use.
    double* buffer;
    unsigned long size;
    unsigned long in;
    unsigned long out;
    double gain;

    explicit Line(stk::Delay& d) noexcept
        : buffer(&DelayAccess::buffer(d)[0]),
          size(DelayAccess::buffer(d).size()),
          in(DelayAccess::inPoint(d)),
          out(DelayAccess::outPoint(d)),
          gain(DelayAccess::gain(d))
    {
    }

    // Must be read before tick, which may overwrite slots and moves the read point on.
    double nextOut() const noexcept { return buffer[out]; }

    // Delay::tick without its last output, which finish gives once.
    void tick(double value) noexcept
    {
        // The gain is applied on the way in, so stored samples are already scaled. Both points
        // wrap at the buffer's size: with size 4, a write at slot 3 moves in to 4 and then to 0.
        buffer[in] = value * gain;
        if (++in == size)
            in = 0;
        if (++out == size)
            out = 0;
    }

    void finish(stk::Delay& d) const noexcept
    {
        // Without these the next span would restart at the old positions. At least one tick must
        // have run: with size 4 and out at 0, the last read is taken to be slot 3.
        DelayAccess::inPoint(d) = in;
        DelayAccess::outPoint(d) = out;
        // What the last tick read: nothing has been written there since.
        DelayAccess::lastFrame(d)[0] = buffer[out == 0 ? size - 1 : out - 1];
    }
};

// A comb's low-pass as OnePole::tick works it.
struct Lowpass
{
    double gain;
    double b0;
    double a1;
    // The scaled input of the latest tick. The recursion never reads it back, but it is stored for
    // isSilent, which tests the filter's inputs too.
    double input;
    double output;

    explicit Lowpass(stk::OnePole& p) noexcept
        : gain(OnePoleAccess::gain(p)),
          b0(OnePoleAccess::b0(p)),
          a1(OnePoleAccess::a1(p)),
          input(OnePoleAccess::inputs(p)[0]),
          output(OnePoleAccess::outputs(p)[1])
    {
    }

    double tick(double x) noexcept
    {
        input = gain * x;
        // The output on the right is still the previous frame's. With gain 1, b0 0.25 and a1
        // -0.75, a previous output of 1 and an input of 0 give 0.75.
        output = b0 * input - a1 * output;
        return output;
    }

    void finish(stk::OnePole& p) const noexcept
    {
        OnePoleAccess::inputs(p)[0] = input;
        // Slot 1 is where the constructor picks up the previous output, so the next span continues
        // the same decay.
        OnePoleAccess::outputs(p)[1] = output;
        OnePoleAccess::lastFrame(p)[0] = output;
    }
};

// One comb of each channel over the span, their outputs added to the sums in comb order.
void runCombs(stk::FreeVerb& reverb, int i, const double* input, double* sumLeft, double* sumRight, int n) noexcept
{
    const double room = FreeVerbAccess::roomSize(reverb);
    stk::Delay& delayLeft = FreeVerbAccess::combLeft(reverb, i);
    stk::Delay& delayRight = FreeVerbAccess::combRight(reverb, i);
    stk::OnePole& poleLeft = FreeVerbAccess::lowpassLeft(reverb, i);
    stk::OnePole& poleRight = FreeVerbAccess::lowpassRight(reverb, i);
    Line lineLeft(delayLeft), lineRight(delayRight);
    Lowpass lowpassLeft(poleLeft), lowpassRight(poleRight);

    for (int t = 0; t < n; ++t)
    {
        // The value written to the line is also the comb's output, so input reaches the sum in the
        // same frame. With room 0.5, a low-passed 0.4 and input 0.1, both get 0.3.
        const double ynLeft = input[t] + (room * lowpassLeft.tick(lineLeft.nextOut()));
        lineLeft.tick(ynLeft);
        sumLeft[t] += ynLeft;

        const double ynRight = input[t] + (room * lowpassRight.tick(lineRight.nextOut()));
        lineRight.tick(ynRight);
        sumRight[t] += ynRight;
    }

    lineLeft.finish(delayLeft);
    lineRight.finish(delayRight);
    lowpassLeft.finish(poleLeft);
    lowpassRight.finish(poleRight);
}

// One all-pass of each channel over the span, in place.
void runAllPasses(stk::FreeVerb& reverb, int i, double* left, double* right, int n) noexcept
{
    const double g = FreeVerbAccess::allPassCoefficient(reverb);
    stk::Delay& delayLeft = FreeVerbAccess::allPassLeft(reverb, i);
    stk::Delay& delayRight = FreeVerbAccess::allPassRight(reverb, i);
    Line lineLeft(delayLeft), lineRight(delayRight);

    for (int t = 0; t < n; ++t)
    {
        // Taken before the line moves on, since both the feedback and the output need the same
        // delayed sample.
        const double heldLeft = lineLeft.nextOut();
        const double vnLeft = left[t] + (g * heldLeft);
        lineLeft.tick(vnLeft);
        // Algebraically this is heldLeft minus the input, but a shortened form could round
        // differently from the tick it mirrors. With g 0.5, input 0 and 1 held, vnLeft is 0.5 and
        // the output is -0.5 + 1.5 = 1.
        left[t] = -vnLeft + (1.0 + g) * heldLeft;

        const double heldRight = lineRight.nextOut();
        const double vnRight = right[t] + (g * heldRight);
        lineRight.tick(vnRight);
        right[t] = -vnRight + (1.0 + g) * heldRight;
    }

    lineLeft.finish(delayLeft);
    lineRight.finish(delayRight);
}
} // namespace

bool FreeVerbSpan::isSilent(const stk::FreeVerb& reverb) noexcept
{
    // Covers the filters' histories, not their last frames, which process writes but never reads.
    return FreeVerbAccess::allFilters(
        reverb, [](const stk::Filter& filter)
        { return allZero(FilterAccess::inputs(filter)) && allZero(FilterAccess::outputs(filter)); });
}

void FreeVerbSpan::process(stk::FreeVerb& reverb, const float* left, const float* right, int n) noexcept
{
    // Also protects the last-frame store below, which indexes n - 1. The upper limit is not
    // checked: n must not exceed maxFrames, the size of the member arrays.
    if (n <= 0)
        return;
    const double gain = FreeVerbAccess::gain(reverb);
    for (int t = 0; t < n; ++t)
    {
        input[t] = ((double) left[t] + (double) right[t]) * gain;
        // The combs add into the sums, which still hold the previous span's result.
        sumLeft[t] = 0.0;
        sumRight[t] = 0.0;
    }

    for (int i = 0; i < FreeVerbAccess::combs; ++i)
        runCombs(reverb, i, input, sumLeft, sumRight, n);
    // Needs the complete sums, so it follows all the combs. Each all-pass takes the previous one's
    // output as its input.
    for (int i = 0; i < FreeVerbAccess::allPasses; ++i)
        runAllPasses(reverb, i, sumLeft, sumRight, n);

    const double wet1 = FreeVerbAccess::wet1(reverb);
    const double wet2 = FreeVerbAccess::wet2(reverb);
    const double dry = FreeVerbAccess::dry(reverb);
    for (int t = 0; t < n; ++t)
    {
        // wet2 is the share each side takes from the other, and dry scales the original input, not
        // the mono sum. With sums 1 and 0.5, wet1 0.75, wet2 0.25 and no dry, left is 0.875 and
        // right 0.625.
        wetLeft[t] = sumLeft[t] * wet1 + sumRight[t] * wet2 + (double) left[t] * dry;
        wetRight[t] = sumRight[t] * wet1 + sumLeft[t] * wet2 + (double) right[t] * dry;
    }
    stk::StkFrames& last = FreeVerbAccess::lastFrame(reverb);
    last[0] = wetLeft[n - 1];
    last[1] = wetRight[n - 1];
}
} // namespace vamel
