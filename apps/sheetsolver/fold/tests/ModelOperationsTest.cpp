// Whole-part edits through the flat pattern: the rebuild that bounds every
// strip by partnered bend lines, bend changes with and without keeping the
// flange positions (and their refusals), the filters of a change to every
// bend, and the export outline with its mold lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/ExportReference.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "lib/geometry/Bend.h"
#include "lib/geometry/Entity3d.h"
#include "platform/win/Message.h"

namespace {

constexpr double kHalf = 1.5707963267948966;

class ModelOperationsTest : public foldtest::FoldTest {
protected:
    PartModel part{nullptr, nullptr};
    foldtest::BuiltPart built;

    void Make(const foldtest::PartSpec& spec) {
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        ASSERT_TRUE(foldtest::BuildPart(part, spec, &built));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.BuildFlat(), 0);
    }
    // Flat records of a type, in id order.
    std::vector<std::int32_t> Records(int type) {
        std::vector<std::int32_t> out;
        ModelDb& flat = *part.FlatDb();
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(4)); ++id) {
            FlangeHandle h(&flat, id);
            if (h.RawId() > 0 && h.Buffer().Type() == type && (id == 1 || h.Buffer().Parent() != 0)) out.push_back(id);
        }
        return out;
    }
    double FlatArea() {
        double a = 0;
        for (int type : {9, 11})
            for (std::int32_t id : Records(type)) {
                fold_detail::Piece p;
                fold_detail::ReadPiece(part.FlatDb(), id, &p);
                a += fold_detail::PieceArea(p);
            }
        return a;
    }
    double FlatLength() {
        const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb());
        return std::max(e.Width(), e.Height());
    }
    foldtest::Box Box() { return foldtest::ModelBox(*part.ModelDb()); }
    // The 3D bend's flat twin.
    std::int32_t FlatBend(std::int32_t bend3d) {
        FlangeHandle h(part.ModelDb(), bend3d);
        return h.Buffer().Ref();
    }
    double Allowance(double angle, double r, double k) {
        return Bend(angle, r, angle <= 0 ? 1 : 0, k).Allowance(part.Thickness());
    }
};

void ExpectSameBox(const foldtest::Box& a, const foldtest::Box& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.hi[i] - a.lo[i], b.hi[i] - b.lo[i], 1e-6) << "axis " << i;
}

TEST_F(ModelOperationsTest, RebuildBoundsEveryStripByPartneredBendLines) {
    const foldtest::PartSpec shapes[] = {foldtest::LBracket(50, 30, kHalf, 3, 1, 0.4),
                                         foldtest::UChannel(30, 40, 30, 3, 1, 0.4),
                                         foldtest::ZStair(3, 20, 3, 1, 0.4)};
    for (const foldtest::PartSpec& spec : shapes) {
        SCOPED_TRACE(spec.flanges.size());
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        ASSERT_TRUE(foldtest::BuildPart(part, spec, &built));
        // The generated pattern before the rebuild.
        {
            PartModel plain(nullptr, nullptr);
            ASSERT_TRUE(foldtest::BuildPart(plain, spec));
            OperationVisitor op(&plain, nullptr);
            plain.SetFlatDb(nullptr);
            ASSERT_EQ(op.BuildFlat(), 0);
        }
        const foldtest::Box before = Box();
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.BuildFlat(), 0);
        ExpectSameBox(Box(), before);
        for (std::int32_t bend : Records(11)) {
            fold_detail::Piece strip;
            ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), bend, &strip));
            ASSERT_EQ(strip.subs.size(), 1u);
            int near = 0, far = 0;
            FlangeHandle b(part.FlatDb(), bend);
            for (const fold_detail::Edge& e : strip.subs[0].outline) {
                if (!e.IsBendLine()) continue;
                (e.pointMode == 2 ? near : far)++;
                // Each names an element of the flange next to it, and back.
                const std::int32_t owner = part.FlatDb()->OwningFlange(1, e.partner, nullptr);
                EXPECT_EQ(owner, static_cast<std::int32_t>(e.pointMode == 2 ? b.Buffer().Parent() : b.Buffer().Child()));
                ElementHandle other(part.FlatDb(), e.partner);
                int m = 0;
                EXPECT_EQ(other.Buffer().Partner(&m), e.source);
            }
            EXPECT_EQ(near, 1);
            EXPECT_EQ(far, 1);
        }
    }
}

