// The checker block of a model image: bytes of versions 1 and 2 built by
// hand, round trips with both work queues, hostile blocks refused without
// touching the checker, and the cut-out state moves.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"

namespace {

using checktest::CheckTest;

// Expected blocks are built here byte by byte, low byte first and without padding, so a comparison
// fails when SaveState changes a field's width, order or place.
struct Bytes {
    std::string b;
    void I16(int v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    }
    void I32(std::int32_t v) {
        // The cast to unsigned keeps the shifts well defined for negative values; -1 becomes four
        // FF bytes.
        for (int i = 0; i < 4; ++i) b += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    void F64(double d) {
        std::uint64_t u;
        // memcpy takes the bit pattern of the double, so the block is compared exactly and not
        // through rounded text.
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i) b += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
};

class CheckerStateTest : public CheckTest {
protected:
    void SetUp() override {
        CheckTest::SetUp();
        db_->Append(2);
        db_->Flush(2);
        db_->Append(2);
        db_->Flush(2);
        // Prepare and the queue rows name figure 2 and element 1. LoadState refuses ids beyond
        // their tables, so the records must exist before any block is loaded.
        Line(Point3d(0, 0, 0), Point3d(1, 0, 0));
        checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, "");
        // SaveState returns 0 and writes nothing unless an id map is open.
        db_->BeginIdMap();
    }
    // The file position after SaveState gives the block's length. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::string Save(int version) {
        std::FILE* f = std::tmpfile();
        EXPECT_EQ(checker_->SaveState(f, version), 1);
        std::fflush(f);
        std::string out(static_cast<std::size_t>(std::ftell(f)), '\0');
        // A stream open for update must be repositioned between writing and reading.
        std::rewind(f);
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
        std::fclose(f);
        return out;
    }
    int Load(const std::string& bytes, int version) {
        std::FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        const int r = checker_->LoadState(f, version);
        std::fclose(f);
        return r;
    }
    // Gives the fields values that the tests can find again in the bytes. Both the bend search and
    // the plane are set whatever the stage, so the saved block shows which of them the stage
    // selects.
    void Prepare(int stage) {
        checker_->PartBox().Set(Point3d(0, -1, -2), Point3d(10, 20, 30));
        checker_->SetFlange(1, 2);
        checker_->SetBendFlange(0, 1);
        checker_->SetStage(stage);
        checker_->SetSideState(4);
        checker_->SetBaseCode(1);
        checker_->SetPendingFigure(2);
        const Vector3d dir(0, 0, 1), axis(1, 0, 0);
        const Point3d p(5, 6, 7);
        checker_->BendSearch()->SetTarget(2.5, &dir, &p, &axis);
        const Vector3d n(0, 1, 0), x(1, 0, 0);
        const Point3d o(1, 2, 3);
        checker_->Plane()->SetFrame(&n, &o, &x);
        checker_->Tables()->SetNextChoiceSide(2);
    }
    // The 68 bytes both versions begin with: the box in 0 to 47, four ids from 48, the stage at 64
    // and the side state at 66.
    static Bytes Head(int stage) {
        Bytes b;
        for (double d : {0.0, -1.0, -2.0, 10.0, 20.0, 30.0}) b.F64(d);
        b.I32(1);
        b.I32(2);
        b.I32(0);
        b.I32(1);
        b.I16(stage);
        b.I16(4);
        return b;
    }
};

TEST_F(CheckerStateTest, BlocksOfBothVersionsByteForByte) {
    Prepare(3);
    Bytes v1 = Head(3);
    // Version 1 goes straight from the head to the pending figure and the two row counts, 76 bytes
    // with empty queues.
    v1.I32(2);
    v1.I16(0);
    v1.I16(0);
    EXPECT_EQ(Save(1), v1.b);

    Bytes v2 = Head(3);
    v2.I16(1);
    v2.F64(2.5);
    // The order differs from the SetTarget arguments: first the point, then the third vector (1,
    // 0, 0), and last the first vector (0, 0, 1).
    for (double d : {5.0, 6.0, 7.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}) v2.F64(d);
    v2.I16(2);
    v2.I32(2);
    v2.I16(0);
    v2.I16(0);
    EXPECT_EQ(Save(2), v2.b);
    // 68 for the head, 2 for the base code, 80 for ten doubles and 2 for the choice side make 152;
    // the pending figure and the two counts add 8.
    EXPECT_EQ(v2.b.size(), 152u + 8u);

    // From stage 6 on: eight zero bytes and the plane.
    Prepare(7);
    Bytes v3 = Head(7);
    v3.I16(1);
    v3.F64(0.0);
    for (double d : {1.0, 2.0, 3.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0}) v3.F64(d);
    v3.I16(2);
    v3.I32(2);
    v3.I16(0);
    v3.I16(0);
    EXPECT_EQ(Save(2), v3.b);

    // Without an id map nothing is written.
    db_->EndIdMap();
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(checker_->SaveState(f, 2), 0);
    std::fclose(f);
}

