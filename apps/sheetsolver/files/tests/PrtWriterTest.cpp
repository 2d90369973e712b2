// The CAD/CAM part file writer over small flat models: pattern recognition
// (and what is not a pattern), attributes, the loose-element pass, empty
// and large files, and the running indexes checked by a parser of our own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/files/PrtRecordVisitor.h"
#include "apps/sheetsolver/files/PrtWriter.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

using sheetfiles::PrtWriter;
constexpr double kPi = std::numbers::pi;

// Installs its own tolerance set as the global one and puts the former pointer back on
// destruction. The destructor body runs before the member set is destroyed, so the global pointer
// does not outlive the set it points to.
struct Tolerances {
    Tolerances() : set(0.001, 1e-6, 1e-6, 1e-6, 1e-6), previous(GlobalToleranceSet) { SetToleranceSet(&set); }
    ~Tolerances() { SetToleranceSet(previous); }
    ToleranceSet set;
    ToleranceSet* previous;
};

Entity2d L(double x0, double y0, double x1, double y1, LineStyle style = LineStyle::SOLID) {
    Entity2d e;
    e.SetLine(Point2d(x0, y0), Point2d(x1, y1));
    e.SetStyle(static_cast<std::int32_t>(style));
    return e;
}
// The sign of the sweep gives the turning sense. A(20, 10, 20, 5, -kPi) starts above its centre,
// runs clockwise through (25, 5) and ends at (20, 0).
Entity2d A(double sx, double sy, double cx, double cy, double sweep) {
    Entity2d e;
    e.SetArcByAngle(Point2d(sx, sy), Point2d(cx, cy), sweep);
    return e;
}

// A flat model: one flange holding figures of given types and loose elements.
class FlatModel {
public:
    FlatModel() { db.Append(4); }
    // Appends a figure record, sets its type alone (the other three fields are passed as null),
    // adds the elements and flushes the record. The returned id lets a test read the figure's type
    // again after the writer has run.
    std::int32_t Figure(int type, const std::vector<Entity2d>& elements) {
        const std::int32_t id = db.Append(2);
        db.Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
        for (const Entity2d& e : elements) db.AddElement2d(e, 1, 1);
        db.Flush(2);
        db.Flush(2);
        return id;
    }
    // Makes the same call as Figure does for its elements. The element counts as loose because no
    // figure is open at that moment, so call this after Figure has flushed or before it appends.
    void Loose(const Entity2d& e) { db.AddElement2d(e, 1, 1); }
    // Flushes the flange and returns 1, the id the tests pass to Write. It therefore fits a model
    // whose first flange is the one to export.
    std::int32_t Close() {
        db.Flush(4);
        db.Flush(4);
        return 1;
    }
    // Reads the record back from the figure table, so the tests see the type the writer stored in
    // the database.
    int FigureType(std::int32_t id) {
        FigureRecord r;
        db.Table(2)->Read(r.Data(), id);
        return r.Type();
    }
    ModelDb db{4, 5, 1.0};
};

// One decoded record. The fields a and b are the two running indexes taken from the file, and p
// holds the payload as floats, its length depending on the kind.
struct Rec {
    int kind;
    unsigned a, b, attr;
    float x, y;
    std::vector<float> p;
};
// The ok flag turns true at the very end of Parse, so a short file, an unknown kind or a cut
// record leaves it false. A wrong index fails the test through EXPECT but does not clear ok.
struct Parsed {
    bool ok = false;
    unsigned version = 0, count = 0, totalA = 0, totalB = 0;
    float width = 0, height = 0;
    std::vector<Rec> recs;
};

// Reads little-endian with no bounds check; callers compare the buffer size first.
unsigned U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
float F32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift by 24, because a byte of 0x80 or more
    // would not fit a signed int there. The bits are then copied into the float, which avoids
    // aliasing one type through another.
    std::uint32_t u = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Our own reading of the file, and a check of every running index against
