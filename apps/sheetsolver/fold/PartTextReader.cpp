#include "apps/sheetsolver/fold/PartTextReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Arc2d.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Flange.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/Part.h"
#include "lib/geometry/PartRecordReader.h"
#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/PatternInstance2d.h"
#include "lib/geometry/Frame2d.h"
#include "lib/geometry/PlaneFrame3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr int kFlange = 9, kSubFlange = 10, kBend = 11, kSubBend = 12;
constexpr int kWidth = 13, kBorOt = 14, kBorIn = 15, kCutOt = 16, kCutIn = 17, kContur = 18;

// The area a loop encloses, positive when it runs counterclockwise: the
// chords' shoelace sum and, for each arc, the segment between its chord and
// the arc.
double SignedArea(const Loop2d& loop) {
    double twice = 0.0;
    StoreHandle h = loop.Head();
    for (int i = 0; i < loop.Count() && h != NoHandle; ++i, h = loop.Next(h)) {
        const std::unique_ptr<Seg2d> seg = loop.SegmentAt(h);
        if (!seg) continue;
        const Point2d a = seg->StartPoint(), b = seg->EndPoint();
        twice += a.x() * b.y() - b.x() * a.y();
        if (seg->Type() == Arc2d::ArcType) {
            const auto& arc = static_cast<const Arc2d&>(*seg);
            const double r = arc.Radius(), t = arc.MoveAng();
            twice += r * r * (t - std::sin(t));
        }
    }
    return twice / 2;
}

const ToleranceSet& Tol() {
    static const ToleranceSet fallback(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    return GlobalToleranceSet ? *GlobalToleranceSet : fallback;
}

bool Near(const Point3d& a, const Point3d& b) { return Tol().Near3d(&a, &b) != 0; }

// A flange between two parallel bends must be longer than the two bends'
// outside setbacks: shorter, the bend zones would overlap and no flat
// pattern exists. The first such flange, named by the ids of the text, and
// its two lengths; empty where every flange has room.
std::string OverlappingBendZones(const std::vector<PartTreeEntry>& entries, double t) {
    const double tol = Tol().Coord();
    for (const PartTreeEntry& e : entries) {
        if (!e.flange || !e.flange->Parent()) continue;
        const Point2d p = e.flange->Point1();
        Vector2d v = e.flange->Vector1();
        if (v.Length() <= 0) continue;
        v = v * (1.0 / v.Length());
        const double own = e.flange->Bend().OutsideSetback(t);
        for (const PartTreeEntry& c : entries) {
            if (c.parentId != e.id || !c.flange) continue;
            Vector2d w = c.flange->Vector2();
            if (w.Length() <= 0) continue;
            w = w * (1.0 / w.Length());
            if (std::fabs(v.x() * w.y() - v.y() * w.x()) > Tol().Angle()) continue;
            const Point2d q = c.flange->Point2();
            const double gap = std::fabs(v.x() * (q.y() - p.y()) - v.y() * (q.x() - p.x()));
            const double need = own + c.flange->Bend().OutsideSetback(t);
            if (gap < need - tol) {
                char text[320];
                std::snprintf(text, sizeof text,
                              "the flange %d runs %.6g between its bend line and that of the flange %d, less than "
                              "the two bends' outside setbacks (%.6g): their bend zones would overlap",
                              e.id, gap, c.id, need);
                return text;
            }
        }
    }
    return {};
}

// The loop as a polygon: lines by their ends, arcs by chords of at most
// 1/32 of a turn.
std::vector<Point2d> LoopPolygon(const Loop2d& loop) {
    std::vector<Point2d> pts;
    StoreHandle h = loop.Head();
    for (int i = 0; i < loop.Count() && h != NoHandle; ++i, h = loop.Next(h)) {
        const std::unique_ptr<Seg2d> seg = loop.SegmentAt(h);
        if (!seg) continue;
        const Point2d a = seg->StartPoint();
        pts.push_back(a);
        if (seg->Type() != Arc2d::ArcType) continue;
        const auto& arc = static_cast<const Arc2d&>(*seg);
        const double r = arc.Radius(), sweep = arc.MoveAng();
        const Point2d c(a.x() - r * std::cos(arc.StartAng()), a.y() - r * std::sin(arc.StartAng()));
        const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * 3.14159265358979323846) * 32)));
        for (int k = 1; k < n; ++k) {
            const double t = arc.StartAng() + sweep * k / n;
            pts.emplace_back(c.x() + r * std::cos(t), c.y() + r * std::sin(t));
        }
    }
    return pts;
}

