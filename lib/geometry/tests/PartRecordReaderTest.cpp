// Text part file records: the keyword readers, every record reader on good,
// cut and garbled input, and the reading of a whole file into a part tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lib/geometry/Part.h"
#include "lib/geometry/PartRecordReader.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

using PartRecordReaderTest = k2test::StoresTest;

// Lets a reader that takes a FILE* read a string. The stream works on the buffer of s itself, so s
// is declared before f, must not change while f is open, and is destroyed only after the
// destructor has closed f.
struct Text {
    std::string s;
    std::FILE* f;
    explicit Text(std::string text) : s(std::move(text)), f(fmemopen(s.data(), s.size(), "r")) {}
    ~Text() { std::fclose(f); }
    // What is left after the record: the next word.
    std::string Rest() {
        char buf[64] = {};
        return std::fscanf(f, "%63s", buf) == 1 ? buf : "";
    }
};

TEST_F(PartRecordReaderTest, KeywordReadersTellTheirWords) {
    struct Case {
        const char* text;
        // What each reader must return for the same word: 0 for a word it does not know, -1 at the
        // end of the text, -2 for a closing brace. MultiLoop2d is the one keyword here that both
        // know.
        int part, segment;
    } cases[] = {
        {"Part", 24, 0},          {"Flange", 23, 0},       {"Bend", 22, 0},
        {"MultiLoop2d", 21, 21},  {"Loop2d", 0, 20},        {"Line2d", 0, 5},
        {"Arc2d", 0, 1},          {"}", -2, -2},            {"", -1, -1},
        {"  \n\t ", -1, -1},      {"flange", 0, 0},         {"Flange2", 0, 0},
        // A word longer than a keyword's 19 characters is no keyword.
        {"MultiLoop2dMultiLoop2d", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text a(c.text), b(c.text);
        EXPECT_EQ(ReadPartKeyword(a.f), c.part);
        EXPECT_EQ(ReadSeg2dKeyword(b.f), c.segment);
    }
}

TEST_F(PartRecordReaderTest, BendRecords) {
    struct Case {
        const char* text;
        // The fields are the angle, a short, the radius, the radius kind (0 or 1) and the neutral
        // axis. The first word is skipped whatever it says, and so is the last, as the second case
        // shows. 70000 is refused because it does not fit in 16 bits.
        int ok;
    } cases[] = {
        {"{ 1.5 7 3.0 1 0.4 }", 1},
        {"anything -1.5 -3 3.0 0 0.4 x", 1},
        {"{ 1.5 7 3.0 1 0.4", 1},  // the last word may be missing at the end
        {"{ 1.5 7 3.0 2 0.4 }", 0},  // a radius kind that means nothing
        {"{ 1.5 7 3.0 -1 0.4 }", 0},
        {"{ nan 7 3.0 1 0.4 }", 0},
        {"{ 1.5 7 inf 1 0.4 }", 0},
        {"{ 0x1p3 7 3.0 1 0.4 }", 0},
        {"{ 1,5 7 3.0 1 0.4 }", 0},
        {"{ 1.5 7.5 3.0 1 0.4 }", 0},  // the short is an integer
        {"{ 1.5 70000 3.0 1 0.4 }", 0},
        {"{ 1.5 7 3.0", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text t(c.text);
        // Starts at neither 0 nor 1, so a reader that never writes its result fails the check.
        int ok = -1;
        const Bend b = ReadBend(t.f, &ok);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_DOUBLE_EQ(b.Radius(), 3.0);
            EXPECT_DOUBLE_EQ(b.NeutralAxis(), 0.4);
        } else {
            // A refused record must not hand out values read before the fault: "{ 1.5 7 3.0" holds
            // a good angle, yet the bend returned has angle 0.
            EXPECT_EQ(b.Angle(), 0.0);
            EXPECT_EQ(b.NeutralAxis(), 0.44);
        }
    }
    Text t("{ 1.5e0 7 3.0 1 4e-1 } next");
    int ok = 0;
    const Bend b = ReadBend(t.f, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(b.Angle(), 1.5);
    EXPECT_EQ(b.RadiusKind(), 1);
    EXPECT_EQ(t.Rest(), "next");
}

TEST_F(PartRecordReaderTest, SegmentRecords) {
    {
        Text t("{ 1 2 3 4 } next");
        int ok = 0;
        const Line2d l = ReadLine2d(t.f, &ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(l.EndPoint(), Point2d(4, 6));
        EXPECT_EQ(t.Rest(), "next");
    }
    {
        Text t("{ 1 2 5 0.5 -1.25 } next");
        int ok = 0;
        const Arc2d a = ReadArc2d(t.f, &ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(a.Radius(), 5.0);
        EXPECT_EQ(a.MoveAng(), -1.25);
        EXPECT_EQ(t.Rest(), "next");
    }
    // Each text is bad for both kinds of segment: too few numbers, a word that is no number, a
    // NaN, or nothing at all. ok starts at 1, so the reader has to write the 0 itself.
    for (const char* cut : {"{ 1 2 3", "{ 1 2 x 4 }", "{ 1 2 3 -nan }", ""}) {
        SCOPED_TRACE(cut);
        Text a(cut), b(cut);
        int ok = 1;
        const Line2d l = ReadLine2d(a.f, &ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(l.Length(), 0.0);
        ok = 1;
        ReadArc2d(b.f, &ok);
        EXPECT_EQ(ok, 0);
    }
}

TEST_F(PartRecordReaderTest, LoopRecords) {
    {
        // A closed path: from (0, 0) to (10, 0), a half circle of radius 5 about (10, 5) to (10,
        // 10), and a line back to the start. The first kind is -1, whose low 16 bits read as
        // 65535.
        Text t("{ -1 99 Line2d { 0 0 10 0 } Arc2d { 10 5 5 -1.5707963267948966 3.141592653589793 } "
               "Line2d { 10 10 -10 -10 } } next");
        int ok = 0;
        std::unique_ptr<Loop2d> loop(ReadLoop2d(t.f, &ok));
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(loop->Count(), 3);
        EXPECT_EQ(loop->Kind(), 65535);  // the kind keeps its 16 bits
        EXPECT_EQ(t.Rest(), "next");
        loop->Release();
    }
    struct Case {
        const char* text;
        int count;
    } bad[] = {
        {"{ 0 0 }", 0},                                  // no segment
        {"{ 0 0 Line2d { 0 0 1 0 } Circle2d }", 1},       // an unknown word
        {"{ 0 0 Line2d { 0 0 1 0 } Line2d { 1 0 }", 1},  // cut in a segment
        {"{ 0 0 Line2d { 0 0 1 0 }", 1},                 // cut after one
        {"{ 0", 0},                                      // cut in the kinds
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.text);
        Text t(c.text);
        int ok = 1;
        // A refused record still returns a loop with the segments read before the fault, so the
        // caller has to release and delete it just as after a good read.
        std::unique_ptr<Loop2d> loop(ReadLoop2d(t.f, &ok));
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(loop->Count(), c.count);
        loop->Release();
    }
}

TEST_F(PartRecordReaderTest, MultiLoopRecordsRefuseABadLoop) {
    const std::string good = "{ Loop2d { 0 0 Line2d { 0 0 10 0 } Line2d { 10 0 0 10 } Line2d { 10 10 -10 -10 } } "
                              "Loop2d { 1 0 Arc2d { 5 5 1 0 6.283185307179586 } } }";
    {
        Text t(good + " next");
        MultiLoop2d m;
        EXPECT_EQ(ReadMultiLoop2d(t.f, &m), 1);
        EXPECT_EQ(m.Count(), 2);
        EXPECT_EQ(t.Rest(), "next");
        m.Release();
    }
    // In order: cut after a segment, a loop without segments, a segment where a loop must stand, a
    // word inside a loop that is no segment, and nothing after the brace.
    for (const char* text : {"{ Loop2d { 0 0 Line2d { 0 0 10 0 }", "{ Loop2d { 0 0 } }", "{ Line2d { 0 0 1 0 } }",
                             "{ Loop2d { 0 0 Line2d { 0 0 1 0 } Bend } }", "{"}) {
        SCOPED_TRACE(text);
        Text t(text);
        MultiLoop2d m;
        EXPECT_EQ(ReadMultiLoop2d(t.f, &m), 0);
        m.Release();
    }
}

const char* kSquare = "MultiLoop2d { Loop2d { 0 0 Line2d { 0 0 50 0 } Line2d { 50 0 0 50 } Line2d { 50 50 -50 0 } "
                      "Line2d { 0 50 0 -50 } } }";

// After the id and the parent's id come two pairs of point and vector, (0, 0) with (0, 1) and (50,
// 0) with (0, 1), then the state 1, the bend and the loops. kSquare brings its own keyword.
std::string FlangeRecord(int id, int parent, const std::string& bend = "Bend { 1.5707963267948966 0 2 1 0.44 }") {
    return "Flange { " + std::to_string(id) + " " + std::to_string(parent) + " 0 0 0 1 50 0 0 1 1 " + bend + " " +
           kSquare + " }\n";
}

TEST_F(PartRecordReaderTest, FlangeRecords) {
    // Drops the 7 characters of "Flange ", since ReadFlange starts at the brace.
    const std::string record = FlangeRecord(7, 3).substr(7);  // after the keyword
    {
        Text t(record + "Flange");
        int id = 0, parent = 0;
        Point2d p1, p2;
        Vector2d v1, v2;
        std::int16_t state = 0;
        Bend b;
        MultiLoop2d m;
        ASSERT_EQ(ReadFlange(t.f, &id, &parent, &p1, &v1, &p2, &v2, &state, &b, &m), 1);
        EXPECT_EQ(id, 7);
        EXPECT_EQ(parent, 3);
        EXPECT_EQ(p2, Point2d(50, 0));
        EXPECT_EQ(Point2d(v1), Point2d(0, 1));
        EXPECT_EQ(state, 1);
        EXPECT_EQ(b.Radius(), 2.0);
        EXPECT_EQ(m.Count(), 1);
        EXPECT_EQ(t.Rest(), "Flange");
        m.Release();
    }
    const std::string swapped = std::string("{ 1 0 0 0 0 1 50 0 0 1 1 ") + kSquare + " Bend { 1 0 2 1 0.44 } }";
    for (const std::string& text : {swapped, record.substr(0, 20), record.substr(0, record.find("MultiLoop2d"))}) {
        SCOPED_TRACE(text);
        Text t(text);
        MultiLoop2d m;
        // The swapped record has all its leading numbers intact, so the reader gets past them with
        // null outputs: it must accept null for a value the caller does not want.
        EXPECT_EQ(ReadFlange(t.f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &m), 0);
        m.Release();
    }
}

// Left open so that flange records can follow; the end of the file ends the part as well as a
// closing brace does. The second number is the thickness. With one number fewer the header is
// refused.
const char* kHeader = "Part { 3 2.0 0 0 0 0 0 1 1 0 0\n";

TEST_F(PartRecordReaderTest, WholeFilesIntoATree) {
    struct Case {
        std::string text;
        int result;
        // Flanges in the tree after the read, counted for refused files too: the record that fails
        // adds nothing, while those before it stay.
        int flanges;
    } cases[] = {
        {kHeader, 0, 0},
        {std::string(kHeader) + "}", 0, 0},
        {"Part { 3 2.0 0 0 0 0 0 1 1 0", -1, 0},
        {"Part { 3", -1, 0},
        {"Flange", -1, 0},
        {std::string(kHeader) + FlangeRecord(1, 0) + FlangeRecord(2, 1), 0, 2},
        {std::string(kHeader) + FlangeRecord(1, 0) + FlangeRecord(2, 1) + "}" + " garbage", 0, 2},
        {std::string(kHeader) + FlangeRecord(1, 0) + FlangeRecord(2, 1) + FlangeRecord(3, 2).substr(0, 30), -1, 2},
        // A parent that was never read.
        {std::string(kHeader) + FlangeRecord(1, 0) + FlangeRecord(2, 9), -1, 1},
        // A loop cut short refuses the file.
        {std::string(kHeader) + FlangeRecord(1, 0) + "Flange { 2 1 0 0 0 1 50 0 0 1 1 Bend { 1 0 2 1 0.44 } "
                                                     "MultiLoop2d { Loop2d { 0 0 Line2d { 0 0",
         -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text t(c.text);
        Part part;
        EXPECT_EQ(ReadPartTree(t.f, &part), c.result);
        int n = 0;
        // Root is null when no flange was read. The comma expression counts the flange and returns
        // 0, which lets the walk go on.
        if (part.Root()) Part::Walk(part.Root(), [&](Flange*) { return ++n, 0; });
        EXPECT_EQ(n, c.flanges);
    }
}

TEST_F(PartRecordReaderTest, FlangesNamingARepeatedIdHangUnderTheFirst) {
    const std::string text = std::string(kHeader) + FlangeRecord(1, 0) + FlangeRecord(2, 1) + FlangeRecord(2, 1) +
                             FlangeRecord(3, 2);
    Text t(text);
    Part part;
    ASSERT_EQ(ReadPartTree(t.f, &part), 0);
    EXPECT_EQ(part.Thickness(), 2.0);
    Flange* root = part.Root();
    Flange* first2 = root->FirstChild();
    ASSERT_NE(first2, nullptr);
    // Siblings form a ring, so a lone child would be its own Next.
    EXPECT_NE(first2->Next(), first2);  // both flanges with id 2 under the root
    ASSERT_NE(first2->FirstChild(), nullptr);
    EXPECT_EQ(first2->Next()->FirstChild(), nullptr);
    EXPECT_EQ(first2->FirstChild()->Parent(), first2);
}

TEST_F(PartRecordReaderTest, AStopAskedAfterEachFlangeEndsTheReadThere) {
    const std::string text = std::string(kHeader) + FlangeRecord(1, 0) + FlangeRecord(2, 1) + FlangeRecord(3, 2);
    // A stop at 3 comes after the last flange and must still give -2, not 0.
    for (int stopAt : {1, 2, 3}) {
        SCOPED_TRACE(stopAt);
        Text t(text);
        Part part;
        int asked = 0;
        EXPECT_EQ(ReadPartTree(t.f, &part, nullptr, nullptr, [&] { return ++asked == stopAt; }), -2);
        EXPECT_EQ(asked, stopAt) << "asked once per flange read";
        int n = 0;
        if (part.Root()) Part::Walk(part.Root(), [&](Flange*) { return ++n, 0; });
        EXPECT_EQ(n, stopAt) << "the flanges read before the stop stay in the tree";
    }
}

TEST_F(PartRecordReaderTest, MoreThanAHundredFlangesAreRefused) {
    std::string text = std::string(kHeader) + FlangeRecord(0, 0);
    // Together with the root this makes ids 0 to 99, exactly the 100 flanges allowed; id 100 below
    // is the 101st.
    for (int i = 1; i < 100; ++i) text += FlangeRecord(i, 0);
    {
        Text t(text);
        Part part;
        EXPECT_EQ(ReadPartTree(t.f, &part), 0);
    }
    text += FlangeRecord(100, 0);
    Text t(text);
    Part part;
    EXPECT_EQ(ReadPartTree(t.f, &part), -1);
}

}  // namespace