TEST_F(ModelOperationsTest, ModifyBendWithAndWithoutKeepingTheFlanges) {
    const double t = 1, r = 3, k = 0.4;
    struct Case {
        const char* name;
        double radius, factor;
        int keep;
    };
    const Case cases[] = {
        {"smaller factor", r, 0.2, 0},
        {"smaller factor, flanges kept", r, 0.2, 1},
        {"larger radius, flanges kept", 5, k, 1},
        {"same values", r, k, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(foldtest::LBracket(50, 30, kHalf, r, t, k));
        const double length = FlatLength(), area = FlatArea();
        const foldtest::Box box = Box();
        const double dBA = Allowance(kHalf, c.radius, c.factor) - Allowance(kHalf, r, k);
        // The outside setback grows with the radius: the flat length changes
        // by minus the change of the deduction.
        const double dOS = std::tan(kHalf / 2) * (c.radius - r);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(built.bend[1], c.radius, 0, kHalf, c.factor, c.keep, 0, 0, 0, 0), 0);
        const std::int32_t bend = FlatBend(built.bend[1]);
        double R = 0, A = 0, NA = 0;
        {
            FlangeHandle h(part.FlatDb(), bend);
            h.Buffer().GetBendValues(&R, &A, &NA);
        }
        EXPECT_DOUBLE_EQ(R, c.radius);
        EXPECT_DOUBLE_EQ(NA, c.factor);
        // Without keeping, the strip narrows about its middle and the
        // flanges beside it take up the difference: the flat length stays.
        const double expected = c.keep ? dBA - 2 * dOS : 0.0;
        EXPECT_NEAR(FlatLength() - length, expected, 1e-9);
        EXPECT_NEAR(FlatArea() - area, expected * 20, 1e-8);
        if (c.keep) ExpectSameBox(Box(), box);
        // The strip has the new allowance as its width.
        const foldtest::Extent s = foldtest::FlatExtent(*part.FlatDb(), bend);
        EXPECT_NEAR(std::min(s.Width(), s.Height()), Allowance(kHalf, c.radius, c.factor), 1e-9);
    }
}

TEST_F(ModelOperationsTest, BendEditOnAPlainlyGeneratedPatternOfATextPart) {
    // A text part's generated pattern runs its flanges on to the mold lines
    // over the strip (as after a thickness change); the edit still works.
    ASSERT_EQ(foldtest::LoadPartText(part, foldtest::kLText), 0);
    OperationVisitor op(&part, nullptr);
    std::int32_t refused = 0;
    ASSERT_EQ(op.ChangeThickness(1.5, &refused), 0);
    const foldtest::Box box = Box();
    const double length = FlatLength();
    ASSERT_EQ(op.ModifyBend(2, 5, 0, kHalf, 0.3, 1, 0, 0, 0, 0), 0);
    ExpectSameBox(Box(), box);
    // The flat length changes by the change of the allowance (same radius).
    const double dBA = Allowance(kHalf, 5, 0.3) - Allowance(kHalf, 5, 0.44);
    EXPECT_NEAR(FlatLength() - length, dBA, 1e-9);
}

