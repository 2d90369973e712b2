// GetGlyphOutlineA over FreeType and fontconfig: the selected font's face
// name is matched through fontconfig, the glyph loaded unhinted, and its
// outline written as GDI's native records straight from the outline's
// points and tags. Faces stay open for the life of the process.
//
// The DC and its font are read directly (no dynamic_cast), so a shared
// library that carries its own copy of this layer can read a DC made by
// the host's copy.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Gdi.h"
#include "platform/win/detail/Objects.h"

namespace win {

namespace {

// GetGlyphOutlineA holds this from the face lookup to its return. The helpers' caches are plain
// maps, and a face's size and glyph slot change with every call, so the helpers rely on the
// caller's lock and take none themselves.
std::mutex g_fontMutex;

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

// The font file fontconfig picks for a face name, weight and slant.
std::string MatchFile(const std::string& face, int weight, bool italic) {
  // Keyed on the exact weight, so 400 and 500 get separate entries though both ask for a regular
  // face. The fallback path is cached too, so a font installed later is not seen for a key already
  // looked up.
  static std::map<std::string, std::string> cache;
  const std::string key = face + "|" + std::to_string(weight) + "|" + (italic ? "i" : "r");
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::string path;
  FcInit();
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.empty() ? "DejaVu Sans" : face.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  // fontconfig expects both substitutions, the configured rules and then the defaults, before
  // FcFontMatch.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
    FcChar8* file = nullptr;
    // The string belongs to the match, so it is copied into path before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  if (path.empty()) path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  cache[key] = path;
  return path;
}

FT_Face OpenFace(const std::string& path) {
  static std::map<std::string, FT_Face> faces;
  if (auto it = faces.find(path); it != faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), path.c_str(), 0, &face) != 0) face = nullptr;
  // A failed open is stored as null, so a bad file is tried once and later calls get the null
  // straight away.
  faces[path] = face;
  return face;
}

// Windows-1252's 0x80-0x9F; the rest of the byte range is Latin-1.
char32_t FromCp1252(unsigned b) {
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b;
}

// Null means the charset is not one of the four double-byte ones; ToUnicode then reads the code as
// Windows-1252.
const char* DbcsCodePage(int charset) {
  switch (charset) {
    case SHIFTJIS_CHARSET: return "CP932";
    case GB2312_CHARSET: return "CP936";
    case HANGUL_CHARSET: return "CP949";
    case CHINESEBIG5_CHARSET: return "CP950";
    default: return nullptr;
  }
}

