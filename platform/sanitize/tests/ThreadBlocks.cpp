// A library with a small thread-local block, loaded by the test after start:
// each thread that touches it gets a block of its own from the heap.
#include <cstdint>

namespace {
thread_local std::uintptr_t t_block[2];
}

extern "C" __attribute__((visibility("default"))) std::uintptr_t TouchThreadBlock(std::uintptr_t v) {
    t_block[0] += v;
    t_block[1] = reinterpret_cast<std::uintptr_t>(&t_block);
    return t_block[1];
}