TEST_F(ModelOperationsTest, RefusedChangesLeaveThePartAsItWas) {
    struct Case {
        const char* name;
        foldtest::PartSpec spec;
        double radius;
        int inside;
        int code;
    };
    const Case cases[] = {
        {"outside radius below the thickness", foldtest::LBracket(50, 30, kHalf, 3, 1, 0.4), 0.5, 0, 7},
        {"new far edge beyond the child", foldtest::LBracket(50, 30, kHalf, 3, 1, 0.4), 60, 0, 3},
        // The strip would run over the root and the bend before it: its
        // near line leaves the root.
        {"new near edge beyond the root", foldtest::ZStair(3, 20, 3, 1, 0.4), 35, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.spec);
        const double length = FlatLength(), area = FlatArea();
        const foldtest::Box box = Box();
        OperationVisitor op(&part, nullptr);
        EXPECT_EQ(op.ModifyBend(built.bend[1], c.radius, c.inside, kHalf, 0.4, 0, 0, 0, 0, 0), c.code);
        EXPECT_NEAR(FlatLength(), length, 1e-9);
        EXPECT_NEAR(FlatArea(), area, 1e-8);
        ExpectSameBox(Box(), box);
    }
    Make(foldtest::LBracket(50, 30, kHalf, 3, 1, 0.4));
    OperationVisitor op(&part, nullptr);
    EXPECT_EQ(op.ModifyBend(1, 3, 0, kHalf, 0.4, 0, 0, 0, 0, 0), 1) << "flange 1 is no bend";
    // A strip at a free edge (the bend itself given) cannot widen.
    const std::int32_t bend = FlatBend(built.bend[1]);
    EXPECT_EQ(op.ReshapeBend(bend, 6, kHalf, 0.4, 0, 0), 10);
    EXPECT_EQ(op.ReshapeBend(bend, 0.5, kHalf, 0.4, 0, 0), 7);
    EXPECT_NE(op.ReshapeBend(bend, 0.5, -kHalf, 0.4, 0, 0), 7) << "-90 degrees: outside radius 0.5 + 1";
    PartModel empty(nullptr, nullptr);
    OperationVisitor none(&empty, nullptr);
    EXPECT_EQ(none.ModifyBend(2, 3, 0, kHalf, 0.4, 0, 0, 0, 0, 0), 1) << "no flange table";
}

TEST_F(ModelOperationsTest, EscStopsABendEditWithThePartAsItWas) {
    Make(foldtest::ZStair(3, 30, 3, 1, 0.4));
    const double length = FlatLength(), area = FlatArea();
    const foldtest::Box box = Box();
    EscapeChecker esc;
    tolerances_.SetAbortCheck(&esc);
    win::MSG m;
    win::PeekMessage(&m, nullptr, 0, 0, win::PM_NOREMOVE);  // this thread's queue exists
    win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_KEYDOWN, 27, 0);
    OperationVisitor op(&part, nullptr);
    EXPECT_EQ(op.ModifyBend(built.bend[1], 3, 0, kHalf, 0.2, 0, 1, 0, 0, 0), 9);
    tolerances_.SetAbortCheck(nullptr);
    EXPECT_NEAR(FlatLength(), length, 1e-9);
    EXPECT_NEAR(FlatArea(), area, 1e-8);
    ExpectSameBox(Box(), box);
    for (std::int32_t b : Records(11)) {
        FlangeHandle h(part.FlatDb(), b);
        EXPECT_DOUBLE_EQ(h.Buffer().NeutralAxis(), 0.4) << "no bend kept the new factor";
    }
}

