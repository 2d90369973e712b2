// The part reader on hand-built part files, checked through the views file
// it gives: every record kind, the version rules, and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "exchange/outwriter/tests/PartFixture.h"
#include "apps/partbridge/CamPartReader.h"
#include "apps/partbridge/ViewsFile.h"
#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "platform/core/Paths.h"

namespace partbridge {
namespace {

using owtest::Record;
constexpr float kPi = 3.14159265f;

// One load with all it produced. The reader fills the ring it was constructed on, so the ring is
// declared first: members are destroyed in reverse order and the reader goes before the ring.
// Loaded is kept on the heap, so the ring's address does not change when a result is returned.
struct Loaded {
    viewkit::Seg2dRing ring;
    std::unique_ptr<CamPartReader> reader;
    int result = 0;
    int code = 0;
    std::string Text() { return ViewsFileText(ring, reader.get()); }
};

std::filesystem::path Folder() {
    static const std::filesystem::path f = owtest::ScratchFolder("partbridge_reader");
    return f;
}

void Save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Goes through a real file because the reader takes a path; every load overwrites the same
// part.prt. Result and code are stored, not asserted, so that tests of rejected files can use it
// too. An empty `downgrade` leaves the reader's own folder setting alone.
std::unique_ptr<Loaded> LoadBytes(const std::vector<std::uint8_t>& bytes,
                                  const std::filesystem::path& downgrade = {}) {
    auto l = std::make_unique<Loaded>();
    const auto path = Folder() / "part.prt";
    Save(path, bytes);
    l->reader = std::make_unique<CamPartReader>(l->ring);
    l->reader->SetPath(path.string());
    if (!downgrade.empty()) l->reader->SetDowngradeFolder(downgrade);
    l->result = l->reader->Read(l->code);
    return l;
}

std::unique_ptr<Loaded> Load(const std::vector<Record>& records, std::int16_t version = 3) {
    return LoadBytes(owtest::PartBytes(records, version));
}

// Record lines only, without the count line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    // The count line is kept as element 0, so the first record is at index 1. The text must end in
    // CR LF, as ViewsFileText's does.
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

TEST(CamPartReaderViews, DashedLineAndHalfArcGiveTheThreeLines) {
    // Flag 0x40 must come out as line type 1. The arc's start is written relative to its centre:
    // centre (20, 0) and radius 5 at angle 0 give 5 0 0, not 25 0 0.
    auto l = Load({{4, 0x40, 0, 0, {10, 0, 0, 0}}, {5, 0, 20, 0, {5, 0, kPi}}});
    ASSERT_EQ(l->result, 1) << l->reader->Why();
    EXPECT_EQ(l->Text(),
              "2 1 1\r\n"
              "1 1 0.000000 0.000000 0.000000 10.000000 0.000000 0.000000\r\n"
              "2 0 20.000000 0.000000 0.000000 0.000000 0.000000 1.000000 5.000000 0.000000 0.000000 "
              "5.000000 3.141593\r\n");
}

TEST(CamPartReaderViews, DegenerateSegmentsAreNeitherWrittenNorCounted) {
    // A zero-length line and an arc of radius 0.00005 around one real line:
    // the count line agrees with the records below it.
    auto l = Load({{4, 0, 1, 1, {0, 0, 0, 0}}, {5, 0, 0, 0, {0.00005f, 0, 1}}, {4, 0, 0, 0, {0, 5, 0, 0}}});
    ASSERT_EQ(l->result, 1);
    // The reader keeps all three in the ring; dropping the degenerate ones is left to
    // ViewsFileText.
    EXPECT_EQ(l->ring.Count(), 3);
    EXPECT_EQ(l->Text(), "1 1 0\r\n1 0 0.000000 0.000000 0.000000 0.000000 5.000000 0.000000\r\n");
}

TEST(CamPartReaderViews, SkipFlagUnknownKindAndEndMarks) {
    auto bytes = owtest::PartBytes({{4, 0, 0, 0, {1, 0, 0, 0}},
                                    {4, 0x8040, 0, 0, {9, 9, 0, 0}},
                                    {0, 0, 3, 3, {}},
                                    {4, 0, 0, 1, {2, 0, 0, 0}}});
    // The record of kind 0 becomes a kind the reader does not know.
    const std::size_t third = 80 + 2 * (17 + 16);
    // Guards the offset: if the record layout of the fixture changed, the patch below would hit
    // some other byte.
    ASSERT_EQ(bytes[third], 0);
    bytes[third] = 30;
    auto l = LoadBytes(bytes);
    ASSERT_EQ(l->result, 1) << l->reader->Why();
    const auto lines = Lines(l->Text());
    // Count line plus two records: flag bit 0x8000 drops the second part record and the unknown
    // kind drops the third, while the line after them must still be read in step.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2 2 0");
    EXPECT_EQ(lines[2], "1 0 0.000000 1.000000 0.000000 2.000000 0.000000 0.000000");
}

TEST(CamPartReaderShapes, FiguresLoadThroughTheSharedHandlers) {
    // Every figure gives segments; none of their lines is dashed.
    const std::vector<Record> figures = {
        {1, 0, 0, 0, {5}},
        {2, 0, 0, 0, {25, 0.3f, 1.2f, 6}},
        {2, 0x1800, 0, 0, {25, 0.3f, 1.2f, 6}},
        {2, 0x0400, 0, 0, {25, 0.3f, 1.2f, 6}},
        {3, 0, 0, 0, {20, 10, 0}},
        {6, 0, 0, 0, {30, 10, 0}},
        {8, 0, 0, 0, {10, 10, 2, 0, 0, 0, 0}},
        {9, 0, 0, 0, {10, 5, 0.5f, 0}},
        {14, 0, 0, 0, {20, 10, 0.5f}},
        {15, 0, 0, 0, {8, 6, 0}},
        {16, 0, 0, 0, {8, 6, 1.5708f}},
        {20, 0, 0, 0, {24, 14, 0, 3}},
        {21, 0, 0, 0, {14, 12, 0}},
    };
    for (const Record& r : figures) {
        SCOPED_TRACE("kind " + std::to_string(r.kind) + " flags " + std::to_string(r.flags));
        auto l = Load({r});
        ASSERT_EQ(l->result, 1) << l->reader->Why();
        EXPECT_GT(l->ring.Count(), 0);
        for (std::int32_t n = 1; n <= l->ring.Count(); ++n) EXPECT_EQ(l->reader->LineType(n), 0);
    }
    auto circle = Load({{1, 0, 2, 3, {5}}});
    ASSERT_EQ(circle->ring.Count(), 2);
    EXPECT_EQ(Lines(circle->Text())[0], "2 0 2");
}

TEST(CamPartReaderPatterns, CirclePatternTurnsItsArcs) {
    // The pattern record repeats the record behind it. Eight copies stand 45 degrees apart on
    // radius 10, and the last value, 1, turns each copy with its place: copy i = 2 has its centre
    // at (0, 10) and starts at 0.1 + 1.5708 = 1.6708.
    auto l = Load({{12, 0, 0, 0, {10, 0, 8, 0, 0, 1}}, {5, 0, 0, 0, {2, 0.1f, 1}}});
    ASSERT_EQ(l->result, 1) << l->reader->Why();
    ASSERT_EQ(l->ring.Count(), 8);
    l->ring.First();
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<Seg2d> s(l->ring.Next());
        ASSERT_EQ(s->Type(), Seg2d::ArcType);
        const auto& a = static_cast<const Arc2d&>(*s);
        EXPECT_NEAR(a.StartAng(), 0.1 + i * kPi / 4, 1e-5) << i;
        EXPECT_NEAR(a.Loc().x(), 10 * std::cos(i * kPi / 4), 1e-4);
        EXPECT_NEAR(a.Loc().y(), 10 * std::sin(i * kPi / 4), 1e-4);
    }
    // Without the turn flag every copy keeps the element's angle.
    auto same = Load({{13, 0, 0, 0, {10, 0, kPi / 2, 3, 0, 0}}, {5, 0, 0, 0, {2, 0.1f, 1}}});
    ASSERT_EQ(same->ring.Count(), 3);
    // The second copy is looked at because the first stands at angle 0, where turned and unturned
    // copies look alike.
    same->ring.GoTo(2);
    std::unique_ptr<Seg2d> s(same->ring.GetCurrent());
    EXPECT_NEAR(static_cast<const Arc2d&>(*s).StartAng(), 0.1, 1e-6);
}

TEST(CamPartReaderPatterns, LinePatternRepeatsAGroupAndTheNextRecordsStillLoad) {
    auto l = Load({{10, 0, 0, 0, {100, 0, 3}},
                   {7, 0, 0, 0, {0, 3, 0, 0, 0, 0, 0, 0, 0}},
                   {4, 0x40, 0, 0, {1, 0, 0, 0}},
                   {4, 0, 0, 0, {0, 1, 0, 0}},
                   {1, 0, 5, 5, {1}},
                   {4, 0, 7, 7, {1, 1, 0, 0}}});
    ASSERT_EQ(l->result, 1) << l->reader->Why();
    // The group holds two lines and a circle of two arcs, so one copy is 4 segments: 12 for three
    // copies, and the line behind the group makes 13.
    ASSERT_EQ(l->ring.Count(), 3 * 4 + 1);
    for (int i = 0; i < 3; ++i) {
        // Positions start at 1, so the copies begin at 1, 5 and 9. Line types are kept per
        // position and must be repeated with the segments: dashed for the first line of a copy,
        // solid for the second.
        l->ring.GoTo(static_cast<std::uint32_t>(i * 4 + 1));
        std::unique_ptr<Seg2d> s(l->ring.GetCurrent());
        EXPECT_NEAR(s->StartPoint().x(), 100.0 * i, 1e-6);
        EXPECT_EQ(l->reader->LineType(i * 4 + 1), 1);
        EXPECT_EQ(l->reader->LineType(i * 4 + 2), 0);
    }
    l->ring.GoTo(13);
    std::unique_ptr<Seg2d> last(l->ring.GetCurrent());
    EXPECT_NEAR(last->StartPoint().x(), 7.0, 1e-6);
}

TEST(CamPartReaderPatterns, GridPatternAndPatternInsidePattern) {
    auto grid = Load({{11, 0, 0, 0, {10, 20, 3, 2, 0}}, {4, 0, 0, 0, {1, 0, 0, 0}}});
    ASSERT_EQ(grid->result, 1);
    EXPECT_EQ(grid->ring.Count(), 6);
    // A line pattern of 2 whose element is a line pattern of 3 lines.
    auto nested = Load({{10, 0, 0, 0, {0, 50, 2}}, {10, 0, 0, 0, {10, 0, 3}}, {4, 0, 0, 0, {1, 0, 0, 0}},
                        {4, 0, 99, 0, {1, 0, 0, 0}}});
    ASSERT_EQ(nested->result, 1) << nested->reader->Why();
    // Two times three lines from the nested patterns, and one from the record behind them: the
    // outer pattern must take the whole inner one as its element.
    EXPECT_EQ(nested->ring.Count(), 7);
}

TEST(CamPartReaderShapes, FourPieceEllipseIsFourArcsThroughTheAxisPoints) {
    // The first two values are full axes: 8 and 8 give a circle of radius 4 about (10, 10). Its
    // four pieces start at (14, 10), (10, 14), (6, 10) and (10, 6).
    auto l = Load({{25, 0, 10, 10, {8, 8, 0, 4}}});
    ASSERT_EQ(l->result, 1) << l->reader->Why();
    ASSERT_EQ(l->ring.Count(), 4);
    l->ring.First();
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<Seg2d> s(l->ring.Next());
        ASSERT_EQ(s->Type(), Seg2d::ArcType);
        EXPECT_NEAR(s->StartPoint().x(), 10 + 4 * std::cos(i * kPi / 2), 1e-4);
        EXPECT_NEAR(s->StartPoint().y(), 10 + 4 * std::sin(i * kPi / 2), 1e-4);
    }
}

