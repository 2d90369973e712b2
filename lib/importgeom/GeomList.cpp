// GeomList: writing elements in chain modes, the attribute table, and the
// element walk that decodes the record stream again.
#include "lib/importgeom/GeomList.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/importgeom/ImpElement.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/Space.h"

namespace imp {

// S = 2 in sec_ means that no second point is waiting: NextElement then reads a fresh record, and
// EffectiveMode finds nothing to continue.
GeomList::GeomList() { sec_.SetS(2); }

GeomList::~GeomList() = default;

// The flag is only raised here, not lowered; ComputeExtents is what sets it anew from the box.
void GeomList::Note3dPoint(const GeomRecord& r) {
    if (!Near(r.z, 0.0, CoordTolerance())) is3d_ = 1;
}

// An arc in a plane of constant z has its axis along z, so an x or y part means that the arc is
// tilted.
void GeomList::Note3dVector(const GeomRecord& r) {
    if (!Near(r.x, 0.0, CoordTolerance()) || !Near(r.y, 0.0, CoordTolerance())) is3d_ = 1;
}

// Only interior points (S = 1) that carry no number inherit the current attribute; a chain start
// with 0 keeps 0, the list's defaults. The record passes through cur_, so writing replaces the
// current point of an element walk.
int GeomList::AddRecord(const GeomRecord& record) {
    cur_ = record;
    if (cur_.S() == 1 && cur_.Attribute() == 0) cur_.SetAttribute(currentNumber_);
    Note3dPoint(cur_);
    return Store(cur_) ? 1 : 0;
}

int GeomList::AddPoint(const Point3d& p, int s, int t, std::uint32_t attribute) {
    GeomRecord r;
    r.AssignP(p, s, t, attribute);
    return AddRecord(r);
}

int GeomList::AddVRecord(const GeomRecord& record) {
    vrec_ = record;
    Note3dVector(vrec_);
    return Store(vrec_) ? 1 : 0;
}

int GeomList::AddVector(const Vector3d& v, int code) {
    GeomRecord r;
    r.AssignV(v, code);
    return AddVRecord(r);
}

// Number 0 stands for the list's own defaults, and higher numbers count the table's entries from
// 1. Only the current entry and the defaults are compared, not the whole table, so setting A, B
// and A again appends three entries, numbered 1, 2 and 3. A width of 0 is replaced by the default
// width first.
std::uint32_t GeomList::SetAttributeRecord(const GeomAttributes& a) {
    const double tol = CoordTolerance();
    const double width = a.width == 0.0 ? width_ : a.width;
    if (currentNumber_ != 0 && Near(width, currentAttr_.width, tol) && a.S == currentAttr_.S &&
        a.L == currentAttr_.L)
        return currentNumber_;
    if (Near(width, width_, tol) && a.S == s_ && a.L == l_) {
        currentAttr_ = GeomAttributes{width_, s_, l_};
        currentNumber_ = 0;
        return 0;
    }
    currentAttr_ = GeomAttributes{width, a.S, a.L};
    if (!attributes_.Append(currentAttr_)) return 0;
    currentNumber_ = static_cast<std::uint32_t>(attributes_.Count());
    return currentNumber_;
}

std::uint32_t GeomList::SetAttributes(double width, int s, int l) {
    return SetAttributeRecord(GeomAttributes{width, s, l});
}

// A result of 1 means that another table entry became current. 0 covers the defaults, an unchanged
// number and an unknown one, so it does not by itself signal an error.
int GeomList::SetAttributeIndex(std::uint32_t n) {
    if (n == 0) {
        currentAttr_ = GeomAttributes{width_, s_, l_};
        currentNumber_ = 0;
        return 0;
    }
    if (n == currentNumber_) return 0;
    const GeomAttributes* a = attributes_.At(static_cast<int>(n));
    if (!a) return 0;
    currentAttr_ = *a;
    currentNumber_ = n;
    return 1;
}

GeomAttributes GeomList::Attribute(std::uint32_t n) const {
    if (n == 0) return GeomAttributes{width_, s_, l_};
    const GeomAttributes* a = attributes_.At(static_cast<int>(n));
    return a ? *a : GeomAttributes{width_, s_, l_};
}

// Writes the vertex held back in sec_ as the end of its chain (S = 2). After an arc that vertex is
// the centre, as the record layout expects. With nothing pending the call succeeds without
// writing.
int GeomList::ClosePending() {
    if (!pendingWrite_) return 1;
    pendingWrite_ = false;
    const int s = sec_.S();
    sec_.SetS(2);
    if (s == 2) return 1;
    return AddPoint(sec_.Point(), 2, 1, 0);
}

int GeomList::EndChain() { return ClosePending(); }

int GeomList::StartPolyline(const Point3d& start, int mode, std::uint32_t number) {
    if (mode < 0 || mode > 3) mode = CHAIN_SINGLE;
    mode = EffectiveMode(mode);
    if (mode == CHAIN_FIRST || mode == CHAIN_SINGLE) {
        const int ok = ClosePending();
        return ok & AddPoint(start, 0, 1, number);
    }
    // When a chain is continued the start argument is not used: the pending vertex is written in
    // its place, so the joint is stored once.
    pendingWrite_ = false;
    return AddPoint(sec_.Point(), 1, 1, number);
}

// In the two open modes the end is only held in sec_, because the next element has to write it
// with its own type and attribute number.
int GeomList::EndPolyline(const Point3d& end, int mode) {
    if (mode == CHAIN_FIRST || mode == CHAIN_INTERIOR) return SetSecondPoint(end, 1, 1, 0);
    sec_.SetS(2);
    pendingWrite_ = false;
    return AddPoint(end, 2, 1, 0);
}

int GeomList::EffectiveMode(int mode) const {
    // Continuing a chain needs its pending vertex; without one the element
    // opens a chain of its own rather than joining a stale point.
    if (!pendingWrite_ || sec_.S() == 2) {
        if (mode == CHAIN_INTERIOR) return CHAIN_FIRST;
        if (mode == CHAIN_LAST) return CHAIN_SINGLE;
    }
    return mode;
}

// A joint is stored once, as the start of the element that follows it, so each open element holds
// back its last point. Segments AB, BC and CD sent as first, interior and last write A with S = 0,
// B and C with S = 1, and D with S = 2. After an open mode, EndChain or a further element must
// follow, or the last point is not stored.
int GeomList::AddLinePoints(const Point3d& start, const Point3d& end, int mode, std::uint32_t number) {
    if (mode < 0 || mode > 3) return 1;
    mode = EffectiveMode(mode);
    int ok = 1;
    if (mode == CHAIN_FIRST || mode == CHAIN_SINGLE) {
        ok &= ClosePending();
        ok &= AddPoint(start, 0, 1, number);
    } else {
        ok &= AddPoint(sec_.Point(), 1, 1, number);
    }
    if (mode == CHAIN_FIRST || mode == CHAIN_INTERIOR) {
        sec_.AssignP(end, mode == CHAIN_FIRST ? 0 : 1, 1, 0);
        pendingWrite_ = true;
    } else {
        sec_.SetS(2);
        pendingWrite_ = false;
        ok &= AddPoint(end, 2, 1, 0);
    }
    return ok;
}

int GeomList::AddLine(const GeomElem& e, int mode) {
    // The mode is tested before SetAttributes so that a rejected call adds no entry to the
    // attribute table.
    if (mode < 0 || mode > 3) return 1;
    const std::uint32_t number = SetAttributes(e.Width() * e.ScaleX(), e.S(), e.L());
    return AddLinePoints(e.WorldLocation(), e.WorldEnd(), mode, number);
}

// An arc takes three records: its start with T = 0, the axis vector whose length is the sweep, and
// the centre. T = 0 is what tells NextElement to read a vector next. A quarter arc about the
// origin from (1, 0, 0) is stored as (1, 0, 0), (0, 0, pi/2), (0, 0, 0).
int GeomList::AddArcAxis(const Point3d& start, const Vector3d& axis, const Point3d& centre, int mode,
                         std::uint32_t number) {
    if (mode < 0 || mode > 3) return 1;
    mode = EffectiveMode(mode);
    GeomRecord v;
    v.AssignV(axis, 0);
    int ok = 1;
    if (mode == CHAIN_FIRST || mode == CHAIN_SINGLE) {
        ok &= ClosePending();
        ok &= AddPoint(start, 0, 0, number);
    } else {
        ok &= AddPoint(sec_.Point(), 1, 0, number);
    }
    ok &= AddVRecord(v);
    if (mode == CHAIN_FIRST || mode == CHAIN_INTERIOR) {
        // The centre takes the place of the arc's end, which is not stored; ArcAxis or MakeArc3d
        // rebuilds it on reading. The 3 only marks the point as pending, since ClosePending and a
        // continuing element write it with an S of their own, 2 or 1.
        sec_.AssignP(centre, 3, 1, 0);
        pendingWrite_ = true;
    } else {
        sec_.SetS(2);
        pendingWrite_ = false;
        ok &= AddPoint(centre, 2, 1, 0);
    }
    return ok;
}

int GeomList::AddArc(const GeomArc& a, int mode) {
    if (!a.IsValid()) {
        ImpError("BAD_ARC", 12).Report(0);
        return 1;
    }
    if (mode < 0 || mode > 3) return 1;
    const Vector3d axis = a.AxisVector(0);
    const std::uint32_t number = SetAttributes(a.Width() * a.ScaleX(), a.S(), a.L());
    return AddArcAxis(a.WorldLocation(), axis, a.WorldCentre(), mode, number);
}

// A pending vertex is dropped, not written, so an open chain must be closed with EndChain before
// rewinding.
int GeomList::Rewind() {
    currentAttr_ = GeomAttributes{width_, s_, l_};
    currentNumber_ = 0;
    sec_.SetS(2);
    pendingWrite_ = false;
    records_.Rewind();
    attributes_.Rewind();
    return 1;
}

// n is the number, from 1, of the record to be read next, while the store's position is that of
// the last one passed. With 5 records, Seek(9) is cut to 6 and sets position 5, the end of the
// list. A value of 0 or less only asks where the next read would be.
int GeomList::Seek(int n) {
    if (n <= 0) return records_.Position() + 1;
    currentNumber_ = 0;
    pendingWrite_ = false;
    if (n > GetCount() + 1) n = GetCount() + 1;
    records_.SetPosition(n - 1);
    return n;
}

int GeomList::ReadP() {
    if (!records_.ReadNext(cur_)) return 0;
    currentRecord_ = records_.Position();
    return 1;
}

// currentRecord_ is left alone, so during an arc it still names the start point.
int GeomList::ReadV() { return records_.ReadNext(vrec_) ? 1 : 0; }

int GeomList::ReadSecond() {
    if (!records_.ReadNext(sec_)) return 0;
    secondNumber_ = records_.Position();
    return 1;
}

// The second point of one element is the first of the next, and its record also carries the
// attribute number that applies from there on.
void GeomList::TakeSecondAsCurrent() {
    cur_ = sec_;
    currentRecord_ = secondNumber_;
    SetAttributeIndex(cur_.Attribute());
}

// sec_ holds the state between calls: its S tells whether a chain is open (0 or 1), a single point
// waits (3) or a new record is needed (2). Each chain is announced with GSINGLE_ELEMENT before its
// elements: points A, B, C with S = 0, 1, 2 give GSINGLE_ELEMENT, GLINE for AB, GLINE for BC, then
// GDONE.
int GeomList::NextElement(int n) {
    if (n > 0) {
        Seek(n);
        sec_.SetS(2);
    }
    pendingWrite_ = false;
    for (;;) {
        if (records_.Position() + 1 > GetCount()) {
            // A single point that is the last record has been announced but not yet delivered, so
            // it is returned here before GDONE.
            if (sec_.S() < 3) return GDONE;
            TakeSecondAsCurrent();
            sec_.SetS(2);
            return GSINGLE_POINT;
        }
        switch (sec_.S()) {
            case 2: {
                if (!ReadSecond()) return GDONE;
                const int s = sec_.S();
                // Points with S = 1 or 2 met while no chain is open are skipped, so a walk begun
                // in the middle of a chain starts at the next chain.
                if (s == 0 || s == 3) {
                    chainStart_ = secondNumber_;
                    return GSINGLE_ELEMENT;
                }
                continue;
            }
            case 3:
                TakeSecondAsCurrent();
                sec_.SetS(2);
                return GSINGLE_POINT;
            default:
                TakeSecondAsCurrent();
                if (cur_.T() == 0) {
                    if (!ReadV() || !ReadSecond()) return GDONE;
                    return GARC;
                }
                if (!ReadSecond()) return GDONE;
                return GLINE;
        }
    }
}

// Describes the element just read, in the numbering of the chain modes. For points with S = 0, 1,
// 2 the first segment gives 0 and the second gives 2; a lone segment with S = 0, 2 gives 3, as
// does a single point.
int GeomList::ChainPosition() const {
    const int a = cur_.S(), b = sec_.S();
    switch (a) {
        case 0: return (b == 0 || b == 1) ? 0 : 3;
        case 1: return (b == 0 || b == 1) ? 1 : (b == 2 ? 2 : 3);
        case 2: return 2;
        default: return 3;
    }
}

int GeomList::SetSecondPoint(const Point3d& p, int s, int t, std::uint32_t attribute) {
    sec_.AssignP(p, s, t, attribute);
    pendingWrite_ = (s & 3) != 2;
    return 1;
}

int GeomList::OrientationSign() const {
    // The scale is applied only together with a chain (PointToWorld), so a
    // mirrored scale turns arcs only then.
    int sign = (chain_ && IsMirrored()) ? -1 : 1;
    return sign * ChainSign(chain_);
}

namespace {

// End of the arc that starts at a and turns about c by the axis v (length =
// sweep, right-handed about its direction), in the coordinates of a and c.
Point3d ArcEnd(const Point3d& a, const Point3d& c, const Vector3d& v) {
    // The end is c + cos(angle) * x + sin(angle) * (n cross x), which holds only when a - c is
    // perpendicular to the axis. With a = (1, 0, 0), c at the origin and v = (0, 0, pi/2), y is
    // (0, 1, 0) and so is the end. The early return avoids dividing by a zero angle.
    const double angle = v.Length();
    const Vector3d x(a.x() - c.x(), a.y() - c.y(), a.z() - c.z());
    const double r = x.Length();
    if (angle == 0.0 || r == 0.0) return a;
    const Vector3d n = v / angle;
    const Vector3d y = Cross3d(n, x);
    const double ca = std::cos(angle), sa = std::sin(angle);
    return {c.x() + ca * x.x() + sa * y.x(), c.y() + ca * x.y() + sa * y.y(), c.z() + ca * x.z() + sa * y.z()};
}

}  // namespace

// Replaces the centre in sec_ by the arc's end, which the next element of the chain needs as its
// start. Callers must therefore fetch the centre first, and call either this or MakeArc3d, once
// per arc: a second call would take the end for the centre.
Vector3d GeomList::ArcAxis() {
    const Vector3d v = vrec_.Vector();
    sec_.SetPoint(ArcEnd(cur_.Point(), sec_.Point(), v));
    return VectorToWorld(v * static_cast<double>(OrientationSign()));
}

// The direction is not normalised, so it spans the whole segment. The caller owns the returned
// object.
Line3d* GeomList::MakeLine3d() const {
    const Point3d a = GetPoint(), b = GetSecondPoint();
    return new Line3d(a, Vector3d(b.x() - a.x(), b.y() - a.y(), b.z() - a.z()));
}

// Like ArcAxis, this moves sec_ from the centre to the arc's end; a and c are copied beforehand
// for that reason. A zero axis falls back to +z instead of dividing by zero. The caller owns the
// result.
Arc3d* GeomList::MakeArc3d() {
    const Point3d a = cur_.Point(), c = sec_.Point();
    const Vector3d v = vrec_.Vector();
    const double angle = v.Length();
    const Vector3d n = angle > 0.0 ? v / angle : Vector3d(0, 0, 1);
    const Point3d wc = PointToWorld(c), wa = PointToWorld(a);
    sec_.SetPoint(ArcEnd(a, c, v));
    // The start vector between the placed points, so that the arc's start
    // point is the placed start also under a scale.
    const Vector3d sv(wa.x() - wc.x(), wa.y() - wc.y(), wa.z() - wc.z());
    Vector3d normal = VectorToWorld(n * static_cast<double>(OrientationSign()));
    return new Arc3d(wc, normal, sv, sv.Length(), angle);
}

// Erases from record n through the first record with S = 2 or 3, or to the end of the list if none
// follows. n = 0 instead cuts off everything after the current position.
int GeomList::DeleteChain(int n) {
    if (n == 0) return records_.TruncateAfterPosition();
    if (n < 0 || n > GetCount()) return 0;
    int last = n;
    for (; last <= GetCount(); ++last) {
        const int s = records_.At(last)->S();
        if (s == 2 || s == 3) break;
    }
    if (last > GetCount()) last = GetCount();
    return records_.EraseRange(n, last);
}

int GeomList::ComputeExtents(int n) {
    ImpBox box;
    int grew = 0;
    if (n <= 0) Rewind();
    int kind = NextElement(n > 0 ? n : 0);
    bool started = false;
    while (kind != GDONE) {
        if (kind == GSINGLE_ELEMENT) {
            // The first announcement belongs to the requested chain; one that comes after an
            // element opens the next chain and ends the walk.
            if (n > 0 && started) break;
        } else {
            started = true;
            if (kind == GARC) {
                // The centre has to be read before ArcAxis, which overwrites the second point with
                // the arc's end.
                const Point3d c = GetSecondPoint();
                const Vector3d axis = ArcAxis();
                grew |= box.AddArc(GetPoint(), axis, c);
            } else if (kind == GLINE) {
                grew |= box.AddLine(GetPoint(), GetSecondPoint());
            } else {
                grew |= box.AddPoint(GetPoint());
            }
            if (n > 0) {
                const int pos = ChainPosition();
                if (pos == CHAIN_LAST || pos == CHAIN_SINGLE) break;
            }
        }
        kind = NextElement(0);
    }
    // An empty box leaves the earlier corners and flag in place. The flag now depends on the
    // height of the box alone: a flat drawing at z = 5 gives 0, although Note3dPoint raised it
    // while writing.
    if (!box.Empty()) {
        first_ = box.Min();
        GeomBase::second_ = box.Max();
        is3d_ = Near(first_.z(), GeomBase::second_.z(), CoordTolerance()) ? 0 : 1;
    }
    return grew;
}

// Walks like ComputeExtents but stops at the first hit, leaving the walk on the element that was
// hit.
int GeomList::Intersects(ImpIntersect& x, int n) {
    if (n <= 0) Rewind();
    int kind = NextElement(n > 0 ? n : 0);
    bool started = false;
    while (kind != GDONE) {
        if (kind == GSINGLE_ELEMENT) {
            if (n > 0 && started) break;
        } else {
            started = true;
            if (kind == GARC) {
                const Point3d c = GetSecondPoint();
                const Vector3d axis = ArcAxis();
                x.WithArc(GetPoint(), axis, c);
            } else if (kind == GLINE) {
                x.WithLine(GetPoint(), GetSecondPoint());
            } else {
                x.WithPoint(GetPoint());
            }
            if (x.Compute() > 0) return 1;
            if (n > 0) {
                const int pos = ChainPosition();
                if (pos == CHAIN_LAST || pos == CHAIN_SINGLE) break;
            }
        }
        kind = NextElement(0);
    }
    return 0;
}

int GeomList::Dump(int limit) {
    if (!Rewind()) return 0;
    DebugPrintf("\n\n NUMBER OF ELEMENT: %d", GetCount());
    DebugPrintf("\n\n\n X/Vx           Y/Vy           Z/Vz           ");
    DebugPrintf("T  S  Gbase  Width          S  L");
    const int count = GetCount();
    // The limit is exclusive: 5 prints at most records 1 to 4, and 0 or less prints them all.
    for (int i = 1; i <= count && (limit <= 0 || i < limit); ++i) {
        const GeomRecord* r = records_.At(i);
        if (!r) return 0;
        DebugPrintf("\n%ld) P %e  %e  %e  %hd %hd %hd", static_cast<long>(i), r->x, r->y, r->z,
                    static_cast<short>(r->T()), static_cast<short>(r->S()), static_cast<short>(r->Attribute()));
        if (r->Attribute() != 0 && r->Attribute() != currentNumber_) {
            SetAttributeIndex(r->Attribute());
            DebugPrintf(" %e %d %d", currentAttr_.width, currentAttr_.S, currentAttr_.L);
        }
        // The record after an arc's start is a vector and has to be printed as one; advancing i
        // here keeps the loop from reading it as a point.
        if (r->T() == 0 && r->S() < 2 && i < count && (limit <= 0 || i + 1 < limit)) {
            ++i;
            const GeomRecord* v = records_.At(i);
            DebugPrintf("\n%ld) V %e  %e  %e  %d", static_cast<long>(i), v->x, v->y, v->z, v->Code());
        }
    }
    DebugPrintf("\n End of GeomList \n\n");
    return 1;
}

// Stores the record as it stands: unlike AddRecord it fills in no attribute number and leaves cur_
// alone.
int GeomList::StoreRaw(const GeomRecord& r) {
    Note3dPoint(r);
    return Store(r) ? 1 : 0;
}

// Replaces the record in place without moving the read position or updating is3d_; an n with no
// record gives 0.
int GeomList::RewriteRecord(int n, const GeomRecord& r) {
    GeomRecord* p = records_.At(n);
    if (!p) return 0;
    *p = r;
    return 1;
}

}  // namespace imp
