// Loop2d: building, walking, orienting and moving a loop of segment records.
#include "lib/geometry/Loop2d.h"

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/Line2d.h"
#include "platform/core/Assert.h"

namespace {

// Keeps a loop's segments as linked records in the global store; the loop itself holds only the
// head handle, a count and two flags. Records are read as copies, so each change must be written
// back with Put. Every segment's other end lies in a neighbouring record, which is why edits touch
// the neighbours and SegmentAt rebuilds a segment from two records. IsClockwise adds up the
// turning along those rebuilt segments. The store must be created before a method needs it.
LOOP_SEG_STORE& Store() {
    PLAT_ASSERT_MSG(GlobalLoopSegStore, "the loop segment store has not been created");
    return *GlobalLoopSegStore;
}

}  // namespace

double TurnAngle2d(Vector2d& a, Vector2d& b) {
    // The negated comparison also sends a NaN length to the 0 result.
    if (!(a.Length() > GlobalCoordTolerance) || !(b.Length() > GlobalCoordTolerance)) return 0.0;
    a.Normalize();
    b.Normalize();
    return Angle2d(a, b);
}

Vector2d Tangent2d(const Arc2d& arc, int atStart) {
    const Point2d p = atStart ? arc.StartPoint() : arc.EndPoint();
    // The radius direction turned a quarter to the left is the counterclockwise tangent; a
    // negative sweep travels the other way.
    Vector2d t = Unit2d(Vector2d(p - arc.Loc())).Perpendicular();
    if (arc.MoveAng() < 0.0) t = -t;
    return t;
}

StoreHandle Loop2d::Next(StoreHandle h) const { return Store().Get(h).Next(); }
StoreHandle Loop2d::Previous(StoreHandle h) const { return Store().Get(h).Previous(); }

StoreHandle Loop2d::Append(const Seg2d& segment) {
    LOOP_SEG_STORE& s = Store();
    LoopSeg r = LoopSeg::FromSeg2d(segment);
    // FromSeg2d stores the start point, but with the direction flag 0 a record keeps its segment's
    // end.
    if (direction_ == 0) r.SetPoint(segment.EndPoint());
    const StoreHandle h = s.Add(r);
    if (h == NoHandle) return NoHandle;
    if (count_ == 0) {
        // A single record is its own neighbour on both sides. Its links need its handle, which is
        // known only after Add.
        head_ = h;
        r.SetPrevious(h);
        r.SetNext(h);
        s.Put(h, r);
    } else {
        const StoreHandle last = Previous(head_);
        r.SetPrevious(last);
        r.SetNext(head_);
        s.Put(h, r);
        LoopSeg hr = s.Get(head_);
        hr.SetPrevious(h);
        s.Put(head_, hr);
        // Read only after the head is stored: with one record in the ring, last and head_ are the
        // same, and an earlier copy would wipe out the new previous link.
        LoopSeg lr = s.Get(last);
        lr.SetNext(h);
        s.Put(last, lr);
    }
    ++count_;
    return h;
}

StoreHandle Loop2d::InsertAfter(StoreHandle h, const Seg2d& segment) {
    LOOP_SEG_STORE& s = Store();
    const StoreHandle n = Next(h);
    LoopSeg r = LoopSeg::FromSeg2d(segment);
    r.SetPrevious(h);
    r.SetNext(n);
    if (direction_ == 0) r.SetPoint(segment.EndPoint());
    const StoreHandle k = s.Add(r);
    if (k == NoHandle) return NoHandle;
    LoopSeg hr = s.Get(h);
    hr.SetNext(k);
    // The segment of h must now end where the new one starts. With the flag set, the new record's
    // own point already does that, and the next record's point moves to the new end instead.
    if (direction_ == 0) hr.SetPoint(segment.StartPoint());
    s.Put(h, hr);
    LoopSeg nr = s.Get(n);
    nr.SetPrevious(k);
    if (direction_ != 0) nr.SetPoint(segment.EndPoint());
    s.Put(n, nr);
    ++count_;
    return k;
}

