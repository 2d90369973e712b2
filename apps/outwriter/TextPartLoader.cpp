/*
 * Turns flat patterns and the flanges of a part into lines and arcs in space, and loads a text
 * part into a flange tree. PatOnPlane walks a pattern recursively and hands each segment to
 * SegOnPlane, which places it on a plane frame. MakeDouble uses that walk once for a flat outline,
 * or twice with edges between for a plate with thickness, and MdGPart applies it to every flange
 * the walk reaches. ExpRPart makes sure the global record stores exist before it reads.
 */
#include "apps/outwriter/TextPartLoader.h"

#include <cstdio>
#include <vector>

#include "lib/geometry/Arc2d.h"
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

// These must match what Type() returns for a pattern; PatOnPlane casts on the strength of them.
constexpr int kLoopPattern = 0;
constexpr int kInstancePattern = 1;
constexpr int kGroupPattern = 2;

// The end points of the segments a pattern gave, in the order written, so
// that the edges across the thickness can be placed without walking the
// list again.
using Ends = std::vector<std::pair<Point3d, Point3d>>;

void AddSegment(imp::GeomList& list, const Point3d& a, const Point3d& b) {
    imp::GeomElem e(a, b);
    e.Set(0.0, 1, 1, 1.0, nullptr);
    list.AddLine(e, imp::CHAIN_SINGLE);
}

// Adds one segment, and its end points to ends if given. Segments that are neither line nor arc
// add nothing.
void SegOnPlane(imp::GeomList& list, const Seg2d& s, const PlaneFrame3d& f, Ends* ends) {
    if (s.Type() == Seg2d::LineType) {
        const Point3d a = f.ToWorld(s.StartPoint()), b = f.ToWorld(s.EndPoint());
        AddSegment(list, a, b);
        if (ends) ends->emplace_back(a, b);
    } else if (s.Type() == Seg2d::ArcType) {
        const auto& arc = static_cast<const Arc2d&>(s);
        // An arc goes in as three entries in this order: start point, axis vector, centre.
        const std::uint32_t n = list.SetAttributes(0.0, 1, 1);
        const Point3d a = f.ToWorld(arc.StartPoint());
        list.AddPoint(a, 0, 0, n);
        Vector3d axis = f.Normal();
        // The length of the axis holds the swept angle, so a single vector gives both the plane
        // and the extent of the arc.
        axis.SetLength(arc.MoveAng());
        list.AddVector(axis, 0);
        list.AddPoint(f.ToWorld(arc.Loc()), 2, 1, 0);
        if (ends) ends->emplace_back(a, f.ToWorld(arc.EndPoint()));
    }
}

// Without q the pattern stays in its own coordinates; with q each segment is relocated by that
// frame first.
void PatOnPlane(imp::GeomList& list, const Pattern2d& p, const Frame2d* q, const PlaneFrame3d& f, Ends* ends,
                int depth) {
    // Instances may nest; a pattern that names itself through its
    // instances is cut rather than followed without end.
    if (depth > 64) return;
    switch (p.Type()) {
    case kLoopPattern: {
        const auto& loop = static_cast<const Loop2d&>(p);
        if (loop.Count() <= 0) return;
        StoreHandle h = loop.Head();
        // The segments form a ring, so the walk ends on the count or on coming back to the head,
        // whichever is first. A segment that cannot be had is skipped.
        for (int k = 0; k < loop.Count(); ++k) {
            std::unique_ptr<Seg2d> s = loop.SegmentAt(h);
            if (s) {
                if (q) s->Relocate(q->Origin(), q->Direction(), Point2d(0, 0), Vector2d(1, 0));
                SegOnPlane(list, *s, f, ends);
            }
            h = loop.Next(h);
            if (h == loop.Head()) break;
        }
        break;
    }
    case kGroupPattern: {
        const auto& group = static_cast<const MultiLoop2d&>(p);
        if (group.Count() <= 0) return;
        StoreHandle h = group.Head();
        for (int k = 0; k < group.Count(); ++k) {
            // Members get the group's own q, since a group adds no placement.
            if (std::unique_ptr<Pattern2d> member = group.At(h)) PatOnPlane(list, *member, q, f, ends, depth + 1);
            h = group.Next(h);
            if (h == group.Head()) break;
        }
        break;
    }
    case kInstancePattern: {
        const auto& inst = static_cast<const PatternInstance2d&>(p);
        // The instance is rebuilt locally because Place changes it and p is const. Its frame after
        // Place already includes q, so it replaces q for the inner pattern and is not applied on
        // top of it.
        PatternInstance2d local(inst.PatternHandle(), inst.Frame());
        if (q) local.Place(*q);
        if (std::unique_ptr<Pattern2d> inner = local.Pattern()) {
            const Frame2d placement = local.Frame();
            PatOnPlane(list, *inner, &placement, f, ends, depth + 1);
        }
        break;
    }
    default: break;
    }
}

