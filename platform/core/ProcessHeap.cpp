// The heap's reserve for a run that builds a large model. Apart from the
// rest of the process facilities so that a library that embeds those does
// not take it in (and export it) too.
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Process.h"

namespace plat {

bool ReserveHeap(std::size_t bytes) {
#if defined(__GLIBC__)
    // The largest block glibc takes from its heap rather than mapping it
    // (its own ceiling for M_MMAP_THRESHOLD), and the large page size.
    constexpr std::size_t kHeapBlockMax = std::size_t{4} * 1024 * 1024 * sizeof(long);
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    // A sanitizer's allocator refuses the settings: leave it as it is.
    if (::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockMax)) != 1) return false;
    // Above the reserve, so that freeing it below does not trim it away.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    bytes = std::min(bytes, kHeapBlockMax - (std::size_t{1} << 20));
    if (bytes < kLargePage) return true;
    // One block of the reserve's size grows the heap by as much; freed, it
    // is the free top of the heap that the model's allocations then take,
    // from its bottom up. Only the large pages wholly inside it are advised.
    void* block = std::malloc(bytes);
    if (!block) return true;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t lo = (at + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t hi = (at + bytes) & ~(kLargePage - 1);
    std::free(block);
    // Advice only: a kernel without large pages leaves the range as it is.
    if (hi > lo) ::madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE);
    return true;
#else
    (void)bytes;
    return false;
#endif
}

}  // namespace plat
