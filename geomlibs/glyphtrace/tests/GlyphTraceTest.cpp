// GlyphTrace on DejaVu Sans against FreeType's own outlines and bitmaps.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geomlibs/glyphtrace/GlyphTrace.h"
#include "geomlibs/glyphtrace/detail/Records.h"
#include "platform/win/Gdi.h"

namespace {

constexpr double kPi = 3.141592653589793;
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Owns a context with the test font selected. The negative height asks for the em size rather than
// the cell height, so emHeight means the same as em in Freetype below.
struct Dc {
  win::HDC dc;
  win::HFONT font;
  explicit Dc(int emHeight, int charset = 0) {
    dc = win::CreateCompatibleDC(nullptr);
    font = win::CreateFont(-emHeight, 0, 0, 0, 400, 0, 0, 0, charset, 0, 0, 0, 0, "DejaVu Sans");
    win::SelectObject(dc, font);
  }
  ~Dc() {
    win::DeleteDC(dc);
    win::DeleteObject(font);
  }
};

std::vector<std::vector<TexteVertex>> Contours(GlyphOutline& g) {
  std::vector<std::vector<TexteVertex>> out;
  for (unsigned long i = 0; i < g.GetContourCount(); ++i) {
    // Selecting contour i must come before the inner loop, because the vertex calls read the
    // current contour.
    EXPECT_EQ(g.GetContour(i), 1);
    std::vector<TexteVertex> c;
    for (unsigned long k = 0; k < g.GetVertexCount(); ++k) c.push_back(g.GetVertex(k));
    out.push_back(c);
  }
  return out;
}

// Lines plus circular segments.
double ContourArea(const std::vector<TexteVertex>& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    const TexteVertex &p = c[i], &q = c[i + 1];
    a += 0.5 * (p.x * q.y - q.x * p.y);
    if (p.angle != 0) {
      const double chord = std::hypot(q.x - p.x, q.y - p.y);
      const double r = chord / (2 * std::sin(std::fabs(p.angle) / 2));
      // The segment between chord and arc takes the sign of the angle, so a counterclockwise arc
      // adds area and a clockwise one removes it. A half circle over a chord of 2 has r = 1 and
      // adds pi/2.
      a += r * r * (p.angle - std::sin(p.angle)) / 2;
    }
  }
  return a;
}

// FreeType's own outline: signed areas of its contours (lines and
// parabolic segments), decomposed independently.
struct AreaWalk {
  std::vector<double> areas;
  FT_Vector last{};
};
int MoveTo(const FT_Vector* to, void* u) {
  auto* w = static_cast<AreaWalk*>(u);
  // Each contour starts with a move, so this opens a new sum for the lines and curves that follow.
  w->areas.push_back(0);
  w->last = *to;
  return 0;
}
int LineTo(const FT_Vector* to, void* u) {
  auto* w = static_cast<AreaWalk*>(u);
  // FreeType's coordinates are in 64ths of a pixel, so an area is divided by 64 * 64 = 4096.
  w->areas.back() += 0.5 * (w->last.x * double(to->y) - double(to->x) * w->last.y) / 4096.0;
  w->last = *to;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* u) {
  auto* w = static_cast<AreaWalk*>(u);
  const double x0 = w->last.x, y0 = w->last.y, x1 = c->x, y1 = c->y, x2 = to->x, y2 = to->y;
  // The area between a parabola and its chord is two thirds of the triangle formed by the start,
  // control and end points.
  w->areas.back() += (0.5 * (x0 * y2 - x2 * y0) + (2.0 / 3.0) * 0.5 * ((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0))) / 4096.0;
  w->last = *to;
  return 0;
}
// TrueType outlines have no cubic curves; the entry completes the callback table.
int CubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* u) { return LineTo(to, u); }