TEST_F(ModelOperationsTest, OtherBendsAndTheirFilters) {
    // A stair whose middle bend differs from the others in one value.
    struct Case {
        const char* name;
        double radius, angle, factor;  // of the middle bend
        int sameRadius, sameAngle, sameFactor;
        int changed;  // bends that take the new factor
    };
    const Case cases[] = {
        {"all bends", 4, -kHalf, 0.4, 0, 0, 0, 3},
        {"same radius only", 4, -kHalf, 0.4, 1, 0, 0, 2},
        {"same angle only", 3, -1.0, 0.4, 0, 1, 0, 2},
        {"same factor only", 3, -kHalf, 0.45, 0, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foldtest::PartSpec spec = foldtest::ZStair(3, 30, 3, 1, 0.4);
        spec.flanges[2].radius = c.radius;
        spec.flanges[2].angle = c.angle;
        spec.flanges[2].factor = c.factor;
        Make(spec);
        std::vector<double> radius, angle;
        for (std::int32_t b : Records(11)) {
            FlangeHandle h(part.FlatDb(), b);
            double R, A, NA;
            h.Buffer().GetBendValues(&R, &A, &NA);
            radius.push_back(R);
            angle.push_back(h.Buffer().Child() ? FlangeHandle(part.FlatDb(), static_cast<std::int32_t>(h.Buffer().Child())).Buffer().Angle() : A);
        }
        OperationVisitor op(&part, nullptr);
        // Only the factor changes: every bend keeps its radius and angle.
        ASSERT_EQ(op.ModifyBend(built.bend[1], 3, 0, kHalf, 0.3, 0, 1, c.sameRadius, c.sameAngle, c.sameFactor), 0);
        int changed = 0;
        std::size_t i = 0;
        for (std::int32_t b : Records(11)) {
            FlangeHandle h(part.FlatDb(), b);
            double R, A, NA;
            h.Buffer().GetBendValues(&R, &A, &NA);
            EXPECT_DOUBLE_EQ(R, radius[i]);
            EXPECT_NEAR(std::fabs(A), std::fabs(angle[i]), 1e-12);
            EXPECT_GT(A * angle[i], 0) << "a bend keeps its direction";
            if (std::fabs(NA - 0.3) < 1e-12) ++changed;
            ++i;
        }
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(ModelOperationsTest, ExportOutlineHasTheFlatArea) {
    const foldtest::PartSpec shapes[] = {foldtest::LBracket(50, 30, kHalf, 3, 1, 0.4),
                                         foldtest::UChannel(30, 40, 30, 3, 1, 0.4),
                                         foldtest::ZStair(3, 20, 3, 1, 0.4)};
    for (const foldtest::PartSpec& spec : shapes) {
        SCOPED_TRACE(spec.flanges.size());
        Make(spec);
        const double area = FlatArea();
        const std::size_t bends = Records(11).size();
        EXPECT_EQ(foldtest::ExportDiffersFromAllAtOnce(part, 0), "");
        OperationVisitor op(&part, nullptr);
        const std::uint32_t id = op.CollectFlatLoops(1, 0, 1, 0);
        ASSERT_NE(id, 0u);
        fold_detail::Piece out;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), static_cast<std::int32_t>(id), &out));
        ASSERT_EQ(out.subs.size(), 1u) << "one outline";
        EXPECT_NEAR(fold_detail::PieceArea(out), area, 1e-8);
        EXPECT_EQ(out.subs[0].outline.size(), 4u) << "a rectangle: collinear pieces merged";
        // Two mold lines and a middle line per bend in the export figure.
        int lines = 0;
        ModelDb& flat = *part.FlatDb();
        for (std::int32_t e = 1; e <= static_cast<std::int32_t>(flat.Count(1)); ++e) {
            ElementHandle h(&flat, e);
            if (h.Id() <= 0) continue;
            std::int32_t fig = 0;
            if (flat.OwningFlange(1, e, &fig) != static_cast<std::int32_t>(id)) continue;
            if (fig == static_cast<std::int32_t>(op.ExportFigure())) ++lines;
        }
        EXPECT_EQ(lines, static_cast<int>(3 * bends));
        // The lines' figure is a plain FIGURE of the export flange, which the
        // part-file writer and the CAD/CAM window read as such.
        FigureHandle figure(&flat, static_cast<std::int32_t>(op.ExportFigure()));
        ASSERT_GT(figure.Id(), 0);
        EXPECT_EQ(figure.Buffer().Type(), 7);
        std::int32_t owner = 0;
        EXPECT_EQ(flat.OwningFlange(2, static_cast<std::int32_t>(op.ExportFigure()), &owner),
                  static_cast<std::int32_t>(id));
        // A second export leaves the first one out of its outline.
        OperationVisitor again(&part, nullptr);
        const std::uint32_t second = again.CollectFlatLoops(1, 0, 0, 0);
        fold_detail::Piece out2;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), static_cast<std::int32_t>(second), &out2));
        EXPECT_NEAR(fold_detail::PieceArea(out2), area, 1e-8);
        // A later bend edit folds the part without the export records.
        const foldtest::Box box = Box();
        OperationVisitor edit(&part, nullptr);
        ASSERT_EQ(edit.ModifyBend(built.bend[1], 3, 0, kHalf, 0.4, 0, 0, 0, 0, 0), 0);
        ExpectSameBox(Box(), box);
        FlangeHandle gone(part.FlatDb(), static_cast<std::int32_t>(second));
        EXPECT_LE(gone.RawId(), 0) << "the export records went";
    }
    PartModel empty(nullptr, nullptr);
    OperationVisitor none(&empty, nullptr);
    EXPECT_EQ(none.CollectFlatLoops(1, 0, 0, 0), 0u);
}

}  // namespace

