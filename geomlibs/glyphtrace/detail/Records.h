// GDI's native glyph records to contours of lines and arcs.
#pragma once

#include <cstddef>
#include <vector>

#include "geomlibs/glyphtrace/GlyphTrace.h"

namespace glyphtrace::detail {

// The 16.16 value as a signed 32-bit integer / 65536, and back (truncated).
double DoubleFromFixed(win::FIXED f);
win::FIXED FixedFromDouble(double d);

// Appends the quadratic S-K-E to the list (whose last vertex is S): one arc
// when neither control leg is ten times the other (squared lengths), else
// two arcs through the curve's midpoint. The included angles go into the
// vertices the arcs start at.
void AppendQuadraticAsArcs(std::vector<TexteVertex>& list, double sx, double sy, double kx, double ky, double ex,
                           double ey);

// Whether a byte starts a two-byte character in the character set's code page.
bool IsLeadByte(int charset, unsigned char b);

// Appends one contour per TTPOLYGONHEADER of the buffer, shifted by the pen
// position; lines and quadratic records are read, other records skipped; a
// contour that does not end within 0.001 of its start is closed.
void ReadRecords(const unsigned char* buf, size_t size, double px, double py,
                 std::vector<std::vector<TexteVertex>>& out);

}  // namespace glyphtrace::detail
