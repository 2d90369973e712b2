// Dimensions and notes: items, the set's storage and drawing, and the
// builders on a known bent part with the texts worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/display/hidden/HiddenLineView.h"
#include "apps/sheetsolver/display/hidden/tests/HiddenTestParts.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/Point3dList.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Crt.h"

using namespace sheetdisplay;

namespace {

// An L part of thickness 1: the 80 x 50 base, bent up along x = 80 (by a
// right angle unless told) with an outside radius of 1.5 into a 30 x 50
// flange.
std::string Bent(double angle = 1.5707963267948966) {
    // With a thickness of 1 the bend's inside radius is 1.5 - 1 = 0.5, which the radial test
    // expects from the inner surface.
    return hiddentest::ChainPart(1, 80, 50, {{angle, 1.5, 0, 30, 50}});
}

// NewString gives null for a text without characters. Building a std::string from null is
// undefined, so that case becomes a visible placeholder, and a comparison then fails with a
// readable message.
std::string Text(const DimText& t) {
    std::unique_ptr<char[]> s = t.NewString();
    return s ? std::string(s.get()) : std::string("(none)");
}

// Holds the bent part, an oblique view of it and the settings that the tests hand to a
// DimensionSet by pointer. They are members so that they outlive the sets built inside a test
// body. Tests that need another part or view make their own.
class DimensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tolerance set is a process-wide pointer. It is swapped before the part is loaded, so
        // that the geometry works with this fixture's values from the start.
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
        part_ = std::make_unique<PartModel>(nullptr, nullptr);
        ASSERT_TRUE(hiddentest::LoadText(*part_, Bent()));
        view_ = std::make_unique<HiddenLineView>(400, 300);
        // The view direction is along no axis, so this is not the head-on case that the standard
        // view test covers with a view of its own.
        view_->Fit(part_->ModelDb()->Extent(), Vector3d(1, -2, 1.5), Vector3d(0, 0, 1));
    }
    // The pointer must go back before the fixture dies, because tolerances_ is a member and the
    // global would otherwise point into a destroyed object.
    void TearDown() override { GlobalToleranceSet = previous_; }

    // The live element whose geometry passes nearest to p, and of a face type.
    std::int32_t ElementAt(const Point3d& p, int flangeType = 0) {
        // A plain scan over the 1-based element ids. The result is 0 when nothing fits, and at
        // equal distances the lowest id wins because the comparison is strict.
        ModelDb* db = part_->ModelDb();
        std::int32_t best = 0;
        double bestD = 1e300;
        for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
            ElementHandle h(db, static_cast<std::int32_t>(i));
            // The id is tested before the handle is used any further; a slot without a usable
            // element is passed over.
            if (h.Id() <= 0) continue;
            Entity3d e;
            // Lines have type 2 and arcs type 3 in these tests, so anything below 2 is left out of
            // the search.
            if (!h.GetEntity(&e, 0) || e.Type() < 2) continue;
            // A flange type of 0 switches this filter off. Otherwise the element counts only when
            // the face that owns it has the wanted type: 9 for the flat flanges, 11 for the bend.
            if (flangeType) {
                FlangeHandle f(db, db->OwningFlange(1, h.Id(), nullptr));
                if (f.Id() <= 0 || f.Buffer().Type() != flangeType) continue;
            }
            const double d = e.Distance(p);
            if (d < bestD) bestD = d, best = h.Id();
        }
        return best;
    }

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
    std::unique_ptr<PartModel> part_;
    std::unique_ptr<HiddenLineView> view_;
    AppSettings settings_;
};

}  // namespace