struct Freetype {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Freetype(int em) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, kFontFile, 0, &face);
    // The size is given in 64ths of a point, and at 72 dpi a point is one pixel, so em 100 gives
    // 100 pixels per em.
    FT_Set_Char_Size(face, 0, em * 64, 72, 72);
  }
  ~Freetype() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  std::vector<double> Areas(char32_t ch) {
    // Hinting would move points to the pixel grid and change the areas being compared.
    FT_Load_Char(face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    FT_Outline_Funcs f{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    AreaWalk w;
    FT_Outline_Decompose(&face->glyph->outline, &f, &w);
    return w.areas;
  }
};

using Ring = std::vector<std::pair<double, double>>;

// The contours with their arcs flattened finely.
std::vector<Ring> Flattened(const std::vector<std::vector<TexteVertex>>& contours) {
  std::vector<Ring> rings;
  for (const auto& c : contours) {
    Ring pts;
    // The last vertex, which repeats the start, is left out; Inside joins the ring's end to its
    // beginning.
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      pts.emplace_back(c[i].x, c[i].y);
      TexteVertex centre;
      double r = 0, a0 = 0;
      if (GetArcInfo(&c[i], &c[i + 1], &centre, &r, &a0)) {
        // Fifteen inner points cut the arc into 16 chords. Both ends are vertices, so k = 0 and k
        // = 16 would be duplicates.
        for (int k = 1; k < 16; ++k) {
          const double a = a0 + c[i].angle * k / 16;
          pts.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
        }
      }
    }
    rings.push_back(pts);
  }
  return rings;
}

// Non-zero winding, TrueType's fill rule (contours may overlap).
bool Inside(const std::vector<Ring>& rings, double x, double y) {
  int wn = 0;
  for (const Ring& pts : rings) {
    // j starts at the last point, which makes the closing edge the first one tested.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto [xa, ya] = pts[j];
      const auto [xb, yb] = pts[i];
      const double cross = (xb - xa) * (y - ya) - (x - xa) * (yb - ya);
      // An edge covers its lower end but not its upper one, so a vertex level with y is not
      // counted twice. The sign of cross limits the count to edges on the right of the point.
      if (ya <= y) {
        if (yb > y && cross > 0) ++wn;
      } else if (yb <= y && cross < 0) {
        --wn;
      }
    }
  }
  return wn != 0;
}

