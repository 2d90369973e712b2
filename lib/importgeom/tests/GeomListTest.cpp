// Geometry list, attributes and placement, frames and the error values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/detail/RecordStore.h"
#include "lib/importgeom/ImpElement.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/Space.h"

using namespace imp;

namespace {

// Writes elements into geometry lists with their chain positions and reads them back through
// Decode in world coordinates, to compare them with hand-worked points or points taken through the
// same transform. Chain positions appear as numbers too: 0 opens a chain, 1 continues it, 2 ends
// it and 3 stands alone. Smaller tests cover error reports, sweeps, frames, attributes and the
// paged record store below the lists. Tests that expect reports hold a Reported object, because
// the reporter and the fatal flag are shared by the whole process.
constexpr double kPi = std::numbers::pi;

// Collects the code and quit flag of each report during its lifetime. The reporter captures this
// object's address, so the destructor removes it before calls is gone; clearing the fatal flag at
// both ends keeps one test's failure out of the next.
struct Reported {
    std::vector<std::pair<int, bool>> calls;
    Reported() {
        ClearImportFatal();
        SetErrorReporter([this](const char*, int code, const std::string&, bool quit) { calls.push_back({code, quit}); });
    }
    ~Reported() {
        SetErrorReporter({});
        ClearImportFatal();
    }
};

// Decoded element in world coordinates.
struct Decoded {
    int kind;
    // Start, end and, for an arc, centre. The length of axis is the sweep in radians.
    Point3d a, b, c;
    Vector3d axis;
};

// Chain starts are counted but not returned, so index i of the result is the i-th element written,
// whatever chain it is in.
std::vector<Decoded> Decode(GeomList& l, int* chains = nullptr) {
    std::vector<Decoded> out;
    int starts = 0;
    l.Rewind();
    for (int k = l.NextElement(0); k != GDONE; k = l.NextElement(0)) {
        if (k == GSINGLE_ELEMENT) {
            ++starts;
            continue;
        }
        Decoded d{k, l.GetPoint(), {}, {}, {}};
        if (k == GARC) {
            // The order matters: GetSecondPoint gives the arc's centre until ArcAxis has been
            // called and its end afterwards.
            d.c = l.GetSecondPoint();
            d.axis = l.ArcAxis();
            d.b = l.GetSecondPoint();
        } else if (k == GLINE) {
            d.b = l.GetSecondPoint();
        }
        out.push_back(d);
    }
    if (chains) *chains = starts;
    return out;
}

void ExpectNear(const Point3d& p, const Point3d& q, double tol = 1e-9) {
    EXPECT_NEAR(p.x(), q.x(), tol);
    EXPECT_NEAR(p.y(), q.y(), tol);
    EXPECT_NEAR(p.z(), q.z(), tol);
}

}  // namespace

TEST(ImpErrorTest, TextsCodesAndGuards) {
    // The codes 13, -1 and 0 have no text of their own and fall back to the generic one, the same
    // string id as code 3.
    const struct {
        int code;
        int id;
        const char* starts;
    } cases[] = {{1, 1842, "Failed to access"}, {2, 1843, "File is in the wrong"}, {3, 1847, "Generic error"},
                 {4, 1844, "The Quillport"},     {7, 1848, "Incorrect value"},     {12, 1853, "Cannot compute"},
                 {13, 1847, "Generic error"},    {-1, 1847, "Generic error"},      {0, 1847, "Generic error"}};
    for (const auto& c : cases) {
        ImpError e("Impfile", c.code);
        EXPECT_EQ(ImpError::StringId(c.code), c.id) << c.code;
        // The caller owns the returned array, so it is released with delete[]. Searching backwards
        // from position 0 can match only at the very front, which makes it a prefix test.
        char* m = e.Message();
        EXPECT_EQ(std::string(m).rfind(c.starts, 0), 0u) << c.code << ": " << m;
        delete[] m;
    }
    Reported r;
    // Code 0 means no error, so Report stays silent and sets no fatal flag.
    ImpError("Impf", 0).Report(1);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(ImportFatal());
    // Zero is the edge of the legal range and must pass without a report, as must the angle of the
    // negative x axis.
    EXPECT_EQ(CheckedSqrt(0.0), 0.0);
    EXPECT_EQ(CheckedAtan2(0.0, -1.0), kPi);
    EXPECT_TRUE(r.calls.empty());
    // Even the slightest negative value is fatal with code 8, yet the call returns 0 so that the
    // caller can go on.
    EXPECT_EQ(CheckedSqrt(-1e-300), 0.0);
    EXPECT_TRUE(ImportFatal());
    EXPECT_EQ(FatalCode(), 8);
    // Both arguments are zero, so there is no direction: code 9 and the result 0, where the
    // standard atan2 gives pi for a negative zero.
    EXPECT_EQ(CheckedAtan2(0.0, -0.0), 0.0);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1], std::make_pair(9, true));
    EXPECT_EQ(FatalCode(), 8);  // the first fatal report is the one kept
}

