#include "engine/SimdPath.h"

#include "engine/RhodesChannel.h"
#include "engine/RhodesVoice.h"
#include "engine/RhodeyLaneIo.h"
#include "support/CpuReport.h"
#include "support/FakeChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

using namespace vamel;

namespace
{
struct PathRow
{
    SimdPath path;
    const char* name;
    int lanes;
};

// The paths of the processor the tests are built for.
const PathRow rows[] = {
    { SimdPath::Scalar, "scalar", 1 },
#if defined(__x86_64__)
    { SimdPath::Sse2, "SSE2", 2 },
    { SimdPath::Avx2, "AVX2", 4 },
    { SimdPath::Avx512, "AVX-512", 8 },
#elif defined(__aarch64__)
    { SimdPath::Neon, "Neon", 2 },
#endif
};

// Restores the process-wide path after each test.
class SimdPathTest : public ::testing::Test
{
protected:
    void TearDown() override { setSimdPath(saved); }
    SimdPath saved = getSimdPath();
};
} // namespace

TEST_F(SimdPathTest, EachPathHasItsNameLanesAndAKernelOfItsOwn)
{
    std::set<RhodeyLanesKernel> kernels;
    for (const PathRow& row : rows)
    {
        EXPECT_EQ(std::string(getSimdPathName(row.path)), row.name);
        EXPECT_EQ(getSimdPathLanes(row.path), row.lanes) << row.name;
        EXPECT_LE(getSimdPathLanes(row.path), RhodeyLanes::capacity) << row.name;
        kernels.insert(getSimdPathKernel(row.path));
    }
    EXPECT_EQ(kernels.size(), std::size(rows));
    EXPECT_EQ((int) std::size(rows), numSimdPaths);
}

// The engine's check against what the CPU reports of itself: every path it offers runs, and the
// voices take the widest.
TEST_F(SimdPathTest, EveryPathRunsExactlyWhereTheCpuReportsItsInstructions)
{
    int widest = 0;
    for (int p = 0; p < numSimdPaths; ++p)
    {
        const auto path = (SimdPath) p;
        const vamel::testing::CpuReport report = vamel::testing::reportCpu(path);
        EXPECT_EQ(isSimdPathAvailable(path), report.runs) << report.why;
        std::printf("%-8s %s\n", getSimdPathName(path), report.why.c_str());
        if (report.runs)
            widest = p;
    }
    EXPECT_EQ(getBestSimdPath(), (SimdPath) widest) << getSimdPathName(getBestSimdPath());
    EXPECT_EQ(saved, (SimdPath) widest) << "the voices start on " << getSimdPathName(saved);
}

TEST_F(SimdPathTest, APathIsChosenOnlyWhereTheCpuRunsIt)
{
    for (const PathRow& row : rows)
    {
        // Starting from Scalar makes a refused request visible: the path then simply stays Scalar.
        setSimdPath(SimdPath::Scalar);
        setSimdPath(row.path);
        EXPECT_EQ(getSimdPath(), isSimdPathAvailable(row.path) ? row.path : SimdPath::Scalar) << row.name;
    }
}

namespace
{
// Renders voices through one path's kernel and, beside it, each voice alone through the scalar
// kernel, span after span, and holds every double of every lane and every float rendered to
// the same bytes after every kernel call. The voices start, end, are stolen while they sound and
// run at rates of their own, as a channel's voices do.
class RhodeyLanesKernelTest : public ::testing::TestWithParam<int>
{
protected:
    static constexpr int numTestVoices = 12;
    static constexpr double sampleRate = 48000.0;
    static constexpr int maxSpan = 256;

    void SetUp() override
    {
        stk::Stk::setSampleRate(sampleRate);
        channel = std::make_unique<RhodesChannel>(&vamel::testing::LockCounter::callback, &lock, (float) sampleRate);
        for (int v = 0; v < numTestVoices; ++v)
            voices[v] = static_cast<RhodesVoice*>(channel->getVoicePool().voices[(std::size_t) v]);
        // Voices at rates of their own beside the channel's.
        voices[3]->setSampleRate(44100.0);
        voices[7]->setSampleRate(96000.0);
        voices[10]->setSampleRate(22050.0);
    }

