// The flat pattern export: text parts read into a tree, laid flat, split at
// the bend zones, cleaned and written as a CAD/CAM part file; the figures
// the hole writer recognises; the duplicate removal; the hand-over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "exchange/outwriter/TextPartLoader.h"
#include "apps/partbridge/CommitText.h"
#include "apps/partbridge/FlatExport.h"
#include "apps/partbridge/PartStore.h"
#include "apps/partbridge/PartTextFile.h"
#include "apps/partbridge/tests/TextParts.h"
#include "apps/partbridge/CamPartReader.h"
#include "apps/partbridge/SegRingGeometry.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/Part.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/Profile.h"

using namespace partbridge;
using namespace textparts;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rec {
    int kind;
    std::uint16_t flags;
    std::vector<float> v;
};

// The number of floats after a record's 9-byte head, position included: a line (kind 4) has x, y,
// the vector's two parts and two zeros, so 6. A kind the tests do not expect gives -1, which
// Records reports instead of guessing a length.
int Floats(int kind) {
    switch (kind) {
    case 1: return 3;
    case 2: case 4: return 6;
    case 5: return 7;
    case 3: case 6: case 15: case 16: return 5;
    default: return -1;
    }
}

float F(const Bytes& b, std::size_t at) {
    // Put together byte by byte so that the host's byte order does not matter. The top byte is
    // widened first, as a shift of a plain int by 24 could reach the sign bit; memcpy then
    // reinterprets the bits without breaking the aliasing rules.
    std::uint32_t u = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

unsigned U16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

std::vector<Rec> Records(const Bytes& b) {
    std::vector<Rec> out;
    std::size_t at = 80;
    while (at + 2 <= b.size() && b[at] != 0) {
        const int n = Floats(b[at]);
        if (n < 0 || at + 9 + 4 * n > b.size()) {
            // ADD_FAILURE because the fatal ASSERT macros cannot be used in a function that
            // returns a value. What was read so far is returned, as nothing behind an unknown
            // record can be placed.
            ADD_FAILURE() << "bad record kind " << int(b[at]) << " at " << at;
            return out;
        }
        Rec r{b[at], static_cast<std::uint16_t>(U16(b, at + 7)), {}};
        for (int i = 0; i < n; ++i) r.v.push_back(F(b, at + 9 + 4 * i));
        out.push_back(r);
        at += 9 + 4 * n;
    }
    EXPECT_EQ(at + 2, b.size()) << "end mark";
    return out;
}

std::vector<int> Kinds(const std::vector<Rec>& r) {
    std::vector<int> k;
    for (const auto& x : r) k.push_back(x.kind);
    return k;
}

// Whether two segments are one within the float precision of a part file.
bool Alike(const Seg2d& a, const Seg2d& b) {
    if (a.Type() != b.Type()) return false;
    auto near = [](const Point2d& p, const Point2d& q) { return std::hypot(p.x() - q.x(), p.y() - q.y()) < 2e-3; };
    if (a.Type() == Seg2d::ArcType) {
        const auto &x = static_cast<const Arc2d&>(a), &y = static_cast<const Arc2d&>(b);
        if (!near(x.Loc(), y.Loc()) || std::fabs(x.Radius() - y.Radius()) > 2e-3) return false;
        // Sizes only: the same arc traced backwards has the opposite sign of sweep, and its ends
        // swap, which the last test allows.
        if (std::fabs(std::fabs(x.MoveAng()) - std::fabs(y.MoveAng())) > 2e-3) return false;
    }
    return (near(a.StartPoint(), b.StartPoint()) && near(a.EndPoint(), b.EndPoint())) ||
           (near(a.StartPoint(), b.EndPoint()) && near(a.EndPoint(), b.StartPoint()));
}

// Gives each test a fresh folder that stands for the drives: C:\PARTS lies in c/parts below
// `root`. Read turns text into a Part and Export turns a Part into the bytes of the file, so the
// tests can check either step, or both through ExportText.
class FlatExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("partcommit-core-" + std::to_string(::getpid()));
        // The process id is the same for tests run in one process, so what an earlier one left is
        // cleared first.
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("KORVEN_ROOT", root.c_str(), 1);
        ::unsetenv("PARMDIR");
        // The settings folder is remembered between calls; without this a test could see the one
        // found under the last root.
        ForgetSetupFolder();
        ASSERT_TRUE(outwriter::EnsureRecordStores());
    }
    void TearDown() override {
        ForgetSetupFolder();
        fs::remove_all(root);
    }

    std::unique_ptr<Part> Read(const std::string& text, int* result = nullptr, std::string* why = nullptr) {
        const fs::path p = root / "part.3d";
        // The unnamed stream is destroyed at the end of this statement, which writes the text out
        // before fopen reads it.
        std::ofstream(p) << text;
        std::FILE* f = std::fopen(p.c_str(), "r");
        auto part = std::make_unique<Part>();
        const int r = ReadPartFile(part.get(), f, why);
        std::fclose(f);
        if (result) *result = r;
        return part;
    }

    // Exports into a temporary file and reads it back whole. The exporter is kept in the fixture
    // so that `keep` can still be asked for its rings after the return; the next Export replaces
    // it and the old pointer is dead. `ok` takes the result unchecked.
    Bytes Export(Part& part, int* ok = nullptr, FlatExport** keep = nullptr) {
        std::FILE* f = std::tmpfile();
        ExportView view;
        exporter = std::make_unique<FlatExport>(part, view);
        const int r = exporter->Export(f);
        if (ok) *ok = r;
        if (keep) *keep = exporter.get();
        std::fseek(f, 0, SEEK_END);
        Bytes b(static_cast<std::size_t>(std::ftell(f)));
        std::rewind(f);
        EXPECT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
        std::fclose(f);
        return b;
    }

    Bytes ExportText(const std::string& text) {
        int read = 0;
        auto part = Read(text, &read);
        EXPECT_EQ(read, 1);
        int ok = 0;
        Bytes b = Export(*part, &ok);
        EXPECT_EQ(ok, 1);
        return b;
    }

    fs::path root;
    std::unique_ptr<FlatExport> exporter;
};

