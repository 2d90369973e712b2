// Model display: view setting, drawing through the bins or by id, and the
// element and key-point picks with their growing search circles.
#include "apps/sheetsolver/display/view/DisplayVisitor.h"

#include <cmath>

#include "apps/sheetsolver/model/BinRecord.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/strokefont/StrokeFont.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

// Sets up a view of a model, draws the model through it and finds the element or key point nearest
// to a place. The setters turn centre_, direction_ and radius_ into the painter's space and scale.
// Draw and Pick share a pattern: set mode_ and the search fields, save the database cursor, walk
// the bins or all the ids, restore the cursor. During a bin walk the database calls back TestBox
// or TestBox2d, then VisitBinRecord, and these take their orders only from the members. Results
// come back through result_ and resultKind_, and DrawText borrows mode_ and result_ for its own
// strokes.
constexpr int kEsc = 27;

// Esc polled through the current tolerance set's checker; an abort needs
// the checker's confirmation.
bool Aborted(int period) {
    ToleranceSet* set = GlobalToleranceSet;
    EscapeChecker* checker = set ? set->AbortCheck() : nullptr;
    // Without a tolerance set or a checker nothing can be aborted, and every draw or pick runs to
    // its end.
    if (!checker) return false;
    return checker->Check(period, kEsc) && checker->ConfirmAbort(1, 1);
}

// Drops the z of a, so it measures in the flat pattern's own plane.
double Gap2d(const Point3d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Empty means inverted limits. A single point, with min equal to max, is not empty, and z is not
// looked at.
bool EmptyBox(const Box3d& b) { return b.minX > b.maxX || b.minY > b.maxY; }

}  // namespace

// The radius stays 0 here, and the scale is a half size divided by the radius, so a view radius
// has to be set before the scale or the window.
DisplayVisitor::DisplayVisitor(ModelDb* db, ModelVisitor* chained) : ViewPainter(nullptr), db_(db), chained_(chained) {}

// Takes over the view but not the work in progress: mode, tolerance, pick results and saved cursor
// start from their defaults.
DisplayVisitor::DisplayVisitor(const DisplayVisitor* other) : ViewPainter(other ? other->Device() : nullptr) {
    if (other) {
        db_ = other->db_;
        chained_ = other->chained_;
        direction_ = other->direction_;
        centre_ = other->centre_;
        radius_ = other->radius_;
        SetSpace(&other->ViewSpace());
        ViewPainter::SetWindowCorners(other->WindowBox().Min(), other->WindowBox().Max(), other->Scale());
        ViewPainter::SetWindow(other->WindowCentre(), other->HalfSize(), other->Scale());
        return;
    }
    direction_ = Vector3d(0, 0, -1);
    radius_ = 1.0;
    DefineSpace(&centre_, &direction_, nullptr);
    ViewPainter::SetWindow(Point2d(0, 0), 1.0, 1.0);
}

DisplayVisitor::~DisplayVisitor() = default;

// False also without a database, so a true answer proves db_ is there, while a false one does not.
bool DisplayVisitor::Is3d() const { return db_ && db_->Mode() == 8; }

int DisplayVisitor::SameDirection(const DisplayVisitor* other) const {
    if (!other || !GlobalToleranceSet) return 0;
    return GlobalToleranceSet->Parallel3d(other->direction_, direction_) > 0 ? 1 : 0;
}

// Rebuilds the view space from the current centre_ and direction_, so both must hold their new
// values before this is called.
void DisplayVisitor::Redefine(const Vector3d* xDirection) { DefineSpace(&centre_, &direction_, xDirection); }

// The view circle of radius_ fills the window's half size: half size 300 and radius 150 give scale
// 2. Needs a radius other than 0.
void DisplayVisitor::ScaleFollows() { SetScale(HalfSize() / radius_); }

