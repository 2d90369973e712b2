// HiddenLineModel: one hidden-line redraw. Faces come back to front from
// the tree; each is filled as an opaque polygon region with its side walls,
// and its edges are drawn on top. Edges of no ordered face are cut at the
// face planes and drawn at the point of the sequence where the faces in
// front of them cover them.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/display/hidden/HiddenLineWindow.h"
#include "apps/sheetsolver/display/hidden/detail/FaceData.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/win/Gdi.h"

namespace sheetdisplay {

namespace {

// A thousandth of a degree in radians; arcs that sweep less are left out of outlines and walls.
constexpr double kMinSweep = 1.7453292519943296e-05;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Releases a region when it goes out of scope unless taken.
struct RegionGuard {
    win::HRGN r = nullptr;
    ~RegionGuard() {
        if (r) win::DeleteObject(r);
    }
    // Empties the guard, so the caller becomes the owner and must delete the region.
    win::HRGN Take() {
        win::HRGN t = r;
        r = nullptr;
        return t;
    }
};

// Clearing the handle makes a second call harmless; Draw releases regions that the painting may
// already have released.
void DeleteRegion(win::HRGN& r) {
    if (r) win::DeleteObject(r);
    r = nullptr;
}

// Type 6 is not counted, so such an edge adds no outline points and no side wall.
bool IsArc(const Entity3d& e) { return e.Type() >= 3 && e.Type() <= 5; }

Vector3d Vec(const Point3d& a) { return Vector3d(a.x(), a.y(), a.z()); }

// The arc's points p0 (start) .. pn at equal steps.
std::vector<Point3d> ArcPoints(const Entity3d& e, int n) {
    // Needs n of at least 1 and gives n + 1 points: n = 4 gives the start and the points at 0.25,
    // 0.5, 0.75 and 1.
    std::vector<Point3d> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    pts.push_back(*e.StartPoint());
    for (int k = 1; k <= n; ++k) pts.push_back(e.PointAt(static_cast<double>(k) / n));
    return pts;
}

// The loop's sense about the normal: twice its signed area seen along it.
double SignedArea(const EdgeSet& fig, const Vector3d& normal) {
    // Arcs add seven inner points, so their bulge counts towards the area. Neighbouring edges
    // store their shared corner twice, which adds nothing because the cross product of equal
    // vectors is zero. A unit square run counterclockwise about the normal gives 2, clockwise -2,
    // and a loop without points gives 0.
    std::vector<Point3d> pts;
    for (const Edge& e : fig.Edges()) {
        if (!e.entity.StartPoint()) continue;
        pts.push_back(*e.entity.StartPoint());
        if (IsArc(e.entity)) {
            for (int k = 1; k < 8; ++k) pts.push_back(e.entity.PointAt(k / 8.0));
        }
        if (e.entity.EndPoint()) pts.push_back(*e.entity.EndPoint());
    }
    Vector3d sum(0, 0, 0);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Point3d& a = pts[i];
        const Point3d& b = pts[(i + 1) % pts.size()];
        sum = sum + Cross3d(Vec(a), Vec(b));
    }
    return Dot3d(sum, normal);
}

}  // namespace

std::uint32_t HiddenLineModel::Colour(int index) const {
    // The default table serves when there are no settings or they carry no table.
    const ColorTable* table = settings_ && settings_->ColorTable() ? settings_->ColorTable() : &defaultColours_;
    const Color c = table->GetColor(index);
    // Windows colour values hold red in the lowest byte: red 255, green 128, blue 0 gives 255 +
    // 128 * 256 = 33023.
    return static_cast<std::uint32_t>(c.Red()) | static_cast<std::uint32_t>(c.Green()) << 8 |
           static_cast<std::uint32_t>(c.Blue()) << 16;
}

bool HiddenLineModel::OffsetSurfaceVisible(const FacePlane& plane) const {
    // Outside a redraw the view is taken along Z. A face seen edge-on (product 0) counts as not
    // showing its offset surface.
    const Vector3d z = paint_ ? paint_->viewZ : Vector3d(0, 0, 1);
    return Dot3d(plane.normal, z) > 0 && !NearlyEqual(Thickness(), 0.0, 1e-15) && showThickness_;
}

