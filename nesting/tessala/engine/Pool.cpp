// Size-class pool: free lists per even size and the registry of system
// blocks (see Pool.h).
#include "nesting/tessala/engine/Pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "nesting/tessala/engine/Errors.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TSL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TSL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TSL_POISON(p, n) ((void)(p), (void)(n))
#define TSL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tsl {
namespace {

// Every system block carries its registry links in front of the payload, so
// that releasing one block unregisters it in constant time.
struct SystemBlock {
    SystemBlock* prev;
    SystemBlock* next;
    std::size_t payloadSize;
    std::size_t pad;  // keeps the payload 16-byte aligned
};
static_assert(sizeof(SystemBlock) % 16 == 0);

constexpr int kSizeClasses = kPoolMaxBlock / 2;

struct PoolState {
    void* freeLists[kSizeClasses + 1] = {};  // index = size / 2
    std::size_t freeCounts[kSizeClasses + 1] = {};
    std::size_t freeTotal = 0;
    SystemBlock* registry = nullptr;  // newest first
    std::size_t liveBlocks = 0;
    int retryState = 1;
    std::function<void*(std::size_t)> systemAllocator;
};

PoolState& Pool() {
    static PoolState state;
    return state;
}

void* Payload(SystemBlock* b) { return b + 1; }
SystemBlock* HeaderOf(void* payload) { return static_cast<SystemBlock*>(payload) - 1; }

// The free list link is the first word of a free block, so even a 2-byte
// record takes a pointer-sized payload from the system.
std::size_t PayloadBytes(int32_t size) {
    return size < static_cast<int32_t>(sizeof(void*)) ? sizeof(void*) : static_cast<std::size_t>(size);
}

void* SystemAlloc(std::size_t bytes) {
    PoolState& p = Pool();
    if (p.systemAllocator) return p.systemAllocator(bytes);
    return std::calloc(1, bytes);
}

void* TakeSystemBlock(int32_t size) {
    PoolState& p = Pool();
    const std::size_t payload = PayloadBytes(size);
    const std::size_t bytes = sizeof(SystemBlock) + payload;
    void* raw = SystemAlloc(bytes);
    if (!raw) {
        if (p.retryState > 1) ReportError(500, "");
        // Free blocks of other sizes may make room. An allocation failure with
        // nothing pooled goes straight to the second attempt instead of the
        // release routine's "nothing to release" check, so a real shortage
        // ends as error 500.
        if (p.freeTotal > 0) ReleasePoolBlocks();
        ++p.retryState;
        raw = SystemAlloc(bytes);
        if (!raw) ReportError(500, "");
    }
    auto* b = static_cast<SystemBlock*>(raw);
    std::memset(b, 0, bytes);  // a test allocator need not clear
    b->payloadSize = payload;
    b->next = p.registry;
    if (p.registry) p.registry->prev = b;
    p.registry = b;
    ++p.liveBlocks;
    p.retryState = 1;
    return Payload(b);
}

void Unregister(SystemBlock* b) {
    PoolState& p = Pool();
    if (b->prev) b->prev->next = b->next; else p.registry = b->next;
    if (b->next) b->next->prev = b->prev;
    --p.liveBlocks;
}

}  // namespace

void* PoolAlloc(int32_t size) {
    PoolState& p = Pool();
    if (size / 2 > kSizeClasses) ReportError(652, "P15");
    if (size % 2 != 0 || size <= 0) ReportError(652, "P16");
    const int idx = size / 2;
    if (void* block = p.freeLists[idx]) {
        TSL_UNPOISON(block, HeaderOf(block)->payloadSize);
        p.freeLists[idx] = *static_cast<void**>(block);
        --p.freeCounts[idx];
        --p.freeTotal;
        return block;
    }
    return TakeSystemBlock(size);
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
    const std::size_t payload = HeaderOf(block)->payloadSize;
    TSL_POISON(static_cast<char*>(block) + sizeof(void*), payload - sizeof(void*));
}

void ReleasePoolBlocks() {
    PoolState& p = Pool();
    if (p.freeTotal == 0) ReportError(652, "P20");
    for (int idx = 1; idx <= kSizeClasses; ++idx) {
        void* block = p.freeLists[idx];
        while (block) {
            void* next = *static_cast<void**>(block);
            SystemBlock* b = HeaderOf(block);
            TSL_UNPOISON(block, b->payloadSize);
            Unregister(b);
            std::free(b);
            block = next;
        }
        p.freeLists[idx] = nullptr;
        p.freeCounts[idx] = 0;
    }
    p.freeTotal = 0;
}

void FreeHeapList() {
    PoolState& p = Pool();
    SystemBlock* b = p.registry;
    while (b) {
        SystemBlock* next = b->next;
        TSL_UNPOISON(Payload(b), b->payloadSize);
        std::free(b);
        b = next;
    }
    p.registry = nullptr;
    p.liveBlocks = 0;
    // The free lists pointed into the blocks just released.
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

std::size_t PoolFreeBlockCount(int32_t size) {
    if (size <= 0 || size % 2 != 0 || size > kPoolMaxBlock) return 0;
    return Pool().freeCounts[size / 2];
}

std::size_t PoolFreeBlockTotal() { return Pool().freeTotal; }

void SetPoolSystemAllocator(std::function<void*(std::size_t)> allocator) {
    Pool().systemAllocator = std::move(allocator);
}

}  // namespace tsl