// A null argument keeps the current centre or direction. Radius and scale stay as they are.
void DisplayVisitor::SetView(const Point3d* centre, const Vector3d* direction, const Vector3d* xDirection) {
    if (centre) centre_ = *centre;
    if (direction) direction_ = Unit3d(*direction);
    if (centre || direction || xDirection) Redefine(xDirection);
}

void DisplayVisitor::SetFlatView(const Point2d* centre, const Vector2d* xDirection) {
    if (centre) centre_ = Point3d(centre->x(), centre->y(), 0.0);
    // Copied out before Redefine, because the axis belongs to the space that Redefine is about to
    // rebuild. The other setters keep the x axis in the same way, so the picture does not turn.
    const Vector3d x = xDirection ? Vector3d(xDirection->x(), xDirection->y(), 0.0) : ViewSpace().XAxis();
    direction_ = Vector3d(0, 0, 1);
    Redefine(&x);
}

void DisplayVisitor::SetRadius(double r) {
    radius_ = r;
    ScaleFollows();
}

void DisplayVisitor::SetCentre(const Point3d& centre, double r) {
    centre_ = centre;
    const Vector3d x = ViewSpace().XAxis();
    Redefine(&x);
    // A radius of 0 or less means keep the present radius and scale and only move the centre.
    if (r > 0.0) {
        radius_ = r;
        ScaleFollows();
    }
}

