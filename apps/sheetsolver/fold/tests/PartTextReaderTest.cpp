// Text parts read into the part model: the 3D model written as the part
// model builder writes it, the flat pattern with the textbook developed
// length, the refolded part's box, and the files that are refused.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Bend.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Flange.h"
#include "lib/geometry/Part.h"
#include "lib/geometry/Frame2d.h"
#include "lib/geometry/PatternInstance2d.h"
#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "platform/win/Message.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Rect(double w, double h) {
    char b[512];
    std::snprintf(b, sizeof b,
                  "MultiLoop2d { Loop2d { 0 0 Line2d { 0 0 %.17g 0 } Line2d { %.17g 0 0 %.17g } "
                  "Line2d { %.17g %.17g %.17g 0 } Line2d { 0 %.17g 0 %.17g } } }",
                  w, w, h, w, h, -w, h, -h);
    return b;
}

// A flange record: id, parent, its bend line (Point1, Vector1) in its own
// plane and (Point2, Vector2) in its parent's, the bend and the outline.
// A right-hand turn about the bend line's direction lifts the flange
// toward its parent's normal, so the lines run (0, -1) on a far edge.
std::string FlangeText(int id, int parent, const std::string& lines, double angle, double r, int kind, double k,
                       const std::string& outline) {
    char b[512];
    std::snprintf(b, sizeof b, " Flange { %d %d %s 1 Bend { %.17g 0 %.17g %d %.17g } ", id, parent, lines.c_str(),
                  angle, r, kind, k);
    return b + outline + " }\n";
}

std::string Header(double t) { return "Part { 1 " + std::to_string(t) + " 0 0 0 0 0 1 1 0 0\n"; }

std::string Root(double a, const std::string& extraLoops = "") {
    return " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } " +
           Rect(a, 60).substr(0, Rect(a, 60).size() - 2) + extraLoops + " } }\n";
}

// Textbook bend deduction: twice the outside setback less the allowance.
double Deduction(double angle, double rIn, double t, double k) {
    const double a = std::fabs(angle);
    return 2 * (rIn + t) * std::tan(a / 2) - a * (rIn + k * t);
}

class PartTextReaderTest : public foldtest::FoldTest {
protected:
    int Load(const std::string& text) { return foldtest::LoadPartText(part, text); }
    std::map<int, int> Layers() {
        std::map<int, int> m;
        ModelDb& db = *part.ModelDb();
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db.Count(1)); ++id) {
            ElementHandle h(&db, id);
            if (h.Id() > 0) ++m[h.Buffer().Layer()];
        }
        return m;
    }
    PartModel part{nullptr, nullptr};
};

TEST_F(PartTextReaderTest, FlatLengthsAreTextbookAndTheRefoldIsTheOutsideBox) {
    const double t = 2, r = 3, k = 0.44, q = kPi / 2;
    const std::string far100 = "0 0 0 -1 100 0 0 -1", far40 = "0 0 0 -1 40 0 0 -1";
    struct Case {
        const char* name;
        std::string text;
        double length;  // flat length across the bend lines
        double box[3];  // refolded model extent along x, y, z
    };
    const double bd = Deduction(q, r, t, k);
    const Case cases[] = {
        {"L", Header(t) + Root(100) + FlangeText(2, 1, far100, q, r, 1, k, Rect(40, 60)) + "}\n",
         100 + 40 - bd, {100, 60, 40}},
        {"U", Header(t) + Root(100) + FlangeText(2, 1, far100, q, r, 1, k, Rect(40, 60)) +
                  FlangeText(3, 1, "0 0 0 -1 0 60 0 1", q, r, 1, k, Rect(30, 60)) + "}\n",
         100 + 40 + 30 - 2 * bd, {100, 60, 40}},
        {"Z", Header(t) + Root(100) + FlangeText(2, 1, far100, q, r, 1, k, Rect(40, 60)) +
                  FlangeText(3, 2, far40, -q, r, 1, k, Rect(30, 60)) + "}\n",
         // The last flange's outside runs from the middle flange's other face.
         100 + 40 + 30 - bd - Deduction(-q, r, t, k), {100 - t + 30, 60, 40}},
        {"zero radius", Header(t) + Root(100) + FlangeText(2, 1, far100, q, 0, 1, k, Rect(40, 60)) + "}\n",
         100 + 40 - Deduction(q, 0, t, k), {100, 60, 40}},
        {"cut-out", Header(t) + Root(100, " Loop2d { 1 0 Line2d { 20 20 10 0 } Line2d { 30 20 0 10 } "
                                          "Line2d { 30 30 -10 0 } Line2d { 20 30 0 -10 } }") +
                        FlangeText(2, 1, far100, q, r, 1, k, Rect(40, 60)) + "}\n",
         100 + 40 - bd, {100, 60, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        ASSERT_EQ(Load(c.text), 0);
        EXPECT_DOUBLE_EQ(part.Thickness(), t);
        const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb());
        EXPECT_NEAR(std::max(e.Width(), e.Height()), c.length, 1e-9);
        EXPECT_NEAR(std::min(e.Width(), e.Height()), 60, 1e-9);
        const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.hi[i] - b.lo[i], c.box[i], 1e-9) << "axis " << i;
    }
}

