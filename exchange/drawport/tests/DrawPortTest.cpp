// The DXF reader and writer behind libDrawPort.so: small drawings written
// by hand, and the library loaded by name as its users load it.
#include "exchange/drawport/DrawPort.h"
#include "exchange/drawport/DrawPortCore.h"
#include "platform/core/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A DXF from "code value" pairs written one pair a line.
std::string Dxf(const std::string& entities, const std::string& blocks = "", const std::string& tables = "") {
    std::string pairs;
    if (!tables.empty()) pairs += "0 SECTION\n2 TABLES\n" + tables + "0 ENDSEC\n";
    if (!blocks.empty()) pairs += "0 SECTION\n2 BLOCKS\n" + blocks + "0 ENDSEC\n";
    pairs += "0 SECTION\n2 ENTITIES\n" + entities + "0 ENDSEC\n0 EOF\n";
    std::istringstream in(pairs);
    std::string out, line;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        // The cut is at the first space only, so a value may hold spaces itself: "3 __ __" gives
        // code 3 and value "__ __". A line with no space is taken whole as the code (substr up to
        // npos) and gets an empty value line.
        out += line.substr(0, sp) + "\n" + (sp == std::string::npos ? "" : line.substr(sp + 1)) + "\n";
    }
    return out;
}

// Everything one import hands back. ok and error belong together, while warnings can be filled on
// a successful read too. splines gets something only when Import was asked to keep splines apart.
struct Imported {
    bool ok = false;
    std::string error;
    std::vector<std::string> warnings;
    CPatternCollection pc;
    CPatternCollection splines;
    CDimCollection dims;
};

Imported Import(const std::string& text, bool splinesApart = false, drawport::detail::ExplodeLimits limits = {}) {
    Imported r;
    // Passing a null spline target is what sends spline chords into r.pc with the other lines; a
    // real pointer diverts them to r.splines. The limits default to the reader's own, so a test
    // narrows them only where the limit itself or the running time matters.
    r.ok = drawport::ImportText(text, r.pc, &r.dims, splinesApart ? &r.splines : nullptr, limits, r.error, &r.warnings);
    return r;
}

// A DrawLine holds its start point and an offset, not two end points, so the end has to be added
// up before it can be compared with groups 11 and 21.
double LineEndX(const DrawLine& l) { return l.x + l.dx; }
double LineEndY(const DrawLine& l) { return l.y + l.dy; }

TEST(DrawPortRead, PlainEntitiesKeepLayerLineTypeAndGeometry) {
    Imported r = Import(Dxf("0 LINE\n8 CUT\n10 1\n20 2\n11 4\n21 6\n"
                            "0 LINE\n8 BEND\n6 DASHED\n10 0\n20 0\n11 0\n21 5\n"
                            "0 POINT\n8 P\n10 3.5\n20 -1\n"
                            "0 CIRCLE\n8 0\n10 5\n20 5\n40 2\n"
                            "0 ARC\n10 0\n20 0\n40 3\n50 90\n51 180\n"
                            "0 ARC\n10 0\n20 0\n40 1\n50 0\n51 360\n"
                            "0 TEXT\n10 0\n20 0\n1 hello\n"
                            "0 LINE\n67 1\n10 0\n20 0\n11 9\n21 9\n"));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.pc.lines.size(), 2u);  // paper space and texts give nothing
    EXPECT_EQ(r.pc.lines[0].layer, "CUT");
    // An entity without group 6 comes back as "ByLayer", not as an empty string; the second line
    // shows that a written name is kept as it is.
    EXPECT_EQ(r.pc.lines[0].lineType, "ByLayer");
    // The offset is end minus start: 4 - 1 = 3 and 6 - 2 = 4.
    EXPECT_DOUBLE_EQ(r.pc.lines[0].dx, 3);
    EXPECT_DOUBLE_EQ(r.pc.lines[0].dy, 4);
    EXPECT_FALSE(r.pc.lines[0].attributes.present);
    EXPECT_EQ(r.pc.lines[1].lineType, "DASHED");
    ASSERT_EQ(r.pc.points.size(), 1u);
    EXPECT_DOUBLE_EQ(r.pc.points[0].x, 3.5);
    ASSERT_EQ(r.pc.circles.size(), 1u);
    EXPECT_DOUBLE_EQ(r.pc.circles[0].radius, 2);
    ASSERT_EQ(r.pc.arcs.size(), 2u);
    // Degrees in the file become radians, and the end angle becomes a sweep: 90 to 180 gives start
    // pi/2 and sweep 180 - 90 = 90 degrees, again pi/2.
    EXPECT_NEAR(r.pc.arcs[0].start, kPi / 2, 1e-12);
    EXPECT_NEAR(r.pc.arcs[0].sweep, kPi / 2, 1e-12);
    EXPECT_NEAR(r.pc.arcs[1].sweep, 2 * kPi, 1e-12);  // 0 to 360 stays an arc
    EXPECT_TRUE(r.pc.rectangles.empty());
    EXPECT_TRUE(r.pc.triangles.empty());
}

TEST(DrawPortRead, ObjectCoordinatesAndBulgesResolve) {
    // An arc seen from below (extrusion -z) is mirrored in x; its start
    // and sweep still run counter-clockwise in the world.
    Imported r = Import(Dxf("0 ARC\n10 2\n20 0\n40 1\n50 0\n51 90\n210 0\n220 0\n230 -1\n"
                            "0 LWPOLYLINE\n90 2\n70 0\n10 0\n20 0\n42 1\n10 2\n20 0\n"
                            "0 LWPOLYLINE\n90 3\n70 1\n10 0\n20 0\n10 4\n20 0\n10 4\n20 3\n"));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.pc.arcs.size(), 2u);
    const DrawArc& a = r.pc.arcs[0];
    EXPECT_NEAR(a.cx, -2, 1e-12);
    EXPECT_NEAR(a.cy, 0, 1e-12);
    // OCS angle 0..90 from below is world 90..180.
    EXPECT_NEAR(a.start, kPi / 2, 1e-12);
    // Mirroring in x turns an angle t into 180 - t, so 0 becomes 180 and 90 stays 90. To keep
    // running counter-clockwise the two ends change places, which makes 90 the start and leaves
    // the sweep at 90 degrees.
    EXPECT_NEAR(a.sweep, kPi / 2, 1e-12);
    // Bulge 1: a half circle from (0,0) to (2,0), counter-clockwise, centre (1,0).
    const DrawArc& b = r.pc.arcs[1];
    EXPECT_NEAR(b.cx, 1, 1e-12);
    EXPECT_NEAR(b.cy, 0, 1e-12);
    EXPECT_NEAR(b.radius, 1, 1e-12);
    // The start may come back as pi or as -pi, which are the same direction. The remainder by 2 pi
    // drops whole turns, so either one passes.
    EXPECT_NEAR(std::remainder(b.start - kPi, 2 * kPi), 0, 1e-12);
    // A bulge is the tangent of a quarter of the arc's angle: 1 is tan 45 degrees, so the arc
    // covers 180 degrees.
    EXPECT_NEAR(b.sweep, kPi, 1e-12);
    // Three vertices with the closed flag give three sides. The bulged polyline adds no line here,
    // because its single segment became an arc.
    EXPECT_EQ(r.pc.lines.size(), 3u);  // the closed triangle
}

