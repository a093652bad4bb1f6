// vamel-bench: renders the fixed scenes through VamelAudioProcessor::processBlock and the same
// notes on STK's own Rhodey (driven frame by frame, and each voice over a whole block as a host
// drives it), and prints the cost of each, the SIMD path the voices ran through, the 32-voice
// scene through every other path this CPU offers and the drive alone on the engine's exp beside libm's.
//
//   vamel-bench [--repeats N] [--scene ID] [--no-reference] [--check]
//
// Two targets are judged, each on figures of this run alone, so that they hold on any machine:
// the channel's cost per voice-sample against stk::Rhodey's on the same notes (a ratio), and the
// share of one core the processor takes with no note sounding. Times against real time are
// printed, not judged: they depend on the machine. The verdicts are always printed; --check
// makes the program exit with 1 when a target is missed.
//
// Every scene is rendered N times (default 9), each time on a fresh instance, the repeats taken
// in turns over all scenes so that a busy spell of the machine spoils one repeat of many scenes
// rather than every repeat of one. A scene's time is the sum over its blocks of each block's
// fastest time: a shared machine only ever makes a block slower.
//
// --scene ID renders only that scene (without the silent one the voices' own cost is not shown);
// --no-reference leaves out STK's Rhodey and the engine comparison. Both are for profiling, and
// --check takes neither: it judges every target.

#include "bench/Scenes.h"
#include "bench/StkRhodeyBank.h"
#include "engine/Rhodey.h"
#include "engine/SimdPath.h"
#include "engine/ThreeBandSplitter.h"
#include "engine/VamelAudioProcessor.h"

#include <juce_events/juce_events.h>
#include <stk/Stk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace vamel::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) noexcept
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr const char* rawwavePath = "/usr/share/stk/rawwaves/";
// The judged targets. 32 held voices: ns/vs voc at most a quarter of stk::Rhodey's per
// voice-sample, each voice over whole blocks (its best). Silence: under 0.2 % of one core.
constexpr double voiceRatioLimit = 0.25;
constexpr double idleCoreShareLimit = 0.002;

// Keeps rendered output alive, so that nothing is optimised away.
volatile float sink = 0.0f;

// The fastest time of each block over the repeats.
class FastestBlocks
{
public:
    explicit FastestBlocks(int numBlocks) : best((std::size_t) numBlocks, std::numeric_limits<double>::infinity()) {}

    void record(int block, double seconds) noexcept
    {
        best[(std::size_t) block] = std::min(best[(std::size_t) block], seconds);
    }

    double total() const noexcept
    {
        double sum = 0.0;
        for (double t : best)
            sum += t;
        return sum;
    }

private:
    std::vector<double> best;
};

// Hands the bank each event due at this sample of the scene, from next on.
void playEventsAt(StkRhodeyBank& bank, const std::vector<SceneBlocks::TimedEvent>& events, std::size_t& next,
                  int sample)
{
    while (next < events.size() && events[next].sample == sample)
    {
        bank.handleMidi(events[next].bytes, events[next].numBytes);
        ++next;
    }
}

// One scene at one rate and block size, on the processor and on STK's Rhodey.
class Cell
{
public:
    Cell(const Scene& s, const RenderConfig& c, SimdPath p)
        : scene(&s),
          config(c),
          path(p),
          blocks(s, c),
          vamelTimes(blocks.getNumBlocks()),
          stkTimes(blocks.getNumBlocks()),
          stkBlockTimes(blocks.getNumBlocks())
    {
    }

    // The first pass counts sounding voices and is not timed.
    void renderVamel(bool timed)
    {
        setSimdPath(path);
        auto processor = std::make_unique<VamelAudioProcessor>();
        prepareProcessor(*processor, config);
        juce::AudioBuffer<float> buffer(2, config.blockSize);
        float accumulated = 0.0f;

        for (int b = 0; b < blocks.getNumBlocks(); ++b)
        {
            const auto start = Clock::now();
            renderBlock(*processor, buffer, blocks.getMidi(b));
            const double elapsed = secondsSince(start);
            accumulated += buffer.getSample(0, 0);
            if (timed)
                vamelTimes.record(b, elapsed);
            else
                vamelVoiceSamples += (double) countSoundingVoices(*processor) * config.blockSize;
        }
        sink = sink + accumulated;
    }

