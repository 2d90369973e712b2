/*
 * Writes a flat pattern's loops as little-endian records at the stream's current position, while
 * the object adds up a count and two weighted sums. A hole goes through MatchFigure first and is
 * split into lines and arcs only when no figure fits. The sums grow after each successful record,
 * so WriteCounts gives the final values only once the last record is out. It overwrites bytes 74
 * to 79, so those must be set aside before the first record. It also leaves the stream at byte 80,
 * so WriteEnd has to come before that final call.
 */
#include "apps/partbridge/FlatPrtWriter.h"

#include <cmath>
#include <cstring>

namespace partbridge {
namespace {

constexpr std::uint16_t kConstruction = 0x0040;

bool Put(std::FILE* f, const void* p, std::size_t n) { return std::fwrite(p, 1, n, f) == n; }

// Only the low 16 bits go out, low byte first: 65537 is written as 1.
bool PutU16(std::FILE* f, std::uint32_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
    return Put(f, b, 2);
}

// Copies the bit pattern of the value narrowed to float and stores it low byte first whatever the
// host's order: 1.0 (0x3F800000) becomes 00 00 80 3F.
void Float(unsigned char* out, double v) {
    const float x = static_cast<float>(v);
    std::uint32_t u;
    std::memcpy(&u, &x, 4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

double Angle(const Point2d& from, const Point2d& to) { return std::atan2(to.y() - from.y(), to.x() - from.x()); }

}  // namespace

// Lays out one record: the kind in byte 0, zeros in bytes 1 to 6, the flags in bytes 7 and 8, then
// four bytes for each value. The buffer has room for eight values; the longest record here passes
// seven. Sizes, directions and angles must come after the two position values, because those two
// have the origin taken off.
bool FlatPrtWriter::Record(std::FILE* f, int kind, std::uint16_t flags, std::initializer_list<double> values) {
    unsigned char buf[9 + 4 * 8] = {};
    buf[0] = static_cast<unsigned char>(kind);
    buf[7] = static_cast<unsigned char>(flags & 0xFF);
    buf[8] = static_cast<unsigned char>(flags >> 8);
    std::size_t n = 9;
    int i = 0;
    for (double v : values) {
        // The first two values are the record's position.
        if (i == 0) v -= originX_;
        if (i == 1) v -= originY_;
        Float(buf + n, v);
        n += 4;
        ++i;
    }
    return Put(f, buf, n);
}

int FlatPrtWriter::WriteHeader(std::FILE* f, double width, double height) {
    if (!f) return 0;
    unsigned char buf[74] = {};
    buf[0] = 3;
    Float(buf + 2, width);
    Float(buf + 6, height);
    return Put(f, buf, sizeof buf) ? 1 : 0;
}

int FlatPrtWriter::WriteCounts(std::FILE* f) {
    if (!f || std::fseek(f, 74, SEEK_SET) != 0) return 0;
    // The third sum goes before the second.
    return PutU16(f, count_) && PutU16(f, third_) && PutU16(f, second_) ? 1 : 0;
}

int FlatPrtWriter::WriteEnd(std::FILE* f) { return f && PutU16(f, 0) ? 1 : 0; }

int FlatPrtWriter::WriteLine(std::FILE* f, const Line2d& l, bool construction) {
    const Point2d s = l.StartPoint();
    const Vector2d v = l.Vector();
    if (!Record(f, 4, construction ? kConstruction : 0, {s.x(), s.y(), v.x(), v.y(), 0.0, 0.0})) return 0;
    // Weighed only after the record is out, so a failed write leaves count and sums as they were.
    // One line and one arc together give count 2, second sum 6 and third sum 9.
    Weigh(3, 4);
    return 1;
}

int FlatPrtWriter::WriteArc(std::FILE* f, const Arc2d& a) {
    const Point2d c = a.Loc();
    if (!Record(f, 5, 0, {c.x(), c.y(), a.Radius(), a.StartAng(), a.MoveAng(), 0.0, 0.0})) return 0;
    Weigh(3, 5);
    return 1;
}

int FlatPrtWriter::WriteRing(std::FILE* f, const FlatSegs& ring, bool construction) {
    if (!f) return 0;
    int written = 0;
    for (const auto& s : ring) {
        int ok = 1;
        if (IsArc(*s)) ok = WriteArc(f, AsArc(*s));
        else if (IsLine(*s)) ok = WriteLine(f, AsLine(*s), construction);
        else continue;
        if (!ok) return 0;
        ++written;
    }
    return written > 0 ? 1 : 0;
}

int FlatPrtWriter::LineInRing(FlatSegs& ring, const Line2d& line, bool join) {
    const Point2d ls = line.StartPoint(), le = line.EndPoint();
    for (auto& r : ring) {
        // The second test catches a line that covers just part of a ring segment: (2,0)-(5,0) on
        // (0,0)-(10,0) has both ends within 0.0001 of it.
        if (SegmentsCoincide(*r, line) || (r->DistanceSquared(ls) < kZeroTol && r->DistanceSquared(le) < kZeroTol))
            return 1;
        if (!join || !IsLine(*r)) continue;
        const Line2d& rl = AsLine(*r);
        if (!Parallel(rl.Vector(), line.Vector())) continue;
        const Point2d rs = rl.StartPoint(), re = rl.EndPoint();
        Point2d from, to;
        // The joined line runs between the two ends that are not shared. For ring line
        // (0,0)-(10,0) and line (10,0)-(15,0), ls meets re, so from is (0,0) and to is (15,0).
        if (SamePoint(ls, rs)) from = re, to = le;
        else if (SamePoint(ls, re)) from = rs, to = le;
        else if (SamePoint(le, rs)) from = ls, to = re;
        else if (SamePoint(le, re)) from = ls, to = rs;
        else continue;
        // from and to are copies of the points, because this assignment destroys the line that rl
        // refers to.
        r = std::make_unique<Line2d>(from, to);
        return 1;
    }
    return 0;
}

int FlatPrtWriter::WriteHoleSegments(std::FILE* f, const FlatLoop& loop, FlatSegs& construction, FlatSegs& boundary) {
    for (const auto& s : loop.segs) {
        if (IsArc(*s)) {
            if (!WriteArc(f, AsArc(*s))) return -1;
        } else if (IsLine(*s)) {
            const Line2d& l = AsLine(*s);
            // A line joined to the boundary is not written here; it lives on only in the changed
            // boundary ring. That ring therefore has to be written after the holes for the
            // extension to reach the file. Construction lines are compared but never extended.
            if (LineInRing(boundary, l, true) || LineInRing(construction, l, false)) continue;
            if (!WriteLine(f, l, false)) return -1;
        }
    }
    return 1;
}

int FlatPrtWriter::WriteHoles(std::FILE* f, const std::vector<const FlatLoop*>& holes, FlatSegs& construction,
                              FlatSegs& boundary, bool holesOnly) {
    int result = 1;
    for (const FlatLoop* loop : holes) {
        if (holesOnly && loop->kind == 0) continue;
        int r = MatchFigure(f, *loop);
        if (r < 0) return 0;
        // A result of 0 means nothing was written for this loop, so its segments can start at the
        // same stream position.
        if (r == 0) r = WriteHoleSegments(f, *loop, construction, boundary);
        if (r < 0) return 0;
        // The last loop decides the result, which may be a figure kind such as 3, so callers
        // should test for nonzero and not for 1.
        result = r;
    }
    return result;
}

int FlatPrtWriter::WriteSingleFlat(std::FILE* f, const Arc2d& a, const Line2d& l) {
    // The distance between the two mid points is the height of the round across its flat. With
    // radius 10 and the flat 6 from the centre it is 16, and the record gets 16 - 10 = 6. A gap
    // below the radius means an arc of less than a half circle, which is left to the segment
    // records.
    const double gap = Dist(a.MidPoint(), l.MidPoint());
    if (gap < a.Radius()) return 0;
    // The line is turned round for a clockwise arc, so a hole gives the same angle whichever way
    // it is traced.
    const double angle =
        a.MoveAng() > 0 ? Angle(l.StartPoint(), l.EndPoint()) : Angle(l.EndPoint(), l.StartPoint());
    const Point2d c = a.Loc();
    if (!Record(f, 15, 0, {c.x(), c.y(), a.Radius(), gap - a.Radius(), angle})) return -1;
    Weigh(5, 3);
    return 15;
}

int FlatPrtWriter::WriteRectangle(std::FILE* f, const FlatLoop& loop) {
    const Line2d &s1 = AsLine(*loop.segs[0]), &s2 = AsLine(*loop.segs[1]), &s3 = AsLine(*loop.segs[2]),
                 &s4 = AsLine(*loop.segs[3]);
    if (!Parallel(s1.Vector(), s3.Vector()) || !Parallel(s2.Vector(), s4.Vector()) ||
        !Perpendicular(s1.Vector(), s2.Vector()))
        return 0;
    const double l1 = s1.Length(), l2 = s2.Length();
    double length, width, angle;
    // The length is always the longer side, and the angle follows it; equal sides take the first.
    if (l1 >= l2) {
        length = l1;
        width = -l2;
        angle = Angle(s1.StartPoint(), s1.EndPoint());
    } else {
        length = l2;
        width = l1;
        angle = Angle(s2.StartPoint(), s2.EndPoint());
    }
    const Point2d p = s1.StartPoint();
    // The width's sign says on which side of its first side the rectangle
    // is drawn back (negative: to the right). For a clockwise hole that is
    // negative exactly when the longer side comes first; a hole traced the
    // other way round gets the sign of the side it lies on.
    const Point2d centre = (s1.StartPoint() + s2.EndPoint()) * 0.5;
    // Cross product of the long side's direction with the way from p to the centre, positive when
    // the centre lies to the left. For sides (0,0)-(0,2) and (0,2)-(5,2) the angle is 0 and the
    // centre (2.5,1), so side is 1 and the width +2.
    const double side = -std::sin(angle) * (centre.x() - p.x()) + std::cos(angle) * (centre.y() - p.y());
    width = side < 0 ? -std::fabs(width) : std::fabs(width);
    if (!Record(f, 3, 0, {p.x(), p.y(), length, width, angle})) return -1;
    Weigh(5, 3);
    return 3;
}

int FlatPrtWriter::WriteArcSlot(std::FILE* f, const FlatLoop& loop) {
    const Arc2d* a[4];
    for (int i = 0; i < 4; ++i) a[i] = &AsArc(*loop.segs[i]);
    auto sameCentre = [](const Arc2d& x, const Arc2d& y) { return SamePoint(x.Loc(), y.Loc()); };
    int p = 0, q = 2, c1 = 1, c2 = 3;
    // Opposite arcs p and q must share a centre while the other two are the end caps; the loop may
    // start with either pair. IsHalfCircle accepts only a sweep of -pi, so a slot traced
    // counterclockwise is written as separate arcs.
    if (!(sameCentre(*a[0], *a[2]) && !sameCentre(*a[1], *a[3]) && IsHalfCircle(*a[1]) && IsHalfCircle(*a[3]))) {
        p = 1, q = 3, c1 = 0, c2 = 2;
        if (!(sameCentre(*a[1], *a[3]) && !sameCentre(*a[0], *a[2]) && IsHalfCircle(*a[0]) && IsHalfCircle(*a[2])))
            return 0;
    }
    (void)c2;
    const Point2d c = a[p]->Loc();
    // The slot is described by its centre line: side radii 8 and 12 with caps of radius 2 give a
    // mean radius of 10 and a width of 4.
    const double mean = (a[p]->Radius() + a[q]->Radius()) / 2.0;
    if (!Record(f, 2, 0, {c.x(), c.y(), mean, a[p]->StartAng(), a[p]->MoveAng(), 2.0 * a[c1]->Radius()})) return -1;
    Weigh(3, 3);
    return 2;
}

int FlatPrtWriter::WriteSlot(std::FILE* f, const Arc2d& a1, const Line2d& l1, const Arc2d& a2, const Line2d& l2) {
    if (!Parallel(l1.Vector(), l2.Vector())) return 0;
    const double angle = Angle(l1.StartPoint(), l1.EndPoint());
    // With two half circles as caps the length is that of the straight side, not the overall one:
    // sides of 10 and caps of radius 3 give length 10 and width 6.
    if (IsHalfCircle(a1) && IsHalfCircle(a2)) {
        const Point2d m = (a1.Loc() + a2.Loc()) * 0.5;
        if (!Record(f, 6, 0, {m.x(), m.y(), std::fabs(l1.Length()), 2.0 * a1.Radius(), angle})) return -1;
        Weigh(3, 3);
        return 6;
    }
    if (!SamePoint(a1.Loc(), a2.Loc()) || !Near(a1.Radius(), a2.Radius())) return 0;
    const Point2d c = a1.Loc();
    // Both arcs lie on one circle, so the chord across one arc equals the distance between the
    // flats. With radius 10 and flats 6 either side of the centre the chord is 12 and half is 6.
    const double half = Dist(a1.StartPoint(), a1.EndPoint()) / 2.0;
    if (!Record(f, 16, 0, {c.x(), c.y(), a1.Radius(), half, angle})) return -1;
    Weigh(5, 3);
    return 16;
}

int FlatPrtWriter::MatchFigure(std::FILE* f, const FlatLoop& loop) {
    const FlatSegs& s = loop.segs;
    if (s.size() == 2) {
        const bool arc0 = IsArc(*s[0]), arc1 = IsArc(*s[1]);
        if (arc0 && arc1) {
            const Arc2d &a = AsArc(*s[0]), &b = AsArc(*s[1]);
            // Two halves of different circles are two arcs, not a circle.
            if (!IsHalfCircle(a) || !IsHalfCircle(b) || !SamePoint(a.Loc(), b.Loc()) || !Near(a.Radius(), b.Radius()))
                return 0;
            const Point2d c = a.Loc();
            if (!Record(f, 1, 0, {c.x(), c.y(), a.Radius()})) return -1;
            Weigh(2, 1);
            return 1;
        }
        if (arc0 && IsLine(*s[1])) return WriteSingleFlat(f, AsArc(*s[0]), AsLine(*s[1]));
        if (arc1 && IsLine(*s[0])) return WriteSingleFlat(f, AsArc(*s[1]), AsLine(*s[0]));
        return 0;
    }
    if (s.size() != 4) return 0;
    int arcs = 0, lines = 0;
    for (const auto& x : s) arcs += IsArc(*x), lines += IsLine(*x);
    if (lines == 4) return WriteRectangle(f, loop);
    if (arcs == 4) return WriteArcSlot(f, loop);
    if (arcs == 2 && lines == 2) {
        if (IsArc(*s[0]) && IsLine(*s[1]) && IsArc(*s[2]) && IsLine(*s[3]))
            return WriteSlot(f, AsArc(*s[0]), AsLine(*s[1]), AsArc(*s[2]), AsLine(*s[3]));
        // A loop that starts with a line is passed on from its first arc, with s[0] last, so
        // WriteSlot still gets arc, line, arc, line in loop order. Two arcs in a row fit neither
        // pattern and give 0.
        if (IsLine(*s[0]) && IsArc(*s[1]) && IsLine(*s[2]) && IsArc(*s[3]))
            return WriteSlot(f, AsArc(*s[1]), AsLine(*s[2]), AsArc(*s[3]), AsLine(*s[0]));
    }
    return 0;
}

}  // namespace partbridge
