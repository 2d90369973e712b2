/*
 * Converts the flanges of a sheet part into a geometry list of lines and arcs, and loads a part
 * tree from a file. MdGPart walks the flanges from the root; each outline goes through MakeDouble,
 * which lays the pattern on the flange's plane and, for a real thickness, adds a shifted copy and
 * the edges between the two. Patterns are resolved recursively down to single segments, with
 * placements passed along. ExpRPart is the separate loading path: it creates the record stores if
 * needed, reads the tree and optionally unfolds it. Both paths report progress and can be stopped
 * through the context.
 */
#include "exchange/outwriter/TextPartLoader.h"

#include <cstdio>
#include <string>
#include <vector>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/PartRecordReader.h"
#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/PatternInstance2d.h"
#include "lib/importgeom/Gbase.h"

namespace outwriter {
namespace {

// These select an unchecked static_cast in PatOnPlane, so each must agree with what Type() returns
// for that class.
constexpr int kLoopPattern = 0;
constexpr int kInstancePattern = 1;
constexpr int kGroupPattern = 2;

// The end points of the segments a pattern gave, in the order written, so
// that the edges across the thickness can be placed without walking the
// list again.
using Ends = std::vector<std::pair<Point3d, Point3d>>;

// The numbered progress lines of the conversion go to the debug file
// while debug output is on (DebugPrintf drops them otherwise).
void Rule(int width) { DebugPrintf("%s\n", std::string(static_cast<std::size_t>(width), '=').c_str()); }

bool Same(const Point3d& a, const Point3d& b) { return !(a != b); }

// Each segment is a chain of its own, with width 0 and s = 1, the value WriteIges writes as a
// solid line.
void AddSegment(imp::GeomList& list, const Point3d& a, const Point3d& b) {
    imp::GeomElem e(a, b);
    e.Set(0.0, 1, 1, 1.0, nullptr);
    list.AddLine(e, imp::CHAIN_SINGLE);
}

// Maps one flat segment into space through the frame. A segment that is neither a line nor an arc
// adds nothing to the list or to `ends`. `ends` may be null when the caller has no use for the
// points.
void SegOnPlane(imp::GeomList& list, const Seg2d& s, const PlaneFrame3d& f, Ends* ends) {
    DebugPrintf("1. Seg2dOnPlane Glist count = %d\n", list.GetCount());
    if (s.Type() == Seg2d::LineType) {
        DebugPrintf("2. Seg2dOnPlane LINE2D\n");
        const Point3d a = f.ToWorld(s.StartPoint()), b = f.ToWorld(s.EndPoint());
        AddSegment(list, a, b);
        DebugPrintf("3. Seg2dOnPlane LINE2D\n");
        if (ends) ends->emplace_back(a, b);
    } else if (s.Type() == Seg2d::ArcType) {
        DebugPrintf("4. Seg2dOnPlane ARC2D\n");
        const auto& arc = static_cast<const Arc2d&>(s);
        // An arc goes in as three entries in this order: start point with the attributes, axis
        // vector, centre. MergeHalfCircles builds its arcs the same way.
        const std::uint32_t n = list.SetAttributes(0.0, 1, 1);
        DebugPrintf("5. Seg2dOnPlane ARC2D\n");
        const Point3d a = f.ToWorld(arc.StartPoint());
        list.AddPoint(a, 0, 0, n);
        DebugPrintf("6. Seg2dOnPlane ARC2D\n");
        Vector3d axis = f.Normal();
        // The axis carries two things: its direction is the plane's normal and its length the
        // sweep in radians.
        axis.SetLength(arc.MoveAng());
        list.AddVector(axis, 0);
        DebugPrintf("7. Seg2dOnPlane ARC2D\n");
        list.AddPoint(f.ToWorld(arc.Loc()), 2, 1, 0);
        DebugPrintf("8. Seg2dOnPlane ARC2D\n");
        // Recorded for arcs as well, since MakeDouble needs only the end points to place its
        // edges.
        if (ends) ends->emplace_back(a, f.ToWorld(arc.EndPoint()));
    }
    DebugPrintf("9. Seg2dOnPlane Glist count = %d\n\n", list.GetCount());
}

// Descends through groups and instances until it reaches loops. `q` is the placement gathered so
// far, null when there is none, and `f` the plane in space, the same at every level. `depth`
// starts at 0 and grows by one with each group member or instance entered.
void PatOnPlane(imp::GeomList& list, const Pattern2d& p, const Frame2d* q, const PlaneFrame3d& f, Ends* ends,
                int depth) {
    // Instances may nest; a pattern that names itself through its
    // instances is cut rather than followed without end.
    if (depth > 64) return;
    Rule(60);
    DebugPrintf("1. MdGPat2dOnPlane\n");
    DebugPrintf("2. MdGPat2dOnPlane patType = %d\n", p.Type());
    switch (p.Type()) {
    case kLoopPattern: {
        DebugPrintf("3. MdGPat2dOnPlane CURVELOOP\n");
        DebugPrintf("1. MdGCurveLoopOnPlane\n");
        const auto& loop = static_cast<const Loop2d&>(p);
        if (loop.Count() <= 0) {
            DebugPrintf("2. MdGCurveLoopOnPlane\n");
            break;
        }
        StoreHandle h = loop.Head();
        // Bounded twice, by the count and by the return to the head, so a ring whose links and
        // count disagree still ends.
        for (int k = 0; k < loop.Count(); ++k) {
            std::unique_ptr<Seg2d> s = loop.SegmentAt(h);
            if (s) {
                // Moves the segment from the standard frame, origin (0, 0) and x axis (1, 0), to
                // the placement. This happens in 2D, before the plane takes it into space.
                if (q) s->Relocate(q->Origin(), q->Direction(), Point2d(0, 0), Vector2d(1, 0));
                SegOnPlane(list, *s, f, ends);
            }
            h = loop.Next(h);
            if (h == loop.Head()) break;
        }
        DebugPrintf("2. MdGCurveLoopOnPlane\n");
        break;
    }
    case kGroupPattern: {
        DebugPrintf("4. MdGPat2dOnPlane PATGROUP\n");
        DebugPrintf("1. MdGPatGroupOnPlane\n");
        const auto& group = static_cast<const MultiLoop2d&>(p);
        if (group.Count() <= 0) {
            DebugPrintf("2. MdGPatGroupOnPlane\n");
            break;
        }
        StoreHandle h = group.Head();
        for (int k = 0; k < group.Count(); ++k) {
            // Members get the group's own placement unchanged; only instances alter it.
            if (std::unique_ptr<Pattern2d> member = group.At(h)) PatOnPlane(list, *member, q, f, ends, depth + 1);
            h = group.Next(h);
            if (h == group.Head()) break;
        }
        DebugPrintf("2. MdGPatGroupOnPlane\n");
        break;
    }
    case kInstancePattern: {
        DebugPrintf("5. MdGPat2dOnPlane PATINST\n");
        DebugPrintf("1. MdGPatInstOnPlane\n");
        const auto& inst = static_cast<const PatternInstance2d&>(p);
        // The placement is worked out on a local instance, so the pattern passed in, which is
        // const, is left as it was.
        PatternInstance2d local(inst.PatternHandle(), inst.Frame());
        if (q) local.Place(*q);
        if (std::unique_ptr<Pattern2d> inner = local.Pattern()) {
            // Held in a named variable because its address is passed down and must stay valid
            // during the recursion.
            const Frame2d placement = local.Frame();
            PatOnPlane(list, *inner, &placement, f, ends, depth + 1);
        }
        DebugPrintf("2. MdGPatInstOnPlane\n");
        break;
    }
    default: break;
    }
    DebugPrintf("6. MdGPat2dOnPlane \n");
    Rule(60);
}


}  // namespace

// Creates each store only when it does not exist yet, so repeated calls do no extra work. False as
// soon as one cannot be created; ExpRPart then gives up before reading.
bool EnsureRecordStores() {
    if (!GlobalPatRingStore && !CreatePatRingStore()) return false;
    if (!GlobalLoopSegStore && !CreateLoopSegStore()) return false;
    return true;
}

void Seg2dOnPlane(imp::GeomList& list, const Seg2d& segment, const PlaneFrame3d& frame) {
    SegOnPlane(list, segment, frame, nullptr);
}

void MdGPat2dOnPlane(imp::GeomList& list, const Pattern2d& pattern, const Frame2d* q, const PlaneFrame3d& frame) {
    PatOnPlane(list, pattern, q, frame, nullptr, 0);
}

// Appends to the list in the order edges, shifted face, original face. Both faces are built in
// lists of their own first, as the edges need the end points gathered from the original.
void MakeDouble(imp::GeomList& list, const Pattern2d& pattern, const Frame2d* q, const PlaneFrame3d& frame,
                double thickness) {
    Rule(56);
    DebugPrintf("1. MakeDouble pat2d\n");
    imp::GeomList a;
    Ends ends;
    PatOnPlane(a, pattern, q, frame, &ends, 0);
    DebugPrintf("2. MakeDouble pat2d gl1 count = %d, thick = %f\n", a.GetCount(), thickness);
    // A thickness within 0.0001 of zero counts as none: the outline is then added once, without
    // edges or a second face.
    if (!NearlyEqual(thickness, 0.0, 0.0001)) {
        DebugPrintf("3. MakeDouble\n");
        PlaneFrame3d moved = frame;
        Vector3d n = frame.Normal();
        // From here n is the full offset from one face to the other, used both to move the frame
        // and to reach the far end of each edge.
        n.SetLength(thickness);
        moved.Move(n);
        imp::GeomList b;
        // No end points are collected here, since each vertex of this face is the original one
        // plus n.
        PatOnPlane(b, pattern, q, moved, nullptr, 0);
        DebugPrintf("4. MakeDouble\n");
        // One edge at every vertex: a loop's first vertex starts it, every
        // segment's end adds one, except the end that closes the loop on its
        // first vertex (which already has its edge).
        Point3d loopStart, previousEnd;
        bool inLoop = false;
        for (const auto& [start, end] : ends) {
            // For a square A B C D the first segment adds edges at A and B, the next two at C and
            // D, and the last ends on A, which adds none and closes the loop: four edges for four
            // vertices. A start away from the previous end also opens a new loop, so open outlines
            // work too.
            if (!inLoop || !Same(start, previousEnd)) {
                AddSegment(list, start, start + n);
                loopStart = start;
                inLoop = true;
            }
            // A single segment that ends on its own start, such as a full circle, gets just the
            // one edge.
            if (!Same(end, loopStart)) AddSegment(list, end, end + n);
            else inLoop = false;
            previousEnd = end;
        }
        DebugPrintf("5. MakeDouble\n");
        b.CopyInto(list, 0, nullptr, 1.0);
        DebugPrintf("6. MakeDouble\n");
        DebugPrintf("7. MakeDouble glist count = %d\n", list.GetCount());
    }
    DebugPrintf("8. MakeDouble gl1 count = %d\n", a.GetCount());
    a.CopyInto(list, 0, nullptr, 1.0);
    DebugPrintf("9. MakeDouble glist count = %d\n", list.GetCount());
    DebugPrintf("10. MakeDouble glist count = %d\n", list.GetCount());
    DebugPrintf("11. MakeDouble\n");
    Rule(56);
}

void MdGFlange(imp::GeomList& list, Part& part, Flange* flange, int includeThickness) {
    // A missing flange or outline is passed over quietly, so the walk over the other flanges goes
    // on.
    if (!flange || !flange->Outline()) return;
    // Only the value 1 asks for the thickness; any other value passes 0 and gives the single face.
    MakeDouble(list, *flange->Outline(), nullptr, flange->Frame(), includeThickness == 1 ? part.Thickness() : 0.0);
}

namespace {

// The conversion of one part's flanges, walked from the root.
struct MdGPartConversion {
    // Holds references, so the list, the part and the context must outlive the walk.
    imp::GeomList& list;
    Part& part;
    int includeThickness;
    ExportContext& ctx;
    long counter = 0;
};

// One flange of the walk: the progress, then a stop ends the walk with 1;
// else the flange is converted and the walk goes on (0).
int MdGPartStep(MdGPartConversion& c, Flange* g) {
    // Counted and reported before the stop is asked for: a stop at the third flange has shown 3
    // but converted two.
    ++c.counter;
    if (c.ctx.status) c.ctx.status(ProgressFlangeText(c.counter));
    if (c.ctx.stop && c.ctx.stop()) {
        c.ctx.interrupted = true;
        return 1;
    }
    MdGFlange(c.list, c.part, g, c.includeThickness);
    return 0;
}

}  // namespace

// The list keeps what was added before a stop; ctx.interrupted tells the caller that it is
// incomplete. Without a part or a root nothing is done and the result is 0.
int MdGPart(Part* part, imp::GeomList& list, Flange* root, int includeThickness, ExportContext& ctx) {
    if (!part || !root) return 0;
    MdGPartConversion conversion{list, *part, includeThickness, ctx};
    return Part::WalkCallback(root, [&](Flange* g) { return MdGPartStep(conversion, g); });
}

int ExpRPart(Part* part, std::FILE* file, int folded, ExportContext& ctx) {
    DebugPrintf("1. ExpRPart\n");
    if (!part || !file || !EnsureRecordStores()) return 0;
    DebugPrintf("2. ExpRPart\n");
    std::vector<PartTreeEntry> entries;
    PartTreeHeader header;
    const int read = ReadPartTree(file, part, &entries, &header);
    // The reader has read the whole file; the listing follows its order:
    // header, then every flange record.
    DebugPrintf("3. ExpRPart\n");
    // The header's values are listed only if it was read in full; the flange records read so far
    // are listed even when the read failed.
    if (header.complete) {
        DebugPrintf("4. ExpRPart\n");
        DebugPrintf("4.1 ExpRPart version = %d\n", header.version);
        DebugPrintf("5. ExpRPart\n");
        DebugPrintf("6. ExpRPart thickness = %f\n", header.thickness);
        const double* v = header.frame;
        DebugPrintf("7. ExpRPart\n");
        DebugPrintf("7.1 ExpRPart, pt = %f %f %f, vN = %f %f %f, vAx = %f %f %f\n", v[0], v[1], v[2], v[3], v[4],
                    v[5], v[6], v[7], v[8]);
        DebugPrintf("8. ExpRPart\n");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PartTreeEntry& e = entries[i];
        DebugPrintf("9. ExpRPart\n");
        DebugPrintf("10. ExpRPart\n");
        DebugPrintf("\n11. ExpRPart\n");
        DebugPrintf("11.1 ExRPart id[%d]=%d, pid = %d, bendLoc = %f %f, bendVt = %f %f\n", static_cast<int>(i), e.id,
                    e.parentId, e.point1.x(), e.point1.y(), e.vector1.x(), e.vector1.y());
        DebugPrintf("11.2 ExRPart pLoc = %f %f, pBendV = %f %f, isFold = %d\n", e.point2.x(), e.point2.y(),
                    e.vector2.x(), e.vector2.y(), e.state);
    }
    if (read != 0) {
        // The reader may already have attached flanges before it failed, so they are removed here.
        if (Flange* root = part->Root()) part->DeleteSubtree(root);
        return 0;
    }
    long counter = 0;
    for (const PartTreeEntry& e : entries) {
        DebugPrintf("12. ExpRPart\n");
        // Parents come before their children, so each flange unfolds
        // against a parent that is already flat.
        if (!folded && e.flange != part->Root()) part->TurnFlange1(e.flange);
        ++counter;
        if (ctx.status) ctx.status(ProgressFlangeText(counter));
        // Asked after each flange, the last included, so a stop at the very end still discards the
        // whole tree.
        if (ctx.stop && ctx.stop()) {
            ctx.interrupted = true;
            if (Flange* root = part->Root()) part->DeleteSubtree(root);
            return 0;
        }
        DebugPrintf("13. ExpRPart\n");
    }
    DebugPrintf("14. ExpRPart\n");
    return 1;
}

}  // namespace outwriter
