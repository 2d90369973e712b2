// The record block stores: handles, the free list, ring unlinking and
// copies, reference counts, the inert state and failed allocations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

// Tests block stores whose handles are byte offsets: records are added, linked by handle into
// rings, and then checked after frees, copies and failed allocations. Seg makes a record, Ring
// writes the neighbour links, and Walk follows them from a start handle while checking that both
// directions agree. A record's links are set before it is freed, because Free goes through its
// neighbours. The last test also swaps in its own global segment store, which the pattern records
// refer to, and puts the old pointer back at the end.
LoopSeg Seg(double x, double y) {
    LoopSeg s;
    s.SetPoint(Point2d(x, y));
    return s;
}

// Links the records into one ring in the given order.
void Ring(LOOP_SEG_STORE& s, const std::vector<StoreHandle>& hs) {
    for (std::size_t i = 0; i < hs.size(); ++i) {
        // The record is edited as a local copy, so the new links reach the store only through the
        // Put below.
        LoopSeg r = s.Get(hs[i]);
        r.SetNext(hs[(i + 1) % hs.size()]);
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping: with three
        // records and i = 0 it gives (0 + 3 - 1) % 3 = 2. A single handle ends up linked to itself
        // both ways.
        r.SetPrevious(hs[(i + hs.size() - 1) % hs.size()]);
        s.Put(hs[i], r);
    }
}

std::vector<Point2d> Walk(LOOP_SEG_STORE& s, StoreHandle h) {
    std::vector<Point2d> out;
    StoreHandle c = h;
    // The test comes after the body because c starts equal to h, and a ring of one must still be
    // visited once. The cap of 1000 ends the walk if broken links never lead back to h.
    do {
        const LoopSeg r = s.Get(c);
        out.push_back(r.Point());
        EXPECT_EQ(s.Get(r.Next()).Previous(), c) << "links agree both ways";
        c = r.Next();
    } while (c != h && out.size() < 1000);
    return out;
}

TEST(BlockStoreTest, OffsetsAndTruncation) {
    BlockStore b(40);
    StoreHandle h = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(b.AddBlock(&h), 0);
        EXPECT_EQ(h, i * 40);
    }
    std::uint32_t size = 0;
    b.Size(&size);
    EXPECT_EQ(size, 120u);
    EXPECT_EQ(b.Truncate(121), 3);
    EXPECT_EQ(b.BlockCount(), 3u);
    // The refused Truncate above leaves its error code set, so it is cleared before the store is
    // used again.
    b.ResetError();
    // 70 / 40 leaves one whole record. Bytes 40 to 69 belong to the second record, which is
    // dropped together with the third.
    EXPECT_EQ(b.Truncate(70), 0);
    EXPECT_EQ(b.BlockCount(), 1u) << "the partly covered record goes";
    EXPECT_EQ(b.Truncate(0), 0);
    ASSERT_EQ(b.AddBlock(&h), 0);
    EXPECT_EQ(h, 0);
    // Any offset inside a record addresses it.
    const char rec[40] = "record zero";
    char back[40] = {};
    b.Write(0, rec);
    b.Read(39, back);
    EXPECT_STREQ(back, "record zero");
}

TEST(LoopSegStoreTest, HandlesFreeListAndUse) {
    LOOP_SEG_STORE s;
    const StoreHandle a = s.Add(Seg(1, 0));
    const StoreHandle b = s.Add(Seg(2, 0));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, static_cast<StoreHandle>(sizeof(LoopSeg)));
    // Free relinks the neighbours of a record, so a first has to be a ring of one.
    Ring(s, {a});
    s.Free(a);
    EXPECT_EQ(s.Used(), 1u);
    EXPECT_EQ(s.Get(a).Type(), 0);
    EXPECT_EQ(s.Add(Seg(3, 0)), a) << "the freed record is reused first";
    EXPECT_EQ(s.Used(), 2u);
    // NoHandle reads as the default record, never as record 0.
    EXPECT_EQ(s.Get(NoHandle).Point().x(), 0.0);
    EXPECT_EQ(s.Get(a).Point().x(), 3.0);
}

TEST(LoopSegStoreTest, FreeRelinksTheRing) {
    LOOP_SEG_STORE s;
    const StoreHandle a = s.Add(Seg(0, 0)), b = s.Add(Seg(1, 0)), c = s.Add(Seg(2, 0));
    Ring(s, {a, b, c});
    s.Free(b);
    EXPECT_EQ(Walk(s, a).size(), 2u);
    s.Free(c);
    EXPECT_EQ(s.Get(a).Next(), a);
    EXPECT_EQ(s.Get(a).Previous(), a) << "a ring of two leaves a ring of one";
    s.Free(a);
    EXPECT_EQ(s.Used(), 0u);
}

TEST(LoopSegStoreTest, CopyRingAndFreeRing) {
    LOOP_SEG_STORE s;
    const StoreHandle one = s.Add(Seg(5, 5));
    Ring(s, {one});
    const StoreHandle copy1 = s.CopyRing(one);
    EXPECT_NE(copy1, one);
    EXPECT_EQ(s.Get(copy1).Next(), copy1);
    EXPECT_EQ(s.Get(copy1).Previous(), copy1);
    std::vector<StoreHandle> hs;
    for (int i = 0; i < 6; ++i) hs.push_back(s.Add(Seg(i, i * i)));
    Ring(s, hs);
    const StoreHandle copy = s.CopyRing(hs[0]);
    const auto a = Walk(s, hs[0]), b = Walk(s, copy);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]);
    // Two rings of one and two rings of six: 1 + 1 + 6 + 6 = 14.
    EXPECT_EQ(s.Used(), 14u);
    // Any member can stand for its ring, so the fourth record frees all six.
    s.FreeRing(hs[3]);
    s.FreeRing(copy);
    s.FreeRing(one);
    s.FreeRing(copy1);
    EXPECT_EQ(s.Used(), 0u);
}