// Whether two edges of the loop that are no neighbours cross each other
// (each one's ends strictly on either side of the other, beyond the
// coordinate tolerance): such an outline bounds no face.
bool CrossesItself(const Loop2d& loop) {
    const std::vector<Point2d> p = LoopPolygon(loop);
    const std::size_t n = p.size();
    if (n < 4) return false;
    const double tol = Tol().Coord();
    // The signed distance of c from the line through a and b.
    auto side = [](const Point2d& a, const Point2d& b, const Point2d& c) {
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = std::hypot(dx, dy);
        return len > 0 ? (dx * (c.y() - a.y()) - dy * (c.x() - a.x())) / len : 0.0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Point2d& a = p[i];
        const Point2d& b = p[(i + 1) % n];
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const Point2d& c = p[j];
            const Point2d& d = p[(j + 1) % n];
            const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
            if (((s1 > tol && s2 < -tol) || (s1 < -tol && s2 > tol)) &&
                ((s3 > tol && s4 < -tol) || (s3 < -tol && s4 > tol)))
                return true;
        }
    }
    return false;
}

// Whether a cut-out leaves its outline: an edge of the one crossing an edge
// of the other (strictly, beyond the coordinate tolerance), or a corner of
// the cut-out outside the outline.
bool LeavesOutline(const Loop2d& cut, const Loop2d& outline) {
    const std::vector<Point2d> c = LoopPolygon(cut), o = LoopPolygon(outline);
    if (c.empty() || o.size() < 3) return false;
    const double tol = Tol().Coord();
    auto side = [](const Point2d& a, const Point2d& b, const Point2d& q) {
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = std::hypot(dx, dy);
        return len > 0 ? (dx * (q.y() - a.y()) - dy * (q.x() - a.x())) / len : 0.0;
    };
    for (std::size_t i = 0; i < c.size(); ++i)
        for (std::size_t j = 0; j < o.size(); ++j) {
            const Point2d &a = c[i], &b = c[(i + 1) % c.size()], &p = o[j], &q = o[(j + 1) % o.size()];
            const double s1 = side(a, b, p), s2 = side(a, b, q), s3 = side(p, q, a), s4 = side(p, q, b);
            if (((s1 > tol && s2 < -tol) || (s1 < -tol && s2 > tol)) &&
                ((s3 > tol && s4 < -tol) || (s3 < -tol && s4 > tol)))
                return true;
        }
    // No crossing: inside or outside as a whole; a corner tells which.
    const Point2d& q = c.front();
    bool in = false;
    for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
        const Point2d &a = o[i], &b = o[j];
        if ((a.y() > q.y()) != (b.y() > q.y()) && q.x() < a.x() + (q.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
            in = !in;
    }
    return !in;
}

// Every loop of an outline in order (the outer boundary first), each with
// the placement of the instance it came from; the members taken out of a
// multi-loop and the patterns of instances are kept alive with them.
struct PlacedLoop {
    const Loop2d* loop;
    std::optional<Frame2d> placement;
    // A segment of the loop, relocated so that the placement's origin goes
    // to (0, 0) and its direction to (1, 0).
    std::unique_ptr<Seg2d> SegmentAt(StoreHandle h) const {
        std::unique_ptr<Seg2d> s = loop->SegmentAt(h);
        if (s && placement) s->Relocate(placement->Origin(), placement->Direction(), Point2d(0, 0), Vector2d(1, 0));
        return s;
    }
};

struct LoopList {
    std::vector<std::unique_ptr<Pattern2d>> keep;
    std::vector<PlacedLoop> loops;
};

// By the pattern's type: a loop, an instance (a copy placed by the outer
// placement, its pattern built with the copy's frame as placement) or the
// members of a multi-loop; other types are skipped.
void Loops(const Pattern2d* p, const std::optional<Frame2d>& placement, LoopList* out) {
    if (!p) return;
    if (p->Type() == 0) {
        out->loops.push_back({static_cast<const Loop2d*>(p), placement});
    } else if (p->Type() == 1) {
        PatternInstance2d copy(*static_cast<const PatternInstance2d*>(p));
        if (placement) copy.Place(*placement);
        std::unique_ptr<Pattern2d> pattern = copy.Pattern();
        const Pattern2d* raw = pattern.get();
        out->keep.push_back(std::move(pattern));
        Loops(raw, copy.Frame(), out);
    } else if (p->Type() == 2) {
        const auto* m = static_cast<const MultiLoop2d*>(p);
        StoreHandle h = m->Head();
        for (int i = 0; i < m->Count() && h != NoHandle; ++i, h = m->Next(h)) {
            std::unique_ptr<Pattern2d> member = m->At(h);
            const Pattern2d* raw = member.get();
            out->keep.push_back(std::move(member));
            Loops(raw, placement, out);
        }
    }
}

// The outer boundary of a flange as a polygon in its own plane; empty for
// one placed by an instance (not looked at here).
std::vector<Point2d> OuterPolygon(const Flange& f) {
    LoopList list;
    Loops(f.SecondPattern() ? f.SecondPattern() : f.Outline(), std::nullopt, &list);
    if (list.loops.empty() || list.loops.front().placement) return {};
    return LoopPolygon(*list.loops.front().loop);
}

bool Inside(const std::vector<Point2d>& poly, const Point2d& p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point2d& a = poly[i];
        const Point2d& b = poly[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
            in = !in;
    }
    return in;
}

// The part of a parent that a child's bend takes: the rectangle over the
// child's edge on its bend line, as deep into the parent as the bend's
// outside setback. Empty where it cannot be told.
std::vector<Point2d> BendBand(const Flange& child, const std::vector<Point2d>& parent, double t) {
    const std::vector<Point2d> own = OuterPolygon(child);
    Vector2d v1 = child.Vector1(), v2 = child.Vector2();
    if (own.empty() || parent.size() < 3 || v1.Length() <= 0 || v2.Length() <= 0) return {};
    v1 = v1 * (1.0 / v1.Length());
    v2 = v2 * (1.0 / v2.Length());
    // The child's edge on its bend line, along the line.
    const double tol = Tol().Coord();
    const Point2d p1 = child.Point1();
    double lo = 1e300, hi = -1e300;
    for (const Point2d& q : own) {
        const double dx = q.x() - p1.x(), dy = q.y() - p1.y();
        if (std::fabs(v1.x() * dy - v1.y() * dx) > tol) continue;
        const double along = v1.x() * dx + v1.y() * dy;
        lo = std::min(lo, along);
        hi = std::max(hi, along);
    }
    const double depth = child.Bend().OutsideSetback(t);
    if (!(hi - lo > tol) || !(depth > tol)) return {};
    const Point2d p2 = child.Point2();
    const Point2d a(p2.x() + v2.x() * lo, p2.y() + v2.y() * lo), b(p2.x() + v2.x() * hi, p2.y() + v2.y() * hi);
    // Into the parent: the side of the line its material lies on.
    Vector2d n(-v2.y(), v2.x());
    const Point2d mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    const double probe = std::min(depth, 10 * tol) / 2;
    if (!Inside(parent, Point2d(mid.x() + n.x() * probe, mid.y() + n.y() * probe))) n = n * -1.0;
    return {a, b, Point2d(b.x() + n.x() * depth, b.y() + n.y() * depth),
            Point2d(a.x() + n.x() * depth, a.y() + n.y() * depth)};
}

// Whether two convex polygons share more than their boundary (by more than
// the tolerance across every separating direction).
bool Overlap(const std::vector<Point2d>& p, const std::vector<Point2d>& q) {
    const double tol = Tol().Coord();
    for (const std::vector<Point2d>* side : {&p, &q})
        for (std::size_t i = 0; i < side->size(); ++i) {
            const Point2d& a = (*side)[i];
            const Point2d& b = (*side)[(i + 1) % side->size()];
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            if (len <= 0) continue;
            const double nx = (a.y() - b.y()) / len, ny = (b.x() - a.x()) / len;
            double plo = 1e300, phi = -1e300, qlo = 1e300, qhi = -1e300;
            for (const Point2d& r : p) {
                plo = std::min(plo, nx * r.x() + ny * r.y());
                phi = std::max(phi, nx * r.x() + ny * r.y());
            }
            for (const Point2d& r : q) {
                qlo = std::min(qlo, nx * r.x() + ny * r.y());
                qhi = std::max(qhi, nx * r.x() + ny * r.y());
            }
            if (std::min(phi, qhi) - std::max(plo, qlo) <= tol) return false;
        }
    return true;
}

// Two bends on one flange whose zones take the same material of it (tabs
// on two edges meeting at a corner, too near the corner for both setbacks):
// no flat pattern exists. The first such pair, named by the ids of the
// text; empty where none.
std::string OverlappingBands(const std::vector<PartTreeEntry>& entries, double t) {
    for (const PartTreeEntry& e : entries) {
        if (!e.flange) continue;
        const std::vector<Point2d> parent = OuterPolygon(*e.flange);
        std::vector<std::pair<int, std::vector<Point2d>>> bands;
        for (const PartTreeEntry& c : entries)
            if (c.parentId == e.id && c.flange) {
                std::vector<Point2d> band = BendBand(*c.flange, parent, t);
                if (!band.empty()) bands.emplace_back(c.id, std::move(band));
            }
        for (std::size_t i = 0; i < bands.size(); ++i)
            for (std::size_t j = i + 1; j < bands.size(); ++j)
                if (Overlap(bands[i].second, bands[j].second)) {
                    char text[240];
                    std::snprintf(text, sizeof text,
                                  "the bend zones of the flanges %d and %d would take the same material of the "
                                  "flange %d",
                                  bands[i].first, bands[j].first, e.id);
                    return text;
                }
    }
    return {};
}

}  // namespace