TEST(GbaseTest, PlacementAndSweep) {
    GeomElem e(1, 2, 3, 4, 5, 6);
    e.SetUniformScale(2.0);
    ExpectNear(e.WorldLocation(), Point3d(1, 2, 3));  // no chain: the scale is not applied
    Transform3d identity;
    e.SetChain(&identity);
    ExpectNear(e.WorldLocation(), Point3d(2, 4, 6));
    Vector3d flat(1, 1, 0);
    // The factors multiply to 0, not to a negative number, and the element still counts as
    // mirrored.
    e.SetScale(&flat);
    EXPECT_EQ(e.IsMirrored(), 1);

    const double d2r = kPi / 180.0;
    const struct {
        double a0, a1, sweep;
    } arcs[] = {{350, 10, 20}, {0, 90, 90}, {90, 0, 270}, {45, 45, 360}};
    for (const auto& c : arcs) {
        // The arguments are centre, start and end. The sweep is counter-clockwise from start to
        // end: 350 to 10 crosses zero and gives 20, 90 to 0 gives 270, and equal ends mean a full
        // turn rather than none.
        GeomArc a(0, 0, std::cos(c.a0 * d2r), std::sin(c.a0 * d2r), std::cos(c.a1 * d2r), std::sin(c.a1 * d2r), 0);
        EXPECT_NEAR(a.SweepAngle(), c.sweep * d2r, 1e-12) << c.a0 << " " << c.a1;
    }
    // Form 1 then 0: two changes of form leave the axis; a single form 1 turns it.
    Transform3d mirror(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1);
    GeomArc a(0, 0, 1, 0, 0, 1, 0);
    a.SetChain(&mirror);
    // The chain negates y, so the counter-clockwise arc runs clockwise in the world and its axis
    // points to -z.
    EXPECT_LT(a.AxisVector(1).z(), 0.0);
    Transform3d two(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1);
    two.AppendValues(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0);
    a.SetChain(&two);
    EXPECT_EQ(ChainSign(&two), 1);
    // Start and centre coincide, so the radius is 0 and the arc is invalid.
    EXPECT_EQ(GeomArc(0, 0, 0, 0, 1, 0, 0).IsValid(), 0);
    two.Truncate();
}

