// The 2-D output: flat DXF drawings written as binary import files, grouped
// into figures or element by element, read back by a parser of its own (not
// the codec that wrote them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpDxf.h"
#include "apps/import/readers/ImpOut.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"

using namespace imp;

namespace {

constexpr double kPi = std::numbers::pi;

std::string Pairs(const std::vector<std::string>& pairs) {
    std::ostringstream s;
    s << "0\nSECTION\n2\nENTITIES\n";
    for (const std::string& p : pairs) {
        const std::size_t sp = p.find(' ');
        s << p.substr(0, sp) << "\n" << p.substr(sp + 1) << "\n";
    }
    s << "0\nENDSEC\n0\nEOF\n";
    return s.str();
}
// Gives several "code value" lines in one string, which Split takes apart again for Pairs. The
// layer can be chosen because a side on another layer must keep a rectangle from being grouped.
std::string Line(double x1, double y1, double x2, double y2, const char* layer = "0") {
    std::ostringstream s;
    s << "0 LINE\n8 " << layer << "\n10 " << x1 << "\n20 " << y1 << "\n11 " << x2 << "\n21 " << y2;
    return s.str();
}
// Angles are in degrees, as DXF has them, while the records read back hold radians.
std::string Arc(double cx, double cy, double r, double a1, double a2) {
    std::ostringstream s;
    s << "0 ARC\n8 0\n10 " << cx << "\n20 " << cy << "\n40 " << r << "\n50 " << a1 << "\n51 " << a2;
    return s.str();
}
// A closed light-weight polyline of (x, y, bulge) vertices.
std::string Poly(const std::vector<std::array<double, 3>>& v) {
    std::ostringstream s;
    s << "0 LWPOLYLINE\n8 0\n90 " << v.size() << "\n70 1";
    for (const auto& p : v) s << "\n10 " << p[0] << "\n20 " << p[1] << "\n42 " << p[2];
    return s.str();
}
// Flattens the items of the helpers above to one pair per string, the form Pairs expects.
std::vector<std::string> Split(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& i : items) {
        std::istringstream in(i);
        for (std::string l; std::getline(in, l);) out.push_back(l);
    }
    return out;
}

// One element as stored: a head of 17 bytes, then as many floats in v as its kind calls for.
struct Record {
    int kind;
    unsigned indexA, link, indexB, attr;
    float x, y;
    std::vector<float> v;
};
struct File {
    std::vector<std::uint8_t> bytes;
    unsigned kind = 0;
    float width = 0, height = 0;
    std::uint32_t count = 0, a = 0, b = 0;
    std::vector<Record> records;
};