TEST_F(PartTextReaderTest, ModelLayoutOfAFlangeWithACutOut) {
    ASSERT_EQ(Load(Header(1) + Root(50, " Loop2d { 1 0 Line2d { 20 20 10 0 } Line2d { 30 20 0 10 } "
                                      "Line2d { 30 30 -10 0 } Line2d { 20 30 0 -10 } }") + "}\n"),
              0);
    // Both faces of the outline and the hole, a thickness line per edge start.
    EXPECT_EQ(Layers(), (std::map<int, int>{{1, 4}, {2, 4}, {3, 8}, {4, 4}, {5, 4}}));
    ModelDb& flat = *part.FlatDb();
    int contours = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(2)); ++id) {
        FigureHandle f(&flat, id);
        contours += f.Buffer().Type() == 18;
    }
    EXPECT_EQ(contours, 1) << "the hole reaches the flat pattern once";
}

TEST_F(PartTextReaderTest, AFullCircleCutOutReachesTheFlatPattern) {
    // One Arc2d of a whole turn, either way, and as a writer printing six
    // decimals puts it (its ends then meet within the tolerance, not
    // exactly): the hole is kept whole.
    for (const char* sweep : {"6.283185307179586", "-6.283185307179586", "6.283185", "-6.283185", "6.2832"}) {
        SCOPED_TRACE(sweep);
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        ASSERT_EQ(Load(Header(2) + Root(100, std::string(" Loop2d { 1 0 Arc2d { 50 30 8 0 ") + sweep + " } }") +
                       "}\n"),
                  0);
        OperationVisitor op(&part, nullptr);
        const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, 0);
        ASSERT_NE(id, 0u);
        fold_detail::Piece p;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), static_cast<std::int32_t>(id), &p));
        ASSERT_EQ(p.subs.size(), 1u);
        ASSERT_EQ(p.subs[0].cutouts.size(), 1u);
        EXPECT_NEAR(fold_detail::PieceArea(p), 100 * 60 - kPi * 64, 1e-3);
    }
}

// The export's progress was reported once per bend, counted from
// 1, so a part of two bends ended at 40 %; counted per join it reaches the
// number of flange records.
TEST_F(PartTextReaderTest, ExportProgressReachesAllFlangeRecords) {
    struct Receiver : EscapeChecker {
        std::vector<std::int32_t> counts;
        int Progress(int code, std::int32_t n) override {
            if (code == 6) counts.push_back(n);
            return 1;
        }
    } progress;
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/samples/parts/bracket.3d");
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(Load(text), 0);
    // The flange records the pattern holds, as the export driver counts
    // them: places of work records the strip edits freed are not among them.
    std::int32_t total = 0;
    for (std::uint32_t id = 1; id <= part.FlatDb()->Count(4); ++id) {
        FlangeHandle h(part.FlatDb(), static_cast<std::int32_t>(id));
        if (h.RawId() > 0) ++total;
    }
    ASSERT_EQ(total, 5) << "three flanges and two bends";
    OperationVisitor op(&part, &progress);
    ASSERT_NE(op.CollectFlatLoops(1, 0, 0, 0), 0u);
    ASSERT_FALSE(progress.counts.empty());
    EXPECT_TRUE(std::is_sorted(progress.counts.begin(), progress.counts.end()));
    EXPECT_EQ(progress.counts.back() * 100 / total, 100);
}