int Loop2d::Remove(StoreHandle h) {
    LOOP_SEG_STORE& s = Store();
    const StoreHandle p = Previous(h);
    const StoreHandle n = Next(h);
    // Different neighbours mean three or more records. With two, the one left is linked to itself;
    // with one, there is nothing to relink.
    if (p != n) {
        const LoopSeg hr = s.Get(h);
        LoopSeg pr = s.Get(p);
        LoopSeg nr = s.Get(n);
        // The neighbour takes over the removed record's point. With the flag set and points A, B,
        // C, D, removing B gives C's record the point B, so the segments become A-B, B-D and D-A.
        if (direction_ != 0)
            nr.SetPoint(hr.Point());
        else
            pr.SetPoint(hr.Point());
        nr.SetPrevious(p);
        s.Put(n, nr);
        pr.SetNext(n);
        s.Put(p, pr);
    } else if (p != h) {
        LoopSeg other = s.Get(p);
        other.SetNext(p);
        other.SetPrevious(p);
        s.Put(p, other);
    }
    if (h == head_) head_ = n;
    s.Free(h);
    --count_;
    // For the last record n was h itself, so head_ would still name the freed record.
    if (count_ == 0) head_ = NoHandle;
    return s.Error() == 0 ? 1 : 0;
}

std::unique_ptr<Seg2d> Loop2d::SegmentAt(StoreHandle h) const {
    LOOP_SEG_STORE& s = Store();
    const LoopSeg r = s.Get(h);
    Point2d a, b;
    if (direction_ != 0) {
        a = r.Point();
        b = s.Get(r.Next()).Point();
    } else {
        a = s.Get(r.Previous()).Point();
        b = r.Point();
    }
    if (a == b) return nullptr;
    if (r.Type() == Seg2d::LineType) return std::make_unique<Line2d>(a, b);
    // The bulge is measured to the right of the chord from a to b.
    const Vector2d right = -Unit2d(Vector2d(b - a).Perpendicular());
    // From (0,0) to (2,0) with bulge 1, right is (0,-1) and the middle point (1,-1): a
    // counterclockwise half circle.
    const Point2d middle = (a + b) * 0.5 + right * r.Bulge();
    return std::make_unique<Arc2d>(a, middle, b);
}

// Only points move; the record's type and bulge stay, so a changed arc height needs SetBulge as
// well.
int Loop2d::SetSegment(StoreHandle h, const Seg2d& segment) {
    LOOP_SEG_STORE& s = Store();
    LoopSeg r = s.Get(h);
    if (direction_ != 0) {
        r.SetPoint(segment.StartPoint());
        s.Put(h, r);
        const StoreHandle n = r.Next();
        LoopSeg nr = s.Get(n);
        nr.SetPoint(segment.EndPoint());
        s.Put(n, nr);
    } else {
        r.SetPoint(segment.EndPoint());
        s.Put(h, r);
        const StoreHandle p = r.Previous();
        LoopSeg pr = s.Get(p);
        pr.SetPoint(segment.StartPoint());
        s.Put(p, pr);
    }
    return s.Error() == 0 ? 1 : 0;
}

void Loop2d::SetBulge(StoreHandle h, double bulge) {
    LOOP_SEG_STORE& s = Store();
    LoopSeg r = s.Get(h);
    r.SetBulge(bulge);
    s.Put(h, r);
}

void Loop2d::Reverse() {
    if (count_ == 0) return;
    LOOP_SEG_STORE& s = Store();
    StoreHandle h = head_;
    // A store in error returns default records whose next link is 0, so the walk might never meet
    // head_ again; the error test ends it.
    do {
        LoopSeg r = s.Get(h);
        r.Reverse();
        s.Put(h, r);
        h = r.Next();  // the old prev link
    } while (h != head_ && s.Error() == 0);
    // The points stay in their records. A's segment ran from A to the next point B; after the swap
    // B is A's previous record, and with the flag flipped the segment runs from B to A.
    direction_ = direction_ == 0 ? 1 : 0;
    kind_ = kind_ == 0 ? 1 : 0;
}