// Little-endian bytes of the expected file.
struct Builder {
    Bytes b;
    void U16(unsigned v) {
        b.push_back(v & 0xFF);
        b.push_back((v >> 8) & 0xFF);
    }
    void F32(double v) {
        const float f = static_cast<float>(v);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) b.push_back((u >> (8 * i)) & 0xFF);
    }
    // The 9 bytes a record starts with: kind, six zero bytes, flags.
    void Head(int kind, unsigned flags) {
        b.push_back(static_cast<std::uint8_t>(kind));
        for (int i = 0; i < 6; ++i) b.push_back(0);
        U16(flags);
    }
};

TEST_F(FlatExportTest, OneFlangeWithARoundHoleGivesTheFileByteForByte) {
    // The outline sits away from the origin so that positions must be
    // written relative to its lower-left corner.
    const std::string text = Header(1) + FlangeText(1, 0, Loop(0, Rect(10, 20, 110, 70)) +
                                                          Loop(1, Arc(60, 45, 5, 0, -2 * M_PI)));
    const Bytes got = ExportText(text);
    Builder e;
    // The header: version 3, then the outline's width 110 - 10 = 100 and height 70 - 20 = 50, and
    // zeros up to byte 74.
    e.U16(3);
    e.F32(100);
    e.F32(50);
    e.b.resize(74, 0);
    e.U16(5);
    e.U16(17);
    e.U16(14);
    // The hole is expected before the outline. Its centre (60, 45) less the corner (10, 20) gives
    // (50, 25).
    e.Head(1, 0);
    e.F32(50), e.F32(25), e.F32(5);
    const double lines[4][4] = {{0, 0, 100, 0}, {100, 0, 0, 50}, {100, 50, -100, 0}, {0, 50, 0, -50}};
    for (const auto& l : lines) {
        e.Head(4, 0);
        for (double v : l) e.F32(v);
        e.F32(0), e.F32(0);
    }
    e.U16(0);
    ASSERT_EQ(got.size(), e.b.size());
    EXPECT_EQ(got, e.b);

    // Both readers take the file back: the record codec whole, PartFetch's
    // reader with the circle's two halves and the four lines.
    prt::CamPartFile parsed;
    std::string error;
    ASSERT_TRUE(prt::ReadCamPart(got, parsed, &error)) << error;
    EXPECT_EQ(parsed.records.size(), 5u);
    const fs::path file = root / "round.prt";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(got.data()), got.size());
    viewkit::Seg2dRing ring;
    CamPartReader reader(ring);
    reader.SetPath(file.string());
    int code = 0;
    ASSERT_EQ(reader.Read(code), 1) << reader.Why();
    ASSERT_EQ(ring.Count(), 6);
    ring.First();
    int arcs = 0;
    double length = 0;
    while (std::unique_ptr<Seg2d> s{ring.Next()}) {
        arcs += s->Type() == Seg2d::ArcType;
        length += s->Length();
    }
    EXPECT_EQ(arcs, 2);
    EXPECT_NEAR(length, 300 + 2 * M_PI * 5, 1e-3);
}