TEST(DrawPortRead, InsertsExplodeWithTransformsArraysAndInheritance) {
    // INNER has its base point at (1, 0), away from the origin, so that a reader which forgot to
    // subtract it would put the line one unit off. The line is on layer 0 and ByBlock, and so is
    // the insert inside OUTER, so both properties have to come down through two levels.
    std::string blocks =
        "0 BLOCK\n2 INNER\n10 1\n20 0\n30 0\n"
        "0 LINE\n8 0\n6 ByBlock\n10 1\n20 0\n11 2\n21 0\n"
        "0 ENDBLK\n"
        "0 BLOCK\n2 OUTER\n10 0\n20 0\n30 0\n"
        "0 INSERT\n8 0\n6 ByBlock\n2 INNER\n10 0\n20 0\n50 90\n"
        "0 CIRCLE\n8 KEEP\n10 0\n20 0\n40 1\n"
        "0 ENDBLK\n";
    // OUTER at (10, 0) scaled 2, in a 2 x 3 array of spacing (100, 50).
    Imported r = Import(Dxf("0 INSERT\n8 PARTS\n6 HIDDEN\n2 OUTER\n10 10\n20 0\n41 2\n42 2\n43 2\n"
                            "70 2\n71 3\n44 100\n45 50\n",
                            blocks));
    ASSERT_TRUE(r.ok) << r.error;
    // Two columns by three rows make six copies, each with one line from INNER and one circle from
    // OUTER.
    ASSERT_EQ(r.pc.lines.size(), 6u);
    ASSERT_EQ(r.pc.circles.size(), 6u);
    // The inner line runs from the inner base point (length 1 along x),
    // turned 90 degrees, then doubled: (10, 0) to (10, 2).
    const DrawLine& l = r.pc.lines[0];
    EXPECT_NEAR(l.x, 10, 1e-12);
    EXPECT_NEAR(l.y, 0, 1e-12);
    EXPECT_NEAR(LineEndX(l), 10, 1e-12);
    EXPECT_NEAR(LineEndY(l), 2, 1e-12);
    EXPECT_EQ(l.layer, "PARTS");       // layer 0 takes the insert's layer
    EXPECT_EQ(l.lineType, "HIDDEN");   // ByBlock through both inserts
    // Only layer 0 gives way to the insert's layer; an entity with a layer name of its own keeps
    // it. The scale is the same in x and y, so the circle stays a circle and its radius just
    // doubles.
    EXPECT_EQ(r.pc.circles[0].layer, "KEEP");
    EXPECT_NEAR(r.pc.circles[0].radius, 2, 1e-12);
    // The last copy: column 1, row 2.
    EXPECT_NEAR(r.pc.circles[5].cx, 110, 1e-12);
    // The array spacing is not multiplied by the insert's scale: the last centre is at x = 10 + 1
    // * 100 and y = 0 + 2 * 50. Scaled spacing would put it at (210, 200).
    EXPECT_NEAR(r.pc.circles[5].cy, 100, 1e-12);
}

TEST(DrawPortRead, StretchedAndSlantedCurves) {
    std::string blocks = "0 BLOCK\n2 B\n10 0\n20 0\n30 0\n"
                         "0 CIRCLE\n10 0\n20 0\n40 1\n"
                         "0 ARC\n10 0\n20 0\n40 1\n50 0\n51 90\n"
                         "0 ENDBLK\n";
    // x scale 3, y scale 1: the circle is a whole ellipse, the arc chords.
    Imported r = Import(Dxf("0 INSERT\n2 B\n10 0\n20 0\n41 3\n42 1\n"
                            // A circle in a vertical plane: seen edge-on, chords.
                            "0 CIRCLE\n10 0\n20 0\n40 5\n210 1\n220 0\n230 0\n",
                            blocks));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.pc.ellipses.size(), 1u);
    // axis1 and axis2 are full lengths, not half axes: a circle of radius 1 stretched by 3 in x
    // measures 2 * 3 = 6 across and 2 in height.
    EXPECT_NEAR(r.pc.ellipses[0].axis1, 6, 1e-12);
    EXPECT_NEAR(r.pc.ellipses[0].axis2, 2, 1e-12);
    // An ellipse looks the same after half a turn, so its angle is compared modulo pi and not 2
    // pi.
    EXPECT_NEAR(std::remainder(r.pc.ellipses[0].angle, kPi), 0, 1e-12);
    EXPECT_TRUE(r.pc.arcs.empty());
    EXPECT_TRUE(r.pc.circles.empty());
    // Without a minimum count the loop below would pass on an empty list. The number also demands
    // that the curves were really divided into several chords.
    ASSERT_GT(r.pc.lines.size(), 4u);
    for (const DrawLine& l : r.pc.lines) {
        if (l.layer != "0") continue;
        // Every chord end of the stretched arc lies on (x/3)^2 + y^2 = 1, or
        // on the edge-on circle's line x = 0.
        for (double t : {0.0, 1.0}) {
            double x = l.x + t * l.dx, y = l.y + t * l.dy;
            // A point of the stretched arc is (3 cos t, sin t), so dividing x by 3 brings it back
            // to the unit circle.
            bool onEllipse = std::fabs((x / 3) * (x / 3) + y * y - 1) < 1e-9;
            // The circle's normal is the x axis, so from above it shrinks to the stretch of x = 0
            // between y = -5 and y = 5, its radius on either side.
            bool onEdge = std::fabs(x) < 1e-9 && std::fabs(y) <= 5 + 1e-9;
            EXPECT_TRUE(onEllipse || onEdge) << x << " " << y;
        }
    }
}

