// The Windows global memory functions on the heap. The classic programs
// keep their growable model tables in these blocks: a handle stays valid
// across GlobalReAlloc, while a pointer from GlobalLock does not.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {
struct GlobalBlock;  // opaque
}

namespace win {

using HGLOBAL = plat::GlobalBlock*;

inline constexpr unsigned GMEM_FIXED = 0x0000;
inline constexpr unsigned GMEM_MOVEABLE = 0x0002;
inline constexpr unsigned GMEM_ZEROINIT = 0x0040;
inline constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr unsigned GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// nullptr (last error: not enough memory) when the heap refuses.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// Keeps the contents up to the smaller size; GMEM_ZEROINIT clears the
// growth. nullptr on failure, the old block then still valid and unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, unsigned flags);
void* GlobalLock(HGLOBAL block);
// True while the block is still locked by someone (as Windows answers).
bool GlobalUnlock(HGLOBAL block);
// nullptr on success (as Windows answers), else the handle.
HGLOBAL GlobalFree(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);

}  // namespace win
