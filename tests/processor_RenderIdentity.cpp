// Every benchmark scene renders the very same samples, bit for bit, through every SIMD path
// this CPU offers, as the frame-by-frame code the engine started from: each scene's output is
// hashed and held to the hash of that code's render.

#include "bench/Scenes.h"
#include "engine/SimdPath.h"
#include "support/ProcessorFixture.h"
#include "support/SceneCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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

// The hash decides whether two renders are identical; the level only guards against a reference
// that matches because both are silent.
struct Rendered
{
    std::uint64_t hash = 0;
    double rms = 0.0;
};

// Builds a new processor for each render, so voices, ramps and effects left by one SIMD path
// cannot colour the next. The path must already be selected when this is called.
Rendered renderScene(const bench::Scene& scene, const bench::RenderConfig& config)
{
    testing::ProcessorFixture fixture(config.sampleRate, config.blockSize);
    bench::SceneBlocks blocks(scene, config);
    juce::AudioBuffer<float> buffer(2, config.blockSize);
    SampleHash hash;
    double sumSquares = 0.0;
    for (int b = 0; b < blocks.getNumBlocks(); ++b)
    {
        buffer.clear();
        bench::renderBlock(*fixture.processor, buffer, blocks.getMidi(b));
        for (int c = 0; c < 2; ++c)
        {
            // Channel 0 goes in before channel 1 within each block. The references depend on this
            // order.
            hash.add(buffer.getReadPointer(c), config.blockSize);
            for (int i = 0; i < config.blockSize; ++i)
                sumSquares += (double) buffer.getSample(c, i) * buffer.getSample(c, i);
        }
    }
    // The sum runs over both channels, hence the factor 2 in the mean.
    return { hash.get(), std::sqrt(sumSquares / (2.0 * blocks.getNumSamples())) };
}

// The hashes of the frame-by-frame render, one per scene at each rate and block size.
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
    { "HeldVoices32WobbleMoves", "96000Hz_Block512", 0x01EEC43AFB239777ull },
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

// Every path this CPU offers, the plain scalar one first.
TEST_P(RenderIdentityTest, EveryPathRendersTheFrameByFrameSamples)
{
    const bench::Scene& scene = *GetParam().scene;
    const bench::RenderConfig& config = GetParam().config;
    const std::uint64_t expected = goldenFor(scene.id, config.id());

    const int pathsRun = testing::forEachSimdPath(
        [&](SimdPath path)
        {
            // A failed ASSERT returns from the lambda only, so it gives up this path's render and
            // not the rest of the test body.
            ASSERT_EQ(getSimdPath(), path);
            const Rendered r = renderScene(scene, config);
            // Needs 19 characters: "0x", 16 hex digits and the terminator.
            char text[24];
            std::snprintf(text, sizeof text, "0x%016llX", (unsigned long long) r.hash);
            // The failure text has the form of a row of the goldens table, with the hash this path
            // rendered.
            EXPECT_EQ(r.hash, expected) << getSimdPathName(path) << " path: { \"" << scene.id << "\", \"" << config.id()
                                        << "\", " << text << "ull },";
            // The scene is not silence where it should sound.
            if (scene.sounding > 0)
            {
                EXPECT_GT(r.rms, 1e-3) << getSimdPathName(path) << " path";
            }
        });
    // Scalar and SSE2 are on every x86-64 CPU.
    EXPECT_GE(pathsRun, 2);
    // Checked after the renders, so that a scene without a row has already printed the rows its
    // paths would give.
    ASSERT_NE(expected, 0u) << "no reference hash for " << scene.id << " at " << config.id();
}

INSTANTIATE_TEST_SUITE_P(Scenes, RenderIdentityTest, ::testing::ValuesIn(testing::sceneCases({ &staccatoScene() })),
                         testing::sceneCaseName);
} // namespace
} // namespace vamel