TEST(DrawPortRead, SplinesAndEllipticArcsBecomeChordsWithinTolerance) {
    // A clamped quadratic B-spline: (0,0) (10,10) (20,0) is the parabola
    // y = x - x^2 / 20 on [0, 20].
    std::string spline = "0 SPLINE\n8 S\n70 8\n71 2\n72 6\n73 3\n40 0\n40 0\n40 0\n40 1\n40 1\n40 1\n"
                         "10 0\n20 0\n30 0\n10 10\n20 10\n30 0\n10 20\n20 0\n30 0\n";
    // The first ellipse stops at parameter pi/2 and must become chords. The second runs the full 2
    // pi and must stay an ellipse: its long half axis is the vector (0, 4) and its ratio 0.5,
    // which gives full axes of 8 and 4 at an angle of pi/2.
    std::string ellipse = "0 ELLIPSE\n10 0\n20 0\n30 0\n11 10\n21 0\n31 0\n40 0.5\n41 0\n42 1.5707963267948966\n"
                          "0 ELLIPSE\n10 50\n20 0\n30 0\n11 0\n21 4\n31 0\n40 0.5\n41 0\n42 6.283185307179586\n";
    for (bool apart : {false, true}) {
        Imported r = Import(Dxf(spline + ellipse), apart);
        ASSERT_TRUE(r.ok) << r.error;
        // The spline chords are looked up where this mode should have put them, so the same curve
        // checks serve both settings.
        const std::vector<DrawLine>& chords = apart ? r.splines.lines : r.pc.lines;
        size_t splineLines = 0;
        for (const DrawLine& l : chords) {
            // Layer S marks the spline's chords. In the mode that keeps everything together the
            // list also holds the quarter ellipse on layer 0, which does not follow the parabola.
            if (l.layer != "S") continue;
            ++splineLines;
            // Ends alone would lie on the curve however coarse the chords were. Between them a
            // chord strays farthest from a parabola at its middle, so t = 0.5 is the point that
            // tests the tolerance of 0.05.
            for (double t : {0.0, 0.5, 1.0}) {
                double x = l.x + t * l.dx, y = l.y + t * l.dy;
                EXPECT_NEAR(y, x - x * x / 20, 0.05 + 1e-9);
            }
        }
        EXPECT_GT(splineLines, 3u);
        // The quarter ellipse stays in the main lists either way.
        size_t quarter = 0;
        for (const DrawLine& l : r.pc.lines) {
            if (l.layer != "0") continue;
            ++quarter;
            double x = l.x, y = l.y;
            // Half axes 10 and 5 come from the major axis vector (10, 0) and the ratio 0.5. Only
            // chord starts are tested, and these sit on the curve itself, hence the much tighter
            // bound.
            EXPECT_NEAR((x / 10) * (x / 10) + (y / 5) * (y / 5), 1, 1e-9);
        }
        EXPECT_GT(quarter, 3u);
        ASSERT_EQ(r.pc.ellipses.size(), 1u);  // the whole one
        EXPECT_NEAR(r.pc.ellipses[0].axis1, 8, 1e-12);
        EXPECT_NEAR(r.pc.ellipses[0].axis2, 4, 1e-12);
        EXPECT_NEAR(r.pc.ellipses[0].angle, kPi / 2, 1e-12);
        if (!apart) {
            EXPECT_TRUE(r.splines.lines.empty());
        }
    }
}

TEST(DrawPortRead, FilledShapesAndPolylinesGiveOutlines) {
    // Each shape sits on its own layer, so that its lines can be counted apart later; the solid
    // names none and falls on layer 0. In the mesh the vertices flagged 192 carry positions, while
    // the one flagged 128 carries the face as vertex numbers counted from 1 in groups 71 to 73.
    Imported r = Import(Dxf(
        // SOLID corners are drawn 1-2-4-3.
        "0 SOLID\n10 0\n20 0\n11 4\n21 0\n12 0\n22 2\n13 4\n23 2\n"
        // A 3-D face with its third edge hidden.
        "0 3DFACE\n8 F\n10 0\n20 10\n30 0\n11 1\n21 10\n31 0\n12 1\n22 11\n32 0\n13 0\n23 11\n33 0\n70 4\n"
        // A 3-D polyline, and a polyface mesh of one triangle.
        "0 POLYLINE\n8 P3\n66 1\n70 8\n0 VERTEX\n10 0\n20 0\n30 0\n70 32\n0 VERTEX\n10 1\n20 1\n30 5\n70 32\n0 SEQEND\n"
        "0 POLYLINE\n8 PF\n66 1\n70 64\n71 3\n72 1\n"
        "0 VERTEX\n10 0\n20 0\n30 0\n70 192\n0 VERTEX\n10 1\n20 0\n30 0\n70 192\n0 VERTEX\n10 0\n20 1\n30 0\n70 192\n"
        "0 VERTEX\n10 0\n20 0\n30 0\n70 128\n71 1\n72 2\n73 3\n0 SEQEND\n"));
    ASSERT_TRUE(r.ok) << r.error;
    std::map<std::string, int> perLayer;
    for (const DrawLine& l : r.pc.lines) ++perLayer[l.layer];
    EXPECT_EQ(perLayer["0"], 4);
    // The face has four edges, and flag 4 hides the third, so three remain.
    EXPECT_EQ(perLayer["F"], 3);
    EXPECT_EQ(perLayer["P3"], 1);
    EXPECT_EQ(perLayer["PF"], 3);
    // The solid's outline never crosses its middle: no diagonal.
    for (const DrawLine& l : r.pc.lines)
        if (l.layer == "0") {
            // The corners form a 4 by 2 rectangle with sides along the axes. Joining them as
            // 1-2-3-4 would give two slanted lines, from (4, 0) to (0, 2) and from (4, 2) to (0,
            // 0), and one slanted line is enough to fail here.
            EXPECT_TRUE(l.dx == 0 || l.dy == 0);
        }
}

