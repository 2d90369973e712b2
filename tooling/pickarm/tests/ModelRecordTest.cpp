// The unloader model (ownership, deep copies, selectors) and its binary
// record against bytes encoded on the test side.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tooling/pickarm/TkUnloader.h"
#include "tooling/pickarm/tests/RecordBytes.h"

namespace {
using namespace pickarm;
using namespace recordtest;

// Link id, PLC code and model type stay at their defaults; the sample's second arm relies on that,
// being encoded with 1 for each.
TkCup MakeCup(int id, int group, float x, float y, float r) {
    TkCup c(id);
    c.SetGroupId(group);
    c.SetCenter(TkPoint(x, y));
    c.SetRadius(r);
    return c;
}

// Arms of three and one cups with every field set to a value of its own.
std::unique_ptr<TkUnloader> SampleUnloader() {
    auto u = std::make_unique<TkUnloader>(7);
    u->SetCutDiv(false);
    u->SetAutoDetect(true);
    u->SetTableLength(1500.5f);
    u->SetTableHeight(800.25f);
    u->SetMaxStroageHeight(300);
    u->SetMinDist(15);
    u->SetMaxDist(40);
    u->SetDist(20);
    // Zero is kept in the record although GetSpeed reports it as 1, so the sample can tell the
    // stored value from the reported one.
    u->SetSpeed(0);
    u->SetXDirection(1.5f);
    u->SetYDirectionOuter(2.5f);
    u->SetYDirectionCenter(3.5f);
    u->SetYDirectionInner(4.5f);
    u->SetXDirectionM383(5.5f);
    u->SetYDirectionM383(6.5f);
    u->SetXDirectionM384(7.5f);
    u->SetYDirectionM384(8.5f);
    u->SetMovedSpeed(3);
    TkArm a1(11);
    a1.SetLength(600);
    a1.SetWidth(10);
    for (int i = 0; i < 3; ++i) {
        // Cups 20 to 22 sit at x 0, 50 and 100 with link ids 2 to 4 and PLC codes 7 to 9. Only the
        // last is in group 4 and only the middle one has the other model.
        TkCup c = MakeCup(20 + i, i == 2 ? 4 : 0, 50.0f * i, 5, 12);
        c.SetLinkId(i + 2);
        c.SetPlcCode(i + 7);
        c.SetModelType(i == 1 ? TkCupModel0 : TkCupModel1);
        a1.AddCup(c);
    }
    TkArm a2(12);
    a2.SetLength(400);
    a2.SetWidth(6);
    a2.AddCup(MakeCup(30, 0, 25, 3, 8));
    u->AddArm(a1);
    u->AddArm(a2);
    return u;
}

// Must match SampleUnloader value for value. A cup lists group, link, model, PLC code, radius, x
// and y; the ids of arms and cups do not appear, which is why Load numbers them itself.
Unloader SampleEncoding() {
    Unloader e;
    e.cut = false;
    e.autoDetect = true;
    const float table[6] = {1500.5f, 800.25f, 300, 15, 40, 20};
    std::copy(table, table + 6, e.table);
    e.speed = 0;  // stored as it is
    e.arms = {{600, 10, {{0, 2, 1, 7, 12, 0, 5}, {0, 3, 0, 8, 12, 50, 5}, {4, 4, 1, 9, 12, 100, 5}}},
              {400, 6, {{0, 1, 1, 1, 8, 25, 3}}}};
    const float offsets[8] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f};
    std::copy(offsets, offsets + 8, e.offsets);
    e.moved = 3;
    return e;
}

