/*
 * Each test writes a small IGES drawing to a temporary file, reads it to the end with Impiges and
 * checks the annotation records and geometry that come out. Annotated does the writing and reading
 * in its constructor, so a test body sees finished results through d(). Entities name each other
 * by directory pointer, which follows from their place in the list, so inserting or moving one
 * means renumbering the P and De arguments. Records are fetched by a number that starts at 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/readers/Impiges.h"
#include "exchange/cadreader/tests/IgesFixture.h"
#include "exchange/floatgeom/Tolerances.h"

using namespace cadreader;
using igesfixture::De;
using igesfixture::Entity;

namespace {

// Pointer text for a parameter list: P(2) gives "5", the directory number of the third entity.
std::string P(int i) { return std::to_string(De(i)); }

// The reader keeps a pointer to file, so file is declared first: members are destroyed in reverse
// order and the reader goes before it.
struct Annotated {
    Impfile file;
    igesfixture::Taken taken;
    std::unique_ptr<Impiges> reader;
    explicit Annotated(const std::vector<Entity>& e, const igesfixture::Options& o = {}) {
        floatgeom::ResetTolerances();
        const std::string path = ::testing::TempDir() + "dims.igs";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Open reads it.
        std::ofstream(path, std::ios::binary) << igesfixture::Write(e, o);
        file.Open(path.c_str());
        reader = std::make_unique<Impiges>(&file, 1, 1);
        // From takes ownership of the list and drawing while the stores keep the same raw
        // pointers, so d() still reaches them through the reader.
        taken.From(reader->Stores());
        while (!reader->Read()) {
        }
    }
    // Valid only because the constructor asks for dimensions and notes; with neither wanted the
    // stores hold no drawing.
    ImpDrawing& d() { return *reader->Stores().drawing; }
};

// A note string: width 10, height 2, font fc, at (x, y, 0).
std::string Str(const std::string& text, int fc = 1, float x = 1, float y = 2) {
    // Str("ONE") gives "3,10.,2.,1,0.,0.5,0,0,1.000000,2.000000,0.,3HONE": the length appears both
    // as the character count and as the Hollerith prefix, and the two must agree.
    return std::to_string(text.size()) + ",10.,2.," + std::to_string(fc) + ",0.,0.5,0,0," + std::to_string(x) + "," +
           std::to_string(y) + ",0.," + std::to_string(text.size()) + "H" + text;
}

TEST(IgesDimensions, GeneralNotesKeepQualifyingStrings) {
    const struct {
        std::string params;
        int notes;
    } cases[] = {{"2," + Str("ONE", 1) + "," + Str("TWO", 1003), 1},
                 {"1," + Str("NEG", -7), 1},  // a font pointer: taken
                 {"2," + Str("A", 1001) + "," + Str("B", 1002), 2},
                 {"1,0,10.,2.,1,0.,0.,0,0,0.,0.,0.,", 0},  // empty text: nothing
                 {"0", 0}};
    for (const auto& c : cases) {
        Annotated a({{212, c.params, 0, 0, 0, 0, 5}});
        EXPECT_EQ(a.d().Count<NoteRec>(), c.notes) << c.params;
        if (c.notes == 0) continue;
        auto n = a.d().Get<NoteRec>(1);
        EXPECT_EQ(n->standalone, 1);
        EXPECT_EQ(n->level, 5);
        EXPECT_NEAR(n->start.x, 1, 1e-6);
        EXPECT_NEAR(n->angle, 0.5, 1e-6);
    }
    // The count above cannot tell which of the two strings was kept; the text can.
    Annotated first({{212, "2," + Str("ONE", 1) + "," + Str("TWO", 1003)}});
    EXPECT_EQ(first.d().Get<NoteRec>(1)->Text(), "ONE");
}

TEST(IgesDimensions, LinearDimensionWithItsPartsAndModelScale) {
    igesfixture::Options twice;
    twice.scale = "2.";
    // 216 with a note, two witness lines and two leaders, all subordinate.
    const std::vector<Entity> e = {
        {216, P(1) + "," + P(2) + "," + P(3) + "," + P(4) + "," + P(5), 0, 0, 0, 0, 3},
        {212, "1," + Str("25"), 0, 0, 1, 0, 9},
        {214, "1,0.5,0.25,0.,5.,5.,0.,5.", 1, 0, 1, 0, 4},
        {214, "2,0.5,0.25,0.,20.,5.,25.,5.,30.,5.", 1, 0, 1},
        {106, "1,2,0.,0.,0.,0.,6.", 40, 0, 1, 0, 7},
        {106, "1,2,0.,30.,0.,30.,6.", 40, 0, 1}};
    // Lengths and positions follow the model scale, while counts and levels do not: the second
    // witness line's x of 30 must read 60 at scale 2.
    for (float s : {1.0f, 2.0f}) {
        Annotated a(e, s == 2 ? twice : igesfixture::Options{});
        ASSERT_EQ(a.d().Count<LinearDimRec>(), 1);
        // The parts that belong to the dimension are not stored on their own.
        EXPECT_EQ(a.d().Count<NoteRec>(), 1);
        EXPECT_EQ(a.d().Count<LeaderRec>(), 2);
        EXPECT_EQ(a.d().Count<WitnessLineRec>(), 2);
        auto d = a.d().Get<LinearDimRec>(1);
        // The dimension's own level is 3, so a 9 here can only come from the note.
        EXPECT_EQ(d->level, 9);  // the note's level
        EXPECT_EQ(d->noteCount, 1);
        ASSERT_TRUE(d->witness1 && d->witness2 && d->leader1 && d->leader2);
        EXPECT_EQ(d->witness1->level, 7);
        EXPECT_EQ(d->witness1->standalone, 0);
        EXPECT_NEAR(d->witness2->points[1].x, 30 * s, 1e-5);
        EXPECT_NEAR(d->witness2->points[1].y, 6 * s, 1e-5);
        EXPECT_EQ(d->leader1->level, 4);
        // The head is not counted: the first leader has head (5, 5) and one further point, the
        // second has head (20, 5) and two.
        EXPECT_EQ(d->leader1->pointCount, 1);
        EXPECT_EQ(d->leader2->pointCount, 2);
        EXPECT_NEAR(d->leader2->head.x, 20 * s, 1e-5);
        EXPECT_NEAR(d->leader1->height, 0.5 * s, 1e-6);
        EXPECT_NEAR(d->leader1->width, 0.25 * s, 1e-6);
        ASSERT_EQ(d->notes->size(), 1u);
        EXPECT_NEAR((*d->notes)[0].width, 10 * s, 1e-5);
        EXPECT_NEAR((*d->notes)[0].height, 2 * s, 1e-5);
    }
}

TEST(IgesDimensions, DimensionsOfEachKind) {
    Annotated a({
        {216, "0,0,0,0,0", 0, 0, 0, 0, 6},                                          // 0: no note: own level
        {208, "1.,2.,0.,0.7,0,3," + P(2) + ",0," + P(3)},                            // 1: flag note, two leaders
        {214, "1,1.,1.,0.,0.,0.,1.,1.", 1, 0, 1},                                    // 2
        {214, "0,1.,1.,0.,5.,5.", 1, 0, 1},                                          // 3: no segment point
        {218, "0," + P(2)},                                                          // 4: ordinate with a leader
        {218, "0," + P(6)},                                                          // 5: ordinate with a witness line
        {106, "1,2,0.,0.,0.,0.,6.", 40, 0, 1},                                       // 6
        {222, "0," + P(3) + ",4.,5.,0", 1},                                          // 7: radius, form 1
        {106, "1,5,0.,0.,0.,1.,0.,2.,0.,3.,0.,4.,0.", 20},                           // 8: centerline
        {214, "0,1.,1.,0.,5.,5.", 1},                                                // 9: standalone leader
        {216, "0,0,0,0,0", 0, 0, 1},                                                 // 10: subordinate: not read alone
        {216, "0,70000,0,0,0"},                                                      // 11: pointer out of range
    });
    // Entities 0 and 11 give these two; the subordinate entity 10 adds none.
    EXPECT_EQ(a.d().Count<LinearDimRec>(), 2);
    auto lin = a.d().Get<LinearDimRec>(1);
    EXPECT_EQ(lin->noteCount, 0);
    EXPECT_EQ(lin->level, 6);
    EXPECT_FALSE(lin->leader1);
    // Entity 11 is still stored, with its out-of-range leader pointer read as no leader.
    EXPECT_FALSE(a.d().Get<LinearDimRec>(2)->leader1);

    ASSERT_EQ(a.d().Count<FlagNoteRec>(), 1);
    auto flag = a.d().Get<FlagNoteRec>(1);
    EXPECT_EQ(flag->leaderCount, 2);
    EXPECT_NEAR(flag->angle, 0.7, 1e-6);
    EXPECT_NEAR(flag->position.y, 2, 1e-6);

    ASSERT_EQ(a.d().Count<OrdinateDimRec>(), 2);
    auto o1 = a.d().Get<OrdinateDimRec>(1), o2 = a.d().Get<OrdinateDimRec>(2);
    // Both ordinates give their pointer in the same parameter; the type of the entity it names
    // decides whether it becomes a leader or a witness line.
    EXPECT_TRUE(o1->leader && !o1->witness);
    EXPECT_TRUE(o2->witness && !o2->leader);

    ASSERT_EQ(a.d().Count<RadiusDimRec>(), 1);
    auto rad = a.d().Get<RadiusDimRec>(1);
    ASSERT_TRUE(rad->leader1);
    EXPECT_FALSE(rad->leader2);
    // Entity 3 has a head and no further point, yet it is still attached as a leader.
    EXPECT_EQ(rad->leader1->pointCount, 0);
    EXPECT_NEAR(rad->centre.x, 4, 1e-6);

    ASSERT_EQ(a.d().Count<CenterlineRec>(), 1);
    // Five points go in and four are counted.
    EXPECT_EQ(a.d().Get<CenterlineRec>(1)->pointCount, 4);

    // Leaders: the flag note's two, the ordinate's, the radius's and the
    // standalone one.
    int standalone = 0;
    for (int i = 1; i <= a.d().Count<LeaderRec>(); ++i) standalone += a.d().Get<LeaderRec>(i)->standalone != 0;
    EXPECT_EQ(standalone, 1);
    // Entities 2 and 3 are each used by two dimensions and stored once per use: 2 + 1 + 1, plus
    // the standalone one, makes 5.
    EXPECT_EQ(a.d().Count<LeaderRec>(), 5);
}

TEST(IgesDimensions, NoteMatrixAppliesBeforeTheDimensions) {
    // The note's own matrix (move x 100) first, then the dimension's (a
    // quarter turn): the start (1, 2) lands at (-2, 101).
    Annotated a({{206, P(1) + ",0,0,0.,0.", 0, De(3)},
                 {212, "1," + Str("D", 1, 1, 2), 0, De(2), 1},
                 {124, "1.,0.,0.,100.,0.,1.,0.,0.,0.,0.,1.,0."},
                 {124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0."}});
    ASSERT_EQ(a.d().Count<DiameterDimRec>(), 1);
    auto d = a.d().Get<DiameterDimRec>(1);
    ASSERT_EQ(d->notes->size(), 1u);
    const NoteRec& n = (*d->notes)[0];
    // The order shows in the result: moving first gives (101, 2), which turns to (-2, 101),
    // whereas turning first would end at (98, 1).
    const Point3d p = n.placement.TransformPoint(Point3d(n.start.x, n.start.y, n.start.z));
    EXPECT_NEAR(p.x, -2, 1e-4);
    EXPECT_NEAR(p.y, 101, 1e-4);
}

TEST(IgesDimensions, PointDimensionGeometryJoinsTheDrawing) {
    Annotated a({{220, "0,0," + P(1)}, {110, "0.,0.,0.,3.,4.,0.", 0, 0, 1}});
    EXPECT_EQ(a.d().Count<PointDimRec>(), 1);
    // The subordinate line is drawn through its dimension, and one line takes two records in the
    // list.
    EXPECT_EQ(a.reader->Stores().list->GetCount(), 2);
}

}  // namespace
