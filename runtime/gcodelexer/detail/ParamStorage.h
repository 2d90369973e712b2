// Storage for the parameters that an action's lookups make. They live
// exactly as long as their action, so they are placed in a few blocks the
// action owns rather than in one heap block each: an estimate makes millions
// of them. The owner constructs into Allocate's memory and destroys what it
// constructed before the storage goes.
#pragma once

#include <cstddef>

namespace gcodelexer::detail {

class ParamStorage {
public:
    ParamStorage() = default;
    ParamStorage(const ParamStorage&) = delete;
    ParamStorage& operator=(const ParamStorage&) = delete;
    ~ParamStorage();

    // Enough for the value classes, which hold pointers, strings and
    // doubles; their users check it.
    static constexpr std::size_t kAlignment = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);

    // Memory for one object of `size` bytes, aligned to kAlignment.
    void* Allocate(std::size_t size);

private:
    struct Block {
        Block* next;
        std::size_t capacity;  // bytes after the header
        std::size_t used;
    };

    Block* m_head = nullptr;
    std::size_t m_total = 0;  // bytes handed out
};

}  // namespace gcodelexer::detail
