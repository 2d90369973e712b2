// The face search of the part checker: once a flange or bend outline is
// closed, the unassociated elements lying on that face are looked at for the
// wall of a cut-out (a thickness line whose face point lies inside the flat
// outline). Thickness lines on the outline itself join the face's WIDTH
// figure on the way.
#include <cmath>

#include "apps/sheetsolver/checking/CheckCursor.h"
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace {
constexpr int kWidthType = 13;
constexpr int kPolyLine = 21;

// False without a database, for ids of 0 or less and for ids past the table's count, so callers
// can pass a figure id that was never set; out is filled only by the final read.
bool StoredFigure(ModelDb* db, std::int32_t id, FigureRecord* out) {
    JournalledStore* s = db ? db->Table(2) : nullptr;
    return s && id > 0 && static_cast<std::uint32_t>(id) <= s->Count() && s->Read(out->Data(), id) > 0;
}

// Reads the start and end point of an element in stored sense.
bool EndsOf(ModelDb* db, std::int32_t id, Point3d* s, Point3d* e) {
    Entity3d ent;
    // An entity that lacks either end point counts as unreadable, and s and e then keep what the
    // caller had in them.
    if (!db->ReadElementEntity3d(&ent, id, 0, nullptr) || !ent.StartPoint() || !ent.EndPoint()) return false;
    *s = *ent.StartPoint();
    *e = *ent.EndPoint();
    return true;
}
}  // namespace

Point3d PartChecker::OffsetRadially(const Point3d& point, double distance, const Space& frame) {
    const Point3d local = frame.ToLocal(point);
    const double r = std::hypot(local.x(), local.y());
    // A point on the axis has no radial direction: it stays where it is.
    if (r <= 0.0) return point;
    // The local x and y are scaled together and z is kept. Local (3, 4, 7) with distance 5 has r =
    // 5 and k = 2 and becomes (6, 8, 7). A negative distance moves the point towards the axis, and
    // past it once its size exceeds r.
    const double k = (r + distance) / r;
    return frame.ToGlobal(Point3d(local.x() * k, local.y() * k, local.z()));
}

int PartChecker::SearchFace(int stepCode) {
    if (!db_) return 1;
    const ToleranceSet& t = CurrentToleranceSet();
    const double thickness = Thickness();
    // The margin is the drift of an angle tolerance over the model's whole diagonal, plus the
    // coordinate tolerance and half the sheet. With an angle tolerance of 0.001, a half diagonal
    // of 500, a coordinate tolerance of 0.01 and thickness 2 it is 1 + 0.01 + 1 = 2.01.
    searchRadius_ = t.Angle() * (2.0 * db_->Extent().HalfDiagonal()) + t.Coord() + thickness * 0.5;
    Box3d box = partBox_;
    if (box.Min().x() > box.Max().x()) return 1;  // nothing built yet: no face to search
    // Only this copy grows. TestFaceMember later compares against partBox_ itself, so the wider
    // box brings in candidates without loosening that test.
    box.Set(box.Min() - Point3d(searchRadius_, searchRadius_, searchRadius_),
            box.Max() + Point3d(searchRadius_, searchRadius_, searchRadius_));
    int result;
    if (stepCode == 9) {
        searchMode_ = kFaceFlange;
        Space* s = plane_->Space();
        searchFrame_ = s;
        if (!s) return 1;
        // The plane's frame is shifted to mid-sheet for the duration of the search, which puts the
        // two faces at z = -t/2 and +t/2, as TestFaceMember expects. Push and Pop must stay paired
        // around RunSearch, since searchFrame_ points at this same frame.
        const Point3d mid(0, 0, thickness * 0.5);
        s->Push(&mid, nullptr, nullptr);
        result = RunSearch(box, -searchStamp_);
        s->Pop();
    } else {
        // A bend needs no shift: depth is measured from bendRadius_ instead, so that radius must
        // be set before this search runs.
        searchMode_ = kFaceBend;
        searchFrame_ = bendSearch_->Frame();
        if (!searchFrame_) return 1;
        result = RunSearch(box, -searchStamp_);
    }
    return result;
}

int PartChecker::VisitFaceBin() {
    CheckCursor cursor(db_, searchStamp_);
    int first = 1;
    int result = 1;
    const int code = searchMode_ == kFaceFlange ? 9 : 11;
    // Each id is handed to Walk1 or Walk2 exactly once before the next Step or the final Finish,
    // also when the loop is about to stop.
    for (std::int32_t id = cursor.Step(&first); id > 0; id = cursor.Step(&first)) {
        // Counted before the visited list and the filter, so elements that are passed over are in
        // the total as well.
        ++elementsVisited_;
        if (TakeVisited(id)) {
            cursor.Walk1(id);
            continue;
        }
        bool passed = false;
        // An unreadable element ends the search with the same 0 as a wall that was found; the
        // result alone does not tell the two apart.
        if (!ElementPasses(id, &passed)) {
            cursor.Walk1(id);
            result = 0;
            break;
        }
        if (!passed) {
            cursor.Walk1(id);
            continue;
        }
        Entity3d e;
        if (!db_->ReadElementEntity3d(&e, id, 0, nullptr)) {
            cursor.Walk1(id);
            result = 0;
            break;
        }
        const int r = TestFaceMember(code, e, id);
        if (r == 2)
            cursor.Walk1(id);
        else
            cursor.Walk2(id);
        if (r == 0) {
            result = 0;
            break;
        }
    }
    cursor.Finish();
    return result;
}