int HiddenLineModel::DrawDb(const EdgeSet& edges) {
    // An empty set gives 0 just as a stop does, so callers that take 0 for a stop must test for
    // empty first.
    if (edges.Empty() || !paint_ || !paint_->window) return 0;
    return paint_->window->DrawEdges(edges, Colour(0)) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Regions

namespace {

// Turns model geometry into clipped device regions. It borrows the window, the device context and
// the client region and releases none of them.
struct RegionWork {
    HiddenLineWindow* window;
    win::HDC hdc;
    win::HRGN client;

    win::POINT Pixel(const Point3d& p) const {
        const Point3d q = window->ProjectPoint(p);
        const Point2d px = window->WorldToPixel(q.x(), q.y());
        win::POINT d;
        // Rounds to the nearest pixel, halves upwards: 2.5 gives 3 and -2.5 gives -2. The y axis
        // is turned over, so with a client height of 600 a y of 100.2 becomes 500.
        d.x = static_cast<int>(std::floor(px.x() + 0.5));
        d.y = window->ClientHeight() - static_cast<int>(std::floor(px.y() + 0.5));
        return d;
    }

    // True when the box, moved by shift, projects wholly outside the world window.
    bool Outside(const Box3d& box, const Vector3d& shift) const {
        // A box that no point was added to has its minimum above its maximum; there is nothing to
        // paint for it.
        if (box.minX > box.maxX) return true;
        const Point3d c = box.Center() + shift;
        // Half the diagonal reaches every corner however the view is turned. The test is therefore
        // coarse: a box just outside the window may still be kept.
        const double h = box.HalfDiagonal();
        const Point3d q = window->ProjectPoint(c);
        const Rect2d w = window->WorldWindow();
        // The window's corners may come in either order, so they are sorted before comparing.
        const double x1 = std::min(w.X1(), w.X2()), x2 = std::max(w.X1(), w.X2());
        const double y1 = std::min(w.Y1(), w.Y2()), y2 = std::max(w.Y1(), w.Y2());
        return q.x() + h < x1 || q.x() - h > x2 || q.y() + h < y1 || q.y() - h > y2;
    }

    // The arc's length in pixels as the sampling counts it.
    double PixelLength(const Entity3d& e) const {
        // The scale is cut to a whole number first: 10.9 pixels per unit, radius 2 and a sweep of
        // 1.5 give 10 * 2 * 1.5 = 30.
        return std::trunc(window->PixelsPerUnit()) * e.Length() * std::fabs(e.Parameter(nullptr));
    }

    // Returns a region the caller must delete, or null for fewer than three points or when Windows
    // cannot make it. A polygon wholly clipped away still gives a region, an empty one, so a null
    // test does not detect that case.
    win::HRGN Polygon(const std::vector<Point3d>& pts) const {
        if (pts.size() < 3) return nullptr;
        std::vector<win::POINT> px;
        px.reserve(pts.size());
        for (const Point3d& p : pts) px.push_back(Pixel(p));
        // Regions are measured in device units, while Pixel gives logical ones.
        win::LPtoDP(hdc, px.data(), static_cast<int>(px.size()));
        win::HRGN r = win::CreatePolygonRgn(px.data(), static_cast<int>(px.size()), win::WINDING);
        if (r && client) win::CombineRgn(r, r, client, win::RGN_AND);
        return r;
    }

    // Strings the edges together in stored order, so the loop must be stored as a connected run;
    // the polygon closes itself from the last point to the first.
    win::HRGN FigurePolygon(const EdgeSet& fig) const {
        if (Outside(fig.Box(), Vector3d(0, 0, 0))) return nullptr;
        std::vector<Point3d> pts;
        for (const Edge& e : fig.Edges()) {
            const Entity3d& en = e.entity;
            if (en.Type() == 2) {
                pts.push_back(*en.StartPoint());
                pts.push_back(*en.EndPoint());
            } else if (IsArc(en)) {
                const double s = std::fabs(en.Parameter(nullptr)), R = en.Length();
                if (s < kMinSweep || R < 1e-15) continue;
                const double L = PixelLength(en);
                // An arc under 3 pixels adds no points; the straight side between its neighbours
                // replaces it.
                if (L < 3) continue;
                // One step per 5 pixels, but at most 40 for a full turn. A half turn of 60 pixels
                // gets min(12, 20) = 12 steps, one of 200 pixels min(40, 20) = 20.
                int n = static_cast<int>(std::min(std::trunc(L / 5), std::trunc(40 * s / kTwoPi)));
                if (n == 0) n = 1;
                const std::vector<Point3d> arc = ArcPoints(en, n);
                pts.insert(pts.end(), arc.begin(), arc.end());
            }
        }
        return Polygon(pts);
    }
};

// The elements whose side walls are painted, farther walls first.
std::vector<std::size_t> VisibleWallRuns(const EdgeSet& fig, const Vector3d& sight, const Vector3d& normal,
                                         double sense, HiddenLineWindow* window) {
    // A wall's element index with the smaller projected z of its two ends; smaller keys are
    // farther from the viewer and are painted earlier.
    struct Taken {
        std::size_t element;
        double key;
    };
    std::vector<Taken> taken;
    std::size_t splitLine = 0;
    bool haveSplit = false;
    for (std::size_t i = 0; i < fig.Count(); ++i) {
        const Edge& e = fig[i];
        const Entity3d& en = e.entity;
        // Arcs are taken without a test here, because part of a curved wall may face the viewer;
        // FaceRegionOf tests them step by step.
        bool visible = IsArc(en);
        if (en.Type() == 2) {
            const Vector3d d = Vec(*en.EndPoint() - *en.StartPoint());
            // The cross product, turned by sense, points out of the wall, and a wall is visible
            // when that runs against the line of sight. For a counterclockwise outline with normal
            // +Z, the lower edge along +X gives (1,0,0) x (0,0,1) = (0,-1,0), which is outward.
            visible = sense * Dot3d(Cross3d(d, normal), sight) < 0;
        }
        if (!visible) continue;
        // This wall is not painted but cut out of others, so it has to lead the list whatever its
        // depth. If several qualify, the last one is used.
        if (en.Type() == 2 && (e.pointMode == 2 || e.pointMode == 3)) {
            splitLine = i;
            haveSplit = true;
            continue;
        }
        const double z1 = window->ProjectPoint(*en.StartPoint()).z();
        const double z2 = window->ProjectPoint(*en.EndPoint()).z();
        taken.push_back({i, std::min(z1, z2)});
    }
    std::vector<std::size_t> out;
    if (haveSplit) out.push_back(splitLine);
    if (taken.empty()) return out;
    const std::size_t m = taken.size();
    std::size_t far = 0, nearest = 0;
    for (std::size_t i = 0; i < m; ++i) {
        // The comparisons differ on purpose of ties: of equal smallest keys the last is taken as
        // farthest, of equal largest keys the first as nearest.
        if (taken[i].key <= taken[far].key) far = i;
        if (taken[i].key > taken[nearest].key) nearest = i;
    }
    // Equal keys keep the order of a walk from the farthest element
    // backwards to the nearest one, then forwards from the farthest.
    std::vector<std::size_t> rank(m, 0);
    std::size_t r = 0;
    std::vector<bool> ranked(m, false);
    // With five elements, far = 1 and nearest = 3, this walk ranks 1, 0, 4 and stops before 3; the
    // forward walk then ranks 2 and 3.
    for (std::size_t i = far;; i = (i + m - 1) % m) {
        if (i == nearest && i != far) break;
        if (ranked[i]) break;
        rank[i] = r++;
        ranked[i] = true;
    }
    for (std::size_t i = (far + 1) % m; !ranked[i]; i = (i + 1) % m) {
        rank[i] = r++;
        ranked[i] = true;
        if (i == nearest) break;
    }
    for (std::size_t i = 0; i < m; ++i)
        if (!ranked[i]) rank[i] = r++;
    std::vector<std::size_t> idx(m);
    for (std::size_t i = 0; i < m; ++i) idx[i] = i;
    // Sorts indexes rather than the elements, so that rank and taken still match. Rank decides
    // between exactly equal keys only.
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
        if (taken[a].key != taken[b].key) return taken[a].key < taken[b].key;
        return rank[a] < rank[b];
    });
    // The farthest goes first: with equal smallest keys the later one.
    auto it = std::find(idx.begin(), idx.end(), far);
    if (it != idx.end()) std::rotate(idx.begin(), it, it + 1);
    for (std::size_t i : idx) out.push_back(taken[i].element);
    return out;
}

}  // namespace