TEST_F(DimensionTest, LinearDimensionTexts) {
    // The text point is given as an offset from the middle of the two picks. In the first case the
    // middle is (10.5, 0, 1), so the text goes to (10.5, -8, 1).
    struct Case {
        const char* name;
        double factor;
        Point3d p1, p2;
        Vector3d direction;
        Point3d textOffset;
        const char* text;
    };
    // Along the base's front edge (y = 0, top face z = 1): from x = 10 to 11 and 10 to 35.
    const Case cases[] = {
        {"one inch in millimetres", 25.4, {10, 0, 1}, {11, 0, 1}, {1, 0, 0}, {0, -8, 0}, "25.40"},
        {"one inch", 1.0, {10, 0, 1}, {11, 0, 1}, {1, 0, 0}, {0, -8, 0}, "1.0000"},
        {"across the base", 1.0, {0, 10, 1}, {0, 45, 1}, {0, 1, 0}, {-8, 0, 0}, "35.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factor scales the measured length and also goes with a different number of decimals:
        // a length of 1 reads "25.40" at 25.4 but "1.0000" at 1.0.
        settings_.SetUnitsFactor(c.factor);
        DimensionSet set(part_.get(), view_.get(), &settings_, 0);
        // The two picks of a case lie on one straight edge, so both searches may return the same
        // element. The measured length comes from the picks, not from the element's ends.
        const std::int32_t e1 = ElementAt(c.p1, 9), e2 = ElementAt(c.p2, 9);
        ASSERT_NE(e1, 0);
        DimGraphic item;
        const Point3d textAt = c.p1 + (c.p2 - c.p1) * 0.5 + c.textOffset;
        ASSERT_EQ(set.BuildLinear(&item, e1, e2, c.p1, c.p2, c.direction, textAt, 0, 0.7, 0.2, 0.07), 1);
        // This has to be an ASSERT, since the next line dereferences the list.
        ASSERT_NE(item.List(), nullptr);
        EXPECT_EQ(Text(item.List()->front()), c.text);
        EXPECT_NE(item.Line1(), nullptr);
        EXPECT_NE(item.Outline1(), nullptr);
        EXPECT_NE(item.Outline2(), nullptr);
    }
}

namespace {

// The first live element of a face type with the given layer and element type.
std::int32_t FirstElement(ModelDb* db, int flangeType, int layer, int type, Entity3d* out) {
    // Ids are walked upwards, so the result is the lowest matching id and stays the same from run
    // to run. The caller's entity is written only on a match; a return of 0 leaves it as it was.
    for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
        ElementHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0 || h.Buffer().Layer() != layer) continue;
        FlangeHandle f(db, db->OwningFlange(1, h.Id(), nullptr));
        if (f.Id() <= 0 || f.Buffer().Type() != flangeType) continue;
        Entity3d e;
        if (!h.GetEntity(&e, 0) || e.Type() != type) continue;
        if (out) *out = e;
        return h.Id();
    }
    return 0;
}

}  // namespace

TEST_F(DimensionTest, RadialDimensionTexts) {
    ModelDb* db = part_->ModelDb();
    struct Case {
        const char* name;
        int layer;  // 6 the bend's outer surface, 7 its inner one
        double factor;
        const char* text;
    };
    const Case cases[] = {
        {"outside radius", 6, 1.0, "1.5000R"},
        {"outside radius in millimetres", 6, 25.4, "38.10R"},
        {"inside radius is the radius less the thickness", 7, 1.0, "0.5000R"},
    };
    // The expected texts follow from the part: 1.5 * 25.4 = 38.1 gives "38.10R", and the inner
    // surface gives 1.5 - 1 = 0.5, hence "0.5000R".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.SetUnitsFactor(c.factor);
        DimensionSet set(part_.get(), view_.get(), &settings_, 0);
        Entity3d arc;
        const std::int32_t id = FirstElement(db, 11, c.layer, 3, &arc);
        ASSERT_NE(id, 0);
        const Point3d mid = arc.PointAt(0.5);
        // Four more radii outwards from the arc's middle puts the text five radii from the axis:
        // 7.5 for the outer surface and 2.5 for the inner one.
        const Point3d textAt = mid + (mid - *arc.Center()) * 4.0;
        RadiusDimGraphic item;
        ASSERT_EQ(set.BuildRadius(&item, id, mid, textAt, 0, 0.7, 0.2, 0.07), 1);
        ASSERT_NE(item.List(), nullptr);
        EXPECT_EQ(Text(item.List()->front()), c.text);
        ASSERT_NE(item.Outline1(), nullptr);
        // A radial dimension has a single arrow, so its second outline stays null, unlike the
        // linear and angular items.
        EXPECT_EQ(item.Outline2(), nullptr);
        // The text reads from left to right on the screen.
        const Vector3d baseline = item.List()->front().Placement().TransformVector(Vector3d(1, 0, 0));
        EXPECT_GE(Dot3d(baseline, view_->ViewX()), 0.0);
    }
    // A text point on the bend's axis gives nothing.
    DimensionSet set(part_.get(), view_.get(), &settings_, 0);
    Entity3d arc;
    const std::int32_t id = FirstElement(db, 11, 6, 3, &arc);
    RadiusDimGraphic item;
    // With the text point on the centre there is no direction in which to lay the radius line. The
    // builder returns 0 and leaves the item untouched, which is why the same item can serve the
    // next check.
    EXPECT_EQ(set.BuildRadius(&item, id, arc.PointAt(0.5), *arc.Center(), 0, 0.7, 0.2, 0.07), 0);
    EXPECT_EQ(item.List(), nullptr);
    // An element of a flange is no bend.
    EXPECT_EQ(set.BuildRadius(&item, ElementAt({40, 0, 1}, 9), {40, 0, 1}, {40, -5, 1}, 0, 0.7, 0.2, 0.07), 0);
}