// the steps of each kind.
Parsed Parse(const std::vector<std::uint8_t>& b) {
    Parsed out;
    // 82 bytes are the smallest file: an 80-byte header and a 2-byte end marker.
    if (b.size() < 82) return out;
    out.version = U16(b, 0);
    out.width = F32(b, 2);
    out.height = F32(b, 6);
    out.count = U16(b, 74);
    out.totalA = U16(b, 76);
    out.totalB = U16(b, 78);
    struct Step {
        int kind, payload, a, b;
    };
    // Each row gives a kind, its payload in bytes and how far it moves the two running indexes.
    // Kind 3 has 12 bytes, read as three floats, and moves them by 3 and 5. A new record kind
    // needs a row here, or Parse gives up on the file.
    const Step steps[] = {{1, 4, 1, 2}, {2, 16, 4, 3}, {3, 12, 3, 5},  {4, 16, 4, 3},
                          {5, 20, 5, 3}, {6, 12, 3, 3}, {15, 12, 3, 5}, {16, 12, 3, 5}, {17, 0, 0, 1}};
    std::size_t at = 80;
    unsigned ia = 0, ib = 0;
    for (unsigned i = 0; i < out.count; ++i) {
        // The fixed part of a record is 17 bytes: kind 1, first index 2, the 0xFFFF word 2, second
        // index 2, attributes 2, then two 4-byte floats.
        if (at + 17 > b.size()) return out;
        Rec r{b[at], U16(b, at + 1), U16(b, at + 5), U16(b, at + 7), F32(b, at + 9), F32(b, at + 13), {}};
        if (U16(b, at + 3) != 0xFFFF) return out;
        const Step* s = nullptr;
        for (const Step& st : steps)
            if (st.kind == r.kind) s = &st;
        if (!s || at + 17 + s->payload > b.size()) return out;
        for (int k = 0; k < s->payload / 4; ++k) r.p.push_back(F32(b, at + 17 + 4 * k));
        // Kind 17 does not step the first index and carries 0xFFFF in its place.
        const unsigned expectA = r.kind == 17 ? 0xFFFF : ia;
        EXPECT_EQ(r.a, expectA) << "record " << i;
        EXPECT_EQ(r.b, ib) << "record " << i;
        // The indexes move after the comparison, so a record holds the sum of the steps before it.
        // A kind 3 record followed by a kind 4 record gives (0, 0), then (3, 5), and header totals
        // of 7 and 8.
        ia += s->a;
        ib += s->b;
        at += 17 + s->payload;
        out.recs.push_back(r);
    }
    EXPECT_EQ(out.totalA, ia);
    EXPECT_EQ(out.totalB, ib);
    EXPECT_EQ(at + 2, b.size()) << "end marker closes the file";
    out.ok = true;
    return out;
}

// A file that cannot be opened gives an empty vector, which Parse reports as not ok.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PrtWriterTest : public ::testing::Test {
protected:
    // The directory carries the running test's name, so tests run side by side do not overwrite
    // each other's files. It needs a current test and cannot be called outside one.
    std::filesystem::path Out(const std::string& name) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("prtwriter_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        return dir / name;
    }
    // Closes the model as part of writing, so use it once per model. The checks are EXPECT, since
    // the fatal ASSERT form needs a function returning void.
    Parsed WriteAndParse(FlatModel& m, int group, const std::string& name = "out.prt") {
        const auto path = Out(name);
        PrtWriter w(&m.db, path.string(), group, 0);
        EXPECT_EQ(w.Write(m.Close()), 0) << w.Error();
        return Parse(Bytes(path));
    }
    // The fixture is built before the test body and destroyed after it, so the models and writers
    // made in a test run under these tolerances.
    Tolerances tol;
};

// Starts at the lower-left corner and goes up first, which makes the 20 by 10 contour clockwise.
std::vector<Entity2d> CwRectangle() { return {L(0, 0, 0, 10), L(0, 10, 20, 10), L(20, 10, 20, 0), L(20, 0, 0, 0)}; }

TEST_F(PrtWriterTest, EmptyPatternIsHeaderAndEndMarker) {
    const auto path = Out("empty.prt");
    // With id 0 the writer has to succeed without a database, as the pointer is null.
    PrtWriter w(nullptr, path.string(), 1, 0);
    ASSERT_EQ(w.Write(0), 0);
    const auto b = Bytes(path);
    ASSERT_EQ(b.size(), 82u);
    EXPECT_EQ(U16(b, 0), 3u);
    // Everything after the version word is zero, including size, counts, totals and the end
    // marker.
    for (std::size_t i = 2; i < 82; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
}

TEST_F(PrtWriterTest, SingleCircleContour) {
    FlatModel m;
    // A full circle of radius 5 about (10, 10). Its box starts at (5, 5), so the centre is written
    // as 10 - 5 = 5, and the width is 10.
    Entity2d c = A(15, 10, 10, 10, 2 * kPi);
    const auto fig = m.Figure(sheetfiles::kFigureContour, {c});
    const Parsed p = WriteAndParse(m, 1);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.recs.size(), 1u);
    EXPECT_EQ(p.recs[0].kind, 1);
    EXPECT_EQ(p.totalA, 1u);
    EXPECT_EQ(p.totalB, 2u);
    EXPECT_FLOAT_EQ(p.width, 10.0f);
    EXPECT_FLOAT_EQ(p.recs[0].x, 5.0f) << "positions from the box's lower-left corner";
    EXPECT_FLOAT_EQ(p.recs[0].p[0], 5.0f);
    EXPECT_EQ(m.FigureType(fig), 6);
}