// A double-byte code carries its lead byte in the upper eight bits: 0x82A0 becomes the bytes 82
// A0. A code that does not convert yields 0, and a code page iconv does not know passes the code
// through unchanged.
char32_t ToUnicode(UINT code, int charset) {
  const char* cp = DbcsCodePage(charset);
  if (!cp) return FromCp1252(code & 0xFF);
  unsigned char in[2];
  size_t inLen = 0;
  if (code > 0xFF) in[inLen++] = static_cast<unsigned char>(code >> 8);
  in[inLen++] = static_cast<unsigned char>(code & 0xFF);
  iconv_t cd = iconv_open("UTF-32LE", cp);
  if (cd == reinterpret_cast<iconv_t>(-1)) return code;
  unsigned char out[8] = {};
  char* ip = reinterpret_cast<char*>(in);
  char* op = reinterpret_cast<char*>(out);
  size_t outLen = sizeof out;
  const size_t rc = iconv(cd, &ip, &inLen, &op, &outLen);
  iconv_close(cd);
  // One UTF-32 character fills four of the eight bytes and leaves outLen at 4; more left over
  // means no whole character was written.
  if (rc == static_cast<size_t>(-1) || outLen > 4) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// The whole part is signed and the fraction adds upwards: -1.5 is value -2 with fract 0x8000.
double FromFixed(FIXED f) { return f.value + f.fract / 65536.0; }

POINTFX ToPointFx(double x, double y) {
  auto fixed = [](double v) {
    // The inverse of FromFixed: 2.25 becomes 147456, split into 2 and 0x4000. The shift rounds
    // negatives down, which matches the fraction that adds upwards. The whole part must fit in 16
    // signed bits.
    const auto i = static_cast<std::int32_t>(v * 65536.0);
    FIXED f;
    f.value = static_cast<std::int16_t>(i >> 16);
    f.fract = static_cast<WORD>(i & 0xFFFF);
    return f;
  };
  return {fixed(x), fixed(y)};
}

struct Pt {
  double x, y;
  int tag;  // FT_CURVE_TAG_ON, _CONIC or _CUBIC
};

void PutBytes(std::vector<unsigned char>& out, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  out.insert(out.end(), b, b + n);
}

// One contour's records: a start point, then runs of on-curve points as
// LINE records and runs of control points with their on-curve end as
// QSPLINE (CSPLINE for cubic) records, back to the start.
void WriteContour(const std::vector<Pt>& pts, std::vector<unsigned char>& out) {
  const size_t n = pts.size();
  if (n == 0) return;
  size_t s = 0;
  Pt start{};
  std::vector<Pt> seq;
  // In each case seq holds what follows the start and ends with an on-curve point at the start
  // itself. With the first point on the curve, i % n brings it round again: A B C gives start A
  // and seq B C A.
  if (pts[0].tag == FT_CURVE_TAG_ON) {
    start = pts[0];
    for (size_t i = 1; i <= n; ++i) seq.push_back(pts[i % n]);
  } else if (pts[n - 1].tag == FT_CURVE_TAG_ON) {
    start = pts[n - 1];
    for (size_t i = 0; i < n; ++i) seq.push_back(pts[i]);
  } else {
    // Starts off-curve with an off-curve predecessor: begin at their implied midpoint.
    start = {(pts[n - 1].x + pts[0].x) / 2, (pts[n - 1].y + pts[0].y) / 2, FT_CURVE_TAG_ON};
    for (size_t i = 0; i < n; ++i) seq.push_back(pts[i]);
    seq.push_back(start);
  }
  (void)s;
  // Kept as an offset, not a pointer, because later appends may move the buffer. The header goes
  // out with a length of 0, filled in at the end.
  const size_t headerAt = out.size();
  TTPOLYGONHEADER h{0, TT_POLYGON_TYPE, ToPointFx(start.x, start.y)};
  PutBytes(out, &h, sizeof h);
  // Each turn takes one whole run; the inner loops advance i.
  for (size_t i = 0; i < seq.size();) {
    WORD type;
    std::vector<POINTFX> run;
    if (seq[i].tag == FT_CURVE_TAG_ON) {
      type = TT_PRIM_LINE;
      while (i < seq.size() && seq[i].tag == FT_CURVE_TAG_ON) run.push_back(ToPointFx(seq[i].x, seq[i].y)), ++i;
    } else {
      type = seq[i].tag == FT_CURVE_TAG_CUBIC ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE;
      while (i < seq.size() && seq[i].tag != FT_CURVE_TAG_ON) run.push_back(ToPointFx(seq[i].x, seq[i].y)), ++i;
      // Two conic points and their end make one QSPLINE record of three points; the on-curve point
      // between the two controls stays implied. As seq ends on the curve, a control run always
      // finds its end.
      if (i < seq.size()) run.push_back(ToPointFx(seq[i].x, seq[i].y)), ++i;
    }
    const WORD count = static_cast<WORD>(run.size());
    PutBytes(out, &type, sizeof type);
    PutBytes(out, &count, sizeof count);
    PutBytes(out, run.data(), run.size() * sizeof(POINTFX));
  }
  // The length covers the header and all its curve records, so a reader adds it to reach the next
  // contour. A triangle takes 16 bytes of header, 4 of type and count and 24 of points: 44.
  const DWORD cb = static_cast<DWORD>(out.size() - headerAt);
  std::memcpy(out.data() + headerAt, &cb, sizeof cb);
}

}  // namespace

int GetTextCharset(HDC dc) {
  auto* d = static_cast<detail::DCObject*>(dc);
  return d && d->font ? d->font->log.lfCharSet : ANSI_CHARSET;
}