TEST_F(DimensionTest, AngularDimensionTexts) {
    ModelDb* db = part_->ModelDb();
    Entity3d arc;
    const std::int32_t bendElement = FirstElement(db, 11, 6, 3, &arc);
    ASSERT_NE(bendElement, 0);
    const std::int32_t base = ElementAt({40, 0, 1}, 9);
    Entity3d riserLine;
    // A line of the riser's outer outline.
    std::int32_t riser = 0;
    // The base lies between z = 0 and z = 1, so a line on a type 9 face that starts above z = 10
    // can belong only to the riser. The loop stops at the first hit.
    for (std::uint32_t i = 1; i <= db->Count(1) && !riser; ++i) {
        ElementHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0 || h.Buffer().Layer() != 1) continue;
        const std::int32_t f = db->OwningFlange(1, h.Id(), nullptr);
        FlangeHandle fh(db, f);
        Entity3d e;
        // The order of these tests matters: the start point may be read only after GetEntity has
        // filled the entity and its type is known to be a line.
        if (fh.Id() > 0 && fh.Buffer().Type() == 9 && h.GetEntity(&e, 0) && e.Type() == 2 &&
            e.StartPoint()->z() > 10)
            riser = h.Id(), riserLine = e;
    }
    ASSERT_NE(riser, 0);
    const Point3d onRiser = riserLine.PointAt(0.5);
    // A bend needs only one element, so e2 is 0 and both picks are the same point. Two flanges
    // need an element and a pick on each.
    struct Case {
        const char* name;
        std::int32_t e1, e2;
        Point3d p1, p2, textAt;
        const char* text;
    };
    const Case cases[] = {
        {"bend, inside the angle", bendElement, 0, arc.PointAt(0.5), arc.PointAt(0.5), {60, 25, 12}, "90.000"},
        {"bend, the reflex side", bendElement, 0, arc.PointAt(0.5), arc.PointAt(0.5), {100, 25, -20}, "270.000"},
        {"two flanges, inside", base, riser, {40, 0, 1}, onRiser, {60, 0, 12}, "90.000"},
        {"two flanges, the reflex side", base, riser, {40, 0, 1}, onRiser, {100, 0, -20}, "270.000"},
    };
    // The text point alone decides between the angle and its reflex. A point above the base and
    // left of the riser gives 90, and one on the far side gives 360 - 90 = 270.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionSet set(part_.get(), view_.get(), &settings_, 0);
        AngleDimGraphic item;
        ASSERT_EQ(set.BuildAngle(&item, c.e1, c.e2, c.p1, c.p2, c.textAt, 0, 0.7, 0.2, 0.07), 1);
        ASSERT_NE(item.List(), nullptr);
        EXPECT_EQ(Text(item.List()->front()), c.text);
        EXPECT_NE(item.Outline1(), nullptr);
        EXPECT_NE(item.Outline2(), nullptr);
    }
}