// The view circle gets the segment from a to b as its diameter. The points must differ, as
// ScaleFollows divides by the radius.
void DisplayVisitor::FitPoints(const Point3d& a, const Point3d& b) {
    centre_ = Point3d((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
    radius_ = Distance3d(a, b) / 2;
    const Vector3d x = ViewSpace().XAxis();
    Redefine(&x);
    ScaleFollows();
}

void DisplayVisitor::FitFlatPoints(const Point2d& a, const Point2d& b) {
    centre_ = Point3d((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, 0.0);
    radius_ = Distance2d(a, b) / 2;
    const Vector3d x = ViewSpace().XAxis();
    Redefine(&x);
    ScaleFollows();
}

void DisplayVisitor::SetScaleFor(double halfSize) { SetScale(halfSize / radius_); }

// The scale follows from the half size and the model radius, so set the radius first when both
// change.
void DisplayVisitor::SetWindow(const Point2d& centre, double halfSize) {
    ViewPainter::SetWindow(centre, halfSize, halfSize / radius_);
}

void DisplayVisitor::SetWindowCorners(const Point2d& p1, const Point2d& p2) {
    // Half the diagonal counts as the half size: corners 600 by 800 apart give 500, and with
    // radius 250 a scale of 2.
    ViewPainter::SetWindowCorners(p1, p2, Distance2d(p1, p2) / 2 / radius_);
}

void DisplayVisitor::ZoomToScreenRect(const Point2d& p1, const Point2d& p2) {
    // Centre and radius are converted with the old space and scale, so both come before Redefine
    // and the new window.
    centre_ = ScreenToModel3d(Point2d((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2));
    radius_ = PixelsToModel(Distance2d(p1, p2) / 2);
    const Vector3d x = ViewSpace().XAxis();
    Redefine(&x);
    ViewPainter::SetWindowCorners(p1, p2, 0.0);
}

void DisplayVisitor::Zoom(const Point2d& p1, const Point2d& p2, int code) {
    const Vector3d x = ViewSpace().XAxis();
    const Point2d mid((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
    const double half = Distance2d(p1, p2) / 2;
    switch (code) {
    case 0: {
        if (!db_) return;
        // Fits the whole extent into the rectangle, which becomes the window. An empty model
        // leaves the view untouched.
        const Box3d& box = db_->Extent();
        if (EmptyBox(box)) return;
        centre_ = box.Center();
        radius_ = box.HalfDiagonal();
        if (!(radius_ > 0.0)) radius_ = 1.0;  // a model of one point still gets a view
        Redefine(&x);
        // Works out the scale from radius_, so it has to follow the new radius.
        SetWindowCorners(p1, p2);
        return;
    }
    case 1:
        centre_ = ScreenToModel3d(mid);
        // The window stays and the rectangle's half diagonal becomes the view radius, so a smaller
        // rectangle gives a larger scale.
        radius_ = PixelsToModel(half);
        ScaleFollows();
        break;
    case 2:
        centre_ = ScreenToModel3d(mid);
        // The radius grows by the ratio of window to rectangle: half size 400, rectangle half 100
        // and radius 50 give radius 200, and the scale falls to a quarter. The rectangle must not
        // be a single point.
        radius_ = HalfSize() / half * radius_;
        ScaleFollows();
        break;
    default: return;
    }
    // Cases 1 and 2 have moved the centre, so the space is rebuilt here with the old x axis. An
    // unknown code has returned before this with nothing changed.
    Redefine(&x);
}

// Codes 0 to 6 and the default take their axes from the given space, or from the model's own axes
// when it is null. Code 7 starts from the current view instead. Centre, radius and scale are kept.
void DisplayVisitor::SetStandardView(int code, const Space* space) {
    const Vector3d X = space ? space->XAxis() : Vector3d(1, 0, 0);
    const Vector3d Y = space ? space->YAxis() : Vector3d(0, 1, 0);
    const Vector3d Z = space ? space->ZAxis() : Vector3d(0, 0, 1);
    Vector3d z, x;
    switch (code) {
    case 0: z = -X, x = Y; break;
    case 1: z = X, x = -Y; break;
    case 2: z = -Z, x = Y; break;
    case 3: z = Z, x = Y; break;
    case 4: z = Y, x = X; break;
    case 5: z = -Y, x = -X; break;
    case 6:
        z = -(X + Y + Z);
        // Square to both Z and the view direction, which keeps Z upright in the picture. With the
        // plain axes z is (-1, -1, -1), the cross product is (1, -1, 0) and x becomes (-1, 1, 0).
        x = -Cross3d(Z, z);
        break;
    case 7:
        // Reversing both z and x leaves their cross product, the y axis, as it was, so the view
        // turns round without tipping over.
        z = -direction_;
        x = -ViewSpace().XAxis();
        break;
    default: z = Z, x = X; break;
    }
    direction_ = Unit3d(z);
    Redefine(&x);
}

// There is one slot only, so a save must not be nested in another, and each way out after it has
// to go through RestoreCursor.
void DisplayVisitor::SaveCursor() {
    if (db_) db_->GetCurrent(&savedCursor_[0], &savedCursor_[1], &savedCursor_[2], 0);
}

void DisplayVisitor::RestoreCursor() {
    if (db_) db_->SetCurrent(&savedCursor_[0], &savedCursor_[1], &savedCursor_[2]);
}

int DisplayVisitor::DrawAll() { return Draw(false); }

int DisplayVisitor::DrawVisible() { return Draw(true); }

int DisplayVisitor::Draw(bool visibleOnly) {
    if (!chained_ && !Device()) return 0;
    if (!db_) return 0;
    // Has to be set before the walk, because TestBox and VisitBinRecord read it. A pick puts its
    // own tolerance in the same member.
    tolerance_ = CurrentToleranceSet().Coord();
    const Box3d& box = db_->Extent();
    if (EmptyBox(box)) return 1;  // an empty model: nothing to draw
    const Point3d m = box.Center();
    const double h = box.HalfDiagonal();
    const double d = ViewSpace().PlaneDistance(centre_, m, Space::XY_PLANE);
    // The model's enclosing sphere misses the view circle: with h 10 and radius 50 a distance of
    // 70 is out of sight. That counts as a successful draw.
    if (h + radius_ + tolerance_ < d) return 1;
    SaveCursor();
    int result = 1;
    OutputDevice* device = Device();
    // Remembered before the flag is cleared, so that the end of the draw sets it again, and calls
    // EndDraw, only if it was set on entry.
    const bool autoRelease = device && device->TestFlags(OutputDevice::AutoRelease);
    if (device) {
        device->BeginDraw();
        device->ClearFlagBits(OutputDevice::AutoRelease);
    }
    // True when the model may stick out of the view circle: with radius 100 and h 30, once the
    // centres are more than 70 apart plus the tolerance. Otherwise everything is in view, so the
    // bins could sort nothing out and the plain loop is used.
    const bool clip = radius_ - h + tolerance_ < d;
    const bool flat = !Is3d();
    if (db_->TreeList() && clip) {
        mode_ = visibleOnly ? (flat ? kVisibleFlat : kVisible3d) : (flat ? kDrawFlat : kDraw3d);
        SetMode(0);
        result = db_->WalkAll(0, this);
    } else {
        // Every element, in id order; the plain walk gets no mode of its
        // own, Handle reads the kind of draw from these two.
        const std::uint32_t saved = mode_;
        mode_ = visibleOnly ? (flat ? kVisibleFlat : kVisible3d) : (flat ? kDrawFlat : kDraw3d);
        const std::uint32_t n = db_->Count(1);
        for (std::uint32_t id = 1; id <= n; ++id) {
            if (Aborted(visibleOnly ? 100 : 200)) {
                // Stopped by the user: reported as not drawn, as the bin walk does.
                result = 0;
                break;
            }
            const int r = Handle(static_cast<std::int32_t>(id), clip);
            if (r == 0) {
                result = 0;
                break;
            }
        }
        mode_ = saved;
    }
    if (autoRelease) {
        device->SetFlagBits(OutputDevice::AutoRelease);
        device->EndDraw();
    }
    RestoreCursor();
    return result;
}

// Draws one element for the draw modes 1 to 4: 1 done or skipped, 0 refused.
int DisplayVisitor::Handle(std::int32_t id, bool clip) {
    const bool visibleOnly = (mode_ & 0xFF) == kVisible3d || (mode_ & 0xFF) == kVisibleFlat;
    if (Is3d()) {
        Entity3d e;
        // An element that cannot be read counts as skipped, not refused, so a gap in the ids does
        // not end the draw.
        if (!db_->ReadElementEntity3d(&e, id, 0, nullptr)) return 1;
        if (visibleOnly && !IsVisible3d(&e)) return 1;
        // The chained visitor goes first, and its refusal keeps the element from the device too.
        if (chained_ && !chained_->VisitEntity3d(db_, id, &e, 1000)) return 0;
        if (Device() && !DrawEntity3d(&e, kColourByCode, clip)) return 0;
        return 1;
    }
    Entity2d e;
    if (!db_->ReadElementEntity2d(&e, id, 0, nullptr)) return 1;
    if (visibleOnly && !IsVisible2d(&e)) return 1;
    if (chained_ && !chained_->VisitEntity2d(db_, id, &e, 1000)) return 0;
    if (Device() && !DrawEntity2d(&e, kColourByCode, clip)) return 0;
    return 1;
}

// Unlike Handle it tests no visibility, offers the element to both targets whatever the first one
// says, and succeeds if either takes it. A given entity is used instead of reading id and must be
// an Entity3d in mode 8, an Entity2d otherwise.
int DisplayVisitor::DrawElement(std::int32_t id, const void* entity, std::uint32_t colour) {
    if ((!chained_ && !Device()) || (id == 0 && !entity) || !db_) return 0;
    SaveCursor();
    int result = 0;
    if (Is3d()) {
        Entity3d own;
        const Entity3d* e = static_cast<const Entity3d*>(entity);
        if (!e && db_->ReadElementEntity3d(&own, id, 0, nullptr)) e = &own;
        if (e) {
            const int a = chained_ ? chained_->VisitEntity3d(db_, id, e, 1000) : 0;
            const int b = Device() ? DrawEntity3d(e, colour, 1) : 0;
            result = (a || b) ? 1 : 0;
        }
    } else {
        Entity2d own;
        const Entity2d* e = static_cast<const Entity2d*>(entity);
        if (!e && db_->ReadElementEntity2d(&own, id, 0, nullptr)) e = &own;
        if (e) {
            const int a = chained_ ? chained_->VisitEntity2d(db_, id, e, 1000) : 0;
            const int b = Device() ? DrawEntity2d(e, colour, 1) : 0;
            result = (a || b) ? 1 : 0;
        }
    }
    RestoreCursor();
    return result;
}

// Compares the box's enclosing sphere with the view or search circle as seen along the view. It
// may let in a box that lies just outside but does not turn away one that touches. Modes without a
// 3D walk get 0.
int DisplayVisitor::TestBox(const Box3d* region, std::uint16_t) {
    if (!region) return 0;
    const Point3d cb = region->Center();
    const double hb = region->HalfDiagonal();
    switch (mode_ & 0xFF) {
    case kDraw3d:
    case kVisible3d:
        return ViewSpace().PlaneDistance(centre_, cb, Space::XY_PLANE) < hb + radius_ + tolerance_ ? 1 : 0;
    case kNearest3d:
    case kKeyPoint3d:
        return ViewSpace().PlaneDistance(searchCentre_, cb, Space::XY_PLANE) < hb + searchRadius_ + tolerance_ ? 1
                                                                                                             : 0;
    default: return 0;
    }
}

// The flat twin of TestBox, measuring in the pattern's plane and answering for the flat modes
// only.
int DisplayVisitor::TestBox2d(const Box2d* region, std::uint16_t) {
    if (!region) return 0;
    const Point2d cb = region->Center();
    const double hb = region->HalfDiagonal();
    switch (mode_ & 0xFF) {
    case kDrawFlat:
    case kVisibleFlat: return Gap2d(centre_, cb) < hb + radius_ + tolerance_ ? 1 : 0;
    case kNearestFlat:
    case kKeyPointFlat: return Gap2d(searchCentre_, cb) < hb + searchRadius_ + tolerance_ ? 1 : 0;
    default: return 0;
    }
}

// Follows one bin's chain of elements and draws or measures each. The mode decides whether region
// is read as a Box3d or a Box2d, so it must match the kind of walk. Returning 0 ends the whole
// walk, 1 goes on to the next bin.
int DisplayVisitor::VisitBinRecord(BinRecord* bin, const void* region) {
    if (!bin || bin->Start() == 0 || !db_ || !region) return 1;
    const std::uint32_t op = mode_ & 0xFF;
    const bool flat = op == kDrawFlat || op == kVisibleFlat || op == kNearestFlat || op == kKeyPointFlat;
    bool clip = false;
    if (op == kDraw3d || op == kVisible3d) {
        const Box3d* b = static_cast<const Box3d*>(region);
        // Decided afresh for each bin, so elements of a bin wholly inside the view circle are
        // drawn without clipping.
        clip = radius_ - b->HalfDiagonal() + tolerance_ < ViewSpace().PlaneDistance(centre_, b->Center(), Space::XY_PLANE);
    } else if (op == kDrawFlat || op == kVisibleFlat) {
        const Box2d* b = static_cast<const Box2d*>(region);
        clip = radius_ - b->HalfDiagonal() < Gap2d(centre_, b->Center());
    }
    const Point2d p2(pick_.x(), pick_.y());
    const bool centres = (mode_ & kCentres) != 0, middles = (mode_ & kMiddles) != 0;
    std::int32_t id = bin->Start();
    while (id > 0) {
        std::int32_t links[2] = {0, 0};
        // The second link is the next id in the bin. A failed read gives 0, which ends the chain.
        const std::int32_t next = db_->GetBinLinks(id, links) ? links[1] : 0;
        if (Aborted(100)) {
            // A stopped nearest pick reports nothing, since a closer element may be left unseen. A
            // key-point pick keeps its best so far.
            if (op == kNearest3d || op == kNearestFlat) result_ = 0;
            return 0;
        }
        if (op >= kDraw3d && op <= kVisibleFlat) {
            if (Handle(id, clip) == 0) break;  // a refusal abandons this bin only
        } else {
            // Starts as large as best_ does, so an element that yields no distance cannot win. The
            // strict comparison below leaves a tie with the element found first.
            double d = 1e308;
            int kind = 0;
            bool read = false;
            if (!flat) {
                Entity3d e;
                read = db_->ReadElementEntity3d(&e, id, 0, nullptr) != 0;
                if (read && op == kNearest3d) d = e.ScreenDistance(pick_, ViewSpace(), tolerance_, best_);
                if (read && op == kKeyPoint3d) kind = e.NearestKeyPoint(pick_, &ViewSpace(), centres, middles, &d);
            } else {
                Entity2d e;
                read = db_->ReadElementEntity2d(&e, id, 0, nullptr) != 0;
                if (read && op == kNearestFlat) d = e.Distance(p2);
                if (read && op == kKeyPointFlat) kind = e.NearestKeyPoint(p2, centres, middles, &d);
            }
            const bool keyPick = op == kKeyPoint3d || op == kKeyPointFlat;
            if (read && (!keyPick || kind > 0) && d < best_) {
                best_ = d;
                result_ = id;
                resultKind_ = kind;
                // Nothing can usefully beat a hit within the tolerance, so the walk ends here with
                // result_ kept.
                if (NearlyEqual(d, 0.0, tolerance_)) return 0;  // found
            }
        }
        id = next;
    }
    // Picks stamp the bin so that the wider circles of the same pick pass it by.
    if (op >= kNearest3d && op <= kKeyPointFlat) db_->MarkBinModified();
    return 1;
}

// Searches the bins in circles that double in size round the picked point until a hit is near
// enough, or tries every element when there are no bins. Zero means nothing was found.
std::int32_t DisplayVisitor::Pick(const Point3d& projected, double tolerance, std::uint32_t mode) {
    // Cleared before the first return, because the key-point picks read these members afterwards
    // and not the return value.
    result_ = 0;
    resultKind_ = 0;
    if (!db_) return 0;
    const std::uint32_t op = mode & 0xFF;
    const bool flat = op == kNearestFlat || op == kKeyPointFlat;
    SaveCursor();
    pick_ = projected;
    searchCentre_ = projected;
    best_ = 1e308;
    tolerance_ = tolerance;
    const Box3d& box = db_->Extent();
    if (EmptyBox(box)) {
        RestoreCursor();
        return 0;
    }
    const Point3d m = box.Center();
    const double h = box.HalfDiagonal();
    double r = 0.0;
    if (db_->TreeList() && db_->RootBox())
        r = 2.0 * db_->RootBox()->HalfDiagonal() / std::pow(2.0, db_->MaxLevels() + 1);
    const double d = flat ? Distance3d(pick_, m) : ViewSpace().PlaneDistance(m, pick_, Space::XY_PLANE);
    // For a point outside the model the first circle is widened to reach it: with h 10, r 1 and d
    // 50 it becomes 41, just past the near side at 40.
    if (h + r < d) r = d - h + r;
    if (db_->TreeList()) {
        mode_ = mode;
        SetMode(0);
        // One stamp serves all the circles of this pick, so a wider circle searches only the bins
        // not yet done, while best_ carries over.
        const std::int32_t stamp = db_->NextSearchStamp();
        while (r < radius_) {
            searchRadius_ = r;
            const Point3d& test = flat ? pick_ : searchCentre_;
            if (Distance3d(test, centre_) > radius_ - r) {
                // Keep the search circle inside the view circle.
                const Vector3d toward = Unit3d(Vector3d(pick_.x() - centre_.x(), pick_.y() - centre_.y(),
                                                        pick_.z() - centre_.z()));
                // With view radius 100, r 20 and a point 90 from the centre, the circle's centre
                // moves in to 80, so that it just touches the edge of the view.
                searchCentre_ = centre_ + toward * (radius_ - r);
            }
            // The walk was cut short by an exact hit or by Esc, and VisitBinRecord has already
            // settled result_ for both.
            if (!db_->WalkAll(stamp, this)) {
                RestoreCursor();
                return result_;
            }
            // An element's centre may lie outside its bin box, so a centre
            // pick cannot stop at the first circle that holds a candidate.
            const bool centresOutside = (op == kKeyPoint3d || op == kKeyPointFlat) && (mode & kCentres) != 0;
            if (NearlyEqual(best_, 0.0, tolerance_) || (best_ < r && !centresOutside)) {
                RestoreCursor();
                return result_;
            }
            r *= 2.0;
        }
        // The circles have outgrown the view, so a last walk covers the whole view circle and
        // takes the best there is.
        searchCentre_ = centre_;
        searchRadius_ = radius_;
        db_->WalkAll(stamp, this);
        RestoreCursor();
        return result_;
    }
    // No bins: the 3D picks need the 3D model, the flat ones a flat pattern.
    if ((!flat && !Is3d()) || (flat && db_->Mode() != 4)) {
        RestoreCursor();
        return 0;
    }
    const bool centres = (mode & kCentres) != 0, middles = (mode & kMiddles) != 0;
    const bool keyPick = op == kKeyPoint3d || op == kKeyPointFlat;
    const Point2d p2(pick_.x(), pick_.y());
    const std::uint32_t n = db_->Count(1);
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (Aborted(200)) {
            if (!keyPick) result_ = 0;
            break;
        }
        const auto id = static_cast<std::int32_t>(i);
        double dist = 1e308;
        int kind = 0;
        if (!flat) {
            Entity3d e;
            if (!db_->ReadElementEntity3d(&e, id, 0, nullptr)) continue;
            if (keyPick)
                kind = e.NearestKeyPoint(pick_, &ViewSpace(), centres, middles, &dist);
            else
                dist = e.ScreenDistance(pick_, ViewSpace(), tolerance_, best_);
        } else {
            Entity2d e;
            if (!db_->ReadElementEntity2d(&e, id, 0, nullptr)) continue;
            if (keyPick)
                kind = e.NearestKeyPoint(p2, centres, middles, &dist);
            else
                dist = e.Distance(p2);
        }
        // The same rule as in VisitBinRecord: a key-point pick counts only elements that offered a
        // key point.
        if ((!keyPick || kind > 0) && dist < best_) {
            best_ = dist;
            result_ = id;
            resultKind_ = kind;
            if (NearlyEqual(dist, 0.0, tolerance_)) break;
        }
    }
    RestoreCursor();
    return result_;
}

std::int32_t DisplayVisitor::PickNearest(const Point3d& point, double tolerance) {
    // The point is first dropped onto the view plane, as the search measures distances across the
    // view, not in depth.
    return Pick(ViewSpace().ProjectPoint(point, Space::XY_PLANE), tolerance, kNearest3d);
}

std::int32_t DisplayVisitor::PickNearestFlat(const Point2d& point, double tolerance) {
    return Pick(Point3d(point.x(), point.y(), 0.0), tolerance, kNearestFlat);
}

std::int32_t DisplayVisitor::PickAt(const Point2d* pixel) {
    if (!pixel) return 0;
    // The tolerance is one pixel in model units, so it shrinks as the view is zoomed in.
    if (Is3d()) return PickNearest(ScreenToModel3d(*pixel), PixelsToModel(1.0));
    return PickNearestFlat(ScreenToModel2d(*pixel), PixelsToModel(1.0));
}

namespace {
// A reference holds ids up to 65535; larger ones have no reference.
EntityRef KeyRef(int kind, std::int32_t id) {
    EntityRef ref;
    // Kind 0, a pick without a hit, also leaves the reference as constructed.
    if (kind > 0 && id > 0 && id <= 0xFFFF) ref.Set(kind, id, 0);
    return ref;
}
}  // namespace

// The pick leaves only an id and a kind, so the element is read again and the kind serves as its
// point number. The origin is returned for a miss but can also be a real key point. An id above
// 65535 still gives its point, though ref stays unset.
Point3d DisplayVisitor::PickKeyPoint(const Point3d& point, double tolerance, int centres, int middles,
                                     EntityRef* ref) {
    const std::uint32_t mode = kKeyPoint3d | (centres ? kCentres : 0u) | (middles ? kMiddles : 0u);
    Pick(ViewSpace().ProjectPoint(point, Space::XY_PLANE), tolerance, mode);
    if (ref) *ref = KeyRef(resultKind_, result_);
    Entity3d e;
    if (resultKind_ > 0 && result_ > 0 && Is3d() && db_->ReadElementEntity3d(&e, result_, 0, nullptr))
        return e.Point(resultKind_);
    return Point3d(0, 0, 0);
}

Point2d DisplayVisitor::PickKeyPointFlat(const Point2d& point, double tolerance, int centres, int middles,
                                         EntityRef* ref) {
    const std::uint32_t mode = kKeyPointFlat | (centres ? kCentres : 0u) | (middles ? kMiddles : 0u);
    Pick(Point3d(point.x(), point.y(), 0.0), tolerance, mode);
    if (ref) *ref = KeyRef(resultKind_, result_);
    Entity2d e;
    // Is3d is also false without a database, so db_ needs its own test here.
    if (resultKind_ > 0 && result_ > 0 && db_ && !Is3d() && db_->ReadElementEntity2d(&e, result_, 0, nullptr))
        return e.Point(resultKind_);
    return Point2d(0, 0);
}

int DisplayVisitor::DrawText(StrokeFont* text, std::uint32_t value) {
    if (!text || (!chained_ && !Device())) return 0;
    ClearFlags(63);
    // With no database and no placement the target stores nothing and hands each segment to
    // VisitEntity2d below.
    textTarget_.SetTarget(*text, nullptr, this, nullptr);
    OutputDevice* device = Device();
    const bool autoRelease = device && device->TestFlags(OutputDevice::AutoRelease);
    if (device) device->ClearFlagBits(OutputDevice::AutoRelease);
    mode_ = kText;
    // Holds the colour word while the text is drawn, which overwrites the last pick's id.
    result_ = static_cast<std::int32_t>(value);
    text->Draw(0);
    if (autoRelease) {
        device->SetFlagBits(OutputDevice::AutoRelease);
        device->EndDraw();
    }
    return 1;
}

// Acts only while mode_ says text, so any other caller gets 0. For DrawText's strokes db is null
// and word is 1, and the chained visitor receives them like that. Its answer is ignored, so it
// cannot stop a text.
int DisplayVisitor::VisitEntity2d(ModelDb* db, std::int32_t word, const Entity2d* entity, int parameter) {
    if ((mode_ & 0xFF) != kText) return 0;
    if (chained_) chained_->VisitEntity2d(db, word, entity, parameter);
    // The text's own colour word, from DrawText.
    if (Device()) DrawEntity2d(entity, static_cast<std::uint32_t>(result_), 1);
    return 1;
}

// The same for strokes placed in space. DrawText gives no placement, so its own strokes take the
// 2D step.
int DisplayVisitor::VisitEntity3d(ModelDb* db, std::int32_t word, const Entity3d* entity, int parameter) {
    if ((mode_ & 0xFF) != kText) return 0;
    if (chained_) chained_->VisitEntity3d(db, word, entity, parameter);
    if (Device()) DrawEntity3d(entity, static_cast<std::uint32_t>(result_), 1);
    return 1;
}

int DisplayVisitor::ReportIssue(std::int32_t, std::int32_t, void*, int) { return 0; }