namespace {

// The 3D elements as sorted text: type and ends rounded to 1e-6.
std::vector<std::string> Elements3d(ModelDb& m) {
    std::vector<std::string> out;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
        Entity3d e;
        if (m.ReadElementEntity3d(&e, id, 0, nullptr) <= 0 || !e.StartPoint()) continue;
        const Point3d s = *e.StartPoint(), t = e.EndPoint() ? *e.EndPoint() : s;
        char b[200];
        std::snprintf(b, sizeof b, "%d %.6f %.6f %.6f %.6f %.6f %.6f", e.Type(), s.x(), s.y(), s.z(), t.x(), t.y(),
                      t.z());
        out.push_back(b);
    }
    std::sort(out.begin(), out.end());
    for (std::string& s : out)
        for (const char* z : {"-0.000000"})
            for (std::size_t at = s.find(z); at != std::string::npos; at = s.find(z)) s.replace(at, 9, "0.000000");
    return out;
}

// A single bend's edit refolds the subtree of the flange it hangs on: the
// 3D records of the flanges before it are left as they were (a style given
// to them stays), and what is refolded is what a fold of the whole flat
// pattern gives.
TEST_F(ModelOperationsTest, ABendEditRefoldsOnlyTheSubtreeOfTheBendsParent) {
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        Make(foldtest::ZStair(3, 20, 3, 1, 0.4));
        ModelDb& m = *part.ModelDb();
        std::vector<std::int32_t> root;
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
            ElementHandle h(&m, id);
            if (h.Id() <= 0 || m.OwningFlange(1, id, nullptr) != 1) continue;
            h.Buffer().SetLineStyle(4);
            root.push_back(id);
        }
        ASSERT_FALSE(root.empty());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(built.bend.back(), 4, 0, kHalf, 0.3, keep, 0, 0, 0, 0), 0);
        for (std::int32_t id : root) {
            ElementHandle h(&m, id);
            ASSERT_GT(h.Id(), 0);
            EXPECT_EQ(h.Buffer().LineStyle(), 4) << "element " << id << " of the root flange, untouched";
        }
        const std::vector<std::string> edited = Elements3d(m);
        m.Reset(7);
        FoldProcessor whole(&part);
        ASSERT_EQ(whole.Fold(), 1);
        EXPECT_EQ(edited, Elements3d(m)) << "the same part as a fold of the whole pattern";
    }
}

}  // namespace