TEST_F(PartTextReaderTest, RefusedFilesWriteNothing) {
    const double q = kPi / 2;
    const std::string good = Header(1) + Root(100) + FlangeText(2, 1, "0 0 0 -1 100 0 0 -1", q, 3, 1, 0.44, Rect(40, 60));
    std::string many = Header(1) + Root(10);
    for (int i = 2; i <= 101; ++i) many += FlangeText(i, 1, "0 0 0 -1 10 0 0 -1", 0, 0, 1, 0.44, Rect(10, 10));
    // A file that is not a part text, or a field outside its range, is of
    // the wrong format (-1); a part read whole whose geometry bounds no
    // face is refused by name (-3: the flange and what is wrong with it).
    struct Case {
        const char* name;
        std::string text;
        const char* says = nullptr;
    };
    const Case cases[] = {
        {"header cut short", "Part { 1 1 0 0 0 0 0 1 1 0"},
        {"not a part", "Flange { 1 0 }"},
        {"cut inside a loop", good.substr(0, good.size() - 30)},
        {"loop without segments",
         Header(1) + " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } MultiLoop2d { Loop2d { 0 0 } } }\n}\n"},
        {"outline starting with a cut-out",
         Header(1) + " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } MultiLoop2d { Loop2d { 1 0 "
                     "Line2d { 0 0 1 0 } Line2d { 1 0 0 1 } Line2d { 1 1 -1 -1 } } } }\n}\n",
         "the outline of the flange 1 starts with a cut-out"},
        {"parent that is no earlier flange",
         Header(1) + Root(100) + FlangeText(2, 7, "0 0 0 -1 100 0 0 -1", q, 3, 1, 0.44, Rect(40, 60)) + "}\n"},
        {"radius kind 2", Header(1) + Root(100) + FlangeText(2, 1, "0 0 0 -1 100 0 0 -1", q, 3, 2, 0.44, Rect(40, 60))},
        {"bend and outline swapped",
         Header(1) + " Flange { 1 0 0 0 0 1 0 0 0 1 0 " + Rect(10, 10) + " Bend { 0 0 0 0 0.44 } }\n}\n"},
        {"101 flange records", many + "}\n"},
        // A corner moved so that the outline runs back across itself, as a
        // bow tie: it bounds no face, and its flat was cut wrong.
        {"outline crossing itself",
         Header(1) +
             " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } MultiLoop2d { Loop2d { 0 0 "
             "Line2d { 0 0 80 0 } Line2d { 80 369 0 50 } Line2d { 80 50 -80 0 } Line2d { 0 50 0 -50 } } } }\n" +
             FlangeText(2, 1, "0 0 0 -1 80 0 0 -1", q, 3, 1, 0.44, Rect(25, 50)) + "}\n",
         "the outline of the flange 1 crosses itself"},
        {"cut-out crossing itself",
         Header(1) + " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } MultiLoop2d { Loop2d { 0 0 "
                     "Line2d { 0 0 80 0 } Line2d { 80 0 0 50 } Line2d { 80 50 -80 0 } Line2d { 0 50 0 -50 } } "
                     "Loop2d { 1 0 Line2d { 10 10 10 0 } Line2d { 20 20 0 -10 } Line2d { 20 10 -10 10 } "
                     "Line2d { 10 20 0 -10 } } } }\n}\n",
         "a cut-out of the flange 1 crosses itself"},
        // Holes that are no holes of the face: across its edge, or off it.
        {"cut-out across its outline",
         Header(1) + " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } MultiLoop2d { Loop2d { 0 0 "
                     "Line2d { 0 0 80 0 } Line2d { 80 0 0 50 } Line2d { 80 50 -80 0 } Line2d { 0 50 0 -50 } } "
                     "Loop2d { 1 0 Arc2d { 79 25 3 0 6.283185307179586 } } } }\n}\n",
         "a cut-out of the flange 1 reaches out of its outline"},
        {"cut-out off its outline",
         Header(1) + " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } MultiLoop2d { Loop2d { 0 0 "
                     "Line2d { 0 0 80 0 } Line2d { 80 0 0 50 } Line2d { 80 50 -80 0 } Line2d { 0 50 0 -50 } } "
                     "Loop2d { 1 0 Arc2d { 90 25 3 0 6.283185307179586 } } } }\n}\n",
         "a cut-out of the flange 1 reaches out of its outline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part.SetModelDb(nullptr);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fputs(c.text.c_str(), f);
        std::rewind(f);
        std::string says;
        {
            PartTextReader reader(&part);
            EXPECT_EQ(reader.Load(f), c.says ? -3 : -1);
            says = reader.Failure();
        }
        std::fclose(f);
        if (c.says) {
            EXPECT_NE(says.find(c.says), std::string::npos) << says;
        }
        EXPECT_EQ(part.ModelDb()->HasRecords(4), 0);
        EXPECT_EQ(part.ModelDb()->HasRecords(1), 0);
    }
    // A header and nothing else, or a header closed at once: an empty part.
    for (const std::string& empty : {Header(1), Header(1) + "}\n"}) {
        part.SetModelDb(nullptr);
        EXPECT_EQ(Load(empty), 0);
        EXPECT_EQ(part.ModelDb()->HasRecords(4), 0);
    }
}

TEST_F(PartTextReaderTest, EscWhileReadingStopsBeforeTheModelIsTouched) {
    // Esc waits in the queue; the checker polls on every second call, so
    // the poll after the second flange read finds it. Stopped then, the
    // part model has not been written at all.
    const double q = kPi / 2;
    const std::string text =
        Header(1) + Root(100) + FlangeText(2, 1, "0 0 0 -1 100 0 0 -1", q, 3, 1, 0.44, Rect(40, 60)) + "}\n";
    EscapeChecker esc;
    tolerances_.SetAbortCheck(&esc);
    win::MSG m;
    win::PeekMessage(&m, nullptr, 0, 0, win::PM_NOREMOVE);  // this thread's queue exists
    win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_KEYDOWN, 27, 0);
    EXPECT_EQ(Load(text), -2);
    tolerances_.SetAbortCheck(nullptr);
    EXPECT_EQ(part.ModelDb()->HasRecords(4), 0);
    EXPECT_EQ(part.ModelDb()->HasRecords(1), 0);
    // Without Esc the same text loads.
    part.SetModelDb(nullptr);
    EXPECT_EQ(Load(text), 0);
    EXPECT_NE(part.ModelDb()->HasRecords(4), 0);
}

