// PatternFeed (libPatternFeed.so) as its host sees it: the class PatEnum
// with the interface IPatEnum, reached through COM-lite by class id. An SPT
// pattern file's shapes, arrays and ellipses come out as plain lines, arcs
// and circles in the file's own units (angles in radians).
#pragma once

#include <cstdint>

#include "platform/com/ComTypes.h"

namespace patternfeed {

// {6CF3D443-7DEA-4C9C-89D9-BC5611E090F5}
inline constexpr win::CLSID CLSID_PatEnum = {0x6CF3D443, 0x7DEA, 0x4C9C,
                                             {0x89, 0xD9, 0xBC, 0x56, 0x11, 0xE0, 0x90, 0xF5}};
// {7EBDD79C-8D64-4142-8B06-4E11076041C4}
inline constexpr win::IID IID_IPatEnum = {0x7EBDD79C, 0x8D64, 0x4142,
                                          {0x8B, 0x06, 0x4E, 0x11, 0x07, 0x60, 0x41, 0xC4}};

enum : std::int32_t { kElementLine = 1, kElementArc = 2, kElementCircle = 3 };

// One element. coords holds pairCount x 2 doubles, allocated with
// CoTaskMemAlloc and owned by the caller (CoTaskMemFree):
//   line   x1 y1 x2 y2
//   arc    cx cy sx sy ex ey start sweep (a negative sweep runs clockwise)
//   circle cx cy radius 0
// 16 bytes on LP64 (two 32-bit fields and a pointer), in this order.
struct PatternElement {
    std::int32_t kind;
    std::int32_t pairCount;
    double* coords;
};
static_assert(sizeof(PatternElement) == 16, "the host's element layout");

struct IPatEnum : win::IUnknown {
    // E_FAIL with error information "memory allocate error" or "file open error!".
    virtual win::HRESULT Open(const win::OLECHAR* path) = 0;
    virtual win::HRESULT Close() = 0;
    // E_FAIL with "file no open, should first OPEN *.spt file " when nothing is open.
    virtual win::HRESULT GetCount(std::int32_t* count) = 0;
    // S_OK when n were delivered, S_FALSE when fewer (delivered may be null).
    virtual win::HRESULT Next(std::int32_t n, PatternElement* elements, std::int32_t* delivered) = 0;
    // 1 when the position is still inside the elements, 0 when it passed the
    // end (the next Next starts again at the first); a step before the first
    // element stops at the start.
    virtual win::HRESULT Skip(std::int32_t step) = 0;
    virtual win::HRESULT Reset() = 0;

protected:
    ~IPatEnum() = default;
};

}  // namespace patternfeed