struct WallPainter {
    win::HDC hdc;
    std::uint32_t wallColour;
    std::uint32_t frameColour;

    // Both brushes are made and deleted here; the region stays with the caller. The frame is one
    // pixel wide and is drawn after the fill, which would otherwise cover it.
    void FillAndFrame(win::HRGN r, bool frame) const {
        win::HBRUSH b = win::CreateSolidBrush(wallColour);
        win::FillRgn(hdc, r, b);
        win::DeleteObject(b);
        if (frame) {
            win::HBRUSH f = win::CreateSolidBrush(frameColour);
            win::FrameRgn(hdc, r, f, 1, 1);
            win::DeleteObject(f);
        }
    }
};

// The figure's region, after painting its visible side walls.
static win::HRGN FaceRegionOf(const RegionWork& work, const EdgeSet& fig, bool bend, const Vector3d& sight,
                              const FacePlane& F, bool backFacing, double t, bool walls, bool hole,
                              std::uint32_t wallColour, std::uint32_t frameColour) {
    if (work.Outside(fig.Box(), Vector3d(0, 0, 0))) return nullptr;
    RegionGuard rgn;
    // A face seen edge-on has no area to fill, and a bend section of a single arc has no closed
    // outline. Both leave the region null, though walls may still be painted below.
    if (!ArePerpendicular3d(F.normal, sight) && !(bend && fig.Count() < 2)) rgn.r = work.FigurePolygon(fig);
    // Seen straight along the normal, the walls are edge-on themselves and need no painting.
    if (!walls || NearlyEqual(t, 0.0, 1e-15) || AreParallel3d(F.normal, sight)) return rgn.Take();
    // The offset leads from the face to its other side, away from the viewer. With t = 2 and
    // normal (0,0,1) facing the viewer it is (0,0,-2); for a face turned away it runs along the
    // normal.
    Vector3d o = Unit3d(F.normal) * t;
    if (!backFacing) o = -o;
    if (work.Outside(fig.Box(), o)) return rgn.Take();
    // The walls of a hole are clipped to its opening, so without that region there is nothing to
    // show.
    if (hole && !rgn.r) return rgn.Take();
    const WallPainter painter{work.hdc, wallColour, frameColour};
    // Wall normals are taken outward of an outline and into the opening of
    // a hole, whichever way the loop was stored.
    const double area = SignedArea(fig, F.normal);
    // An outline with area 2 gets sense 1, and a hole stored the same way gets -1, which turns its
    // walls inwards.
    const double sense = hole ? (area <= 0 ? 1.0 : -1.0) : (area >= 0 ? 1.0 : -1.0);
    const std::vector<std::size_t> runs = VisibleWallRuns(fig, sight, F.normal, sense, work.window);
    RegionGuard splitWall;
    std::vector<win::HRGN> bands;
    // The inner walls of a hole can be seen only through its opening, hence the intersection. The
    // caller owns the result.
    auto wallRegion = [&](const std::vector<Point3d>& poly) -> win::HRGN {
        win::HRGN w = work.Polygon(poly);
        if (w && hole) win::CombineRgn(w, w, rgn.r, win::RGN_AND);
        return w;
    };
    for (std::size_t i : runs) {
        const Edge& e = fig[i];
        const Entity3d& en = e.entity;
        std::vector<std::vector<Point3d>> polys;
        const bool isLine = en.Type() == 2;
        if (isLine) {
            const Point3d a = *en.StartPoint(), b = *en.EndPoint();
            polys.push_back({a, b, b + o, a + o});
        } else if (IsArc(en)) {
            const double s = std::fabs(en.Parameter(nullptr)), R = en.Length();
            if (s < kMinSweep || R < 1e-15) continue;
            const double L = work.PixelLength(en);
            if (L < 3) continue;
            int n = static_cast<int>(std::min(std::trunc(L / 5), std::trunc(40 * s / kTwoPi)));
            // At least two steps, so that even a short arc has its two halves tested for
            // visibility separately.
            if (n < 2) n = 2;
            const std::vector<Point3d> pts = ArcPoints(en, n);
            // A single arc encloses no section, so either side of the sheet may be seen and no
            // step is rejected.
            const bool all = bend && fig.Count() == 1;
            std::vector<Point3d> run;
            // Closes the current run of visible steps into one band: out along the arc and back
            // along its shifted copy. Points p0, p1, p2 give p0, p1, p2, p2+o, p1+o, p0+o.
            // Clearing the run lets a later visible part start a band of its own.
            auto flush = [&] {
                if (run.size() >= 2) {
                    std::vector<Point3d> poly = run;
                    for (auto it = run.rbegin(); it != run.rend(); ++it) poly.push_back(*it + o);
                    polys.push_back(poly);
                }
                run.clear();
            };
            for (int k = 1; k <= n; ++k) {
                const Vector3d step = Vec(pts[k] - pts[k - 1]);
                const bool vis = all || sense * Dot3d(Cross3d(step, F.normal), sight) < 0;
                if (vis) {
                    // A run opens with the start of its first visible step, so it holds at least
                    // two points.
                    if (run.empty()) run.push_back(pts[k - 1]);
                    run.push_back(pts[k]);
                } else {
                    flush();
                }
            }
            flush();
        }
        for (const std::vector<Point3d>& poly : polys) {
            win::HRGN w = wallRegion(poly);
            if (!w) continue;
            if (isLine && (bend || e.pointMode == 2 || e.pointMode == 3)) {
                // The wall where the face meets its neighbour: not painted,
                // and kept out of the walls painted after it.
                DeleteRegion(splitWall.r);
                splitWall.r = w;
                continue;
            }
            // Bands of a bend wait until all its elements are done, because the wall to be cut
            // from them may come later in the list.
            if (bend) {
                bands.push_back(w);
                continue;
            }
            if (splitWall.r) win::CombineRgn(w, w, splitWall.r, win::RGN_DIFF);
            painter.FillAndFrame(w, true);
            win::DeleteObject(w);
        }
    }
    // Only the first band is framed. Each band is deleted once painted; the split wall is released
    // by its guard.
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (splitWall.r) win::CombineRgn(bands[i], bands[i], splitWall.r, win::RGN_DIFF);
        painter.FillAndFrame(bands[i], i == 0);
        win::DeleteObject(bands[i]);
    }
    return rgn.Take();
}