    void renderStk(bool timed)
    {
        // STK's rate is one value for the process; the bank is built at this cell's rate.
        stk::Stk::setSampleRate(config.sampleRate);
        StkRhodeyBank bank;
        const auto& events = blocks.getTimedEvents();
        std::vector<float> out((std::size_t) config.blockSize);
        std::size_t next = 0;
        float accumulated = 0.0f;

        for (int b = 0; b < blocks.getNumBlocks(); ++b)
        {
            const int first = b * config.blockSize;
            const auto start = Clock::now();
            for (int i = 0; i < config.blockSize; ++i)
            {
                playEventsAt(bank, events, next, first + i);
                out[(std::size_t) i] = bank.tick();
            }
            const double elapsed = secondsSince(start);
            accumulated += out[0];
            if (timed)
                stkTimes.record(b, elapsed);
            else
                stkVoiceSamples += (double) bank.getNumSounding() * config.blockSize;
        }
        sink = sink + accumulated;
    }

    // STK's Rhodey as a host drives it: each voice over the whole span between events.
    void renderStkBlocks()
    {
        stk::Stk::setSampleRate(config.sampleRate);
        StkRhodeyBank bank;
        const auto& events = blocks.getTimedEvents();
        std::vector<float> out((std::size_t) config.blockSize);
        std::size_t next = 0;
        float accumulated = 0.0f;

        for (int b = 0; b < blocks.getNumBlocks(); ++b)
        {
            const int first = b * config.blockSize;
            const auto start = Clock::now();
            for (int i = 0; i < config.blockSize;)
            {
                playEventsAt(bank, events, next, first + i);
                int end = std::min(config.blockSize, i + StkRhodeyBank::maxBlockFrames);
                if (next < events.size())
                    end = std::min(end, events[next].sample - first);
                bank.renderBlock(out.data() + i, end - i);
                i = end;
            }
            stkBlockTimes.record(b, secondsSince(start));
            accumulated += out[0];
        }
        sink = sink + accumulated;
    }

    const Scene* scene;
    RenderConfig config;
    SimdPath path;
    SceneBlocks blocks;
    FastestBlocks vamelTimes;
    FastestBlocks stkTimes;
    FastestBlocks stkBlockTimes;
    double vamelVoiceSamples = 0.0;
    double stkVoiceSamples = 0.0;
};

// What a row of the table shows.
struct Figures
{
    const Scene* scene = nullptr;
    RenderConfig config;
    double averageVoices = 0.0;
    double realTime = 0.0;
    double coreShare = 0.0;
    double totalNs = 0.0;                                         // processBlock per voice-sample, effects included
    double voiceNs = 0.0;                                         // the same above the silent scene's cost
    double stkNs = std::numeric_limits<double>::quiet_NaN();      // stk::Rhodey frame by frame
    double stkBlockNs = std::numeric_limits<double>::quiet_NaN(); // stk::Rhodey voice by voice over blocks
    double ratio = std::numeric_limits<double>::quiet_NaN();      // against the frame-by-frame drive
    double blockRatio = std::numeric_limits<double>::quiet_NaN(); // against the block drive
    SimdPath path {};
    bool hasVoices = false;
};

Figures figuresOf(const Cell& cell, double silenceSecondsPerSample, bool reference)
{
    Figures f;
    f.scene = cell.scene;
    f.config = cell.config;
    f.path = cell.path;
    const int samples = cell.blocks.getNumSamples();
    const double seconds = cell.vamelTimes.total();
    f.averageVoices = cell.vamelVoiceSamples / samples;
    f.realTime = (samples / cell.config.sampleRate) / seconds;
    f.coreShare = 1.0 / f.realTime;
    f.hasVoices = cell.vamelVoiceSamples > 0.0;
    if (f.hasVoices)
    {
        f.totalNs = seconds * 1e9 / cell.vamelVoiceSamples;
        f.voiceNs = std::isnan(silenceSecondsPerSample)
                        ? silenceSecondsPerSample
                        : std::max(0.0, seconds - silenceSecondsPerSample * samples) * 1e9 / cell.vamelVoiceSamples;
    }
    if (reference && cell.stkVoiceSamples > 0.0)
    {
        f.stkNs = cell.stkTimes.total() * 1e9 / cell.stkVoiceSamples;
        f.ratio = f.voiceNs / f.stkNs;
        f.stkBlockNs = cell.stkBlockTimes.total() * 1e9 / cell.stkVoiceSamples;
        f.blockRatio = f.voiceNs / f.stkBlockNs;
    }
    return f;
}