TEST(UnloaderModelTest, DefaultsSelectorsAndOwnership) {
    const TkCup c(3);
    EXPECT_EQ(c.GetGroupId(), 0);
    EXPECT_EQ(c.GetLinkId(), 1);
    EXPECT_EQ(c.GetPlcCode(), 1);
    EXPECT_EQ(c.GetModelType(), TkCupModel1);
    EXPECT_EQ(c.GetShape().GetRadius(), 1.0f);
    EXPECT_TRUE(c.GetShape().GetCenter() == TkPoint(0, 0));

    TkArm arm(1);
    TkCup twice(5);
    arm.AddCup(twice);
    // AddCup stores a copy, so adding one cup twice gives two objects that share id 5, each
    // pointing back to the arm.
    arm.AddCup(twice);
    ASSERT_EQ(arm.GetNumberOfCups(), 2);
    TkCup* first = *arm.GetCupsBegin();
    TkCup* second = *std::next(arm.GetCupsBegin());
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetArm(), &arm);
    EXPECT_EQ(second->GetArm(), &arm);
    EXPECT_EQ(*arm.GetCupWithId(5), first) << "the first of two cups with one id";
    EXPECT_EQ(arm.GetCupWithId(6), arm.GetCupsEnd());
    arm.DeleteCup(arm.GetCupsBegin());
    EXPECT_EQ(arm.GetNumberOfCups(), 1);
    // Deleting at the end iterator and attaching a null cup both leave the arm unchanged.
    arm.DeleteCup(arm.GetCupsEnd());
    EXPECT_EQ(arm.GetNumberOfCups(), 1);
    arm.AddAndAttachCup(nullptr);
    EXPECT_EQ(arm.GetNumberOfCups(), 1);

    TkUnloader u;
    u.SetSpeed(0);
    EXPECT_EQ(u.GetSpeed(), 1);
    u.SetYDirectionOuter(1);
    u.SetYDirectionCenter(2);
    u.SetYDirectionInner(3);
    u.SetYDirectionM383(4);
    u.SetYDirectionM384(5);
    u.SetXDirection(6);
    u.SetXDirectionM383(7);
    u.SetXDirectionM384(8);
    // With a second argument of 0 the first one chooses: 0 outer, 2 centre, 1 inner. A second
    // argument of 1 takes the M383 value and 5 the M384 value, whatever the first is.
    EXPECT_EQ(u.GetYDirection(0, 0), 1);
    EXPECT_EQ(u.GetYDirection(2, 0), 2);
    EXPECT_EQ(u.GetYDirection(1, 0), 3);
    EXPECT_EQ(u.GetYDirection(2, 1), 4);
    EXPECT_EQ(u.GetYDirection(1, 5), 5);
    EXPECT_EQ(u.GetXDirection(0), 6);
    EXPECT_EQ(u.GetXDirection(1), 7);
    EXPECT_EQ(u.GetXDirection(2), 8);
    // A selector outside 1 and 2 falls back to the plain x offset.
    EXPECT_EQ(u.GetXDirection(3), 6);
}

TEST(UnloaderModelTest, CopiesAreDeepAndSelfAssignmentKeepsArms) {
    auto u = SampleUnloader();
    TkUnloader copy(*u);
    ASSERT_EQ(copy.GetNumberOfArms(), 2);
    TkArm* copiedArm = *copy.GetArmsBegin();
    EXPECT_NE(copiedArm, *u->GetArmsBegin());
    (*copiedArm->GetCupsBegin())->SetRadius(99);
    // Radius 99 was set in the copy; the source still has 12, so the cups were copied and not
    // shared.
    EXPECT_EQ((*(*u->GetArmsBegin())->GetCupsBegin())->GetShape().GetRadius(), 12.0f);
    // The back pointer must name the copied arm; one left on the source's arm would dangle once
    // the source is gone.
    EXPECT_EQ((*copiedArm->GetCupsBegin())->GetArm(), copiedArm);

    TkUnloader& same = *u;
    *u = same;
    // An assignment that emptied its target before copying would lose both arms here.
    EXPECT_EQ(u->GetNumberOfArms(), 2);
    EXPECT_EQ((*u->GetArmsBegin())->GetNumberOfCups(), 3);

    // Clone returns a base pointer that the caller must delete; the cast checks that the whole
    // unloader was copied and not just its base.
    std::unique_ptr<TkEntity> clone(u->Clone());
    auto* cu = dynamic_cast<TkUnloader*>(clone.get());
    ASSERT_NE(cu, nullptr);
    EXPECT_EQ(cu->GetId(), 7);
    EXPECT_EQ(cu->GetNumberOfArms(), 2);
    EXPECT_EQ(cu->GetMovedSpeed(), 3);

    TkUnloader other;
    other.AddArm(TkArm(1));
    other = *u;
    EXPECT_EQ(other.GetNumberOfArms(), 2) << "assignment replaces the target's own arms";
}

TEST(UnloaderRecordTest, SaveWritesTheRecordByteForByte) {
    auto u = SampleUnloader();
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(u->Save(f));
    const Bytes got = Contents(f);
    std::fclose(f);
    // 34 bytes up to the arm count, 12 + 3 * 28 = 96 for the first arm, 12 + 28 = 40 for the
    // second and 36 for eight offsets and the moved speed.
    EXPECT_EQ(got.size(), 206u);
    EXPECT_EQ(got, Encode(SampleEncoding()));
}