// ---------------------------------------------------------------------------
// The redraw

void HiddenLineModel::Draw(HiddenLineWindow* window) {
    // An order list must exist already; Build creates it, and a confirmed stop during the build
    // takes it away.
    if (!order_ || !window) return;
    paint_ = std::make_unique<Painter>();
    Painter& p = *paint_;
    p.window = window;
    p.hwnd = window->Handle();
    p.hdc = win::GetDC(p.hwnd);
    const int H = window->ClientHeight(), W = window->ClientWidth();
    // Takes opposite corners of the client area, (0, 600) and (800, 0) for 800 by 600, to device
    // units. The mapping may turn an axis over, so the rectangle is sorted afterwards.
    win::POINT corners[2] = {{0, H - 0}, {W, H - H}};
    win::LPtoDP(p.hdc, corners, 2);
    p.clientRegion = win::CreateRectRgn(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                                        std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
    if (nodes_.empty()) Build();
    // Tested again because a build stopped just above has reset order_.
    if (order_) Paint();
    // Regions go first, then the device context, then the painter that holds their handles. With
    // paint_ null again, AddFigureRegion and DrawDb do nothing outside a redraw.
    DeleteRegion(p.outlineRegion);
    DeleteRegion(p.faceRegion);
    DeleteRegion(p.clientRegion);
    win::ReleaseDC(p.hwnd, p.hdc);
    paint_.reset();
}

void HiddenLineModel::Paint() {
    Painter& p = *paint_;
    p.viewZ = Unit3d(p.window->ViewZ());
    pending_.Clear();
    // Copies the spanning edges, because the pending list is cut up during the redraw while
    // spanning_ must serve the next one.
    pending_.Append(spanning_);
    if (drawLooseFirst_) pending_.Append(LooseGeometry());
    *order_ = PaintOrder(p.viewZ);
    const std::vector<Face>& order = *order_;
    for (std::size_t i = 0; i < order.size() && !p.stopped; ++i) {
        const Face f = order[i];
        // Each face starts with no regions and no edges; what an earlier face left must not be
        // filled or drawn again.
        DeleteRegion(p.outlineRegion);
        DeleteRegion(p.faceRegion);
        p.faceEdges.Clear();
        // Before a flange is filled, the pending edges are split at its plane: T takes those in
        // front, which have to wait, and pending_ keeps those behind.
        if (!pending_.Empty() && f.kind == 0) {
            EdgeSet T;
            SplitPending(f, pending_, T);
            const double here = Dot3d(p.viewZ, PlaneOf(f).normal);
            // An edge behind this flange may still lie in front of a flange painted later, which
            // would cover it if it were drawn now. So what is left is split again at such planes,
            // and the parts in front move to T.
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                const Face g = order[j];
                if (g.kind != 0) continue;
                int r = Classify(f, g);
                // Classify goes by the stored normal; the sign is turned when that points away
                // from the viewer, so that negative means farther away.
                if (here <= 0) r = -r;
                if (r < 0) {
                    SplitPending(g, pending_, T);
                    continue;
                }
                int r2 = Classify(g, f);
                if (Dot3d(p.viewZ, PlaneOf(g).normal) <= 0) r2 = -r2;
                if (r2 < 0) SplitPending(g, pending_, T);
            }
            // What remains is behind the planes tested, so it is drawn now and the coming fills
            // may cover it.
            if (!pending_.Empty() && !DrawDb(pending_)) {
                p.stopped = true;
                break;
            }
            // The parts in front become the pending list for the next face.
            pending_.Swap(T);
        }
        const std::int32_t id = FaceId(f);
        bool ok = true;
        if (f.kind == 0)
            ok = PaintFlange(id);
        else if (includeBends_)
            ok = Data(id).side == 0 ? PaintBend(id) : PaintFlange(id);
        if (!ok || p.stopped) {
            p.stopped = true;
            break;
        }
        if (EscapeConfirmed(2008)) p.stopped = true;
    }
    // The remaining edges have no further face to cover them, so they are drawn last. Loose
    // geometry joins them here unless it was already put in at the start.
    if (!p.stopped) {
        if (!drawLooseFirst_) pending_.Append(LooseGeometry());
        if (!pending_.Empty()) DrawDb(pending_);
    }
    pending_.Clear();
}