// The cursors the outline's elements go in through: the current outer
// loop's two faces and WIDTH, the CUT figures of the flange, and the faces
// of the cut-out being written.
struct PartTextReader::OutlineCursors {
    ModelCursor outer{1}, inner{1}, width{1}, cutOt{1}, cutIn{1};
    ModelCursor contour{1}, contourInner{1};
    void Release() {
        for (ModelCursor* c : {&outer, &inner, &width, &cutOt, &cutIn, &contour, &contourInner}) c->ReleaseAll();
    }
};

PartTextReader::PartTextReader(PartModel* owner) : owner_(owner) {
    CreatePatRingStore();
    CreateLoopSegStore();
    part_ = std::make_unique<Part>();
    if (GlobalToleranceSet) SetGlobalTolerance(GlobalToleranceSet->Coord(), GlobalAngleTolerance);
}

PartTextReader::~PartTextReader() {
    part_.reset();
    DestroyLoopSegStore();
    DestroyPatRingStore();
}

int PartTextReader::Load(std::FILE* file) {
    if (!file || !part_ || !owner_ || !owner_->ModelDb()) return -1;
    std::vector<PartTreeEntry> entries;
    // Esc is polled after every flange read; a confirmed stop leaves the
    // model untouched.
    EscapeChecker* esc = GlobalToleranceSet ? GlobalToleranceSet->AbortCheck() : nullptr;
    const int read = ReadPartTree(file, part_.get(), &entries, nullptr,
                                  [esc] { return esc && esc->Check(1, 27) && esc->ConfirmAbort(3, 1); });
    if (read == -2) return -2;
    if (read != 0) return -1;
    // Every outline must start with its outer boundary, every loop hold a
    // segment and not cross itself, and every cut-out lie inside the outer
    // boundary; anything else is refused before the model is touched. The
    // file was read whole, so the refusal names the flange and what is
    // wrong with it rather than calling the file's format wrong.
    const auto refuse = [this](const std::string& what) {
        failure_ = "The part was read, but its flat pattern could not be built: " + what + ".";
        return -3;
    };
    for (const PartTreeEntry& e : entries) {
        const std::string flange = "the flange " + std::to_string(e.id);
        LoopList list;
        const Pattern2d* p = e.flange->SecondPattern() ? e.flange->SecondPattern() : e.flange->Outline();
        Loops(p, std::nullopt, &list);
        if (list.loops.empty()) return refuse(flange + " has no outline");
        if (list.loops.front().loop->Kind() != 0)
            return refuse("the outline of " + flange + " starts with a cut-out, not its outer boundary");
        for (std::size_t i = 0; i < list.loops.size(); ++i) {
            const std::string loop = (i == 0 ? "the outline of " : "a cut-out of ") + flange;
            if (list.loops[i].loop->Count() <= 0) return refuse(loop + " has no segment");
            if (CrossesItself(*list.loops[i].loop)) return refuse(loop + " crosses itself");
        }
        // A cut-out reaching out of its outline bounds no hole of the face.
        for (std::size_t i = 1; i < list.loops.size(); ++i)
            if (!list.loops[i].placement && !list.loops.front().placement &&
                LeavesOutline(*list.loops[i].loop, *list.loops.front().loop))
                return refuse("a cut-out of " + flange + " reaches out of its outline");
    }
    if (!part_->Root()) return 0;
    std::string overlap = OverlappingBendZones(entries, part_->Thickness());
    if (overlap.empty()) overlap = OverlappingBands(entries, part_->Thickness());
    if (!overlap.empty()) {
        failure_ = "The part was read, but its flat pattern could not be built: " + overlap + ".";
        return -3;
    }
    const int r = BuildModel(part_->Root());
    if (r == -1 || r == -3) {
        // A part that could not be built leaves no half-written model.
        owner_->ModelDb()->Reset(7);
        if (owner_->FlatDb()) owner_->FlatDb()->Reset(7);
    }
    return r;
}