namespace {

// Keeping the flanges while the radius grows so much that the old strip
// would have to narrow past nothing (its allowance plus the change of the
// flat length is negative): the strip is turned over, laid at its new
// width, the flanges beside it end shorter, and the part keeps its outside
// dimensions.
TEST_F(ModelOperationsTest, AStripTurnedOverByTheKeptFlangesTakesItsNewWidth) {
    const double t = 1, r = 3, k = 0.4;
    // The stair's flanges below the edited bend's child move with it.
    for (const foldtest::PartSpec& spec : {foldtest::LBracket(60, 40, kHalf, r, t, k),
                                           foldtest::UChannel(40, 60, 40, r, t, k), foldtest::ZStair(3, 60, r, t, k)}) {
        SCOPED_TRACE(spec.flanges.size());
        Make(spec);
        const double length = FlatLength(), area = FlatArea();
        const foldtest::Box box = Box();
        const double R = 20;
        const double dBA = Allowance(kHalf, R, k) - Allowance(kHalf, r, k);
        const double dOS = std::tan(kHalf / 2) * (R - r);
        ASSERT_LT(Allowance(kHalf, r, k) + dBA - 2 * dOS, 0) << "the old strip cannot narrow that far";
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(built.bend[1], R, 0, kHalf, k, 1, 0, 0, 0, 0), 0);
        ExpectSameBox(Box(), box);
        EXPECT_NEAR(FlatLength() - length, dBA - 2 * dOS, 1e-9);
        EXPECT_NEAR(FlatArea() - area, (dBA - 2 * dOS) * 20, 1e-8);
        const std::int32_t bend = FlatBend(built.bend[1]);
        // As long as the bend line (20) one way, the new allowance the other.
        const foldtest::Extent s = foldtest::FlatExtent(*part.FlatDb(), bend);
        const double across = std::fabs(s.Width() - 20) < 1e-9 ? s.Height() : s.Width();
        EXPECT_NEAR(s.Width() + s.Height() - across, 20, 1e-9);
        EXPECT_NEAR(across, Allowance(kHalf, R, k), 1e-9);
        double Rb = 0, Ab = 0, NAb = 0;
        {
            FlangeHandle h(part.FlatDb(), bend);
            h.Buffer().GetBendValues(&Rb, &Ab, &NAb);
        }
        EXPECT_DOUBLE_EQ(Rb, R);
        // Bounded by two bend lines, each mated with the flange beside it.
        fold_detail::Piece strip;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), bend, &strip));
        ASSERT_EQ(strip.subs.size(), 1u);
        FlangeHandle b(part.FlatDb(), bend);
        int mated = 0;
        for (const fold_detail::Edge& e : strip.subs[0].outline) {
            if (!e.IsBendLine()) continue;
            const std::int32_t owner = part.FlatDb()->OwningFlange(1, e.partner, nullptr);
            mated += owner == static_cast<std::int32_t>(e.pointMode == 2 ? b.Buffer().Parent() : b.Buffer().Child());
        }
        EXPECT_EQ(mated, 2);
    }
}

}  // namespace

