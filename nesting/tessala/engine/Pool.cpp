// Size-class pool: free lists per even size over blocks cut from chunks
// (see Pool.h).
#include "nesting/tessala/engine/Pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "nesting/tessala/engine/Errors.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TSL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TSL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
// A poisoned gap after every block, so that running past the end of one
// record into its neighbour is still reported.
constexpr std::size_t kRedZone = 16;
#else
#define TSL_POISON(p, n) ((void)(p), (void)(n))
#define TSL_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr std::size_t kRedZone = 0;
#endif

namespace tsl {

pool_detail::FreeLists pool_detail::gFreeLists = {};

namespace {

constexpr std::size_t kAlign = 16;
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLargestChunk = std::size_t{8} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A chunk's header sits at its start; blocks follow it in the order cut.
struct Chunk {
    Chunk* next;
    std::size_t bytes;    // whole chunk, header included
    std::size_t used;     // bytes cut so far, header included
    std::size_t blocks;   // blocks cut from it
    bool mapped;          // from mmap (else from the test seam, free())
};
constexpr std::size_t kHeader = (sizeof(Chunk) + kAlign - 1) / kAlign * kAlign;

using pool_detail::kSizeClasses;

struct PoolState {
    // The free lists live in pool_detail::gFreeLists (inline fast paths).
    void** const freeLists = pool_detail::gFreeLists.heads;
    std::size_t* const freeCounts = pool_detail::gFreeLists.counts;
    std::size_t& freeTotal = pool_detail::gFreeLists.total;
    Chunk* chunks = nullptr;  // newest first; new blocks come from the head
    std::size_t chunkCount = 0;
    std::size_t nextChunk = kFirstChunk;
    std::size_t liveBlocks = 0;
    int retryState = 1;
    std::function<void*(std::size_t)> systemAllocator;
};

PoolState& Pool() {
    static PoolState state;
    return state;
}

// The free list link is the first word of a free block, so even a 2-byte
// record takes a pointer-sized payload; every block starts 16-byte aligned.
std::size_t PayloadBytes(int32_t size) {
    const std::size_t n = size < static_cast<int32_t>(sizeof(void*)) ? sizeof(void*) : static_cast<std::size_t>(size);
    return (n + kAlign - 1) / kAlign * kAlign;
}
constexpr std::size_t kLargestStep = (kPoolMaxBlock + kAlign - 1) / kAlign * kAlign + kRedZone;

void* MapChunk(std::size_t bytes) {
    // Large chunks are aligned to a huge page and offered to the kernel as
    // huge-page memory: a long job then takes far fewer page faults.
    const bool huge = bytes >= kHugePage;
    const std::size_t span = huge ? bytes + kHugePage : bytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    if (!huge) return raw;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + bytes;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void* SystemAlloc(std::size_t bytes, bool& mapped) {
    PoolState& p = Pool();
    mapped = !p.systemAllocator;
    if (!mapped) {
        void* raw = p.systemAllocator(bytes);
        if (raw) std::memset(raw, 0, bytes);  // a test allocator need not clear
        return raw;
    }
    return MapChunk(bytes);
}

void ReleaseChunk(Chunk* c) {
    TSL_UNPOISON(c, c->bytes);
    if (c->mapped) {
        munmap(c, c->bytes);
    } else {
        std::free(c);
    }
}

void TakeChunk() {
    PoolState& p = Pool();
    const std::size_t bytes = p.nextChunk;
    bool mapped = false;
    void* raw = SystemAlloc(bytes, mapped);
    if (!raw) {
        if (p.retryState > 1) ReportError(500, "");
        // Free blocks may make room. An allocation failure with nothing
        // pooled goes straight to the second attempt instead of the release
        // routine's "nothing to release" check, so a real shortage ends as
        // error 500.
        if (p.freeTotal > 0) ReleasePoolBlocks();
        ++p.retryState;
        raw = SystemAlloc(bytes, mapped);
        if (!raw) ReportError(500, "");
    }
    auto* c = static_cast<Chunk*>(raw);
    c->bytes = bytes;
    c->used = kHeader;
    c->blocks = 0;
    c->mapped = mapped;
    c->next = p.chunks;
    p.chunks = c;
    ++p.chunkCount;
    TSL_POISON(reinterpret_cast<char*>(c) + kHeader, bytes - kHeader);
    p.nextChunk = std::min(kLargestChunk, bytes * 2);
    p.retryState = 1;
}

void* CutBlock(int32_t size) {
    PoolState& p = Pool();
    const std::size_t payload = PayloadBytes(size);
    const std::size_t step = payload + kRedZone;
    if (!p.chunks || p.chunks->bytes - p.chunks->used < step) TakeChunk();
    Chunk* c = p.chunks;
    char* block = reinterpret_cast<char*>(c) + c->used;
    c->used += step;
    ++c->blocks;
    ++p.liveBlocks;
    TSL_UNPOISON(block, payload);
    return block;
}

static_assert(kLargestStep + kHeader <= kFirstChunk);

}  // namespace

void* PoolAlloc(int32_t size) {
    PoolState& p = Pool();
    if (size / 2 > kSizeClasses) ReportError(652, "P15");
    if (size % 2 != 0 || size <= 0) ReportError(652, "P16");
    const int idx = size / 2;
    if (void* block = p.freeLists[idx]) {
        TSL_UNPOISON(block, PayloadBytes(size));
        p.freeLists[idx] = *static_cast<void**>(block);
        --p.freeCounts[idx];
        --p.freeTotal;
        return block;
    }
    return CutBlock(size);
}

void PoolFree(void* block, int32_t size) {
    PoolState& p = Pool();
    if (size % 2 != 0 || size > kPoolMaxBlock || size <= 0) ReportError(652, "P17");
    if (!block) ReportError(652, "P18");
    const int idx = size / 2;
    *static_cast<void**>(block) = p.freeLists[idx];
    p.freeLists[idx] = block;
    ++p.freeCounts[idx];
    ++p.freeTotal;
    TSL_POISON(static_cast<char*>(block) + sizeof(void*), PayloadBytes(size) - sizeof(void*));
}

void ReleasePoolBlocks() {
    PoolState& p = Pool();
    if (p.freeTotal == 0) ReportError(652, "P20");
    // Count the free blocks of each chunk; a chunk whose every block is free
    // goes back to the system. The count needs a little memory: when even
    // that is not to be had, the blocks only leave the lists.
    std::vector<std::pair<Chunk*, std::size_t>> chunks;
    bool counted = true;
    try {
        chunks.reserve(p.chunkCount);
        for (Chunk* c = p.chunks; c; c = c->next) chunks.emplace_back(c, 0);
    } catch (const std::bad_alloc&) {
        counted = false;
    }
    std::sort(chunks.begin(), chunks.end());
    for (int idx = 1; idx <= kSizeClasses; ++idx) {
        void* block = p.freeLists[idx];
        while (block) {
            TSL_UNPOISON(block, sizeof(void*));
            void* next = *static_cast<void**>(block);
            if (counted) {
                auto it = std::upper_bound(chunks.begin(), chunks.end(), block,
                                           [](void* b, const std::pair<Chunk*, std::size_t>& e) {
                                               return static_cast<void*>(e.first) > b;
                                           });
                if (it != chunks.begin()) ++std::prev(it)->second;
            }
            block = next;
        }
        p.freeLists[idx] = nullptr;
        p.freeCounts[idx] = 0;
    }
    p.liveBlocks -= p.freeTotal;
    p.freeTotal = 0;
    if (!counted) return;
    Chunk** link = &p.chunks;
    while (Chunk* c = *link) {
        auto it = std::lower_bound(chunks.begin(), chunks.end(), std::make_pair(c, std::size_t{0}));
        if (it != chunks.end() && it->first == c && it->second == c->blocks) {
            *link = c->next;
            --p.chunkCount;
            ReleaseChunk(c);
        } else {
            link = &c->next;
        }
    }
}

void FreeHeapList() {
    PoolState& p = Pool();
    Chunk* c = p.chunks;
    while (c) {
        Chunk* next = c->next;
        ReleaseChunk(c);
        c = next;
    }
    p.chunks = nullptr;
    p.chunkCount = 0;
    p.nextChunk = kFirstChunk;
    p.liveBlocks = 0;
    // The free lists pointed into the chunks just released.
    EmptyPoolFreeLists();
}

void EmptyPoolFreeLists() {
    PoolState& p = Pool();
    for (int idx = 0; idx <= kSizeClasses; ++idx) {
        p.freeLists[idx] = nullptr;
        p.freeCounts[idx] = 0;
    }
    p.freeTotal = 0;
}

int32_t IsEven(int32_t value) { return value % 2 == 0 ? 1 : 0; }

std::size_t PoolLiveBlockCount() { return Pool().liveBlocks; }

std::size_t PoolChunkCount() { return Pool().chunkCount; }

std::size_t PoolFreeBlockCount(int32_t size) {
    if (size <= 0 || size % 2 != 0 || size > kPoolMaxBlock) return 0;
    return Pool().freeCounts[size / 2];
}

std::size_t PoolFreeBlockTotal() { return Pool().freeTotal; }

void SetPoolSystemAllocator(std::function<void*(std::size_t)> allocator) {
    Pool().systemAllocator = std::move(allocator);
}

}  // namespace tsl