TEST_F(PartTextReaderTest, AnInstanceOfACutOutIsBuiltWhereItsPlacementPutsIt) {
    // The root's second pattern: its rectangle and an instance of a round
    // cut-out stored about (0, 0), placed with the frame at (-30, -20): the
    // placement's origin goes to (0, 0), so the hole lies at (30, 20).
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string text = Header(1) + Root(100) + "}\n";
    std::fputs(text.c_str(), f);
    std::rewind(f);
    PartTextReader reader(&part);
    ASSERT_EQ(reader.Load(f), 0);
    std::fclose(f);
    auto* outline = new MultiLoop2d;
    Loop2d outer;
    outer.SetKind(0);
    const Point2d c[4] = {Point2d(0, 0), Point2d(100, 0), Point2d(100, 60), Point2d(0, 60)};
    for (int i = 0; i < 4; ++i) outer.Append(Line2d(c[i], c[(i + 1) % 4]));
    outline->Add(outer);
    Loop2d hole;
    hole.SetKind(1);
    hole.Append(Arc2d(Point2d(0, 0), 5, 0, kPi));
    hole.Append(Arc2d(Point2d(0, 0), 5, kPi, kPi));
    outline->Add(PatternInstance2d(hole, Frame2d(Point2d(-30, -20), Vector2d(1, 0))));
    reader.Tree()->Root()->SetSecondPattern(outline);
    part.SetModelDb(nullptr);
    part.SetFlatDb(nullptr);
    ASSERT_EQ(reader.BuildTree(), 0);
    fold_detail::Piece p;
    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 1, &p));
    ASSERT_EQ(p.subs.size(), 1u);
    ASSERT_EQ(p.subs[0].cutouts.size(), 1u) << "the instance's loop is a cut-out of the flange";
    EXPECT_NEAR(fold_detail::PieceArea(p), 100 * 60 - kPi * 25, 1e-6);
    // The flat pattern keeps the root's own frame: the hole is measured
    // from the four sides, 30 and 70 across, 20 and 40 along.
    const Entity2d& arc = p.subs[0].cutouts[0].front().geom;
    ASSERT_NE(arc.Center(), nullptr);
    std::vector<double> sides;
    for (const fold_detail::Edge& e : p.subs[0].outline) sides.push_back(e.geom.Distance(*arc.Center()));
    std::sort(sides.begin(), sides.end());
    ASSERT_EQ(sides.size(), 4u);
    const double expected[4] = {20, 30, 40, 70};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sides[static_cast<std::size_t>(i)], expected[i], 1e-9);
}