// The tests run from cheap to costly: type and length, the part box, direction and depth across
// the sheet, and last the flattened face point against the outline. ClassMember(3) is filled
// before that last test, so it stands for a cut-out wall only when the result is 0.
int PartChecker::TestFaceMember(int code, const Entity3d& entity, std::int32_t id) {
    if (entity.Type() == Entity3d::POINT || !searchFrame_) return 1;
    const ToleranceSet& tol = CurrentToleranceSet();
    const double t = Thickness();
    const bool thin = cutOutsThin_ != 0;
    const Point3d* s0 = entity.StartPoint();
    const Point3d* e0 = entity.EndPoint();
    if (!s0 || !e0) return 1;
    // With the thickness considered, only a straight line exactly one thickness long goes on: at
    // thickness 2 a line of length 2 passes, while an arc or a line of length 5 does not. Without
    // it, any curve with two end points goes on.
    if (!thin && !(entity.Type() == Entity3d::LINE && tol.EqualCoord(Distance3d(*s0, *e0), t))) return 1;

    const std::int32_t figure = code == 9 ? figureId_ : bendFigureId_;
    FigureRecord current;
    const bool haveFigure = StoredFigure(db_, figure, &current);

    // The member: the element, or the polyline it belongs to read end to end.
    Point3d S = *s0, E = *e0;
    EntityRef member(1, id, 0);
    const std::int32_t poly = tables_->OutermostFigure(id, kPolyLine);
    if (poly > 0 && haveFigure && !current.Parent().IsNull()) {
        int dir = 0;
        const std::int32_t a = db_->ContourFirst(poly, &dir);
        dir = 0;
        const std::int32_t b = db_->ContourLast(poly, &dir);
        Point3d as, ae, bs, be;
        // If an end element is missing or unreadable, the single element and its own end points
        // stay the member.
        if (a > 0 && b > 0 && EndsOf(db_, a, &as, &ae) && EndsOf(db_, b, &bs, &be)) {
            S = as;
            E = be;
            member = EntityRef(2, poly, 0);
        }
    }

    const double c = tol.Coord();
    if (partBox_.IsOutside(S, c) && partBox_.IsOutside(E, c)) return 1;
    // Matters only in the mode without thickness: a member with one end outside the part box is
    // not tried as a crossing line and can count only through an end lying on a face.
    const bool oneOutside = partBox_.IsOutside(S, c) || partBox_.IsOutside(E, c);

    const Vector3d z = searchFrame_->ZAxis();
    bool thicknessLine = false;
    Point3d facePoint;
    // Signed depth from the mid-sheet radius: with bendRadius_ 5 and thickness 2, a point at
    // radius 4 gives -1 and one at radius 6 gives +1.
    auto radial = [&](const Point3d& p) { return searchFrame_->AxisDistance(p, 0) - bendRadius_; };
    if (!(thin && oneOutside)) {
        const double len = Distance3d(S, E);
        const Vector3d d = len > 0 ? Vector3d((E.x() - S.x()) / len, (E.y() - S.y()) / len, (E.z() - S.z()) / len)
                                   : Vector3d(0, 0, 0);
        const double cosZ = std::fabs(d.x() * z.x() + d.y() * z.y() + d.z() * z.z());
        if (code == 9) {
            if (len > 0 && 1.0 - cosZ <= tol.Angle()) {
                const double zs = searchFrame_->ToLocal(S).z(), ze = searchFrame_->ToLocal(E).z();
                // The face point is the end at -t/2, and the flag is toggled when that is E. At
                // thickness 2, zs = 1 and ze = -1 take the second branch.
                if (tol.EqualCoord(zs, -t / 2) && tol.EqualCoord(ze, t / 2)) {
                    thicknessLine = true;
                    facePoint = S;
                } else if (tol.EqualCoord(ze, -t / 2) && tol.EqualCoord(zs, t / 2)) {
                    thicknessLine = true;
                    member.ToggleFlag();
                    facePoint = E;
                }
            }
        } else if (len > 0 && cosZ <= tol.Angle()) {
            const double ds = radial(S), de = radial(E);
            // The outer face is the larger radius for base code 0, the smaller for 1.
            const bool sSmall = tol.EqualCoord(ds, -t / 2) && tol.EqualCoord(de, t / 2);
            const bool sLarge = tol.EqualCoord(ds, t / 2) && tol.EqualCoord(de, -t / 2);
            if (sSmall || sLarge) {
                thicknessLine = true;
                // With base code 0 the end at the larger radius is the face point, with 1 the
                // smaller. So ds = +t/2 picks S for code 0, but for code 1 it picks E and toggles
                // the member.
                const bool sOuter = (baseCode_ == 0) == sLarge;
                if (!sOuter) member.ToggleFlag();
                facePoint = sOuter ? S : E;
            }
        }
    }
    if (thicknessLine) {
        ClassMember(3) = member;
    } else {
        if (!thin) return 1;
        // A cut-out drawn on one face only: the other face's point is made up.
        bool found = false;
        // S is tried first and wins when both ends lie on a face.
        for (const Point3d* p : {&S, &E}) {
            if (code == 9) {
                const double zp = searchFrame_->ToLocal(*p).z();
                if (tol.EqualCoord(zp, -t / 2) || tol.EqualCoord(zp, t / 2)) {
                    facePoint = *p;
                    found = true;
                }
            } else {
                const double dp = radial(*p);
                if (tol.EqualCoord(dp, -t / 2) || tol.EqualCoord(dp, t / 2)) {
                    facePoint = *p;
                    found = true;
                }
            }
            if (found) break;
        }
        if (!found) return 1;
        ClassMember(3) = member;
    }

    // The face point against the flat outline of the face.
    if (!haveFigure || !unfold_) return 2;
    ::ModelDb* flat = model_ ? model_->FlatDb() : nullptr;
    // The face's outline in the flat model; while there is none, nothing can be decided and the
    // member is not taken.
    const std::int32_t flatFigure = current.Ref();
    if (!flat || flatFigure <= 0) return 2;
    const Point2d q = unfold_->FlatPoint(facePoint, code == 9 ? PartModel::kFlange : PartModel::kBend);
    ModelCursor cursor(1);
    ModelWalker walker(flat, &cursor);
    const int inside = walker.PointInContour2d(q, EntityRef(2, flatFigure, 0));
    // State 0 after the contour test means the point lies on the outline itself. It is kept apart
    // from inside, because a line there belongs to the face's edge and not to a cut-out.
    const bool onOutline = walker.GetState() == 0;
    cursor.ReleaseAll();
    if (!onOutline && !inside) return 2;
    if (!onOutline) {
        faceStart_ = facePoint;
        faceStartCrosses_ = thicknessLine;
        return 0;
    }
    // A line on the outline that does not cross the sheet is no thickness line and stays
    // unassociated.
    if (!thicknessLine) return 2;
    AttachToWidth(figure, member, code == 9 ? 3 : 8);
    // The line now belongs to the outline, so it must not remain recorded as the first wall of a
    // cut-out.
    ClassMember(3) = EntityRef();
    return 2;
}

