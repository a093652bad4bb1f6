#pragma once

#include "engine/ADSR.h"
#include "engine/FrameFill.h"
#include "engine/PortableMath.h"

#include <stk/Instrmnt.h>
#include <stk/SineWave.h>

#include <limits>
#include <memory>
#include <vector>

namespace vamel
{
class RhodeyLaneIo;

// stk::SineWave with its table position readable and settable, an inline tick and
// phase offset, and a frequency setter that skips the division when nothing changed.
// Each voice ticks several of these per sample: the tick touches only the object itself.
// It reads the engine's own sine table, whose entries are the same on every CPU.
class SineOscillator : public stk::SineWave
{
public:
    static_assert(sineTableSize == TABLE_SIZE, "STK's table size");
    static constexpr double tableSize = static_cast<double>(TABLE_SIZE);

    double getTablePosition() const noexcept { return time_; }
    void setTablePosition(double position) noexcept { time_ = position; }

    double getRate() const noexcept { return rate_; }

    void setRate(double rate) noexcept
    {
        rate_ = rate;
        frequency_ = std::numeric_limits<double>::quiet_NaN();
    }

    // Same rate as stk::SineWave::setFrequency.
    void setFrequency(double frequency) noexcept
    {
        if (frequency == frequency_)
            return;
        rate_ = tableSize * frequency / sampleRate_;
        frequency_ = frequency;
    }

    // The rate this oscillator works at; see ADSR::setOwnSampleRate.
    double getSampleRate() const noexcept { return sampleRate_; }
    void setOwnSampleRate(double newRate) noexcept
    {
        if (newRate > 0.0 && newRate != sampleRate_)
            rescale(newRate, sampleRate_);
    }

    stk::StkFrames& tick(stk::StkFrames& frames, unsigned int channel = 0) override
    {
        return fillChannel(frames, channel, [this] { return tick(); });
    }

    // Same arithmetic as stk::SineWave::tick, inline.
    double tick() noexcept
    {
        double t = time_;
        while (t < 0.0)
            t += tableSize;
        while (t >= tableSize)
            t -= tableSize;

        const auto index = static_cast<unsigned int>(t);
        const double alpha = t - index;
        const double* table = sineTable.data();
        const double low = table[index];
        const double out = low + alpha * (table[index + 1] - low);

        time_ = t + rate_;
        lastSample_ = out;
        return out;
    }

    // Table position 0 and last output 0, as stk::SineWave::reset.
    void reset() noexcept
    {
        time_ = 0.0;
        lastSample_ = 0.0;
        lastFrame_[0] = 0.0;
    }

    // The last output is kept in the object and copied to the frame only when the frame is read.
    double lastOut() const noexcept { return lastSample_; }
    const stk::StkFrames& lastFrame() const noexcept
    {
        const_cast<stk::StkFrames&>(lastFrame_)[0] = lastSample_;
        return lastFrame_;
    }

    // Same as stk::SineWave::addPhaseOffset.
    void addPhaseOffset(double phaseOffset) noexcept
    {
        time_ += (phaseOffset - phaseOffset_) * tableSize;
        phaseOffset_ = phaseOffset;
    }

    // addPhaseOffset (offset / 2048) with the offset given in table steps. Scaling by a power of
    // two is exact, so the position moves exactly as there, one multiplication sooner.
    void addPhaseOffsetInSteps(double steps) noexcept
    {
        time_ += steps - phaseOffset_ * tableSize;
        phaseOffset_ = steps * (1.0 / tableSize);
    }

protected:
    void sampleRateChanged(stk::StkFloat newRate, stk::StkFloat oldRate) override
    {
        if (! ignoreSampleRateChange_)
            rescale(newRate, oldRate);
    }

    // Moves the state in and out of voices rendered side by side.
    friend class RhodeyLaneIo;

private:
    // As stk::SineWave::sampleRateChanged.
    void rescale(double newRate, double oldRate) noexcept
    {
        rate_ = oldRate * rate_ / newRate;
        frequency_ = std::numeric_limits<double>::quiet_NaN();
        sampleRate_ = newRate;
    }

    double sampleRate_ = stk::Stk::sampleRate();
    // Frequency of the last setFrequency; NaN once the rate came from elsewhere.
    double frequency_ = std::numeric_limits<double>::quiet_NaN();
    double lastSample_ = 0.0;
};

// Abstract frequency-modulation instrument: one envelope per operator, operator
// ratios and gains, an amplitude-modulation oscillator and a table of gains.
class FM : public stk::Instrmnt
{
public:
    explicit FM(unsigned int operators = 4);
    ~FM() override;

    FM(const FM&) = delete;
    FM& operator=(const FM&) = delete;

    void keyOn();
    void keyOff();

    void noteOn(stk::StkFloat frequency, stk::StkFloat amplitude) override = 0;
    void noteOff(stk::StkFloat amplitude) override;
    void setFrequency(stk::StkFloat frequency) override;
    void controlChange(int number, stk::StkFloat value) override;

    stk::StkFloat tick(unsigned int channel = 0) override = 0;
    stk::StkFrames& tick(stk::StkFrames& frames, unsigned int channel = 0) override = 0;

    virtual void setModulationSpeed(double frequency) { vibrato_.setFrequency(frequency); }
    virtual void setModulationDepth(double depth) { modDepth_ = depth; }

    // The rate the instrument works at. It follows STK's process-wide rate until
    // ignoreGlobalSampleRate; from then on only setOwnSampleRate moves it, so that instances
    // at other rates in the same process do not retune each other.
    double getSampleRate() const noexcept { return vibrato_.getSampleRate(); }
    virtual void ignoreGlobalSampleRate();
    virtual void setOwnSampleRate(double newRate);

    static constexpr int numGains = 100;

protected:
    std::vector<ADSR*> adsr_;
    SineOscillator vibrato_;
    unsigned int nOperators_;
    double baseFrequency_ = 440.0;
    std::vector<double> ratios_;
    std::vector<double> gains_;
    double modDepth_ = 0.0;
    double control1_ = 1.0;
    double control2_ = 1.0;
    double fmGains_[numGains];

private:
    // The envelopes, which adsr_ points into. The first few live in the object, next to the
    // rest of the instrument's state; neither set moves once built (the envelopes are on
    // STK's sample-rate alert list by address).
    static constexpr unsigned int inlineEnvelopes = 4;
    ADSR envelopes_[inlineEnvelopes];
    std::unique_ptr<ADSR[]> extraEnvelopes_;
};
} // namespace vamel
