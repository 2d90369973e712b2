// Global memory blocks: a handle that owns a heap buffer and a lock count.
#include "platform/core/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/Assert.h"
#include "platform/core/Process.h"

namespace plat {

struct GlobalBlock {
    void* data = nullptr;
    std::size_t size = 0;
    int locks = 0;
    std::uint32_t magic = kMagic;
    static constexpr std::uint32_t kMagic = 0x474D454Du;
};

}  // namespace plat

namespace win {
namespace {

// A null handle is refused with the invalid-handle error; a handle whose
// mark is gone (never allocated, or overwritten) is a bug in the caller.
bool Valid(HGLOBAL h) {
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    PLAT_ASSERT_MSG(h->magic == plat::GlobalBlock::kMagic, "not a global memory handle");
    return true;
}

}  // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes) {
    auto* h = new (std::nothrow) plat::GlobalBlock;
    // A zero-size block still gets a buffer, so GlobalLock never returns nullptr for a live handle.
    void* p = h ? std::malloc(bytes ? bytes : 1) : nullptr;
    if (!p) {
        delete h;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT) std::memset(p, 0, bytes ? bytes : 1);
    h->data = p;
    h->size = bytes;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, unsigned flags) {
    if (!Valid(h)) return nullptr;
    void* p = std::realloc(h->data, bytes ? bytes : 1);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > h->size) std::memset(static_cast<char*>(p) + h->size, 0, bytes - h->size);
    h->data = p;
    h->size = bytes;
    return h;
}

void* GlobalLock(HGLOBAL h) {
    if (!Valid(h)) return nullptr;
    ++h->locks;
    return h->data;
}

bool GlobalUnlock(HGLOBAL h) {
    if (!Valid(h)) return false;
    if (h->locks > 0) --h->locks;
    if (h->locks == 0) SetLastError(0);
    return h->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    if (!h) return nullptr;
    Valid(h);
    std::free(h->data);
    h->magic = 0;
    delete h;
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL h) {
    if (!Valid(h)) return 0;
    return h->size;
}

}  // namespace win