// The operator engines alone, without channel, parameters or effects: 32 notes, ours ticked
// for both channels as the product's voice does, STK's once per sample.
class EngineComparison
{
public:
    static constexpr int voices = 32;
    static constexpr int blockSize = 512;
    static constexpr int numBlocks = 32;

    explicit EngineComparison(double rate) : sampleRate(rate) {}

    void render()
    {
        stk::Stk::setSampleRate(sampleRate); // both engines follow STK's process-wide rate
        renderEngine<Rhodey>(ours,
                             [](Rhodey& v)
                             {
                                 double left, right;
                                 v.tickStereo(left, right);
                                 return left + right;
                             });
        renderEngine<stk::Rhodey>(theirs, [](stk::Rhodey& v) { return v.tick(); });
    }

    double nsPerVoiceSample(const FastestBlocks& times) const
    {
        return times.total() * 1e9 / ((double) numBlocks * blockSize * voices);
    }

    double sampleRate;
    FastestBlocks ours { numBlocks };
    FastestBlocks theirs { numBlocks };

private:
    template <typename Voice, typename Tick>
    void renderEngine(FastestBlocks& times, Tick tickVoice)
    {
        std::vector<std::unique_ptr<Voice>> bank;
        for (int v = 0; v < voices; ++v)
        {
            bank.push_back(std::make_unique<Voice>());
            bank.back()->noteOn(440.0 * std::pow(2.0, (36 + v - 69) / 12.0), 0.8);
        }
        double accumulated = 0.0;
        for (int b = 0; b < numBlocks; ++b)
        {
            const auto start = Clock::now();
            for (int i = 0; i < blockSize; ++i)
                for (auto& voice : bank)
                    accumulated += tickVoice(*voice);
            times.record(b, secondsSince(start));
        }
        sink = sink + (float) accumulated;
    }
};

// The drive as it was built on libm's exp, for the comparison below.
double libmApplyDrive(double x, double d) noexcept
{
    const double u = d * x;
    const double y = u >= 0.0 ? std::exp(u) - 1.0 : 1.0 - std::exp(-u);
    return d >= 1.0 ? y / d : y;
}

// The drive and band mix of one side alone, through the engine's exp and through libm's, on the
// same bands: a splitter's bands of a loud chord, every other block at the drives' defaults and
// the rest at their tops.
class DriveComparison
{
public:
    static constexpr int blockSize = 512;
    static constexpr int numBlocks = 64;

    DriveComparison()
    {
        ThreeBandSplitter splitter;
        splitter.init(48000);
        for (int n = 0; n < numBlocks * blockSize; ++n)
        {
            double x = 0.0;
            for (double hz : { 110.0, 277.2, 659.3, 1760.0, 3520.0 })
                x += 0.4 * std::sin(2.0 * 3.141592653589793 * hz * n / 48000.0);
            bands.push_back(splitter.process(x));
        }
    }

    void render()
    {
        renderWith<applyDrive>(ours);
        renderWith<libmApplyDrive>(libm);
    }

    double nsPerSample(const FastestBlocks& times) const
    {
        return times.total() * 1e9 / ((double) numBlocks * blockSize);
    }

    FastestBlocks ours { numBlocks };
    FastestBlocks libm { numBlocks };

private:
    template <double (*drive)(double, double) noexcept>
    void renderWith(FastestBlocks& times)
    {
        double accumulated = 0.0;
        for (int b = 0; b < numBlocks; ++b)
        {
            const bool top = b % 2 == 1;
            const double low = top ? 3.0 : 0.1, mid = top ? 2.0 : 0.25, high = top ? 3.0 : 0.15;
            const auto start = Clock::now();
            for (int i = b * blockSize; i < (b + 1) * blockSize; ++i)
            {
                const ThreeBandSplitter::Bands& s = bands[(std::size_t) i];
                accumulated += mixBands(drive(s.low, low), drive(s.mid, mid), drive(s.high, high));
            }
            times.record(b, secondsSince(start));
        }
        sink = sink + (float) accumulated;
    }

    std::vector<ThreeBandSplitter::Bands> bands;
};

