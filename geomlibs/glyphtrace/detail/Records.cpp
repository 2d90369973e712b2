/*
 * Decodes the byte records GDI returns for one glyph. ReadRecords walks the contour headers and,
 * within each, the line and spline records; points become doubles and are shifted by the pen
 * before use. A spline is split into single quadratics, and AppendQuadraticAsArcs replaces each by
 * one or two arcs, writing the angle into the vertex already at the end of the list and then
 * appending the next. The lead-byte test and the fixed-point conversions also serve GlyphOutline.
 */
#include "geomlibs/glyphtrace/detail/Records.h"

#include <cmath>
#include <cstring>

namespace glyphtrace::detail {

double DoubleFromFixed(win::FIXED f) {
  // The 16.16 value read as one signed 32-bit integer.
  const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(f.value)) << 16 | f.fract);
  return v / 65536.0;
}

// The fraction counts upwards from the whole part, also below zero: -1.5 becomes -98304, stored as
// value -2 and fract 0x8000. d has to lie within -32768 up to, but not including, 32768.
win::FIXED FixedFromDouble(double d) {
  const auto v = static_cast<std::int32_t>(d * 65536.0);
  win::FIXED f;
  f.value = static_cast<std::int16_t>(v >> 16);
  f.fract = static_cast<std::uint16_t>(v & 0xFFFF);
  return f;
}

namespace {

struct V2 {
  double x, y;
};
V2 Mid(V2 a, V2 b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double Cross(V2 u, V2 v) { return u.x * v.y - u.y * v.x; }
double Dot(V2 u, V2 v) { return u.x * v.x + u.y * v.y; }
V2 Sub(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
// The signed angle from u to v, counterclockwise positive, within -pi to pi. The lengths cancel
// out, so neither vector needs to be normalised.
double Turn(V2 u, V2 v) { return std::atan2(Cross(u, v), Dot(u, v)); }

bool PointsCoincide(const TexteVertex& a, const TexteVertex& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) < 1e-6;
}

TexteVertex Vertex(V2 p) {
  TexteVertex v;
  v.x = p.x;
  v.y = p.y;
  return v;
}

}  // namespace

// The quadratic S-K-E as one arc, or as two through its midpoint when one
// control leg is ten times the other or more (squared lengths).
void AppendQuadraticAsArcs(std::vector<TexteVertex>& list, double sx, double sy, double kx, double ky, double ex,
                           double ey) {
  const V2 S{sx, sy}, K{kx, ky}, E{ex, ey};
  const double b = Dot(Sub(K, S), Sub(K, S)), c = Dot(Sub(E, K), Sub(E, K));
  // The legs are compared squared, so a factor of ten here is about 3.16 in length. Testing for
  // zero first avoids a division by zero and sends a curve with an empty leg to the split below.
  if (b > 0 && c > 0 && b / c < 10 && c / b < 10) {
    list.back().angle = Turn(Sub(K, S), Sub(E, K));
    list.push_back(Vertex(E));
    return;
  }
  // Points at t = k/8 by de Casteljau halving.
  V2 P[9];
  P[0] = S;
  P[8] = E;
  const V2 a1 = Mid(S, K), b1 = Mid(K, E);
  P[4] = Mid(a1, b1);
  const V2 a2 = Mid(S, a1), b2 = Mid(a1, P[4]);
  P[2] = Mid(a2, b2);
  P[1] = Mid(S, a2);
  P[3] = Mid(b2, P[4]);
  const V2 a3 = Mid(P[4], b1), b3 = Mid(b1, E);
  P[6] = Mid(a3, b3);
  P[5] = Mid(P[4], a3);
  P[7] = Mid(b3, E);
  // The first and last eighths of the half curve stand for its end tangents; a control leg could
  // be zero and have no direction. The angle is set before the push, while back() is still the
  // arc's start.
  list.back().angle = Turn(Sub(P[1], P[0]), Sub(P[4], P[3]));
  list.push_back(Vertex(P[4]));
  list.back().angle = Turn(Sub(P[5], P[4]), Sub(P[8], P[7]));
  list.push_back(Vertex(P[8]));
}

namespace {
V2 PointOf(const win::POINTFX& p) { return {DoubleFromFixed(p.x), DoubleFromFixed(p.y)}; }

}  // namespace

bool IsLeadByte(int charset, unsigned char b) {
  switch (charset) {
    // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana.
    case win::SHIFTJIS_CHARSET: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case win::GB2312_CHARSET:
    case win::HANGUL_CHARSET:
    case win::CHINESEBIG5_CHARSET: return b >= 0x81 && b <= 0xFE;
    default: return false;  // single-byte code pages
  }
}

// The contours of one glyph's native records, shifted by the pen position.
void ReadRecords(const unsigned char* buf, size_t size, double px, double py,
                 std::vector<std::vector<TexteVertex>>& out) {
  size_t at = 0;
  while (at + sizeof(win::TTPOLYGONHEADER) <= size) {
    win::TTPOLYGONHEADER h;
    std::memcpy(&h, buf + at, sizeof h);
    // Refusing a cb below the header size also keeps the loop moving, since at grows by cb.
    // Contours already in out stay there.
    if (h.cb < sizeof h || at + h.cb > size) break;  // a damaged record ends the glyph
    std::vector<TexteVertex> list;
    const V2 start = PointOf(h.pfxStart);
    list.push_back(Vertex({start.x + px, start.y + py}));
    size_t c = at + sizeof h;
    while (c + 4 <= at + h.cb) {
      std::uint16_t type = 0, count = 0;
      std::memcpy(&type, buf + c, 2);
      std::memcpy(&count, buf + c + 2, 2);
      const size_t bytes = 4 + sizeof(win::POINTFX) * count;
      // An overlong record ends this contour's records, but what was read so far is still closed
      // and kept.
      if (c + bytes > at + h.cb) break;
      std::vector<V2> pts(count);
      for (std::uint16_t k = 0; k < count; ++k) {
        win::POINTFX p;
        std::memcpy(&p, buf + c + 4 + k * sizeof p, sizeof p);
        const V2 v = PointOf(p);
        pts[k] = {v.x + px, v.y + py};
      }
      if (type == win::TT_PRIM_LINE) {
        for (const V2& p : pts) list.push_back(Vertex(p));
      } else if (type == win::TT_PRIM_QSPLINE && count >= 2) {
        V2 S{list.back().x, list.back().y};
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
          const V2 K = pts[k];
          // TrueType leaves out the on-curve point between two control points; it is their
          // midpoint. Points A, B, C after S give S-A-Mid(A, B) and then Mid(A, B)-B-C.
          const V2 E = k + 2 == pts.size() ? pts[k + 1] : Mid(pts[k], pts[k + 1]);
          AppendQuadraticAsArcs(list, S.x, S.y, K.x, K.y, E.x, E.y);
          S = E;
          if (k + 2 == pts.size()) break;
        }
      }
      c += bytes;
    }
    if (!PointsCoincide(list.back(), list.front())) {
      TexteVertex closing = list.front();
      // The copied start vertex may carry the first edge's arc angle, which must not be repeated
      // at the end.
      closing.angle = 0;
      list.push_back(closing);
    }
    list.back().angle = 0;
    out.push_back(std::move(list));
    at += h.cb;
  }
}

}  // namespace glyphtrace::detail