TEST_F(PrtWriterTest, RectangleRecordValues) {
    FlatModel m;
    const auto fig = m.Figure(sheetfiles::kFigureContour, CwRectangle());
    const Parsed p = WriteAndParse(m, 1);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.recs.size(), 1u);
    const Rec& r = p.recs[0];
    EXPECT_EQ(r.kind, 3);
    EXPECT_EQ(r.attr, 0u);
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.p[0], 20.0f);
    EXPECT_FLOAT_EQ(r.p[1], 10.0f);
    // Compared with an absolute margin, because EXPECT_FLOAT_EQ scales with the value and leaves
    // almost no room around zero.
    EXPECT_NEAR(r.p[2], 0.0f, 1e-6);
    EXPECT_EQ(m.FigureType(fig), 23);
    EXPECT_FLOAT_EQ(p.width, 20.0f);
    EXPECT_FLOAT_EQ(p.height, 10.0f);
}

struct ShapeCase {
    const char* name;
    int figureType;
    std::vector<Entity2d> elements;
    std::vector<int> kinds;  // records expected, in order
    int newType;             // figure type afterwards
};

TEST_F(PrtWriterTest, ShapesAndNearMisses) {
    // From (8, 6) to (8, -6) on a circle of radius 10: twice 36.87 degrees, about 1.287 radians.
    const double lp = std::atan2(6.0, 8.0) * 2;  // the double-D arcs' sweep
    // A recognised shape becomes one record and changes the figure's type. A near miss keeps its
    // type and gives one record per element. The unequal flats show how close a miss can be:
    // quarter arcs leave flats 16 and 12 long, lying 6 and 8 from the centre.
    const std::vector<ShapeCase> cases = {
        {"rectangle", 18, CwRectangle(), {3}, 23},
        {"rectangle in a border", 14, CwRectangle(), {4, 4, 4, 4}, 14},
        {"two right angles only", 18, {L(0, 0, 0, 10), L(0, 10, 20, 10), L(20, 10, 25, 0), L(25, 0, 0, 0)},
         {4, 4, 4, 4}, 18},
        {"obround", 18, {L(0, 10, 20, 10), A(20, 10, 20, 5, -kPi), L(20, 0, 0, 0), A(0, 0, 0, 5, -kPi)}, {6}, 26},
        {"counter-clockwise obround", 18,
         {L(0, 0, 20, 0), A(20, 0, 20, 5, kPi), L(20, 10, 0, 10), A(0, 10, 0, 5, kPi)}, {4, 5, 4, 5}, 18},
        {"double-D", 18, {L(-8, 6, 8, 6), A(8, 6, 0, 0, -lp), L(8, -6, -8, -6), A(-8, -6, 0, 0, -lp)}, {16}, 25},
        {"double-D starting with an arc", 18,
         {A(8, 6, 0, 0, -lp), L(8, -6, -8, -6), A(-8, -6, 0, 0, -lp), L(-8, 6, 8, 6)}, {16}, 25},
        {"unequal flats", 18,
         {L(-8, 6, 8, 6), A(8, 6, 0, 0, -kPi / 2), L(6, -8, -6, -8), A(-6, -8, 0, 0, -kPi / 2)}, {4, 5, 4, 5}, 18},
        {"single-D", 18, {L(-8, 6, 8, 6), A(8, 6, 0, 0, -(2 * kPi - lp))}, {15}, 24},
        {"arc slot", 18,
         {A(0, 12, 0, 0, -kPi / 2), A(12, 0, 10, 0, -kPi), A(8, 0, 0, 0, kPi / 2), A(0, 8, 0, 10, -kPi)}, {2}, 27},
    };
    // Each case gets a fresh model and its own file. ASSERT_TRUE leaves the whole test, so a case
    // that does not parse also stops the ones after it.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlatModel m;
        const auto fig = m.Figure(c.figureType, c.elements);
        const Parsed p = WriteAndParse(m, 1, std::string(c.name) + ".prt");
        ASSERT_TRUE(p.ok);
        std::vector<int> kinds;
        for (const Rec& r : p.recs) kinds.push_back(r.kind);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(m.FigureType(fig), c.newType);
        for (const Rec& r : p.recs) {
            if (r.kind == 6) {
                EXPECT_EQ(r.attr, 0x400u);
                // The flats are 20 long and the end arcs have radius 5, so the length is 20 + 2 *
                // 5 = 30.
                EXPECT_FLOAT_EQ(r.p[0], 30.0f) << "overall length";
                EXPECT_FLOAT_EQ(r.p[1], 10.0f);
            }
            // The arcs pass through (8, 6) about the origin, giving radius 10, and the flats lie 6
            // from the centre.
            if (r.kind == 16) {
                EXPECT_FLOAT_EQ(r.p[0], 10.0f);
                EXPECT_FLOAT_EQ(r.p[1], 6.0f);
            }
            if (r.kind == 15) {
                EXPECT_FLOAT_EQ(r.p[0], 10.0f);
                EXPECT_FLOAT_EQ(r.p[1], 6.0f);
            }
            // The slot runs between radii 8 and 12, so its middle radius is 10 and its width 4,
            // over a quarter turn that starts at angle 0.
            if (r.kind == 2) {
                EXPECT_FLOAT_EQ(r.p[0], 10.0f);
                EXPECT_NEAR(r.p[1], 0.0f, 1e-6);
                EXPECT_NEAR(r.p[2], kPi / 2, 1e-6);
                EXPECT_FLOAT_EQ(r.p[3], 4.0f);
            }
            if (r.kind == 4 || r.kind == 5) { EXPECT_EQ(r.attr, 0u) << "inside a figure"; }
        }
    }
}

