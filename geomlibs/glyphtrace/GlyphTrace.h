// GlyphTrace (libGlyphTrace.so): the TrueType glyphs of a text, drawn in
// the font selected into a device context, as closed contours of straight
// edges and circular arcs (each quadratic curve becomes one or two arcs).
// No global state, no threads.
//
// A client constructs a GlyphOutline, calls TextOutA once per text (calls
// append), then for each contour i calls GetContour(i) and reads its
// vertices; GetArcInfo on neighbouring vertices gives the arcs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/Gdi.h"

#define GLYPHTRACE_API __attribute__((visibility("default")))

// A contour vertex and the included angle of the edge from it to the next
// vertex: 0 straight, positive for an arc turning counterclockwise. The
// last vertex of a contour carries 0.
struct GLYPHTRACE_API TexteVertex {
  double x = 0.0;
  double y = 0.0;
  double angle = 0.0;

  TexteVertex() = default;
  TexteVertex(const TexteVertex&) = default;
  // x and y from the two 16.16 values; the angle is left as it was.
  void Set(win::POINTFX p);
  void OffSet(double dx, double dy);
  TexteVertex& operator=(const TexteVertex& v);
};

class GLYPHTRACE_API GlyphOutline {
 public:
  GlyphOutline();
  GlyphOutline(const GlyphOutline& other);
  GlyphOutline& operator=(const GlyphOutline& other);
  ~GlyphOutline();

  // Appends the contours of the text's glyphs, the pen starting at (x, y).
  // height is not used: the size is the selected font's. Bytes are read by
  // the code page of the font's character set (two-byte characters for the
  // Shift-JIS, GB 2312, Hangul and Big5 sets); a zero byte, or a lead byte
  // without its trail byte, ends the text. Always 1.
  int TextOutA(win::HDC dc, int x, int y, double height, const char* text, int length);
  unsigned long GetContourCount() const;
  // i below the count: the current contour becomes contour i (1); else 0.
  int GetContour(unsigned long i);
  unsigned long GetVertexCount() const;
  // Vertex i of the current contour; (0, 0, 0) for an index outside it.
  TexteVertex GetVertex(unsigned long i) const;
  void Optimize(unsigned short);

 private:
  uint32_t count_ = 0;
  std::vector<std::vector<TexteVertex>> contours_;
  std::vector<TexteVertex> current_;
};

// 1 with the arc from a to b (a's included angle not 0): its centre (x, y),
// radius and the start angle of a seen from the centre; 0 and nothing
// written for a straight edge.
GLYPHTRACE_API int GetArcInfo(const TexteVertex* a, const TexteVertex* b, TexteVertex* centre, double* radius,
                              double* startAngle);
