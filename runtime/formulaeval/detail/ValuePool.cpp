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

// Trivially destructible thread-locals: nothing runs at thread exit, so a
// value deleted late during shutdown never touches a destroyed list.
thread_local FreeBlock* t_heads[kClassCount] = {};
thread_local std::size_t t_counts[kClassCount] = {};

std::size_t ClassOf(std::size_t size) { return (size + kClassWidth - 1) / kClassWidth - 1; }

}  // namespace

void* PoolAllocate(std::size_t size) {
    if (!kRecycle || size == 0 || size > kPooledMaxSize) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* block = t_heads[c]) {
        t_heads[c] = block->next;
        --t_counts[c];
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
    if (t_counts[c] >= kMaxIdlePerClass) {
        ::operator delete(block);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = t_heads[c];
    t_heads[c] = free;
    ++t_counts[c];
}

}  // namespace formulaeval::detail
