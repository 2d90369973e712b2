// The size-class pool: size classes and their checks, reuse of freed
// blocks, the out-of-memory retry, and the release of a whole run.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "nesting/tessala/tests/EngineTestSupport.h"

using namespace tsl;
using tsltest::ErrorOf;

namespace {

class PoolTest : public tsltest::CleanEngine {};

TEST_F(PoolTest, SizeClassLimitsAndChecks) {
    EXPECT_EQ(ErrorOf([] { PoolAlloc(6000); }), -1);
    EXPECT_EQ(ErrorOf([] { PoolAlloc(2); }), -1);
    struct Case {
        const char* tag;
        std::function<void()> call;
    };
    void* block = PoolAlloc(8);
    const Case cases[] = {
        {"P15", [] { PoolAlloc(6002); }},
        {"P16", [] { PoolAlloc(7); }},
        {"P17", [block] { PoolFree(block, 6002); }},
        {"P17", [block] { PoolFree(block, 9); }},
        {"P18", [] { PoolFree(nullptr, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ErrorOf(c.call), 652);
    }
    // Every fatal report sets the run's result.
    EXPECT_EQ(Engine().resultCode, 652);
}

TEST_F(PoolTest, ReleaseWithNothingPooledIsAnInternalError) {
    EXPECT_EQ(ErrorOf([] { ReleasePoolBlocks(); }), 652);
}

TEST_F(PoolTest, FreedBlockComesBackWithItsOldContentsPastTheFirstWord) {
    auto* a = static_cast<unsigned char*>(PoolAlloc(64));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(a[i], 0) << "new blocks are zero-filled";
    std::memset(a, 0xAB, 64);
    PoolFree(a, 64);
    EXPECT_EQ(PoolFreeBlockCount(64), 1u);
    EXPECT_EQ(PoolFreeBlockCount(62), 0u) << "each size has its own list";
    auto* b = static_cast<unsigned char*>(PoolAlloc(64));
    EXPECT_EQ(b, a);
    for (std::size_t i = sizeof(void*); i < 64; ++i) EXPECT_EQ(b[i], 0xAB);
    // A block of another size is a different block.
    PoolFree(b, 64);
    EXPECT_NE(PoolAlloc(66), static_cast<void*>(a));
}

TEST_F(PoolTest, FreeListsAreLastInFirstOut) {
    void* a = PoolAlloc(24);
    void* b = PoolAlloc(24);
    PoolFree(a, 24);
    PoolFree(b, 24);
    EXPECT_EQ(PoolAlloc(24), b);
    EXPECT_EQ(PoolAlloc(24), a);
}

TEST_F(PoolTest, FreeHeapListReturnsEveryBlockEverTaken) {
    for (int i = 0; i < 100; ++i) PoolAlloc(2 * (1 + i % 50));
    void* f = PoolAlloc(40);
    PoolFree(f, 40);
    EXPECT_EQ(PoolLiveBlockCount(), 101u);
    FreeHeapList();
    EXPECT_EQ(PoolLiveBlockCount(), 0u);
    EXPECT_EQ(PoolFreeBlockTotal(), 0u) << "the free lists pointed into released blocks";
    EXPECT_NE(PoolAlloc(40), nullptr);
}

TEST_F(PoolTest, ReleasePoolBlocksReturnsOnlyTheFreeBlocks) {
    void* kept = PoolAlloc(16);
    void* freed1 = PoolAlloc(16);
    void* freed2 = PoolAlloc(100);
    PoolFree(freed1, 16);
    PoolFree(freed2, 100);
    ReleasePoolBlocks();
    EXPECT_EQ(PoolLiveBlockCount(), 1u);
    EXPECT_EQ(PoolFreeBlockTotal(), 0u);
    static_cast<char*>(kept)[0] = 1;  // still ours
}

// Blocks come from chunks: allocate until the pool has to ask the system.
void AllocUntilSystemAsked(const int& calls) {
    for (int i = 0; i < 1000000 && calls == 0; ++i) PoolAlloc(48);
}

TEST_F(PoolTest, OneSystemFailureReleasesTheFreeListsAndRetries) {
    void* pooled = PoolAlloc(32);
    PoolFree(pooled, 32);
    int calls = 0;
    SetPoolSystemAllocator([&calls](std::size_t n) -> void* {
        return ++calls == 1 ? nullptr : std::calloc(1, n);
    });
    EXPECT_EQ(ErrorOf([&calls] { AllocUntilSystemAsked(calls); }), -1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(PoolFreeBlockCount(32), 0u) << "the retry gave the pooled blocks back";
}

TEST_F(PoolTest, TwoSystemFailuresAreOutOfMemory) {
    SetPoolSystemAllocator([](std::size_t) -> void* { return nullptr; });
    // With nothing pooled the shortage is still error 500, not a failed
    // release check.
    EXPECT_EQ(ErrorOf([] { PoolAlloc(48); }), 500);
    SetPoolSystemAllocator({});
    void* pooled = PoolAlloc(32);
    PoolFree(pooled, 32);
    int calls = 0;
    SetPoolSystemAllocator([&calls](std::size_t) -> void* {
        ++calls;
        return nullptr;
    });
    EXPECT_EQ(ErrorOf([&calls] { AllocUntilSystemAsked(calls); }), 500);
    EXPECT_EQ(calls, 2);
}

// A chunk whose every block is on a free list goes back to the system; one
// that still holds a record in use stays, and so does the record.
TEST_F(PoolTest, ReleaseReturnsOnlyChunksWithoutLiveBlocks) {
    int calls = 0;
    SetPoolSystemAllocator([&calls](std::size_t n) -> void* {
        ++calls;
        return std::calloc(1, n);
    });
    std::vector<void*> first;
    first.push_back(PoolAlloc(48));
    while (calls < 2) first.push_back(PoolAlloc(48));  // the last one opened a second chunk
    void* inSecond = first.back();
    first.pop_back();
    for (void* b : first) PoolFree(b, 48);
    EXPECT_EQ(PoolChunkCount(), 2u);
    ReleasePoolBlocks();
    EXPECT_EQ(PoolChunkCount(), 1u);
    EXPECT_EQ(PoolLiveBlockCount(), 1u);
    std::memset(inSecond, 0x5A, 48);  // still ours
    void* next = PoolAlloc(48);
    EXPECT_NE(next, inSecond);
    EXPECT_EQ(static_cast<unsigned char*>(next)[0], 0) << "cut fresh after the record in use";
}

TEST(PoolHelpers, IsEven) {
    EXPECT_EQ(IsEven(6000), 1);
    EXPECT_EQ(IsEven(7), 0);
    EXPECT_EQ(IsEven(0), 1);
}

}  // namespace
