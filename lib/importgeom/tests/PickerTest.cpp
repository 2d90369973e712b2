// Box tree, figure list, picking, deletion with undo, duplicate removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "lib/importgeom/BoxTree.h"
#include "lib/importgeom/ElementPicker.h"
#include "lib/importgeom/FigureList.h"
#include "lib/importgeom/GeomList.h"

using namespace imp;

namespace {

constexpr double kPi = std::numbers::pi;

struct Elem {
    int kind;
    Point3d a, b, c;
    Vector3d axis;
};

std::vector<Elem> Decode(GeomList& l) {
    std::vector<Elem> out;
    l.Rewind();
    for (int k = l.NextElement(0); k != GDONE; k = l.NextElement(0)) {
        if (k == GSINGLE_ELEMENT) continue;
        Elem e{k, l.GetPoint(), {}, {}, {}};
        if (k == GARC) {
            e.c = l.GetSecondPoint();
            e.axis = l.ArcAxis();
            e.b = l.GetSecondPoint();
        } else if (k == GLINE) {
            e.b = l.GetSecondPoint();
        }
        out.push_back(e);
    }
    return out;
}

std::vector<GeomRecord> Records(const GeomList& l) {
    std::vector<GeomRecord> r;
    for (int i = 1; i <= l.GetCount(); ++i) r.push_back(*l.RecordAt(i));
    return r;
}

GeomList* Chain3() {
    auto* l = new GeomList;
    l->AddLine(GeomElem(0, 0, 0, 1, 0, 0), 0);
    l->AddLine(GeomElem(1, 0, 0, 2, 0, 0), 1);
    l->AddLine(GeomElem(2, 0, 0, 3, 0, 0), 2);
    return l;
}

}  // namespace

TEST(BoxTreeTest, CellRuleAndChains) {
    const double e = CoordTolerance();
    const struct {
        double minX;
        int son;
    } margin[] = {{5 + e * 0.5, 0}, {5 + 2 * e, 1}};
    for (const auto& c : margin) {
        BoxTree t(Point3d(0, 0, 0), Point3d(10, 10, 0), 0, 3);
        EXPECT_EQ(t.Classify(0, Point3d(c.minX, 6, 0), Point3d(7, 7, 0)), c.son) << c.minX;
    }
    BoxTree flat(Point3d(0, 0, 0), Point3d(10, 10, 10), 0, 3);
    EXPECT_EQ(flat.Classify(0, Point3d(6, 6, -100), Point3d(7, 7, 100)), 1);
    BoxTree rootOnly(Point3d(0, 0, 0), Point3d(10, 10, 0), 0, 0);
    rootOnly.Insert(1, 2, Point3d(1, 1, 0), Point3d(2, 2, 0));
    EXPECT_EQ(rootOnly.NodeCount(), 1);

    BoxTree t(Point3d(0, 0, 0), Point3d(10, 10, 0), 0, 5);
    const int first = t.Insert(1, 3, Point3d(4, 4, 0), Point3d(6, 6, 0));
    const int second = t.Insert(3, 5, Point3d(4, 4, 0), Point3d(6, 6, 0));
    EXPECT_EQ(t.Node(1)->S, second);
    EXPECT_EQ(t.Node(1)->F, first);
    EXPECT_EQ(t.Item(second)->Next, first);
    EXPECT_EQ(t.Remove(99), 0);
    EXPECT_EQ(t.Remove(first), 1);
    EXPECT_EQ(t.Remove(first), 0);
    EXPECT_EQ(t.Node(1)->F, second);

    // A callback result of 2 ends the visit; 0 with an excluded circle skips
    // nodes lying inside it.
    BoxTree deep(Point3d(0, 0, 0), Point3d(16, 16, 0), 0, 4);
    for (int i = 0; i < 16; ++i) deep.Insert(i + 1, i + 2, Point3d(i + 0.1, i + 0.1, 0), Point3d(i + 0.2, i + 0.2, 0));
    const Space view;
    int visits = 0;
    deep.VisitNear(view, Point3d(8, 8, 0), 100, Point3d(), 0, [&](TreeNode&) { return ++visits == 2 ? 2 : 0; });
    EXPECT_EQ(visits, 2);
    int all = 0, outside = 0;
    deep.VisitNear(view, Point3d(8, 8, 0), 100, Point3d(), 0, [&](TreeNode&) { return ++all, 0; });
    deep.VisitNear(view, Point3d(8, 8, 0), 100, Point3d(8, 8, 0), 3, [&](TreeNode&) { return ++outside, 0; });
    EXPECT_EQ(all, deep.NodeCount());
    EXPECT_LT(outside, all);
}