TEST(CamPartReaderVersions, OnlyTwoAndThreeLoad) {
    const std::vector<Record> line = {{4, 0, 0, 0, {1, 0, 0, 0}}};
    // Versions 4, 5 and 51 are turned down as wrong, while 52 is sent to the converter, so 51 and
    // 52 sit on either side of the limit.
    struct Case {
        std::int16_t version;
        int result, code;
    } cases[] = {{2, 1, 0}, {3, 1, 0}, {5, 0, kWrongVersion}, {4, 0, kWrongVersion}, {51, 0, kWrongVersion}};
    for (const Case& c : cases) {
        auto l = Load(line, c.version);
        EXPECT_EQ(l->result, c.result) << c.version;
        EXPECT_EQ(l->code, c.code) << c.version;
    }
    // The newer layout needs PartDowngrade from the given folder.
    auto missing = LoadBytes(owtest::PartBytes(line, 52), Folder() / "nowhere");
    EXPECT_EQ(missing->result, 0);
    EXPECT_EQ(missing->code, kCannotOpen);
    // A temporary folder of this test's own, so that other programs' files
    // do not count.
    const std::filesystem::path temp = Folder() / "temp";
    std::filesystem::create_directories(temp);
    const char* before = std::getenv("TEMP");
    // Copied because the setenv below may invalidate what getenv returned; afterwards `before`
    // serves just to tell set from unset.
    const std::string saved = before ? before : "";
    ::setenv("TEMP", temp.c_str(), 1);
    auto converted = LoadBytes(owtest::PartBytes(line, 52), std::string(DOWNGRADE_STUBS) + "ok");
    if (before) ::setenv("TEMP", saved.c_str(), 1);
    else ::unsetenv("TEMP");
    EXPECT_EQ(converted->result, 1) << converted->reader->Why();
    EXPECT_EQ(converted->ring.Count(), 1);
    // The reader leaves no converted copy behind.
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    // Built by hand, since LoadBytes would first create the file whose absence is tested.
    viewkit::Seg2dRing ring;
    CamPartReader reader(ring);
    reader.SetPath((Folder() / "absent.prt").string());
    int code = 0;
    EXPECT_EQ(reader.Read(code), 0);
    EXPECT_EQ(code, kCannotOpen);
}