// Splits at the surface that is seen, not always the stored plane. With origin z = 0, normal +Z,
// thickness 2 and a view from above, the cut is at z = 2, so an edge at z = 1 lies behind. The
// plane is a copy, so the cached one stays as read.
void HiddenLineModel::SplitPending(Face face, EdgeSet& kept, EdgeSet& front) {
    const Vector3d viewZ = paint_->viewZ;
    FacePlane P = PlaneOf(face);
    if (OffsetSurfaceVisible(P)) P.origin = P.origin + P.normal * Thickness();
    if (Dot3d(viewZ, P.normal) <= 0) {
        // SplitAtPlane needs a normal towards the viewer. X is turned with it, which leaves the
        // cross product of normal and X, the frame's Y, unchanged.
        P.normal = -P.normal;
        P.x = -P.x;
    }
    SplitAtPlane(P, kept, front);
}

void HiddenLineModel::SplitAtPlane(const FacePlane& P, EdgeSet& kept, EdgeSet& front) {
    EdgeSet old;
    // Moves the edges out first, so that kept can be refilled while they are being read.
    old.Swap(kept);
    const ToleranceSet& tol = CurrentToleranceSet();
    for (const Edge& edge : old.Edges()) {
        const Entity3d& e = edge.entity;
        if (e.Type() == 2) {
            const int s1 = PointSide(P, *e.StartPoint()), s2 = PointSide(P, *e.EndPoint());
            // A line lying in the plane counts as in front, so it is drawn after the face and
            // stays visible.
            if (s1 >= 0 && s2 >= 0) {
                front.Add(e, edge.pointMode);
            } else if (s1 <= 0 && s2 <= 0) {
                kept.Add(e, edge.pointMode);
            } else {
                const Point3d a = *e.StartPoint(), b = *e.EndPoint();
                const double d1 = Dot3d(P.normal, a - P.origin), d2 = Dot3d(P.normal, b - P.origin);
                // The distances have opposite signs beyond the tolerance here, so the divisor
                // cannot be zero. With d1 = 3 and d2 = -1 the cut lies 3/4 of the way from a to b.
                const Point3d X = a + (b - a) * (d1 / (d1 - d2));
                Entity3d first(e), second(e);
                first.SetLine(a, X);
                second.SetLine(X, b);
                (s1 > 0 ? front : kept).Add(first, edge.pointMode);
                (s2 > 0 ? front : kept).Add(second, edge.pointMode);
            }
        } else if (e.Type() >= 3 && e.Type() <= 6 && e.Center()) {
            const Point3d c = *e.Center();
            const Vector3d* axis = e.Direction();
            // An arc parallel to the plane is on one side as a whole, so its centre decides; type
            // 6 is treated the same way and is not cut.
            if (e.Type() == 6 || !axis || AreParallel3d(*axis, P.normal)) {
                (PointSide(P, c) >= 0 ? front : kept).Add(e, edge.pointMode);
                continue;
            }
            const double d = Dot3d(P.normal, c - P.origin), R = e.Length();
            // A circle cannot reach a plane farther from its centre than its radius: with R = 5, d
            // = -6 is wholly behind and d = 7 wholly in front.
            if (d <= -R) {
                kept.Add(e, edge.pointMode);
                continue;
            }
            if (d >= R) {
                front.Add(e, edge.pointMode);
                continue;
            }
            // The crossings of the arc's circle with the plane.
            const Vector3d a = Unit3d(*axis);
            // u runs along the line where the arc's plane meets the cutting plane; w lies in the
            // arc's plane at right angles to it, leading from the centre to that line.
            const Vector3d u = Unit3d(Cross3d(a, P.normal));
            const Vector3d w = Cross3d(a, u);
            const double nw = Dot3d(P.normal, w);
            std::vector<Point3d> cuts;
            if (std::fabs(nw) > 1e-300) {
                // s is the way along w from the centre to the line, and Q the point reached. With
                // R = 5 and s = 3 the half chord h is 4, so the circle crosses at 4 to either side
                // of Q.
                const double s = Dot3d(P.normal, P.origin - c) / nw;
                const Point3d Q = c + w * s;
                const double ee = std::fabs(s);
                // The absolute value keeps the root real when the line passes outside the circle;
                // the points found are still checked against the arc below.
                const double h = std::sqrt(std::fabs(R * R - ee * ee));
                const Point3d X1 = Q + u * h, X2 = Q - u * h;
                for (const Point3d& x : {X1, X2})
                    if (e.IsPointOn(x) == 3) cuts.push_back(x);
                // Where the plane just touches the circle both crossings coincide and one is
                // enough.
                if (cuts.size() == 2 && tol.EqualPoints3d(&cuts[0], &cuts[1])) cuts.pop_back();
                // The cuts must follow the arc's own direction, or the pieces between neighbouring
                // ends would overlap.
                if (cuts.size() == 2 && e.Parameter(&cuts[1]) < e.Parameter(&cuts[0])) std::swap(cuts[0], cuts[1]);
            }
            std::vector<Point3d> ends;
            ends.push_back(*e.StartPoint());
            ends.insert(ends.end(), cuts.begin(), cuts.end());
            ends.push_back(*e.EndPoint());
            for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
                // A cut that falls on an end of the arc would leave a piece of no length.
                if (tol.EqualPoints3d(&ends[k], &ends[k + 1])) continue;
                Entity3d piece(e);
                if (cuts.empty()) {
                    piece = e;
                } else if (!piece.SetEnds(&ends[k], &ends[k + 1])) {
                    continue;
                }
                // The ends of a cut piece lie on the plane and tell nothing, so its middle decides
                // the side.
                const Point3d mid = piece.PointAt(0.5);
                (PointSide(P, mid) < 0 ? kept : front).Add(piece, edge.pointMode);
            }
        }
    }
}