TEST_F(DimensionTest, ParallelFlangesGiveNoAngle) {
    PartModel z(nullptr, nullptr);
    ASSERT_TRUE(hiddentest::LoadText(z, hiddentest::kZPart));
    ModelDb* db = z.ModelDb();
    // The first and the third flange record: the base and the top.
    std::vector<std::int32_t> flanges;
    // Table 4 holds the flange records. Only the flat ones are collected, in id order, so that
    // entries 0 and 2 are the two parallel ones.
    for (std::uint32_t i = 1; i <= db->Count(4); ++i) {
        FlangeHandle f(db, static_cast<std::int32_t>(i));
        if (f.Id() > 0 && f.Buffer().Type() == 9) flanges.push_back(f.Id());
    }
    // The loop below reads flanges[2], so a wrong count has to end the test here.
    ASSERT_EQ(flanges.size(), 3u);
    std::int32_t low = 0, high = 0;
    for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
        ElementHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0 || h.Buffer().Layer() != 1) continue;
        const std::int32_t owner = db->OwningFlange(1, h.Id(), nullptr);
        // Zero stands for "not found yet", so each side keeps the first element met and later ones
        // are ignored.
        if (owner == flanges[0] && !low) low = h.Id();
        if (owner == flanges[2] && !high) high = h.Id();
    }
    ASSERT_TRUE(low && high);
    DimensionSet set(&z, view_.get(), &settings_, 0);
    AngleDimGraphic item;
    // Parallel planes have no common line and therefore no vertex to measure around. The builder
    // reports 0 and the item keeps its null text list.
    EXPECT_EQ(set.BuildAngle(&item, low, high, {10, 0, 0}, {100, 0, 30}, {50, 0, 15}, 0, 0.7, 0.2, 0.07), 0);
    EXPECT_EQ(item.List(), nullptr);
}

TEST_F(DimensionTest, LinearDimensionToTheVirtualSharpOfABend) {
    PartModel part(nullptr, nullptr);
    ASSERT_TRUE(hiddentest::LoadText(part, Bent(0.7853981633974483)));
    ModelDb* db = part.ModelDb();
    DimensionSet set(&part, view_.get(), &settings_, 0);
    // The outer surface's arc of the bend, and its end on the base (z = 0).
    Entity3d arc;
    const std::int32_t bendElement = FirstElement(db, 11, 6, 3, &arc);
    ASSERT_NE(bendElement, 0);
    const Point3d s = *arc.StartPoint(), e = *arc.EndPoint();
    // The arc may run in either direction, so its end on the base is found by height: the base's
    // outer face is z = 0, and the end nearer to it is taken.
    const Point3d onBase = std::fabs(s.z()) < std::fabs(e.z()) ? s : e;
    // The faces' tangents meet R tan(A / 2) beyond where the bend leaves the base.
    const double sharpX = onBase.x() + 1.5 * std::tan(std::numbers::pi / 8);
    // The first pick is at x = 0, so the distance measured along x equals sharpX itself and can be
    // compared with it directly.
    const Point3d pick1(0, onBase.y(), 0);
    const std::int32_t left = ElementAt(pick1, 9);
    DimGraphic item;
    ASSERT_EQ(set.BuildLinear(&item, left, bendElement, pick1, arc.PointAt(0.5), Vector3d(1, 0, 0),
                              Point3d(40, onBase.y(), -10), 0, 0.7, 0.2, 0.07),
              1);
    EXPECT_EQ(Text(item.List()->front()), plat::FormatC("%.4f", sharpX));
    // The sharp's extension line has its two extra segments along the faces:
    // anchor, one segment, two more segments.
    ASSERT_NE(item.Line2(), nullptr);
    // One anchor point and two points for each of three segments: 1 + 3 * 2 = 7.
    EXPECT_EQ(item.Line2()->Count(), 7);
}