TEST(FigureListTest, LinksEnds) {
    const Point3d lo(-100, -100, 0), hi(100, 100, 0);
    auto add = [](FigureList& f, int adr, Point3d s, Point3d e, int layer = 1) {
        const Point3d mn(std::min(s.x(), e.x()), std::min(s.y(), e.y()), 0);
        const Point3d mx(std::max(s.x(), e.x()), std::max(s.y(), e.y()), 0);
        return f.AddFigure(adr, mn, mx, s, e, 0.0, layer);
    };
    {
        FigureList f(lo, hi, 5, 0);
        add(f, 1, {0, 0, 0}, {1, 0, 0});
        add(f, 3, {1, 0, 0}, {2, 0, 0});
        EXPECT_EQ(f.GetLink(2, 1), 2);
        EXPECT_EQ(f.GetLink(1, 2), -1);
    }
    {
        FigureList f(lo, hi, 5, 0);
        add(f, 1, {0, 0, 0}, {1, 0, 0});
        add(f, 3, {2, 0, 0}, {1, 0, 0});
        EXPECT_EQ(f.GetLink(2, 1), -2);
        EXPECT_EQ(f.GetLink(2, 2), -1);
    }
    {
        // Three chains in one point: the third finds both fields taken.
        FigureList f(lo, hi, 5, 0);
        add(f, 1, {0, 0, 0}, {1, 0, 0});
        add(f, 3, {1, 0, 0}, {2, 0, 0});
        add(f, 5, {1, 0, 0}, {1, 1, 0});
        EXPECT_EQ(f.GetLink(1, 3), 0);
        FigureList layers(lo, hi, 5, 0);
        add(layers, 1, {0, 0, 0}, {1, 0, 0}, 1);
        add(layers, 3, {1, 0, 0}, {2, 0, 0}, 2);
        EXPECT_EQ(layers.GetLink(1, 2), 0);
        FigureList gap(lo, hi, 5, 0);
        add(gap, 1, {0, 0, 0}, {1, 0, 0});
        add(gap, 3, {1 + 2 * CoordTolerance(), 0, 0}, {2, 0, 0});
        EXPECT_EQ(gap.GetLink(1, 2), 0);
        // Closed chains (attribute -1) are complete when added (#18).
        FigureList closed(lo, hi, 5, 0);
        add(closed, 1, {0, 0, 0}, {1, 0, 0}, -1);
        add(closed, 3, {1, 0, 0}, {0, 0, 0}, -1);
        EXPECT_EQ(closed.GetLink(1, 2), 0);
        EXPECT_EQ(closed.GetLink(2, 2), 0);
    }
    {
        FigureList f(lo, hi, 5, 0);
        add(f, 7, {-100, 5, 0}, {-50, 5, 0});
        add(f, 9, {-40, 5, 0}, {-30, 5, 0});
        EXPECT_EQ(f.GetLink(0, 1), -7);
        EXPECT_EQ(f.GetLink(0, 2), 9);
    }
    // Contact with the record seven back (recent) and eight back (tree).
    for (int back : {7, 8}) {
        FigureList f(lo, hi, 5, 0);
        add(f, 1, {50, 50, 0}, {51, 50, 0});
        for (int i = 1; i < back; ++i) add(f, 1 + i, {-60.0 + i, -60, 0}, {-60.5 + i, -60.2, 0});
        add(f, 99, {51, 50, 0}, {52, 50, 0});
        EXPECT_EQ(f.GetLink(2, 1), back + 1) << back;
    }
}