int PartTextReader::BuildTree() { return part_ && part_->Root() ? BuildModel(part_->Root()) : 0; }

int PartTextReader::BuildModel(Flange* root) {
    if (!root) return 0;
    ok_ = true;
    const int r = BuildFlangeTree(root);
    if (r != 0) return r;
    if (!ok_) return -1;
    OperationVisitor op(owner_, nullptr);
    const int built = op.BuildFlat();
    if (built == -1) {
        failure_ = "The part was read, but its flat pattern could not be built: " + op.Failure() + ".";
        return -3;
    }
    return built;
}

int PartTextReader::BuildFlangeTree(Flange* flange) {
    if (EscapeChecker* esc = GlobalToleranceSet ? GlobalToleranceSet->AbortCheck() : nullptr) {
        if (esc->Check(1, 27) && esc->ConfirmAbort(3, 1)) return -2;
    }
    const std::int32_t parentRecord = WriteFlangeRecords(flange);
    if (!ok_) return -1;
    std::int32_t previousBend = 0;
    ModelDb* db = owner_->ModelDb();
    for (Flange* c = flange->FirstChild(); c; c = c->Next()) {
        // A child's BEND hangs on this flange's FLANGE record, after the
        // previous child's BEND.
        if (previousBend) {
            db->Read(4, previousBend);
            db->Flush(4);
        } else {
            db->Read(4, parentRecord);
        }
        const int r = BuildFlangeTree(c);
        if (r != 0) return r;
        previousBend = bendRecord_;
        bendRecord_ = 0;
        if (c->Next() == flange->FirstChild()) break;  // a ring of children
    }
    return 0;
}

