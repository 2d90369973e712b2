// The part file codec: golden bytes of the empty and the two-line file, the
// payload of every kind, the running indexes, both header layouts, a round
// trip, damaged files refused, and a seeded mutation run of the fuzz entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "lib/prtfile/CamPartFile.h"

// Checks the part file codec from outside: CamPartWriter collects records and packs them, and the
// bytes are compared with hand-built ones or go back through the strict reader, the lenient reader
// or the fuzz entry declared here. The offsets used below rest on one layout: an 80-byte header,
// then records of a 17-byte head plus the payload of their kind, then a 16-bit end word. Tests
// share no writer or buffer, so each can run alone. The fuzz entry is defined in CamPartFuzz.cpp,
// which must be linked into this test.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace prt;

namespace {

// Uses EXPECT because the fatal ASSERT form needs a function returning void; after a failed Pack
// the caller still gets whatever is in b.
std::vector<std::uint8_t> Packed(const CamPartWriter& w) {
    std::vector<std::uint8_t> b;
    EXPECT_TRUE(w.Pack(b));
    return b;
}

// Writes low byte first by hand, so that the expected bytes do not depend on the codec under test
// or on the host's byte order. The buffer must already reach at + 1.
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Copies the bit pattern with memcpy and then splits it with shifts: 1.0f is 0x3F800000 and lands
// as 00 00 80 3F.
void PutF32(std::vector<std::uint8_t>& b, std::size_t at, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

}  // namespace

TEST(CamPartFileTest, GoldenEmptyAndTwoLineFiles) {
    // Even without records there are 82 bytes: the 80-byte header and the zero end word. Only the
    // version, 3, is not zero.
    std::vector<std::uint8_t> empty(82, 0);
    PutU16(empty, 0, 3);
    EXPECT_EQ(Packed(CamPartWriter()), empty);

    // Two solid loose lines: (0,0)-(2,0) and (2,0)-(2,1) in a 2 x 1 pattern.
    std::vector<std::uint8_t> two(148, 0);
    // The size is 80 + 2 * 33 + 2 = 148, where a line record takes 17 bytes of head and 16 of
    // payload.
    PutU16(two, 0, 3);
    PutF32(two, 2, 2.0f);
    PutF32(two, 6, 1.0f);
    // Record count, then the totals of the running indexes: two lines at 4 steps of index A and 3
    // of index B give 8 and 6.
    PutU16(two, 74, 2);
    PutU16(two, 76, 8);
    PutU16(two, 78, 6);
    std::size_t at = 80;
    // Position first, then the payload. The end is stored relative to the start, so (2,0)-(2,1)
    // becomes 2, 0 followed by 0, 1.
    const float rec[2][6] = {{0, 0, 2, 0, 0, 0}, {2, 0, 0, 1, 0, 0}};
    for (int i = 0; i < 2; ++i, at += 33) {
        two[at] = 4;
        // The head holds the index values before the record's own steps are added, hence 0 for the
        // first line and 4 for the second; index B below goes 0, 3 in the same way.
        PutU16(two, at + 1, i == 0 ? 0 : 4);
        PutU16(two, at + 3, 0xFFFF);
        PutU16(two, at + 5, i == 0 ? 0 : 3);
        PutU16(two, at + 7, 0x100);
        for (int k = 0; k < 6; ++k) PutF32(two, at + 9 + 4 * k, rec[i][k]);
    }
    CamPartWriter w;
    w.SetExtents(2.0f, 1.0f);
    const float d1[] = {2, 0, 0, 0}, d2[] = {0, 1, 0, 0};
    w.Add(kLine, kAttrLoose, 0, 0, d1);
    w.Add(kLine, kAttrLoose, 2, 0, d2);
    EXPECT_EQ(Packed(w), two);
}

TEST(CamPartFileTest, PayloadAndIndexStepsOfEveryKind) {
    // Kind, payload bytes, then the steps of index A and index B. These numbers are part of the
    // format: a changed payload size shifts every later record in a file.
    const struct {
        int kind, payload;
        unsigned a, b;
    } table[] = {{0, 0, 0, 0},   {1, 4, 1, 2},   {2, 16, 4, 3},  {3, 12, 3, 5},  {4, 16, 4, 3},  {5, 20, 5, 3},
                 {6, 12, 3, 3},  {7, 36, 0, 0},  {8, 28, 0, 0},  {9, 16, 0, 0},  {10, 12, 0, 0}, {11, 20, 0, 0},
                 {12, 24, 0, 0}, {13, 24, 0, 0}, {14, 12, 3, 5}, {15, 12, 3, 5}, {16, 12, 3, 5}, {17, 0, 0, 1},
                 {20, 16, 0, 0}, {21, 12, 0, 0}, {25, 16, 0, 0}};
    for (const auto& t : table) {
        EXPECT_EQ(PayloadSize(t.kind), t.payload) << t.kind;
        // Starting from 9 shows that IndexSteps sets both values, also where the step is 0,
        // instead of adding to them or leaving them.
        unsigned a = 9, b = 9;
        IndexSteps(t.kind, a, b);
        EXPECT_EQ(a, t.a) << t.kind;
        EXPECT_EQ(b, t.b) << t.kind;
    }
    // -1 keeps an unknown kind apart from kinds 0 and 17, whose payload is really 0 bytes.
    for (int bad : {18, 19, 22, 23, 24, 26, 255}) EXPECT_EQ(PayloadSize(bad), -1) << bad;
    CamPartWriter w;
    // A refused record must leave the writer as it was, so the count stays 0.
    EXPECT_FALSE(w.Add(18, 0, 0, 0));
    EXPECT_EQ(w.Count(), 0u);
}

TEST(CamPartFileTest, RunningIndexesAndPoints) {
    CamPartWriter w;
    w.Add(kCircle, 0, 1, 1, std::vector<float>{0.5f});
    w.Add(kPoint, kAttrPoint, 3, 3);
    // Added without values, the line still takes its full 33 bytes in the size checked at the end.
    w.Add(kLine, 0, 0, 0);
    ASSERT_EQ(w.Records().size(), 3u);
    EXPECT_EQ(w.Records()[0].indexA, 0);
    EXPECT_EQ(w.Records()[0].indexB, 0);
    // A point takes no step of index A and carries kNoIndex there, but it does take one step of
    // index B: 2 after the circle, 3 for the line that follows.
    EXPECT_EQ(w.Records()[1].indexA, kNoIndex);
    EXPECT_EQ(w.Records()[1].link, kNoIndex);
    EXPECT_EQ(w.Records()[1].indexB, 2);
    EXPECT_EQ(w.Records()[2].indexA, 1);  // the point left index A alone
    EXPECT_EQ(w.Records()[2].indexB, 3);
    EXPECT_EQ(w.IndexA(), 5u);
    EXPECT_EQ(w.IndexB(), 6u);
    const auto b = Packed(w);
    // Header, circle (17 + 4), point (head only), line (17 + 16) and end word.
    EXPECT_EQ(b.size(), 80u + 21 + 17 + 33 + 2);
}

TEST(CamPartFileTest, RoundTripInBothLayouts) {
    for (Layout layout : {Layout::CadCam, Layout::Import}) {
        CamPartWriter w(layout);
        w.SetExtents(10.5f, 4.25f);
        for (int kind : {1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 17, 25}) {
            std::vector<float> v;
            // Multiples of one half are exact in a float, so the values read back can be compared
            // with plain equality. Kind 5, for example, gets 2.5, 3.5, 4.5, 5.5, 6.5.
            for (int i = 0; i < PayloadSize(kind) / 4; ++i) v.push_back(0.5f * kind + i);
            w.Add(kind, static_cast<std::uint16_t>(kind), 1.0f * kind, -2.0f * kind, v);
        }
        const auto bytes = Packed(w);
        CamPartFile f;
        std::string err;
        ASSERT_TRUE(ReadCamPart(bytes, f, &err)) << err;
        EXPECT_EQ(f.layout, layout);
        // The version word differs with the layout: 31 for Import, 3 for CadCam.
        EXPECT_EQ(f.header.version, layout == Layout::Import ? 31 : 3);
        EXPECT_EQ(f.header.width, 10.5f);
        EXPECT_EQ(f.header.height, 4.25f);
        EXPECT_EQ(f.header.recordCount, w.Count());
        EXPECT_EQ(f.header.indexATotal, w.IndexA());
        EXPECT_EQ(f.header.indexBTotal, w.IndexB());
        ASSERT_EQ(f.records.size(), w.Records().size());
        for (std::size_t i = 0; i < f.records.size(); ++i) {
            const CamPartRecord &a = f.records[i], &e = w.Records()[i];
            EXPECT_EQ(a.kind, e.kind);
            EXPECT_EQ(a.indexA, e.indexA);
            EXPECT_EQ(a.indexB, e.indexB);
            EXPECT_EQ(a.attr, e.attr);
            EXPECT_EQ(a.x, e.x);
            EXPECT_EQ(a.y, e.y);
            EXPECT_EQ(a.values, e.values);
        }
        // The import layout keeps its counts as 32-bit words at 68.
        if (layout == Layout::Import) {
            // Twelve records fit into the low byte of the count. Byte 74, which is 0 here, would
            // hold the record count in the CadCam layout, so the pair tells the two layouts apart.
            EXPECT_EQ(bytes[68], w.Count());
            EXPECT_EQ(bytes[74], 0);
        }
    }
}

TEST(CamPartFileTest, DamagedFilesAreRefused) {
    CamPartWriter w;
    w.Add(kLine, 0, 0, 0, std::vector<float>{1, 1, 0, 0});
    w.Add(kArc, 0, 0, 0, std::vector<float>{1, 0, 1, 0, 0});
    const auto good = Packed(w);
    CamPartFile f;
    // The undamaged file must be accepted first, otherwise the refusals below would prove nothing.
    ASSERT_TRUE(ReadCamPart(good, f));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // An empty message is found in any string, so those cases check only that the file is
        // refused.
        const char* message;
    };
    std::vector<Case> cases;
    // The cuts fall on no bytes, inside the header, one byte short of it, in the first head, one
    // byte short of the line's end at 113, one byte short of the arc's end, and inside the end
    // word.
    for (std::size_t cut : {0ul, 40ul, 79ul, 81ul, 112ul, good.size() - 3, good.size() - 1})
        cases.push_back({"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + cut), ""});
    auto bad = good;
    // Byte 113 is the kind of the second record, after the header and one 33-byte line.
    bad[80 + 33] = 19;
    cases.push_back({"unknown kind", bad, "unknown record kind 19"});
    bad = good;
    // With three records announced, only the two end bytes are left for the third.
    PutU16(bad, 74, 3);
    cases.push_back({"count too high", bad, ""});
    bad = good;
    PutU16(bad, 74, 1);
    cases.push_back({"count too low", bad, "record count does not match"});
    bad = good;
    bad.push_back(0);
    cases.push_back({"bytes after the end", bad, "record count does not match"});
    bad = good;
    PutU16(bad, 74, 60000);
    cases.push_back({"huge count", bad, "record count 60000"});
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(ReadCamPart(c.bytes, f, &err)) << c.what << " " << c.bytes.size();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
}

TEST(CamPartFileTest, CadCamCountsAreSixteenBit) {
    CamPartWriter w;
    // 70000 is above 65535, the largest count the 16-bit header word of this layout can hold.
    // Adding succeeds; it is Pack that refuses.
    for (int i = 0; i < 70000; ++i) w.Add(kPoint, kAttrPoint, 0, 0);
    std::vector<std::uint8_t> b;
    std::string err;
    EXPECT_FALSE(w.Pack(b, &err));
    EXPECT_NE(err.find("too many records"), std::string::npos);
    CamPartWriter imp(Layout::Import);
    for (int i = 0; i < 70000; ++i) imp.Add(kPoint, kAttrPoint, 0, 0);
    ASSERT_TRUE(imp.Pack(b));
    CamPartFile f;
    ASSERT_TRUE(ReadCamPart(b, f));
    EXPECT_EQ(f.header.recordCount, 70000u);
    // 69999 - 65536 = 4463 is what the head keeps, while the 32-bit total in the header stays
    // whole.
    EXPECT_EQ(f.records.back().indexB, static_cast<std::uint16_t>(69999));  // low 16 bits in the head
    EXPECT_EQ(f.header.indexBTotal, 70000u);
}

TEST(CamPartFileTest, SaveAndLoadThroughFiles) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("prt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CamPartWriter w;
    w.Add(kCircle, 0, 1, 1, std::vector<float>{2});
    ASSERT_TRUE(w.Save(dir / "a.prt"));
    CamPartFile f;
    ASSERT_TRUE(LoadCamPart(dir / "a.prt", f));
    EXPECT_EQ(f.records.size(), 1u);
    std::string err;
    // The folder "missing" is not created, so Save has to report failure, not make the path.
    EXPECT_FALSE(w.Save(dir / "missing" / "b.prt", &err));
    EXPECT_FALSE(LoadCamPart(dir / "none.prt", f, &err));
    std::filesystem::remove_all(dir);
}

TEST(CamPartFileTest, SeededMutationsOfTheReader) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 rng(3301);
    CamPartWriter w(Layout::Import);
    // Five values fill the longest payload in this list, the 20 bytes of kind 5.
    for (int kind : {1, 2, 4, 5, 6, 14, 15, 16, 17}) w.Add(kind, 0, 1, 2, std::vector<float>{1, 2, 3, 4, 5});
    const auto seed = Packed(w);
    for (int round = 0; round < 3000; ++round) {
        auto b = seed;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 3) {
                case 0: b[rng() % b.size()] = static_cast<std::uint8_t>(rng()); break;
                // Only shortens or keeps the buffer, down to no bytes at all.
                case 1: b.resize(rng() % (b.size() + 1)); break;
                default: b.insert(b.begin() + static_cast<long>(rng() % (b.size() + 1)), static_cast<std::uint8_t>(rng()));
            }
            // An empty buffer ends the edits, since the next one could take a remainder by a size
            // of 0.
            if (b.empty()) break;
        }
        // There is no expectation to check: the fuzz entry aborts the process when an accepted
        // file does not read back with the same number of records.
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
}

