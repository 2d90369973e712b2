// Folding: the flat pattern folded again gives back the 3D model (both
// faces, thickness lines, bend zones, flange frames); unfolded bends leave
// their flanges in the parent's plane; the 0.4 rule of the fold state;
// zero-radius wrapping; oblique bend-zone lines cut into pieces.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

using foldtest::FoldTest;
constexpr double kPi = 3.14159265358979323846;

// A flat copy of one element, holding just what two models can be compared by. An element with no
// end point repeats its start in b, and one with no centre gets the origin in c, so all three
// points can be compared without null checks.
struct Shape {
    int type, layer;
    Point3d a, b, c;
};

// Every live element of a model, end points ordered so that reversed
// copies compare equal.
std::vector<Shape> Shapes(ModelDb& m) {
    std::vector<Shape> out;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
        Entity3d e;
        // Ids run from 1, and a result of 0 or less marks an id with no readable element, so gaps
        // in the table are skipped and do not count as shapes.
        if (m.ReadElementEntity3d(&e, id, 0, nullptr) <= 0) continue;
        ElementHandle h(&m, id);
        Shape s{e.Type(), h.Buffer().Layer(), *e.StartPoint(), e.EndPoint() ? *e.EndPoint() : *e.StartPoint(),
                e.Center() ? *e.Center() : Point3d(0, 0, 0)};
        // Rounding to a millionth keeps tiny numeric noise from deciding which end comes first.
        // Two nearly equal values can still round apart, which is why ExpectSameShapes tries both
        // pairings of the ends.
        auto key = [](const Point3d& p) { return std::make_tuple(std::round(p.x() * 1e6), std::round(p.y() * 1e6), std::round(p.z() * 1e6)); };
        if (key(s.b) < key(s.a)) std::swap(s.a, s.b);
        out.push_back(s);
    }
    return out;
}

// Each shape of want has a twin in got within tol; counts per layer agree.
void ExpectSameShapes(const std::vector<Shape>& want, const std::vector<Shape>& got, double tol) {
    // The search below only finds shapes of want that lack a twin. The counts per layer catch the
    // opposite case, surplus shapes in got.
    std::map<int, int> wantLayers, gotLayers;
    for (const Shape& s : want) ++wantLayers[s.layer];
    for (const Shape& s : got) ++gotLayers[s.layer];
    EXPECT_EQ(wantLayers, gotLayers);
    // Each shape of got may serve as a twin once, so two coincident lines in want need two in got.
    std::vector<bool> used(got.size(), false);
    int missing = 0;
    for (const Shape& w : want) {
        bool found = false;
        for (std::size_t i = 0; i < got.size() && !found; ++i) {
            const Shape& g = got[i];
            if (used[i] || g.type != w.type || g.layer != w.layer) continue;
            const bool same = (Distance3d(g.a, w.a) < tol && Distance3d(g.b, w.b) < tol) ||
                              (Distance3d(g.a, w.b) < tol && Distance3d(g.b, w.a) < tol);
            // Types below 3 are matched by their end points alone. From 3 up the centre must agree
            // too, since two arcs can share both ends and still curve differently.
            const bool centre = w.type < 3 || Distance3d(g.c, w.c) < tol;
            if (same && centre) {
                used[i] = true;
                found = true;
            }
        }
        // Every miss is counted, but only the first five are printed, so a wholly wrong fold does
        // not flood the log. The check after the loop reports the total.
        if (!found && ++missing <= 5)
            ADD_FAILURE() << "no twin for type " << w.type << " layer " << w.layer << " (" << w.a.x() << ","
                          << w.a.y() << "," << w.a.z() << ")-(" << w.b.x() << "," << w.b.y() << "," << w.b.z()
                          << ")";
    }
    EXPECT_EQ(missing, 0);
}

// An origin and two axis directions, as GetFrame hands them out for a flange record.
struct Frame {
    Point3d o;
    Vector3d z, x;
};