TEST_F(FlatExportTest, HolesBecomeFigures) {
    // The flats lie at y = 6 and y = -6 in a circle of radius 10, so their ends are at x = 8 and x
    // = -8; `a` is the angle of such a corner, about 0.6435.
    const double a = std::atan2(6.0, 8.0);
    struct Case {
        const char* name;
        std::string hole;
        std::vector<int> kinds;  // the hole's records, before the outline's lines
        std::vector<float> values;  // the first record's values after x, y (empty: not checked)
    } cases[] = {
        {"rectangle with its longer side first", Line(0, 10, 30, 10) + Line(30, 10, 30, 0) + Line(30, 0, 0, 0) +
                                                     Line(0, 0, 0, 10),
         {3}, {30, -10, 0}},
        {"rectangle with its shorter side first", Line(0, 0, 0, 10) + Line(0, 10, 30, 10) + Line(30, 10, 30, 0) +
                                                      Line(30, 0, 0, 0),
         {3}, {30, 10, 0}},
        // Traced counter-clockwise the same rectangle must not flip over
        // its first side.
        {"counter-clockwise rectangle, longer side first", Line(0, 0, 30, 0) + Line(30, 0, 30, 10) +
                                                               Line(30, 10, 0, 10) + Line(0, 10, 0, 0),
         {3}, {30, 10, 0}},
        {"obround slot of half circles",
         Line(0, 10, 20, 10) + Arc(20, 5, 5, M_PI / 2, -M_PI) + Line(20, 0, 0, 0) + Arc(0, 5, 5, -M_PI / 2, -M_PI),
         {6}, {20, 10, static_cast<float>(M_PI)}},
        {"round with two flats", Line(-8, 6, 8, 6) + Arc(0, 0, 10, a, -2 * a) + Line(8, -6, -8, -6) +
                                     Arc(0, 0, 10, M_PI + a, -2 * a),
         {16}, {10, 6, static_cast<float>(M_PI)}},
        {"round with one flat", Arc(0, 0, 10, -a, M_PI + 2 * a) + Line(-8, -6, 8, -6), {15}, {10, 6, 0}},
        {"curved slot", Arc(0, 0, 30, M_PI / 2, -M_PI / 2) + Arc(25, 0, 5, 0, -M_PI) + Arc(0, 0, 20, 0, M_PI / 2) +
                            Arc(0, 25, 5, -M_PI / 2, -M_PI),
         {2}, {25, static_cast<float>(M_PI / 2), static_cast<float>(-M_PI / 2), 10}},
        {"two half circles of different circles", Arc(0, 0, 5, 0, -M_PI) + Arc(-6, 0, 6, M_PI, -M_PI), {5, 5}, {}},
        {"counter-clockwise halves are no circle", Arc(0, 0, 5, 0, 2 * M_PI), {5, 5}, {}},
        {"triangle", Line(0, 0, 10, 0) + Line(10, 0, 0, 10) + Line(0, 10, 0, 0), {4, 4, 4}, {}},
    };
    // Each hole sits in a 200 by 200 outline and is checked twice: as the record it becomes, then
    // as the segments the reader draws from that record. The direction of a hole counts: a full
    // circle traced counter-clockwise stays two arcs, where the clockwise one of the test above
    // becomes a circle record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = ExportText(Header(1) + FlangeText(1, 0, Loop(0, Rect(-100, -100, 100, 100)) + Loop(1, c.hole)));
        const auto recs = Records(b);
        ASSERT_EQ(recs.size(), c.kinds.size() + 4);
        std::vector<int> holeKinds = Kinds(recs);
        holeKinds.resize(c.kinds.size());
        EXPECT_EQ(holeKinds, c.kinds);
        // The two position floats come first, hence 2 + i. For the curved slot the side arcs of
        // radius 30 and 20 give the middle radius 25 and the width 10; the rectangle begun at (0,
        // 10) and running clockwise has its second side going down, so its height is -10.
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(recs[0].v[2 + i], c.values[i], 1e-4) << i;
        prt::CamPartFile parsed;
        std::string error;
        EXPECT_TRUE(prt::ReadCamPart(b, parsed, &error)) << error;
        // PartFetch draws each figure back as the hole it was made from.
        const fs::path file = root / "figure.prt";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        viewkit::Seg2dRing ring;
        CamPartReader reader(ring);
        reader.SetPath(file.string());
        int code = 0;
        ASSERT_EQ(reader.Read(code), 1) << reader.Why();
        std::vector<std::unique_ptr<Seg2d>> back;
        ring.First();
        while (Seg2d* s = ring.Next()) back.emplace_back(s);
        int read = 0;
        auto hole = Read(Header(1) + FlangeText(1, 0, Loop(0, Rect(-100, -100, 100, 100)) + Loop(1, c.hole)), &read);
        const auto* outline = dynamic_cast<const MultiLoop2d*>(hole->Root()->Outline());
        ASSERT_NE(outline, nullptr);
        // The head of the list is the outer loop and the one after it the hole.
        const auto loop = outline->At(outline->Next(outline->Head()));
        std::size_t pieces = 0;
        for (const auto& want : LoopSegments(static_cast<const Loop2d&>(*loop))) {
            ++pieces;
            // The file's positions are relative to the outline's corner.
            std::unique_ptr<Seg2d> moved = CloneSeg(*want);
            Matrix3d shift;
            // The outline's corner is (-100, -100), so the hole's (0, 0) is (100, 100) in the
            // file.
            shift.Translate(Vector2d(100, 100));
            moved->Transform(shift);
            bool found = false;
            for (const auto& got : back) found = found || Alike(*moved, *got);
            EXPECT_TRUE(found) << "piece " << pieces << " from " << moved->StartPoint().x() << ","
                               << moved->StartPoint().y() << " to " << moved->EndPoint().x() << ","
                               << moved->EndPoint().y();
        }
        // The search above finds missing pieces; this finds extra ones. The 4 are the outline's
        // sides.
        EXPECT_EQ(back.size(), pieces + 4);
    }
}

