// DimensionSet: items turned into lines and arcs of the dimension database,
// each tagged with its dimension's kind and index.
#include <cmath>
#include <numbers>

#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/Point3dList.h"

namespace sheetdisplay {

namespace {

// Reading moves the list's own cursor, so it is rewound first; a list read earlier would otherwise
// yield only its remaining points. A null list gives an empty vector.
std::vector<Point3d> ListPoints(Point3dList* list) {
    std::vector<Point3d> out;
    if (!list) return out;
    list->Rewind();
    Point3d p;
    while (list->ReadNext(&p)) out.push_back(p);
    return out;
}

Vector3d V(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

}  // namespace

// Records the owner twice: the index in the element's own record, index and kind in tags_. Both
// come from currentIndex_ and currentKind_, which must be set before drawing starts. Returns 0 if
// the database gives no valid id.
std::int32_t DimensionSet::AddDrawn(Entity3d entity) {
    entity.SetLayer(layer_);
    const std::int32_t id = db_->AddElement3d(entity, 0, 0);
    if (id <= 0) return 0;
    {
        ElementHandle h(db_.get(), id);
        h.Buffer().SetRef(static_cast<std::int32_t>(currentIndex_));
    }
    // Ids start at 1, so id 5 lives in tags_[4]. If tags_ held 3 entries it grows to 5, and the
    // skipped id 4 keeps {0, 0}.
    if (tags_.size() < static_cast<std::size_t>(id)) tags_.resize(static_cast<std::size_t>(id), {0, 0});
    tags_[static_cast<std::size_t>(id) - 1] = {currentIndex_, currentKind_};
    return id;
}

// Hands the previous database back to the caller. The tags are swapped along with it, so two
// databases can be used in turn and each finds its own tags again; there is room for two sets.
// Tags are cleared for a null database or one without records in table 1.
std::unique_ptr<ModelDb> DimensionSet::SetDb(std::unique_ptr<ModelDb> db) {
    std::swap(db_, db);
    std::swap(tags_, otherTags_);
    if (!db_ || !db_->HasRecords(1)) tags_.clear();
    return db;
}

// Ids outside tags_ give 0 for both values, and either output pointer may be null.
void DimensionSet::DrawnTag(std::int32_t element, std::uint32_t* index, std::uint32_t* kind) const {
    std::pair<std::uint32_t, std::uint32_t> t{0, 0};
    if (element > 0 && static_cast<std::size_t>(element) <= tags_.size()) t = tags_[static_cast<std::size_t>(element) - 1];
    if (index) *index = t.first;
    if (kind) *kind = t.second;
}

// Angular dimension 2 and linear dimension 2 both store 2 as their reference, so the kind from the
// tag must match as well before an element is deleted.
void DimensionSet::RemoveDrawn(std::uint32_t index, std::uint32_t kind) {
    if (!db_ || !db_->Table(1)) return;
    const std::uint32_t n = db_->Count(1);
    for (std::uint32_t id = 1; id <= n; ++id) {
        std::int32_t ref = 0;
        {
            // The handle has its own block so that it is gone before DeleteEntity works on the
            // same element.
            ElementHandle h(db_.get(), static_cast<std::int32_t>(id));
            if (h.Id() <= 0) continue;
            ref = h.Buffer().Ref();
        }
        std::uint32_t i = 0, k = 0;
        DrawnTag(static_cast<std::int32_t>(id), &i, &k);
        if (static_cast<std::uint32_t>(ref) == index && k == kind) {
            db_->DeleteEntity(static_cast<std::int32_t>(id), 1);
            tags_[id - 1] = {0, 0};
        }
    }
}

void DimensionSet::DrawPolyline(Polyline3d* polyline) {
    if (!polyline) return;
    const std::vector<Point3d> pts = ListPoints(polyline->Points());
    // The first point is the anchor; then pairs of points, one segment each.
    for (std::size_t i = 1; i + 1 < pts.size(); i += 2) {
        Entity3d e;
        if (e.SetLine(pts[i], pts[i + 1])) AddDrawn(e);
    }
}

// Draws the built outline first, then the item's own points as a continuation from the outline's
// last point. With a centre, a normal and a nonzero radius the continuation is a single arc;
// otherwise it is a chain of straight lines.
void DimensionSet::DrawPlaced(PlacedPolyline3d* placed, const Point3d* centre, double radius, const Vector3d* normal) {
    if (!placed) return;
    Point3dList outlineList;
    placed->Build(outlineList, centre);
    const std::vector<Point3d> outline = ListPoints(&outlineList);
    if (outline.size() >= 2 && (placed->Kind() == 5 || placed->Kind() == 6)) {
        const Vector3d n = normal ? Unit3d(*normal) : Vector3d(0, 0, 1);
        const Point3d c = outline[0], p = outline[1];
        Entity3d circle;
        // The axis vector carries the sweep in its length, so a unit normal times two pi makes a
        // full circle about c, starting at p.
        if (circle.SetArcByAxis(p, c, n * (2 * std::numbers::pi))) AddDrawn(circle);
    } else {
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            Entity3d e;
            if (e.SetLine(outline[i], outline[i + 1])) AddDrawn(e);
        }
    }
    const std::vector<Point3d> own = ListPoints(placed->Points());
    if (own.empty()) return;
    Point3d start = outline.empty() ? own.front() : outline.back();
    // Without an outline the first own point serves as the start, so the continuation begins at
    // the second one.
    const std::size_t from = outline.empty() ? 1 : 0;
    if (!centre || radius == 0.0 || !normal) {
        for (std::size_t i = from; i < own.size(); ++i) {
            Entity3d e;
            if (e.SetLine(start, own[i])) AddDrawn(e);
            start = own[i];
        }
        return;
    }
    if (from >= own.size()) return;
    const Point3d next = own[from];
    const Vector3d n = Unit3d(*normal);
    // Only the sign of the radius matters here: a negative one swaps the ends, and the arc still
    // turns positively about the normal. Its size follows from the distance between a and the
    // centre.
    const Point3d a = radius > 0 ? start : next, b = radius > 0 ? next : start;
    const Vector3d u1 = V(a - *centre), u2 = V(b - *centre);
    double sweep = std::atan2(Dot3d(n, Cross3d(u1, u2)), Dot3d(u1, u2));
    // atan2 gives an angle between minus pi and pi, while the arc needs a positive sweep. From (1,
    // 0, 0) to (0, -1, 0) about +z it gives -pi/2, which becomes 3pi/2; coincident directions
    // become a full turn.
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    Entity3d arc;
    if (arc.SetArcByAxis(a, *centre, n * sweep)) AddDrawn(arc);
}

void DimensionSet::DrawTextBox(const DimText& text, int isDimensionText) {
    const double w = text.Width(), h = text.Height(), a = text.Angle();
    const Vector3d base(w * std::cos(a), w * std::sin(a), 0);
    // Turning the base vector by 90 degrees gives the side direction. Width 4, height 1 and angle
    // 0 give corners (0, 0), (4, 0), (4, 1) and (0, 1) before the placement is applied.
    const Vector3d up = Unit3d(Vector3d(-base.y(), base.x(), 0)) * h;
    const Point3d c0(0, 0, 0);
    const Point3d local[4] = {c0, c0 + base, c0 + base + up, c0 + up};
    Point3d g[4];
    for (int i = 0; i < 4; ++i) g[i] = text.Placement().TransformPoint(local[i]);
    for (int i = 0; i < 4; ++i) {
        Entity3d e;
        if (!e.SetLine(g[i], g[(i + 1) % 4])) continue;
        if (!isDimensionText) e.SetStyle(static_cast<int>(LineStyle::PHANTOM));
        AddDrawn(e);
    }
}

void DimensionSet::DrawAngle(const AngleDimGraphic& item, int withText) {
    DrawPolyline(item.Line1());
    DrawPolyline(item.Line2());
    const double r = item.Radius();
    const Point3d c = item.Centre();
    // A negative radius is expressed by reversing the normal. The two outlines then get opposite
    // signs, so one arc leaves its outline and the other arrives at its outline, both turning the
    // same way about n.
    const Vector3d n = r < 0 ? -item.Normal() : item.Normal();
    DrawPlaced(item.Outline1(), &c, std::fabs(r), &n);
    DrawPlaced(item.Outline2(), &c, -std::fabs(r), &n);
    if (withText && item.List() && !item.List()->empty()) DrawTextBox(item.List()->front(), 1);
}

void DimensionSet::DrawLinear(const DimGraphic& item, int withText) {
    DrawPolyline(item.Line1());
    DrawPolyline(item.Line2());
    // With no centre or normal, DrawPlaced joins the points by straight lines.
    DrawPlaced(item.Outline1(), nullptr, 0, nullptr);
    DrawPlaced(item.Outline2(), nullptr, 0, nullptr);
    if (withText && item.List() && !item.List()->empty()) DrawTextBox(item.List()->front(), 1);
}

void DimensionSet::DrawRadius(const RadiusDimGraphic& item, int withText) {
    DrawPlaced(item.Outline1(), nullptr, 0, nullptr);
    DrawPlaced(item.Outline2(), nullptr, 0, nullptr);
    if (withText && item.List() && !item.List()->empty()) DrawTextBox(item.List()->front(), 1);
}

void DimensionSet::DrawLastAngle(int withText) {
    if (angles_.empty()) return;
    AngleDimGraphic item;
    // Loading by index also moves the walking position of this list, so a walk with NextText
    // continues after the last item.
    LoadAngle(&item, static_cast<std::uint32_t>(angles_.size()));
    // AddDrawn tags each element from these two values, so they are set before the first line is
    // drawn.
    currentKind_ = kAngular;
    currentIndex_ = static_cast<std::uint32_t>(angles_.size());
    DrawAngle(item, withText);
}

void DimensionSet::DrawLastLinear(int withText) {
    if (linears_.empty()) return;
    DimGraphic item;
    LoadLinear(&item, static_cast<std::uint32_t>(linears_.size()));
    currentKind_ = kLinear;
    currentIndex_ = static_cast<std::uint32_t>(linears_.size());
    DrawLinear(item, withText);
}

void DimensionSet::DrawLastRadius(int withText) {
    if (radii_.empty()) return;
    RadiusDimGraphic item;
    LoadRadius(&item, static_cast<std::uint32_t>(radii_.size()));
    currentKind_ = kRadial;
    currentIndex_ = static_cast<std::uint32_t>(radii_.size());
    DrawRadius(item, withText);
}

void DimensionSet::DrawLastNote() {
    if (texts_.empty()) return;
    DimText text;
    const auto index = static_cast<std::uint32_t>(texts_.size());
    // texts_ also holds the texts of dimensions. If the last entry is one of those, or a deleted
    // note, LoadNote fails and nothing is drawn.
    if (!LoadNote(&text, index)) return;
    currentKind_ = kNote;
    currentIndex_ = index;
    DrawTextBox(text, 0);
}

}  // namespace sheetdisplay