// Values are converted once as the records are read, plain digits on a
// short road: every spelling must give what the full conversion gives.
TEST(DrawPortRead, NumberSpellingsGiveTheirValues) {
    const char* reals[] = {"3", "007", "+2.5", "   4", "4   ", "\t5\t", "-0", "1e3", "0.1", "6\r",
                           "9007199254740993", "123456789012345678", "1234567890123456789012345", "-17"};
    for (const char* text : reals) {
        std::string t = text;
        // The expected value comes from the trimmed text, including the carriage return that a
        // file with CRLF line ends leaves behind. The long integers are there for the limits of a
        // digit loop: 9007199254740993 is 2^53 + 1, which no double can hold, and the 25-digit one
        // does not fit in 64 bits.
        size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t\r");
        double want = std::strtod(t.substr(b, e - b + 1).c_str(), nullptr);
        Imported r = Import("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n" + t + "\n20\n0\n11\n1\n21\n" + t +
                            "\n0\nENDSEC\n0\nEOF\n");
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
        ASSERT_EQ(r.pc.lines.size(), 1u) << text;
        EXPECT_EQ(r.pc.lines[0].x, want) << text;
        // The same text is used for the start x and the end y. The start y is 0, so start plus
        // offset gives the parsed number back without rounding and can be compared exactly.
        EXPECT_EQ(r.pc.lines[0].y + r.pc.lines[0].dy, want) << text;
    }
    // Integer values (the closed flag), also written as reals, and group
    // codes right-aligned or with leading zeros.
    struct Case {
        const char* code;
        const char* flag;
        // Three vertices make two lines when open and three when closed, so the count shows how
        // the flag was read. Flag 2 has the closed bit clear and therefore counts as open.
        size_t lines;
    } cases[] = {{"70", "1", 3}, {"70", "001", 3}, {"70", "+1", 3}, {"70", "1.0", 3}, {"70", "  1", 3},
                 {"70", "0", 2}, {"70", "2", 2},   {" 70", "1", 3}, {"070", "1", 3},  {"70  ", "1", 3}};
    for (const Case& c : cases) {
        // The drawing is written out line by line because Dxf cuts at the first space: " 70 1"
        // would turn into an empty code with the value "70 1".
        Imported r = Import(std::string("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n3\n") + c.code + "\n" + c.flag +
                            "\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n");
        ASSERT_TRUE(r.ok) << c.code << "/" << c.flag << ": " << r.error;
        EXPECT_EQ(r.pc.lines.size(), c.lines) << c.code << "/" << c.flag;
    }
    // An integer group accepts a real only when it is whole, so 1.0 passes above and 1.5 is
    // refused here. 1e400 is well formed but too large for a double, and is refused with the same
    // message.
    for (const char* bad : {"1.5", "x", "", "1e400"}) {
        Imported r = Import(std::string("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n70\n") + bad + "\n0\nENDSEC\n0\nEOF\n");
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_NE(r.error.find("number expected"), std::string::npos) << bad << ": " << r.error;
    }
}

TEST(DrawPortRead, DimensionsBecomeRecords) {
    // The style holds what the first dimension leaves out: it names ISO in group 3 and takes its
    // text height 3.5 and plus tolerance 0.1 from there.
    std::string tables = "0 TABLE\n2 DIMSTYLE\n0 DIMSTYLE\n2 ISO\n140 3.5\n47 0.1\n48 0.2\n0 ENDTAB\n";
    Imported r = Import(Dxf("0 DIMENSION\n8 DIMS\n3 ISO\n70 33\n10 0\n20 5\n11 5\n21 6\n13 0\n23 0\n14 10\n24 0\n42 10\n1 <>\n"
                            "0 DIMENSION\n70 4\n10 1\n20 1\n15 4\n25 5\n11 3\n21 3\n"
                            "0 DIMENSION\n70 2\n13 0\n23 0\n14 1\n24 0\n15 0\n25 1\n"
                            "0 DIMENSION\n70 6\n13 7\n23 8\n14 9\n24 9\n10 0\n20 0\n",
                            "", tables));
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<Dim>& d = r.dims.GetList();
    ASSERT_EQ(d.size(), 4u);
    // The record's type has a numbering of its own, taken from the low bits of group 70 and not
    // equal to them. In this drawing kind 1 (33 is 32 + 1) gives 1, kind 4 gives 13, kind 2 gives
    // 4 and kind 6 gives 11. The raw 33 is still kept in flags.
    EXPECT_EQ(d[0].type, 1);
    EXPECT_EQ(d[0].layer, "DIMS");
    EXPECT_DOUBLE_EQ(d[0].distance, 10);
    EXPECT_DOUBLE_EQ(d[0].x2, 10);
    EXPECT_DOUBLE_EQ(d[0].textX, 5);
    EXPECT_DOUBLE_EQ(d[0].textHeight, 3.5);
    EXPECT_DOUBLE_EQ(d[0].tolerancePlus, 0.1);
    EXPECT_EQ(d[0].flags, 33);
    EXPECT_EQ(d[0].text, "<>");
    EXPECT_EQ(d[1].type, 13);
    // From the centre (1, 1) to (4, 5) the offsets are 3 and 4, so the distance is 5.
    EXPECT_DOUBLE_EQ(d[1].distance, 5);  // measured from the centre when not given
    EXPECT_EQ(d[2].type, 4);
    EXPECT_EQ(d[3].type, 11);
    EXPECT_TRUE(r.pc.lines.empty());  // the dimension's drawing block is not geometry
}