bool Same(const Point3d& a, const Point3d& b) { return !(a != b); }

}  // namespace

// Creates only the stores that are missing, so it can be called before every load.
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

// Adds the outline at the frame and, unless the thickness is within 0.0001 of zero, a second one
// moved along the normal and the edges joining them. The list receives the edges first, then the
// moved outline, then the original.
void MakeDouble(imp::GeomList& list, const Pattern2d& pattern, const Frame2d* q, const PlaneFrame3d& frame,
                double thickness) {
    imp::GeomList a;
    Ends ends;
    PatOnPlane(a, pattern, q, frame, &ends, 0);
    if (!NearlyEqual(thickness, 0.0, 0.0001)) {
        PlaneFrame3d moved = frame;
        Vector3d n = frame.Normal();
        n.SetLength(thickness);
        moved.Move(n);
        imp::GeomList b;
        PatOnPlane(b, pattern, q, moved, nullptr, 0);
        // One edge at every vertex: a loop's first vertex starts it, every
        // segment's end adds one, except the end that closes the loop on its
        // first vertex (which already has its edge).
        Point3d loopStart, previousEnd;
        bool inLoop = false;
        // A closed square gives four edges: one at its first start and three at ends, the fourth
        // end being the first start. An open chain of three segments also gives four, and a full
        // circle one.
        for (const auto& [start, end] : ends) {
            // A start that does not meet the previous end also opens a new loop, so open chains
            // and separate loops need no marker between them.
            if (!inLoop || !Same(start, previousEnd)) {
                AddSegment(list, start, start + n);
                loopStart = start;
                inLoop = true;
            }
            if (!Same(end, loopStart)) AddSegment(list, end, end + n);
            else inLoop = false;
            previousEnd = end;
        }
        b.CopyInto(list, 0, nullptr, 1.0);
    }
    a.CopyInto(list, 0, nullptr, 1.0);
}

// Only the value 1 includes the thickness; anything else passes 0.0, which draws the flat outline
// alone. A flange without an outline is skipped.
void MdGFlange(imp::GeomList& list, Part& part, Flange* flange, int includeThickness) {
    if (!flange || !flange->Outline()) return;
    MakeDouble(list, *flange->Outline(), nullptr, flange->Frame(), includeThickness == 1 ? part.Thickness() : 0.0);
}

int MdGPart(Part* part, imp::GeomList& list, Flange* root, int includeThickness, ExportContext& ctx) {
    if (!part || !root) return 0;
    long counter = 0;
    return Part::WalkCallback(root, [&](Flange* g) {
        ++counter;
        if (ctx.status) ctx.status(ProgressFlangeText(counter));
        // A nonzero result ends the walk; flanges already added stay in the list.
        if (ctx.stop && ctx.stop()) return 1;
        MdGFlange(list, *part, g, includeThickness);
        return 0;
    });
}

// Returns 1 when the whole part is loaded, and 0 on bad arguments, a failed read or a stop. In the
// last two cases the tree built so far is deleted, so the caller is not left with part of it.
int ExpRPart(Part* part, std::FILE* file, int folded, ExportContext& ctx) {
    if (!part || !file || !EnsureRecordStores()) return 0;
    std::vector<PartTreeEntry> entries;
    // Here 0 means success, the reverse of this function's own result.
    if (ReadPartTree(file, part, &entries) != 0) {
        if (Flange* root = part->Root()) part->DeleteSubtree(root);
        return 0;
    }
    long counter = 0;
    for (const PartTreeEntry& e : entries) {
        // Parents come before their children, so each flange unfolds
        // against a parent that is already flat.
        if (!folded && e.flange != part->Root()) part->TurnFlange1(e.flange);
        ++counter;
        if (ctx.status) ctx.status(ProgressFlangeText(counter));
        if (ctx.stop && ctx.stop()) {
            if (Flange* root = part->Root()) part->DeleteSubtree(root);
            return 0;
        }
    }
    return 1;
}

}  // namespace outwriter
