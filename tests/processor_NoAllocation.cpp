// processBlock allocates nothing, in any benchmark scene, at any rate and block size.
//
// This executable replaces the global operator new and delete (and, outside AddressSanitizer and
// ThreadSanitizer, malloc and its family) with versions that count while the calling thread has counting on.
// Other tests in the executable are unaffected: with counting off they only pass through.

#include "bench/Scenes.h"
#include "engine/SimdPath.h"
#include "support/ProcessorFixture.h"
#include "support/SceneCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// In these builds mallocs() and frees() stay at 0, and only operator new and delete are checked.
#define VAMEL_COUNT_MALLOC 0 // the sanitizer owns malloc
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VAMEL_COUNT_MALLOC 0
#endif
#endif
#ifndef VAMEL_COUNT_MALLOC
#define VAMEL_COUNT_MALLOC 1
#endif

namespace
{
// Per thread, so allocations on other threads are not counted. It has a constant initial value, so
// the allocation functions can read it without running a constructor first.
thread_local bool counting = false;
// The totals are shared by all threads, unlike the flag. Relaxed order is enough because they
// guard no other data.
std::atomic<long> newCount { 0 };
std::atomic<long> deleteCount { 0 };
std::atomic<long> mallocCount { 0 };
std::atomic<long> freeCount { 0 };

// Called before the attempt, so an allocation that fails counts as well.
void countNew() noexcept
{
    if (counting)
        newCount.fetch_add(1, std::memory_order_relaxed);
}

// Deleting null does nothing and is not counted.
void countDelete(void* p) noexcept
{
    if (counting && p != nullptr)
        deleteCount.fetch_add(1, std::memory_order_relaxed);
}

// The malloc below is the replaced one where malloc is counted, so one operator new then raises
// both newCount and mallocCount.
void* allocate(std::size_t size)
{
    countNew();
    // malloc(0) may return null, which would look like a failure here, so a size of 0 asks for one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    countNew();
    void* p = nullptr;
    // posix_memalign refuses alignments smaller than a pointer, so with 8-byte pointers a request
    // for 4 is raised to 8.
    const std::size_t a = std::max(sizeof(void*), (std::size_t) alignment);
    if (::posix_memalign(&p, a, size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}

// Serves every form of delete, since free accepts memory from both malloc and posix_memalign.
void release(void* p) noexcept
{
    countDelete(p);
    std::free(p);
}

// Counts everything allocated and freed on this thread while it lives.
class AllocationCounter
{
public:
    AllocationCounter()
    {
        // The totals are global, so only one counter may live at a time: a second would clear the
        // first one's numbers, and stopping either stops both.
        newCount = deleteCount = mallocCount = freeCount = 0;
        counting = true;
    }
    // Ends the counting even when a test leaves the scope early.
    ~AllocationCounter() { stop(); }

    // Call this before any EXPECT, whose own allocations would otherwise count. The totals stay
    // readable afterwards, and a second call changes nothing.
    void stop() noexcept { counting = false; }

    long news() const noexcept { return newCount.load(); }
    long deletes() const noexcept { return deleteCount.load(); }
    long mallocs() const noexcept { return mallocCount.load(); }
    long frees() const noexcept { return freeCount.load(); }
    // Useful for checking for zero, not as a number of allocations: with malloc counted, one new
    // and its delete add up to 4.
    long total() const noexcept { return news() + deletes() + mallocs() + frees(); }
};
} // namespace

// ---- Replaced allocation functions ------------------------------------------------------------

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}

// Calls malloc directly because allocate would throw, while this form has to report failure as
// null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    countNew();
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    countNew();
    return std::malloc(size == 0 ? 1 : size);
}

// The exception must be caught here: leaving a noexcept function with it would end the program.
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned(size, a);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Forwards to the single-object form, which does the counting, so the call is counted once.
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t& t) noexcept
{
    return operator new(size, a, t);
}

void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
// The size is ignored, as free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}