// Returns 1 once the elements are linked, and 0 when the arguments are unusable or the WIDTH
// figure can be neither read nor made.
int PartChecker::AttachToWidth(std::int32_t parent, EntityRef member, int layer) {
    if (!db_ || parent <= 0 || member.IsNull()) return 0;
    int dir = 0;
    std::int32_t width = db_->ChildFigureOfType(kWidthType, parent, &dir);
    ModelCursor cursor(1);
    if (width <= 0) {
        // The new figure is appended through the cursor, so the parent has to be loaded into it
        // first.
        if (db_->Read(2, parent, &cursor) != parent) {
            cursor.ReleaseAll();
            return 0;
        }
        width = db_->Append(2, &cursor);
        if (width <= 0) {
            cursor.ReleaseAll();
            return 0;
        }
        int type = kWidthType;
        cursor.GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
    } else if (db_->Read(2, width, &cursor) != width) {
        cursor.ReleaseAll();
        return 0;
    }
    // Elements of the member: the element itself or every element of its polyline.
    std::int32_t ids[64];
    // The ids are collected before anything is linked, because moving an element while ContourNext
    // is stepping would change the chain being followed.
    int n = 0;
    if (member.Table() == 1) {
        ids[n++] = member.Id();
    } else {
        int d = 0;
        for (std::int32_t el = db_->ContourFirst(member.Id(), &d); el > 0 && n < 64;
             el = db_->ContourNext(member.Id(), el, &d))
            ids[n++] = el;
    }
    for (int i = 0; i < n; ++i) db_->Link(1, ids[i], 0, &cursor);
    db_->Flush(2, &cursor);
    cursor.ReleaseAll();
    // The codes are written through separate handles, after the cursor has flushed the figure and
    // let go of its records. An element whose handle cannot be opened keeps its old code.
    for (int i = 0; i < n; ++i) {
        ElementHandle h(db_, ids[i]);
        if (h.RawId() > 0) h.Buffer().SetLayer(layer);
    }
    return 1;
}