TEST(SpaceTest, FramesAreInverseAndStack) {
    const Vector3d z(0, 0, 1), x(1, 0, 0), down(0, 0, -1);
    const Point3d o;
    Space id(&o, &z, &x);
    ExpectNear(id.ToGlobal(Point3d(1, 2, 3)), Point3d(1, 2, 3), 0);
    Space flip(nullptr, &down, nullptr);
    // With no x direction given, the frame picks one from the normal. The expected -x equals world
    // y crossed with the normal: (0,1,0) x (0,0,-1) = (-1,0,0).
    ExpectNear(flip.ToGlobal(Point3d(1, 0, 0)), Point3d(-1, 0, 0));
    ExpectNear(flip.ToGlobal(Point3d(0, 0, 1)), Point3d(0, 0, -1));
    Space spun(nullptr, &down, &x);
    ExpectNear(spun.ToGlobal(Point3d(1, 0, 0)), Point3d(1, 0, 0));
    const Vector3d zero;
    const Point3d far(5, 5, 5);
    Space none(&far, &zero, nullptr);
    // A zero normal defines no frame, so the origin (5, 5, 5) is dropped as well and points pass
    // unchanged.
    ExpectNear(none.ToGlobal(Point3d(1, 1, 1)), Point3d(1, 1, 1), 0);

    std::mt19937 rng(18);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int i = 0; i < 200; ++i) {
        const Point3d org(u(rng), u(rng), u(rng));
        const Vector3d n(u(rng), u(rng), u(rng)), xd(u(rng), u(rng), u(rng));
        Space s(&org, &n, &xd);
        const Point3d p(u(rng), u(rng), u(rng));
        ExpectNear(s.ToLocal(s.ToGlobal(p)), p, 1e-12);
        ExpectNear(s.ToGlobal(s.ToLocal(p)), p, 1e-12);
        // Local z runs along n, local x along the part of xd normal to n.
        const Vector3d lz = s.VectorToGlobal(Vector3d(0, 0, 1));
        const Vector3d nn = Unit3d(n);
        EXPECT_NEAR(Dot3d(lz, nn), 1.0, 1e-12);
        const Vector3d lx = s.VectorToGlobal(Vector3d(1, 0, 0));
        // Taking the part along n out of xd loses digits when the two are nearly parallel, so this
        // bound is looser than the others.
        EXPECT_NEAR(Dot3d(lx, Unit3d(xd - nn * Dot3d(xd, nn))), 1.0, 1e-9);
        const MatrixT before = s.Translate();
        s.Push(&org, &xd, nullptr);
        s.Pop();
        // Compared without tolerance: Pop has to bring back the exact earlier values, and undoing
        // the push by an inverse would leave rounding errors.
        EXPECT_EQ(s.Translate().T1, before.T1);
        EXPECT_EQ(s.Translate().R12, before.R12);
    }
    Space plain;
    // Nothing was pushed; the Pop must leave the identity in place.
    plain.Pop();
    EXPECT_EQ(plain.Translate().R11, 1.0);
    MatrixT m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    // The nine rotation terms come first and the three offsets last. Doubling turns R33 from 9
    // into 18 and leaves T1 at 10.
    const MatrixT k = ScaleRotation(m, 2.0);
    EXPECT_EQ(k.R33, 18.0);
    EXPECT_EQ(k.T1, 10.0);
    // A turn below the angle tolerance counts as none, so the sine term is exactly 0 and not
    // merely small.
    EXPECT_EQ(Rotation(AngleTolerance() / 2, 2).R12, 0.0);
}

TEST(GeomListTest, EncodingEdgeCases) {
    GeomList empty;
    EXPECT_EQ(empty.Rewind(), 1);
    EXPECT_EQ(empty.NextElement(0), GDONE);
    EXPECT_EQ(empty.ComputeExtents(0), 0);

    GeomList single;
    // A lone point still opens a chain, so the walk gives the chain start before the point. It
    // yields no extents, just like the empty list.
    single.AddPoint(Point3d(1, 2, 0), 3, 1, 0);
    single.Rewind();
    EXPECT_EQ(single.NextElement(0), GSINGLE_ELEMENT);
    EXPECT_EQ(single.NextElement(0), GSINGLE_POINT);
    EXPECT_EQ(single.NextElement(0), GDONE);
    EXPECT_EQ(single.ComputeExtents(0), 0);

    // Line, arc (quarter turn about (1, 1)), line, written 0, 1, 2.
    GeomList l;
    l.AddLine(GeomElem(0, 0, 0, 1, 0, 0), 0);
    // Centre (1, 1), from (1, 0) to (2, 1): the arc starts where the first line ends and ends
    // where the second begins.
    l.AddArc(GeomArc(1, 1, 1, 0, 2, 1, 0), 1);
    l.AddLine(GeomElem(2, 1, 0, 2, 3, 0), 2);
    l.Rewind();
    const int expected[] = {GSINGLE_ELEMENT, GLINE, GARC, GLINE, GDONE};
    Point3d secondLineStart;
    for (int want : expected) {
        const int k = l.NextElement(0);
        ASSERT_EQ(k, want);
        // The axis is read before stepping on, as Decode does; the next line must then start at
        // the arc's end, not at its centre.
        if (k == GARC) l.ArcAxis();
        if (k == GLINE && l.ChainPosition() == CHAIN_LAST) secondLineStart = l.GetPoint();
    }
    ExpectNear(secondLineStart, Point3d(2, 1, 0), 1e-12);
    EXPECT_EQ(l.Is3D(), 0);

    // Seek beyond the count and with 0.
    EXPECT_EQ(l.Seek(100), l.GetCount() + 1);
    // Seek(0) does not move, it tells the current place. After the seek past the end that is count
    // + 1, after Seek(2) it is 2.
    EXPECT_EQ(l.Seek(0), l.GetCount() + 1);
    l.Seek(2);
    EXPECT_EQ(l.Seek(0), 2);

    GeomList z;
    // Heights within the coordinate tolerance count as flat. Half of it leaves the list 2-D; a
    // single point at twice the tolerance makes the whole list 3-D.
    z.AddPoint(Point3d(0, 0, CoordTolerance() * 0.5), 3, 1, 0);
    EXPECT_EQ(z.Is3D(), 0);
    z.AddPoint(Point3d(0, 0, CoordTolerance() * 2), 3, 1, 0);
    EXPECT_EQ(z.Is3D(), 1);
}

