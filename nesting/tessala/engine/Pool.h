// The engine's size-class memory pool. Every engine record is a block of
// this pool: released blocks wait on one free list per even size and are
// handed out again without going back to the system. New blocks are cut in
// order from large zero-filled chunks taken from the system, so a job of
// hundreds of thousands of records costs a few hundred system calls rather
// than one allocation (and its page faults) per record, and a whole run's
// memory goes back in one sweep of the chunks (FreeHeapList) at the start
// and end of a run and on the abort path. Process-global and unlocked: only
// one thread runs engine code at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>

namespace tsl {

// Largest block the pool serves; sizes are even, 2..6000 bytes.
inline constexpr int32_t kPoolMaxBlock = 6000;

// A block of `size` bytes: from its free list (contents as its last user
// left them, apart from the first word), or new and zero-filled. Sizes above
// 6000 are internal error 652 "P15", odd sizes "P16"; running out of memory
// twice is error 500. All of these end the run (they never return).
void* PoolAlloc(int32_t size);
// Puts the block at the head of its size's free list. Odd or oversized:
// 652 "P17"; no block: 652 "P18".
void PoolFree(void* block, int32_t size);

// The free lists, reached inline by the typed helpers below: the sweeps take
// and give back records by the hundred million, so the common case (a valid
// size, a block on its list) costs a few loads and stores. Sanitizer builds
// always take the out-of-line calls, which poison and unpoison the blocks.
namespace pool_detail {
inline constexpr int kSizeClasses = kPoolMaxBlock / 2;
struct FreeLists {
    void* heads[kSizeClasses + 1];  // index = size / 2
    std::size_t counts[kSizeClasses + 1];
    std::size_t total;
};
extern FreeLists gFreeLists;
}  // namespace pool_detail

inline void* PoolAllocFast(int32_t size) {
#if !defined(__SANITIZE_ADDRESS__)
    if (size > 0 && size <= kPoolMaxBlock && size % 2 == 0) {
        pool_detail::FreeLists& f = pool_detail::gFreeLists;
        const int idx = size / 2;
        if (void* block = f.heads[idx]) {
            f.heads[idx] = *static_cast<void**>(block);
            --f.counts[idx];
            --f.total;
            return block;
        }
    }
#endif
    return PoolAlloc(size);
}

inline void PoolFreeFast(void* block, int32_t size) {
#if !defined(__SANITIZE_ADDRESS__)
    if (block && size > 0 && size <= kPoolMaxBlock && size % 2 == 0) {
        pool_detail::FreeLists& f = pool_detail::gFreeLists;
        const int idx = size / 2;
        *static_cast<void**>(block) = f.heads[idx];
        f.heads[idx] = block;
        ++f.counts[idx];
        ++f.total;
        return;
    }
#endif
    PoolFree(block, size);
}
// Takes every block off every free list and returns to the system each
// chunk that holds no other block. With all free lists empty: 652 "P20".
void ReleasePoolBlocks();
// Returns every chunk to the system and empties the free lists (which
// pointed into them).
void FreeHeapList();
// Forgets every free list without touching the blocks.
void EmptyPoolFreeLists();
int32_t IsEven(int32_t value);

// Introspection for tests and benchmarks.
std::size_t PoolLiveBlockCount();           // blocks handed out and not released
std::size_t PoolChunkCount();               // chunks held from the system
std::size_t PoolFreeBlockCount(int32_t size);  // blocks on one free list
std::size_t PoolFreeBlockTotal();           // blocks on all free lists

// Test seam: the source of the chunks (anonymous memory maps by default),
// released with free(). Returning nullptr simulates an exhausted system. An
// empty function restores the default.
void SetPoolSystemAllocator(std::function<void*(std::size_t)> allocator);

// Typed helpers used by the record allocators.
template <class T>
T* PoolNew() {
    static_assert(sizeof(T) % 2 == 0 && sizeof(T) <= kPoolMaxBlock);
    // Value-initialised: the zero fill plus the record's start values.
    return new (PoolAllocFast(static_cast<int32_t>(sizeof(T)))) T();
}
template <class T>
void PoolDelete(T* record) {
    PoolFreeFast(record, static_cast<int32_t>(sizeof(T)));
}

}  // namespace tsl