TEST(DimTextTest, PlacementScaleCopiesAndCopyTo) {
    const Transform3d identity;
    // Leaving out the transform must give the same result as an identity one. The scale of 2
    // applies to the size and the position alike: 4 becomes 8, 5 becomes 10 and z = 3 becomes 6.
    DimText none(Point3d(1, 2, 3), 4, 5, 0, 0, 0, 1, 2.0, nullptr, 1);
    DimText same(Point3d(1, 2, 3), 4, 5, 0, 0, 0, 1, 2.0, &identity, 1);
    for (const DimText* t : {&none, &same}) {
        EXPECT_DOUBLE_EQ(t->Width(), 8);
        EXPECT_DOUBLE_EQ(t->Height(), 10);
        EXPECT_DOUBLE_EQ(t->Position().z(), 6);
        EXPECT_EQ(t->Placement().Type(), 0);
    }
    DimText t;
    t.Append("R12");
    // Appending null is allowed and adds nothing, so the count stays at the three characters of
    // "R12".
    t.Append(nullptr);
    ASSERT_EQ(t.Count(), 3u);
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(t.CopyTo(buffer, 4), 0);  // count + 1 bytes are too few
    // A refused copy must not write a partial string into the caller's buffer.
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(t.CopyTo(buffer, 5), 1);
    EXPECT_STREQ(buffer, "R12");
    // Copies are deep: changing one leaves the other.
    DimText copy = t;
    copy.Append("0");
    EXPECT_EQ(Text(t), "R12");
    EXPECT_EQ(Text(copy), "R120");
    // Assignment replaces the longer "R120" rather than adding to it, and the copy keeps its own
    // characters when the source releases them on the next line.
    copy = t;
    t.ReleaseChars();
    EXPECT_EQ(Text(copy), "R12");
    EXPECT_EQ(t.NewString(), nullptr);
    EXPECT_EQ(t.CopyTo(buffer, 8), 0);
    DimGraphic empty;
    EXPECT_EQ(empty.ListCount(), 0u);
    // An item built without a text list counts as having no texts, so callers may ask for the
    // count before checking the list.
    DimGraphic noTexts(nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(noTexts.ListCount(), 0u);
}

namespace {

std::unique_ptr<DimTextList> Texts(const char* s) {
    auto list = std::make_unique<DimTextList>();
    DimText t(Point3d(0, 0, 0), 1, 1, 0, 0, 0, 1, 1.0, nullptr, 1);
    t.Append(s);
    list->push_back(std::move(t));
    return list;
}

// The points zigzag between y = 0 and y = 1, so neighbouring points never coincide and a segment
// between them has a length.
std::unique_ptr<Polyline3d> Line(int points) {
    auto p = std::make_unique<Polyline3d>(1);
    const Transform3d identity;
    for (int i = 0; i < points; ++i) p->AddPoint(i, i % 2, 0, 1.0, identity);
    return p;
}

// The tip is the origin, and a single added point one unit further along x ends the arrow's line.
// Only that added point goes to the point list, so an arrow accounts for one point in the storage
// test.
std::unique_ptr<PlacedPolyline3d> ArrowAt(double x) {
    const Point3d o(x, 0, 0);
    auto p = std::make_unique<PlacedPolyline3d>(&o, 1, 0.2, 0.07, 1.0, nullptr, 0);
    p->AddPoint(x + 1, 0, 0, 1.0, Transform3d());
    return p;
}

struct Drawn {
    int lines = 0, arcs = 0, phantom = 0;
};

// Counts what one item has in the drawing database. Both the kind and the index must match,
// because every kind numbers its items from 1.
Drawn Count(DimensionSet& set, std::uint32_t index, std::uint32_t kind) {
    Drawn d;
    ModelDb* db = set.Db();
    // The table is tested before its size is asked for, so a set with nothing drawn yields zero
    // counts.
    for (std::uint32_t i = 1; db->Table(1) && i <= db->Count(1); ++i) {
        ElementHandle h(db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0) continue;
        std::uint32_t di = 0, dk = 0;
        set.DrawnTag(h.Id(), &di, &dk);
        // The index is checked twice, in the set's tag and in the reference kept on the element
        // itself, so a mismatch between the two shows up as a missing line.
        if (di != index || dk != kind || static_cast<std::uint32_t>(h.Buffer().Ref()) != index) continue;
        Entity3d e;
        h.GetEntity(&e, 0);
        if (e.Type() == 2) ++d.lines;
        if (e.Type() >= 3) ++d.arcs;
        if (h.Buffer().LineStyle() == 3) ++d.phantom;
    }
    return d;
}

}  // namespace

TEST_F(DimensionTest, StoresLoadsWalksAndDeletes) {
    DimensionSet set(part_.get(), view_.get(), &settings_, 0);
    DimText note;
    ASSERT_EQ(set.MakeNoteText(&note, "NOTE", Point3d(0, 0, 0), 0, 1), 1);
    // A width of 0 asks for one worked out from the string: four characters at height 1 give 4.
    EXPECT_DOUBLE_EQ(note.Width(), 4);
    // An empty string makes no note. The text is then built again on the next line, so that the
    // store below starts from a known state.
    EXPECT_EQ(set.MakeNoteText(&note, "", Point3d(0, 0, 0), 0, 1), 0);
    ASSERT_EQ(set.MakeNoteText(&note, "NOTE", Point3d(0, 0, 0), 0, 1), 1);
    EXPECT_EQ(set.AddNote(&note), 1u);
    EXPECT_EQ(note.Chars(), nullptr);
    // Drawing "last" takes the newest record of its own kind, so the note is drawn here, and the
    // radial item can still be drawn after an angular one was added.
    set.DrawLastNote();
    EXPECT_EQ(set.AddNote(nullptr), 0u);
    EXPECT_EQ(set.Count(DimensionSet::kNote), 1u);

    DimGraphic linear(Texts("12.5000"), Line(5), Line(2), ArrowAt(0), ArrowAt(5), 1);
    EXPECT_EQ(set.AddLinear(&linear), 1u);
    EXPECT_EQ(linear.List(), nullptr);  // released, usable again
    set.DrawLastLinear(1);
    RadiusDimGraphic radial(Point3d(1, 2, 3), Texts("1.5000R"), ArrowAt(2), nullptr, 1.0, nullptr, 1);
    EXPECT_EQ(set.AddRadius(&radial), 1u);
    AngleDimGraphic angle(Point3d(0, 0, 0), Texts("90.000"), Line(3), nullptr, 2.0, ArrowAt(2), ArrowAt(0), 1.0,
                          nullptr, 1);
    EXPECT_EQ(set.AddAngle(&angle), 1u);

    // Angular texts first, then linear, radial and the notes.
    std::vector<std::string> order;
    // NextText continues from the lists' current positions, so a full walk has to start with a
    // rewind. The items were added as note, linear, radial, angular; the walk goes by kind
    // instead.
    set.RewindAll();
    DimText t;
    while (set.NextText(&t)) order.push_back(Text(t));
    EXPECT_EQ(order, (std::vector<std::string>{"90.000", "12.5000", "1.5000R", "NOTE"}));

    // A stored item loads back whole; a null outline stays null.
    RadiusDimGraphic back;
    ASSERT_EQ(set.LoadRadius(&back, 1), 1);
    EXPECT_EQ(back.Outline2(), nullptr);
    ASSERT_NE(back.Outline1(), nullptr);
    // The values read back are those the item was built with, although AddRadius emptied the
    // original. They can come only from the set's records.
    EXPECT_DOUBLE_EQ(back.Outline1()->Origin().x(), 2);
    EXPECT_DOUBLE_EQ(back.Anchor().z(), 3);
    EXPECT_EQ(Text(back.List()->front()), "1.5000R");
    DimGraphic lin;
    ASSERT_EQ(set.LoadLinear(&lin, 1), 1);
    EXPECT_EQ(lin.Line1()->Count(), 5);
    // Only one linear item exists, so index 2 is past the end and is refused.
    EXPECT_EQ(set.LoadLinear(&lin, 2), 0);

    // Drawn right after each was added: a polyline of 5 points gives 2
    // segments, one of 2 none; the two arrows give 3 barb lines and a line
    // each; the text box 4 lines.
    set.DrawLastRadius(1);
    const Drawn dl = Count(set, 1, DimensionSet::kLinear);
    EXPECT_EQ(dl.lines, 2 + 2 * 4 + 4);
    EXPECT_EQ(dl.phantom, 0);
    const Drawn dn = Count(set, 1, DimensionSet::kNote);
    EXPECT_EQ(dn.lines, 4);
    // All four sides of a note's box use line style 3, while the box of a dimension text has none
    // in that style.
    EXPECT_EQ(dn.phantom, 4);
    EXPECT_GT(Count(set, 1, DimensionSet::kRadial).lines, 0);

    // Deleting the linear dimension removes its drawing only and skips it.
    EXPECT_EQ(set.DeleteLinear(1), 1);
    // An index past the end returns 0 and removes nothing.
    EXPECT_EQ(set.DeleteLinear(7), 0);
    EXPECT_EQ(Count(set, 1, DimensionSet::kLinear).lines, 0);
    // The note and the radial item share index 1 with the deleted dimension, so removal has to
    // match the kind as well as the index.
    EXPECT_EQ(Count(set, 1, DimensionSet::kNote).lines, 4);
    EXPECT_GT(Count(set, 1, DimensionSet::kRadial).lines, 0);
    // The deleted record keeps its slot, but with its flag cleared it neither loads nor shows up
    // in the walk.
    EXPECT_EQ(set.LoadLinear(&lin, 1), 0);
    order.clear();
    set.RewindAll();
    while (set.NextText(&t)) order.push_back(Text(t));
    EXPECT_EQ(order, (std::vector<std::string>{"90.000", "1.5000R", "NOTE"}));
    // And the note likewise.
    EXPECT_EQ(set.DeleteNote(1), 1);
    EXPECT_EQ(Count(set, 1, DimensionSet::kNote).lines, 0);
    EXPECT_EQ(set.LoadNote(&t, 1), 0);
    order.clear();
    set.RewindAll();
    while (set.NextText(&t)) order.push_back(Text(t));
    EXPECT_EQ(order, (std::vector<std::string>{"90.000", "1.5000R"}));
}

TEST_F(DimensionTest, AnAngularItemsRadiusSignChoosesTheArcsSense) {
    // A new set for each call keeps the two drawings apart, so each returned list holds the arcs
    // of one item only. There are no texts and no second arrow, which leaves a single arc.
    auto draw = [&](double radius, const Vector3d& normal) {
        DimensionSet set(part_.get(), view_.get(), &settings_, 0);
        AngleDimGraphic item(Point3d(0, 0, 0), nullptr, nullptr, nullptr, radius, ArrowAt(2), nullptr, 1.0, nullptr,
                             1);
        // The geometry is set after construction because the constructor takes the radius but is
        // given no normal here.
        item.SetGeometry(Point3d(0, 0, 0), radius, normal);
        // The arrow's line ends on the circle of radius 2 a quarter turn on.
        item.Outline1()->AddPoint(0, 2, 0, 1.0, Transform3d());
        set.DrawAngle(item, 0);
        std::vector<std::pair<Point3d, Vector3d>> arcs;
        ModelDb* db = set.Db();
        for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
            ElementHandle h(db, static_cast<std::int32_t>(i));
            Entity3d e;
            if (h.Id() > 0 && h.GetEntity(&e, 0) && e.Type() >= 3) arcs.push_back({*e.StartPoint(), *e.Direction()});
        }
        return arcs;
    };
    // Reversing both the sign of the radius and the normal must cancel out: -2 about +z and 2
    // about -z draw the same arc, with equal start and direction.
    const auto positive = draw(-2.0, Vector3d(0, 0, 1));
    const auto reversed = draw(2.0, Vector3d(0, 0, -1));
    ASSERT_EQ(positive.size(), 1u);
    ASSERT_EQ(reversed.size(), 1u);
    EXPECT_TRUE(positive[0].first == reversed[0].first);
    EXPECT_TRUE(positive[0].second == reversed[0].second);
}