TEST(DrawPortRead, HostileAndMalformedInputFailsWithAReason) {
    drawport::detail::ExplodeLimits small;
    // The low limit lets the cases trip different checks: 100 by 100 copies of one point are 10000
    // elements and fail on the element count, while 10000 by 10000 is already refused for its
    // number of copies. The self insert goes round through two blocks and comes back as "a", so
    // block names must match without regard to case.
    small.elements = 1000;
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"self insert", Dxf("0 INSERT\n2 A\n", "0 BLOCK\n2 A\n0 INSERT\n2 B\n0 ENDBLK\n0 BLOCK\n2 B\n0 INSERT\n2 a\n0 ENDBLK\n"),
         "inserts itself"},
        {"huge array", Dxf("0 INSERT\n2 A\n70 10000\n71 10000\n", "0 BLOCK\n2 A\n0 POINT\n0 ENDBLK\n"), "copies"},
        {"group code", Dxf("70000 x\n"), "out of range"},
        {"code text", std::string("0\nSECTION\nabc\nENTITIES\n"), "group code expected"},
        {"bad number", Dxf("0 LINE\n10 1.5.5\n"), "number expected"},
        {"no value", std::string("0\nSECTION\n2\n"), "no value"},
        {"not dxf", std::string(""), "not a DXF"},
        {"too many", Dxf("0 INSERT\n2 A\n70 100\n71 100\n", "0 BLOCK\n2 A\n0 POINT\n0 ENDBLK\n"), "elements"},
    };
    for (const Case& c : cases) {
        Imported r = Import(c.text, false, small);
        EXPECT_FALSE(r.ok) << c.what;
        // The reason is searched for as a part of the message, so the wording around it may
        // change, but each input must fail for its own cause and not merely fail.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    }
    // Nesting: 33 levels fail, 32 are fine.
    for (int levels : {32, 33}) {
        std::string blocks;
        for (int i = 0; i < levels; ++i) {
            blocks += "0 BLOCK\n2 L" + std::to_string(i) + "\n";
            // Each block inserts the next and the last one holds a point. L0 to L31 are therefore
            // 32 blocks open inside one another, and L32 is the one too many.
            blocks += i + 1 < levels ? "0 INSERT\n2 L" + std::to_string(i + 1) + "\n" : "0 POINT\n";
            blocks += "0 ENDBLK\n";
        }
        Imported r = Import(Dxf("0 INSERT\n2 L0\n", blocks));
        EXPECT_EQ(r.ok, levels == 32) << levels << ": " << r.error;
    }
}

// A 6 KB tree of blocks, ten inserts a level over nine levels
// (10^9 lines), was exploded line by line up to the element limit: 2 GB
// and 10-19 s before the refusal. The blocks are counted once each before
// anything is made, and the refusal names the block that passes the limit.
bool HasLine(const Imported& r, double x0, double y0, double x1, double y1) {
    // The comparison is exact and minds the direction, so a line drawn from the other end does not
    // count. Callers should use coordinates that binary holds exactly, such as 1.25 or 30.5, or
    // the sum of start and offset may round.
    for (const DrawLine& l : r.pc.lines)
        if (l.x == x0 && l.y == y0 && LineEndX(l) == x1 && LineEndY(l) == y1) return true;
    return false;
}

// One decimal comma ("2,75", which reads as 2 where the digits before the
// comma are taken) refused the whole drawing: the entity holding it is
// left out with a warning naming its line and group (a block header keeps
// 0 for its base point), and the rest of the drawing is read.
TEST(DrawPortRead, DecimalCommaLeavesItsEntityOutWithItsLine) {
    const std::string tail = " (a decimal comma); that ";
    Imported r = Import(Dxf("0 LINE\n10 1.25\n20 0.5\n11 2,75\n21 0.5\n"
                            "0 LINE\n10 1.25\n20 1.5\n11 7.75\n21 1.5\n"
                            "0 LWPOLYLINE\n90 3\n10 0.5\n20 3.25\n10 4,5\n20 3.25\n10 4.5\n20 6.125\n"
                            "0 LWPOLYLINE\n90 2\n10 0.5\n20 9.75\n10 3.5\n20 9.75\n"
                            "0 POLYLINE\n66 1\n0 VERTEX\n10 0.5\n20 12.5\n0 VERTEX\n10 3,5\n20 12.5\n0 SEQEND\n"
                            "0 CIRCLE\n10 9.5\n20 9.5\n40 1.5\n"));
    ASSERT_TRUE(r.ok) << r.error;
    // A bad number in one vertex takes the whole polyline with it, not just that vertex; otherwise
    // the other two points of the first LWPOLYLINE would show up as a third line.
    EXPECT_EQ(r.pc.lines.size(), 2u);
    EXPECT_TRUE(HasLine(r, 1.25, 1.5, 7.75, 1.5));
    EXPECT_TRUE(HasLine(r, 0.5, 9.75, 3.5, 9.75));
    ASSERT_EQ(r.pc.circles.size(), 1u);
    EXPECT_EQ(r.pc.circles[0].radius, 1.5);
    const std::vector<std::string> want = {
        "line 12: group 11: number expected, not \"2,75\"" + tail + "LINE is left out",
        "line 34: group 10: number expected, not \"4,5\"" + tail + "LWPOLYLINE is left out",
        "line 66: group 10: number expected, not \"3,5\"" + tail + "POLYLINE is left out",
    };
    // The whole list is compared, so number, order and wording all count. The line is that of the
    // value: group 11 of the first LINE belongs to the sixth pair, counting SECTION and ENTITIES,
    // and 2 * 6 = 12. For the POLYLINE the warning points at the line in the VERTEX but names the
    // entity that is dropped.
    EXPECT_EQ(r.warnings, want);

    Imported b = Import(Dxf("0 INSERT\n2 B\n10 20.5\n20 0\n41 1,5\n0 INSERT\n2 B\n10 30.5\n20 0\n",
                            "0 BLOCK\n2 B\n10 0,5\n20 0\n0 LINE\n10 0\n20 0\n11 1.5\n21 0\n0 ENDBLK\n"));
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.pc.lines.size(), 1u);
    // With the base point read as 0 the block's line is only moved by the insert: 0 + 30.5 and 1.5
    // + 30.5. A base of 0.5 would have given 30 to 31.5.
    EXPECT_TRUE(HasLine(b, 30.5, 0, 32, 0));
    const std::vector<std::string> wantBlocks = {
        "line 10: group 10: number expected, not \"0,5\"" + tail + "BLOCK reads it as 0",
        "line 40: group 41: number expected, not \"1,5\"" + tail + "INSERT is left out",
    };
    EXPECT_EQ(b.warnings, wantBlocks);

    // Other text that is no number still refuses the drawing, and a drawing
    // read whole says nothing.
    EXPECT_FALSE(Import(Dxf("0 LINE\n10 1.25\n20 0.5\n11 2;75\n21 0.5\n")).ok);
    // The same line with a decimal point proves that the warnings come from the comma and not from
    // the entity.
    EXPECT_TRUE(Import(Dxf("0 LINE\n10 1.25\n20 0.5\n11 2.75\n21 0.5\n")).warnings.empty());
}

