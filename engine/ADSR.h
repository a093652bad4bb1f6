#pragma once

#include <stk/Generator.h>

namespace vamel
{
class RhodeyLaneIo;

// Attack-decay-sustain-release envelope. The sample output is the square of the
// linear envelope value. Rates are per sample and follow STK's sample rate.
class ADSR : public stk::Generator
{
public:
    enum
    {
        ATTACK = 0,
        DECAY = 1,
        SUSTAIN = 2,
        RELEASE = 3,
        IDLE = 4,
    };

    ADSR();
    ~ADSR() override;

    // A copy would miss the sample-rate alerts.
    ADSR(const ADSR&) = delete;
    ADSR& operator=(const ADSR&) = delete;

    void keyOn() noexcept
    {
        if (target_ <= 0.0)
            target_ = 1.0;
        state_ = ATTACK;
    }

    void keyOff() noexcept
    {
        target_ = 0.0;
        state_ = RELEASE;
        if (releaseTime_ > 0.0)
            releaseRate_ = value_ / (releaseTime_ * sampleRate_);
    }

    void setAttackTime(double time);
    void setDecayTime(double time);
    void setSustainLevel(double level);
    void setReleaseTime(double time);
    void setAllTimes(double attackTime, double decayTime, double sustainLevel, double releaseTime);
    void setTarget(double target);

    int getState() const noexcept { return state_; }

    // The frame holds the linear value after each step. Since only a step changes the value, the
    // frame is brought up to date when it is read rather than at every tick.
    const stk::StkFrames& lastFrame() const noexcept
    {
        const_cast<stk::StkFrames&>(lastFrame_)[0] = value_;
        return lastFrame_;
    }

    double getValue() const noexcept { return value_; }
    double getTarget() const noexcept { return target_; }
    double getAttackRate() const noexcept { return attackRate_; }
    double getDecayRate() const noexcept { return decayRate_; }
    double getReleaseRate() const noexcept { return releaseRate_; }
    double getReleaseTime() const noexcept { return releaseTime_; }
    double getSustainLevel() const noexcept { return sustainLevel_; }

    // One step; returns the squared envelope value.
    double tick() noexcept;

    stk::StkFrames& tick(stk::StkFrames& frames, unsigned int channel = 0) override;

    void sampleRateChanged(stk::StkFloat newRate, stk::StkFloat oldRate) override;

    // The rate this envelope works at: STK's process-wide rate at construction, then every
    // change of it, unless the envelope ignores those (ignoreSampleRateChange); this moves it
    // either way, so that instruments in one process can run at rates of their own.
    double getSampleRate() const noexcept { return sampleRate_; }
    void setOwnSampleRate(double newRate) noexcept;

protected:
    int state_ = IDLE;
    double value_ = 0.0;
    double target_ = 0.0;
    double attackRate_ = 0.001;
    double decayRate_ = 0.001;
    double releaseRate_ = 0.005;
    double releaseTime_ = -1.0;
    double sustainLevel_ = 0.5;
    double sampleRate_;

private:
    // Moves the state in and out of voices rendered side by side.
    friend class RhodeyLaneIo;

    void rescale(double newRate, double oldRate) noexcept;
};

inline double ADSR::tick() noexcept
{
    switch (state_)
    {
        case ATTACK:
            value_ += attackRate_;
            if (value_ >= target_)
            {
                value_ = target_;
                target_ = sustainLevel_;
                state_ = DECAY;
            }
            break;

        case DECAY:
            if (value_ > sustainLevel_)
            {
                value_ -= decayRate_;
                if (value_ <= sustainLevel_)
                {
                    value_ = sustainLevel_;
                    state_ = SUSTAIN;
                }
            }
            else
            {
                value_ += decayRate_;
                if (value_ >= sustainLevel_)
                {
                    value_ = sustainLevel_;
                    state_ = SUSTAIN;
                }
            }
            break;

        case RELEASE:
            value_ -= releaseRate_;
            if (value_ <= 0.0)
            {
                value_ = 0.0;
                state_ = IDLE;
            }
            break;

        default:
            break;
    }

    return value_ * value_;
}
} // namespace vamel