bool PartTextReader::Append(int kind, int type, std::int32_t* id) {
    ModelDb* db = owner_->ModelDb();
    const std::int32_t n = db->Append(kind);
    if (!n) {
        ok_ = false;
        return false;
    }
    if (kind == 4)
        db->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
    else
        db->Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
    if (id) *id = n;
    return true;
}

int PartTextReader::WriteFlangeRecords(Flange* f) {
    ModelDb* db = owner_->ModelDb();
    current_ = f;
    const double t = part_->Thickness();
    const bool isRoot = f->Parent() == nullptr;
    const Bend& bend = f->Bend();
    const double A = bend.Angle();
    double R = bend.Radius();
    if (bend.RadiusKind() != 0 && A >= 0)
        R += t;
    else if (bend.RadiusKind() == 0 && A <= 0)
        R -= t;
    const PlaneFrame3d& frame = f->Frame();
    const Vector3d n = Unit3d(f->Normal());
    const Vector3d off = Tol().EqualCoord(t, 0.0) ? Vector3d(0, 0, 0) : n * t;
    const Pattern2d* pattern = f->SecondPattern() ? f->SecondPattern() : f->Outline();
    LoopList list;
    Loops(pattern, std::nullopt, &list);
    const std::vector<PlacedLoop>& loops = list.loops;

    auto line = [&](ModelCursor* c, const Point3d& a, const Point3d& b, int pm) {
        Entity3d e;
        e.SetLine(a, b);
        if (!db->AddElement3d(e, pm, 1, c)) ok_ = false;
    };
    auto arcAxis = [&](ModelCursor* c, const Point3d& s, const Point3d& centre, const Vector3d& axis) {
        Entity3d e;
        if (!e.SetArcByAxis(s, centre, axis)) e.SetPoint(centre);
        if (!db->AddElement3d(e, 1, 1, c)) ok_ = false;
    };
    auto setFrame = [&](const Point3d& o, const Vector3d& z, const Vector3d& x) {
        if (!db->SetFrame(&o, &z, &x, nullptr)) ok_ = false;
    };

    Point3d k2Frame;
    Vector3d dFrame;
    bool haveFrame = false;
    if (isRoot) {
        owner_->SetThickness(t);
        // The root's reference frame: the end and direction of the last
        // line of its outer loops.
        for (const PlacedLoop& placed : loops) {
            const Loop2d* loop = placed.loop;
            if (loop->Kind() != 0) continue;
            StoreHandle h = loop->Head();
            for (int i = 0; i < loop->Count() && h != NoHandle; ++i, h = loop->Next(h)) {
                std::unique_ptr<Seg2d> s = placed.SegmentAt(h);
                if (!s || s->Type() != Line2d::LineType) continue;
                const Point3d S = frame.ToWorld(s->StartPoint()), E = frame.ToWorld(s->EndPoint());
                k2Frame = E;
                dFrame = Unit3d(E - S);
                haveFrame = true;
            }
        }
    } else {
        if (!Append(4, kBend, &bendRecord_)) return 0;
        db->Cursor()->GetFlangeBuffer()->SetBendValues(A, R, bend.NeutralAxis());
        // The bend zone of every outline edge on the bend line.
        const Flange* parent = f->Parent();
        const Vector3d np = Unit3d(parent->Normal());
        const Vector3d V = f->Vector1World();
        const Point3d A1base = f->Point1World();
        const Point3d B0 = part_->BendGeometry(f);
        bool bendFrame = false;
        for (const PlacedLoop& placed : loops) {
            const Loop2d* loop = placed.loop;
            if (loop->Kind() != 0) continue;
            // Each edge on the bend line taken as the outline runs it
            // counterclockwise, however the text drew the outline: the bend
            // zone is laid from the edge's run across the flange's normal.
            const bool clockwise = SignedArea(*loop) < 0;
            StoreHandle h = loop->Head();
            for (int i = 0; i < loop->Count() && h != NoHandle; ++i, h = loop->Next(h)) {
                std::unique_ptr<Seg2d> seg = placed.SegmentAt(h);
                if (!seg || seg->Type() != Line2d::LineType) continue;
                if (clockwise) seg->Reverse();
                const Point3d S = frame.ToWorld(seg->StartPoint()), E = frame.ToWorld(seg->EndPoint());
                const Vector3d D = E - S;
                if (D.Length() == 0 || !AreParallel3d(D, V)) continue;
                const Vector3d w = Unit3d(Cross3d(D, n));
                Point3d A1 = A1base;
                const Point3d A2 = A >= 0 ? A1 + w * t : A1 - w * t;
                const bool onA1 = Near(S, A1) || AreParallel3d(A1 - S, D);
                const bool onA2 = Near(S, A2) || AreParallel3d(A2 - S, D);
                if (!onA1 && !onA2) continue;
                if (!onA1 && onA2) A1 = A2;
                Point3d B = B0;
                if (!Near(S, A1)) B = B0 + (S - A1);
                const Vector3d uD = Unit3d(D);
                Point3d K1, K2;
                if (A >= 0) {
                    K1 = B - np * R;
                    K2 = B - n * R;
                } else {
                    K1 = B + np * R;
                    K2 = B + n * R;
                }
                if (!bendFrame) {
                    if (A >= 0)
                        setFrame(B0, uD, np * -1.0);
                    else
                        setFrame(B0, uD * -1.0, np);
                    bendFrame = true;
                    k2Frame = K2;
                    dFrame = uD;
                    haveFrame = true;
                }
                const Vector3d npt = np * t, nt = n * t;
                std::int32_t sub = 0, fig = 0;
                if (!Append(2, kSubBend, &sub) || !Append(2, kBorOt, &fig)) return 0;
                line(nullptr, K1, K1 + D, 2);
                arcAxis(nullptr, K1 + D, B + D, uD * A);
                line(nullptr, K2 + D, K2, 3);
                arcAxis(nullptr, K2, B, uD * -A);
                db->Flush(2);
                if (!Append(2, kBorIn, &fig)) return 0;
                line(nullptr, K1 + npt, K1 + D + npt, 3);
                arcAxis(nullptr, K1 + D + npt, B + D, uD * A);
                line(nullptr, K2 + D + nt, K2 + nt, 2);
                arcAxis(nullptr, K2 + nt, B, uD * -A);
                db->Flush(2);
                if (!Append(2, kWidth, &fig)) return 0;
                line(nullptr, K2, K2 + nt, 1);
                line(nullptr, K1, K1 + npt, 1);
                line(nullptr, K1 + D, K1 + D + npt, 1);
                line(nullptr, K2 + D, K2 + D + nt, 1);
                db->Flush(2);
                db->Flush(2);  // out of the sub-bend
            }
        }
        db->Read(4, bendRecord_);
    }
    if (!Append(4, kFlange, &flangeRecord_)) return 0;
    if (!isRoot) db->Cursor()->GetFlangeBuffer()->SetBendValues(A, 0.0, 0.0);
    if (haveFrame) setFrame(k2Frame, n, dFrame);

    // The outline, loop by loop.
    OutlineCursors cursors;
    outline_ = &cursors;
    frame_ = &frame;
    normal_ = n;
    offset_ = off;
    firstLoop_ = 1;
    BuildPattern(pattern, std::nullopt);
    cursors.Release();
    outline_ = nullptr;
    frame_ = nullptr;
    db->Read(4, flangeRecord_);
    db->Flush(4);
    return flangeRecord_;
}