TEST(GeomListTest, AttributesMergeOnlyConsecutively) {
    GeomList l;
    // These are the default values: they get number 0 and no entry is stored.
    EXPECT_EQ(l.SetAttributes(0.0, 1, 1), 0u);
    EXPECT_EQ(l.AttributeCount(), 0);
    EXPECT_EQ(l.SetAttributes(0.5, 2, 3), 1u);
    EXPECT_EQ(l.SetAttributes(0.5, 2, 3), 1u);
    EXPECT_EQ(l.SetAttributes(0.7, 2, 3), 2u);
    // The same values as entry 1, but 0.7 came between, so a new entry 3 is made. Only the latest
    // entry is compared.
    EXPECT_EQ(l.SetAttributes(0.5, 2, 3), 3u);
    EXPECT_EQ(l.AttributeCount(), 3);
    GeomRecord r;
    r.AssignP(Point3d(1, 1, 0), 1, 1, 0);
    l.AddRecord(r);
    // A record takes the attribute number in force when it is added, here the last one set.
    EXPECT_EQ(l.CurrentRecord().Attribute(), 3u);

    // More than 8,191 attribute changes keep every layer (#18).
    GeomList many;
    for (int i = 0; i < 9000; ++i) {
        GeomElem e(i, 0, 0, i, 1, 0);
        e.SetL(2 + i);
        many.AddLine(e, CHAIN_SINGLE);
    }
    many.Rewind();
    int layer = 2;
    for (int k = many.NextElement(0); k != GDONE; k = many.NextElement(0))
        if (k == GLINE) { EXPECT_EQ(many.GetL(), layer++); }
    // 2 + 9000 lines. The check inside the loop would also pass if lines at the end were lost;
    // this one would not.
    EXPECT_EQ(layer, 9002);
}

TEST(GeomListTest, OpenChainsAreClosedNotLost) {
    // #18: a pending chain end is written when a new chain starts or the drawing ends.
    GeomList l;
    l.AddLine(GeomElem(0, 0, 0, 1, 0, 0), CHAIN_FIRST);
    l.AddLine(GeomElem(1, 0, 0, 2, 0, 0), CHAIN_INTERIOR);
    // The chain before has no last element. Starting a new one must first write its pending end
    // (2, 0).
    l.AddLine(GeomElem(5, 5, 0, 6, 5, 0), CHAIN_FIRST);
    l.AddArc(GeomArc(6, 6, 6, 5, 7, 6, 0), CHAIN_INTERIOR);
    l.AddLine(GeomElem(9, 9, 0, 9, 8, 0), CHAIN_SINGLE);
    l.AddLine(GeomElem(0, 9, 0, 1, 9, 0), CHAIN_FIRST);
    l.EndChain();
    int chains = 0;
    const auto d = Decode(l, &chains);
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(chains, 4);
    // Elements 1, 3 and 5 close the three unfinished chains. Their ends would be lost if the
    // pending point were dropped; the third chain is closed by EndChain alone.
    ExpectNear(d[1].b, Point3d(2, 0, 0));
    ExpectNear(d[3].b, Point3d(7, 6, 0), 1e-12);
    ExpectNear(d[4].a, Point3d(9, 9, 0));
    ExpectNear(d[4].b, Point3d(9, 8, 0));
    ExpectNear(d[5].b, Point3d(1, 9, 0));
    // An interior element without a chain to join opens its own.
    GeomList stray;
    stray.AddLine(GeomElem(0, 0, 0, 3, 0, 0), CHAIN_LAST);
    const auto s = Decode(stray);
    ASSERT_EQ(s.size(), 1u);
    ExpectNear(s[0].a, Point3d(0, 0, 0));
}

