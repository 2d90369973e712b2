// The kinds with a text on a leader or alone: leader notes (7), free texts
// (9, 15, 16, 17), radius (13) and diameter (14); and the datum origin (10)
// with the ordinate dimensions (11, 12) that measure from it.
#include <cmath>
#include <vector>

#include "exchange/outwriter/DimList.h"
#include "exchange/outwriter/DimPrimitives.h"
#include "exchange/outwriter/DimRecord.h"
#include "lib/geometry/Box2d.h"
#include "lib/geometry/Vector2d.h"
#include "platform/core/Crt.h"

namespace outwriter {
namespace {

constexpr double kPi = 3.141592653589793;
// Shared by all records: DrawDatum and SetDatumOrigin set it and DrawOrdinate reads it, so a datum
// must be drawn or set before the ordinates that measure from it.
Point2d g_datumOrigin(0, 0);

Point2d Sub(const Point2d& a, double x, double y) { return Point2d(a.x() - x, a.y() - y); }
Vector2d Diff(const Point2d& a, const Point2d& b) { return Vector2d(a.x() - b.x(), a.y() - b.y()); }
Point2d Plus(const Point2d& p, const Vector2d& v) { return Point2d(p.x() + v.x(), p.y() + v.y()); }
Vector2d Scaled(const Vector2d& v, double k) { return Vector2d(v.x() * k, v.y() * k); }
// A vector given a new length; a negative one turns it round.
Vector2d WithLength(const Vector2d& v, double length) {
    const double l = std::hypot(v.x(), v.y());
    // A vector of no length has no direction and comes back unchanged, which also avoids dividing
    // by zero.
    return l > 0 ? Scaled(v, length / l) : v;
}
Vector2d Unit(const Vector2d& v) { return WithLength(v, 1.0); }

// The text of a note kind, at most 83 bytes, cut on a character boundary.
std::string NoteText(const DimRecord& r, const DimTextList* texts) {
    // Stays empty when there is no list or no text of that number, and the note is then drawn with
    // an empty text.
    std::string t;
    if (texts) texts->GetText(r.indexToTextList, &t);
    if (t.size() > 83) {
        // The list keeps up to 99 bytes, so a stored text can still be too long here.
        std::size_t end = 83;
        while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end;
        t.resize(end);
    }
    return t;
}

// One line on the screen or in DXF.
bool Line(DimScreen* w, std::FILE* f, const Point2d& p, const Point2d& q) {
    // The screen wins when both targets are given; f is used only without w.
    if (w) {
        w->Line(p, q);
        return true;
    }
    return DxfWriteSegment(f, p, q) != 0;
}

bool Arrow(DimScreen* w, std::FILE* f, const Point2d& tip, double size, const Vector2d& dir) {
    if (w) {
        w->Arrow(tip, size, dir);
        return true;
    }
    if (!DxfWriteSolid(f)) return false;
    DxfWriteArrow(f, tip, size, dir);
    return true;
}

bool Text(DimScreen* w, std::FILE* f, const DimRecord& r, const std::string& text, const Point2d& first,
          double angle) {
    if (w) {
        w->Text(text, 1.0, r.textHeight, first, angle);
        return true;
    }
    return DxfWriteText(f, r, first, r.textPt, text) != 0;
}

Box2d TextBox(const Point2d& t, double h) {
    // The space kept free of lines round the text point, sized from the text height and not from
    // the text's width: height 15 gives 8 to the left, 11 to the right and 10.5 up and down.
    const double a = h / 5, k = 8 * h / 15, b = 7 * h / 10;
    Box2d box;
    box.Set(Point2d(t.x() - k, t.y() - b), Point2d(t.x() + k + a, t.y() + b));
    return box;
}

}  // namespace

void DimRecord::SetDatumOrigin(const Point2d& p) { g_datumOrigin = p; }
Point2d DimRecord::DatumOrigin() { return g_datumOrigin; }

// Gives the arrow tip, the shoulder level with the text, and the end beside the text on the side
// facing the shoulder. With height 15, the text at (100, 50) and dimDist 30 they are p1, (130, 50)
// and (111, 50); with dimDist -30 the last two are (70, 50) and (92, 50).
void DimRecord::LeaderPoints(Point2d q[3]) const {
    const double h = textHeight;
    const Point2d& t = textPt;
    q[0] = p1;
    q[1] = Point2d(t.x() + dimDist, t.y());
    q[2] = t.x() <= q[1].x() ? Point2d(t.x() + 11 * h / 15, t.y()) : Point2d(t.x() - 8 * h / 15, t.y());
}

int DimRecord::DrawLeaderNote(DimScreen* w, std::FILE* f, const DimTextList* texts) const {
    const double h = textHeight;
    const std::string text = NoteText(*this, texts);
    const double tw = DimTextWidth(text, h);
    Point2d q[3];
    LeaderPoints(q);
    const Vector2d d = Diff(q[1], q[0]);
    // With the shoulder on the tip the arrow would have no direction.
    if (d.IsZero()) return 0;
    const Vector2d back = Unit(Scaled(d, -1));
    if (f && !w) {
        // In DXF a leader without a shoulder runs straight at the text and stops two text heights
        // short; q[2] then falls on q[1]. With a shoulder, its last stretch is shortened by half
        // the text width instead.
        if (std::fabs(dimDist) < 0.0001) {
            q[1] = Plus(q[0], WithLength(d, std::hypot(d.x(), d.y()) - 2 * h));
            q[2] = q[1];
        } else {
            const Vector2d u = Diff(q[2], q[1]);
            q[2] = Plus(q[1], WithLength(u, std::hypot(u.x(), u.y()) - tw / 2));
        }
    }
    if (!Line(w, f, q[1], q[2]) || !Line(w, f, q[0], q[1])) return 0;
    if (!Arrow(w, f, p1, 0.6 * h, back)) return 0;
    return Text(w, f, *this, text, Sub(textPt, tw, h / 2), 0.0) ? 1 : 0;
}

int DimRecord::DrawFreeText(DimScreen* w, std::FILE* f, const DimTextList* texts) const {
    const double h = textHeight;
    const std::string text = NoteText(*this, texts);
    const double tw = DimTextWidth(text, h);
    double angle = 0;
    // The step from the text's first point to textPt, for level text. The cases below turn it with
    // the text: a quarter turn makes (tw, h/2) into (-h/2, tw).
    Point2d o(tw, h / 2);
    switch (dimType) {
    case 15:
        angle = kPi / 2;
        o = Point2d(-h / 2, tw);
        break;
    case 16:
        angle = kPi;
        o = Point2d(-tw, -h / 2);
        break;
    case 17:
        angle = 3 * kPi / 2;
        o = Point2d(h / 2, -tw);
        break;
    default: break;
    }
    return Text(w, f, *this, text, Sub(textPt, o.x(), o.y()), angle) ? 1 : 0;
}

// Draws the line from the circle to the text in parts, leaving out what the text box would cover,
// then the arrows and the text. A circle too small for arrows inside it gets one from outside.
int DimRecord::DrawRadial(DimScreen* w, std::FILE* f) const {
    const bool diameter = dimType == 14;
    const double h = textHeight;
    const std::string text = plat::FormatC("%6.3f", diameter ? 2 * radius : radius) + (diameter ? " DIA" : " RAD");
    const double tw = DimTextWidth(text, h);
    const Box2d box = TextBox(textPt, h);
    // Large means a diameter of at least 1.35 text heights: at height 10, radius 7 gives 1.4 and
    // is large, radius 6 gives 1.2 and is not.
    const bool large = !(2 * radius / h < 1.35);
    const Point2d c = p1;
    Point2d q[3];
    LeaderPoints(q);
    Point2d g = q[1], v = q[2];
    const Vector2d toShoulder = Diff(g, c);
    if (toShoulder.IsZero()) return 0;
    const Vector2d e = Unit(toShoulder);
    // N is the point of the circle facing the shoulder and F the one opposite. Both use the
    // direction found before g is shortened for DXF.
    const Point2d N = Plus(c, Scaled(e, radius));
    const Point2d F = Plus(c, Scaled(e, -radius));
    if (f && !w) {
        if (std::fabs(dimDist) < 0.0001) {
            g = Plus(c, WithLength(toShoulder, std::hypot(toShoulder.x(), toShoulder.y()) - 2 * h));
            v = g;
        } else {
            const Vector2d u = Diff(v, g);
            v = Plus(g, WithLength(u, std::hypot(u.x(), u.y()) - tw / 2));
        }
    }
    // The radius kind stops at a failed line; the diameter kind goes on.
    auto line = [&](const Point2d& a, const Point2d& b) { return Line(w, f, a, b) || diameter; };
    if (!box.ContainsPoint(g) && !line(g, v)) return 0;
    if (large) {
        if (!box.ContainsPoint(c)) {
            // The clipping works on a copy, because g is needed unclipped for the distance and the
            // line further down.
            Point2d end = g;
            DimClipToBox(c, end, box);
            if (!line(c, end)) return 0;
            if (diameter && !line(c, F)) return 0;
        } else if (diameter) {
            // The text covers the centre, so the diameter's far half is clipped from F's side.
            Point2d c2 = c;
            DimClipToBox(F, c2, box);
            if (!line(c2, F)) return 0;
        }
    }
    const double gc = std::hypot(g.x() - c.x(), g.y() - c.y());
    // Needed when the shoulder lies within the circle and the line so far stops short of N, or
    // when the circle is small and nothing has been drawn from the centre.
    if ((gc < radius && !box.ContainsPoint(N)) || !large) {
        Point2d end = g;
        DimClipToBox(N, end, box);
        if (!line(N, end)) return 0;
    }
    // In a large circle the arrow points outwards from within; at a small one it points inwards
    // from outside.
    if (!box.ContainsPoint(N) && !Arrow(w, f, N, 0.6 * h, large ? e : Scaled(e, -1))) return 0;
    if (diameter && large && !Arrow(w, f, F, 0.6 * h, Scaled(e, -1))) return 0;
    return Text(w, f, *this, text, Sub(textPt, tw, h / 2), 0.0) ? 1 : 0;
}

int DimRecord::DrawDatum(DimScreen* w, std::FILE* f) const {
    // From here on, ordinates drawn later measure from this point.
    g_datumOrigin = p1;
    const double h = textHeight, a = h / 5, k = 8 * h / 15, b = 7 * h / 10;
    const std::string labelX = " Datum X ", labelY = " Datum Y ";
    const double tw = DimTextWidth(labelY, h);
    const Point2d& t = textPt;
    // Both lines start a fifth of the text height away from the datum point, on the side towards
    // the text.
    const double sx = p1.x() < t.x() ? a : -a, sy = p1.y() < t.y() ? a : -a;
    const Point2d A0(p1.x() + sx, p1.y()), A2(p1.x(), p1.y() + sy);
    Point2d A1(t.x(), p1.y()), A3(p1.x(), t.y());
    // Kept before A1 and A3 are shortened or clipped, so the labels do not move with the line
    // ends.
    const Point2d yAnchor = A1, xAnchor = A3;
    Box2d box1, box2;
    box1.Set(Point2d(A1.x() - k, A1.y() - b), Point2d(A1.x() + k, A1.y() + b));
    // Half width and half height change places because this label runs vertically.
    box2.Set(Point2d(A3.x() - b, A3.y() - k), Point2d(A3.x() + b, A3.y() + k));
    if (f && !w) {
        const Vector2d u = Diff(A1, A0);
        A1 = Plus(A0, WithLength(u, std::hypot(u.x(), u.y()) - tw));
    }
    // If the label's box already covers the start of the line, there is nothing left to draw.
    if (!box1.ContainsPoint(A0)) {
        DimClipToBox(A0, A1, box1);
        if (!Line(w, f, A0, A1)) return 0;
    }
    if (!box2.ContainsPoint(A2)) {
        DimClipToBox(A2, A3, box2);
        if (!Line(w, f, A2, A3)) return 0;
    }
    if (w) {
        w->Text(labelY, 1.0, h, Sub(yAnchor, tw / 2, h / 2), 0.0);
        // At 3 pi/2 the text runs downwards, so it starts half its width above the anchor to be
        // centred on it.
        w->Text(labelX, 1.0, h, Sub(xAnchor, h / 2, -tw / 2), 3 * kPi / 2);
        return 1;
    }
    // DxfWriteText takes a whole record, so each label gets a copy with its own text point.
    DimRecord y = *this, x = *this;
    y.textPt = yAnchor;
    x.textPt = xAnchor;
    return DxfWriteText(f, y, Sub(yAnchor, tw / 2, h / 2), yAnchor, labelY) &&
                   DxfWriteText(f, x, Sub(xAnchor, tw / 2, h / 2), xAnchor, labelX)
               ? 1
               : 0;
}

int DimRecord::DrawOrdinate(DimScreen* w, std::FILE* f) const {
    const bool inX = dimType == 11;
    const double h = textHeight, a = h / 5;
    const Point2d& t = textPt;
    // A distance without sign: a point at 12 with the datum at 20 reads 8.
    const double value = inX ? std::fabs(p1.x() - g_datumOrigin.x()) : std::fabs(p1.y() - g_datumOrigin.y());
    const std::string text = plat::FormatC("%6.3f", value);
    const double tw = DimTextWidth(text, h), e = tw / 2 + a;
    // The slanted middle piece of a bent leader rises or falls at 45 degrees; this is its slope.
    const double sigma = (dimFlags == 1 || dimFlags == 3) ? 1.0 : -1.0;
    std::vector<std::pair<Point2d, Point2d>> lines;
    if (inX) {
        double s0, s1;
        if (p1.y() < t.y()) {
            s0 = a;
            s1 = -(e + a);
        } else {
            s0 = -a;
            s1 = e;
        }
        // DxfWriteText takes no angle, so the turn is set beforehand. The screen branch below puts
        // it back to 0 and gives its angle to Text directly.
        SetNextTextRotation(270);
        const Point2d P0(p1.x(), p1.y() + s0);
        if (dimDist == 0.0) {
            lines.push_back({P0, Point2d(p1.x(), t.y() + s1)});
        } else {
            // A bent leader: straight on by dimDist less half the text width, at 45 degrees until
            // level with the text, then straight to its gap. From (0, 0) with dimDist 30, tw 10, h
            // 5, slope 1 and the text at (8, 60), the points are (0, 25), (8, 33) and (8, 54).
            const Point2d P1(p1.x(), p1.y() + dimDist + (dimDist > 0 ? -tw / 2 : tw / 2));
            const Point2d P2(t.x(), P1.y() + (t.x() - P1.x()) * sigma);
            const Point2d P3(t.x(), P2.y() < t.y() ? t.y() - e : t.y() + e);
            lines = {{P0, P1}, {P1, P2}, {P2, P3}};
        }
    } else {
        double s0, s1;
        if (p1.x() < t.x()) {
            s0 = a;
            s1 = -e;
        } else {
            s0 = -a;
            s1 = e + a;
        }
        const Point2d P0(p1.x() + s0, p1.y());
        if (dimDist == 0.0) {
            lines.push_back({P0, Point2d(t.x() + s1, p1.y())});
        } else {
            // The same bend with x and y exchanged: out along x, slanted to the text's height,
            // then level to the text.
            const Point2d P1(p1.x() + dimDist + (dimDist > 0 ? -tw / 2 : tw / 2), p1.y());
            const Point2d P2(P1.x() + (t.y() - P1.y()) * sigma, t.y());
            const Point2d P3(P2.x() < t.x() ? t.x() - e : t.x() + e, t.y());
            lines = {{P0, P1}, {P1, P2}, {P2, P3}};
        }
    }
    for (const auto& [p, q] : lines)
        if (!Line(w, f, p, q)) return 0;
    if (inX) {
        if (w) {
            SetNextTextRotation(0);
            w->Text(text, 1.0, h, Sub(t, h / 2, -tw / 2), 3 * kPi / 2);
            return 1;
        }
        return DxfWriteText(f, *this, Sub(t, h / 2, -tw / 2), t, text) ? 1 : 0;
    }
    return Text(w, f, *this, text, Sub(t, tw / 2, h / 2), 0.0) ? 1 : 0;
}

}  // namespace outwriter