TEST_F(PartTextReaderTest, ChangeThicknessRefusesRadiiBelowIt) {
    ASSERT_EQ(Load(Header(2) + Root(100) +
                   FlangeText(2, 1, "0 0 0 -1 100 0 0 -1", kPi / 2, 3, 1, 0.44, Rect(40, 60)) + "}\n"),
              0);
    OperationVisitor op(&part, nullptr);
    std::int32_t bend = 0;
    // Outside radius 5: a thickness of 6 leaves no inside radius.
    EXPECT_EQ(op.ChangeThickness(6, &bend), 7);
    EXPECT_EQ(bend, 2);
    EXPECT_DOUBLE_EQ(part.Thickness(), 2.0);
    ASSERT_EQ(op.ChangeThickness(1, &bend), 0);
    EXPECT_DOUBLE_EQ(part.Thickness(), 1.0);
    // The outside radius stays 5; the inside one grows to 4.
    const double ba = kPi / 2 * (4 + 0.44 * 1);
    const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb());
    const double length = std::max(e.Width(), e.Height());
    EXPECT_NEAR(length, 100 - 5 + ba + 40 - 5 + (5 - 5), 1e-9);
}

TEST_F(PartTextReaderTest, ComputeBendValuesTable) {
    part.SetThickness(1);
    OperationVisitor op(&part, nullptr);
    struct Case {
        double degrees;
        double t;  // factor of the outside setback
    };
    for (const Case c : {Case{60, std::tan(kPi / 6)}, Case{90, 1.0}, Case{120, 1.0}}) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * kPi / 180, r = 2;  // inside radius
        double na = 0.4, bd = 0, ba = 0, lo = -1, hi = -1;
        ASSERT_EQ(op.ComputeBendValues(0, r, 1, a, &na, &bd, &ba, &lo, &hi), 1);
        EXPECT_EQ(lo, 0.0);
        EXPECT_EQ(hi, 1.0);
        EXPECT_NEAR(ba, a * (r + 0.4), 1e-9);
        EXPECT_NEAR(bd, 2 * (r + 1) * c.t - ba, 1e-9);
        // Back from the deduction and from the allowance.
        double na2 = 0, ba2 = 0;
        ASSERT_EQ(op.ComputeBendValues(1, r, 1, a, &na2, &bd, &ba2, &lo, &hi), 1);
        EXPECT_NEAR(na2, 0.4, 1e-9);
        EXPECT_NEAR(lo, 2 * (r + 1) * c.t - (r + 1) * a, 1e-9);
        double na3 = 0, bd3 = 0;
        ASSERT_EQ(op.ComputeBendValues(3, r, 1, a, &na3, &bd3, &ba, &lo, &hi), 1);
        EXPECT_NEAR(na3, 0.4, 1e-9);
        EXPECT_NEAR(lo, r * a, 1e-12);
    }
    for (const double k : {0.0, 1.0}) {
        double na = k;
        EXPECT_EQ(op.ComputeBendValues(0, 2, 1, kPi / 2, &na, nullptr, nullptr, nullptr, nullptr), 1);
    }
    double na = 1.0001, lo = -1, hi = -1;
    EXPECT_EQ(op.ComputeBendValues(0, 2, 1, kPi / 2, &na, nullptr, nullptr, &lo, &hi), 0);
    EXPECT_EQ(hi, 1.0) << "limits written even when refused";
    EXPECT_EQ(op.ComputeBendValues(2, 2, 1, kPi / 2, &na, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
namespace {

// The folded part is numbered in the order of the flat outlines; a rebuild
// of the flat pattern of an unchanged part gives every element of the part
// back under its id.
TEST_F(PartTextReaderTest, ARebuildOfTheFlatPatternKeepsTheElementsAndTheirIds) {
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/samples/parts/bracket.3d");
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(Load(text), 0);
    auto elements = [&] {
        std::vector<std::string> out;
        ModelDb* db = part.ModelDb();
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
            Entity3d e;
            if (!db->ReadElementEntity3d(&e, id, 0, nullptr) || !e.StartPoint()) continue;
            const Point3d s = *e.StartPoint(), t = e.EndPoint() ? *e.EndPoint() : s;
            char line[200];
            std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f %.6f %.6f %d", id, e.Type(), s.x(), s.y(), s.z(),
                          t.x(), t.y(), t.z(), db->OwningFlange(1, id, nullptr));
            out.emplace_back(line);
        }
        return out;
    };
    const std::vector<std::string> loaded = elements();
    ASSERT_FALSE(loaded.empty());
    // The line along the base's first edge is the first element, as the
    // part text lists it.
    EXPECT_EQ(loaded.front(), "1 2 0.000000 0.000000 0.000000 95.000000 0.000000 0.000000 1");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.BuildFlat(), 0);
        EXPECT_EQ(elements(), loaded);
    }
}

}  // namespace
namespace {

// A sharp shallow bend leaves its far line a little inside the root's edge,
// by the outside setback less the allowance, t tan(a/2) - a k t: a few
// ten-thousandths of an inch in 0.8 mm stock, nearer to the flat's origin
// than the coordinate tolerance. The flange beyond it keeps that place
// through refolds and reloads of the folded part: every flat has the
// textbook length.
TEST_F(PartTextReaderTest, AFlangeBeyondASharpShallowBendKeepsItsPlaceThroughARefoldAndAReload) {
    struct Case {
        const char* name;
        double t, scale, angle;  // stock, length unit in mm, first bend
    };
    const double inch = 25.4, deg = kPi / 180;
    const Case cases[] = {
        {"inch, -19 degrees", 0.0315, inch, -19 * deg},
        {"inch, -28 degrees", 0.0315, inch, -28 * deg},
        {"inch, +19 degrees", 0.0315, inch, 19 * deg},
        {"mm, -19 degrees", 0.8, 1, -19 * deg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 120 x 96 mm root, bent sharp along its left edge into a 21 mm
        // flange and that at a right angle (inside radius 2.33 mm) into a
        // 48 mm one, in the case's unit.
        const double w0 = 120 / c.scale, w1 = 21 / c.scale, w2 = 48 / c.scale, h = 96 / c.scale;
        const double r = 2.33 / c.scale, k1 = 0.45, k2 = 0.3;
        char lines2[160], lines3[160];
        std::snprintf(lines2, sizeof lines2, "0 0 0 -1 0 %.17g 0 1", h);
        std::snprintf(lines3, sizeof lines3, "0 0 0 -1 %.17g 0 0 -1", w1);
        const std::string text = Header(c.t) + " Flange { 1 0 0 0 0 1 0 0 0 1 0 Bend { 0 0 0 0 0.44 } " +
                                 Rect(w0, h) + " }\n" + FlangeText(2, 1, lines2, c.angle, 0, 1, k1, Rect(w1, h)) +
                                 FlangeText(3, 2, lines3, -kPi / 2, r, 1, k2, Rect(w2, h)) + "}\n";
        const double length = w0 + w1 + w2 - Deduction(c.angle, 0, c.t, k1) - Deduction(kPi / 2, r, c.t, k2);
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        ASSERT_EQ(Load(text), 0);
        auto expectTextbook = [&](PartModel& p, const char* what) {
            const foldtest::Extent e = foldtest::FlatExtent(*p.FlatDb());
            EXPECT_NEAR(std::max(e.Width(), e.Height()), length, 1e-9) << what;
            EXPECT_NEAR(std::min(e.Width(), e.Height()), h, 1e-9) << what;
        };
        expectTextbook(part, "the load");
        // Folded again from each reload's flat: it drifts no further.
        PartModel first(nullptr, nullptr), second(nullptr, nullptr);
        PartModel* from = &part;
        for (PartModel* reload : {&first, &second}) {
            SCOPED_TRACE(reload == &first ? "first refold" : "second refold");
            PartModel& copy = *reload;
            from->ModelDb()->Reset(7);
            FoldProcessor fold(from);
            ASSERT_TRUE(fold.Fold());
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(*from, c.t, copy));
            DudevuProcessor dudevu(&copy);
            ASSERT_TRUE(dudevu.Dudevu(0));
            expectTextbook(copy, "the reload of the refolded part");
            from = &copy;
        }
    }
}

}  // namespace