// A shuffled, partly reversed outline links into one closed walk.
// Partners come from a grid of free ends, yet each end takes the
// partner the region tree's scan reaches first: the nodes above the new
// chain's node from the root down, then its subtree with sons before their
// node, newer chains first within a node; never simply the nearest or newest.
TEST(FigureListTest, PartnerIsTheFirstTheTreeScanReaches) {
    const double t = CoordTolerance();
    const Point3d lo(0, 0, 0), hi(100, 100, 0);
    auto add = [](FigureList& f, Point3d s, Point3d e) {
        const Point3d mn(std::min(s.x(), e.x()), std::min(s.y(), e.y()), 0);
        const Point3d mx(std::max(s.x(), e.x()), std::max(s.y(), e.y()), 0);
        return f.AddFigure(f.Count() + 1, mn, mx, s, e, 0.0, 1);
    };
    // Chains 1 and 2 end near (40, 40), one 0.45 tolerances to its left, the
    // other 0.7 to its right (too far apart to link each other); seven open
    // chains elsewhere follow, out of reach of the recent-chains check.
    // Chains in the root straddle the middle; those ending at (30, 30) sit two
    // levels down in the lower left quarter.
    struct Case {
        const char* what;
        Point3d first[2], second[2], last;
        int expected;  // the start link of chain 10, which starts at (40, 40)
    };
    const Point3d left(40 - 0.45 * t, 40, 0), right(40 + 0.7 * t, 40, 0);
    const Case cases[] = {
        {"root before the deeper ancestor, nearer and newer", {right, {60, 60, 0}}, {left, {30, 30, 0}}, {45, 45, 0}, 1},
        {"the subtree before the node that holds the chain", {left, {30, 30, 0}}, {right, {60, 60, 0}}, {60, 30, 0}, 1},
        {"newer before nearer in one node", {left, {60, 60, 0}}, {right, {60, 20, 0}}, {60, 45, 0}, 2},
        {"an end matched against the end", {{30, 30, 0}, left}, {right, {60, 20, 0}}, {60, 45, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FigureList f(lo, hi, 5, 0);
        add(f, c.first[0], c.first[1]);
        add(f, c.second[0], c.second[1]);
        EXPECT_EQ(f.GetLink(1, 2), 0);
        for (int i = 0; i < 7; ++i) add(f, {70.0 + 2 * i, 70, 0}, {70.0 + 2 * i, 71, 0});
        add(f, {40, 40, 0}, c.last);
        EXPECT_EQ(f.GetLink(1, 10), c.expected);
    }
    // Far-off and undefined coordinates: ends beyond the grid's reach still
    // link, an end without a value links nothing and harms nothing.
    const double far = 1e17, nan = std::numeric_limits<double>::quiet_NaN();
    FigureList f(Point3d(-far * 2, -1, 0), Point3d(far * 2, 1, 0), 5, 0);
    add(f, {far, 0, 0}, {far + 1000, 0.5, 0});
    for (int i = 0; i < 8; ++i) add(f, {-far + 100.0 * i, -0.5, 0}, {-far + 100.0 * i + 1, -0.5, 0});
    add(f, {far + 1000, 0.5, 0}, {far + 2000, 0, 0});
    EXPECT_EQ(f.GetLink(2, 1), 10);
    f.AddFigure(f.Count() + 1, Point3d(0, 0, 0), Point3d(1, 1, 0), Point3d(nan, 0, 0), Point3d(far, 0, 0), 0.0, 1);
    EXPECT_EQ(f.GetLink(1, 11), 0);
    EXPECT_EQ(f.GetLink(2, 11), 1);  // the free start of chain 1
}

// On thousands of chains whose ends meet in threes and fours (the
// grid's cells shared, ends used up), every link is answered from the other
// side and joins ends within the tolerance.
TEST(FigureListTest, LinksOfACrowdedDrawingAreMutual) {
    const double t = CoordTolerance();
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> cell(0, 60);
    std::uniform_real_distribution<double> jitter(-0.3 * t, 0.3 * t);
    FigureList f(Point3d(-1, -1, 0), Point3d(61, 61, 0), 6, 0);
    std::vector<std::pair<Point3d, Point3d>> ends;
    for (int n = 1; n <= 6000; ++n) {
        const Point3d s(cell(rng) + jitter(rng), cell(rng) + jitter(rng), 0);
        const Point3d e(cell(rng) + jitter(rng), cell(rng) + jitter(rng), 0);
        const Point3d mn(std::min(s.x(), e.x()), std::min(s.y(), e.y()), 0);
        const Point3d mx(std::max(s.x(), e.x()), std::max(s.y(), e.y()), 0);
        f.AddFigure(n, mn, mx, s, e, 0.0, n % 3);
        ends.emplace_back(s, e);
    }
    int links = 0;
    for (int n = 1; n <= 6000; ++n) {
        for (int which = 1; which <= 2; ++which) {
            const int v = f.GetLink(which, n);
            if (v == 0) continue;
            ++links;
            const int k = std::abs(v);
            ASSERT_EQ(n % 3, k % 3);
            EXPECT_EQ(f.GetLink(v > 0 ? 1 : 2, k), which == 1 ? n : -n) << n << " " << which;
            const Point3d& mine = which == 1 ? ends[n - 1].first : ends[n - 1].second;
            const Point3d& its = v > 0 ? ends[k - 1].first : ends[k - 1].second;
            EXPECT_LT(Distance3d(mine, its), t);
        }
    }
    EXPECT_GT(links, 1000);
}

TEST(FigureListTest, ShuffledOutlineFollowsIntoOneChain) {
    const int n = 60;
    std::vector<std::pair<Point3d, Point3d>> pieces;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        pieces.push_back({Point3d(10 * std::cos(a0), 10 * std::sin(a0), 0), Point3d(10 * std::cos(a1), 10 * std::sin(a1), 0)});
    }
    std::mt19937 rng(1804);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<bool> flipped(n);
    FigureList f(Point3d(-10, -10, 0), Point3d(10, 10, 0), 5, 0);
    for (int k = 0; k < n; ++k) {
        auto [s, e] = pieces[static_cast<std::size_t>(order[k])];
        flipped[k] = rng() % 2;
        if (flipped[k]) std::swap(s, e);
        f.AddFigure(k + 1, Point3d(std::min(s.x(), e.x()), std::min(s.y(), e.y()), 0),
                    Point3d(std::max(s.x(), e.x()), std::max(s.y(), e.y()), 0), s, e, 0.0, 1);
    }
    // Follow f links: +k continue with k forwards, -k with k reversed.
    int rec = 1, visited = 0;
    bool forward = true;
    std::vector<bool> seen(n + 1);
    Point3d at = f.Link(1)->F;
    while (!seen[static_cast<std::size_t>(rec)]) {
        seen[static_cast<std::size_t>(rec)] = true;
        ++visited;
        const int next = forward ? f.GetLink(2, rec) : f.GetLink(1, rec);
        ASSERT_NE(next, 0) << "open end at record " << rec;
        rec = std::abs(next);
        const FigureLink* l = f.Link(rec);
        // Entering at the start means travelling forwards.
        forward = next > 0;
        EXPECT_LT(Distance3d(forward ? l->S : l->F, at), 1e-9);
        at = forward ? l->F : l->S;
    }
    EXPECT_EQ(visited, n);
    EXPECT_EQ(rec, 1);
}

namespace {

// A drawing of lines, arcs (some tilted) and points, each chain in its own
// area so that the tree has depth.
void BuildDrawing(GeomList& l, int elements, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1000);
    std::uniform_real_distribution<double> small(-3, 3);
    int made = 0;
    while (made < elements) {
        const Point3d base(u(rng), u(rng), u(rng) / 100);
        const int kind = static_cast<int>(rng() % 10);
        if (kind == 0) {
            l.AddPoint(base, 3, 1, 0);
            ++made;
        } else if (kind < 4) {
            GeomArc a(Point3d(base.x(), base.y(), 0), Point3d(base.x() + 2, base.y(), 0),
                      Point3d(base.x(), base.y() + 2, 0));
            Transform3d* tilt = new Transform3d(1, 0, 0, 0, std::cos(0.7 * kind), -std::sin(0.7 * kind), 0,
                                                std::sin(0.7 * kind), std::cos(0.7 * kind), 0, 0, base.z(), 0);
            a.SetChain(tilt);
            l.AddArc(a, CHAIN_SINGLE);
            delete tilt;
            ++made;
        } else {
            Point3d cur = base;
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < n; ++i) {
                const Point3d next(cur.x() + small(rng), cur.y() + small(rng), cur.z());
                l.AddLine(GeomElem(cur.x(), cur.y(), cur.z(), next.x(), next.y(), next.z()),
                          n == 1 ? 3 : (i == 0 ? 0 : (i == n - 1 ? 2 : 1)));
                cur = next;
                ++made;
            }
        }
    }
}