void Loop2d::Place(const Frame2d& f) {
    if (count_ == 0) return;
    LOOP_SEG_STORE& s = Store();
    StoreHandle h = head_;
    do {
        LoopSeg r = s.Get(h);
        r.Place(f);
        s.Put(h, r);
        h = r.Next();
    } while (h != head_ && s.Error() == 0);
}

void Loop2d::Transform(const Matrix3d& m) {
    if (count_ == 0) return;
    LOOP_SEG_STORE& s = Store();
    StoreHandle h = head_;
    do {
        LoopSeg r = s.Get(h);
        r.Transform(m);
        s.Put(h, r);
        h = r.Next();
    } while (h != head_ && s.Error() == 0);
}

Rect2d Loop2d::Box() const {
    if (count_ == 0) return Rect2d(0, 0, 0, 0);
    LOOP_SEG_STORE& s = Store();
    bool any = false;
    Rect2d box;
    StoreHandle h = head_;
    do {
        // Segments whose ends coincide have no extent and are passed over.
        if (std::unique_ptr<Seg2d> seg = SegmentAt(h)) {
            const Rect2d b = seg->Box();
            if (any) {
                ExtendRect2d(box, b);
            } else {
                box = b;
                any = true;
            }
        }
        h = s.Get(h).Next();
    } while (h != head_ && s.Error() == 0);
    if (!any) {
        // Every segment was degenerate, so the box shrinks to the head's point.
        const Point2d p = s.Get(head_).Point();
        box.Set(p, p);
    }
    return box;
}

int Loop2d::IsClockwise() {
    if (count_ == 0) return kind_;
    LOOP_SEG_STORE& s = Store();
    double sum = 0.0;
    // Two segments share both end points, so only the arc sweeps are summed. A half circle of +pi
    // closed by its chord gives +pi, which is kind 0.
    if (count_ == 2) {
        for (StoreHandle h : {head_, Next(head_)}) {
            std::unique_ptr<Seg2d> seg = SegmentAt(h);
            if (seg && seg->Type() == Seg2d::ArcType) sum += static_cast<const Arc2d&>(*seg).MoveAng();
        }
    } else {
        Vector2d t;
        // Starts with the direction in which the closing segment arrives, so that the corner at
        // the head is counted too. A square walked counterclockwise has four turns of pi/2, in sum
        // 2 pi.
        if (std::unique_ptr<Seg2d> closing = SegmentAt(Previous(head_))) {
            if (closing->Type() == Seg2d::ArcType)
                t = Tangent2d(static_cast<const Arc2d&>(*closing), 0);
            else
                t = static_cast<const Line2d&>(*closing).Vector();
        }
        // The current tangent is the zero vector until a segment sets it.
        Vector2d current;
        StoreHandle h = head_;
        do {
            if (std::unique_ptr<Seg2d> seg = SegmentAt(h)) {
                if (seg->Type() == Seg2d::ArcType) {
                    const Arc2d& arc = static_cast<const Arc2d&>(*seg);
                    if (arc.Radius() > GlobalCoordTolerance) {
                        Vector2d in = Tangent2d(arc, 1);
                        sum += TurnAngle2d(t, in) + arc.MoveAng();
                        current = Tangent2d(arc, 0);
                    }
                } else {
                    const Line2d& line = static_cast<const Line2d&>(*seg);
                    current = line.Vector();
                    // TurnAngle2d normalises its arguments in place; the copy keeps the line's
                    // real length in current.
                    Vector2d v = current;
                    if (line.Length() > GlobalCoordTolerance) sum += TurnAngle2d(t, v);
                }
                t = current;
            }
            h = s.Get(h).Next();
        } while (h != head_ && s.Error() == 0);
    }
    // A sum of exactly 0, as for two lines, counts as counterclockwise.
    kind_ = sum < 0.0 ? 1 : 0;
    return kind_;
}

// Copies of a loop share one ring, since copying takes only the handles; after a release no other
// copy may use them.
void Loop2d::Release() {
    if (count_ > 0) Store().FreeRing(head_);
    head_ = NoHandle;
    count_ = 0;
}