TEST_F(DimensionTest, MoreThanEightThousandPointsAndCharacters) {
    DimensionSet set(part_.get(), view_.get(), &settings_, 0);
    // That makes 1200 * 8 = 9600 points: three for each line and one for each arrow. The texts add
    // up to 9 * 6 + 90 * 7 + 900 * 8 + 201 * 9 = 9693 characters.
    const int n = 1200;  // 8 points and 6 to 9 characters each
    for (int i = 1; i <= n; ++i) {
        DimGraphic item(Texts(plat::FormatC("%d.0000", i).c_str()), Line(3), Line(3), ArrowAt(i), ArrowAt(-i), 1);
        ASSERT_EQ(set.AddLinear(&item), static_cast<std::uint32_t>(i));
    }
    EXPECT_GT(set.PointCount(), 8000u);
    EXPECT_GT(set.CharCount(), 8000u);
    // Item 1000 holds the 8000th point, so the first two samples lie below that mark and the last
    // one beyond it. The number in the text and the arrow's origin identify the item, so a shifted
    // index would be noticed.
    for (int i : {1, 777, n}) {
        DimGraphic back;
        ASSERT_EQ(set.LoadLinear(&back, static_cast<std::uint32_t>(i)), 1);
        EXPECT_EQ(Text(back.List()->front()), plat::FormatC("%d.0000", i));
        EXPECT_DOUBLE_EQ(back.Outline2()->Origin().x(), -i);
        EXPECT_EQ(back.Line2()->Count(), 3);
    }
}