void PartTextReader::BuildPattern(const Pattern2d* pattern, const std::optional<Frame2d>& placement) {
    if (!pattern || !ok_) return;
    switch (pattern->Type()) {
    case 0: BuildLoop(static_cast<const Loop2d*>(pattern), placement); break;
    case 1: BuildInstance(static_cast<const PatternInstance2d*>(pattern), placement); break;
    case 2: BuildMultiLoop(static_cast<const MultiLoop2d*>(pattern), placement); break;
    default: break;  // no outline of its own
    }
}

void PartTextReader::BuildMultiLoop(const MultiLoop2d* loops, const std::optional<Frame2d>& placement) {
    StoreHandle h = loops->Head();
    for (int i = 0; i < loops->Count() && h != NoHandle && ok_; ++i, h = loops->Next(h)) {
        std::unique_ptr<Pattern2d> member = loops->At(h);
        BuildPattern(member.get(), placement);
    }
}

void PartTextReader::BuildInstance(const PatternInstance2d* instance, const std::optional<Frame2d>& placement) {
    // A copy placed by the outer placement; its pattern is built with the
    // copy's frame as the placement.
    PatternInstance2d copy(*instance);
    if (placement) copy.Place(*placement);
    std::unique_ptr<Pattern2d> pattern = copy.Pattern();
    BuildPattern(pattern.get(), copy.Frame());
}

