/*
 * Reads one dimension from a binary stream and draws it on a screen or writes it as DXF. Read
 * fills the fields, and DrawOrWrite then picks a drawing method by dimType. The three linear kinds
 * meet in DrawLinear, which gets twelve construction points from one of the Points methods, draws
 * them directly on a screen, or opens a gap for the text and passes them to WriteLinear. For DXF,
 * WriteBlock wraps that drawing in a named block and WriteDimension writes the entity that refers
 * to it, so both need the same position.
 */
#include "exchange/outwriter/DimRecord.h"

#include <cmath>
#include <cstring>

#include "exchange/outwriter/DimList.h"
#include "exchange/outwriter/DimPrimitives.h"
#include "lib/geometry/Vector2d.h"
#include "platform/core/Crt.h"

namespace outwriter {
namespace {

bool Put(std::FILE* f, const char* line) { return std::fputs(line, f) >= 0 && std::fputs("\r\n", f) >= 0; }

bool ReadBytes(std::FILE* f, unsigned char* b, std::size_t n) { return std::fread(b, 1, n, f) == n; }

// Puts the bytes together from the lowest up, whatever the byte order of the host. They are
// widened to unsigned first, as shifting a high byte into the sign bit of an int would overflow.
std::int32_t I32(const unsigned char* b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                     static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

float F32(const unsigned char* b) {
    const std::uint32_t u = static_cast<std::uint32_t>(I32(b));
    float f;
    // Copies the bits rather than casting the pointer, which would break the aliasing rules.
    std::memcpy(&f, &u, 4);
    return f;
}

bool ReadFloat(std::FILE* f, double scale, double* out) {
    unsigned char b[4];
    if (!ReadBytes(f, b, 4)) return false;
    const float v = F32(b);
    // Infinities and NaN count as a failed read, so they do not reach the geometry; *out is left
    // as it was.
    if (!std::isfinite(v)) return false;
    *out = static_cast<double>(v) * scale;
    return true;
}

bool ReadPoint(std::FILE* f, double scale, Point2d* p) {
    double x = 0, y = 0;
    // p is set only when both coordinates were read, although the stream may have moved on by
    // then.
    if (!ReadFloat(f, scale, &x) || !ReadFloat(f, scale, &y)) return false;
    *p = Point2d(x, y);
    return true;
}

Point2d Add(const Point2d& p, double dx, double dy) { return Point2d(p.x() + dx, p.y() + dy); }

}  // namespace

// Makes a text fit one DXF value line. Each line break character becomes a space, since a real
// break would shift all code and value pairs after it; "A\r\nB" gets two spaces. In the note kinds
// an ampersand gets a space before it, so "A&B" becomes "A &B".
std::string DimDxfText(const std::string& text, int dimType) {
    const bool note = dimType == 7 || dimType == 9 || (dimType >= 15 && dimType <= 17);
    std::string out;
    for (char c : text) {
        if (c == '\r' || c == '\n') c = ' ';
        if (c == '&' && note) out += ' ';
        out += c;
    }
    return out;
}

// Reads a fixed head of 37 bytes and then the points that the kind needs. Returns -1 on failure,
// the text count for the note kinds and 0 for the others. A failure in the head leaves the record
// untouched, but a later one leaves it partly overwritten, so a record that gave -1 must not be
// used.
int DimRecord::Read(std::FILE* f, int toMillimetre) {
    unsigned char b[37];
    if (!f || !ReadBytes(f, b, sizeof b)) return -1;
    const int type = I32(b);
    std::int8_t flags = static_cast<std::int8_t>(b[36]);
    // Kind 4 stores any non-zero flag as 1; the next line then moves kinds 4 to 6 up by one. A
    // stored 7 becomes 2 for kind 4 and 8 for kind 5.
    if (type == 4) flags = flags != 0 ? 1 : 0;
    if (type >= 4 && type <= 6) flags = static_cast<std::int8_t>(flags + 1);
    // Inches to millimetres; all lengths below are scaled by k, but the flags and the text count
    // are not.
    const double k = toMillimetre ? 25.4 : 1.0;
    const float rawX = F32(b + 24), rawY = F32(b + 28), rawDist = F32(b + 32);
    // Checked before the first field is assigned.
    for (const float v : {F32(b + 16), F32(b + 20), rawX, rawY, rawDist})
        if (!std::isfinite(v)) return -1;
    dimType = type;
    // Clears what an earlier Read may have left, since most kinds do not load all the points.
    p1 = p2 = p3 = textPt = Point2d(0, 0);
    radius = 0;
    indexToTextList = 0;
    textPt = Point2d(rawX * k, rawY * k);
    gapSize = F32(b + 16) * k;
    textHeight = F32(b + 20) * k;
    dimDist = rawDist * k;
    dimFlags = flags;
    bool ok = true;
    // The number of points read has to match the kind exactly, or whatever follows in the stream
    // is read from the wrong place.
    switch (type) {
    case 1: case 2: case 3: case 5: case 6: ok = ReadPoint(f, k, &p1) && ReadPoint(f, k, &p2); break;
    case 4: ok = ReadPoint(f, k, &p1) && ReadPoint(f, k, &p2) && ReadPoint(f, k, &p3); break;
    case 7: case 10: case 11: case 12: ok = ReadPoint(f, k, &p1); break;
    case 9: case 15: case 16: case 17: break;
    case 13: case 14: ok = ReadFloat(f, k, &radius) && ReadPoint(f, k, &p1); break;
    default: return -1;
    }
    if (!ok) return -1;
    if (type == 11) {
        // The threshold is tested on the stored value, so it does not depend on the unit chosen.
        // Below it the text point stays as stored.
        if (std::fabs(rawX) <= 0.0001) {
            dimDist = 0;
        } else {
            // The ordinate kinds hold their three numbers in another order. For kind 11, a stored
            // x = 2, y = 3 and distance = 5 with k = 1 give the text point (2, 5), dimDist 3 and
            // flag 1, as x and y have the same sign.
            textPt = Point2d(rawX * k, rawDist * k);
            dimDist = rawY * k;
            dimFlags = rawX / rawY <= 0 ? 2 : 1;
        }
    } else if (type == 12) {
        if (std::fabs(rawY) <= 0.0001) {
            dimDist = 0;
        } else {
            // Kind 12 swaps the axes: the same 2, 3 and 5 give the text point (5, 3) and dimDist
            // 2.
            textPt = Point2d(rawDist * k, rawY * k);
            dimDist = rawX * k;
            dimFlags = rawX / rawY <= 0 ? 2 : 1;
        }
    }
    const int texts = I32(b + 8);
    if (type == 7 || type == 9 || (type >= 15 && type <= 17)) return texts < 0 ? -1 : texts;
    return 0;
}

// Fills the layout that all linear kinds share: P[0]-P[1] and P[2]-P[3] are the witness lines,
// P[4]-P[5] and P[6]-P[7] the two parts of the dimension line, P[8] and P[9] the barbs at P[4],
// and P[10] and P[11] those at P[6]. With height 5, p1 = (0, 0), p2 = (20, 0) and text at (10, 8),
// the first witness line runs from (0, 1) to (0, 9) and the dimension line from x = 0 and x = 20
// to the text.
void DimRecord::HorizontalPoints(Point2d P[12]) const {
    const double h = textHeight, a = h / 5, c = 0.6 * h;
    const Point2d& t = textPt;
    // The witness lines start a short way off the measured point and pass the dimension line by as
    // much. The side is taken from p1 and used for p2 too.
    const double s = p1.y() < t.y() ? a : -a;
    P[0] = Point2d(p1.x(), p1.y() + s);
    P[1] = Point2d(p1.x(), t.y() + s);
    P[2] = Point2d(p2.x(), p2.y() + s);
    P[3] = Point2d(p2.x(), t.y() + s);
    // Sorting makes P[4] the left end whichever point was given first; P[0] to P[3] keep the order
    // of p1 and p2.
    const double lo = std::min(p1.x(), p2.x()), hi = std::max(p1.x(), p2.x());
    P[4] = Point2d(lo, t.y());
    P[6] = Point2d(hi, t.y());
    // A text exactly on a witness line counts as between them.
    if (lo <= t.x() && t.x() <= hi) {
        P[5] = t;
        P[7] = t;
        P[8] = Add(P[4], c * 0.9659, c * 0.2588);
        P[9] = Add(P[4], c * 0.9659, -c * 0.2588);
        P[10] = Add(P[6], -c * 0.9659, c * 0.2588);
        P[11] = Add(P[6], -c * 0.9659, -c * 0.2588);
    } else {
        // With the text outside, stubs of 1.8 text heights run outward and the barbs move to the
        // outer side, so the arrows point inward.
        P[5] = Add(P[4], -9 * a, 0);
        P[7] = Add(P[6], 9 * a, 0);
        P[8] = Add(P[4], -c * 0.9659, c * 0.2588);
        P[9] = Add(P[4], -c * 0.9659, -c * 0.2588);
        P[10] = Add(P[6], c * 0.9659, c * 0.2588);
        P[11] = Add(P[6], c * 0.9659, -c * 0.2588);
    }
}

// The construction of HorizontalPoints with x and y exchanged; P[4] is the lower end and P[6] the
// upper.
void DimRecord::VerticalPoints(Point2d P[12]) const {
    const double h = textHeight, a = h / 5, c = 0.6 * h;
    const Point2d& t = textPt;
    const double s = p1.x() < t.x() ? a : -a;
    P[0] = Point2d(p1.x() + s, p1.y());
    P[1] = Point2d(t.x() + s, p1.y());
    P[2] = Point2d(p2.x() + s, p2.y());
    P[3] = Point2d(t.x() + s, p2.y());
    const double lo = std::min(p1.y(), p2.y()), hi = std::max(p1.y(), p2.y());
    P[4] = Point2d(t.x(), lo);
    P[6] = Point2d(t.x(), hi);
    if (lo <= t.y() && t.y() <= hi) {
        P[5] = t;
        P[7] = t;
        P[8] = Add(P[4], c * 0.2588, c * 0.9659);
        P[9] = Add(P[4], -c * 0.2588, c * 0.9659);
        P[10] = Add(P[6], -c * 0.2588, -c * 0.9659);
        P[11] = Add(P[6], c * 0.2588, -c * 0.9659);
    } else {
        P[5] = Add(P[4], 0, -9 * a);
        P[7] = Add(P[6], 0, 9 * a);
        P[8] = Add(P[4], c * 0.2588, -c * 0.9659);
        P[9] = Add(P[4], -c * 0.2588, -c * 0.9659);
        P[10] = Add(P[6], c * 0.2588, c * 0.9659);
        P[11] = Add(P[6], -c * 0.2588, c * 0.9659);
    }
}

bool DimRecord::AlignedPoints(Point2d P[12]) const {
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    const double len = std::hypot(dx, dy);
    // Coincident points have no direction; P is left unset, so the caller must stop on false.
    if (!(len > 0)) return false;
    const Vector2d d(dx / len, dy / len);
    // Into the frame at p1 along the segment, the horizontal construction
    // there, and back.
    auto toLocal = [&](const Point2d& p) {
        const double x = p.x() - p1.x(), y = p.y() - p1.y();
        return Point2d(x * d.x() + y * d.y(), -x * d.y() + y * d.x());
    };
    // The copy carries the text height over. Its p2 lies at (len, 0) with len > 0, so P[4] belongs
    // to p1 and P[6] to p2.
    DimRecord local = *this;
    local.p1 = Point2d(0, 0);
    local.p2 = Point2d(len, 0);
    local.textPt = toLocal(textPt);
    Point2d q[12];
    local.HorizontalPoints(q);
    for (int i = 0; i < 12; ++i) P[i] = DimFrameToWorld(p1, d, q[i]);
    return true;
}

// Serves kinds 1, 2 and 3. A screen takes precedence: the file is written only when screen is
// null. Returns 0 with neither, or when an aligned dimension has no length.
int DimRecord::DrawLinear(DimScreen* screen, std::FILE* file) const {
    const double h = textHeight;
    double value = 0;
    Point2d P[12];
    if (dimType == 1) {
        value = std::fabs(p2.x() - p1.x());
        HorizontalPoints(P);
    } else if (dimType == 2) {
        value = std::fabs(p2.y() - p1.y());
        VerticalPoints(P);
    } else {
        value = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
        if (!AlignedPoints(P)) return 0;
    }
    const std::string screenText = plat::FormatC("%6.3f", value);
    // The padding of the format counts as text: 5 becomes " 5.000", six characters, and gives w =
    // 4h. This width also sizes the gap in the file.
    const double w = DimTextWidth(screenText, h);
    if (screen) {
        for (int i = 0; i < 8; i += 2) screen->Line(P[i], P[i + 1]);
        screen->Line(P[4], P[8]);
        screen->Line(P[4], P[9]);
        screen->Line(P[6], P[10]);
        screen->Line(P[6], P[11]);
        screen->Text(screenText, 1.0, h, Point2d(textPt.x() - w, textPt.y() - h / 2), 0.0);
        return 1;
    }
    if (!file) return 0;
    // The gap for the text, kept clear of the dimension line in DXF. A part
    // is never turned round: one the gap takes whole is left out.
    bool keep5 = true, keep7 = true;
    const Point2d& t = textPt;
    // Along the dimension line's own axis: u the coordinate, g half the gap.
    auto gap = [&](double lo, double hi, double tu, double g, double* u5, double* u7, double u4, double u6) {
        if (lo <= tu && tu <= hi) {
            *u5 = tu - g;
            *u7 = tu + g;
            keep5 = *u5 > u4;
            keep7 = *u7 < u6;
        } else if (tu < lo) {
            // The left stub runs from u4 down to *u5; the text covers
            // [tu - g, tu + g].
            if (tu + g > *u5) *u5 = tu + g;
            keep5 = *u5 < u4;
        } else {
            // The right stub runs outward from u6, so the text can only pull its outer end in.
            if (tu - g < *u7) *u7 = tu - g;
            keep7 = *u7 > u6;
        }
    };
    if (dimType == 1) {
        double u5 = P[5].x(), u7 = P[7].x();
        gap(P[4].x(), P[6].x(), t.x(), w / 2, &u5, &u7, P[4].x(), P[6].x());
        P[5] = Point2d(u5, P[5].y());
        P[7] = Point2d(u7, P[7].y());
    } else if (dimType == 2) {
        double u5 = P[5].y(), u7 = P[7].y();
        // The text stays horizontal across a vertical line, so its height and not its width sets
        // the gap.
        gap(P[4].y(), P[6].y(), t.y(), h, &u5, &u7, P[4].y(), P[6].y());
        P[5] = Point2d(P[5].x(), u5);
        P[7] = Point2d(P[7].x(), u7);
    } else {
        // In the frame of the segment: the inside parts lose 2h at the text,
        // an outside stub only what the text covers.
        const double len = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
        // len is above zero here, because AlignedPoints returned true.
        const Vector2d d((p2.x() - p1.x()) / len, (p2.y() - p1.y()) / len);
        auto along = [&](const Point2d& p) { return (p.x() - p1.x()) * d.x() + (p.y() - p1.y()) * d.y(); };
        const double u4 = along(P[4]), u6 = along(P[6]), tu = along(t);
        double u5 = along(P[5]), u7 = along(P[7]);
        if (0 <= tu && tu <= len) {
            u5 = tu - 2 * h;
            u7 = tu + 2 * h;
            keep5 = u5 > u4;
            keep7 = u7 < u6;
        } else {
            gap(0, len, tu, w / 2, &u5, &u7, u4, u6);
        }
        // Measured from P[4] and P[6], not from p1, so that the parts stay on the dimension line
        // and not on the measured segment.
        P[5] = Point2d(P[4].x() + (u5 - u4) * d.x(), P[4].y() + (u5 - u4) * d.y());
        P[7] = Point2d(P[6].x() + (u7 - u6) * d.x(), P[6].y() + (u7 - u6) * d.y());
    }
    // A part the gap takes whole collapses onto its start and is not written.
    if (!keep5) P[5] = P[4];
    if (!keep7) P[7] = P[6];
    return WriteLinear(file, P, static_cast<float>(value));
}

int DimRecord::WriteLinear(std::FILE* file, const Point2d P[12], float value) const {
    if (!file) return 0;
    // An exact comparison is enough, as a dropped part had its end assigned from its start.
    const auto same = [](const Point2d& a, const Point2d& b) { return a.x() == b.x() && a.y() == b.y(); };
    if (!DxfWriteSegment(file, P[0], P[1]) || !DxfWriteSegment(file, P[2], P[3])) return 0;
    if (!same(P[4], P[5]) && !DxfWriteSegment(file, P[4], P[5])) return 0;
    if (!same(P[6], P[7]) && !DxfWriteSegment(file, P[6], P[7])) return 0;
    if (!DxfWriteSolid(file)) return 0;
    // The two barbs and then the tip twice, so the SOLID fills a triangle.
    DxfWritePointPair(file, P[8], P[9], 10, 11);
    DxfWritePointPair(file, P[4], P[4], 12, 13);
    if (!DxfWriteSolid(file)) return 0;
    DxfWritePointPair(file, P[10], P[11], 10, 11);
    DxfWritePointPair(file, P[6], P[6], 12, 13);
    // The file text has four decimals against three on the screen, so its width is worked out
    // again for the insertion point.
    const std::string text = plat::FormatC("%.*f", 4, static_cast<double>(value));
    const double w = DimTextWidth(text, textHeight);
    return DxfWriteText(file, *this, Point2d(textPt.x() - w, textPt.y() - textHeight / 2), textPt, text);
}

// DrawLinear, DrawAngleToAxis, DrawOrdinate and DrawRadial each serve several kinds. DrawLinear
// goes by dimType and not by the name it was called through, so calling DrawVertical on a record
// of kind 1 still draws a horizontal dimension.
int DimRecord::DrawHorizontal(DimScreen* screen, std::FILE* file) const { return DrawLinear(screen, file); }
int DimRecord::DrawVertical(DimScreen* screen, std::FILE* file) const { return DrawLinear(screen, file); }
int DimRecord::DrawAligned(DimScreen* screen, std::FILE* file) const { return DrawLinear(screen, file); }
int DimRecord::DrawAngleToHorizontal(DimScreen* screen, std::FILE* file) const {
    return DrawAngleToAxis(screen, file);
}
int DimRecord::DrawAngleToVertical(DimScreen* screen, std::FILE* file) const {
    return DrawAngleToAxis(screen, file);
}
int DimRecord::DrawOrdinateX(DimScreen* screen, std::FILE* file) const { return DrawOrdinate(screen, file); }
int DimRecord::DrawOrdinateY(DimScreen* screen, std::FILE* file) const { return DrawOrdinate(screen, file); }
int DimRecord::DrawRadius(DimScreen* screen, std::FILE* file) const { return DrawRadial(screen, file); }
int DimRecord::DrawDiameter(DimScreen* screen, std::FILE* file) const { return DrawRadial(screen, file); }

// Accepts the same kinds as Read, so a new kind has to be added in both. texts reaches only the
// leader note and the free texts.
int DimRecord::DrawOrWrite(DimScreen* screen, std::FILE* file, const DimTextList* texts) const {
    switch (dimType) {
    case 1: return DrawHorizontal(screen, file);
    case 2: return DrawVertical(screen, file);
    case 3: return DrawAligned(screen, file);
    case 4: return DrawAngular(screen, file);
    case 5: return DrawAngleToHorizontal(screen, file);
    case 6: return DrawAngleToVertical(screen, file);
    case 7: return DrawLeaderNote(screen, file, texts);
    case 9: case 15: case 16: case 17: return DrawFreeText(screen, file, texts);
    case 10: return DrawDatum(screen, file);
    case 11: return DrawOrdinateX(screen, file);
    case 12: return DrawOrdinateY(screen, file);
    case 13: return DrawRadius(screen, file);
    case 14: return DrawDiameter(screen, file);
    default: return 0;
    }
}

// Maps the kind to the DXF dimension type. Horizontal and vertical, like the note kinds, fall to
// 0, the linear type.
int DimRecord::DxfDimensionType() const {
    switch (dimType) {
    case 3: return 1;
    case 4: case 5: case 6: return 2;
    case 10: case 11: case 12: return 6;
    case 13: return 4;
    case 14: return 3;
    default: return 0;
    }
}

int DimRecord::WriteBlock(std::FILE* f, int position, const DimTextList* texts) const {
    // Positions count from 1 and block names from 0, so position 1 gives *D0. WriteDimension
    // builds the name the same way, and the two must stay alike or the entity refers to a block
    // that does not exist.
    const std::string name = plat::FormatC("*D%d", position - 1);
    if (!(Put(f, "  0") && Put(f, "BLOCK") && Put(f, "  8") && Put(f, "0") && Put(f, "  2") && Put(f, name.c_str()) &&
          Put(f, " 70") && Put(f, "    65") && Put(f, " 10") && Put(f, "0.0") && Put(f, " 20") && Put(f, "0.0") &&
          Put(f, " 30") && Put(f, "0.0") && Put(f, "  3") && Put(f, name.c_str())))
        return 0;
    // The result is not used: a record that draws nothing still gets its ENDBLK, which keeps the
    // block closed.
    DrawOrWrite(nullptr, f, texts);
    return Put(f, "  0") && Put(f, "ENDBLK") && Put(f, "  8") && Put(f, "0") ? 1 : 0;
}

int DimRecord::WriteDimension(std::FILE* f, int position) const {
    const std::string name = plat::FormatC("*D%d", position - 1);
    if (!(Put(f, "  0") && Put(f, "DIMENSION") && Put(f, "  8") && Put(f, "0") && Put(f, "  2") &&
          Put(f, name.c_str()) && Put(f, "  3") && Put(f, "STANDARD")))
        return 0;
    DxfWritePointPair(f, p1, textPt, 10, 11);
    // In DXF, the added 32 says that the block belongs to this dimension alone. An aligned
    // dimension writes 1 + 32 = 33.
    return Put(f, " 70") && Put(f, plat::FormatC("%6d", DxfDimensionType() + 32).c_str()) ? 1 : 0;
}

}  // namespace outwriter