TEST(GlyphTrace, ContoursMatchFreetype) {
  Dc dc(100);
  Freetype ft(100);
  struct Case {
    char ch;
    size_t contours;
  } cases[] = {{'O', 2}, {'8', 3}, {'i', 2}, {'S', 1}, {'g', 2}};
  for (const Case& c : cases) {
    GlyphOutline g;
    const char text[2] = {c.ch, 0};
    EXPECT_EQ(g.TextOutA(dc.dc, 0, 0, 0.0, text, 1), 1);
    const auto contours = Contours(g);
    const std::vector<double> expected = ft.Areas(static_cast<unsigned char>(c.ch));
    ASSERT_EQ(contours.size(), c.contours) << c.ch;
    ASSERT_EQ(expected.size(), c.contours) << c.ch;
    for (size_t i = 0; i < contours.size(); ++i) {
      const double a = ContourArea(contours[i]);
      // Comparing signs catches a reversed contour; a hole runs opposite to its outer contour.
      EXPECT_EQ(a > 0, expected[i] > 0) << c.ch << " contour " << i;  // the same orientation
      // Arcs only approximate the parabolas, hence the half percent of tolerance.
      EXPECT_NEAR(a, expected[i], 0.005 * std::fabs(expected[i])) << c.ch << " contour " << i;
      EXPECT_EQ(contours[i].back().angle, 0);
    }

    // A raster of the contours against FreeType's own bitmap.
    FT_Load_Char(ft.face, static_cast<unsigned char>(c.ch), FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
    // The slot's bitmap belongs to the face and is replaced by the next load; the expected areas
    // were copied out earlier.
    const FT_Bitmap& bm = ft.face->glyph->bitmap;
    int both = 0, either = 0;
    const std::vector<Ring> rings = Flattened(contours);
    for (unsigned row = 0; row < bm.rows; ++row) {
      for (unsigned col = 0; col < bm.width; ++col) {
        // 128 of 255 marks pixels that are about half covered or more.
        const bool ink = bm.buffer[row * bm.pitch + col] >= 128;
        // Pixel centres are sampled, in the contours' coordinates. y grows upwards while rows run
        // down: with left 5 and top 73, the first pixel is at (5.5, 72.5).
        const double x = ft.face->glyph->bitmap_left + static_cast<int>(col) + 0.5;
        const double y = ft.face->glyph->bitmap_top - static_cast<int>(row) - 0.5;
        const bool mine = Inside(rings, x, y);
        both += ink && mine;
        either += ink || mine;
      }
    }
    ASSERT_GT(either, 0);
    // Shared pixels over pixels inked in either raster, so missing and surplus ink both lower the
    // score.
    EXPECT_GE(static_cast<double>(both) / either, 0.98) << c.ch;
  }
}

TEST(GlyphTrace, TextRulesAndCodePages) {
  Dc dc(50);
  GlyphOutline g;
  g.TextOutA(dc.dc, 0, 0, 0.0, "O", 1);
  const unsigned long first = g.GetContourCount();
  // A second call appends; a space adds nothing but moves the pen.
  g.TextOutA(dc.dc, 100, 0, 0.0, " i", 2);
  EXPECT_EQ(g.GetContourCount(), first + 2);
  // Indices run on across calls, so the count before the second call is the index of its first
  // contour, a part of the i.
  ASSERT_EQ(g.GetContour(first), 1);
  EXPECT_GT(g.GetVertex(0).x, 100);  // shifted past the space's advance
  EXPECT_EQ(g.GetContour(99), 0);
  const TexteVertex outside = g.GetVertex(100000);
  EXPECT_EQ(outside.x, 0);
  EXPECT_EQ(outside.angle, 0);

  // A zero byte ends the text.
  GlyphOutline z;
  // The length of 3 reaches past the zero byte, so the byte and not the length has to stop the
  // text after the first O.
  z.TextOutA(dc.dc, 0, 0, 0.0, "O\0O", 3);
  EXPECT_EQ(z.GetContourCount(), 2u);

  // Windows-1252: 0xE9 is one character (e acute: two contours) and does
  // not swallow the "O" after it.
  GlyphOutline e;
  e.TextOutA(dc.dc, 0, 0, 0.0, "\xE9O", 2);
  EXPECT_EQ(e.GetContourCount(), 3u + 2u);  // e, its accent, then O

  // A Shift-JIS font: a lead byte takes its trail byte; a lead byte at the
  // end has none and ends the text.
  Dc sjis(50, win::SHIFTJIS_CHARSET);
  GlyphOutline s;
  s.TextOutA(sjis.dc, 0, 0, 0.0, "O\x82", 2);
  EXPECT_EQ(s.GetContourCount(), 2u);
  GlyphOutline s2;
  s2.TextOutA(sjis.dc, 0, 0, 0.0, "\x82\xA0O", 3);  // one two-byte character, then O
  // The two contours of O are the minimum, whatever the font draws for the two-byte character.
  EXPECT_GE(s2.GetContourCount(), 2u);

  GlyphOutline copy = g;
  EXPECT_EQ(copy.GetContourCount(), g.GetContourCount());
}

TEST(GlyphTrace, QuadraticsAndArcs) {
  using glyphtrace::detail::AppendQuadraticAsArcs;
  struct Case {
    double kx, ky, ex, ey;
    size_t added;
  } cases[] = {
      {1, 0, 1, 3, 1},  // legs 1 and 3: ratio 9, one arc
      {1, 0, 1, 4, 2},  // legs 1 and 4: ratio 16, two arcs through the midpoint
      {0, 0, 1, 1, 2},  // a zero leg fails the ratio test
  };
  for (const Case& c : cases) {
    // The list needs its start vertex beforehand, since the first angle is written into back().
    std::vector<TexteVertex> list(1);
    AppendQuadraticAsArcs(list, 0, 0, c.kx, c.ky, c.ex, c.ey);
    ASSERT_EQ(list.size(), 1 + c.added);
    // Exact comparison is fine here: the end point is copied, not computed.
    EXPECT_EQ(list.back().x, c.ex);
    EXPECT_EQ(list.back().y, c.ey);
  }
  std::vector<TexteVertex> one(1);
  AppendQuadraticAsArcs(one, 0, 0, 1, 0, 1, 3);
  EXPECT_NEAR(one[0].angle, kPi / 2, 1e-12);  // the turn between the legs
  std::vector<TexteVertex> two(1);
  AppendQuadraticAsArcs(two, 0, 0, 1, 0, 1, 4);
  EXPECT_NEAR(two[1].x, 0.75, 1e-12);  // the curve's point at t = 1/2
  EXPECT_NEAR(two[1].y, 1.0, 1e-12);

  struct ArcCase {
    double angle;
    int result;
    // The chord runs from (0, 0) to (2, 0) in each case. A half turn gives radius 1 about (1, 0),
    // and its start is -pi or pi by the sign of the angle, the same point on the circle.
    double radius, start, cx, cy;
  } arcs[] = {{0, 0, 0, 0, 0, 0}, {kPi, 1, 1, -kPi, 1, 0}, {-kPi, 1, 1, kPi, 1, 0}, {kPi / 2, 1, std::sqrt(2.0), -3 * kPi / 4, 1, 1}};
  for (const ArcCase& c : arcs) {
    TexteVertex a, b, centre;
    a.angle = c.angle;
    b.x = 2;
    // Marker values show that a straight edge leaves the outputs untouched.
    centre.x = centre.y = 42;
    double r = -1, start = -1;
    EXPECT_EQ(GetArcInfo(&a, &b, &centre, &r, &start), c.result);
    if (!c.result) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(centre.x, 42);
      continue;
    }
    EXPECT_NEAR(r, c.radius, 1e-12);
    EXPECT_NEAR(start, c.start, 1e-12);
    EXPECT_NEAR(centre.x, c.cx, 1e-12);
    EXPECT_NEAR(centre.y, c.cy, 1e-12);
  }
  // -1.5 fits 16.16 exactly, so the round trip loses nothing, and being negative it tests the sign
  // handling.
  EXPECT_DOUBLE_EQ(glyphtrace::detail::DoubleFromFixed(glyphtrace::detail::FixedFromDouble(-1.5)), -1.5);
}