// Paints the figure's side walls and takes its area into the face region, as an outline or as a
// hole depending on collectingHoles_. The face itself is filled later by FillFaceRegion, once its
// holes have been cut out.
void HiddenLineModel::AddFigureRegion(const EdgeSet& figure, const FacePlane& F) {
    if (!paint_) return;
    Painter& p = *paint_;
    const bool hole = collectingHoles_;
    // A hole needs an outline's region to be cut from, so outlines must be added first.
    if (hole && (!showCutOuts_ || !p.faceRegion)) return;
    const bool backFacing = Dot3d(p.viewZ, F.normal) <= 0;
    const RegionWork work{p.window, p.hdc, p.clientRegion};
    const std::uint32_t wall = monochrome_ ? Colour(45) : Colour(hole ? 30 : 27);
    win::HRGN rgn = FaceRegionOf(work, figure, false, -p.viewZ, F, backFacing, Thickness(), showThickness_, hole,
                                 wall, Colour(0));
    // Added before the region is tested, so that a face seen edge-on, which has no region, still
    // gets its edges drawn.
    p.faceEdges.Append(figure);
    if (!rgn) return;
    if (!hole) {
        // An earlier outline of the same face is painted first.
        if (p.faceRegion && !FillFaceRegion(false, F)) p.stopped = true;
        DeleteRegion(p.faceRegion);
        // The painter now owns the region; FillFaceRegion or the next face releases it.
        p.faceRegion = rgn;
        // CombineRgn needs an existing region as its target, hence the small placeholder.
        if (!p.outlineRegion) p.outlineRegion = win::CreateRectRgn(0, 0, 1, 1);
        win::CombineRgn(p.outlineRegion, rgn, nullptr, win::RGN_COPY);
    } else {
        // The hole's walls are on the screen by now, and cutting out the opening keeps the face's
        // fill from covering them.
        win::CombineRgn(p.faceRegion, p.faceRegion, rgn, win::RGN_DIFF);
        win::DeleteObject(rgn);
    }
}