TEST(GeomListTest, BadArcIsReportedAndSkipped) {
    Reported r;
    GeomList l;
    // Start and centre are both (1, 1), so there is no radius. The call still returns 1, and the
    // report does not ask to quit, so an import can go on without the arc.
    EXPECT_EQ(l.AddArc(GeomArc(1, 1, 1, 1, 2, 1, 0), CHAIN_SINGLE), 1);
    EXPECT_EQ(l.GetCount(), 0);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0], std::make_pair(12, false));
    EXPECT_FALSE(ImportFatal());
}

// Random chains in every mode through placements with mirrored scales and
// chains of forms 0 and 1 decode to the elements that were written, taken
// through the list's placement.
TEST(GeomListTest, RandomChainsRoundTrip) {
    const unsigned seed = 1801;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-50, 50);
    // Sweeps keep 0.1 away from zero and from a full turn; at either end start and end would meet
    // and the sweep could not be told from them.
    std::uniform_real_distribution<double> ang(0.1, 2 * kPi - 0.1);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("seed 1801 round " + std::to_string(round));
        Transform3d chain;
        const bool mirror = round % 2 == 1;
        const double c = std::cos(0.3 * round), s = std::sin(0.3 * round);
        // A turn about z with a random offset. The last argument, the form, is 1 exactly when z is
        // negated, so that the list knows of the mirroring.
        chain.Set(c, -s, 0, s, c, 0, 0, 0, mirror ? -1 : 1, u(rng), u(rng), u(rng), mirror ? 1 : 0);
        GeomList l;
        Vector3d scale(round % 3 == 0 ? -1.0 : 1.0, 1.0, 1.0);
        l.SetScale(&scale);
        // Every fourth round runs without a chain, where the list's own scale must have no effect
        // either.
        if (round % 4 != 3) l.SetChain(&chain);
        // The expected elements in the list's own coordinates.
        std::vector<Decoded> own;
        Point3d cur(u(rng), u(rng), 0);
        const int n = 1 + static_cast<int>(rng() % 7);
        for (int i = 0; i < n; ++i) {
            // For n = 4 the modes are 0, 1, 1, 2; a single element gets 3. Each element starts at
            // cur, the end of the one before, as a chain requires.
            int mode = i == 0 ? (n == 1 ? 3 : 0) : (i == n - 1 ? 2 : 1);
            if (rng() % 2) {
                const Point3d next(u(rng), u(rng), 0);
                l.AddLine(GeomElem(cur.x(), cur.y(), 0, next.x(), next.y(), 0), mode);
                own.push_back({GLINE, cur, next, {}, {}});
                cur = next;
            } else {
                const double r = 1 + std::fabs(u(rng)) / 10, a0 = ang(rng), sw = ang(rng);
                // The centre is set back from cur by the radius at angle a0, so the arc starts at
                // cur and ends sw radians further on.
                const Point3d ctr(cur.x() - r * std::cos(a0), cur.y() - r * std::sin(a0), 0);
                const Point3d end(ctr.x() + r * std::cos(a0 + sw), ctr.y() + r * std::sin(a0 + sw), 0);
                l.AddArc(GeomArc(ctr, cur, end), mode);
                own.push_back({GARC, cur, end, ctr, Vector3d(0, 0, sw)});
                cur = end;
            }
        }
        const auto got = Decode(l);
        ASSERT_EQ(got.size(), own.size());
        // An axis does not transform like a direction under mirroring. Round 1 negates z, which
        // leaves turning in the xy plane as it was, yet takes (0, 0, sw) to (0, 0, -sw); the
        // factor -1 corrects this. A mirrored scale and a mirrored chain together cancel.
        const double sign = (l.Chain() && l.IsMirrored() ? -1.0 : 1.0) * ChainSign(l.Chain());
        for (std::size_t i = 0; i < own.size(); ++i) {
            ExpectNear(got[i].a, l.PointToWorld(own[i].a), 1e-8);
            ExpectNear(got[i].b, l.PointToWorld(own[i].b), 1e-8);
            if (own[i].kind == GARC) {
                ExpectNear(got[i].c, l.PointToWorld(own[i].c), 1e-8);
                const Vector3d w = l.VectorToWorld(own[i].axis * sign);
                // The axis length is the sweep, so this compares angle and direction at once.
                ExpectNear(Point3d(got[i].axis), Point3d(w), 1e-9);
                // The world arc turns the world start about the world axis onto the world end.
                const Arc3d arc(got[i].c, Unit3d(got[i].axis),
                                got[i].a - got[i].c, Distance3d(got[i].a, got[i].c), got[i].axis.Length());
                ExpectNear(arc.EndPoint(), got[i].b, 1e-8);
            }
        }
        chain.Truncate();
    }
}