TEST(GlyphTrace, HostCommand) {
  FILE* f = popen(GLYPHTRACE_HOST " glyphs 8i 2>/dev/null", "r");
  ASSERT_NE(f, nullptr);
  char line[256];
  int contours = -1, headers = 0, vertices = 0, expected = 0;
  while (std::fgets(line, sizeof line, f)) {
    int i = 0, m = 0;
    // The two headings cannot be confused: the s of contours stops the pattern for a single
    // contour, and the reverse.
    if (std::sscanf(line, "contours %d", &contours) == 1) continue;
    if (std::sscanf(line, "contour %d %d", &i, &m) == 2) {
      ++headers;
      // Each heading announces its vertex count; the sum must equal the number of coordinate lines
      // found.
      expected += m;
      continue;
    }
    double x, y, a;
    if (std::sscanf(line, "%lf %lf %lf", &x, &y, &a) == 3) ++vertices;
  }
  // pclose returns the command's exit status, so a failing host shows up here even if its output
  // was complete.
  EXPECT_EQ(pclose(f), 0);
  EXPECT_EQ(contours, 5);  // 8 has three, i two
  EXPECT_EQ(headers, 5);
  EXPECT_EQ(vertices, expected);
}

TEST(GlyphTrace, LoadsByName) {
  void* h = dlopen("libGlyphTrace.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  // The mangled names fix the exported signatures; a changed parameter type would make the lookup
  // fail.
  EXPECT_NE(dlsym(h, "_Z10GetArcInfoPK11TexteVertexS1_PS_PdS3_"), nullptr);
  EXPECT_NE(dlsym(h, "_ZN12GlyphOutlineC1Ev"), nullptr);
  // The GDI function used inside must stay hidden from clients that load the library.
  EXPECT_EQ(dlsym(h, "_ZN3win16GetGlyphOutlineAEPNS_5HDC__EjjPNS_12GLYPHMETRICSEjPvPKNS_4MAT2E"), nullptr);
  dlclose(h);
}

}  // namespace