struct Options
{
    int repeats = 9;
    std::string scene;     // only this scene, by id
    bool reference = true; // STK's Rhodey and the engines alone
    bool check = false;    // exit with 1 when a target is missed
    bool valid = true;
};

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
            o.repeats = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc)
            o.scene = argv[++i];
        else if (std::strcmp(argv[i], "--no-reference") == 0)
            o.reference = false;
        else if (std::strcmp(argv[i], "--check") == 0)
            o.check = true;
        else
            o.valid = false;
    }
    // A check needs every judged figure: the silent scene, the 32 held voices and STK's Rhodey.
    if (o.check && (! o.scene.empty() || ! o.reference))
        o.valid = false;
    return o;
}

const char* verdict(bool pass)
{
    return pass ? "PASS" : "FAIL";
}

std::string number(double v, const char* format)
{
    char text[32] = "-";
    if (std::isfinite(v))
        std::snprintf(text, sizeof text, format, v);
    return std::string(text);
}

void printTable(const std::vector<Figures>& rows)
{
    std::printf("%-24s %6s %5s %6s | %10s %6s %9s %9s | %9s %9s %7s %7s\n", "scene", "rate", "block", "voices",
                "x realtime", "core%", "ns/vs all", "ns/vs voc", "STK frame", "STK block", "/frame", "/block");
    const std::string rule(120, '-');
    std::printf("%s\n", rule.c_str());

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const Figures& f = rows[i];
        if (i > 0 && (f.config.sampleRate != rows[i - 1].config.sampleRate ||
                      f.config.blockSize != rows[i - 1].config.blockSize))
            std::printf("\n");
        std::printf("%-24s %6d %5d %6.1f | %9.1fx %5.2f%%", f.scene->name.c_str(), (int) f.config.sampleRate,
                    f.config.blockSize, f.averageVoices, f.realTime, f.coreShare * 100.0);
        const double none = std::numeric_limits<double>::quiet_NaN();
        std::printf(" %9s %9s | %9s %9s %7s %7s\n", number(f.hasVoices ? f.totalNs : none, "%.1f").c_str(),
                    number(f.hasVoices ? f.voiceNs : none, "%.1f").c_str(),
                    number(f.hasVoices ? f.stkNs : none, "%.1f").c_str(),
                    number(f.hasVoices ? f.stkBlockNs : none, "%.1f").c_str(), number(f.ratio, "%.2f").c_str(),
                    number(f.blockRatio, "%.2f").c_str());
    }

    std::printf(
        "\nvoices: average sounding voices. x realtime, core%%: audio time over processBlock time, and its inverse.\n"
        "ns/vs all: processBlock time per voice-sample (divided by sounding voices x samples): the whole channel,\n"
        "voices, reverb, drive and output level.\n"
        "ns/vs voc: the same less the silent scene's time at that rate and block size. The silent scene skips the\n"
        "reverb and the drive, so this takes off only the block's fixed cost: it is still the whole channel's cost,\n"
        "reverb and drive included, divided by voices x samples.\n"
        "STK frame / STK block: stk::Rhodey per voice-sample on the same notes (voices alone, no effects), ticked\n"
        "frame by frame over all voices, or each voice over the whole block (as a host drives it; its best).\n"
        "/frame, /block: ns/vs voc over each of the two.\n\n");
}

void printPaths(const std::vector<Figures>& rows)
{
    std::printf("SIMD paths: the voices ran through %s (this CPU offers:", getSimdPathName(getBestSimdPath()));
    for (int p = 0; p < numSimdPaths; ++p)
        if (isSimdPathAvailable((SimdPath) p))
            std::printf(" %s", getSimdPathName((SimdPath) p));
    std::printf(")\n");
    for (const Figures& f : rows)
        std::printf("  %-8s %d lane%-2s %-24s %6d/%-4d %8.1fx %8.1f ns/vs all %8.1f ns/vs voc\n",
                    getSimdPathName(f.path), getSimdPathLanes(f.path), getSimdPathLanes(f.path) == 1 ? "" : "s",
                    f.scene->name.c_str(), (int) f.config.sampleRate, f.config.blockSize, f.realTime, f.totalNs,
                    f.voiceNs);
    std::printf("\n");
}