bool HiddenLineModel::PaintFlange(std::int32_t id) {
    Painter& p = *paint_;
    FaceData& d = Data(id);
    const FacePlane F = d.frame;
    // Chooses the surface to show: codes 3 and 5 for outlines and holes when the offset surface is
    // visible, otherwise 2 and 4.
    const bool offset = OffsetSurfaceVisible(F);
    collectingHoles_ = false;
    for (const EdgeSet& fig : Figures(id, offset ? 3 : 2)) AddFigureRegion(fig, F);
    if (showCutOuts_) {
        collectingHoles_ = true;
        for (const EdgeSet& fig : Figures(id, offset ? 5 : 4)) AddFigureRegion(fig, F);
        collectingHoles_ = false;
    }
    // AddFigureRegion returns nothing and reports a stopped drawing through this flag.
    if (p.stopped) return false;
    return FillFaceRegion(false, F);
}

bool HiddenLineModel::FillFaceRegion(bool bend, const FacePlane& F) {
    Painter& p = *paint_;
    if (p.faceRegion) {
        // Without thickness a bend gets no fill for its section, but its region is released all
        // the same.
        if (showThickness_ || !bend) {
            const std::uint32_t colour = monochrome_ ? Colour(45)
                                         : bend                         ? Colour(36)
                                         : Dot3d(F.normal, p.viewZ) > 0 ? Colour(6)
                                                                        : Colour(3);
            win::HBRUSH b = win::CreateSolidBrush(colour);
            win::FillRgn(p.hdc, p.faceRegion, b);
            win::DeleteObject(b);
        }
        DeleteRegion(p.faceRegion);
    }
    // The edges come after the fill, which would cover them. An empty set is not passed on,
    // because DrawDb's 0 would read as a stop.
    if (!p.faceEdges.Empty() && !DrawDb(p.faceEdges)) return false;
    return true;
}