TEST_F(FlatExportTest, TwoFlangesJoinedByAQuarterBend) {
    Attach at;
    at.p2y = 50;
    const std::string text =
        Header(1) + FlangeText(1, 0, Loop(0, Rect(0, 0, 100, 50))) + FlangeText(2, 1, Loop(0, Rect(0, 0, 100, 30)), at);
    int read = 0;
    auto part = Read(text, &read);
    ASSERT_EQ(read, 1);
    // How much shorter the flat part is than its two flanges laid end to end, for the thickness 1
    // of the header: 50 + 30 - 2.1673 = 77.8327 in all.
    const double d = part->Root()->FirstChild()->Bend().Deduction(1.0);
    EXPECT_NEAR(d, 2.1673, 1e-4);
    int ok = 0;
    FlatExport* ex = nullptr;
    const Bytes b = Export(*part, &ok, &ex);
    ASSERT_EQ(ok, 1);
    // The child lies d into the parent: the bend zone's two edges are the
    // construction lines.
    ASSERT_EQ(ex->ConstructionRing().size(), 2u);
    std::vector<double> ys;
    for (const auto& s : ex->ConstructionRing()) {
        EXPECT_NEAR(s->StartPoint().y(), s->EndPoint().y(), 1e-9);
        EXPECT_NEAR(s->Length(), 100, 1e-9);
        ys.push_back(s->StartPoint().y());
    }
    // Sorted because the order of the two edges in the ring is not part of what is tested. With d
    // = 2.1673 they lie at 47.8327 and 50.
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys[0], 50 - d, 1e-9);
    EXPECT_NEAR(ys[1], 50, 1e-9);
    EXPECT_NEAR(ex->Extent().Y2(), 80 - d, 1e-9);

    const auto recs = Records(b);
    // Without merging, the left side would come as two lines, 0 to 50 and 47.8327 to 77.8327, the
    // right side likewise, and `plain` would reach 6.
    int flagged = 0, plain = 0;
    for (const auto& r : recs) {
        ASSERT_EQ(r.kind, 4);
        if (r.flags == 0x0040) {
            ++flagged;
            continue;
        }
        ASSERT_EQ(r.flags, 0);
        ++plain;
        // No boundary line runs along a bend edge.
        if (std::fabs(r.v[3]) < 1e-6) {
            // Horizontal lines come here, v[3] being the vector's y part. The outline's corner is
            // at (0, 0), so file positions compare directly with the flat ones.
            const double y = r.v[1];
            EXPECT_GT(std::fabs(y - (50 - d)), 1e-3);
            EXPECT_GT(std::fabs(y - 50), 1e-3);
        }
    }
    EXPECT_EQ(flagged, 2);
    // The overlapping side pieces merge: one line per side of the outline.
    EXPECT_EQ(plain, 4);
    // Offset 74 holds the record count: four boundary and two construction lines.
    EXPECT_EQ(U16(b, 74), 6u);
    EXPECT_NEAR(F(b, 6), 80 - d, 1e-4);
}