// Refold fills original and frames from the model as built, and leaves in part the flat pattern
// and the model folded from it. Tests then change the pattern or the fold state and fold again.
class FoldTestBase : public FoldTest {
protected:
    void SetUp() override {
        FoldTest::SetUp();
        part.SetFlatDb(nullptr);
    }
    // Builds, unfolds and refolds; the original shapes and flange frames
    // (keyed by the flat twin) are kept for comparison.
    void Refold(const foldtest::PartSpec& spec) {
        ASSERT_TRUE(foldtest::BuildPart(part, spec));
        DudevuProcessor dudevu(&part);
        ASSERT_EQ(dudevu.Dudevu(0), 1);
        ModelDb& m = *part.ModelDb();
        // Shapes and frames are taken after the unfolding, because the flat ids that key frames
        // are read from the Ref links, and before the reset, because Fold writes into the same
        // model database.
        original = Shapes(m);
        frames.clear();
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(4)); ++id) {
            FlangeHandle h(&m, id);
            Frame f;
            h.GetFrame(nullptr, nullptr, &f.o, &f.z, &f.x);
            frames[h.Buffer().Ref()] = f;
        }
        // Without this reset the comparison could find the elements that were built instead of
        // those that Fold makes.
        m.Reset(7);
        FoldProcessor fold(&part);
        ASSERT_EQ(fold.Fold(), 1);
    }
    PartModel part{nullptr, nullptr};
    std::vector<Shape> original;
    std::map<std::int32_t, Frame> frames;
};

TEST_F(FoldTestBase, RefoldGivesBackTheModel) {
    struct Case {
        const char* name;
        foldtest::PartSpec spec;
    };
    // The last three numbers of an L are bend radius, thickness and neutral-line factor. The cases
    // cover a right and a shallower angle, a bend the other way, and parts with several bends.
    const Case cases[] = {
        {"L 90", foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5)},
        {"L 60", foldtest::LBracket(30, 40, kPi / 3, 3, 1, 0.4)},
        {"L -90", foldtest::LBracket(30, 40, -kPi / 2, 2, 1, 0.44)},
        {"U", foldtest::UChannel(15, 30, 25, 2, 1, 0.5)},
        {"Z", foldtest::ZStair(3, 10, 2, 1, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all cases, so both databases are replaced before each build to keep
        // the previous part's records out of the comparison.
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        Refold(c.spec);
        ModelDb& m = *part.ModelDb();
        ExpectSameShapes(original, Shapes(m), 1e-9 * 100);
        // Flange-table frames: every flat record's new twin has the old frame.
        ModelDb& f = *part.FlatDb();
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(f.Count(4)); ++id) {
            FlangeHandle flat(&f, id);
            FlangeHandle twin(&m, flat.Buffer().Ref());
            ASSERT_GT(twin.Id(), 0);
            // The link must hold in both directions: the flat record names its 3D twin and the
            // twin names the flat record.
            EXPECT_EQ(twin.Buffer().Ref(), id);
            EXPECT_EQ(twin.Buffer().Type(), flat.Buffer().Type());
            Frame g;
            twin.GetFrame(nullptr, nullptr, &g.o, &g.z, &g.x);
            // Flat ids do not change while the model is folded again, so the id still finds the
            // frame saved before the reset.
            const Frame& w = frames[id];
            EXPECT_LT(Distance3d(g.o, w.o), 1e-9) << "record " << id;
            EXPECT_LT((g.z - w.z).Length(), 1e-9) << "record " << id;
            EXPECT_LT((g.x - w.x).Length(), 1e-9) << "record " << id;
        }
    }
}

TEST_F(FoldTestBase, UnfoldedBendsLeaveFlangesInTheParentPlane) {
    Refold(foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5));
    FoldProcessor fold(&part);
    // State 1 unfolds and state 0 folds. The second argument is a flange record id in the share
    // test, while -1 here takes in the bend without naming it.
    ASSERT_EQ(fold.SetFoldState(1, -1), 1);
    part.ModelDb()->Reset(7);
    ASSERT_EQ(fold.Fold(), 1);
    const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
    EXPECT_NEAR(b.lo[2], 0.0, 1e-9);
    EXPECT_NEAR(b.hi[2], 1.0, 1e-9) << "one thickness";
    const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb());
    // The pattern's width lies along the model's y and its height along x, hence the crossed
    // indices.
    EXPECT_NEAR(b.hi[1] - b.lo[1], e.Width(), 1e-9);
    EXPECT_NEAR(b.hi[0] - b.lo[0], e.Height(), 1e-9);
}