TEST(GeomListCopyTest, InsertsAndChains) {
    GeomList src;
    GeomElem first(0, 0, 0, 1, 0, 0);
    first.SetWidth(0.25);
    src.AddLine(first, 0);
    src.AddArc(GeomArc(1, 1, 1, 0, 2, 1, 0), 1);
    src.AddLine(GeomElem(2, 1, 0, 2, 3, 0), 2);
    const auto ref = Decode(src);

    GeomList same;
    src.CopyInto(same, 0, nullptr, 1.0);
    ASSERT_EQ(same.GetCount(), src.GetCount());
    // Without transform and at scale 1 the copy must match record by record, so the values are
    // compared exactly.
    for (int i = 1; i <= src.GetCount(); ++i) {
        EXPECT_EQ(same.RecordAt(i)->Point().x(), src.RecordAt(i)->Point().x());
        EXPECT_EQ(same.RecordAt(i)->S(), src.RecordAt(i)->S());
        EXPECT_EQ(same.RecordAt(i)->T(), src.RecordAt(i)->T());
    }

    GeomList doubled;
    src.CopyInto(doubled, 0, nullptr, 2.0);
    const auto d2 = Decode(doubled);
    ASSERT_EQ(d2.size(), 3u);
    ExpectNear(d2[2].b, Point3d(4, 6, 0));
    // Scaling doubles lengths and leaves angles alone, so the quarter turn stays pi/2.
    EXPECT_NEAR(d2[1].axis.Length(), kPi / 2, 1e-12);
    doubled.Rewind();
    // The first step passes the chain start, the second reaches the line. Its width of 0.25 is
    // doubled along with the geometry.
    doubled.NextElement(0);
    doubled.NextElement(0);
    EXPECT_DOUBLE_EQ(doubled.ScaledCurrentWidth(), 0.5);

    // A block inserted twice lands where a hand-built transform puts it.
    Transform3d place;
    place.Set(0, -1, 0, 1, 0, 0, 0, 0, 1, 10, 0, 0, 0);
    Transform3d mirrored;
    // Negates x, adds 20 to y and carries form 1 because it mirrors: (1, 0, 0) lands at (-1, 20,
    // 0).
    mirrored.Set(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 20, 0, 1);
    GeomList drawing;
    src.CopyInto(drawing, 0, &place, 1.0);
    src.CopyInto(drawing, 0, &mirrored, 1.0);
    const auto both = Decode(drawing);
    ASSERT_EQ(both.size(), 6u);
    // The second copy follows the first, so elements 0 to 2 belong to place and 3 to 5 to
    // mirrored.
    for (int k = 0; k < 3; ++k) {
        ExpectNear(both[k].a, place.TransformPoint(ref[k].a), 1e-9);
        ExpectNear(both[k].b, place.TransformPoint(ref[k].b), 1e-9);
        ExpectNear(both[3 + k].a, mirrored.TransformPoint(ref[k].a), 1e-9);
        ExpectNear(both[3 + k].b, mirrored.TransformPoint(ref[k].b), 1e-9);
    }

    // Per-axis scales: arcs stay arcs for (1, 1, 1) and become chords
    // ending at the arc's end for (2, 1, 1); a deviation of 0 keeps arcs.
    const struct {
        double dev, sx;
        bool arcs;
    } scaled[] = {{0.01, 1, true}, {0.01, 2, false}, {0.0, 2, true}};
    for (const auto& c : scaled) {
        GeomList out;
        src.CopyIntoScaled(out, 0, c.dev, c.sx, 1, 1, nullptr);
        const auto e = Decode(out);
        int arcs = 0;
        for (const auto& x : e) arcs += x.kind == GARC;
        EXPECT_EQ(arcs > 0, c.arcs) << c.dev << " " << c.sx;
        ExpectNear(e.back().b, Point3d(2 * c.sx, 3, 0), 1e-9);
        if (!c.arcs) {
            // Every chord vertex of the quarter arc lies on the scaled circle.
            for (const auto& x : e)
                if (x.kind == GLINE && x.a.y() < 1 - 1e-12 && x.a.x() > 2 - 1e-12) {
                    // The condition picks chords that start on the former arc: it runs from (2, 0)
                    // to (4, 1) after scaling, and the next line starts at y = 1. Dividing x by
                    // the factor brings the vertex back to the unit circle about (1, 1).
                    const double px = x.a.x() / c.sx - 1, py = x.a.y() - 1;
                    EXPECT_NEAR(std::hypot(px, py), 1.0, 1e-9);
                }
        }
    }
    GeomList mirror;
    // The factors differ in sign only, so the arc stays an arc; its end (2, 1) goes to (-2, 1) and
    // it turns the other way.
    src.CopyIntoScaled(mirror, 0, 0.01, -1, 1, 1, nullptr);
    const auto m = Decode(mirror);
    ExpectNear(m[1].b, Point3d(-2, 1, 0), 1e-9);
    EXPECT_LT(m[1].axis.z(), 0.0);

    // Reversed chain line-arc: arc from its end back to its start, then the line.
    GeomList la;
    la.AddLine(GeomElem(0, 0, 0, 1, 0, 0), 0);
    la.AddArc(GeomArc(1, 1, 1, 0, 2, 1, 0), 2);
    GeomList rev;
    la.AppendChain(rev, 1, CHAIN_SINGLE, 1);
    const auto r = Decode(rev);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, GARC);
    ExpectNear(r[0].a, Point3d(2, 1, 0), 1e-12);
    ExpectNear(r[0].b, Point3d(1, 0, 0), 1e-12);
    EXPECT_LT(r[0].axis.z(), 0.0);
    ExpectNear(r[1].b, Point3d(0, 0, 0), 1e-12);
    place.Truncate();
}