TEST_F(CheckerStateTest, QueuesRoundTripAndLoadIntoTheirRows) {
    Prepare(3);
    // Column 1 tags the rows 7, 8 and 9 so that each can be recognised after the load. Column 5
    // holds an element id, here element 1.
    std::int32_t a1[10] = {0, 7, 1, 1, 2, 1, 0, 0, 0, 0};
    std::int32_t a2[10] = {0, 8, 1, 2, 0, 0, 1, 0, 0, 0};
    std::int32_t b1[10] = {0, 9, 0, 0, 0, 0, 0, 0, 0, 1};
    checker_->PushQueue(a1, 0);
    checker_->PushQueue(b1, 1);
    checker_->PushQueue(a2, 0);
    const std::string saved = Save(2);
    EXPECT_EQ(saved.size(), 160u + 3 * 40u);
    // The rows are written from the top down with their ordinals.
    std::int32_t first[10];
    // The first queue row follows the 160 fixed bytes. It is a2, the last one pushed on queue 0.
    std::memcpy(first, saved.data() + 160, 40);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 8);

    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, "");
    ASSERT_EQ(Load(saved, 2), 1);
    EXPECT_EQ(checker_->Stage(), 3);
    EXPECT_EQ(checker_->SideState(), 4);
    EXPECT_EQ(checker_->BaseCode(), 1);
    // The block does not carry this state: a new checker starts at 2, and a successful load leaves
    // it at 4.
    EXPECT_EQ(checker_->CutOutState(), 4);
    EXPECT_EQ(checker_->PendingFigure(), 2);
    EXPECT_EQ(checker_->FigureId(), 2);
    EXPECT_EQ(checker_->Tables()->NextChoiceSide(), 2);
    EXPECT_NEAR(checker_->BendSearch()->Distance(), 2.5, 1e-12);
    EXPECT_TRUE(*checker_->BendSearch()->Origin() == Point3d(5, 6, 7));
    EXPECT_EQ(checker_->PartBox().maxZ, 30.0);
    // n_A = 2, n_B = 1: stack A in rows 4 and 3, stack B in row 2.
    EXPECT_EQ(checker_->StackTop(0), 4);
    EXPECT_EQ(checker_->StackTop(1), 2);
    std::int32_t out[10];
    EXPECT_EQ(checker_->PopQueue(out, 0), 4);
    EXPECT_EQ(out[1], 8);
    // After the load column 0 no longer holds the ordinal but the next row down the same stack,
    // which the next pop returns.
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(checker_->PopQueue(out, 0), 3);
    EXPECT_EQ(out[1], 7);
    // An empty queue pops as 0, which is therefore never a row number.
    EXPECT_EQ(checker_->PopQueue(out, 0), 0);
    EXPECT_EQ(checker_->PopQueue(out, 1), 2);
    EXPECT_EQ(out[9], 1);

    // Version 1: no plane data; stage and side state still read.
    Prepare(2);
    // The pops above emptied both queues, so this block has two zero counts and both tops load as
    // 0.
    const std::string old = Save(1);
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, "");
    ASSERT_EQ(Load(old, 1), 1);
    EXPECT_EQ(checker_->Stage(), 2);
    EXPECT_EQ(checker_->SideState(), 4);
    EXPECT_EQ(checker_->StackTop(0), 0);
    EXPECT_EQ(checker_->StackTop(1), 0);
}

