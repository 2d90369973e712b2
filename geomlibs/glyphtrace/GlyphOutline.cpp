/*
 * Turns a string into contours of lines and arcs. TextOutA asks GDI for each character's native
 * outline, hands the bytes to ReadRecords, and raises count_ by the number of contours that were
 * appended to contours_. Reading works through a cursor: GetContour copies one contour into
 * current_, and GetVertexCount and GetVertex look at that copy, so GetContour has to come first.
 * GetArcInfo needs no object; it rebuilds an arc from two neighbouring vertices and the angle
 * stored in the first.
 */
#include <cmath>
#include <cstring>

#include "geomlibs/glyphtrace/GlyphTrace.h"
#include "geomlibs/glyphtrace/detail/Records.h"
#include "platform/core/GlobalMemory.h"

using glyphtrace::detail::DoubleFromFixed;
using glyphtrace::detail::FixedFromDouble;
using glyphtrace::detail::IsLeadByte;
using glyphtrace::detail::ReadRecords;


void TexteVertex::Set(win::POINTFX p) {
  x = DoubleFromFixed(p.x);
  y = DoubleFromFixed(p.y);
}

void TexteVertex::OffSet(double dx, double dy) {
  x += dx;
  y += dy;
}

TexteVertex& TexteVertex::operator=(const TexteVertex& v) {
  x = v.x;
  y = v.y;
  angle = v.angle;
  return *this;
}

GlyphOutline::GlyphOutline() = default;
GlyphOutline::GlyphOutline(const GlyphOutline& other) = default;
GlyphOutline& GlyphOutline::operator=(const GlyphOutline& other) = default;
GlyphOutline::~GlyphOutline() = default;

int GlyphOutline::TextOutA(win::HDC dc, int x, int y, double, const char* text, int length) {
  if (!text) return 1;
  const int charset = win::GetTextCharset(dc);
  win::MAT2 identity;
  identity.eM11 = identity.eM22 = FixedFromDouble(1.0);
  identity.eM12 = identity.eM21 = FixedFromDouble(0.0);
  int penX = x, penY = y;
  for (int i = 0; i < length && text[i] != 0;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    unsigned code = lead;
    if (IsLeadByte(charset, lead)) {
      if (i + 1 >= length || text[i + 1] == 0) break;  // a lead byte without its trail byte
      // The lead byte is the high byte: 0x82 0xA0 gives 0x82A0. i moves on before GDI is asked, so
      // a continue below cannot repeat the same character.
      code = lead * 256u + static_cast<unsigned char>(text[i + 1]);
      i += 2;
    } else {
      i += 1;
    }
    win::GLYPHMETRICS gm;
    // Without a buffer the call reports just the size. A size of 0, as for a space, skips the
    // tracing but still advances the pen.
    const DWORD size = win::GetGlyphOutlineA(dc, code, win::GGO_NATIVE, &gm, 0, nullptr, &identity);
    if (size == win::GDI_ERROR) continue;  // no outline: no contour, the pen stays
    if (size > 0) {
      win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, size);
      if (!block) continue;
      auto* buf = static_cast<unsigned char*>(win::GlobalLock(block));
      if (buf && win::GetGlyphOutlineA(dc, code, win::GGO_NATIVE, &gm, size, buf, &identity) == size) {
        const size_t before = contours_.size();
        ReadRecords(buf, size, penX, penY, contours_);
        count_ += static_cast<uint32_t>(contours_.size() - before);
      }
      win::GlobalUnlock(block);
      win::GlobalFree(block);
    }
    penX += gm.gmCellIncX;
    penY -= gm.gmCellIncY;
  }
  return 1;
}

unsigned long GlyphOutline::GetContourCount() const { return count_; }

int GlyphOutline::GetContour(unsigned long i) {
  // A refused index leaves the earlier current contour in place.
  if (i >= count_) return 0;
  current_ = contours_[i];
  return 1;
}

unsigned long GlyphOutline::GetVertexCount() const { return current_.size(); }

TexteVertex GlyphOutline::GetVertex(unsigned long i) const { return i < current_.size() ? current_[i] : TexteVertex(); }

void GlyphOutline::Optimize(unsigned short) {}

int GetArcInfo(const TexteVertex* a, const TexteVertex* b, TexteVertex* centre, double* radius, double* startAngle) {
  if (!a || !b || std::fabs(a->angle) < 1e-15) return 0;
  const double phi = std::atan2(b->y - a->y, b->x - a->x);
  const double h = a->angle / 2;
  const double chord = std::hypot(b->x - a->x, b->y - a->y);
  const double r = std::fabs(chord / 2 / std::sin(h));
  const double pi = 3.141592653589793;
  // The direction from the centre to a is the arc's tangent at a, turned a quarter right for
  // counterclockwise and left for clockwise. For a = (0, 0), b = (2, 0) and angle pi/2: h is pi/4,
  // r 1.414, t0 -3pi/4 and the centre (1, 1). t0 is not reduced to a single turn.
  const double t0 = h > 0 ? phi - pi / 2 - std::fabs(h) : phi + pi / 2 + std::fabs(h);
  if (radius) *radius = r;
  if (startAngle) *startAngle = t0;
  if (centre) {
    centre->x = a->x - r * std::cos(t0);
    centre->y = a->y - r * std::sin(t0);
  }
  return 1;
}