TEST_F(PrtWriterTest, AttributesWidthFiguresAndLooseElements) {
    for (int group : {1, 0}) {
        SCOPED_TRACE(group);
        FlatModel m;
        m.Figure(sheetfiles::kFigureContour, CwRectangle());
        m.Figure(sheetfiles::kFigureWidth, {L(0, 20, 20, 20), L(0, 21, 20, 21)});
        m.Loose(L(0, 30, 10, 30, LineStyle::DASHED));
        m.Loose(L(0, 31, 10, 31));
        const Parsed p = WriteAndParse(m, group, "g" + std::to_string(group) + ".prt");
        ASSERT_TRUE(p.ok);
        std::vector<int> kinds;
        int dashed = 0, loose = 0;
        for (const Rec& r : p.recs) {
            kinds.push_back(r.kind);
            dashed += r.attr == 0x41u;
            loose += r.attr == 0x100u;
        }
        // Sorted because the order of the records is not under test here.
        std::sort(kinds.begin(), kinds.end());
        if (group) {
            EXPECT_EQ(kinds, (std::vector<int>{3, 4, 4})) << "width lines skipped";
            EXPECT_EQ(loose, 1);
        } else {
            // Parentheses make this eight elements of value 4: four rectangle sides, two width
            // lines and two loose lines. One of the eight is dashed, which leaves seven with
            // attribute 0x100.
            EXPECT_EQ(kinds, (std::vector<int>(8, 4))) << "without grouping every element, width lines too, once each";
            EXPECT_EQ(loose, 7) << "no contour flag without grouping";
        }
        EXPECT_EQ(dashed, 1) << "dashed whatever the contour flag";
    }
}

TEST_F(PrtWriterTest, LargePartAndOtherFlangesLeftOut) {
    FlatModel m;
    for (int i = 0; i < 200; ++i) m.Loose(L(0, i, 5, i));
    m.db.Flush(4);
    m.db.Flush(4);
    // A second flange's element is no part of the export.
    m.db.Append(4);
    // If this line were exported, the file would hold 201 records and be 200 wide instead of 5.
    m.Loose(L(100, 100, 200, 100));
    m.db.Flush(4);
    m.db.Flush(4);
    const auto path = Out("large.prt");
    PrtWriter w(&m.db, path.string(), 1, 0);
    ASSERT_EQ(w.Write(1), 0) << w.Error();
    const auto b = Bytes(path);
    // Each line takes 17 + 16 = 33 bytes, so 200 of them with header and end marker come to 6682.
    EXPECT_GT(b.size(), 4000u);
    const Parsed p = Parse(b);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.recs.size(), 200u);
    EXPECT_FLOAT_EQ(p.width, 5.0f);
    EXPECT_EQ(w.RecordCount(), 200u);
}

TEST_F(PrtWriterTest, UnwritableTargetFailsAndKeepsNothingHalfWritten) {
    FlatModel m;
    m.Figure(sheetfiles::kFigureContour, CwRectangle());
    // Out creates the test's own directory but not the two levels below it, so the target has no
    // folder to be opened in.
    const auto path = Out("missing") / "sub" / "x.prt";
    PrtWriter w(&m.db, path.string(), 1, 0);
    EXPECT_EQ(w.Write(m.Close()), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