TEST(GeomListTest, KernelElementsIntersectionsAndChainDeletion) {
    GeomList l;
    Transform3d move(1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0, 0);
    // The chain moves everything by 5 in x. The points expected below are world points: the line
    // runs from (5, 0) to (7, 0), the arc from there to (8, 1).
    l.SetChain(&move);
    l.AddLine(GeomElem(0, 0, 0, 2, 0, 0), CHAIN_FIRST);
    l.AddArc(GeomArc(2, 1, 2, 0, 3, 1, 0), CHAIN_LAST);
    l.AddPoint(Point3d(9, 9, 0), 3, 1, 0);
    l.Rewind();
    ASSERT_EQ(l.NextElement(0), GSINGLE_ELEMENT);
    ASSERT_EQ(l.NextElement(0), GLINE);
    // The new line belongs to the caller, as does the arc below.
    std::unique_ptr<Line3d> line(l.MakeLine3d());
    ExpectNear(line->EndPoint(), Point3d(7, 0, 0));
    ASSERT_EQ(l.NextElement(0), GARC);
    std::unique_ptr<Arc3d> arc(l.MakeArc3d());
    ExpectNear(arc->StartPoint(), Point3d(7, 0, 0));
    ExpectNear(arc->EndPoint(), Point3d(8, 1, 0), 1e-12);
    // MakeArc3d has the same effect as ArcAxis: the second point is now the arc's end and no
    // longer its centre.
    ExpectNear(l.GetSecondPoint(), Point3d(8, 1, 0), 1e-12);

    // A segment crossing the line, one missing everything.
    ImpIntersect hit(Point3d(6, -1, 0), Point3d(6, 1, 0));
    // The segment at x = 6 meets the line in world coordinates only; in the list's own, the line
    // ends at x = 2.
    EXPECT_EQ(l.Intersects(hit, 0), 1);
    ImpIntersect miss(Point3d(0, 5, 0), Point3d(1, 5, 0));
    EXPECT_EQ(l.Intersects(miss, 0), 0);

    // ComputeExtents of one chain only; DeleteChain of it.
    EXPECT_EQ(l.ComputeExtents(1), 1);
    // The point moved to (14, 9) forms a chain of its own and must not widen the box of the first
    // one.
    ExpectNear(l.GetEnd(), Point3d(8, 1, 0), 1e-12);
    const int count = l.GetCount();
    // The two joined elements take four records, and all of them have to go.
    EXPECT_EQ(l.DeleteChain(1), 4);
    EXPECT_EQ(l.GetCount(), count - 4);
    l.Seek(1);
    // The argument 0 means the chain at the current place, hence the Seek before it.
    EXPECT_EQ(l.DeleteChain(0), 1);
    EXPECT_EQ(l.GetCount(), 0);
}