namespace {

// The point list reads through a cursor, so it is rewound first; without that a second call would
// return a later point. The result is the far end of the arrow's line, as the tip is kept apart as
// the origin.
Point3d FirstPoint(PlacedPolyline3d* p) {
    Point3d q;
    p->Points()->Rewind();
    p->Points()->ReadNext(&q);
    return q;
}

}  // namespace

TEST_F(DimensionTest, LinearArrowsStandInsideOrOutsideTheExtensionLines) {
    DimensionSet set(part_.get(), view_.get(), &settings_, 0);
    // Feet 10 apart on the base's front edge; a short value ("10.0000" is 7
    // characters, so the width is given small).
    const Point3d p1(30, 0, 1), p2(40, 0, 1);
    const std::int32_t e = ElementAt(p1, 9);
    struct Case {
        const char* name;
        Point3d textAt;
        bool inside;
    };
    const Case cases[] = {
        {"text between the feet", {35, -8, 1}, true},
        {"text beyond the right foot", {47, -8, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimGraphic item;
        ASSERT_EQ(set.BuildLinear(&item, e, e, p1, p2, Vector3d(1, 0, 0), c.textAt, 2.0, 0.5, 0.2, 0.07), 1);
        const Point3d tip1 = item.Outline1()->Origin(), end1 = FirstPoint(item.Outline1());
        const Point3d tip2 = item.Outline2()->Origin(), end2 = FirstPoint(item.Outline2());
        // The tips stay on the extension lines in both cases; only the side on which the arrows'
        // lines lie changes.
        EXPECT_NEAR(Distance3d(tip1, tip2), 10.0, 1e-9);
        if (c.inside) {
            // Both lines run from their foot towards the middle.
            EXPECT_LT(Distance3d(end1, tip2), 10.0);
            EXPECT_LT(Distance3d(end2, tip1), 10.0);
        } else {
            // Outside the feet: the left one with a tail of twice the arrow
            // length, the right one running on to the text.
            EXPECT_NEAR(Distance3d(tip1, end1), 0.4, 1e-9);
            EXPECT_NEAR(Distance3d(end1, tip2), 10.4, 1e-9);
            EXPECT_NEAR(end2.x(), 47.0, 1e-9);
            EXPECT_NEAR(Distance3d(end2, tip1), 17.0, 1e-9);
        }
    }
}

TEST_F(DimensionTest, InAStandardViewTheDimensionLiesInTheScreenPlane) {
    HiddenLineView top(400, 300);
    top.Fit(part_->ModelDb()->Extent(), Vector3d(0, 0, 1), Vector3d(0, 1, 0));
    DimensionSet set(part_.get(), &top, &settings_, 0);
    const Point3d p1(10, 0, 1), p2(20, 0, 1);
    const std::int32_t e = ElementAt(p1, 9);
    DimGraphic item;
    // The text point is given at z = 5, off the plane of the picks, so that the checks below show
    // it being brought onto the plane z = 1.
    ASSERT_EQ(set.BuildLinear(&item, e, e, p1, p2, Vector3d(1, 0, 0), {15, -8, 5}, 0, 0.7, 0.2, 0.07), 1);
    const DimText& t = item.List()->front();
    const Vector3d normal = t.Placement().TransformVector(Vector3d(0, 0, 1));
    // The absolute value is taken because the text's normal may point either way along the line of
    // sight.
    EXPECT_NEAR(std::fabs(normal.z()), 1.0, 1e-9);
    // The screen plane through the first pick.
    EXPECT_NEAR(t.Placement().TransformPoint(Point3d(0, 0, 0)).z(), 1.0, 1e-9);
    EXPECT_EQ(Text(t), "10.0000");
}

TEST_F(DimensionTest, AngularArrowsOfASmallArcStandOutside) {
    ModelDb* db = part_->ModelDb();
    Entity3d arc;
    const std::int32_t bendElement = FirstElement(db, 11, 6, 3, &arc);
    DimensionSet set(part_.get(), view_.get(), &settings_, 0);
    AngleDimGraphic wide, small;
    ASSERT_EQ(set.BuildAngle(&wide, bendElement, 0, arc.PointAt(0.5), arc.PointAt(0.5), {60, 25, 12}, 0, 0.7, 0.2,
                             0.07),
              1);
    EXPECT_EQ(wide.Outline1()->Kind(), 1);
    // A text point 0.1 from the vertex: the arc is smaller than an arrowhead.
    const Point3d vertex = wide.Centre();
    ASSERT_EQ(set.BuildAngle(&small, bendElement, 0, arc.PointAt(0.5), arc.PointAt(0.5),
                             vertex + Point3d(-0.07, 0, 0.07), 0, 0.7, 0.2, 0.07),
              1);
    EXPECT_EQ(small.Outline1()->Kind(), 1);
    EXPECT_EQ(small.Outline2()->Kind(), 1);
    // The sign of the radius carries the arc's sense, so only its size is compared: the offset's
    // length, about 0.099, is less than the arrow length of 0.2.
    EXPECT_NEAR(std::fabs(small.Radius()), 0.07 * std::sqrt(2.0), 1e-6);
    EXPECT_EQ(Text(small.List()->front()), "90.000");
}