// 32 held voices and silence at every rate and block size: the real-time figures (printed only,
// as they depend on the machine) beside the figures the targets judge.
void printSummary(const std::vector<Figures>& rows, bool reference)
{
    std::printf("Summary: 32 held voices through %s (x real time is printed, not judged)\n",
                getSimdPathName(getBestSimdPath()));
    for (const Figures& f : rows)
        if (f.scene->id == "HeldVoices32")
        {
            std::printf("  %6d Hz, block %3d: %6.1fx real time, %5.1f ns/vs all, %5.1f ns/vs voc",
                        (int) f.config.sampleRate, f.config.blockSize, f.realTime, f.totalNs, f.voiceNs);
            if (reference)
                std::printf(", / STK %.2f frame by frame, %.2f over blocks", f.ratio, f.blockRatio);
            std::printf("\n");
        }
    for (const Figures& f : rows)
        if (f.scene->sounding == 0)
            std::printf("  %6d Hz, block %3d: no note sounding, %.3f%% of a core\n", (int) f.config.sampleRate,
                        f.config.blockSize, f.coreShare * 100.0);
    std::printf("\n");
}

// Prints the verdict of every judged target at every rate and block size, and returns the misses.
int printTargets(const std::vector<Figures>& rows, bool reference)
{
    std::printf("Targets (judged on this run's figures alone)\n");
    std::printf("%-52s %-28s %10s %10s  %s\n", "target", "where", "measured", "limit", "result");
    int judged = 0, failures = 0;
    auto report = [&](const char* target, const Figures& f, const char* format, double measured, const char* relation,
                      double limit, bool pass)
    {
        char where[80], value[32], bound[32];
        std::snprintf(where, sizeof where, "%s %d/%d", f.scene->name.c_str(), (int) f.config.sampleRate,
                      f.config.blockSize);
        std::snprintf(value, sizeof value, format, measured);
        std::snprintf(bound, sizeof bound, "%s ", relation);
        std::snprintf(bound + std::strlen(bound), sizeof bound - std::strlen(bound), format, limit);
        std::printf("%-52s %-28s %10s %10s  %s\n", target, where, value, bound, verdict(pass));
        ++judged;
        failures += pass ? 0 : 1;
    };

    // A NaN (no STK voice sounded) fails the comparison, as it should.
    if (reference)
        for (const Figures& f : rows)
            if (f.scene->id == "HeldVoices32")
                report("ns/vs voc over stk::Rhodey's at its best (/block)", f, "%.3f", f.blockRatio,
                       "<=", voiceRatioLimit, f.blockRatio <= voiceRatioLimit);
    for (const Figures& f : rows)
        if (f.scene->sounding == 0)
            report("no note sounding, share of one core", f, "%.3f%%", f.coreShare * 100.0, "<",
                   idleCoreShareLimit * 100.0, f.coreShare < idleCoreShareLimit);

    std::printf("\n%d of %d missed\n", failures, judged);
    return failures;
}