    // The events before span n: notes struck on idle voices, voices struck again while they
    // sound, and notes let go (their release is 40 ms).
    void playBefore(int n)
    {
        for (int v = 0; v < numTestVoices; ++v)
        {
            RhodesVoice& voice = *voices[v];
            const bool idle = voice.getRhodey().getCarrierState() == ADSR::IDLE;
            if ((idle || ! sounding[v]) && (n + v) % 5 == 0)
            {
                strike(v, 30 + (n * 7 + v * 11) % 70, 0.3f + 0.07f * (float) ((n + v) % 10));
                ++starts;
            }
            else if (sounding[v] && ! idle && (n * 3 + v) % 23 == 0)
            {
                strike(v, 40 + (n * 5 + v) % 50, 0.9f);
                ++steals;
            }
            else if (voice.isActive() && (n + 2 * v) % 7 == 0)
                voice.noteOff();
        }
    }

    void strike(int v, int note, float velocity)
    {
        voices[v]->setNoteParameter(0, 440.0f * std::pow(2.0f, (float) (note - 69) / 12.0f));
        voices[v]->setNoteParameter(1, velocity);
        voices[v]->noteOn();
        sounding[v] = true;
    }

    // The wobble of each frame of span n, moving from frame to frame.
    void setInputs(int n, int length)
    {
        for (int j = 0; j < length; ++j)
        {
            const auto x = (float) ((n * 37 + j) % 300) / 300.0f;
            amplitude[j] = x;
            speed[j] = 0.2f + 0.8f * (1.0f - x);
            phaseOffset[j] = 0.5f * x;
            depth[j] = (double) amplitude[j];
            tremoloRate[j] = SineOscillator::tableSize * (double) speed[j] / sampleRate;
            rightOffsetSteps[j] = (double) phaseOffset[j] * SineOscillator::tableSize;
        }
    }

    vamel::testing::LockCounter lock;
    std::unique_ptr<RhodesChannel> channel;
    RhodesVoice* voices[numTestVoices] {};
    bool sounding[numTestVoices] {};
    int starts = 0;
    int steals = 0;

    float amplitude[maxSpan] {};
    float speed[maxSpan] {};
    float phaseOffset[maxSpan] {};
    double depth[maxSpan] {};
    double tremoloRate[maxSpan] {};
    double rightOffsetSteps[maxSpan] {};
};

// The bytes of one double or float, for messages.
template <typename T>
std::string bitsOf(T value)
{
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    std::string text;
    char hex[3];
    for (std::size_t b = sizeof value; b-- > 0;)
    {
        std::snprintf(hex, sizeof hex, "%02x", bytes[b]);
        text += hex;
    }
    return text;
}

template <typename T>
void compareBytes(const char* what, T tested, T reference, std::string& differences)
{
    if (std::memcmp(&tested, &reference, sizeof tested) != 0)
        differences += std::string(" ") + what + " " + bitsOf(tested) + " where scalar has " + bitsOf(reference) + ";";
}

// Every field of lane k of tested against lane 0 of reference: the names of those that differ.
std::string laneDifferences(const RhodeyLanes& tested, int k, const RhodeyLanes& reference)
{
    std::string differences;
#define VAMEL_COMPARE(name, ...) compareBytes(#name, tested.name[k], reference.name[0], differences);
#define VAMEL_COMPARE_IN(envelope)                                                                                     \
    [&]                                                                                                                \
    {                                                                                                                  \
        const RhodeyLanes::Envelope& t = tested.envelope;                                                              \
        const RhodeyLanes::Envelope& r = reference.envelope;                                                           \
        VAMEL_RHODEY_ENVELOPE_FIELDS(VAMEL_COMPARE_ENVELOPE_FIELD, VAMEL_COMPARE_ENVELOPE_FIELD)                       \
    }();
#define VAMEL_COMPARE_ENVELOPE_FIELD(name, ...) compareBytes(#name, t.name[k], r.name[0], differences);
#define VAMEL_COMPARE_ENVELOPE(envelope, ...) VAMEL_COMPARE_IN(envelope)
    VAMEL_RHODEY_LANE_FIELDS(VAMEL_COMPARE, VAMEL_COMPARE, VAMEL_COMPARE_ENVELOPE)
#undef VAMEL_COMPARE
#undef VAMEL_COMPARE_IN
#undef VAMEL_COMPARE_ENVELOPE_FIELD
#undef VAMEL_COMPARE_ENVELOPE
    return differences;
}
} // namespace