TEST(UnloaderRecordTest, LoadByVersionRenumbersAndKeepsOldOffsets) {
    const Bytes bytes = Encode(SampleEncoding());
    for (short version : {short(120), short(121)}) {
        SCOPED_TRACE(version);
        // Values set beforehand show what Load replaces and what it leaves: arm 50 must go, while
        // id and side stay. The offsets and moved speed stay only with version 120.
        TkUnloader u(4);
        u.SetXDirection(-1);
        u.SetYDirectionM384(-2);
        u.SetMovedSpeed(9);
        u.IsLeftUnloader(true);
        u.AddArm(TkArm(50));
        std::FILE* f = StreamOf(bytes);
        ASSERT_TRUE(u.Load(f, version));
        // Version 120 stops after the arms at 34 + 96 + 40 = 170 bytes, although more follow;
        // version 121 reads the last 36 too.
        EXPECT_EQ(std::ftell(f), version == 120 ? 170 : 206);
        std::fclose(f);
        EXPECT_FALSE(u.IsCutDiv());
        EXPECT_EQ(u.GetTableHeight(), 800.25f);
        EXPECT_EQ(u.GetSpeed(), 1);
        EXPECT_EQ(u.GetStoredSpeed(), 0);
        EXPECT_TRUE(u.IsLeftUnloader()) << "the side is not in the record";
        EXPECT_EQ(u.GetId(), 4);
        ASSERT_EQ(u.GetNumberOfArms(), 2);
        int armId = 1;
        for (auto a = u.GetArmsBegin(); a != u.GetArmsEnd(); ++a, ++armId) {
            // Ids count from 1 in record order, for arms and again within each arm, not the 11, 12
            // and 20 to 22 of the sample.
            EXPECT_EQ((*a)->GetId(), armId);
            int cupId = 1;
            for (auto c = (*a)->GetCupsBegin(); c != (*a)->GetCupsEnd(); ++c, ++cupId) {
                EXPECT_EQ((*c)->GetId(), cupId);
                EXPECT_EQ((*c)->GetArm(), *a);
            }
        }
        const TkCup& third = **std::next((*u.GetArmsBegin())->GetCupsBegin(), 2);
        EXPECT_EQ(third.GetGroupId(), 4);
        EXPECT_EQ(third.GetPlcCode(), 9);
        EXPECT_EQ(third.GetShape().GetCenter().x, 100);
        if (version == 120) {
            EXPECT_EQ(u.GetXDirection(), -1);
            EXPECT_EQ(u.GetYDirectionM384(), -2);
            EXPECT_EQ(u.GetMovedSpeed(), 9);
        } else {
            EXPECT_EQ(u.GetXDirection(), 1.5f);
            EXPECT_EQ(u.GetYDirectionM384(), 8.5f);
            EXPECT_EQ(u.GetMovedSpeed(), 3);
        }
    }
}

TEST(UnloaderRecordTest, EmptyAndCutRecords) {
    Unloader none;
    TkUnloader u;
    u.AddArm(TkArm(1));
    std::FILE* f = StreamOf(Encode(none));
    EXPECT_TRUE(u.Load(f, 130));
    std::fclose(f);
    // Loading a record without arms still removes the arm that was there.
    EXPECT_FALSE(u.HasArm());

    // Cut anywhere: false, with the fields before the cut read.
    const Bytes full = Encode(SampleEncoding());
    // Stops one byte short of the full record, the only length that would load.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        TkUnloader part;
        std::FILE* g = StreamOf(Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(part.Load(g, 121)) << "cut at " << cut;
        std::fclose(g);
        // Two flag bytes, the table length and the table height make 10 bytes.
        if (cut >= 10) { EXPECT_EQ(part.GetTableHeight(), 800.25f) << "cut at " << cut; }
        // The sum is 170, the end of the second arm; later cuts fall in the offsets or the moved
        // speed and cost no arm.
        if (cut >= 34 + 12 + 3 * 28 + 40) { EXPECT_EQ(part.GetNumberOfArms(), 2) << "cut at " << cut; }
    }

    // An arm record cut inside its second cup keeps the first.
    Bytes arm;
    F32(arm, 600);
    F32(arm, 10);
    I32(arm, 2);
    const Bytes oneCup = Encode(SampleEncoding());
    // The first cup starts at 34 + 12 = 46. One cup of 28 bytes and 10 bytes of the next are
    // taken, while the count above promises two.
    arm.insert(arm.end(), oneCup.begin() + 46, oneCup.begin() + 46 + 28 + 10);
    TkArm a(1);
    std::FILE* h = StreamOf(arm);
    EXPECT_FALSE(a.Load(h));
    std::fclose(h);
    EXPECT_EQ(a.GetNumberOfCups(), 1);
    EXPECT_EQ(a.GetLength(), 600);

    // A stream that takes no writes.
    std::FILE* ro = std::fopen("/proc/self/cmdline", "r");
    // The path needs Linux's proc file system. The stream is open for reading only, so writes fail
    // and Save has to report it.
    ASSERT_NE(ro, nullptr);
    EXPECT_FALSE(SampleUnloader()->Save(ro));
    std::fclose(ro);
}

}  // namespace
