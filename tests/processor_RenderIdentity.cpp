// Every benchmark scene renders the very same samples, bit for bit, through every SIMD path
// this CPU offers as through the frame-by-frame engine, rendered beside them as the reference.
// On x86-64 the reference's hash is also held to the hash it had, against a change of sound.

#include "bench/Scenes.h"
#include "engine/RhodesChannel.h"
#include "engine/SimdPath.h"
#include "support/ProcessorFixture.h"
#include "support/SceneCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vamel
{
namespace
{
// FNV-1a over the bit patterns of the samples, left then right of each block.
class SampleHash
{
public:
    // The running value carries over from call to call, so the order of calls counts but the way a
    // run of samples is cut up does not. Since the caller alternates left and right for each
    // block, the same audio hashes differently at another block size.
    void add(const float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            // Copying the bytes reads the float's bit pattern without an aliasing cast. Bits are
            // stricter than a float comparison: 0.0f and -0.0f compare equal but hash differently.
            std::memcpy(&bits, &samples[i], sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                // Shifting takes the low byte first whatever the machine's byte order: 1.0f is
                // 0x3F800000 and feeds 00, 00, 80, 3F.
                value ^= (bits >> (8 * b)) & 0xFFu;
                // The product wraps modulo 2^64, which is defined for unsigned integers and is
                // part of FNV-1a.
                value *= 0x100000001B3ull;
            }
        }
    }

    std::uint64_t get() const noexcept { return value; }

private:
    // The FNV-1a starting value, so it is also the hash of no samples at all.
    std::uint64_t value = 0xCBF29CE484222325ull;
};

// A scene's output, left then right of each block.
struct Rendered
{
    std::vector<float> samples;
    std::uint64_t hash = 0;
    double rms = 0.0;
};

// The scene through the processor, the channel rendering its blocks through the SIMD path in
// use or, for the reference, frame by frame.
Rendered renderScene(const bench::Scene& scene, const bench::RenderConfig& config, bool frameByFrame)
{
    testing::ProcessorFixture fixture(config.sampleRate, config.blockSize);
    fixture.processor->getChannel().setRendersFrameByFrame(frameByFrame);
    bench::SceneBlocks blocks(scene, config);
    juce::AudioBuffer<float> buffer(2, config.blockSize);
    Rendered out;
    out.samples.reserve((std::size_t) blocks.getNumSamples() * 2);
    SampleHash hash;
    double sumSquares = 0.0;
    for (int b = 0; b < blocks.getNumBlocks(); ++b)
    {
        buffer.clear();
        bench::renderBlock(*fixture.processor, buffer, blocks.getMidi(b));
        for (int c = 0; c < 2; ++c)
        {
            const float* samples = buffer.getReadPointer(c);
            hash.add(samples, config.blockSize);
            out.samples.insert(out.samples.end(), samples, samples + config.blockSize);
            for (int i = 0; i < config.blockSize; ++i)
                sumSquares += (double) samples[i] * samples[i];
        }
    }
    out.hash = hash.get();
    out.rms = std::sqrt(sumSquares / (2.0 * blocks.getNumSamples()));
    return out;
}

// Where two renders first differ, bit for bit; empty when they agree.
std::string firstDifference(const Rendered& tested, const Rendered& reference, int blockSize)
{
    if (tested.samples.size() != reference.samples.size())
        return std::to_string(tested.samples.size()) + " samples where the reference has " +
               std::to_string(reference.samples.size());
    for (std::size_t i = 0; i < tested.samples.size(); ++i)
        if (std::memcmp(&tested.samples[i], &reference.samples[i], sizeof(float)) != 0)
        {
            const auto block = i / (std::size_t)(2 * blockSize);
            const auto side = (i / (std::size_t) blockSize) % 2;
            const auto frame = i % (std::size_t) blockSize;
            char text[160];
            std::snprintf(text, sizeof text, "block %zu, %s, frame %zu: %.9g where frame by frame renders %.9g", block,
                          side == 0 ? "left" : "right", frame, (double) tested.samples[i],
                          (double) reference.samples[i]);
            return text;
        }
    return {};
}

// The hashes of the frame-by-frame render, one per scene at each rate and block size: a guard
// against a change of sound that nobody meant. The engine takes no result from libm whose last bits
// vary, so they hold on every x86-64 CPU, whichever of glibc's variants it runs (tests/CMakeLists.txt
// runs the guard a second time with glibc's plain routines); they are checked on x86-64 alone, where
// they were taken.
// After a change of sound on purpose, print them anew (the lines to paste below) with
//   VAMEL_PRINT_RENDER_HASHES=1 VAMEL_DATA_DIR=$(mktemp -d) build/release/tests/vamel_processor_tests
//       --gtest_filter='Scenes/RenderHashGuardTest.*' | grep '^{ "'
// (one command line).

struct Golden
{
    // Both strings must match scene.id and config.id() exactly, since goldenFor compares their
    // text.
    const char* scene;
    const char* config;
    std::uint64_t hash;
};

// clang-format off
const Golden goldens[] = {
    { "Silence", "44100Hz_Block32", 0xDBA0373D69BFB4D9ull },
    { "Silence", "44100Hz_Block512", 0x1015AE72DD88D1CDull },
    { "Silence", "48000Hz_Block32", 0xFBF86244CEB274B1ull },
    { "Silence", "48000Hz_Block512", 0x989A48C1F6CB861Dull },
    { "Silence", "96000Hz_Block512", 0x3F4013ADB5B97929ull },
    { "Voice1", "44100Hz_Block32", 0xCD3DE3D489DE5A1Cull },
    { "Voice1", "44100Hz_Block512", 0x981F00164688EE01ull },
    { "Voice1", "48000Hz_Block32", 0x97657092FEBE41C3ull },
    { "Voice1", "48000Hz_Block512", 0x5DFE0D06FD85D89Cull },
    { "Voice1", "96000Hz_Block512", 0xA9E88AFE237E5A7Cull },
    { "Voices8", "44100Hz_Block32", 0xDFBDF5D25355CECAull },
    { "Voices8", "44100Hz_Block512", 0xF3322D28ABE3C76Full },
    { "Voices8", "48000Hz_Block32", 0xACE9DE634C2FA44Cull },
    { "Voices8", "48000Hz_Block512", 0x14336DD08F5CB7A2ull },
    { "Voices8", "96000Hz_Block512", 0x1D0650FA17FDEDD0ull },
    { "HeldVoices32", "44100Hz_Block32", 0x05A078EA73797504ull },
    { "HeldVoices32", "44100Hz_Block512", 0xF66EED7B7E2281C5ull },
    { "HeldVoices32", "48000Hz_Block32", 0xF86261BE93202168ull },
    { "HeldVoices32", "48000Hz_Block512", 0xFCF14800F4B378BBull },
    { "HeldVoices32", "96000Hz_Block512", 0x05715E503D83C293ull },
    { "PedalledVoices32Stealing", "44100Hz_Block32", 0x842A6CE3B36DB988ull },
    { "PedalledVoices32Stealing", "44100Hz_Block512", 0x87EF612E4456FC73ull },
    { "PedalledVoices32Stealing", "48000Hz_Block32", 0x29B01D32FC75A6A4ull },
    { "PedalledVoices32Stealing", "48000Hz_Block512", 0x857EA124C23C9FB6ull },
    { "PedalledVoices32Stealing", "96000Hz_Block512", 0xD33548587DC36272ull },
    { "Voices8ControllerMoves", "44100Hz_Block32", 0x2CFCBA4831A327ECull },
    { "Voices8ControllerMoves", "44100Hz_Block512", 0x97B6B34B13CED4EFull },
    { "Voices8ControllerMoves", "48000Hz_Block32", 0x0CADBC92EC278B9Aull },
    { "Voices8ControllerMoves", "48000Hz_Block512", 0xD7EAFF1E5AF1B668ull },
    { "Voices8ControllerMoves", "96000Hz_Block512", 0x625BCD57B4206245ull },
    { "StaccatoChords", "44100Hz_Block32", 0x001BFD49ADA1DB5Eull },
    { "StaccatoChords", "44100Hz_Block512", 0xD1BABB2429A6DE03ull },
    { "StaccatoChords", "48000Hz_Block32", 0xC15E777025538C01ull },
    { "StaccatoChords", "48000Hz_Block512", 0xBC19FB6234B5E8B7ull },
    { "StaccatoChords", "96000Hz_Block512", 0xF30F88E3FBB8CBE5ull },
    { "HeldVoices32WobbleMoves", "44100Hz_Block32", 0xFA4F88AFD1CCCA40ull },
    { "HeldVoices32WobbleMoves", "44100Hz_Block512", 0xA083FD9C767283A9ull },
    { "HeldVoices32WobbleMoves", "48000Hz_Block32", 0xD92A1FF3ADA4F656ull },
    { "HeldVoices32WobbleMoves", "48000Hz_Block512", 0xFD3BD985922FA09Dull },
    { "HeldVoices32WobbleMoves", "96000Hz_Block512", 0x6EF476434D8878D7ull },
};
// clang-format on

std::uint64_t goldenFor(const std::string& scene, const std::string& config)
{
    for (const Golden& g : goldens)
        if (scene == g.scene && config == g.config)
            return g.hash;
    // 0 means that no row matches. The test tells this apart from a wrong hash with its own
    // assertion.
    return 0;
}

// Takes a raw three-byte message: status 0x90 is a note-on and 0x80 a note-off, both on channel 1.
bench::SceneEvent midi(double seconds, int b0, int b1, int b2)
{
    bench::SceneEvent e;
    e.seconds = seconds;
    e.bytes[0] = (std::uint8_t) b0;
    e.bytes[1] = (std::uint8_t) b1;
    e.bytes[2] = (std::uint8_t) b2;
    return e;
}

// Beyond the benchmark's scenes: short notes one after another and four-note chords struck and
// let go together, so that voices end (some in the same frame) and come back from the free list.
const bench::Scene& staccatoScene()
{
    // Built once and kept until the program ends, because the test cases hold a pointer to the
    // scene and not a copy.
    static const bench::Scene scene = []
    {
        bench::Scene s;
        s.name = "staccato + chords";
        s.id = "StaccatoChords";
        s.sounding = 8;
        for (int i = 0; i < 150; ++i)
        {
            // Notes start 11 ms apart and last 30 ms, so up to three are held at once: those begun
            // at 0, 11 and 22 ms overlap until the first ends at 30 ms.
            const double t = 0.001 + i * 0.011;
            // 7 and 40 share no factor, so 40 different notes from 36 to 75 pass before one
            // returns, 440 ms later. They stay below the chords' 80 to 89, so no note-off here
            // ends a chord note.
            const int note = 36 + (i * 7) % 40;
            s.events.push_back(midi(t, 0x90, note, 60 + (i * 13) % 60));
            // The list is not in time order: this note-off at t + 0.03 is stored before the next
            // note-on at t + 0.011, and the chords follow after all the single notes.
            s.events.push_back(midi(t + 0.03, 0x80, note, 64));
        }
        for (int c = 0; c < 16; ++c)
        {
            const double t = 0.005 + c * 0.12;
            for (int k = 0; k < 4; ++k)
                s.events.push_back(midi(t, 0x90, 80 + k * 3, 100));
            // The four note-offs carry the same time, which is what lets several voices go in the
            // same frame.
            for (int k = 0; k < 4; ++k)
                s.events.push_back(midi(t + 0.06, 0x80, 80 + k * 3, 64));
        }
        return s;
    }();
    return scene;
}

class RenderIdentityTest : public ::testing::TestWithParam<testing::SceneCase>
{
};

// Every path this CPU offers renders the samples the frame-by-frame engine renders, bit for bit.
TEST_P(RenderIdentityTest, EveryPathRendersTheFrameByFrameSamples)
{
    const bench::Scene& scene = *GetParam().scene;
    const bench::RenderConfig& config = GetParam().config;
    const Rendered reference = renderScene(scene, config, true);
    // The scene is not silence where it should sound.
    if (scene.sounding > 0)
    {
        EXPECT_GT(reference.rms, 1e-3);
    }

    const int pathsRun = testing::forEachSimdPath(
        [&](SimdPath path)
        {
            ASSERT_EQ(getSimdPath(), path);
            const std::string difference =
                firstDifference(renderScene(scene, config, false), reference, config.blockSize);
            EXPECT_TRUE(difference.empty()) << getSimdPathName(path) << " path, " << difference;
        });
    // Every path the CPU reports, not fewer.
    EXPECT_EQ(pathsRun, testing::countPathsTheCpuRuns());
}

class RenderHashGuardTest : public ::testing::TestWithParam<testing::SceneCase>
{
protected:
    // The guard's second run asks glibc for its routines without FMA through GLIBC_TUNABLES. At
    // these arguments they round otherwise than the FMA ones: a run that claims them must get them.
    static void expectPlainLibmWhereAsked()
    {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        if (tunables == nullptr || std::strstr(tunables, "-FMA") == nullptr)
            return;
        volatile double x = 0x1.0ed916872b021p-1;
        EXPECT_EQ(std::exp(x), 0x1.b27df13424f3p+0) << "glibc did not take GLIBC_TUNABLES=" << tunables;
        volatile double y = 2.0 * 3.14159265358979 * 159.0 * (1.0 / 2048.0);
        EXPECT_EQ(std::sin(y), 0x1.dfeff66a941d5p-2) << "glibc did not take GLIBC_TUNABLES=" << tunables;
    }
};

TEST_P(RenderHashGuardTest, FrameByFrameRenderKeepsItsX86_64Hash)
{
#if ! defined(__x86_64__)
    GTEST_SKIP() << "the reference hashes are checked on x86-64 alone, where they were taken";
#else
    expectPlainLibmWhereAsked();
    const bench::Scene& scene = *GetParam().scene;
    const bench::RenderConfig& config = GetParam().config;
    const std::uint64_t hash = renderScene(scene, config, true).hash;
    char line[96];
    std::snprintf(line, sizeof line, "{ \"%s\", \"%s\", 0x%016llXull },", scene.id.c_str(), config.id().c_str(),
                  (unsigned long long) hash);
    if (std::getenv("VAMEL_PRINT_RENDER_HASHES") != nullptr)
        std::printf("%s\n", line);
    const std::uint64_t expected = goldenFor(scene.id, config.id());
    ASSERT_NE(expected, 0u) << "no reference hash for " << scene.id << " at " << config.id() << ": " << line;
    EXPECT_EQ(hash, expected) << "the sound changed; if on purpose, the new line is " << line;
#endif
}

// Made when the tests are listed, not at static initialisation: the scenes are built from other
// translation units' constants.
INSTANTIATE_TEST_SUITE_P(Scenes, RenderIdentityTest, ::testing::ValuesIn(testing::sceneCases({ &staccatoScene() })),
                         testing::sceneCaseName);
INSTANTIATE_TEST_SUITE_P(Scenes, RenderHashGuardTest, ::testing::ValuesIn(testing::sceneCases({ &staccatoScene() })),
                         testing::sceneCaseName);
} // namespace
} // namespace vamel