// Paints a folded bend from pairs of end arcs. Each pair gives a section at the end nearer the
// viewer, closed through the second surface or the centre when thickness is shown, and
// FaceRegionOf draws the curved surface as that section's side walls.
bool HiddenLineModel::PaintBend(std::int32_t id) {
    Painter& p = *paint_;
    FaceData& d = Data(id);
    const EdgeSet& A6 = Collected(id, 6);
    // Two arcs make one pair, so five arcs give two pairs and the last is left over.
    std::size_t pairs = A6.Count() / 2;
    const bool has6 = pairs != 0;
    if (A6.Empty()) {
        // No end arcs: the bend is drawn as plain edges, cut like the rest.
        pending_.Append(Collected(id, 8));
        if (showThickness_) {
            pending_.Append(Collected(id, 9));
            pending_.Append(Collected(id, 10));
        }
        return true;
    }
    const bool thickSide = showThickness_ && !NearlyEqual(Thickness(), 0.0, 1e-15);
    const EdgeSet* A7 = nullptr;
    std::size_t pairs7 = 0;
    if (thickSide) {
        A7 = &Collected(id, 7);
        pairs7 = A7->Count() / 2;
        if (pairs == 0) pairs = pairs7;
    }
    // The arcs of codes 6 and 7 are read with separate positions, since one pair may use up both
    // lists.
    std::size_t i6 = 0, i7 = 0;
    const RegionWork work{p.window, p.hdc, p.clientRegion};
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const EdgeSet* src = has6 ? &A6 : (thickSide ? A7 : nullptr);
        if (!src) break;
        std::size_t& at = has6 ? i6 : i7;
        if (at + 1 >= src->Count()) return true;
        Entity3d E1 = (*src)[at].entity;
        if (!IsArc(E1)) return true;
        // Just one arc of a pair is turned, so that both starts lie at matching places and the
        // line between them measures the bend's width.
        if (has6) E1 = Reversed(E1);
        Entity3d E2 = (*src)[at + 1].entity;
        if (!IsArc(E2)) return true;
        if (!has6) E2 = Reversed(E2);
        at += 2;
        Point3d P1 = *E1.StartPoint();
        const Point3d P2 = *E2.StartPoint();
        const Vector3d w = Vec(P2 - P1);
        const double width = w.Length();
        // The section's plane has its normal along the width. Starts at (0,0,0) and (0,30,0) give
        // normal (0,1,0) and width 30, which serves as the wall depth.
        FacePlane B;
        B.origin = P1;
        B.normal = Unit3d(w);
        B.x = d.frame.normal;
        bool swapped = false;
        // The second end is nearer the viewer, so the section is taken there and the walls run
        // back to the first.
        if (Dot3d(w, p.viewZ) > 0) {
            E1 = E2;
            P1 = *E1.StartPoint();
            B.origin = P1;
            swapped = true;
        }
        p.faceEdges.Add(E1, 0);
        if (thickSide) {
            // With arcs of one surface only, two lines through the centre close the section to a
            // sector.
            const bool oneSurface = (has6 && pairs7 == 0) || (!has6 && pairs7 != 0);
            if (oneSurface) {
                Entity3d l1, l2;
                if (l1.SetLine(*E1.EndPoint(), *E1.Center())) p.faceEdges.Add(l1, 0);
                if (l2.SetLine(*E1.Center(), P1)) p.faceEdges.Add(l2, 0);
            } else {
                if (i7 + 1 >= A7->Count()) return true;
                Entity3d E3 = (*A7)[i7].entity;
                // The second surface's arc must run against E1, so that its start lies next to
                // E1's end. At the far end of the pair this means the other arc, turned round.
                if (swapped) E3 = Reversed((*A7)[i7 + 1].entity);
                i7 += 2;
                if (!IsArc(E3)) return true;
                Entity3d l1, l2;
                // The section runs along E1, across the thickness, back along E3 and across again
                // to P1; the order matters because the outline is built from the edges as stored.
                if (l1.SetLine(*E1.EndPoint(), *E3.StartPoint())) p.faceEdges.Add(l1, 0);
                p.faceEdges.Add(E3, 0);
                if (l2.SetLine(*E3.EndPoint(), P1)) p.faceEdges.Add(l2, 0);
            }
        }
        if (!p.faceEdges.Empty()) {
            // w still points from the first end to the second after a swap. A positive product
            // makes the walls run against w, from the second end to the first; otherwise they run
            // along it.
            const bool backFacing = Dot3d(w, p.viewZ) <= 0;
            const std::uint32_t wall = monochrome_ ? Colour(45) : Colour(33);
            // Walls are requested even when thickness is not shown, because they are the visible
            // surface of the bend itself.
            p.faceRegion = FaceRegionOf(work, p.faceEdges, true, -p.viewZ, B, backFacing, width, true, false,
                                        wall, Colour(0));
            if (!FillFaceRegion(true, B)) return false;
        }
        // Each section must start empty; the edges of the last one are cleared when the next face
        // begins.
        if (pair + 1 < pairs) p.faceEdges.Clear();
    }
    return true;
}

}  // namespace sheetdisplay