namespace {

class StripBuildTest : public ModelOperationsTest {};

// A generated parent that runs on over the strip is cut back along the near
// bend line, which it now crosses: the parent ends there, mated with the
// strip, and the strip and the child are as generated.
TEST_F(StripBuildTest, AParentRunningOnOverTheStripIsCutBackToTheNearBendLine) {
    part.SetModelDb(nullptr);
    part.SetFlatDb(nullptr);
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(50, 30, kHalf, 3, 1, 0.4), &built));
    DudevuProcessor unfold(&part);
    ASSERT_TRUE(unfold.Dudevu(0));
    ModelDb& flat = *part.FlatDb();
    const std::vector<std::int32_t> bends = Records(11);
    ASSERT_EQ(bends.size(), 1u);
    const std::int32_t B = bends[0];
    FlangeHandle b(&flat, B);
    const auto P = static_cast<std::int32_t>(b.Buffer().Parent()), K = static_cast<std::int32_t>(b.Buffer().Child());
    b.Release(0);
    fold_detail::Piece strip, child;
    ASSERT_TRUE(fold_detail::ReadPiece(&flat, B, &strip));
    ASSERT_TRUE(fold_detail::ReadPiece(&flat, K, &child));
    const double stripArea = fold_detail::PieceArea(strip), childArea = fold_detail::PieceArea(child);
    // The parent of 50 x 20 at x in [-50, 0], run on by 1 over the strip.
    {
        fold_detail::Piece parent;
        ASSERT_TRUE(fold_detail::ReadPiece(&flat, P, &parent));
        ASSERT_NEAR(fold_detail::PieceArea(parent), 1000, 1e-9);
        fold_detail::Piece longer;
        longer.subs.emplace_back();
        const Point2d c[] = {{-51, 0}, {0, 0}, {0, 20}, {-51, 20}};
        for (int i = 0; i < 4; ++i) {
            fold_detail::Edge e;
            e.geom.SetLine(c[i], c[(i + 1) % 4]);
            longer.subs[0].outline.push_back(e);
        }
        ASSERT_TRUE(fold_detail::WritePiece(&flat, P, &longer, 9));
    }
    double R = 0, A = 0, NA = 0, a = 0, r = 0, na = 0;
    {
        FlangeHandle bend(&flat, B), k(&flat, K);
        bend.Buffer().GetBendValues(&R, &a, &NA);
        k.Buffer().GetBendValues(&r, &A, &na);
    }
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ReshapeBend(K, R, A, NA, 1, 0), 0);
    fold_detail::Piece parent, after, childAfter;
    ASSERT_TRUE(fold_detail::ReadPiece(&flat, P, &parent));
    ASSERT_TRUE(fold_detail::ReadPiece(&flat, B, &after));
    ASSERT_TRUE(fold_detail::ReadPiece(&flat, K, &childAfter));
    EXPECT_NEAR(fold_detail::PieceArea(parent), 1000, 1e-6) << "cut back to x = -50";
    EXPECT_NEAR(fold_detail::PieceArea(after), stripArea, 1e-6);
    EXPECT_NEAR(fold_detail::PieceArea(childAfter), childArea, 1e-6);
    int mated = 0;
    ASSERT_EQ(parent.subs.size(), 1u);
    for (const fold_detail::Edge& e : parent.subs[0].outline) {
        EXPECT_GE(std::min(e.S().x(), e.E().x()), -50 - 1e-6);
        if (!e.IsBendLine()) continue;
        ++mated;
        EXPECT_NEAR(e.S().x(), -50, 1e-6);
        EXPECT_EQ(flat.OwningFlange(1, e.partner, nullptr), B) << "mated with the strip";
    }
    EXPECT_EQ(mated, 1);
}

}  // namespace

namespace {

// A refold that fails half way (here the child's flat record names no 3D
// flange) is reported, with or without the flange positions kept, and the
// part is left as it was: the 3D model element for element, the flat
// pattern made again from it.
TEST_F(ModelOperationsTest, AFailedRefoldIsReportedWithThePartAsItWas) {
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        Make(foldtest::ZStair(3, 20, 3, 1, 0.4));
        ModelDb& m = *part.ModelDb();
        const std::vector<std::string> before = Elements3d(m);
        const double length = FlatLength(), area = FlatArea();
        const std::int32_t bend = FlatBend(built.bend[1]);
        std::int32_t child = 0;
        {
            FlangeHandle b(part.FlatDb(), bend);
            child = static_cast<std::int32_t>(b.Buffer().Child());
        }
        {
            FlangeHandle k(part.FlatDb(), child);
            ASSERT_GT(k.Id(), 0);
            k.Buffer().SetRef(static_cast<std::int32_t>(m.Count(4)) + 50);
        }
        {
            FlangeHandle k(part.FlatDb(), child);
            ASSERT_EQ(k.Buffer().Ref(), static_cast<std::int32_t>(m.Count(4)) + 50);
        }
        OperationVisitor op(&part, nullptr);
        EXPECT_EQ(op.ModifyBend(built.bend[1], 4, 0, kHalf, 0.3, keep, 0, 0, 0, 0), 1);
        EXPECT_EQ(Elements3d(m), before);
        EXPECT_NEAR(FlatLength(), length, 1e-9);
        EXPECT_NEAR(FlatArea(), area, 1e-8);
        // The part still takes an edit.
        EXPECT_EQ(op.ModifyBend(built.bend[1], 4, 0, kHalf, 0.3, keep, 0, 0, 0, 0), 0);
    }
}

}  // namespace
