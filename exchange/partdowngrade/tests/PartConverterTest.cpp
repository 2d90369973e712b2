/*
 * Builds small parts of the newer layout in memory, converts them and compares the older layout
 * that comes out with hand-worked records, counts and dimension bytes. Most tests call
 * PartConverter directly: Convert runs it, ReadOlder splits its output and ExpectRecords compares
 * the records. The Files tests go through the function exported by the shared library instead,
 * with real files in a folder of their own, because there the destination name and the absence of
 * output matter. They need PARTDOWNGRADE_LIB to lead to a library that exports
 * ConvertPartFrom52To51.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exchange/partdowngrade/PartConverter.h"
#include "exchange/partdowngrade/tests/Part52Builder.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using part52::Elem;
using part52::MakeDim;
using part52::TextDim;

constexpr float kPi = 3.14159265f;

// An expected record of the older layout.
struct Rec {
    // The expected values are the payload as the older layout keeps it for this kind, so a group
    // lists nine even where the source gave three. A link of 0xFFFF is what a source link of 0
    // turns into.
    int kind;
    std::uint16_t link;
    std::uint16_t attr;
    float x, y;
    std::vector<float> values;
};

// Splits the older layout into its records (read back by the part codec)
// and the dimension section behind them.
struct Older {
    // The three header words at bytes 74, 76 and 78: the record count, the total of payload
    // floats, and a total to which a line adds 2 and a grid array 4.
    std::uint16_t counts[3] = {};
    prt::CamPartFile file;
    std::vector<std::uint8_t> dims;
};

// Finds the end of the records by walking them, since the dimension section has no offset of its
// own in the header. Problems are reported with EXPECT because the ASSERT macros can't be used in
// a function that returns a value, so a caller may get a partly filled result.
Older ReadOlder(const std::vector<std::uint8_t>& bytes) {
    Older o;
    EXPECT_GE(bytes.size(), 80u);
    if (bytes.size() < 80) return o;
    for (int i = 0; i < 3; ++i) o.counts[i] = static_cast<std::uint16_t>(bytes[74 + 2 * i] | (bytes[75 + 2 * i] << 8));
    std::size_t at = 80;
    // A record takes 17 fixed bytes plus the payload of its kind, which its first byte gives. A
    // line with four floats takes 17 + 16 = 33 bytes. Damaged output can carry the walk past the
    // end, hence the min with the size below.
    for (unsigned i = 0; i < o.counts[0] && at < bytes.size(); ++i) at += 17 + prt::PayloadSize(bytes[at]);
    // Records only: the codec reads up to its end word, which stands where
    // the dimension count starts.
    std::vector<std::uint8_t> records(bytes.begin(), bytes.begin() + static_cast<long>(std::min(at, bytes.size())));
    // Stands in for the end word the codec looks for, as the real bytes there are the dimension
    // count and may not be zero.
    records.push_back(0), records.push_back(0);
    std::string why;
    EXPECT_TRUE(prt::ReadCamPart(records, o.file, &why)) << why;
    // The dimension section starts with its count, so offsets into dims in the tests below include
    // those two bytes.
    o.dims.assign(bytes.begin() + static_cast<long>(std::min(at, bytes.size())), bytes.end());
    return o;
}

// The ASSERT lines leave only this helper, not the test that called it. They keep the indexing
// below inside both lists.
void ExpectRecords(const Older& o, const std::vector<Rec>& want) {
    ASSERT_EQ(o.file.records.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const prt::CamPartRecord& got = o.file.records[i];
        // Numbered from 1, as links are in the source.
        SCOPED_TRACE("record " + std::to_string(i + 1));
        EXPECT_EQ(got.kind, want[i].kind);
        EXPECT_EQ(got.indexA, 0);
        EXPECT_EQ(got.indexB, 0);
        EXPECT_EQ(got.link, want[i].link);
        EXPECT_EQ(got.attr, want[i].attr);
        EXPECT_NEAR(got.x, want[i].x, 1e-4);
        EXPECT_NEAR(got.y, want[i].y, 1e-4);
        ASSERT_EQ(got.values.size(), want[i].values.size());
        for (std::size_t k = 0; k < got.values.size(); ++k) EXPECT_NEAR(got.values[k], want[i].values[k], 1e-4);
    }
}

// A refused conversion is recorded as a failure with its reason, and the output is still returned,
// so the caller's own checks run on whatever is there.
std::vector<std::uint8_t> Convert(const std::vector<std::uint8_t>& in, bool temporary = false) {
    partdowngrade::PartConverter c;
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(c.ConvertBytes(in, temporary, out)) << c.Error();
    return out;
}

// A V of height 5 pointing along +x with a right apex angle: legs
// (x, y-5) -> (x+5, y) -> (x, y+5).
Elem V(float x, float y, std::uint32_t flags = 0) { return {9, 0, flags, x, y, {5, 0, 0, 0, kPi / 2}}; }
// Takes two end points, but the record stores the start and the offset to the end: Line(10, -5,
// 15, 0) expects x 10, y -5 and the values 5, 5, 0, 0.
Rec Line(float x1, float y1, float x2, float y2) { return {4, 0xFFFF, 0, x1, y1, {x2 - x1, y2 - y1, 0, 0}}; }

TEST(PartDowngrade, CadReaderPartKeepsItsRecordsAndHeaderWords) {
    // As CadReader writes them: points, lines with attribute values, arcs,
    // circles, rectangles, ellipses; a styled line carries 0x40.
    const std::vector<Elem> elems = {
        {17, 0, 0x40, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {4, 0, 0x10000040, 0, 0, {3, 4, 0, 0, 1, 2, 3, 4, 5}},
        {5, 0, 0, 5, 5, {2, 0.5f, 1.5f, 0, 0, 0, 0, 0, 0}},
        {1, 0, 0, 9, 9, {1.5f, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3, 0, 0, 0, 0, {10, 20, 0.25f, 0, 0, 0, 0, 0, 0}},
        {25, 0, 0, 4, 4, {6, 2, 0, 36, 0, 0, 0, 0, 0}},
    };
    const auto out = Convert(part52::Build(elems));
    // The version word 3, then the two header words of Build copied through in little-endian
    // order.
    const std::uint8_t head[] = {3, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
    ASSERT_GE(out.size(), 80u);
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), out.begin()));
    for (int i = 10; i < 62; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], 0) << i;
    for (int i = 62; i < 74; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], 1) << i;
    const Older o = ReadOlder(out);
    EXPECT_EQ(o.counts[0], 6);
    // Both sums are written in element order, so a wrong total can be traced to a kind: the circle
    // adds 1 to each, the rectangle 3 floats here and 4 below.
    EXPECT_EQ(o.counts[1], 0 + 4 + 5 + 1 + 3 + 4);
    EXPECT_EQ(o.counts[2], 0 + 2 + 2 + 1 + 4 + 5);
    ExpectRecords(o, {{17, 0xFFFF, 0x40, 1, 2, {}},
                      {4, 0xFFFF, 0x40, 0, 0, {3, 4, 0, 0}},
                      {5, 0xFFFF, 0, 5, 5, {2, 0.5f, 1.5f, 0, 0}},
                      {1, 0xFFFF, 0, 9, 9, {1.5f}},
                      {3, 0xFFFF, 0, 0, 0, {10, 20, 0.25f}},
                      {25, 0xFFFF, 0, 4, 4, {6, 2, 0, 36}}});
    // No dimensions: the count 0 and an empty trailer end the file.
    EXPECT_EQ(o.dims, (std::vector<std::uint8_t>{0, 0}));
}

struct ShapeCase {
    const char* name;
    std::vector<Elem> elems;
    // Records, payload floats and the third header total, written as sums in the order of the
    // expected records. Two legs behind a grid and its point give 5 + 0 + 4 + 4 floats.
    std::uint16_t counts[3];
    std::vector<Rec> want;
};

TEST(PartDowngrade, VShapesBecomeLegsWherePlaced) {
    // Links come out one lower than they went in: 2 becomes 1, and 0 becomes 0xFFFF. In the group
    // case the apex (10, 0) turned a quarter gives (0, 10), and adding the group's place (100, 0)
    // gives (100, 10). In the array case three copies 20 apart give six legs, so 1 + 1 + 6 = 8
    // records.
    const std::vector<ShapeCase> cases = {
        {"top level: an empty grid array with its hidden point, legs appended",
         {V(10, 0)},
         {4, 5 + 0 + 4 + 4, 4 + 0 + 2 + 2},
         {{11, 3, 0x01, 10, 0, {0, 0, 0, 0, 0}},
          {17, 0xFFFF, 0x02, 10, 0, {}},
          Line(10, -5, 15, 0),
          Line(15, 0, 10, 5)}},
        {"group member turned a quarter about (100, 0): a point, legs in part coordinates",
         {{7, 0, 0, 100, 0, {2, 1, kPi / 2}}, V(10, 0, 0x80)},
         {4, 9 + 0 + 4 + 4, 0 + 0 + 2 + 2},
         {{7, 0xFFFF, 0, 100, 0, {2, 1, kPi / 2, 0, 0, 0, 0, 0, 0}},
          {17, 0xFFFF, 0x80, 100, 10, {}},
          Line(105, 10, 100, 15),
          Line(100, 15, 95, 10)}},
        {"seed of a linear array of three",
         {{10, 2, 0x01, 0, 0, {20, 0, 3}}, V(0, 0, 0x02)},
         {8, 3 + 0 + 6 * 4, 2 + 0 + 6 * 2},
         {{10, 1, 0x01, 0, 0, {20, 0, 3}},
          {17, 0xFFFF, 0x02, 0, 0, {}},
          Line(0, -5, 5, 0), Line(5, 0, 0, 5),
          Line(20, -5, 25, 0), Line(25, 0, 20, 5),
          Line(40, -5, 45, 0), Line(45, 0, 40, 5)}},
        {"a record hidden twice is left out and later links count without it",
         {{1, 0, 0x18000, 0, 0, {1}}, {10, 2, 0x01, 0, 0, {5, 0, 2}}, {1, 0, 0x02, 0, 0, {2}}},
         {2, 3 + 1, 2 + 1},
         {{10, 1, 0x01, 0, 0, {5, 0, 2}}, {1, 0xFFFF, 0x02, 0, 0, {2}}}},
        {"a seed reached by two arrays is written, and counted, behind each",
         {{10, 3, 0x01, 0, 0, {1, 0, 1}}, {10, 3, 0x01, 5, 5, {1, 0, 1}}, {1, 0, 0x02, 0, 0, {1}}},
         {4, 3 + 1 + 3 + 1, 2 + 1 + 2 + 1},
         {{10, 2, 0x01, 0, 0, {1, 0, 1}},
          {1, 0xFFFF, 0x02, 0, 0, {1}},
          {10, 2, 0x01, 5, 5, {1, 0, 1}},
          {1, 0xFFFF, 0x02, 0, 0, {1}}}},
        {"flag bits 0x20000 and 0x10000 become 0x8000 and 0x6000; a member's link follows it",
         {{7, 0, 0x20000, 0, 0, {2, 1, 0}}, {1, 3, 0x10081, 1, 1, {1}}, {17, 0, 0x02, 7, 7, {}}},
         {3, 9 + 1 + 0, 0 + 1 + 0},
         {{7, 0xFFFF, 0x8000, 0, 0, {2, 1, 0, 0, 0, 0, 0, 0, 0}},
          {1, 2, 0x6081, 1, 1, {1}},
          {17, 0xFFFF, 0x02, 7, 7, {}}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts are compared apart from the records because the converter writes them in the
        // header on its own account, and a wrong one wouldn't show in the record list.
        const Older o = ReadOlder(Convert(part52::Build(c.elems)));
        EXPECT_EQ(o.counts[0], c.counts[0]);
        EXPECT_EQ(o.counts[1], c.counts[1]);
        EXPECT_EQ(o.counts[2], c.counts[2]);
        ExpectRecords(o, c.want);
    }
}

// Damaged counts of an array around a V: a grid with no columns places
// nothing however many rows it claims, and copies whose legs could never
// be written are refused as soon as they are too many.
TEST(PartDowngrade, ArrayCountsOfADamagedFileEndTheConversion) {
    // The huge value is the row count and the column count after it is 0, so no legs may appear
    // and the test must not spend time on the rows.
    const Older o = ReadOlder(Convert(part52::Build({{11, 2, 0x01, 0, 0, {20, 20, 1e12f, 0, 0}}, V(0, 0, 0x02)})));
    EXPECT_EQ(o.counts[0], 2);
    ExpectRecords(o, {{11, 1, 0x01, 0, 0, {20, 20, 1e12f, 0, 0}}, {17, 0xFFFF, 0x02, 0, 0, {}}});

    // The last case sits just over the limit: 16384 copies of two legs are 32768 records, one more
    // than 32767 before the array and its point are counted.
    const struct {
        const char* name;
        Elem array;
    } refused[] = {
        {"a linear array of a thousand million", {10, 2, 0x01, 0, 0, {1, 0, 1e9f}}},
        {"a grid of a million by a million", {11, 2, 0x01, 0, 0, {1, 1, 1e6f, 1e6f, 0}}},
        {"a circle of 16384 copies", {12, 2, 0x01, 0, 0, {10, 0, 16384}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        partdowngrade::PartConverter conv;
        std::vector<std::uint8_t> out;
        EXPECT_FALSE(conv.ConvertBytes(part52::Build({c.array, V(0, 0, 0x02)}), false, out));
        // Looks for the limit in the message, so a refusal for some other reason doesn't pass.
        EXPECT_NE(conv.Error().find("32767"), std::string::npos) << conv.Error();
        EXPECT_TRUE(out.empty());
    }
}

// Little-endian readers over the dimension section.
std::int16_t I16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int16_t>(b.at(at) | (b.at(at + 1) << 8));
}
float F32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is made unsigned before the shift, since 0x80 and above would not fit a signed
    // int once moved up by 24 bits.
    std::uint32_t u = b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

TEST(PartDowngrade, DimensionOnAVApexMovesToAPointAndRunningNumbers) {
    // Type 1 from the apex (selector 2) to the first leg end (selector 1).
    const auto out = Convert(part52::Build({V(10, 0)}, {MakeDim(1, 1, 2, 1, 1, 0, 0, 7, 8, 9, 3, 10, 11, 12)}));
    const Older o = ReadOlder(out);
    // Written: grid, its point, two legs, then the points of ref2 and ref1
    // (moved in the order ref2, ref1).
    ExpectRecords(o, {{11, 5, 0x01, 10, 0, {0, 0, 0, 0, 0}},
                      {17, 0xFFFF, 0x02, 10, 0, {}},
                      Line(10, -5, 15, 0),
                      Line(15, 0, 10, 5),
                      {17, 0xFFFF, 0, 10, -5, {}},
                      {17, 0xFFFF, 0, 15, 0, {}}});
    const auto& d = o.dims;
    // The count takes 2 bytes, the dimension 29, the two reference points 16 as four floats, and
    // the two closing values 8.
    ASSERT_EQ(d.size(), 2u + 29 + 16 + 8);
    EXPECT_EQ(I16(d, 0), 1);
    EXPECT_EQ(I16(d, 2), 1);
    // Points per written element: 5, 1, 3, 3, 1, 1; ref1 is written 6th,
    // ref2 5th, ref3 none.
    EXPECT_EQ(I16(d, 4), 13);
    EXPECT_EQ(I16(d, 6), 12);
    EXPECT_EQ(I16(d, 8), 0);
    EXPECT_FLOAT_EQ(F32(d, 10), 2);
    // The fields change order on the way: valueB comes first, then x, y and valueA, and the mode
    // byte closes the 29 bytes.
    EXPECT_FLOAT_EQ(F32(d, 14), 10);
    EXPECT_FLOAT_EQ(F32(d, 18), 7);
    EXPECT_FLOAT_EQ(F32(d, 22), 8);
    EXPECT_FLOAT_EQ(F32(d, 26), 9);
    EXPECT_EQ(d[30], 3);
    // The places of ref1 and ref2, in that order. They are calculated from the V, so they get a
    // tolerance, while values that are copied must match as floats.
    EXPECT_NEAR(F32(d, 31), 15, 1e-5);
    EXPECT_NEAR(F32(d, 35), 0, 1e-5);
    EXPECT_NEAR(F32(d, 39), 10, 1e-5);
    EXPECT_NEAR(F32(d, 43), -5, 1e-5);
    EXPECT_FLOAT_EQ(F32(d, 47), 11);
    EXPECT_FLOAT_EQ(F32(d, 51), 12);
}

TEST(PartDowngrade, TextOfSixtyCharactersGivesThreeRecords) {
    // 60 characters cut into pieces of 27 give 27, 27 and 6. The letters change at 40 and 54, so
    // the source boundary falls inside the second piece and the third is exactly the six c's.
    const std::string text(40, 'a');
    const std::string rest = std::string(14, 'b') + std::string(6, 'c');
    const auto out = Convert(part52::Build({{1, 0, 0, 3, 4, {2}}},
                                           {MakeDim(7, 1, 1, 2, 0, 0, 0, 1, 2, 3, 0, 5), TextDim(text), TextDim(rest)}));
    const Older o = ReadOlder(out);
    const auto& d = o.dims;
    // The 8 bytes after the dimension are the one reference point. The text grows from two source
    // items to three records, but the trailer keeps 8 bytes for each of the three source items.
    ASSERT_EQ(d.size(), 2u + 29 + 8 + 3 * 29 + 3 * 8);
    EXPECT_EQ(I16(d, 0), 3);   // every item of the list counts
    EXPECT_EQ(I16(d, 2), 7);
    EXPECT_EQ(I16(d, 4), 1);   // the circle's first key point
    EXPECT_EQ(I16(d, 6), 2);   // the text record count as it stands
    EXPECT_NEAR(F32(d, 31), 5, 1e-6);  // key point 1 of the circle at (3, 4), radius 2
    EXPECT_NEAR(F32(d, 35), 4, 1e-6);
    const std::string joined = text + rest;
    // The text records start behind the count, the dimension and its point: 2 + 29 + 8 = 39.
    std::size_t at = 39;
    for (int r = 0; r < 3; ++r, at += 29) {
        EXPECT_EQ(I16(d, at), 8);
        const std::string want = joined.substr(static_cast<std::size_t>(r) * 27, 27);
        for (std::size_t k = 0; k < 27; ++k)
            EXPECT_EQ(d[at + 2 + k], k < want.size() ? static_cast<std::uint8_t>(want[k]) : 0) << r << ":" << k;
    }
    // Trailer: bytes 34..41 of each item, text records included.
    EXPECT_EQ(std::string(d.begin() + static_cast<long>(at) + 8, d.begin() + static_cast<long>(at) + 16),
              std::string(8, 'a'));
    EXPECT_EQ(std::string(d.begin() + static_cast<long>(at) + 16, d.end()), std::string(8, '\0'));
}

TEST(PartDowngrade, NewerRecordsOfVersions112To120CarryAWordMore) {
    // Tries both edges of the range and the versions just outside it. The second element is
    // needed, as a word too many or too few only shifts what follows.
    for (std::int16_t version : {52, 111, 112, 120, 121}) {
        const auto out = Convert(part52::Build({{1, 0, 0, 3, 4, {2}}, {17, 0, 0, 1, 1, {}}}, {}, {}, version));
        const Older o = ReadOlder(out);
        ExpectRecords(o, {{1, 0xFFFF, 0, 3, 4, {2}}, {17, 0xFFFF, 0, 1, 1, {}}});
    }
}

// Groups of nine payload words to a payload total of exactly 32767.
std::vector<Elem> PayloadOf32767() {
    // 3640 groups of nine make 32760, and the last element brings the missing seven. The word list
    // is left empty in all of them.
    std::vector<Elem> e(3640, Elem{7, 0, 0, 0, 0, {0, 0, 0}, 0});
    e.push_back({8, 0, 0, 0, 0, {1, 1, 0, 0, 0}, 0});
    return e;
}

void* Library() {
    // Opened once, on first use, and kept open for the whole run, so function pointers taken from
    // it stay valid. With the variable unset dlopen gets null and returns the main program itself,
    // and the symbol lookup then decides.
    static void* lib = dlopen(std::getenv("PARTDOWNGRADE_LIB"), RTLD_NOW);
    return lib;
}
using ConvertFn = std::int16_t (*)(const char*, const char*);
ConvertFn Exported() {
    // The cast is unchecked, so ConvertFn has to match the exported function by hand.
    return Library() ? reinterpret_cast<ConvertFn>(dlsym(Library(), "ConvertPartFrom52To51")) : nullptr;
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart. The folder is removed first in case
        // an earlier run with the same id left one behind.
        dir_ = fs::temp_directory_path() /
               ("partdowngrade-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A fatal failure here skips the test body, so the tests may call Exported() without
        // testing it for null.
        ASSERT_NE(Exported(), nullptr) << dlerror();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        EXPECT_TRUE(plat::WriteFileAtomic(p, bytes));
        return p.string();
    }
    fs::path dir_;
};

TEST_F(Files, CountOf32767IsKeptOnlyForATemporaryFile) {
    const std::string src = Put("big.prt", part52::Build(PayloadOf32767()));
    // The source is the same for both calls, so the destination name alone makes the difference.
    // The capital letters check that the ending is matched in either case.
    const std::string tmp = (dir_ / "conv.TMP").string();
    ASSERT_EQ(Exported()(src.c_str(), tmp.c_str()), 1);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(plat::ReadFileBytes(tmp, out));
    const Older o = ReadOlder(out);
    EXPECT_EQ(o.counts[0], 3641);
    EXPECT_EQ(o.counts[1], 32767);
    EXPECT_EQ(o.file.records.size(), 3641u);
    // In a part file the count would read as an empty part: refused.
    const std::string prt = (dir_ / "conv.prt").string();
    EXPECT_EQ(Exported()(src.c_str(), prt.c_str()), 0);
    EXPECT_FALSE(fs::exists(prt));
}

TEST_F(Files, DamagedOrUnsafeSourcesAreRefusedAndWriteNothing) {
    auto with = [](std::vector<Elem> e, std::vector<part52::Dim> d = {}, std::int16_t version = 80) {
        return part52::Build(e, d, {}, version);
    };
    std::vector<std::uint8_t> cut = with({{1, 0, 0, 3, 4, {2}}});
    // The first element starts at byte 101, so 30 of its bytes are left: its fields, its count,
    // its one value and part of the two words after that.
    cut.resize(89 + 12 + 30);
    std::vector<std::uint8_t> shortHeader = with({});
    shortHeader.resize(40);
    // One more than a signed 16-bit count can hold.
    std::vector<Elem> many(32768, Elem{17, 0, 0, 0, 0, {}, 0});
    // Each row breaks one thing. Links and group ranges count from 1, so a group with start 1 and
    // count 2 includes itself, and an array at place 1 with link 1 repeats itself. The text row
    // announces two text items and supplies one.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"version 51", with({}, {}, 51)},
        {"version 32768 and up", with({}, {}, static_cast<std::int16_t>(0x8000))},
        {"short header", shortHeader},
        {"cut inside an element", cut},
        {"ten values", with({{1, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}})},
        {"negative value count", [&] {
             auto b = with({{1, 0, 0, 0, 0, {}}});
             // The value count stands 17 bytes into the element, and four bytes of 0xFF make it
             // -1.
             b[101 + 17] = 0xFF, b[101 + 18] = 0xFF, b[101 + 19] = 0xFF, b[101 + 20] = 0xFF;
             return b;
         }()},
        {"three words", with({{1, 0, 0, 0, 0, {1}, 3}})},
        {"type 26", with({{26, 0, 0, 0, 0, {1}}})},
        {"negative type", with({{-1, 0, 0, 0, 0, {1}}})},
        {"group holding itself", with({{7, 0, 0, 0, 0, {1, 2, 0}}, V(0, 0, 0x80)})},
        {"array repeating itself", with({{10, 1, 1, 0, 0, {1, 0, 2}}})},
        {"arrays repeating each other", with({{10, 2, 1, 0, 0, {1, 0, 2}}, {10, 1, 3, 0, 0, {1, 0, 2}}})},
        {"text records past the end", with({{1, 0, 0, 0, 0, {1}}}, {MakeDim(7, 1, 0, 2, 0), TextDim("x")})},
        {"selector 5", with({{1, 0, 0, 0, 0, {1}}}, {MakeDim(1, 1, 5, 1, 0)})},
        {"more than 32767 elements", with(many)},
    };
    const std::string dst = (dir_ / "out.prt").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string src = Put("in.prt", c.bytes);
        EXPECT_EQ(Exported()(src.c_str(), dst.c_str()), 0);
        // The destination is shared by the cases, so a file left by one of them would also fail
        // the ones after it.
        EXPECT_FALSE(fs::exists(dst));
    }
    const std::string good = Put("good.prt", with({{1, 0, 0, 0, 0, {1}}}));
    EXPECT_EQ(Exported()(nullptr, dst.c_str()), 0);
    EXPECT_EQ(Exported()(good.c_str(), nullptr), 0);
    EXPECT_EQ(Exported()((dir_ / "missing.prt").string().c_str(), dst.c_str()), 0);
    EXPECT_EQ(Exported()(good.c_str(), (dir_ / "no" / "folder.prt").string().c_str()), 0);
    EXPECT_FALSE(fs::exists(dst));
    // The same source and destination do work together, which shows that the refusals above came
    // from the bad argument and not from the folder or the file.
    EXPECT_EQ(Exported()(good.c_str(), dst.c_str()), 1);
    EXPECT_TRUE(fs::exists(dst));
}

}  // namespace