TEST_F(FlatExportTest, NegativeDeductionGivesNoConstructionLines) {
    Attach at;
    at.p2y = 50;
    const std::string bend = "Bend { 1.5707963267948966 0 2 1 5 }";
    auto part = Read(Header(1) + FlangeText(1, 0, Loop(0, Rect(0, 0, 100, 50))) +
                     FlangeText(2, 1, Loop(0, Rect(0, 0, 100, 30)), at, 1, bend));
    ASSERT_LT(part->Root()->FirstChild()->Bend().Deduction(1.0), 0);
    int ok = 0;
    FlatExport* ex = nullptr;
    Export(*part, &ok, &ex);
    EXPECT_EQ(ok, 1);
    // With a negative deduction the child starts above y = 50 instead of inside the parent, so
    // there is no zone with two edges to mark.
    EXPECT_TRUE(ex->ConstructionRing().empty());
    EXPECT_EQ(ex->BoundaryRing().size(), 8u);  // a gap between the outlines: their sides stay apart
}

TEST_F(FlatExportTest, DuplicateRemoval) {
    auto line = [](double x1, double y1, double x2, double y2) {
        return std::make_unique<Line2d>(Point2d(x1, y1), Point2d(x2, y2));
    };
    auto arc = [](double start, double sweep) { return std::make_unique<Arc2d>(Point2d(0, 0), 10, start, sweep); };
    std::vector<std::pair<const char*, FlatSegs>> rings;
    auto add = [&](const char* name, auto... segs) {
        FlatSegs r;
        (r.push_back(std::move(segs)), ...);
        rings.emplace_back(name, std::move(r));
    };
    add("a line given twice, once reversed", line(0, 0, 10, 0), line(10, 0, 0, 0));
    add("collinear lines that overlap", line(0, 0, 10, 0), line(5, 0, 20, 0));
    add("collinear lines sharing an end", line(0, 0, 10, 0), line(10, 0, 25, 0));
    add("one line inside another", line(5, 0, 6, 0), line(0, 0, 10, 0));
    add("parallel lines apart", line(0, 0, 10, 0), line(0, 1, 10, 1));
    add("two halves of one circle in one direction", arc(0, M_PI), arc(M_PI, M_PI));
    add("overlapping arcs of one circle", arc(0, M_PI / 2), arc(M_PI / 4, M_PI / 2));
    add("an arc reversed", arc(0, M_PI / 2), arc(M_PI / 2, -M_PI / 2));
    add("an arc inside a longer one", arc(M_PI / 4, M_PI / 8), arc(0, M_PI));
    const struct {
        std::size_t left;
        double length;
    } want[] = {{1, 10}, {1, 20}, {1, 25}, {1, 10}, {2, 10}, {2, 10 * M_PI}, {1, 10 * 3 * M_PI / 4},
                {1, 10 * M_PI / 2}, {1, 10 * M_PI}};
    for (std::size_t i = 0; i < rings.size(); ++i) {
        SCOPED_TRACE(rings[i].first);
        FlatExport::RemoveDuplicates(rings[i].second);
        ASSERT_EQ(rings[i].second.size(), want[i].left);
        EXPECT_NEAR(rings[i].second[0]->Length(), want[i].length, 1e-9);
    }
}