#if VAMEL_COUNT_MALLOC
// glibc's own entry points, which the C library keeps for exactly this kind of wrapper.
extern "C"
{
    // The wrappers below must call these names; calling malloc or free from inside them would
    // recurse without end.
    void* __libc_malloc(std::size_t) noexcept;
    void* __libc_calloc(std::size_t, std::size_t) noexcept;
    void* __libc_realloc(void*, std::size_t) noexcept;
    void* __libc_memalign(std::size_t, std::size_t) noexcept;
    void __libc_free(void*) noexcept;

    static inline void countMalloc() noexcept
    {
        if (counting)
            mallocCount.fetch_add(1, std::memory_order_relaxed);
    }

    void* malloc(std::size_t size) noexcept
    {
        countMalloc();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t n, std::size_t size) noexcept
    {
        countMalloc();
        return __libc_calloc(n, size);
    }

    // Counts as one malloc-family call whether the block grows, shrinks or moves, and never as a
    // free.
    void* realloc(void* p, std::size_t size) noexcept
    {
        countMalloc();
        return __libc_realloc(p, size);
    }

    void* memalign(std::size_t alignment, std::size_t size) noexcept
    {
        countMalloc();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
    {
        countMalloc();
        return __libc_memalign(alignment, size);
    }

    // Reports failure through its return value and leaves *out untouched then. The call is counted
    // even when the alignment is refused.
    int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
    {
        countMalloc();
        // With 8-byte pointers, 24 passes the first test but 24 & 23 is 16, so it is refused; 32 &
        // 31 is 0, so 32 passes.
        if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign(alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }

    void free(void* p) noexcept
    {
        if (counting && p != nullptr)
            freeCount.fetch_add(1, std::memory_order_relaxed);
        __libc_free(p);
    }
}
#endif

// ---- Tests ------------------------------------------------------------------------------------

namespace vamel
{
namespace
{
// What a host wrapper is: a listener on the processor and on each parameter.
class HostListener final : public juce::AudioProcessorListener, public juce::AudioProcessorParameter::Listener
{
public:
    // The callbacks may run inside the counted loop, so they do no more than raise an int:
    // anything that allocates here would be charged to processBlock.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++processorCalls; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void parameterValueChanged(int, float) override { ++parameterCalls; }
    void parameterGestureChanged(int, bool) override {}

    int processorCalls = 0;
    int parameterCalls = 0;
};

volatile void* keep = nullptr;

TEST(AllocationCounterTest, CountsOnlyWhileOnAndSeesNewAndMalloc)
{
    {
        AllocationCounter counter;
        // Calls the function directly because the compiler may leave out a new-expression together
        // with its delete, and the count would then be 0.
        keep = ::operator new(24);
        ::operator delete(const_cast<void*>(keep));
        counter.stop();
        EXPECT_EQ(counter.news(), 1);
        EXPECT_EQ(counter.deletes(), 1);
    }
    {
        AllocationCounter counter;
        counter.stop();
        keep = ::operator new(24);
        ::operator delete(const_cast<void*>(keep));
        EXPECT_EQ(counter.total(), 0);
    }
#if VAMEL_COUNT_MALLOC
    {
        AllocationCounter counter;
        keep = std::malloc(40);
        std::free(const_cast<void*>(keep));
        counter.stop();
        EXPECT_EQ(counter.mallocs(), 1);
        EXPECT_EQ(counter.frees(), 1);
    }
    {
        // JUCE's heap blocks go straight to malloc.
        AllocationCounter counter;
        juce::HeapBlock<float> block(100);
        keep = block.get();
        // Freed by hand so that the release also falls inside the counted stretch, not at the end
        // of the scope.
        block.free();
        counter.stop();
        EXPECT_GE(counter.mallocs(), 1);
    }
#endif
}

class ProcessorNoAllocationTest : public ::testing::TestWithParam<testing::SceneCase>
{
};

TEST_P(ProcessorNoAllocationTest, ProcessBlockAllocatesNothing)
{
    const bench::Scene& scene = *GetParam().scene;
    const bench::RenderConfig& config = GetParam().config;

    // On every SIMD path this CPU offers.
    testing::forEachSimdPath(
        [&](SimdPath)
        {
            // Built anew for each path, so no voices or tails carry over from the path before. All
            // setup that allocates stands ahead of the counter.
            testing::ProcessorFixture fixture(config.sampleRate, config.blockSize);
            VamelAudioProcessor& processor = *fixture.processor;

            HostListener host;
            processor.addListener(&host);
            for (auto* parameter : processor.getParameters())
                parameter->addListener(&host);

            bench::SceneBlocks blocks(scene, config);
            juce::AudioBuffer<float> buffer(2, config.blockSize);
            double sumSquares = 0.0;
            bool finite = true;
            int mostVoices = 0;

            // From here to stop() the test's own code must not allocate either, so results go into
            // plain locals and the EXPECTs wait until after the loop.
            AllocationCounter counter;
            for (int b = 0; b < blocks.getNumBlocks(); ++b)
            {
                bench::renderBlock(processor, buffer, blocks.getMidi(b));
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < config.blockSize; ++i)
                    {
                        const float v = buffer.getSample(c, i);
                        finite = finite && std::isfinite(v);
                        sumSquares += (double) v * v;
                    }
                // Voices are counted after each block and the highest count is kept, as they need
                // not all sound in the last one.
                mostVoices = std::max(mostVoices, bench::countSoundingVoices(processor));
            }
            counter.stop();

            EXPECT_EQ(counter.news(), 0) << "operator new calls in processBlock";
            EXPECT_EQ(counter.deletes(), 0) << "operator delete calls in processBlock";
            EXPECT_EQ(counter.mallocs(), 0) << "malloc-family calls in processBlock";
            EXPECT_EQ(counter.frees(), 0) << "free calls in processBlock";

            // The scene played what it says: its voices sounded, and mapped controllers reached the host.
            EXPECT_TRUE(finite);
            EXPECT_EQ(mostVoices, scene.sounding);
            // The sum covers both channels, hence the 2. Four samples per channel, all at 0.5, sum
            // to 2.0; 2.0 / 8 is 0.25 and the root is 0.5.
            const double rms = std::sqrt(sumSquares / (2.0 * blocks.getNumSamples()));
            // Keeps a processor that renders nothing from passing as free of allocations; a scene
            // without voices must instead stay close to silence.
            if (scene.sounding > 0)
                EXPECT_GT(rms, 1e-3);
            else
                EXPECT_LT(rms, 1e-6);
            // Matched by its id text, so renaming the scene would skip these two checks without a
            // failure.
            if (scene.id == "Voices8ControllerMoves")
            {
                EXPECT_GT(host.parameterCalls, 0);
                EXPECT_GT(host.processorCalls, 0);
            }

            // host is declared after the fixture and so is destroyed first; without the removal
            // the processor would be left with pointers to a dead listener.
            for (auto* parameter : processor.getParameters())
                parameter->removeListener(&host);
            processor.removeListener(&host);
        });
}

INSTANTIATE_TEST_SUITE_P(Scenes, ProcessorNoAllocationTest, ::testing::ValuesIn(testing::sceneCases()),
                         testing::sceneCaseName);
} // namespace
} // namespace vamel