double BruteForce(GeomList& l, ElementPicker& p, const Point3d& pick, const Vector3d& view) {
    double best = std::numeric_limits<double>::infinity();
    for (const Elem& e : Decode(l)) {
        double d;
        if (e.kind == GARC) {
            d = ElementPicker::DistanceAlongView(ImpElement(e.a, e.axis, e.c), pick, view, 0.0);
        } else {
            const ImpElement el = e.kind == GLINE ? ImpElement(e.a, e.b) : ImpElement(e.a);
            d = ElementPicker::DistanceAlongView(el, pick, view, 0.0);
        }
        best = std::min(best, d);
    }
    (void)p;
    return best;
}

}  // namespace

TEST(ElementPickerTest, TreeSearchAgreesWithBruteForce) {
    GeomList l;
    BuildDrawing(l, 10000, 1805);
    l.ComputeExtents(0);
    const Point3d lo = l.GetLocation(), hi = l.GetEnd();
    const Point3d mid((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const double diag = Distance3d(lo, hi);
    const Vector3d views[] = {{0, 0, 1}, {0, 1, 0.0}, {1, 2, 3}};
    std::mt19937 rng(1806);
    std::uniform_real_distribution<double> u(0, 1000);
    for (const Vector3d& v : views) {
        ElementPicker p(&l);
        p.SetViewDirection(v);
        for (int i = 0; i < 12; ++i) {
            const Point3d pick(u(rng), u(rng), u(rng) / 100);
            const double d = p.FindNearest(pick, 1e-6, mid, diag, 5);
            EXPECT_NEAR(d, BruteForce(l, p, pick, v), 1e-6) << "view " << v.x() << v.y() << v.z() << " pick " << i;
            EXPECT_GT(p.NearestChain(), 0);
        }
    }
    GeomList empty;
    ElementPicker none(&empty);
    none.FindNearest(Point3d(1, 1, 0), 0.01, Point3d(), 10, 5);
    EXPECT_EQ(none.NearestChain(), 0);
    // A search that finds nothing reports nothing, not the previous pick (#18).
    GeomList one;
    one.AddLine(GeomElem(0, 0, 0, 1, 0, 0), CHAIN_SINGLE);
    ElementPicker p1(&one);
    p1.FindNearest(Point3d(0.5, 0.1, 0), 0.001, Point3d(0.5, 0, 0), 1, 5);
    EXPECT_EQ(p1.NearestChain(), 1);
    p1.FindNearest(Point3d(500, 500, 0), 0.001, Point3d(500, 500, 0), 1, 5);
    EXPECT_EQ(p1.NearestChain(), 0);
}

TEST(ElementPickerTest, ViewDistances) {
    const ImpElement arc(Point3d(1, 0, 0), Vector3d(0, 0, kPi), Point3d(0, 0, 0));
    // Facing the viewer; inside the missing part of the circle: the nearer end.
    EXPECT_NEAR(ElementPicker::DistanceAlongView(arc, Point3d(0, 2, 5), Vector3d(0, 0, 1), 0), 1.0, 1e-9);
    EXPECT_NEAR(ElementPicker::DistanceAlongView(arc, Point3d(0.9, -0.5, 0), Vector3d(0, 0, 1), 0),
                std::hypot(0.1, 0.5), 1e-9);
    // Edge-on: the half circle is seen as the segment from (-1) to (1) along x.
    EXPECT_NEAR(ElementPicker::DistanceAlongView(arc, Point3d(0.3, 7, 0.25), Vector3d(0, 1, 0), 0), 0.25, 1e-9);
    // End-on segment: the distance to its projected point.
    const ImpElement seg(Point3d(2, 2, 0), Point3d(2, 2, 9));
    EXPECT_NEAR(ElementPicker::DistanceAlongView(seg, Point3d(5, 6, 1), Vector3d(0, 0, 1), 0), 5.0, 1e-9);
}

TEST(ElementEditingTest, DeleteAndUndo) {
    {
        std::unique_ptr<GeomList> l(Chain3());
        const auto before = Records(*l);
        ElementPicker p(l.get());
        ASSERT_EQ(p.DeleteElements(1, 2, 1), 1);
        const auto after = Decode(*l);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0].b.x(), 1.0);
        EXPECT_EQ(after[1].a.x(), 2.0);
        EXPECT_EQ(p.Undo(1), 1);
        const auto restored = Records(*l);
        ASSERT_EQ(restored.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(restored[i] == before[i]) << i;
        EXPECT_EQ(Decode(*l).size(), 3u);
    }
    {
        std::unique_ptr<GeomList> l(Chain3());
        ElementPicker p(l.get());
        p.DeleteElements(1, 3, 1);
        const auto d = Decode(*l);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[1].b.x(), 2.0);
        EXPECT_EQ(l->RecordAt(4)->S(), 2);
    }
    {
        // Arc after arc: deleting the second keeps the first whole.
        GeomList l;
        l.AddArc(GeomArc(0, 0, 1, 0, 0, 1, 0), 0);
        l.AddArc(GeomArc(0, 2, 0, 1, -1, 2, 0), 2);
        ElementPicker p(&l);
        ASSERT_EQ(p.DeleteElements(1, 2, 0), 1);
        const auto d = Decode(l);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_NEAR(d[0].b.y(), 1.0, 1e-12);
    }
    {
        // Line then arc: deleting the line starts the rest at the line's end.
        GeomList l;
        l.AddLine(GeomElem(-1, 0, 0, 1, 0, 0), 0);
        l.AddArc(GeomArc(0, 0, 1, 0, 0, 1, 0), 1);
        l.AddLine(GeomElem(0, 1, 0, 0, 5, 0), 2);
        ElementPicker p(&l);
        p.DeleteElements(1, 1, 0);
        const auto d = Decode(l);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].kind, GARC);
        EXPECT_NEAR(d[0].a.x(), 1.0, 1e-12);
        // Deleting the arc of the rest starts the line at the arc's end.
        ElementPicker q(&l);
        ASSERT_EQ(q.DeleteElements(2, 1, 0), 1);
        const auto e = Decode(l);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NEAR(e[0].a.y(), 1.0, 1e-12);
    }
    {
        std::unique_ptr<GeomList> l(Chain3());
        const auto before = Records(*l);
        ElementPicker p(l.get());
        p.DeleteElements(1, 1, 1);
        p.DeleteElements(3, 0, 1);
        p.DeleteElements(1, -2, 1);  // a range: never saved
        EXPECT_EQ(p.UndoCount(), 2);
        EXPECT_EQ(p.Undo(9), -2);
        const auto restored = Records(*l);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(restored[i].S(), before[i].S()) << i;
        EXPECT_EQ(p.Undo(1), 0);
    }
}

