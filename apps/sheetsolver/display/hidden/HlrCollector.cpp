/*
 * Picks the edges of one face by figure type and element layer. Walk stores the face type and
 * starts the database walk; BeginFigure then opens a temporary set, VisitElement fills it and
 * EndFigure hands it on and drops it. Codes 2 to 5 pass whole figures to the sink, codes 6 and 7
 * reduce each bend figure to its end arcs, and codes 8 to 10 add edges straight to the target.
 */
#include "apps/sheetsolver/display/hidden/HlrCollector.h"

#include <cmath>
#include <numbers>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace sheetdisplay {

namespace {

constexpr int kFlangeType = 9;
constexpr int kBendType = 11;

}  // namespace

// Climbs the parent chain, so the nearest match wins: a contour in a kCutIn that lies inside a
// kBorOt gives 1.
int FigureSide(ModelDb* db, const FigureRecord& figure) {
    EntityRef up = figure.Parent();
    // The guard allows at most one step more than the figure table has records, so a parent chain
    // that loops still ends.
    for (std::uint32_t guard = 0; guard <= db->Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
        FigureHandle h(db, static_cast<std::int32_t>(up.Index()));
        if (h.Id() <= 0) break;
        switch (h.Buffer().Type()) {
        case HlrCollector::kBorOt:
        case HlrCollector::kCutOt: return 0;
        case HlrCollector::kBorIn:
        case HlrCollector::kCutIn: return 1;
        default: break;
        }
        up = h.Buffer().Parent();
    }
    return 3;
}

HlrCollector::HlrCollector(EdgeSet* target, FigureSink* owner, int code, const FacePlane* frame)
    : target_(target), owner_(owner), code_(code) {
    if (frame) frame_ = *frame;
}

// Code 8 is the union of 2 and 4, code 9 that of 3 and 5. An unknown code takes nothing.
bool HlrCollector::TakesLayer(int code, int layer) {
    switch (code) {
    case 2: return layer == 1 || layer == 6;
    case 3: return layer == 2 || layer == 7;
    case 4: return layer == 4 || layer == 9;
    case 5: return layer == 5 || layer == 10;
    case 6: return layer == 6;
    case 7: return layer == 7;
    case 8: return layer == 1 || layer == 6 || layer == 4 || layer == 9;
    case 9: return layer == 2 || layer == 7 || layer == 5 || layer == 10;
    case 10: return layer == 3 || layer == 8;
    default: return false;
    }
}

int HlrCollector::Walk(ModelDb* db, std::int32_t faceId) {
    FlangeHandle face(db, faceId);
    if (face.Id() <= 0) return 0;
    // BeginFigure compares sub-figures with this type, so it must be set before the walk starts.
    faceType_ = face.Buffer().Type();
    Reset(kEntity | kElements | kBeginFigure | kEndFigure);
    return db->WalkFlange(this, faceId, faceId, 0);
}

// A contour of side 3 is collected by neither code 4 nor code 5.
bool HlrCollector::CollectsPerFigure(ModelDb* db, const FigureRecord& figure) const {
    const int t = figure.Type();
    switch (code_) {
    case 2: return t == kBorOt;
    case 3: return t == kBorIn;
    case 4: return t == kContur && FigureSide(db, figure) == 0;
    case 5: return t == kContur && FigureSide(db, figure) == 1;
    default: return false;
    }
}

int HlrCollector::BeginFigure(ModelDb* db, std::int32_t, FigureRecord* record, int) {
    const int t = record->Type();
    // Sub-figures of the other kind of record belong to no face walked here.
    if (t == kFigureTypeSubFlange && faceType_ != kFlangeType) return 1;
    if (t == kFigureTypeSubBend && faceType_ != kBendType) return 1;
    if (CollectsPerFigure(db, *record)) {
        figure_ = std::make_unique<EdgeSet>();
    } else if (t == kFigureTypeSubBend && (code_ == 6 || code_ == 7)) {
        bendTarget_ = std::make_unique<EdgeSet>();
    }
    return 2;
}

int HlrCollector::VisitElement(ModelDb*, std::int32_t, ElementRecord* record, void* entity, int) {
    if (!record || !entity) return 2;
    const int layer = record->Layer();
    // Works on a copy, so clearing the layer leaves the caller's entity alone. The layer test uses
    // the record's layer.
    Entity3d e(*static_cast<const Entity3d*>(entity));
    e.SetLayer(0);
    if (!TakesLayer(code_, layer)) return 2;
    int mode = 0;
    record->Partner(&mode);
    const int pointMode = record->PointMode();
    if (code_ == 6 || code_ == 7) {
        // Without an open bend figure the element is dropped.
        if (bendTarget_) bendTarget_->Add(e, pointMode);
    } else if (code_ >= 2 && code_ <= 5) {
        if (figure_) figure_->Add(e, pointMode);
    } else if (target_) {
        target_->Add(e, pointMode);
    }
    return 2;
}

int HlrCollector::EndFigure(ModelDb* db, std::int32_t id, FigureRecord* record, int) {
    if (code_ >= 2 && code_ <= 5) {
        // The type is asked again because a nested figure of another type also ends here and must
        // not close the set.
        if (figure_ && CollectsPerFigure(db, *record)) {
            if (!figure_->Empty() && owner_) owner_->AddFigureRegion(*figure_, frame_);
            figure_.reset();
        }
        return 2;
    }
    if ((code_ == 6 || code_ == 7) && record->Type() == kFigureTypeSubBend && bendTarget_) {
        EndBendFigure(db, id);
        bendTarget_.reset();
    }
    return 2;
}