// A part of the newer layout (version 112: circles, slots, arcs, a pattern)
// converted by the real PartDowngrade gives the views file recorded when
// the conversion was checked by hand.
TEST(CamPartReaderVersions, ANewerPartThroughTheRealConverter) {
    const std::string source = PARTBRIDGE_SOURCE;
    viewkit::Seg2dRing ring;
    CamPartReader reader(ring);
    reader.SetDowngradeFolder(DOWNGRADE_REAL);
    reader.SetPath(source + "/exchange/partdowngrade/tests/corpus/shapes_112.prt");
    int code = 0;
    ASSERT_EQ(reader.Read(code), 1) << reader.Why();
    std::ifstream golden(source + "/apps/partbridge/tests/golden/shapes_112.imp", std::ios::binary);
    const std::string want(std::istreambuf_iterator<char>(golden), {});
    // A golden file that cannot be opened reads as empty; this tells that case from a difference
    // in the text.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(ViewsFileText(ring, &reader), want);
}

TEST(CamPartReaderHostile, CountsAndTotalsAreBounded) {
    // Ordered comparisons with NaN are false, so a count check written as a plain "too large" test
    // could let it pass.
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<Record> records;
    } cases[] = {
        {"huge pattern", {{10, 0, 0, 0, {1, 0, 1e9f}}, {4, 0, 0, 0, {1, 0, 0, 0}}}},
        {"negative pattern", {{12, 0, 0, 0, {1, 0, -3, 0, 0, 0}}, {4, 0, 0, 0, {1, 0, 0, 0}}}},
        {"nan grid", {{11, 0, 0, 0, {1, 1, 2, nan, 0}}, {4, 0, 0, 0, {1, 0, 0, 0}}}},
        {"huge ellipse", {{25, 0, 0, 0, {2, 1, 0, 2e5f}}}},
        {"repeats of repeats",
         {{10, 0, 0, 0, {1, 0, 1000}}, {10, 0, 0, 0, {1, 0, 1000}}, {10, 0, 0, 0, {1, 0, 1000}},
          {4, 0, 0, 0, {1, 0, 0, 0}}}},
    };
    // The last case has counts of 1000 that multiply to 1000 * 1000 * 1000 lines, so the total has
    // to be limited as well as the single count. A rejected file must leave nothing in the ring.
    for (const Case& c : cases) {
        auto l = Load(c.records);
        EXPECT_EQ(l->result, 0) << c.what;
        EXPECT_EQ(l->code, kCannotOpen) << c.what;
        EXPECT_EQ(l->ring.Count(), 0) << c.what;
    }
    // A count of 0 adds nothing and is no fault.
    auto none = Load({{10, 0, 0, 0, {1, 0, 0}}, {4, 0, 0, 0, {1, 0, 0, 0}}, {4, 0, 0, 0, {2, 0, 0, 0}}});
    EXPECT_EQ(none->result, 1);
}

