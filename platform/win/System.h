// Small system services the programs call: integer scaling, string
// collation and the process's count of drawing objects.
#pragma once

#include "platform/win/WinDefs.h"

namespace win {

// a * b / c rounded to the nearest (halves away from zero), computed in 64
// bits; -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

// The collation every sort of the layer uses, the same on every machine:
// strings compare first by their letters with ASCII case folded, then (when
// equal so) a lower-case letter sorts before its upper-case form, then by
// bytes. Bytes beyond ASCII compare by value (UTF-8 keeps code point order).
// NORM_IGNORECASE stops after the first step.
using LCID = DWORD;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr DWORD NORM_IGNORECASE = 0x00000001;
inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;
// Lengths of -1 take NUL-terminated strings; 0 on a null string.
int CompareString(LCID locale, DWORD flags, LPCSTR a, int lengthA, LPCSTR b, int lengthB);

// The current process as a pseudo handle, and its live GDI objects (pens,
// brushes, fonts, regions, bitmaps and device contexts).
HANDLE GetCurrentProcess();
inline constexpr DWORD GR_GDIOBJECTS = 0;
inline constexpr DWORD GR_USEROBJECTS = 1;
DWORD GetGuiResources(HANDLE process, DWORD flags);

}  // namespace win
