// Recycled storage for the small value objects. One evaluation makes and drops
// a value per operator and per copied operand; without recycling, malloc and
// free would cost more than the arithmetic.
#pragma once

#include <cstddef>

namespace formulaeval::detail {

// Blocks up to this size come from per-thread free lists (one list per
// 16-byte size class); larger requests go straight to the global heap.
inline constexpr std::size_t kPooledMaxSize = 128;

void* PoolAllocate(std::size_t size);
void PoolRelease(void* block, std::size_t size) noexcept;

}  // namespace formulaeval::detail

// Class-specific allocation for a value class. The sized delete receives the
// dynamic type's size (virtual destructor), so derived classes stay correct.
#define FORMULAEVAL_POOLED_ALLOCATION                                                   \
    static void* operator new(std::size_t size) {                                       \
        return formulaeval::detail::PoolAllocate(size);                                 \
    }                                                                                   \
    static void operator delete(void* block, std::size_t size) noexcept {               \
        formulaeval::detail::PoolRelease(block, size);                                  \
    }