void PartTextReader::BuildLoop(const Loop2d* loop, const std::optional<Frame2d>& placement) {
    ModelDb* db = owner_->ModelDb();
    OutlineCursors& c = *outline_;
    ModelCursor* face;
    ModelCursor* other;
    if (loop->Kind() == 0) {
        // An outer loop: SUBFLN with BOR_OT, BOR_IN, WIDTH, CUT_OT, CUT_IN;
        // the cut-outs after it go under its CUT figures.
        firstLoop_ = 0;
        c.Release();
        std::int32_t sub = 0;
        if (!Append(2, kSubFlange, &sub) || !Append(2, kBorOt, &borOt_)) return;
        db->Flush(2);
        if (!Append(2, kBorIn, &borIn_)) return;
        db->Flush(2);
        if (!Append(2, kWidth, &width_)) return;
        db->Flush(2);
        if (!Append(2, kCutOt, &cutOuter_)) return;
        db->Flush(2);
        if (!Append(2, kCutIn, &cutInner_)) return;
        db->Flush(2);
        db->Flush(2);  // the sub-flange closed: the next one goes after it
        db->Read(2, borOt_, &c.outer);
        db->Read(2, borIn_, &c.inner);
        db->Read(2, width_, &c.width);
        db->Read(2, cutOuter_, &c.cutOt);
        db->Read(2, cutInner_, &c.cutIn);
        face = &c.outer;
        other = &c.inner;
    } else {
        const int type = kContur;
        // The CUT cursors' buffers of the previous cut-out are stale (its
        // elements went in through other cursors): read them again.
        for (ModelCursor* k : {&c.cutOt, &c.cutIn}) {
            const std::int32_t prev = k->FigureId() < 0 ? -k->FigureId() : k->FigureId();
            *k->IdSlot(2) = 0;
            db->Read(2, prev, k);
            if (prev != cutOuter_ && prev != cutInner_) *k->IdSlot(2) = -prev;
        }
        if (!db->Append(2, &c.cutOt) || !db->Append(2, &c.cutIn)) {
            ok_ = false;
            return;
        }
        c.cutOt.GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
        c.cutIn.GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
        contour_ = c.cutOt.FigureId();
        contourInner_ = c.cutIn.FigureId();
        db->Flush(2, &c.cutOt);
        db->Flush(2, &c.cutIn);
        c.contour.ReleaseAll();
        c.contourInner.ReleaseAll();
        db->Read(2, contour_, &c.contour);
        db->Read(2, contourInner_, &c.contourInner);
        face = &c.contour;
        other = &c.contourInner;
    }
    // Outlines go in counterclockwise and cut-outs clockwise, whichever way
    // the text drew them: the cuts of the fold engine take the material on
    // one side of each contour (a hole drawn the outline's way would be cut
    // as material), and a flange's bend line is found on its outline run
    // that way (a tab drawn clockwise was refused as a bend line missing
    // the flange it lies on).
    const double sense = SignedArea(*loop);
    const bool reverse = loop->Kind() == 0 ? sense < 0 : sense > 0;
    StoreHandle h = reverse ? loop->Previous(loop->Head()) : loop->Head();
    for (int i = 0; i < loop->Count() && h != NoHandle && ok_; ++i, h = reverse ? loop->Previous(h) : loop->Next(h)) {
        std::unique_ptr<Seg2d> seg = loop->SegmentAt(h);
        if (!seg) continue;  // a segment that starts where it ends has no shape in a loop
        if (reverse) seg->Reverse();
        // Relocated so that the placement's origin goes to (0, 0) and its
        // direction to (1, 0).
        if (placement) seg->Relocate(placement->Origin(), placement->Direction(), Point2d(0, 0), Vector2d(1, 0));
        BuildSegment(*seg, face, other);
    }
    if (loop->Kind() != 0) {
        c.contour.ReleaseAll();
        c.contourInner.ReleaseAll();
    }
}