TEST_F(FlatExportTest, ReadingTextParts) {
    Attach at;
    at.p2y = 50;
    const std::string one = FlangeText(1, 0, Loop(0, Rect(0, 0, 100, 50)));
    {
        int r = -1;
        auto part = Read(Header(2), &r);
        // A header alone counts as read whole, and leaves the part without a root.
        EXPECT_EQ(r, 1);
        EXPECT_EQ(part->Root(), nullptr);
        EXPECT_DOUBLE_EQ(part->Thickness(), 2.0);
    }
    {
        // Two flanges with id 7: the third hangs under the first of them;
        // a flange stored flat stays flat.
        int r = 0;
        auto part = Read(Header(1) + FlangeText(7, 0, Loop(0, Rect(0, 0, 100, 50))) +
                             FlangeText(7, 7, Loop(0, Rect(0, 0, 100, 30)), at) +
                             FlangeText(9, 7, Loop(0, Rect(0, 0, 100, 20)), at, 0) + "}",
                         &r);
        ASSERT_EQ(r, 1);
        Flange* rootF = part->Root();
        ASSERT_NE(rootF->FirstChild(), nullptr);
        int children = 0;
        // The children form a closed list: the last one's Next is the first, so the walk stops
        // there and not at null.
        for (Flange* c = rootF->FirstChild(); c; c = c->Next() == rootF->FirstChild() ? nullptr : c->Next())
            ++children;
        EXPECT_EQ(children, 2);
        Flange* flat = nullptr;
        Part::WalkCallback(rootF, [&](Flange* f) {
            // Picks the third flange by height: it is 20 high, the other two 50 and 30.
            if (f->Outline() && f->Outline()->Box().Height() < 21 && f != rootF) flat = f;
            return 0;
        });
        ASSERT_NE(flat, nullptr);
        EXPECT_EQ(flat->Parent(), rootF);
        EXPECT_EQ(flat->State(), 0);
    }
    {
        // More flanges than the old table held.
        std::string text = Header(1) + one;
        for (int i = 2; i <= 130; ++i) text += FlangeText(i, i - 1, Loop(0, Rect(0, 0, 100, 30)), at);
        int r = 0;
        auto part = Read(text, &r);
        EXPECT_EQ(r, 1);
        int n = 0;
        Part::WalkCallback(part->Root(), [&](Flange*) { return ++n, 0; });
        EXPECT_EQ(n, 130);
    }
    // In turn: a parent id that does not exist, a flange cut short, a stray word, headers that end
    // early or hold a nan, and a flange without a part. Each must fail and give a reason.
    for (const std::string& bad : {Header(1) + one + FlangeText(2, 5, Loop(0, Rect(0, 0, 1, 1)), at),
                                   Header(1) + one + "Flange { 2 1 0 0 1 0", Header(1) + one + "Bend",
                                   std::string("Part { 3 1 0 0 0"), std::string("Part { 3 nan 0 0 0 0 0 1 1 0 0"),
                                   std::string("Flange")}) {
        SCOPED_TRACE(bad);
        int r = 1;
        std::string why;
        auto part = Read(bad, &r, &why);
        EXPECT_EQ(r, 0);
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(FlatExportTest, SaveAndHandOver) {
    const fs::path parts = root / "c" / "parts";
    fs::create_directories(parts);
    // GetSetupFolder adds PARM to MRVPATH, and C:\STORE\PARM is c/store/parm on disk, in small
    // letters.
    win::WriteProfileString("Morvalen", "MRVPATH", "C:\\STORE\\");
    fs::create_directories(root / "c" / "store" / "parm");
    ForgetSetupFolder();
    EXPECT_EQ(GetSetupFolder(), "C:\\STORE\\PARM\\");
    class Recorder : public ExportView {
    public:
        void Prompt(const std::string& t) override { prompts.push_back(t); }
        std::vector<std::string> prompts;
    } view;
    const std::string target = "C:\\PARTS\\BRACKET1.prt";
    int read = 0;
    auto part = Read(Header(1) + FlangeText(1, 0, Loop(0, Rect(0, 0, 10, 10))), &read);
    ASSERT_EQ(CommitFlatPart(*part, read == 1, target, view), 0);
    EXPECT_TRUE(fs::exists(parts / "BRACKET1.prt"));
    // The hand-over file holds the bare part name, with no folder, extension or line end.
    std::ifstream hand(root / "c" / "store" / "parm" / "CURRENTF.ILE", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(hand), {}), "BRACKET1");
    EXPECT_NE(std::find(view.prompts.begin(), view.prompts.end(), std::string(CommitText(kTxtGenerating))),
              view.prompts.end());

    // A part not read whole, or without flanges, leaves an existing file as it was.
    const Bytes before = [&] {
        std::ifstream f(parts / "BRACKET1.prt", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }();
    auto empty = Read(Header(1), &read);
    // Results other than 0 are numbers of message texts. The three calls fail for no flanges, a
    // part not read whole, and a target folder that does not exist.
    EXPECT_EQ(CommitFlatPart(*empty, true, target, view), kTxtSaveFailed);
    EXPECT_EQ(CommitFlatPart(*part, false, target, view), kTxtSaveFailed);
    EXPECT_EQ(CommitFlatPart(*part, true, "C:\\NOWHERE\\X.prt", view), kTxtOpenFailed);
    std::ifstream f(parts / "BRACKET1.prt", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(f), {}), before);
    int files = 0;
    for (auto& e : fs::directory_iterator(parts)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary left behind
}

TEST_F(FlatExportTest, SettingsFolderAndCurrentPart) {
    fs::create_directories(root / "d" / "setup");
    // PARMDIR is used when its folder exists; D:\MISSING gives way to the setup key. That key is
    // taken although E:\CFG is not there, and after it come MRVPATH with PARM added and a fixed
    // default. The D: case shows that a missing end separator is supplied.
    struct Case {
        const char* parmdir;
        const char* setupKey;
        const char* mrvpath;
        const char* want;
    } cases[] = {
        {"D:\\SETUP\\", nullptr, nullptr, "D:\\SETUP\\"},
        {"D:", nullptr, nullptr, "D:\\"},
        {"D:\\MISSING", "E:\\CFG\\", nullptr, "E:\\CFG\\"},
        {nullptr, nullptr, "E:\\STORE\\", "E:\\STORE\\PARM\\"},
        {nullptr, nullptr, nullptr, "\\MORVALEN\\PARM\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        if (c.parmdir) ::setenv("PARMDIR", c.parmdir, 1);
        else ::unsetenv("PARMDIR");
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", c.setupKey);
        win::WriteProfileString("Morvalen", "MRVPATH", c.mrvpath);
        ForgetSetupFolder();
        EXPECT_EQ(GetSetupFolder(), c.want);
    }
    ::unsetenv("PARMDIR");
    EXPECT_EQ(BaseName("D:\\PARTS\\BRACKET1.prt"), "BRACKET1");
    EXPECT_EQ(BaseName("/x/PANEL"), "PANEL");

    // PartFetch's side of the hand-over.
    win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "C:\\CFG\\");
    // Two different folders tell the lookups apart: the hand-over file is read from the setup
    // folder, while a bare part name is looked up in PARTS below MRVPATH.
    win::WriteProfileString("Morvalen", "MRVPATH", "C:\\MRV\\");
    ForgetSetupFolder();
    fs::create_directories(root / "c" / "cfg");
    fs::create_directories(root / "c" / "mrv" / "parts");
    std::ofstream(root / "c" / "mrv" / "parts" / "PART1.prt") << "x";
    std::ofstream(root / "c" / "mrv" / "parts" / "LONGNAME9.prt") << "x";
    std::ofstream(root / "c" / "elsewhere.prt") << "x";
    // Just the first line of the file counts, and a full path is taken as it stands. The one with
    // .. names elsewhere.prt, which exists, and still gives an empty path, as does a name without
    // a part file.
    const struct {
        const char* content;
        const char* want;
    } picks[] = {
        {"PART1", "C:\\MRV\\PARTS\\PART1.prt"},
        {"LONGNAME9\r\nignored", "C:\\MRV\\PARTS\\LONGNAME9.prt"},
        {"MISSING99", ""},
        {"C:\\elsewhere.prt", "C:\\elsewhere.prt"},
        {"C:\\mrv\\..\\elsewhere.prt", ""},
        {"..\\PART1", ""},
        {"", ""},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.content);
        std::ofstream(root / "c" / "cfg" / "CURRENTF.ILE", std::ios::binary) << p.content;
        EXPECT_EQ(CurrentPartPath(), p.want);
    }
    // No hand-over file at all also gives an empty path, not an error.
    fs::remove(root / "c" / "cfg" / "CURRENTF.ILE");
    EXPECT_EQ(CurrentPartPath(), "");
}

}  // namespace