// The lenient read keeps what precedes a cut and ignores what follows the
// records, so that a part with a dimension section (as PartDowngrade writes
// it) or a cut part still gives its records.
TEST(CamPartFileTest, RecordsAreReadUpToTheCutAndPastNothing) {
    CamPartWriter w;
    w.Add(kLine, 0x40, 1, 2, std::vector<float>{3, 4, 0, 0});
    w.Add(kArc, 0, 5, 6, std::vector<float>{1, 0, 1, 0, 0});
    const auto good = Packed(w);
    auto withDims = good;
    // Overwrites the zero end word, the last two bytes, so that it reads as a count of 1 with 30
    // bytes behind it.
    PutU16(withDims, withDims.size() - 2, 1);  // a dimension count, then its record
    for (int i = 0; i < 30; ++i) withDims.push_back(static_cast<std::uint8_t>(i));
    auto unknown = good;
    unknown[80 + 33] = 19;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        RecordsEnd end;
        std::size_t records;
    };
    // Whole depends on the announced records alone, so a missing end word still counts as whole.
    // The cut at 133 bytes lies 20 bytes into the second record and leaves the first one.
    const Case cases[] = {
        {"whole", good, RecordsEnd::Whole, 2},
        {"dimension section", withDims, RecordsEnd::Whole, 2},
        {"no end word", std::vector<std::uint8_t>(good.begin(), good.end() - 2), RecordsEnd::Whole, 2},
        {"cut in the second record", std::vector<std::uint8_t>(good.begin(), good.begin() + 80 + 33 + 20),
         RecordsEnd::Cut, 1},
        {"cut in the first head", std::vector<std::uint8_t>(good.begin(), good.begin() + 85), RecordsEnd::Cut, 0},
        {"unknown kind", unknown, RecordsEnd::UnknownKind, 1},
        {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 79), RecordsEnd::ShortHeader, 0},
    };
    for (const Case& c : cases) {
        CamPartFile f;
        std::string err;
        EXPECT_EQ(ReadCamPartRecords(c.bytes, f, &err), c.end) << c.what;
        EXPECT_EQ(f.records.size(), c.records) << c.what;
        // The error text must be set exactly when the end is not Whole.
        EXPECT_EQ(err.empty(), c.end == RecordsEnd::Whole) << c.what << ": " << err;
        if (!f.records.empty()) {
            EXPECT_EQ(f.records[0].attr, 0x40) << c.what;
            EXPECT_EQ(f.records[0].values[1], 4.0f) << c.what;
        }
    }
    // A count far beyond the bytes reserves nothing for it and reads what is there.
    auto huge = good;
    // After the two real records the two end bytes are too few for a third head, so the read ends
    // as Cut with both records kept.
    PutU16(huge, 74, 65535);
    CamPartFile f;
    EXPECT_EQ(ReadCamPartRecords(huge, f), RecordsEnd::Cut);
    EXPECT_EQ(f.records.size(), 2u);
}