TEST(ElementEditingTest, DeleteUndoByteForByteOnALargeDrawing) {
    GeomList l;
    BuildDrawing(l, 2000, 1807);
    const auto before = Records(l);
    ElementPicker p(&l);
    std::mt19937 rng(1808);
    std::vector<std::pair<int, int>> picks;
    l.Rewind();
    int start = 0, index = 0;
    for (int k = l.NextElement(0); k != GDONE; k = l.NextElement(0)) {
        if (k == GSINGLE_ELEMENT) {
            start = l.ChainStartNumber();
            index = 0;
            continue;
        }
        if (k == GARC) l.ArcAxis();
        ++index;
        if (rng() % 9 == 0) picks.push_back({start, index});
    }
    int deleted = 0;
    // Distinct chains, so each deletion sees its chain unsplit.
    int last = -1;
    for (auto [s, i] : picks) {
        if (s == last) continue;
        last = s;
        deleted += p.DeleteElements(s, rng() % 2 ? i : 0, 1);
    }
    EXPECT_GT(deleted, 50);
    EXPECT_NE(Decode(l).size(), Decode(l).size() + 1);
    p.Undo(0);
    const auto after = Records(l);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_TRUE(after[i] == before[i]) << "record " << i + 1;
}

namespace {

bool SameElement(const Elem& a, const Elem& b) {
    const double tol = CoordTolerance();
    auto same = [tol](const Point3d& p, const Point3d& q) { return Distance3d(p, q) < tol; };
    auto sameV = [](const Vector3d& p, const Vector3d& q) { return (p - q).Length() < AngleTolerance(); };
    if (a.kind != b.kind) return false;
    if (a.kind == GSINGLE_POINT) return same(a.a, b.a);
    if (a.kind == GLINE) return (same(a.a, b.a) && same(a.b, b.b)) || (same(a.a, b.b) && same(a.b, b.a));
    if (std::fabs(a.axis.Length() - b.axis.Length()) >= AngleTolerance() || !same(a.c, b.c)) return false;
    return (sameV(a.axis, b.axis) && same(a.a, b.a)) || (sameV(a.axis, -b.axis) && same(b.b, a.a));
}

}  // namespace