// Adds the two end arcs of a bend figure to the target, by copying them or by building them from
// the split lines.
void HlrCollector::EndBendFigure(ModelDb* db, std::int32_t figureId) {
    if (!target_) return;
    const std::size_t k = bendTarget_->Count();
    if (k == 0) return;
    // With four edges the arcs are copied and the straight lines, type 2, stay out.
    if (k == 4) {
        // The surface already holds its two end arcs.
        for (const Edge& e : bendTarget_->Edges())
            if (e.entity.Type() > 2) target_->Add(e.entity, e.pointMode);
        return;
    }
    // The end arcs from the two groups of split lines: point mode 2 on one
    // side of the bend, 3 on the other.
    const std::int32_t owner = db->OwningFlange(2, figureId, nullptr);
    if (owner <= 0) return;
    FlangeHandle h(db, owner);
    if (h.Id() <= 0) return;
    Space frame;
    Point3d O;
    Vector3d N, X;
    h.GetFrame(&frame, nullptr, &O, &N, &X);
    // Without a child record the angle stays 0, which takes the first branch below and arc type 3.
    double A = 0.0;
    const std::uint32_t child = h.Buffer().Child();
    if (child != 0) {
        FlangeHandle c(db, static_cast<std::int32_t>(child));
        if (c.Id() > 0) c.Buffer().GetBendValues(nullptr, &A, nullptr);
    }
    if (A >= 0)
        X = -X;
    else
        N = -N;
    // The z axis of L serves as the bend axis: points are ordered by z and the arc centres lie at
    // x = y = 0.
    Space L(&O, &N, &X);
    // The lowest and highest points along the axis of the split lines on one side.
    struct Group {
        bool any = false;
        Point3d lo, hi;  // local
    } g2, g3;
    for (const Edge& e : bendTarget_->Edges()) {
        if (e.entity.Type() != 2 || (e.pointMode != 2 && e.pointMode != 3)) continue;
        Group& g = e.pointMode == 2 ? g2 : g3;
        const Point3d s = L.ToLocal(*e.entity.StartPoint()), t = L.ToLocal(*e.entity.EndPoint());
        if (!g.any) {
            g.any = true;
            if (t.z() < s.z()) {
                g.lo = t;
                g.hi = s;
            } else {
                g.lo = s;
                g.hi = t;
            }
        } else {
            for (const Point3d& p : {s, t}) {
                if (p.z() < g.lo.z()) g.lo = p;
                if (p.z() > g.hi.z()) g.hi = p;
            }
        }
    }
    if (!g2.any || !g3.any) {
        // Without both sides no end arc can be built; what earlier bend
        // figures gave goes too, and the bend is drawn as plain edges.
        target_->Clear();
        return;
    }
    // Half the gap between the two sides at each end. Low points at z 0 and 2 give 1, and both
    // move to z 1, so each arc lies square to the axis.
    const double hLo = std::fabs(g2.lo.z() - g3.lo.z()) / 2, hHi = std::fabs(g2.hi.z() - g3.hi.z()) / 2;
    auto toward = [](Point3d& a, Point3d& b, double h) {
        if (a.z() < b.z()) {
            a = Point3d(a.x(), a.y(), a.z() + h);
            b = Point3d(b.x(), b.y(), b.z() - h);
        } else {
            a = Point3d(a.x(), a.y(), a.z() - h);
            b = Point3d(b.x(), b.y(), b.z() + h);
        }
    };
    toward(g2.lo, g3.lo, hLo);
    toward(g2.hi, g3.hi, hHi);
    // Both sides now share one z at each end, so either group can give the centre's height.
    const Point3d c1 = L.ToGlobal(Point3d(0, 0, g2.lo.z())), c2 = L.ToGlobal(Point3d(0, 0, g3.hi.z()));
    const ToleranceSet& tol = CurrentToleranceSet();
    const double pi = std::numbers::pi;
    // Half a turn is a type of its own; the angle is compared within the
    // angle tolerance, since a bend of pi is stored as a rounded double.
    int type = std::fabs(A) < pi ? 3 : 4;
    if (tol.EqualAngle(std::fabs(A), pi)) type = 5;
    // Over half a turn start, centre and end lie on one line and fix no plane, so the axis is
    // passed instead of the end point. A false result means no arc is added.
    auto makeArc = [&](const Point3d& s, const Point3d& c, const Point3d& e, Entity3d* out) {
        if (type == 5) return out->SetArcByAxis(s, c, L.ZAxis() * pi) != 0;
        return out->SetArcByEnds(s, c, e, type) != 0;
    };
    Entity3d arc1, arc2;
    const Point3d lo3 = L.ToGlobal(g3.lo), lo2 = L.ToGlobal(g2.lo), hi2 = L.ToGlobal(g2.hi), hi3 = L.ToGlobal(g3.hi);
    if (makeArc(lo3, c1, lo2, &arc1)) target_->Add(arc1, 0);
    if (makeArc(hi2, c2, hi3, &arc2)) target_->Add(arc2, 0);
}

}  // namespace sheetdisplay