TEST(LoopSegStoreTest, ClearOnlyWhenRecordsAreInUse) {
    LOOP_SEG_STORE s;
    const StoreHandle a = s.Add(Seg(0, 0));
    Ring(s, {a});
    s.Free(a);
    s.Clear();  // nothing in use: the freed record stays on the free list
    std::uint32_t size = 0;
    s.Size(&size);
    EXPECT_EQ(size, sizeof(LoopSeg));
    // This Add takes the freed record back, so one record is in use and the next Clear drops the
    // blocks. Handles then start at 0 again.
    s.Add(Seg(1, 1));
    s.Clear();
    s.Size(&size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(s.Add(Seg(2, 2)), 0);
}

// A failed allocation used to come back as the valid handle 0 (issue 5).
TEST(LoopSegStoreTest, FailuresAreNeverHandleZero) {
    LOOP_SEG_STORE s;
    s.LimitRecords(2);
    EXPECT_EQ(s.Add(Seg(0, 0)), 0);
    EXPECT_NE(s.Add(Seg(1, 0)), NoHandle);
    EXPECT_EQ(s.Add(Seg(2, 0)), NoHandle);
    EXPECT_EQ(s.Error(), BlockStore::AllocationFailed);
    EXPECT_EQ(s.Used(), 2u);
    // Handle 0 is valid here, but the error from the third Add is still set, so the copy is
    // refused too.
    EXPECT_EQ(s.CopyRing(0), NoHandle);

    LOOP_SEG_STORE t;
    t.Add(Seg(0, 0));
    EXPECT_EQ(t.Truncate(1000), 3);
    // The record store only learns of the code through its own operations;
    // once learnt, it stays inert.
    LOOP_SEG_STORE u;
    u.Add(Seg(0, 0));
    u.Add(Seg(1, 0));
    u.LimitRecords(2);
    EXPECT_EQ(u.Add(Seg(2, 0)), NoHandle);
    EXPECT_EQ(u.Get(0).Point().x(), 0.0);
    EXPECT_EQ(u.Get(0).Type(), 5) << "an inert store reads default records";
    u.Clear();
    EXPECT_EQ(u.Used(), 2u) << "Clear acts only while there is no error";
}

TEST(LoopSegStoreTest, Dumps) {
    // Both dumps below append to one file, so text left from an earlier run would spoil the
    // comparison.
    std::filesystem::remove(DebugFilePath());
    LOOP_SEG_STORE s;
    s.Dump();
    const StoreHandle a = s.Add(Seg(1.5, 2)), b = s.Add(Seg(3, 4));
    Ring(s, {a, b});
    s.DumpRing(a);
    std::ifstream in(DebugFilePath());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string n = std::to_string(sizeof(LoopSeg));
    // In a ring of two the next and the previous record are the same one, so n equals p on both
    // lines.
    EXPECT_EQ(text, "****LOOP_SEG_STORE___BEGIN****\nSize=0\n****LOOP_SEG_STORE___END****\nSegRing\nc=0 n=" + n +
                        " p=" + n + "\nc=" + n + " n=0 p=0\n");
}

TEST(PatRingStoreTest, ReferenceCountsAndRings) {
    LOOP_SEG_STORE* saved = GlobalLoopSegStore;
    ASSERT_EQ(CreateLoopSegStore(), 1);
    PatRingStore s;
    // A loop record shared by two links.
    const StoreHandle seg = GlobalLoopSegStore->Add(Seg(0, 0));
    Ring(*GlobalLoopSegStore, {seg});
    PatRecord loop;
    loop.SetLoop(0, seg, 1, 1);
    // Add does not count references, so the number of links that will point at the loop is set by
    // hand.
    loop.SetUseCount(2);
    const StoreHandle d = s.Add(loop);
    // The handle of l2 does not exist yet, so l1 starts without neighbours and the Put below
    // closes the ring.
    const StoreHandle l1 = s.Add(PatRecord(d, NoHandle, NoHandle));
    const StoreHandle l2 = s.Add(PatRecord(d, l1, l1));
    s.Put(l1, PatRecord(d, l2, l2));
    EXPECT_EQ(s.Used(), 3u);

    // A deep copy frees completely, however its source was shared.
    const StoreHandle copy = s.CopyRing(l1);
    EXPECT_EQ(s.Used(), 7u) << "two links, each with its own copy of the shared loop";
    // One shared original plus one segment for each of the two copied loops.
    EXPECT_EQ(GlobalLoopSegStore->Used(), 3u);
    s.FreeRing(copy);
    EXPECT_EQ(s.Used(), 3u);
    EXPECT_EQ(GlobalLoopSegStore->Used(), 1u);

    // Removing a link takes one reference from its loop record: 2 becomes 1 and the loop stays.
    // The second Remove reaches 0 and takes the loop with it.
    s.Remove(l2);
    EXPECT_EQ(s.Get(d).UseCount(), 1);
    EXPECT_EQ(s.Get(l1).Next(), l1) << "the other link is a ring of one";
    s.Remove(l1);
    EXPECT_EQ(s.Used(), 0u);
    EXPECT_EQ(GlobalLoopSegStore->Used(), 0u) << "the last reference frees the loop's segments";
    s.Clear();
    // Starts at 1 so that the 0 expected below must have been written by Size.
    std::uint32_t size = 1;
    s.Size(&size);
    EXPECT_EQ(size, 0u) << "PatRingStore::Clear always drops every block";
    // The call takes no argument, so it has to run while the global still points at the store of
    // this test.
    DestroyLoopSegStore();
    GlobalLoopSegStore = saved;
}

}  // namespace