TEST(DrawPortRead, BlockTreesPastTheLimitAreRefusedBeforeExploding) {
    std::string blocks;
    for (int l = 0; l < 9; ++l) {
        blocks += "0 BLOCK\n2 F" + std::to_string(l) + "\n";
        for (int k = 0; k < 10; ++k) blocks += "0 INSERT\n2 F" + std::to_string(l + 1) + "\n10 " + std::to_string(k) + "\n";
        blocks += "0 ENDBLK\n";
    }
    blocks += "0 BLOCK\n2 F9\n0 LINE\n10 0\n20 0\n11 1\n21 0\n0 ENDBLK\n";
    const Imported bomb = Import(Dxf("0 INSERT\n2 F0\n", blocks));
    ASSERT_FALSE(bomb.ok);
    // Counted from the bottom, F9 gives 1 line, F8 10, F7 100 and so on up to F3 with 1000000. F2
    // with 10000000 is the first above 3000000, so it is the block named, although F0 would give
    // far more.
    EXPECT_NE(bomb.error.find("block \"F2\" gives more than 3000000 elements"), std::string::npos) << bomb.error;
    EXPECT_TRUE(bomb.pc.lines.empty());
    // Three levels of the same tree: 1000 lines.
    std::string small;
    for (int l = 0; l < 3; ++l) {
        small += "0 BLOCK\n2 F" + std::to_string(l) + "\n";
        for (int k = 0; k < 10; ++k) small += "0 INSERT\n2 F" + std::to_string(l + 1) + "\n10 " + std::to_string(k) + "\n";
        small += "0 ENDBLK\n";
    }
    small += "0 BLOCK\n2 F3\n0 LINE\n10 0\n20 0\n11 1\n21 0\n0 ENDBLK\n";
    const Imported tree = Import(Dxf("0 INSERT\n2 F0\n", small));
    ASSERT_TRUE(tree.ok) << tree.error;
    EXPECT_EQ(tree.pc.lines.size(), 1000u);
}