// The parser of the test: fields by hand from the bytes.
std::uint32_t U(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    // Little-endian: the loop starts at the highest byte and shifts it up, so the bytes 04 01 give
    // 0x0104 = 260. At most four bytes fit the result.
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}
float F(const std::vector<std::uint8_t>& b, std::size_t at) {
    // U has already put the bytes in the machine's order, so copying the bits gives the float on
    // any host with 32-bit IEEE floats.
    const std::uint32_t u = U(b, at, 4);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The layout is an 80-byte header, the records and a two-byte zero at the end. Fewer than 82 bytes
// cannot hold even an empty drawing; then only bytes is filled and records stays empty.
File Parse(const std::vector<std::uint8_t>& b) {
    File f;
    f.bytes = b;
    if (b.size() < 82) return f;
    f.kind = U(b, 0, 2);
    f.width = F(b, 2);
    f.height = F(b, 6);
    f.count = U(b, 68, 4);
    f.a = U(b, 72, 4);
    f.b = U(b, 76, 4);
    std::size_t at = 80;
    for (std::uint32_t i = 0; i < f.count; ++i) {
        Record r;
        r.kind = b[at];
        r.indexA = U(b, at + 1, 2);
        r.link = U(b, at + 3, 2);
        r.indexB = U(b, at + 5, 2);
        r.attr = U(b, at + 7, 2);
        r.x = F(b, at + 9);
        r.y = F(b, at + 13);
        // Records carry no length of their own, so the kind must give it: kind 4 has four values
        // and takes 17 + 16 = 33 bytes, kind 17 has none and takes 17. A wrong number here would
        // shift all the records after it.
        const int values = r.kind == 4 ? 4 : r.kind == 5 ? 5 : r.kind == 17 ? 0 : r.kind == 1 ? 1 : r.kind == 2 ? 4 : 3;
        for (int k = 0; k < values; ++k) r.v.push_back(F(b, at + 17 + 4 * static_cast<std::size_t>(k)));
        at += 17 + 4 * static_cast<std::size_t>(values);
        f.records.push_back(r);
    }
    // Ending exactly two bytes before the end shows that the count and the record sizes agree with
    // the file.
    EXPECT_EQ(at + 2, b.size());
    EXPECT_EQ(U(b, at, 2), 0u);
    return f;
}

// Takes a drawing through the whole path: DXF file, reader, binary writer and back through Parse.
// The process id and the counter give each call its own files, which are removed before parsing.
// In these tests units 0 stands for inches and 1 for millimetres, and grouping 0 turns the search
// for figures off.
File Write(const std::string& dxf, int units = 0, int grouping = 1) {
    static int n = 0;
    const auto dir = std::filesystem::temp_directory_path();
    const std::string in = (dir / ("bin-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".dxf")).string();
    const std::string out = in + ".prt";
    std::ofstream(in, std::ios::binary) << dxf;
    Impfile f(in);
    ImpDxf reader(&f, 1, 1);
    EXPECT_FALSE(reader.HasStatus());
    while (!reader.Read()) {
    }
    ImpResult r = *reader.Result();
    r.SetUnits(units);
    ImpOut w(out, ImpOut::kBinary, grouping);
    w.SetResult(r);
    // Write returns an error text, so an empty string means success.
    EXPECT_EQ(w.Write(1), "");
    std::ifstream s(out, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return Parse(bytes);
}

// Brings an angle to between -pi and pi, so that differences of 0 and 2 pi both compare as 0.
double Wrap(double a) { return std::remainder(a, 2 * kPi); }

}  // namespace

TEST(BinaryOutTest, EmptyDrawingAndSingleElements) {
    File empty = Write(Pairs({}));
    EXPECT_EQ(empty.bytes.size(), 82u);
    EXPECT_EQ(empty.kind, 31u);
    EXPECT_EQ(empty.count, 0u);

    File line = Write(Pairs(Split({Line(1, 1, 3, 1)})));
    ASSERT_EQ(line.records.size(), 1u);
    const Record& r = line.records[0];
    EXPECT_EQ(r.kind, 4);
    EXPECT_EQ(r.indexA, 0u);
    EXPECT_EQ(r.link, 65535u);
    EXPECT_EQ(r.indexB, 0u);
    EXPECT_EQ(r.attr, 256u);
    // The line starts at (1, 1) but is stored from (0, 0), because positions count from the
    // drawing's lowest corner. Its end then follows as the offset (2, 0).
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.v, (std::vector<float>{2, 0, 0, 0}));
    EXPECT_EQ(line.count, 1u);
    EXPECT_EQ(line.a, 4u);
    EXPECT_EQ(line.b, 3u);
    EXPECT_EQ(line.width, 2.0f);

    // An arc from (0, -1) about the origin: start angle 3 pi / 2, flags 0.
    File arc = Write(Pairs(Split({Arc(0, 0, 1, 270, 300)})), 0, 0);
    ASSERT_EQ(arc.records.size(), 1u);
    EXPECT_EQ(arc.records[0].kind, 5);
    EXPECT_EQ(arc.records[0].attr, 0u);
    EXPECT_NEAR(arc.records[0].v[1], 3 * kPi / 2, 1e-6);
    // The sweep: 300 - 270 = 30 degrees, or pi / 6.
    EXPECT_NEAR(arc.records[0].v[2], kPi / 6, 1e-6);

    // Millimetres give the bytes of the same drawing in inches.
    File mm = Write(Pairs(Split({Line(25.4, 25.4, 76.2, 25.4), Arc(50.8, 50.8, 25.4, 0, 90)})), 1);
    // Dividing by 25.4 turns 76.2 into 3 and 50.8 into 2, so both drawings must match byte for
    // byte.
    File in = Write(Pairs(Split({Line(1, 1, 3, 1), Arc(2, 2, 1, 0, 90)})), 0);
    EXPECT_EQ(mm.bytes, in.bytes);
}

TEST(BinaryOutTest, FiguresAreRecognised) {
    // A bulge is the tangent of a quarter of the arc's angle. A quarter turn gives tan(pi / 8);
    // the double-D arc from (4, -3) to (4, 3) on radius 5 spans about 73.74 degrees, which gives
    // 1/3.
    const double b90 = std::tan(kPi / 8), dd = 1.0 / 3.0;
    // Each case must come out as a single record of the given kind. The sizes follow from the
    // points: the obround has a straight part of 4 and two ends of radius 1, so it is 6 long and 2
    // wide; the radius slot runs between radii 9 and 11, so its middle radius is 10 and its width
    // 2.
    const struct {
        const char* what;
        std::vector<std::string> items;
        int kind;
        float x, y, first, second;
        double angle;  // checked modulo 2 pi when not NAN
    } cases[] = {
        {"rectangle", {Line(0, 0, 4, 0), Line(4, 0, 4, 2), Line(4, 2, 0, 2), Line(0, 2, 0, 0)}, 14, 2, 1, 4, 2, kPi},
        {"rectangle from mid-side",
         {Line(2, 0, 4, 0), Line(4, 0, 4, 2), Line(4, 2, 0, 2), Line(0, 2, 0, 0), Line(0, 0, 2, 0)},
         14, 2, 1, 4, 2, NAN},
        {"circle of two halves", {Arc(5, 5, 2, 0, 180), Arc(5, 5, 2, 180, 360)}, 1, 2, 2, 2, 0, NAN},
        {"single-D, arc first", {Poly({{{4, -3, 2}}, {{-4, -3, 0}}})}, 15, 5, 5, 5, 3, 0.0},
        {"single-D, flat first", {Poly({{{-4, -3, 0}}, {{4, -3, 2}}})}, 15, 5, 5, 5, 3, 0.0},
        {"double-D", {Poly({{{4, -3, dd}}, {{4, 3, 0}}, {{-4, 3, dd}}, {{-4, -3, 0}}})}, 16, 5, 5, 5, 6, NAN},
        {"obround", {Poly({{{20, 0, 0}}, {{24, 0, 1}}, {{24, 2, 0}}, {{20, 2, 1}}})}, 6, 3, 1, 6, 2, NAN},
        {"radius slot", {Poly({{{11, 0, b90}}, {{0, 11, 1}}, {{0, 9, -b90}}, {{9, 0, 1}}})}, 2, 0, 0, 10, 2, NAN},
    };
    for (const auto& c : cases) {
        File f = Write(Pairs(Split(c.items)));
        // ASSERT rather than EXPECT, since records[0] is read next and an empty list must stop the
        // test here.
        ASSERT_EQ(f.records.size(), 1u) << c.what;
        const Record& r = f.records[0];
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.link, 65535u) << c.what;
        if (c.kind == 6) { EXPECT_EQ(r.attr, 1024u) << c.what; }
        EXPECT_NEAR(r.v[0], c.first, 1e-4) << c.what;
        // The radius slot keeps its width in v[3], after the sweep. A circle has only v[0], so
        // kind 1 must skip the second value altogether.
        if (c.kind == 2) {
            EXPECT_NEAR(r.v[3], c.second, 1e-4) << c.what;
            EXPECT_NEAR(r.v[2], kPi / 2, 1e-4) << c.what;  // the sweep
        } else if (c.kind != 1) {
            // The double-D stores half the distance between its flats: they lie at y = -3 and y =
            // 3, so 6 is compared as 3.
            EXPECT_NEAR(r.v[1], c.kind == 16 ? c.second / 2 : c.second, 1e-4) << c.what;
        }
        if (!std::isnan(c.angle)) { EXPECT_NEAR(Wrap(r.v[2] - c.angle), 0.0, 1e-4) << c.what << " angle " << r.v[2]; }
    }
    // The figure lies relative to the drawing's lowest corner.
    File placed = Write(Pairs(Split({Line(10, 10, 14, 10), Line(14, 10, 14, 12), Line(14, 12, 10, 12),
                                     Line(10, 12, 10, 10), Line(0, 0, 1, 0)})));
    ASSERT_EQ(placed.records.size(), 2u);
    EXPECT_EQ(placed.records[0].kind, 14);
    // The extra line from (0, 0) sets the lowest corner, so the centre of the rectangle from (10,
    // 10) to (14, 12) stays at (12, 11). Alone it would lie at (2, 1).
    EXPECT_NEAR(placed.records[0].x, 12, 1e-5);
    EXPECT_NEAR(placed.records[0].y, 11, 1e-5);
}

TEST(BinaryOutTest, UnrecognisedChainsGoElementByElement) {
    // A chain taken in reverse, and a rectangle with one side on another
    // layer, are written element by element.
    File reversed = Write(Pairs(Split({Line(0, 0, 1, 0), Line(1, 1, 1, 0), Line(1, 1, 2, 1)})));
    EXPECT_EQ(reversed.records.size(), 3u);
    for (const Record& r : reversed.records) EXPECT_EQ(r.kind, 4);
    File mixed =
        Write(Pairs(Split({Line(0, 0, 4, 0), Line(4, 0, 4, 2, "B"), Line(4, 2, 0, 2), Line(0, 2, 0, 0)})));
    // The sides still meet end to end; only the layer "B" of the second one differs from the
    // closed rectangle that is grouped above.
    EXPECT_EQ(mixed.records.size(), 4u);
    for (const Record& r : mixed.records) EXPECT_EQ(r.kind, 4);
    // A circle short of a full turn stays an arc; a point is a point.
    File open = Write(Pairs(Split({Arc(0, 0, 1, 0, 359), "0 POINT\n8 0\n10 5\n20 5"})));
    ASSERT_EQ(open.records.size(), 2u);
    EXPECT_EQ(open.records[0].kind, 5);
    EXPECT_EQ(open.records[1].kind, 17);
    EXPECT_EQ(open.records[1].indexA, 65535u);
    EXPECT_EQ(open.records[1].attr, 64u);
    // Without grouping the rectangle is four lines.
    File plain = Write(Pairs(Split({Line(0, 0, 4, 0), Line(4, 0, 4, 2), Line(4, 2, 0, 2), Line(0, 2, 0, 0)})), 0, 0);
    EXPECT_EQ(plain.records.size(), 4u);
    // Both header values grow with the lines: the single line of the first test gives 4 and 3, so
    // four lines give 16 and 12.
    EXPECT_EQ(plain.a, 16u);
    EXPECT_EQ(plain.b, 12u);
}