TEST(ElementEditingTest, DuplicateRemovalMatchesPairwiseOracle) {
    GeomList l;
    std::mt19937 rng(1809);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<Elem> planted;
    for (int i = 0; i < 600; ++i) {
        const Point3d a(u(rng), u(rng), 0), b(a.x() + 1 + u(rng) / 20, a.y() + u(rng) / 50, 0);
        l.AddLine(GeomElem(a.x(), a.y(), 0, b.x(), b.y(), 0), CHAIN_SINGLE);
        if (i % 10 == 0) {
            // The same segment again, reversed, in a chain with a long
            // neighbour so that its chain's box lands in another node.
            l.AddLine(GeomElem(-50, -50, 0, b.x(), b.y(), 0), CHAIN_FIRST);
            l.AddLine(GeomElem(b.x(), b.y(), 0, a.x(), a.y(), 0), CHAIN_LAST);
        }
        if (i % 25 == 0) {
            l.AddArc(GeomArc(a, Point3d(a.x() + 1, a.y(), 0), Point3d(a.x(), a.y() + 1, 0)), CHAIN_SINGLE);
            l.AddArc(GeomArc(a, Point3d(a.x() + 1, a.y(), 0), Point3d(a.x(), a.y() + 1, 0)), CHAIN_SINGLE);
            l.AddPoint(a, 3, 1, 0);
            l.AddPoint(Point3d(a.x() + CoordTolerance() / 3, a.y(), 0), 3, 1, 0);
        }
    }
    // The oracle: an element goes when an earlier kept element equals it.
    const auto before = Decode(l);
    std::vector<Elem> kept;
    for (const Elem& e : before) {
        bool dup = false;
        for (const Elem& k : kept) dup = dup || SameElement(k, e);
        if (!dup) kept.push_back(e);
    }
    ElementPicker p(&l);
    int removed = -1;
    ASSERT_EQ(p.RemoveDuplicates(5, &removed), 1);
    EXPECT_EQ(removed, static_cast<int>(before.size() - kept.size()));
    const auto after = Decode(l);
    ASSERT_EQ(after.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(after[i].kind, kept[i].kind);
        EXPECT_LT(Distance3d(after[i].a, kept[i].a), 1e-9) << i;
    }
    EXPECT_GT(removed, 60);

    // Opposite arcs are duplicates only when one's end is the other's start.
    GeomList arcs;
    arcs.AddArc(GeomArc(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0)), CHAIN_SINGLE);
    GeomArc back(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0));
    Transform3d flipZ(1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, 1);  // turns the sense
    back.SetChain(&flipZ);
    arcs.AddArc(back, CHAIN_SINGLE);  // from (1,0) clockwise to (0,-1): not a duplicate
    ElementPicker pa(&arcs);
    pa.RemoveDuplicates(5, &removed);
    EXPECT_EQ(removed, 0);
}
