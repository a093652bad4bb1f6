#include "engine/RhodesChannel.h"

#include "engine/FreeVerbTuning.h"
#include "engine/RhodeyLaneIo.h"
#include "engine/RhodesVoice.h"
#include "engine/SimdPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace vamel
{
namespace
{
bool isMidiNote(int note) noexcept
{
    return note >= 0 && note <= 127;
}

// One side after its splitter: the drive per band, the band mix and the output gain. The drive
// expands without limit: a sum that overflows reaches the host as silence, never as an infinity
// or NaN.
float driveMixAndGain(const ThreeBandSplitter::Bands& bands, double dLow, double dMid, double dHigh,
                      float volume) noexcept
{
    const auto mixed =
        (float) mixBands(applyDrive(bands.low, dLow), applyDrive(bands.mid, dMid), applyDrive(bands.high, dHigh));
    const float out = (volume * mixed) * 1.7f;
    return std::isfinite(out) ? out : 0.0f;
}

// Adds lanes 0 to used - 1 of each frame to the sums, in lane order.
template <int used>
void addLanesOf(int length, const float* laneLeft, const float* laneRight, float* left, float* right) noexcept
{
    for (int j = 0; j < length; ++j)
    {
        float l = left[j];
        float r = right[j];
        const float* frameLeft = laneLeft + j * RhodeyLanes::capacity;
        const float* frameRight = laneRight + j * RhodeyLanes::capacity;
        for (int k = 0; k < used; ++k)
        {
            l += frameLeft[k];
            r += frameRight[k];
        }
        left[j] = l;
        right[j] = r;
    }
}

void addLanes(int used, int length, const float* laneLeft, const float* laneRight, float* left, float* right) noexcept
{
    using Add = void (*)(int, const float*, const float*, float*, float*) noexcept;
    static constexpr Add adders[] = { &addLanesOf<0>, &addLanesOf<1>, &addLanesOf<2>, &addLanesOf<3>, &addLanesOf<4>,
                                      &addLanesOf<5>, &addLanesOf<6>, &addLanesOf<7>, &addLanesOf<8> };
    static_assert(std::size(adders) == RhodeyLanes::capacity + 1, "one per lane count");
    adders[used](length, laneLeft, laneRight, left, right);
}
} // namespace

RhodesChannel::RhodesChannel(SynthBase::LockCallback lockCallback, void* userData, float sampleRate)
    : Channel(lockCallback, userData, (double) sampleRate),
      eventHandlers { &handleNoteOnEvent, &handleNoteOffEvent, &handleSustainEvent },
      reverb(makeFreeVerb((double) sampleRate)),
      reverbMix((double) 0.4f),
      reverbRate((double) sampleRate)
{
    setUpReverb();

    splitterLeft.init((int) sampleRate);
    splitterRight.init((int) sampleRate);

    // The voices start at this channel's rate, whatever rate another instance left behind. They
    // ignore the process-wide rate once built, so only STK objects outside the instruments hear
    // of the change.
    std::vector<SynthBase::Voice*> voices;
    voices.reserve(numVoices);
    {
        const ScopedStkRate rate((double) sampleRate);
        for (int i = 0; i < numVoices; ++i)
            voices.push_back(new RhodesVoice(this));
    }

    initialise(std::move(voices));
    // The CPU check behind the voices' path runs once, here, rather than in the first block.
    (void) getSimdPath();
    stkSharedStateMutex().unlock(); // taken by the StkConstructionLock base
}

RhodesChannel::~RhodesChannel()
{
    stkSharedStateMutex().lock(); // released by the StkConstructionLock base, after the voices are gone
    voicePool.deleteVoices();
}

// ---- Events -------------------------------------------------------------------------------

// Direct callers may pass any int or float: what no MIDI note can be never reaches a voice.
void RhodesChannel::noteOn(int, int note, float velocity, int sampleOffset, bool alreadyLocked)
{
    if (! isMidiNote(note) || ! std::isfinite(velocity))
        return;
    queueEvent({ ChannelEventType::NoteOn, sampleOffset, note, noteFrequencyTable[note], (double) velocity },
               alreadyLocked);
}

void RhodesChannel::noteOff(int, int note, float velocity, int sampleOffset, bool alreadyLocked)
{
    if (! isMidiNote(note))
        return;
    queueEvent({ ChannelEventType::NoteOff, sampleOffset, note, noteFrequencyTable[note], (double) velocity },
               alreadyLocked);
}

void RhodesChannel::pitchBend(int, float, int, bool) {}

void RhodesChannel::controlChange(int, int controller, float value, int sampleOffset, bool)
{
    if (controller == 64)
        queueEventWithLock({ ChannelEventType::Sustain, sampleOffset, 0, (double) value, 0.0 });
}

void RhodesChannel::handleNoteOnEvent(RhodesChannel& channel, const ChannelEvent& event)
{
    SynthBase::Voice* voice = channel.allocateVoice(event.note);
    if (voice == nullptr || voice->isActive())
        return;
    voice->setNoteParameter(0, (float) event.value);
    voice->setNoteParameter(1, (float) event.velocity);
    voice->noteOn();
}

void RhodesChannel::handleNoteOffEvent(RhodesChannel& channel, const ChannelEvent& event)
{
    if (SynthBase::Voice* voice = channel.releaseVoiceForNote(event.note))
        voice->noteOff();
}

void RhodesChannel::handleSustainEvent(RhodesChannel& channel, const ChannelEvent& event)
{
    channel.setSustainPedal((float) event.value);
}

// ---- Parameters and effects -----------------------------------------------------------------

// The reverb's settings, the effect mix as last set.
void RhodesChannel::setUpReverb()
{
    reverb.setRoomSize((double) 0.001f);
    reverb.setEffectMix(reverbMix);
    reverb.setDamping((double) 0.99999f);
    reverb.setWidth(0.5);
    reverb.setMode(false);
}

void RhodesChannel::parameterChanged(int index, ParameterValue value)
{
    if (index == air && (float) reverbMix != value.f)
    {
        reverbMix = (double) value.f;
        reverb.setEffectMix(reverbMix);
    }
}

void RhodesChannel::processFrame(float* frame)
{
    reverb.tick((double) frame[0], (double) frame[1]);
    const stk::StkFrames& wet = reverb.lastFrame();

    const auto left = splitterLeft.process((double) (float) wet[0]);
    const auto right = splitterRight.process((double) (float) wet[1]);

    const double dLow = (double) getParameterCurrentValue(driveLow).f;
    const double dMid = (double) getParameterCurrentValue(driveMid).f;
    const double dHigh = (double) getParameterCurrentValue(driveHigh).f;
    const float volume = getParameterCurrentValue(mainVolume).f;
    frame[0] = driveMixAndGain(left, dLow, dMid, dHigh, volume);
    frame[1] = driveMixAndGain(right, dLow, dMid, dHigh, volume);

    Channel::processFrame(frame);
}

void RhodesChannel::renderVoices(float* frame)
{
    if (numOutputChannels != 2)
    {
        renderVoicesAs<RhodesVoice>(frame);
        return;
    }

    // The wobble parameters change only between frames: read once for all voices.
    const RhodesVoice::Wobble wobble { getParameterCurrentValue(wobbleAmplitude).f,
                                       getParameterCurrentValue(wobbleSpeed).f,
                                       getParameterCurrentValue(wobblePhaseOffset).f };
    renderActiveVoices<RhodesVoice>(frame,
                                    [&wobble](RhodesVoice& v, float* out) { return v.renderStereo(wobble, out); });
}

void RhodesChannel::renderBlock(int numSamples, float* left, float* right)
{
    // The lanes share one tremolo step per frame: all voices must work at one rate.
    double rate = 0.0;
    bool sideBySide = numOutputChannels == 2 && ! rendersFrameByFrame;
    for (SynthBase::Voice* voice : voicePool.voices)
    {
        const double r = RhodeyLaneIo::getTremoloSampleRate(static_cast<RhodesVoice*>(voice)->getRhodey());
        if (rate == 0.0)
            rate = r;
        sideBySide = sideBySide && r > 0.0 && r == rate;
    }
    if (! sideBySide)
    {
        Channel::renderBlock(numSamples, left, right);
        return;
    }
    tremoloSampleRate = rate;

    int i = 0;
    while (i < numSamples)
    {
        // The span's first frame: its ramp step, then its events, as renderFrame.
        // Event offsets count from the block's first frame.
        SmoothedParameterSet::advanceRamps(parameters);
        while (playIndex < playCount && playEvents[playIndex].sampleOffset == i)
            handleEvent(playEvents[playIndex++]);
        recordParameters(0);

        // The span ends at the next event.
        int end = std::min(numSamples, i + maxSpan);
        if (playIndex < playCount)
            end = std::clamp(playEvents[playIndex].sampleOffset, i + 1, end);
        const int length = end - i;

        if (SmoothedParameterSet::hasMovingRamps(parameters))
            for (int j = 1; j < length; ++j)
            {
                SmoothedParameterSet::advanceRamps(parameters);
                recordParameters(j);
            }
        else
            repeatParameters(length);

        const bool voicesSounded = renderVoiceSpan(length);
        renderEffectSpan(length, voicesSounded, left != nullptr ? left + i : nullptr,
                         right != nullptr ? right + i : nullptr);
        SmoothedParameterSet::clearChanged(parameters);
        i = end;
    }
}

void RhodesChannel::recordParameters(int j) noexcept
{
    const float amplitude = getParameterCurrentValue(wobbleAmplitude).f;
    const float speed = getParameterCurrentValue(wobbleSpeed).f;
    const float phaseOffset = getParameterCurrentValue(wobblePhaseOffset).f;
    span.wobbleAmplitude[j] = amplitude;
    span.wobbleSpeed[j] = speed;
    span.wobblePhaseOffset[j] = phaseOffset;
    // The values the voice's setters give its Rhodey: depth, step (as SineOscillator::setFrequency)
    // and the right tremolo's lead (as Rhodey::tickRightLfo).
    span.depth[j] = static_cast<double>(amplitude);
    span.tremoloRate[j] = SineOscillator::tableSize * static_cast<double>(speed) / tremoloSampleRate;
    span.rightOffsetSteps[j] = static_cast<double>(phaseOffset) * SineOscillator::tableSize;

    span.driveLow[j] = (double) getParameterCurrentValue(driveLow).f;
    span.driveMid[j] = (double) getParameterCurrentValue(driveMid).f;
    span.driveHigh[j] = (double) getParameterCurrentValue(driveHigh).f;
    span.volume[j] = getParameterCurrentValue(mainVolume).f;
}

void RhodesChannel::repeatParameters(int length) noexcept
{
    auto repeat = [length](auto* values) { std::fill(values + 1, values + length, values[0]); };
    repeat(span.wobbleAmplitude);
    repeat(span.wobbleSpeed);
    repeat(span.wobblePhaseOffset);
    repeat(span.depth);
    repeat(span.tremoloRate);
    repeat(span.rightOffsetSteps);
    repeat(span.driveLow);
    repeat(span.driveMid);
    repeat(span.driveHigh);
    repeat(span.volume);
}

bool RhodesChannel::renderVoiceSpan(int length) noexcept
{
    int count = 0;
    for (SynthBase::Voice* v = voicePool.activeHead; v != nullptr && count < numVoices; v = v->next)
        span.active[count++] = static_cast<RhodesVoice*>(v);

    std::fill(span.voiceLeft, span.voiceLeft + length, 0.0f);
    std::fill(span.voiceRight, span.voiceRight + length, 0.0f);

    // The chosen path's width, and for the last voices the narrowest path at or below it that
    // holds them all: one voice never pays for eight lanes.
    const auto widest = (int) getSimdPath();
    const RhodeyFrameInputs inputs { span.depth, span.rightOffsetSteps, span.tremoloRate,
                                     RhodeyLaneIo::getSineTable() };
    RhodeyLanes& lanes = span.lanes;
    int numFinished = 0;

    auto storeLane = [this, &lanes](int k, RhodesVoice* voice, int frame)
    {
        RhodeyLaneIo::store(lanes, k, voice->getRhodey(), span.wobbleAmplitude[frame], span.wobbleSpeed[frame],
                            span.wobblePhaseOffset[frame]);
    };

    for (int first = 0, width = 0; first < count; first += width)
    {
        int p = widest;
        while (p > 0 && getSimdPathLanes((SimdPath) (p - 1)) >= count - first &&
               isSimdPathAvailable((SimdPath) (p - 1)))
            --p;
        const RhodeyLanesKernel kernel = getSimdPathKernel((SimdPath) p);
        width = getSimdPathLanes((SimdPath) p);
        const int used = std::min(width, count - first);
        for (int k = 0; k < used; ++k)
            RhodeyLaneIo::load(lanes, k, span.active[first + k]->getRhodey());
        for (int k = used; k < width; ++k)
            RhodeyLaneIo::clear(lanes, k);

        for (int a = 0; a < length;)
        {
            a = kernel(lanes, inputs, a, length, span.laneLeft, span.laneRight);
            // A voice ends at the frame its carrier falls idle: it is written back as it was then.
            for (int k = 0; k < used; ++k)
                if (lanes.live[k] != 0.0 && RhodeyLaneIo::getCarrierState(lanes, k) == ADSR::IDLE)
                {
                    storeLane(k, span.active[first + k], a - 1);
                    lanes.live[k] = 0.0;
                    span.finished[numFinished] = span.active[first + k];
                    span.finishedFrame[numFinished++] = a - 1;
                }
        }
        for (int k = 0; k < used; ++k)
            if (lanes.live[k] != 0.0)
                storeLane(k, span.active[first + k], length - 1);

        // The voices summed in the active list's order, as frame by frame.
        addLanes(used, length, span.laneLeft, span.laneRight, span.voiceLeft, span.voiceRight);
    }

    // Finished voices go back to the free list in the order frame by frame would put them there:
    // by frame, and within a frame in list order.
    for (int n = 1; n < numFinished; ++n)
        for (int m = n; m > 0 && span.finishedFrame[m - 1] > span.finishedFrame[m]; --m)
        {
            std::swap(span.finished[m - 1], span.finished[m]);
            std::swap(span.finishedFrame[m - 1], span.finishedFrame[m]);
        }
    for (int n = 0; n < numFinished; ++n)
        returnToFreeList(span.finished[n]);
    return count > 0;
}

void RhodesChannel::renderEffectSpan(int length, bool voicesSounded, float* left, float* right) noexcept
{
    if (voicesSounded)
        reverbSilent = false;
    else if (! reverbSilent)
        reverbSilent = FreeVerbSpan::isSilent(reverb);

    if (reverbSilent)
    {
        for (int j = 0; j < length; ++j)
            renderSilentFrame(j, left, right);
        return;
    }

    splittersSettled = false;
    settledFrameKnown = false;
    reverbSpan.process(reverb, span.voiceLeft, span.voiceRight, length);
    for (int j = 0; j < length; ++j)
    {
        const auto bandsLeft = splitterLeft.process((double) (float) reverbSpan.wetLeft[j]);
        const auto bandsRight = splitterRight.process((double) (float) reverbSpan.wetRight[j]);

        const double dLow = span.driveLow[j];
        const double dMid = span.driveMid[j];
        const double dHigh = span.driveHigh[j];
        const float volume = span.volume[j];
        if (left != nullptr)
            left[j] = driveMixAndGain(bandsLeft, dLow, dMid, dHigh, volume);
        if (right != nullptr)
            right[j] = driveMixAndGain(bandsRight, dLow, dMid, dHigh, volume);
    }
}

void RhodesChannel::renderSilentFrame(int j, float* left, float* right) noexcept
{
    // Zeros in, zeros kept: the reverb's tick would give 0 (the splitters take either sign of 0
    // alike), so the splitters hear 0 without it.
    const double dLow = span.driveLow[j];
    const double dMid = span.driveMid[j];
    const double dHigh = span.driveHigh[j];
    const float volume = span.volume[j];
    float outLeft, outRight;
    const double drives[3] = { dLow, dMid, dHigh };
    if (settledFrameKnown && std::memcmp(drives, settledDrives, sizeof drives) == 0 &&
        std::memcmp(&volume, &settledVolume, sizeof volume) == 0)
    {
        outLeft = settledFrame[0];
        outRight = settledFrame[1];
    }
    else
    {
        ThreeBandSplitter beforeLeft = splitterLeft;
        ThreeBandSplitter beforeRight = splitterRight;
        const auto bandsLeft = splitterLeft.process(0.0);
        const auto bandsRight = splitterRight.process(0.0);
        if (! splittersSettled)
            splittersSettled = std::memcmp(&beforeLeft, &splitterLeft, sizeof beforeLeft) == 0 &&
                               std::memcmp(&beforeRight, &splitterRight, sizeof beforeRight) == 0;

        outLeft = driveMixAndGain(bandsLeft, dLow, dMid, dHigh, volume);
        outRight = driveMixAndGain(bandsRight, dLow, dMid, dHigh, volume);

        // Once settled, the same drive and volume give this frame again.
        settledFrameKnown = splittersSettled;
        std::memcpy(settledDrives, drives, sizeof drives);
        settledVolume = volume;
        settledFrame[0] = outLeft;
        settledFrame[1] = outRight;
    }
    if (left != nullptr)
        left[j] = outLeft;
    if (right != nullptr)
        right[j] = outRight;
}

void RhodesChannel::prepare(double newSampleRate)
{
    const std::lock_guard<std::recursive_mutex> lock(stkSharedStateMutex());
    Channel::prepare(newSampleRate);
    // The voices follow this channel's rate only: other instances keep theirs.
    for (SynthBase::Voice* voice : voicePool.voices)
        static_cast<RhodesVoice*>(voice)->setSampleRate(newSampleRate);
    stk::Stk::setSampleRate(newSampleRate);
    splitterLeft.setSampleRate((int) newSampleRate);
    splitterRight.setSampleRate((int) newSampleRate);

    // A new rate gets a reverb built for it: its delays last as long in seconds at every rate.
    if (newSampleRate != reverbRate && newSampleRate > 0.0 && std::isfinite(newSampleRate))
    {
        reverb = makeFreeVerb(newSampleRate);
        reverbRate = newSampleRate;
        setUpReverb();
    }
    // New coefficients, and the reverb may be new: both are looked at again.
    reverbSilent = false;
    splittersSettled = false;
    settledFrameKnown = false;
}
} // namespace vamel