int run(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (! options.valid)
    {
        std::fprintf(stderr,
                     "usage: %s [--repeats N] [--scene ID] [--no-reference] [--check]\n"
                     "--check takes neither --scene nor --no-reference: it judges every target\n",
                     argv[0]);
        return 2;
    }
    // STK's Rhodey reads its wave tables from Debian's stk package, and throws without them.
    if (options.reference && ! (juce::File(rawwavePath).getChildFile("sinewave.raw").existsAsFile() &&
                                juce::File(rawwavePath).getChildFile("fwavblnk.raw").existsAsFile()))
    {
        std::fprintf(stderr,
                     "%s: STK's wave tables are missing from %s (Debian package stk); "
                     "run with --no-reference to leave STK out\n",
                     argv[0], rawwavePath);
        return 1;
    }
    stk::Stk::setRawwavePath(rawwavePath);
    stk::Stk::showWarnings(true);

    // Every scene through the widest path; the 32 held voices also through each narrower one.
    const SimdPath best = getBestSimdPath();
    std::vector<Cell> cells;
    for (const RenderConfig& config : getRenderConfigs())
        for (const Scene& scene : getScenes())
            if (options.scene.empty() || scene.id == options.scene)
                cells.emplace_back(scene, config, best);
    std::vector<Cell> pathCells;
    for (const Scene& scene : getScenes())
        if (scene.id == "HeldVoices32" && (options.scene.empty() || scene.id == options.scene))
            for (int p = 0; p < numSimdPaths; ++p)
                if ((SimdPath) p != best && isSimdPathAvailable((SimdPath) p))
                    pathCells.emplace_back(scene, RenderConfig { 48000.0, 512 }, (SimdPath) p);
    std::vector<EngineComparison> engines;
    if (options.reference)
        for (double rate : { 44100.0, 48000.0 })
            engines.emplace_back(rate);
    DriveComparison drives;

    std::printf("vamel-bench: %d repeats, the fastest of each block counted; %.1f s of audio per scene\n\n",
                options.repeats, getScenes().front().lengthSeconds);

    // An untimed pass first: it counts the voices, and no repeat pays for cold caches.
    for (Cell& cell : cells)
    {
        cell.renderVamel(false);
        if (options.reference)
            cell.renderStk(false);
    }
    for (Cell& cell : pathCells)
        cell.renderVamel(false);
    for (int r = 0; r < options.repeats; ++r)
    {
        for (Cell& cell : cells)
        {
            cell.renderVamel(true);
            if (options.reference)
            {
                cell.renderStk(true);
                cell.renderStkBlocks();
            }
        }
        for (Cell& cell : pathCells)
            cell.renderVamel(true);
        for (EngineComparison& e : engines)
            e.render();
        drives.render();
        std::fprintf(stderr, "\rrepeat %d of %d", r + 1, options.repeats);
    }
    std::fprintf(stderr, "\r%20s\r", "");

    std::vector<Figures> rows;
    for (const Cell& cell : cells)
    {
        double silencePerSample = std::numeric_limits<double>::quiet_NaN();
        for (const Cell& other : cells)
            if (other.scene->sounding == 0 && other.config.sampleRate == cell.config.sampleRate &&
                other.config.blockSize == cell.config.blockSize)
                silencePerSample = other.vamelTimes.total() / other.blocks.getNumSamples();
        rows.push_back(figuresOf(cell, silencePerSample, options.reference));
    }
    printTable(rows);

    std::vector<Figures> pathRows;
    for (const Figures& f : rows)
        if (f.scene->id == "HeldVoices32" && f.config.sampleRate == 48000.0 && f.config.blockSize == 512)
            pathRows.push_back(f);
    for (const Cell& cell : pathCells)
    {
        double silencePerSample = std::numeric_limits<double>::quiet_NaN();
        for (const Cell& other : cells)
            if (other.scene->sounding == 0 && other.config.sampleRate == cell.config.sampleRate &&
                other.config.blockSize == cell.config.blockSize)
                silencePerSample = other.vamelTimes.total() / other.blocks.getNumSamples();
        pathRows.push_back(figuresOf(cell, silencePerSample, false));
    }
    setSimdPath(best);
    printPaths(pathRows);

    if (! engines.empty())
    {
        std::printf("Operator engines alone (32 notes, no channel or effects, ns per voice-sample)\n");
        std::printf("%6s | %12s %12s %8s\n", "rate", "vamel Rhodey", "stk Rhodey", "ratio");
        for (const EngineComparison& e : engines)
        {
            const double a = e.nsPerVoiceSample(e.ours), b = e.nsPerVoiceSample(e.theirs);
            std::printf("%6d | %12.1f %12.1f %8.2f\n", (int) e.sampleRate, a, b, a / b);
        }
        std::printf("\n");
    }

    std::printf("Drive and band mix of one side alone (ns per sample)\n");
    std::printf("  the engine's exp %.2f, libm's exp %.2f: %.2f of libm's cost\n\n", drives.nsPerSample(drives.ours),
                drives.nsPerSample(drives.libm), drives.nsPerSample(drives.ours) / drives.nsPerSample(drives.libm));

    printSummary(rows, options.reference);
    const int failures = printTargets(rows, options.reference);
    if (! options.check)
        return 0; // the verdicts are printed; only a check fails on them
    std::printf("check: %s\n", failures == 0 ? "every target met" : "a target was missed");
    return failures == 0 ? 0 : 1;
}
} // namespace
} // namespace vamel::bench

int main(int argc, char** argv)
{
    // The processor's preset store reads the data folder: unless one is given, an empty one.
    juce::TemporaryFile dataFolder;
    const bool ownFolder = std::getenv("VAMEL_DATA_DIR") == nullptr;
    if (ownFolder)
    {
        dataFolder.getFile().createDirectory();
        ::setenv("VAMEL_DATA_DIR", dataFolder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = vamel::bench::run(argc, argv);
    }
    if (ownFolder)
        dataFolder.getFile().deleteRecursively();
    return result;
}