// Damaged drawings: cut, bytes changed, lines doubled or dropped. Each one
// is read to the end or refused with a reason; nothing crashes or hangs.
TEST(DrawPortRead, DamagedDrawingsAreReadOrRefusedWithAReason) {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    // The sample drawings are found through this environment variable, so the test fails at once
    // when it is run without it.
    ASSERT_NE(src, nullptr);
    std::vector<std::string> seeds;
    for (const char* name : {"fuzz/corpus/drawport/mixed.dxf", "fuzz/corpus/drawport/r12.dxf", "samples/drawings/bracket.dxf"}) {
        std::ifstream in(std::string(src) + "/" + name, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened also reads as empty, so this catches a wrong path before
        // the rounds start on nothing.
        ASSERT_FALSE(seeds.back().empty()) << name;
    }
    // The fixed seed gives the same damage on every run, so the round number in a failure message
    // is enough to produce that input again.
    std::mt19937 rng(20261215);
    drawport::detail::ExplodeLimits limits;
    // Damage can turn a repeat count into a huge one; the lower limit keeps such a round short.
    limits.elements = 100000;
    int refused = 0;
    for (int round = 0; round < 600; ++round) {
        std::string t = seeds[round % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 4);
        // A cut at position 0 leaves an empty text, and the next edit would then take a remainder
        // by zero.
        for (int e = 0; e < edits && !t.empty(); ++e) {
            size_t at = rng() % t.size();
            switch (rng() % 4) {
            case 0: t.resize(at); break;
            case 1: t[at] = static_cast<char>(rng()); break;
            case 2: {
                size_t end = t.find('\n', at);
                // The copy runs from the chosen spot through the line end, so a hit in the middle
                // of a line doubles only its tail: "abc" hit at c becomes "abc" and "c". That
                // shifts the codes and values after it by one line. Text after the last line end
                // is left alone.
                if (end != std::string::npos) t.insert(at, t.substr(at, end - at + 1));
                break;
            }
            default: {
                size_t end = t.find('\n', at);
                // Removing the line end as well joins what is left of this line to the next one,
                // or drops a full line when the spot is its first character.
                if (end != std::string::npos) t.erase(at, end - at + 1);
                break;
            }
            }
        }
        // Splines are kept apart in every other round. There are three seeds, an odd number, so
        // each of them is read in both modes.
        Imported r = Import(t, round % 2 == 0, limits);
        if (!r.ok) {
            ++refused;
            EXPECT_FALSE(r.error.empty()) << "round " << round;
        }
    }
    EXPECT_GT(refused, 0);
}

// The library as its users see it: loaded by name, functions by symbol.
class DrawPortLibrary : public ::testing::Test {
protected:
    // When an assertion here fails, gtest skips the test body but still calls TearDown, which is
    // why TearDown tests module_ before it frees it. The function pointers are only good while the
    // module stays loaded.
    void SetUp() override {
        module_ = win::LoadLibrary("DrawPort.dll");
        ASSERT_NE(module_, nullptr) << plat::LastModuleError();
        import_ = plat::GetProc<drawport::ImportDxfDwgFn>(module_, "ImportDxfDwg");
        write_ = plat::GetProc<drawport::CadWriterAFn>(module_, "CadWriterA");
        tables_ = plat::GetProc<drawport::GetLayerLineTypeFn>(module_, "GetLayerLineType");
        splines_ = plat::GetProc<drawport::GetSplineListFn>(module_, "GetSplineList");
        alone_ = plat::GetProc<drawport::SetIsStoreSplineAloneFn>(module_, "SetIsStoreSplineAlone");
        error_ = plat::GetProc<drawport::DrawPortLastErrorFn>(module_, "DrawPortLastError");
        dwg_ = plat::GetProc<drawport::ConvertDWGDXFFn>(module_, "ConvertDWGDXF");
        ASSERT_TRUE(import_ && write_ && tables_ && splines_ && alone_ && error_ && dwg_);
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests within one process use the same name, and TearDown empties it between them.
        dir_ = std::filesystem::temp_directory_path() / ("drawport-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        if (module_) win::FreeLibrary(module_);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string p = (dir_ / name).string();
        // Binary mode writes the bytes as given, which the refused files below need for their
        // control characters. The stream is a temporary and closes at the end of the statement, so
        // the file is complete when the path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    win::HMODULE module_ = nullptr;
    drawport::ImportDxfDwgFn import_ = nullptr;
    drawport::CadWriterAFn write_ = nullptr;
    drawport::GetLayerLineTypeFn tables_ = nullptr;
    drawport::GetSplineListFn splines_ = nullptr;
    drawport::SetIsStoreSplineAloneFn alone_ = nullptr;
    drawport::DrawPortLastErrorFn error_ = nullptr;
    drawport::ConvertDWGDXFFn dwg_ = nullptr;
    std::filesystem::path dir_;
};

TEST_F(DrawPortLibrary, WrittenDrawingReadsBackToTheSameCollection) {
    CPatternCollection pc;
    DrawLine l;
    // One third and -2.5e-7 are chosen because they are easily spoiled by a writer with too few
    // digits or a fixed number of decimals.
    l.layer = "CUT", l.lineType = "ByLayer", l.x = 0.1, l.y = 1.0 / 3, l.dx = 10, l.dy = -2.5e-7;
    pc.lines.push_back(l);
    // The same object is changed and added again, so the second line keeps the start point of the
    // first.
    l.layer = "BEND", l.lineType = "DASHED", l.dx = 0, l.dy = 5;
    pc.lines.push_back(l);
    DrawArc a;
    a.layer = "CUT", a.lineType = "ByLayer", a.cx = 3, a.cy = 4, a.radius = 2, a.start = 0.25, a.sweep = 1.5;
    pc.arcs.push_back(a);
    DrawCircle c;
    c.layer = "HOLES", c.lineType = "ByLayer", c.cx = -1, c.cy = 1e6, c.radius = 0.5;
    pc.circles.push_back(c);
    DrawPoint p;
    p.layer = "0", p.lineType = "ByLayer", p.x = 7, p.y = 8;
    pc.points.push_back(p);
    CDimCollection dims;
    Dim d;
    d.type = 1, d.x1 = 0, d.y1 = 0, d.x2 = 10, d.y2 = 0, d.x3 = 5, d.y3 = 3, d.textX = 5, d.textY = 4, d.layer = "DIMS";
    dims.GetList().push_back(d);

    std::string out = (dir_ / "round.dxf").string();
    ASSERT_EQ(write_(&pc, &dims, out.c_str(), "R12", ""), 1) << error_();
    CPatternCollection back;
    CDimCollection backDims;
    ASSERT_EQ(import_(&back, &backDims, out.c_str()), 1) << error_();
    ASSERT_EQ(back.lines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.lines[i].layer, pc.lines[i].layer);
        EXPECT_EQ(back.lines[i].lineType, pc.lines[i].lineType);
        EXPECT_EQ(back.lines[i].x, pc.lines[i].x);
        EXPECT_EQ(back.lines[i].y, pc.lines[i].y);
        // Start points must return bit for bit, but the offset is worked out again from the two
        // end points in the file, and that subtraction can lose the last digits. The arc angles go
        // through degrees and back, so they get a small tolerance too.
        EXPECT_NEAR(back.lines[i].dx, pc.lines[i].dx, 1e-12);
        EXPECT_NEAR(back.lines[i].dy, pc.lines[i].dy, 1e-12);
    }
    ASSERT_EQ(back.arcs.size(), 1u);
    EXPECT_NEAR(back.arcs[0].start, 0.25, 1e-12);
    EXPECT_NEAR(back.arcs[0].sweep, 1.5, 1e-12);
    ASSERT_EQ(back.circles.size(), 1u);
    EXPECT_EQ(back.circles[0].cy, 1e6);
    EXPECT_EQ(back.circles[0].layer, "HOLES");
    ASSERT_EQ(back.points.size(), 1u);
    ASSERT_EQ(backDims.GetList().size(), 1u);
    EXPECT_EQ(backDims.GetList()[0].type, 1);
    EXPECT_DOUBLE_EQ(backDims.GetList()[0].x2, 10);
    EXPECT_DOUBLE_EQ(backDims.GetList()[0].y3, 3);
    EXPECT_EQ(backDims.GetList()[0].layer, "DIMS");

    // The layer and line-type tables list what the entities use.
    LayerList layers;
    LineTypeList types;
    ASSERT_EQ(tables_(&layers, &types, out.c_str()), 1);
    std::vector<std::string> names;
    for (const Layer& x : layers.GetList()) names.push_back(x.name);
    // Layer 0 leads the list although only the point, added last but for the dimension, uses it.
    // The others follow in the order of first use through lines, arcs, circles, points and
    // dimensions, and CUT appears once although two entities are on it.
    EXPECT_EQ(names, (std::vector<std::string>{"0", "CUT", "BEND", "HOLES", "DIMS"}));
    ASSERT_EQ(types.GetList().size(), 2u);
    EXPECT_EQ(types.GetList()[1].name, "DASHED");
}

TEST_F(DrawPortLibrary, TablesSplinesAndRefusals) {
    std::string tables =
        "0 TABLE\n2 LTYPE\n0 LTYPE\n2 CONTINUOUS\n3 Solid\n0 LTYPE\n2 DASHED\n3 __ __\n0 ENDTAB\n"
        "0 TABLE\n2 LAYER\n0 LAYER\n2 A\n62 7\n70 0\n6 DASHED\n0 LAYER\n2 OFF\n62 -3\n70 0\n0 LAYER\n2 FROZEN\n62 1\n70 1\n"
        "0 ENDTAB\n";
    std::string spline = "0 SPLINE\n71 1\n10 0\n20 0\n10 5\n20 5\n";
    std::string path = Write("t.dxf", Dxf(spline, "", tables));
    LayerList layers;
    LineTypeList types;
    ASSERT_EQ(tables_(&layers, &types, path.c_str()), 1);
    ASSERT_EQ(layers.GetList().size(), 3u);
    EXPECT_EQ(layers.GetList()[0].lineType, "DASHED");
    EXPECT_TRUE(layers.GetList()[0].visible);
    // A layer counts as hidden in two ways: a negative colour number (-3) means it is off, and bit
    // 1 of group 70 means it is frozen.
    EXPECT_FALSE(layers.GetList()[1].visible);
    EXPECT_FALSE(layers.GetList()[2].visible);
    ASSERT_EQ(types.GetList().size(), 2u);
    EXPECT_EQ(types.GetList()[1].description, "__ __");

    CPatternCollection pc;
    CDimCollection dims;
    CPatternCollectionList* list = nullptr;
    // The switch stays set inside the library from one call to the next, so it has to come before
    // the import it is meant for and is turned off again below.
    alone_(true);
    ASSERT_EQ(import_(&pc, &dims, path.c_str()), 1);
    EXPECT_EQ(splines_(&list), 1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].lines.size(), 1u);
    EXPECT_TRUE(pc.lines.empty());
    alone_(false);
    ASSERT_EQ(import_(&pc, &dims, path.c_str()), 1);
    // The spline list belongs to the latest import: after one that keeps splines with the rest,
    // the call returns 0 and the line is in pc instead.
    EXPECT_EQ(splines_(&list), 0);
    EXPECT_EQ(pc.lines.size(), 1u);

    // Each entry pairs a file with a part of the message it must cause. The binary header is built
    // with an explicit length of 22 because it ends in a zero byte, which a plain C string would
    // drop.
    struct Refusal {
        std::string path;
        const char* reason;
    } refusals[] = {
        {Write("a.dwg", "AC1018 whatever"), "DWG"},
        {Write("b.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)), "binary"},
        {(dir_ / "missing.dxf").string(), "cannot open"},
        {Write("c.dxf", Dxf("0 LINE\n10 x\n")), "number expected"},
    };
    for (const Refusal& r : refusals) {
        // Three lines are put in beforehand so that the count of 0 below proves the failed import
        // emptied the collection, and did not just leave an empty one alone.
        pc.lines.assign(3, DrawLine{});
        EXPECT_EQ(import_(&pc, &dims, r.path.c_str()), 0) << r.path;
        EXPECT_NE(std::string(error_()).find(r.reason), std::string::npos) << error_();
        EXPECT_EQ(pc.Count(), 0u);  // nothing half-filled
    }
    EXPECT_EQ(dwg_(path.c_str(), (dir_ / "x.dwg").c_str()), 0);
    EXPECT_NE(std::string(error_()).find("DWG"), std::string::npos);
    std::string dwgOut = (dir_ / "out.dwg").string();
    EXPECT_EQ(write_(&pc, &dims, dwgOut.c_str(), "R12", ""), 0);
    // The refusal must come before the target is created, or an empty .dwg would be left for the
    // user to find.
    EXPECT_FALSE(std::filesystem::exists(dwgOut));
    // A folder that does not exist: refused, nothing left behind.
    std::string lost = (dir_ / "no" / "such.dxf").string();
    EXPECT_EQ(write_(&pc, &dims, lost.c_str(), "R12", ""), 0);
    EXPECT_NE(std::string(error_()).find("cannot write"), std::string::npos);
}

}  // namespace

// A SPLINE given by fit points only was read as the polygon of its
// fit points (274.63 long); an insert naming a block by more than its first
// 19 characters drew nothing. The curve is judged by ezdxf 0.18
// (`Spline.construction_tool()` flattened to 200000 points): 291.856330
// long, y from -20.099160 to 60.039968.
TEST(DrawPortRead, FitPointSplinesAndLongBlockNames) {
    const std::string spline = "0 SPLINE\n8 S\n70 8\n71 3\n74 5\n11 0\n21 0\n31 0\n11 30\n21 50\n31 0\n11 60\n21 -20\n"
                               "31 0\n11 100\n21 60\n31 0\n11 130\n21 10\n31 0\n";
    Imported r = Import(Dxf(spline));
    ASSERT_TRUE(r.ok) << r.error;
    // The starting values lie far outside the curve, so a drawing without any chord fails all
    // three checks instead of passing by chance.
    double length = 0, low = 1e9, high = -1e9;
    for (const DrawLine& l : r.pc.lines) {
        length += std::hypot(l.dx, l.dy);
        low = std::min({low, l.y, LineEndY(l)});
        high = std::max({high, l.y, LineEndY(l)});
    }
    EXPECT_NEAR(length, 291.856330, 0.3);
    // The curve swings slightly past its lowest fit point. Straight lines between the points would
    // stop at exactly -20, which is 0.099 away and outside the tolerance.
    EXPECT_NEAR(low, -20.099160, 0.05);
    EXPECT_NEAR(high, 60.039968, 0.05);

    // A full name that matches wins; else the first 19 characters decide.
    const std::string blocks = "0 BLOCK\n2 ABCDEFGHIJKLMNOPQRSTUV\n10 0\n20 0\n0 LINE\n10 0\n20 0\n11 1\n21 0\n0 ENDBLK\n"
                               "0 BLOCK\n2 ABCDEFGHIJKLMNOPQRSWXY\n10 0\n20 0\n0 LINE\n10 0\n20 0\n11 2\n21 0\n0 ENDBLK\n";
    const struct {
        const char* name;
        double endX;
    } cases[] = {{"ABCDEFGHIJKLMNOPQRSWXY", 2}, {"ABCDEFGHIJKLMNOPQRSZ", 1}, {"ABCDEFGHIJKLMNOPQRSTUV", 1}};
    // The 20-character name equals neither block in full and shares its first 19 characters with
    // both, so the block that comes first in the file is drawn, with its end at 1. The name ending
    // in WXY shows that a full match is preferred even though an earlier block shares those 19
    // characters.
    for (const auto& c : cases) {
        r = Import(Dxf(std::string("0 INSERT\n2 ") + c.name + "\n10 0\n20 0\n", blocks));
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.pc.lines.size(), 1u) << c.name;
        EXPECT_NEAR(LineEndX(r.pc.lines[0]), c.endX, 1e-12) << c.name;
    }
}
