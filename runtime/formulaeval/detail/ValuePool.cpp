// Per-thread free lists of small blocks for the value classes.
#include "runtime/formulaeval/detail/ValuePool.h"

#include <new>

namespace formulaeval::detail {
namespace {

// Under AddressSanitizer recycling would hide use-after-free faults, so
// every block goes back to the global heap there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

constexpr std::size_t kClassWidth = 16;
constexpr std::size_t kClassCount = kPooledMaxSize / kClassWidth;
// A bound on what a thread keeps idle per class, so a burst of values does
// not pin its memory for ever.
constexpr std::size_t kMaxIdlePerClass = 4096;

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible thread-local: nothing runs at thread exit, so a
// value deleted late during shutdown never touches a destroyed list. One
// small object in the initial-exec model: reached with one register-relative
// load instead of a call into the dynamic linker per value. Should the
// library be loaded with dlopen, its 128 bytes come from the static TLS
// reserve the C library keeps for exactly such libraries.
struct FreeLists {
    FreeBlock* heads[kClassCount];
    std::size_t counts[kClassCount];
};
__attribute__((tls_model("initial-exec"))) thread_local FreeLists t_lists = {};

std::size_t ClassOf(std::size_t size) { return (size + kClassWidth - 1) / kClassWidth - 1; }

}  // namespace

void* PoolAllocate(std::size_t size) {
    if (!kRecycle || size == 0 || size > kPooledMaxSize) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    FreeLists& lists = t_lists;
    if (FreeBlock* block = lists.heads[c]) {
        lists.heads[c] = block->next;
        --lists.counts[c];
        return block;
    }
    return ::operator new((c + 1) * kClassWidth);
}

void PoolRelease(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kRecycle || size == 0 || size > kPooledMaxSize) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    FreeLists& lists = t_lists;
    if (lists.counts[c] >= kMaxIdlePerClass) {
        ::operator delete(block);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = lists.heads[c];
    lists.heads[c] = free;
    ++lists.counts[c];
}

}  // namespace formulaeval::detail