// The record store's pages grow from 16 records to the full page; every
// number across the page bounds reads back what was written, and erasing,
// cutting and clearing keep the numbering whole.
TEST(RecordStoreTest, GrowingPagesKeepEveryRecord) {
    imp::detail::RecordStore<long> store;
    // The nine growing pages hold 16 + 32 + ... + 4096 = 8176 records, so 20000 reach into the
    // third full page after them.
    const long n = 20000;
    std::vector<const long*> where;
    for (long i = 1; i <= n; ++i) {
        ASSERT_TRUE(store.WriteAfter(i * 7));
        where.push_back(store.At(static_cast<int>(i)));
    }
    ASSERT_EQ(store.Count(), n);
    for (long i = 1; i <= n; ++i) {
        ASSERT_EQ(*store.At(static_cast<int>(i)), i * 7) << i;
        // Growth must add pages without moving old ones, since callers may keep pointers into the
        // store.
        ASSERT_EQ(where[static_cast<std::size_t>(i - 1)], store.At(static_cast<int>(i))) << "moved: " << i;
    }
    // Records 10..8200 erased: the later ones move up over the page bounds.
    ASSERT_EQ(store.EraseRange(10, 8200), 8191);
    ASSERT_EQ(store.Count(), n - 8191);
    // Record 10 now holds what was record 8201, so its value is 8201 * 7 = 57407.
    for (int i = 1; i <= store.Count(); ++i) ASSERT_EQ(*store.At(i), (i < 10 ? i : i + 8191) * 7L) << i;
    // Record 17 is the first of the second page, so the cut must keep that page for a single
    // record and drop all later ones.
    store.SetPosition(17);
    ASSERT_EQ(store.TruncateAfterPosition(), n - 8191 - 17);
    ASSERT_EQ(store.Count(), 17);
    // Appending makes new pages after the cut. The capacity must have shrunk with the pages
    // dropped, or these writes would go to pages that are gone.
    for (long v = 0; v < 5000; ++v) store.Append(v);
    ASSERT_EQ(*store.At(17), (17 + 8191) * 7L);
    ASSERT_EQ(*store.At(18), 0);
    ASSERT_EQ(*store.At(5017), 4999);
    store.Clear();
    ASSERT_EQ(store.Count(), 0);
    store.Append(3);
    ASSERT_EQ(*store.At(1), 3);
    // Numbers past the count give null, even though the page has room for 16 records.
    ASSERT_EQ(store.At(2), nullptr);
}