TEST(CamPartReaderHostile, SeededMutationsFailCleanly) {
    const auto sample = owtest::PartBytes(owtest::SamplePanel());
    // A fixed seed makes the same 300 variants on each run, so a failing round can be repeated.
    std::mt19937 rng(37);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        auto bytes = sample;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        // Rounds 0, 7, 14 and so on are also cut to a random length, from 0 bytes to one less than
        // the whole.
        if (round % 7 == 0) bytes.resize(rng() % bytes.size());
        auto l = LoadBytes(bytes);
        if (l->result == 1) {
            ++loaded;
        } else {
            EXPECT_EQ(l->ring.Count(), 0) << round;
            EXPECT_FALSE(l->reader->Why().empty()) << round;
        }
    }
    // If no variant loaded, the rounds would have tested the rejecting path alone.
    EXPECT_GT(loaded, 0);
}

TEST(ViewsFileWrite, WritesWholeOrNothing) {
    auto l = Load({{4, 0, 0, 0, {1, 0, 0, 0}}});
    const auto target = Folder() / "VIEWLIFTER.IMP";
    ASSERT_EQ(WriteViewsFile(l->ring, l->reader.get(), target), 1);
    std::ifstream f(target, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, l->Text());
    std::string error;
    EXPECT_EQ(WriteViewsFile(l->ring, l->reader.get(), Folder() / "no" / "such" / "VIEWLIFTER.IMP", &error), 0);
    EXPECT_FALSE(error.empty());
    viewkit::Seg2dRing empty;
    // An empty ring is turned down before the path is touched, so no file may appear.
    EXPECT_EQ(WriteViewsFile(empty, nullptr, Folder() / "empty.imp"), 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "empty.imp"));
}

}  // namespace
}  // namespace partbridge