// Meant to be called twice: with no buffer it returns the bytes needed, then with one it fills it.
// Metrics requests and blank glyphs return 0, failures GDI_ERROR.
DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer, const MAT2* mat) {
  if (format != GGO_NATIVE && format != GGO_METRICS) return GDI_ERROR;
  auto* d = static_cast<detail::DCObject*>(dc);
  LOGFONT lf;
  if (d && d->font) {
    lf = d->font->log;
  } else {
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
  }
  std::lock_guard<std::mutex> lock(g_fontMutex);
  FT_Face face = OpenFace(MatchFile(lf.lfFaceName, lf.lfWeight, lf.lfItalic != 0));
  if (!face) return GDI_ERROR;
  // A negative height is the em size itself, so -13 gives 13 pixels; zero takes 13 as the default.
  double em = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight == 0 ? 13.0 : lf.lfHeight;
  if (lf.lfHeight > 0) {
    // A positive height is the cell: ascent plus descent.
    double cell = face->ascender - face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent + os2->usWinDescent > 0)
      cell = os2->usWinAscent + os2->usWinDescent;
    // Scales the cell to the em: height 20 with 2048 units per em and a cell of 2400 gives about
    // 17.07.
    if (cell > 0) em = lf.lfHeight * face->units_per_EM / cell;
  }
  // At 72 dpi a point is a pixel, so the em in 1/64 units sets the pixel size directly.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0) return GDI_ERROR;
  const FT_UInt index = FT_Get_Char_Index(face, ToUnicode(ch, lf.lfCharSet));
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return GDI_ERROR;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return GDI_ERROR;
  const FT_Outline& o = slot->outline;
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  if (mat) {
    m11 = FromFixed(mat->eM11);
    m12 = FromFixed(mat->eM12);
    m21 = FromFixed(mat->eM21);
    m22 = FromFixed(mat->eM22);
  }
  // Filled before the format is looked at, so a native request, even one that only asks for the
  // size, gets its metrics as well.
  if (gm) {
    FT_BBox box;
    FT_Outline_Get_CBox(&o, &box);
    *gm = GLYPHMETRICS();
    if (o.n_contours > 0) {
      // The box is in 1/64 pixel and widens outwards to whole pixels: from -0.5 to 8.5 becomes -1
      // to 9, a width of 10 with the origin at -1.
      gm->gmBlackBoxX = static_cast<UINT>(std::ceil(box.xMax / 64.0) - std::floor(box.xMin / 64.0));
      gm->gmBlackBoxY = static_cast<UINT>(std::ceil(box.yMax / 64.0) - std::floor(box.yMin / 64.0));
      gm->gmptGlyphOrigin.x = static_cast<LONG>(std::floor(box.xMin / 64.0));
      gm->gmptGlyphOrigin.y = static_cast<LONG>(std::ceil(box.yMax / 64.0));
    } else {
      gm->gmBlackBoxX = gm->gmBlackBoxY = 1;
    }
    // The advance is the vector (advance, 0) put through the matrix, which is why only m11 and m12
    // take part.
    gm->gmCellIncX = static_cast<std::int16_t>(std::lround(slot->advance.x / 64.0 * m11));
    gm->gmCellIncY = static_cast<std::int16_t>(std::lround(slot->advance.x / 64.0 * m12));
  }
  if (format == GGO_METRICS) return 0;
  std::vector<unsigned char> bytes;
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    std::vector<Pt> pts;
    // contours[c] is the index of the contour's last point, inclusive: ends of 3 and 7 mean points
    // 0-3 and 4-7.
    for (int i = first; i <= o.contours[c]; ++i) {
      const double x = o.points[i].x / 64.0, y = o.points[i].y / 64.0;
      pts.push_back({x * m11 + y * m21, x * m12 + y * m22, FT_CURVE_TAG(o.tags[i])});
    }
    first = o.contours[c] + 1;
    WriteContour(pts, bytes);
  }
  if (bytes.empty()) return 0;  // a blank glyph
  if (size == 0 || !buffer) return static_cast<DWORD>(bytes.size());
  // All or nothing: a buffer that is too short is left untouched.
  if (size < bytes.size()) return GDI_ERROR;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<DWORD>(bytes.size());
}

}  // namespace win