TEST_F(FoldTestBase, FoldStateShareRule) {
    Refold(foldtest::ZStair(2, 10, 2, 1, 0.5));  // five flange-table records
    FoldProcessor fold(&part);
    FlangeHandle bend(part.FlatDb(), 4);
    ASSERT_EQ(bend.Buffer().Type(), 11);
    bend.Release(0);
    EXPECT_EQ(fold.SetFoldState(0, 4), 0) << "already folded: nothing walked";
    EXPECT_EQ(fold.Counter(), 0);
    // Record 4 and what hangs on it make 2 of 5 records, a share of 0.4, which is accepted, so the
    // limit itself counts as enough. Record 5 alone is 1 of 5, or 0.2, and gives -1.
    EXPECT_EQ(fold.SetFoldState(1, 4), 1) << "2 of 5 is 0.4";
    EXPECT_EQ(fold.Counter(), 5);
    EXPECT_EQ(fold.SetFoldState(1, 5), -1) << "1 of 5";
    EXPECT_EQ(fold.SetFoldState(0, 0), 0);
    // Only the subtree regenerated: the rest of the model stays.
    EXPECT_EQ(fold.FoldFrom(4, 0), 1);
    // No reset comes before FoldFrom, since the parts outside the subtree must survive. An
    // all-flat part of this thickness would be only 1 high, so more than 5 proves that a bend
    // still stands.
    const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
    EXPECT_GT(b.hi[2] - b.lo[2], 5.0) << "the first bend is still folded";
}

TEST_F(FoldTestBase, ZeroRadiusWrapsAtTheThickness) {
    Refold(foldtest::LBracket(30, 40, -kPi / 2, 0, 1, 0.5));
    ModelDb& m = *part.ModelDb();
    int arcs = 0, onAxis = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
        Entity3d e;
        if (m.ReadElementEntity3d(&e, id, 0, nullptr) <= 0) continue;
        ElementHandle h(&m, id);
        // The distance from start to centre is the arc's radius. With bend radius 0 and thickness
        // 1, the layer 6 face must wrap at exactly 1.
        if (h.Buffer().Layer() == 6 && e.Type() >= 3 && e.Type() <= 5) {
            ++arcs;
            EXPECT_NEAR(Distance3d(*e.StartPoint(), *e.Center()), 1.0, 1e-9);
        }
        // A line whose ends coincide is one that ran around the bend at radius 0. The type is
        // tested first, so end points are dereferenced only for types up to 2.
        if (h.Buffer().Layer() == 7 && e.Type() <= 2 && Distance3d(*e.StartPoint(), *e.EndPoint()) < 1e-9) ++onAxis;
    }
    EXPECT_EQ(arcs, 2);
    EXPECT_GE(onAxis, 2) << "the second face collapses onto the axis";
}