TEST_F(CheckerStateTest, HostileBlocksLeaveTheCheckerAsItWas) {
    Prepare(3);
    std::int32_t a1[10] = {0, 7, 1, 1, 2, 1, 0, 0, 0, 0};
    checker_->PushQueue(a1, 0);
    // One row makes this block 200 bytes long. The offsets in the cases below count from its start
    // and hold for version 2 only.
    const std::string good = Save(2);
    auto with16 = [&](std::size_t at, int v) {
        std::string s = good;
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
        return s;
    };
    auto with32 = [&](std::size_t at, std::int32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return s;
    };
    struct Case {
        const char* what;
        std::string block;
    } cases[] = {
        {"stage 12", with16(64, 12)},
        {"negative stage", with16(64, -1)},
        {"side state 6", with16(66, 6)},
        {"flange beyond its table", with32(48, 5)},
        {"figure beyond its table", with32(52, 99)},
        {"pending figure beyond", with32(152, 50)},
        {"negative row count", with16(156, -1)},
        {"more rows than the file holds", with16(156, 5)},
        {"an element id beyond its table", with32(160 + 20, 9)},
        {"short block", good.substr(0, 100)},
        {"no rows", good.substr(0, 170)},
    };
    checker_ = std::make_unique<PartChecker>(model_.get(), &sink_, "");
    // Stage 9 and side state 1 differ from the 3 and 4 in the block, so a load that stored fields
    // before refusing would show.
    checker_->SetStage(9);
    checker_->SetSideState(1);
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.block, 2), 0) << c.what;
        EXPECT_EQ(checker_->Stage(), 9) << c.what;
        EXPECT_EQ(checker_->SideState(), 1) << c.what;
        EXPECT_EQ(checker_->CutOutState(), 2) << c.what;
        EXPECT_EQ(checker_->StackTop(0), 0) << c.what;
    }
    // Random damage: refused or loaded, never half-read or out of range.
    std::mt19937 rng(20261215u);
    // The fixed seed repeats the same 300 blocks on every run. Each gets one to four random bytes,
    // and about a quarter are also cut short, possibly to nothing.
    for (int i = 0; i < 300; ++i) {
        std::string s = good;
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < n; ++k) s[rng() % s.size()] = static_cast<char>(rng() & 0xFF);
        if (rng() % 4 == 0) s.resize(rng() % s.size());
        // An earlier block may have loaded and changed the stage; the check after a refusal needs
        // 9 again.
        checker_->SetStage(9);
        if (Load(s, 2)) {
            EXPECT_GE(checker_->Stage(), 0);
            EXPECT_LE(checker_->Stage(), 11);
            EXPECT_LE(checker_->SideState(), 5);
        } else {
            EXPECT_EQ(checker_->Stage(), 9);
        }
    }
}

TEST_F(CheckerStateTest, NewCheckerAndCutOutStates) {
    EXPECT_EQ(checker_->Stage(), 0);
    EXPECT_EQ(checker_->CutOutState(), 2);
    EXPECT_EQ(checker_->NeutralAxisFactor(), 0.44);
    // The interpreter tests read this same slot as a class's member count, so the five classes
    // start empty.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(checker_->Member(k, 1, 0), 0);
    checker_->SetBendDefaults(0.33, 1);
    EXPECT_EQ(checker_->NeutralAxisFactor(), 0.33);
    EXPECT_EQ(checker_->ConsiderBendTables(), 1);
    // Before any run, event 6 sets the option and keeps state 2, while event 0 clears both.
    checker_->OnEvent(6);
    EXPECT_EQ(checker_->CutOutState(), 2);
    EXPECT_EQ(checker_->CutOutsWithoutThickness(), 1);
    checker_->OnEvent(0);
    EXPECT_EQ(checker_->CutOutState(), 0);
    EXPECT_EQ(checker_->CutOutsWithoutThickness(), 0);
    // After a run: state 0 becomes a pass due with either option.
    checker_->SetStage(11);
    checker_->OnEvent(2);
    EXPECT_EQ(checker_->CutOutState(), 4);
    checker_->OnEvent(6);
    EXPECT_EQ(checker_->CutOutState(), 4);
    EXPECT_EQ(checker_->CutOutsWithoutThickness(), 1);
}

}  // namespace