TEST_P(RhodeyLanesKernelTest, EveryLaneHoldsTheScalarKernelsBytesAfterEveryCall)
{
    const auto path = (SimdPath) GetParam();
    VAMEL_SKIP_UNLESS_THE_CPU_RUNS(path);
    const RhodeyLanesKernel kernel = getSimdPathKernel(path);
    const RhodeyLanesKernel scalar = getSimdPathKernel(SimdPath::Scalar);
    const int width = getSimdPathLanes(path);
    const RhodeyFrameInputs inputs { depth, rightOffsetSteps, tremoloRate, RhodeyLaneIo::getSineTable() };

    static RhodeyLanes tested;
    static RhodeyLanes alone[RhodeyLanes::capacity];
    static float left[maxSpan * RhodeyLanes::capacity], right[maxSpan * RhodeyLanes::capacity];
    static float aloneLeft[maxSpan * RhodeyLanes::capacity], aloneRight[maxSpan * RhodeyLanes::capacity];

    int calls = 0;
    int finished = 0;
    int partGroups = 0;
    for (int n = 0; n < 160; ++n)
    {
        playBefore(n);
        const int length = 1 + (n * 53) % maxSpan;
        setInputs(n, length);

        // The voices that sound, as a channel's active list holds them.
        RhodesVoice* group[numTestVoices];
        int count = 0;
        for (int v = 0; v < numTestVoices; ++v)
            if (sounding[v])
                group[count++] = voices[v];

        for (int first = 0; first < count; first += width)
        {
            const int used = std::min(width, count - first);
            partGroups += used < width ? 1 : 0;
            for (int k = 0; k < width; ++k)
            {
                for (RhodeyLanes* lanes : { &tested, &alone[k] })
                    if (k < used)
                        RhodeyLaneIo::load(*lanes, lanes == &tested ? k : 0, group[first + k]->getRhodey());
                    else
                        RhodeyLaneIo::clear(*lanes, lanes == &tested ? k : 0);
            }

            for (int a = 0; a < length;)
            {
                const int next = kernel(tested, inputs, a, length, left, right);
                ++calls;
                for (int k = 0; k < width; ++k)
                {
                    SCOPED_TRACE("span " + std::to_string(n) + ", frames " + std::to_string(a) + " to " +
                                 std::to_string(next) + ", lane " + std::to_string(k) + " of " + std::to_string(used) +
                                 " used");
                    ASSERT_EQ(scalar(alone[k], inputs, a, next, aloneLeft, aloneRight), next);
                    const std::string differences = laneDifferences(tested, k, alone[k]);
                    ASSERT_TRUE(differences.empty()) << getSimdPathName(path) << ":" << differences;
                    for (int i = a; i < next; ++i)
                    {
                        std::string frame;
                        compareBytes("left", left[i * RhodeyLanes::capacity + k], aloneLeft[i * RhodeyLanes::capacity],
                                     frame);
                        compareBytes("right", right[i * RhodeyLanes::capacity + k],
                                     aloneRight[i * RhodeyLanes::capacity], frame);
                        ASSERT_TRUE(frame.empty()) << getSimdPathName(path) << " frame " << i << ":" << frame;
                    }
                }
                // A voice ends at the frame its carrier falls idle: written back as it was then.
                for (int k = 0; k < used; ++k)
                    if (tested.live[k] != 0.0 && RhodeyLaneIo::getCarrierState(tested, k) == ADSR::IDLE)
                    {
                        RhodeyLaneIo::store(tested, k, group[first + k]->getRhodey(), amplitude[next - 1],
                                            speed[next - 1], phaseOffset[next - 1]);
                        tested.live[k] = alone[k].live[0] = 0.0;
                        sounding[std::find(voices, voices + numTestVoices, group[first + k]) - voices] = false;
                        ++finished;
                    }
                a = next;
            }
            for (int k = 0; k < used; ++k)
                if (tested.live[k] != 0.0)
                    RhodeyLaneIo::store(tested, k, group[first + k]->getRhodey(), amplitude[length - 1],
                                        speed[length - 1], phaseOffset[length - 1]);
        }
    }
    std::printf("%d kernel calls, %d notes struck, %d struck again while sounding, %d ended\n", calls, starts, steals,
                finished);
    // Voices started, were stolen and ended within spans, and groups ran with empty lanes.
    EXPECT_GT(starts, 20);
    EXPECT_GT(steals, 5);
    EXPECT_GT(finished, 10);
    EXPECT_GT(partGroups, 0);
    EXPECT_GT(calls, 160);
}

// Every path but the scalar one, which is the reference (on a processor with no other, none).
INSTANTIATE_TEST_SUITE_P(Paths, RhodeyLanesKernelTest, ::testing::Range(1, numSimdPaths),
                         [](const auto& info) { return vamel::testing::simdPathTestName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RhodeyLanesKernelTest);