TEST_F(FoldTestBase, ObliqueBendLineIsCutIntoPieces) {
    // rn = 2.5 + (0.5 - 1) x 1 = 2, bulge factor 0.05.
    Refold(foldtest::LBracket(30, 40, kPi / 2, 2.5, 1, 0.5));
    ModelDb& f = *part.FlatDb();
    // The flat bend strip's outline figure.
    std::int32_t stripFigure = 0;
    Point2d at(0, 0);
    Vector2d along(1, 0);
    // The loop stops at the first layer 6 element. Its parent is the strip's figure, and its start
    // point anchors the line added below.
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(f.Count(1)) && !stripFigure; ++id) {
        ElementHandle h(&f, id);
        if (h.Buffer().Layer() != 6) continue;
        stripFigure = static_cast<std::int32_t>(h.Buffer().Parent().Index());
        Entity2d e;
        f.ReadElementEntity2d(&e, id, 0, nullptr);
        at = *e.StartPoint();
    }
    ASSERT_NE(stripFigure, 0);
    {
        // The inner block ends the handle's life before the pattern's tables are written to.
        FlangeHandle strip(&f, 2);
        Point2d o(0, 0);
        strip.GetFrame2d(nullptr, nullptr, &o, &along);
    }
    // The bend direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
    const Vector2d across(-along.y(), along.x());
    // A line of length 10 at 45 degrees to the bend line, inside the strip.
    const double c = std::cos(kPi / 4) * 10, s = std::sin(kPi / 4) * 10;
    Entity2d oblique;
    const Point2d end(at.x() + along.x() * c + across.x() * s, at.y() + along.y() * c + across.y() * s);
    oblique.SetLine(at, end);
    oblique.SetLayer(6);
    // AddElement2d is given no figure id, so the figure to extend is read first, and table 2 is
    // flushed after the addition.
    f.Read(2, stripFigure);
    const std::int32_t added = f.AddElement2d(oblique, 1, 1);
    f.Flush(2);
    ASSERT_GT(added, 0);
    part.ModelDb()->Reset(7);
    FoldProcessor fold(&part);
    ASSERT_EQ(fold.Fold(), 1);
    ElementHandle h(&f, added);
    ASSERT_GT(h.Buffer().Ref(), 0);
    // The flat line's Ref names one 3D element, and that element's parent figure gathers all the
    // pieces, so they are counted through the parent.
    ElementHandle last(part.ModelDb(), h.Buffer().Ref());
    const std::int32_t poly = static_cast<std::int32_t>(last.Buffer().Parent().Index());
    FigureHandle polyFigure(part.ModelDb(), poly);
    EXPECT_EQ(polyFigure.Buffer().Type(), 21);
    int pieces = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(part.ModelDb()->Count(1)); ++id) {
        ElementHandle e(part.ModelDb(), id);
        // An index is unique only within its table, so the parent must also be in table 2, the
        // figures.
        if (e.Id() > 0 && e.Buffer().Parent().Index() == static_cast<std::uint32_t>(poly) && e.Buffer().Parent().Table() == 2)
            ++pieces;
    }
    // A chord that bulges 0.05 from a circle of radius 2 is 2 x sqrt((4 - 0.05) x 0.05) = 0.889
    // long. The line runs 10 x sin 45 = 7.071 across the bend; 7.071 / 0.889 + 1 = 8.96, cut to 8.
    EXPECT_EQ(pieces, static_cast<int>(10 * std::sin(kPi / 4) / (2 * std::sqrt(3.95 * 0.05)) + 1));
    EXPECT_EQ(pieces, 8);
}

TEST_F(FoldTestBase, FailuresAndTwinlessLayers) {
    // This must come before Refold, while the flat pattern is still empty.
    FoldProcessor empty(&part);
    EXPECT_EQ(empty.Fold(), 0) << "no flat flange table";
    EXPECT_EQ(empty.FoldFrom(0, 0), 0);
    Refold(foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5));
    ModelDb& f = *part.FlatDb();
    Entity2d extra;
    extra.SetLine(Point2d(-5, 5), Point2d(-6, 6));
    extra.SetLayer(2);
    f.Read(4, 1);
    FlangeHandle root(&f, 1);
    // The reference is copied out before the handle is released, so it stays usable for the figure
    // read below.
    const EntityRef fig = root.Buffer().FirstFigure();
    root.Release(0);
    f.Read(2, fig.Id());
    const std::int32_t id = f.AddElement2d(extra, 1, 1);
    f.Flush(2);
    part.ModelDb()->Reset(7);
    FoldProcessor fold(&part);
    ASSERT_EQ(fold.Fold(), 1);
    ElementHandle h(&f, id);
    // A Ref of 0 means no twin. Fold still returns 1, so such a layer is passed over and is not an
    // error.
    EXPECT_EQ(h.Buffer().Ref(), 0) << "layer 2 has no 3D twin";
    // Every BOR_OT of the flat pattern has a BOR_OT and a BOR_IN twin.
    int borOt = 0, borIn = 0;
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(part.ModelDb()->Count(2)); ++i) {
        FigureHandle g(part.ModelDb(), i);
        borOt += g.Buffer().Type() == 14;
        borIn += g.Buffer().Type() == 15;
    }
    EXPECT_EQ(borOt, borIn);
    // One outline for each of the L's three records: first flange, bend strip and second flange.
    EXPECT_EQ(borOt, 3);
}

}  // namespace