void PartTextReader::BuildSegment(const Seg2d& seg, ModelCursor* face, ModelCursor* other) {
    ModelDb* db = owner_->ModelDb();
    const PlaneFrame3d& frame = *frame_;
    auto line = [&](ModelCursor* c, const Point3d& a, const Point3d& b) {
        Entity3d e;
        e.SetLine(a, b);
        if (!db->AddElement3d(e, 1, 1, c)) ok_ = false;
    };
    auto arcAxis = [&](ModelCursor* c, const Point3d& s, const Point3d& centre, const Vector3d& axis) {
        Entity3d e;
        if (!e.SetArcByAxis(s, centre, axis)) e.SetPoint(centre);
        if (!db->AddElement3d(e, 1, 1, c)) ok_ = false;
    };
    // The edge on the outline's face and on the other face, and the width
    // line at its start.
    const Point3d S = frame.ToWorld(seg.StartPoint());
    if (seg.Type() == Arc2d::ArcType) {
        const auto& arc = static_cast<const Arc2d&>(seg);
        const Point3d c = frame.ToWorld(arc.Loc());
        arcAxis(face, S, c, normal_ * arc.MoveAng());
        arcAxis(other, S + offset_, c + offset_, normal_ * arc.MoveAng());
    } else {
        const Point3d E = frame.ToWorld(seg.EndPoint());
        line(face, S, E);
        line(other, S + offset_, E + offset_);
    }
    line(&outline_->width, S, S + offset_);
}
