// The block pool: alignment, reuse of freed blocks, and objects that come and go
// during play without growing the heap.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "engine/core/TestComponents.h"
#include "platform/audio.h"
#include "platform/pool.h"

using namespace engine;
using namespace enginetest;

namespace {

// The same test as the pool's own: GCC says __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HIGHWAY_TEST_POOL_PASSES_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HIGHWAY_TEST_POOL_PASSES_THROUGH 1
#endif
#endif
#if defined(HIGHWAY_TEST_POOL_PASSES_THROUGH)
constexpr bool kPooling = false;  // sanitizer builds pass every block through to the heap
#else
constexpr bool kPooling = true;
#endif

bool alignedTo(const void* p, std::size_t a) { return reinterpret_cast<std::uintptr_t>(p) % a == 0; }

TEST(Pool, BlocksAreAlignedDistinctAndWritable) {
    struct Case {
        std::size_t bytes, alignment;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 16}, {1000, 16}, {1025, 16}, {5000, 16},
                          {16384, 16}, {16385, 16}, {100000, 16}, {24, 64}, {3000, 128}};
    std::set<void*> seen;
    std::vector<void*> blocks;
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            void* p = pool::allocate(c.bytes, c.alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(alignedTo(p, c.alignment)) << c.bytes << " bytes at alignment " << c.alignment;
            EXPECT_TRUE(seen.insert(p).second) << "a live block was handed out twice";
            std::memset(p, 0xAB, c.bytes);
            blocks.push_back(p);
        }
    }
    for (void* p : blocks) pool::release(p);
    pool::release(nullptr);
}

TEST(Pool, FreedBlocksAreReusedWithoutNewHeapRequests) {
    if (!kPooling) GTEST_SKIP() << "sanitizer build: the pool passes through to the heap";
    const std::size_t sizes[] = {8, 48, 300, 1024, 3000, 16384};
    for (std::size_t size : sizes) pool::release(pool::allocate(size));  // warm every class
    const std::size_t before = pool::heapRequests();
    for (int round = 0; round < 1000; ++round) {
        void* held[std::size(sizes)];
        for (std::size_t i = 0; i < std::size(sizes); ++i) held[i] = pool::allocate(sizes[i]);
        for (void* p : held) pool::release(p);
    }
    EXPECT_EQ(pool::heapRequests(), before);

    // Large blocks are not pooled: each one is its own heap request.
    pool::release(pool::allocate(20000));
    EXPECT_EQ(pool::heapRequests(), before + 1);
}

TEST(Pool, ReserveStocksBlocksAhead) {
    if (!kPooling) GTEST_SKIP() << "sanitizer build: the pool passes through to the heap";
    pool::reserve(208, 3000);
    const std::size_t before = pool::heapRequests();
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i) blocks.push_back(pool::allocate(200));
    EXPECT_EQ(pool::heapRequests(), before);
    for (void* p : blocks) pool::release(p);
}

class PoolWithEngine : public ::testing::Test, public EngineFixture {};

TEST_F(PoolWithEngine, ObjectsThatComeAndGoDoNotGrowTheHeapOnceWarm) {
    if (!kPooling) GTEST_SKIP() << "sanitizer build: the pool passes through to the heap";
    SceneObject& holder = createObject("All Audio Sources");
    // A crowd of one-shot sounds: names too long for a string's inline buffer, a
    // component each and a list entry on the holder.
    auto burst = [&](int count) {
        for (int i = 0; i < count; ++i) {
            SceneObject& o = createObject("Gear Shifting AudioSource", &holder);
            o.addComponent<AudioSource>();
            addRecorder(o, "shot");
            destroy(&o);
        }
        engine.runFrame();
    };
    const std::size_t cold = pool::heapRequests();
    burst(3000);
    EXPECT_GT(pool::heapRequests(), cold) << "objects, components and names come from the pool";
    burst(3000);  // the first burst's objects are still being let go of
    const std::size_t warm = pool::heapRequests();
    for (int i = 0; i < 3; ++i) burst(3000);
    EXPECT_EQ(pool::heapRequests(), warm);
    EXPECT_EQ(holder.childCount(), 0);
}

}  // namespace
