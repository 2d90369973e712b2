// Record block stores and journalled stores: block addressing and growth,
// failures that leave the store intact, the trailer states and deleted
// chains through a scripted sequence, the sink's refusal, and the journal.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/JournalledStore.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"

namespace {

using modeltest::Capture;

// Byte i of record n is n * 31 + i modulo 256, so neighbouring records differ in every byte and a
// record read from the wrong place shows up. Record 1 starts at 31, record 9 at 279 - 256 = 23.
std::vector<std::uint8_t> Pattern(std::uint32_t n, std::uint32_t size) {
    std::vector<std::uint8_t> v(size);
    for (std::uint32_t i = 0; i < size; ++i) v[i] = static_cast<std::uint8_t>(n * 31 + i);
    return v;
}

TEST(BaseStorTest, RecordsFillBlocksOfAtMost65535BytesAndKeepTheirBytes) {
    BaseStor s(52);
    // 65535 / 52 gives 1260 whole records, and 1260 * 52 = 65520 bytes; the rest of a block stays
    // unused, as a record does not cross blocks.
    EXPECT_EQ(s.RecordsPerBlock(), 1260u);
    for (std::uint32_t n = 1; n <= 1260; ++n) ASSERT_EQ(s.AddRecord(), n);
    EXPECT_EQ(s.LastBlock(), 0);
    // The record that fills a block leaves it at exactly its full size.
    EXPECT_EQ(s.BlockCapacity(0), 65520u);
    ASSERT_EQ(s.AddRecord(), 1261u);
    EXPECT_EQ(s.LastBlock(), 1);
    EXPECT_EQ(s.BlockBytes(1), 52u);
    for (std::uint32_t n = 1; n <= 1261; ++n) ASSERT_EQ(s.WriteAt(n, Pattern(n, 52).data()), 0);
    std::vector<std::uint8_t> got(52);
    for (std::uint32_t n : {1u, 1259u, 1260u, 1261u}) {
        ASSERT_EQ(s.ReadAt(n, got.data()), 0);
        EXPECT_EQ(got, Pattern(n, 52)) << n;
    }
}

TEST(BaseStorTest, EleventhBlockGrowsTheBlockTableAndKeepsEarlierBlocks) {
    BaseStor s(6553);  // ten records per block
    for (std::uint32_t n = 1; n <= 100; ++n) {
        ASSERT_EQ(s.AddRecord(), n);
        ASSERT_EQ(s.WriteAt(n, Pattern(n, 6553).data()), 0);
    }
    EXPECT_EQ(s.LastBlock(), 9);
    EXPECT_EQ(s.BlockTableSize(), 10u);
    // A hundred records fill the ten blocks the table first has room for. Record 101 needs block
    // 10, so the table grows by ten entries to 20.
    ASSERT_EQ(s.WriteAt(0, Pattern(101, 6553).data()), 0);  // n outside appends
    EXPECT_EQ(s.LastBlock(), 10);
    EXPECT_EQ(s.BlockTableSize(), 20u);
    std::vector<std::uint8_t> got(6553);
    for (std::uint32_t n : {1u, 10u, 11u, 55u, 100u, 101u}) {
        ASSERT_EQ(s.ReadAt(n, got.data()), 0);
        EXPECT_EQ(got, Pattern(n, 6553)) << n;
    }
}

// Every record is found in block (n - 1) / per-block, whatever the record
// size, through Lock and through the copies, while the last block grows and
// moves under records read before.
TEST(BaseStorTest, EveryRecordIsAddressedInItsBlockForAnyRecordSize) {
    for (std::uint32_t size : {1u, 3u, 52u, 4681u, 21845u, 32767u, 32768u, 65535u}) {
        BaseStor s(size);
        const std::uint32_t per = 65535u / size;
        ASSERT_EQ(s.RecordsPerBlock(), per) << size;
        // Three full blocks and two records more reach a fourth block; the cap keeps the test
        // short, and for sizes 1 and 3 it means a single block.
        const std::uint32_t count = std::min<std::uint32_t>(3 * per + 2, 20000);
        std::vector<std::uint8_t> got(size);
        for (std::uint32_t n = 1; n <= count; ++n) {
            ASSERT_EQ(s.AddRecord(), n);
            ASSERT_EQ(s.WriteAt(n, Pattern(n, size).data()), 0);
            // A record of the first block read again while the last grows.
            ASSERT_EQ(s.ReadAt(1, got.data()), 0);
            ASSERT_EQ(got, Pattern(1, size)) << size << " after " << n;
        }
        for (std::uint32_t n = count; n >= 1; n -= std::max<std::uint32_t>(1, count / 97)) {
            const std::uint8_t* r = s.Lock(n);
            ASSERT_NE(r, nullptr) << size << " " << n;
            EXPECT_EQ(s.LockedBlock(), static_cast<std::int32_t>((n - 1) / per)) << size << " " << n;
            EXPECT_EQ(std::memcmp(r, Pattern(n, size).data(), size), 0) << size << " " << n;
            // A copy leaves the lock where it was.
            ASSERT_EQ(s.ReadAt(count + 1 - n, got.data()), 0);
            EXPECT_EQ(got, Pattern(count + 1 - n, size)) << size << " " << n;
            EXPECT_EQ(s.LockedBlock(), static_cast<std::int32_t>((n - 1) / per));
            // n is unsigned, so the loop has to stop before the step passes zero. With 20000
            // records the step is 206 and n ends at 18; subtracting once more would wrap to a huge
            // number that still satisfies n >= 1.
            if (n <= count / 97 + 1) break;
        }
        s.Unlock();
        EXPECT_EQ(s.LockedBlock(), -1);
    }
}

TEST(BaseStorTest, BadArgumentsAndFailedGrowthLeaveTheStoreAsItWas) {
    BaseStor s(16);
    std::uint8_t buf[16] = {1, 2, 3};
    ASSERT_EQ(s.WriteAt(0, buf), 0);
    ASSERT_EQ(s.Count(), 1u);
    EXPECT_EQ(s.ReadAt(0, buf), BaseStor::BadArguments);
    EXPECT_EQ(s.ReadAt(2, buf), BaseStor::BadArguments);
    EXPECT_EQ(s.ReadAt(1, nullptr), BaseStor::BadArguments);
    EXPECT_EQ(s.WriteAt(1, nullptr), BaseStor::NullBuffer);
    EXPECT_EQ(s.CopyRecord(5, 1), BaseStor::BadArguments);

    // The limit makes growth fail on demand. WriteAt and CopyRecord to a missing record count as
    // appends, so they run into it and return NoRecord, not BadArguments.
    s.LimitRecords(1);
    EXPECT_EQ(s.AddRecord(), 0u);
    EXPECT_EQ(s.Count(), 1u);
    EXPECT_EQ(s.WriteAt(7, buf), BaseStor::NoRecord);
    EXPECT_EQ(s.CopyRecord(1, 9), BaseStor::NoRecord);
    std::uint8_t got[16] = {};
    ASSERT_EQ(s.ReadAt(1, got), 0);
    EXPECT_EQ(std::memcmp(got, buf, 16), 0);
}

TEST(BaseStorTest, LockKeepsOneBlockLocked) {
    BaseStor s(6553);
    for (int i = 0; i < 25; ++i) s.AddRecord();
    std::uint8_t* a = s.Lock(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(s.LockedBlock(), 0);
    // Record 21 lies in block (21 - 1) / 10 = 2, and locking it takes over from the lock on block
    // 0, so callers must not count on two locked pointers at once.
    std::uint8_t* b = s.Lock(21);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(s.LockedBlock(), 2);
    EXPECT_EQ(s.Lock(26), nullptr);
    s.Unlock();
    s.Unlock();
    EXPECT_EQ(s.LockedBlock(), -1);
    // Copies across blocks while nothing is locked.
    std::uint8_t v[6553] = {9};
    ASSERT_EQ(s.WriteAt(3, v), 0);
    ASSERT_EQ(s.CopyRecord(3, 24), 0);
    std::uint8_t got[6553] = {};
    ASSERT_EQ(s.ReadAt(24, got), 0);
    EXPECT_EQ(got[0], 9);
}

// --- journalled store -----------------------------------------------------------

constexpr std::int32_t F = JournalledStore::kFresh;
constexpr std::int32_t E = JournalledStore::kChainEnd;

// A state of 0 is a live record with one holder, and a negative one counts further holders. In a
// deleted record the two words link the chain: state names the record deleted after it, link the
// one deleted before it, and E stands where there is none.
struct Trailer {
    std::int32_t id, state, link;
};

std::vector<Trailer> Trailers(JournalledStore& s) {
    std::vector<Trailer> t;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(s.Count()); ++id) {
        Trailer x{id, 0, 0};
        s.TrailerWords(id, &x.state, &x.link);
        t.push_back(x);
    }
    return t;
}

void ExpectTrailers(JournalledStore& s, const std::vector<Trailer>& want, const char* where) {
    const auto got = Trailers(s);
    // ASSERT leaves only this helper, not the calling test, but it keeps the loop from indexing
    // past a shorter list.
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].state, want[i].state) << where << ": record " << want[i].id;
        EXPECT_EQ(got[i].link, want[i].link) << where << ": record " << want[i].id;
    }
}

TEST(JournalledStoreTest, ScriptedSequenceKeepsTrailersAndChains) {
    JournalledStore s(4, nullptr);
    std::uint8_t p[4] = {1, 2, 3, 4};
    std::uint8_t got[4];

    ASSERT_EQ(s.Append(), 1);
    // An appended record has an id but no payload yet; reading it says so until the first Write.
    EXPECT_EQ(s.Read(got, 1), JournalledStore::kFreshRead);
    ASSERT_EQ(s.Write(p, 1), 1);
    EXPECT_EQ(s.Read(got, 1), 1);
    for (int id = 2; id <= 5; ++id) ASSERT_EQ(s.Write(p, 0), id);

    // Journalling off: a deleted record is reused first.
    ASSERT_EQ(s.Delete(5), 5);
    EXPECT_EQ(s.Read(got, 5), -5);
    EXPECT_EQ(s.FreeHead(), 5);
    EXPECT_EQ(s.Write(p, 5), 0) << "writing a deleted record";
    ASSERT_EQ(s.Write(p, 0), 5);
    EXPECT_EQ(s.FreeHead(), 0);

    // A shared record drops one holder per deletion.
    ASSERT_EQ(s.AddRef(2), 2);
    ASSERT_EQ(s.AddRef(2), 2);
    ExpectTrailers(s, {{1, 0, 0}, {2, -2, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, "shared");
    // The first two deletions only take the state from -2 to 0; the third finds a single holder
    // and deletes the record.
    ASSERT_EQ(s.Delete(2), 2);
    ASSERT_EQ(s.Delete(2), 2);
    EXPECT_EQ(s.Read(got, 2), 2);
    ASSERT_EQ(s.Delete(2), 2);
    EXPECT_EQ(s.Read(got, 2), -2);
    EXPECT_EQ(s.Delete(2), 0) << "deleting a deleted record";

    // Journalling on: deletions are held, older free records stay reusable.
    s.EnableJournal(1);
    // Held and free records share one chain, newest first. HeldHead is its start and FreeHead the
    // point from which records may be reused; on enabling, both are record 2, and the next
    // deletion goes in front of it.
    EXPECT_EQ(s.HeldHead(), 2);
    ASSERT_EQ(s.Delete(3), 3);
    ExpectTrailers(s, {{1, 0, 0}, {2, 3, E}, {3, E, 2}, {4, 0, 0}, {5, 0, 0}}, "held deletion");
    EXPECT_EQ(s.HeldHead(), 3);
    EXPECT_EQ(s.FreeHead(), 2);
    ASSERT_EQ(s.Write(p, 0), 2) << "the free head predates the journal";
    // Taking record 2 out of the chain leaves record 3 alone in it, so both its words become E.
    ExpectTrailers(s, {{1, 0, 0}, {2, 0, 0}, {3, E, E}, {4, 0, 0}, {5, 0, 0}}, "reused");
    ASSERT_EQ(s.Write(p, 0), 6) << "a held record is not reused";

    // An update keeps the old payload in a backup held for undo.
    std::uint8_t q[4] = {9, 9, 9, 9};
    // The record keeps its id 1; the old bytes go to a new record 7, which joins the chain in
    // front of 3 as if deleted. It reads as -7 but its bytes are still there.
    ASSERT_EQ(s.Write(q, 1), 1);
    ASSERT_EQ(s.Count(), 7u);
    ExpectTrailers(s, {{1, 0, 0}, {2, 0, 0}, {3, 7, E}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, E, 3}}, "backup");
    EXPECT_EQ(s.Read(got, 7), -7);
    EXPECT_EQ(std::memcmp(got, p, 4), 0);
    Journal* j = s.GetJournal();
    ASSERT_NE(j, nullptr);
    // The four entries are the deletion of 3, the reuse of 2 and the new 6, both appends, and the
    // update of 1, whose previous field names the backup.
    ASSERT_EQ(j->End(), 4u);
    const JournalEntry last = j->Entry(4);
    EXPECT_EQ(last.type, JournalEntryKind::UPDATE);
    EXPECT_EQ(last.address, 1u);
    EXPECT_EQ(last.previous, 7u);
    EXPECT_EQ(j->Entry(1).type, JournalEntryKind::DELETE);
    EXPECT_EQ(j->Entry(2).type, JournalEntryKind::APPEND);

    // Journalling off frees the held records, newest deletion first.
    s.EnableJournal(0);
    EXPECT_EQ(s.GetJournal(), nullptr);
    EXPECT_EQ(s.FreeHead(), 7);
    EXPECT_EQ(s.HeldHead(), 0);
    EXPECT_EQ(s.Write(p, 0), 7);
    EXPECT_EQ(s.Write(p, 0), 3);

    // Revive: a live record gains a holder, a deleted one leaves its chain.
    ASSERT_EQ(s.Delete(4), 4);
    ASSERT_EQ(s.Delete(6), 6);
    ASSERT_EQ(s.FreeHead(), 6);
    // The chain is 6, then 4. Reviving 4 has to repair its neighbour's link, or a later reuse
    // would follow it to a live record.
    ASSERT_EQ(s.Revive(4), 1);
    std::int32_t st = 0, ln = 0;
    s.TrailerWords(6, &st, &ln);
    EXPECT_EQ(st, E);
    EXPECT_EQ(ln, E) << "the chain closed over the revived record";
    ASSERT_EQ(s.Revive(4), 1);
    s.TrailerWords(4, &st, nullptr);
    EXPECT_EQ(st, -1);
    EXPECT_EQ(s.Write(p, 0), 6);

    // A fresh record cannot be deleted.
    const std::int32_t fresh = s.Append();
    EXPECT_EQ(s.Delete(fresh), 0);
    EXPECT_EQ(s.Read(got, 0), JournalledStore::kFreshRead) << "id 0 counts from the end";
    EXPECT_EQ(s.Read(got, 99), 0);
}

// Refuses updates of record 2 and counts what it heard.
struct RefusingSink : StoreEventSink {
    // A non-zero result lets the change go on. The kinds seen here are 1 for an append, 2 for an
    // update and 3 for a deletion; an update brings the old payload in other.
    int Changing(JournalledStore*, int kind, std::int32_t id, void* record, void* other) override {
        heard.push_back({kind, id, other != nullptr});
        if (kind == 1) static_cast<std::uint8_t*>(record)[0] = 0x55;  // a sink may edit the new payload
        return !(kind == 2 && id == 2);
    }
    struct Heard {
        int kind;
        std::int32_t id;
        bool hasOld;
    };
    std::vector<Heard> heard;
};

TEST(JournalledStoreTest, SinkHearsEveryChangeAndMayRefuseOne) {
    RefusingSink sink;
    JournalledStore s(4, &sink);
    s.Notices().Set(NoticeFlags::All);
    s.EnableJournal(1);
    std::uint8_t p[4] = {1, 2, 3, 4};
    ASSERT_EQ(s.Write(p, 0), 1);
    EXPECT_EQ(p[0], 0x55) << "the store keeps what the sink made of the payload";
    ASSERT_EQ(s.Write(p, 0), 2);
    const std::uint32_t entries = s.GetJournal()->End();
    std::uint8_t q[4] = {7, 7, 7, 7};
    EXPECT_EQ(s.Write(q, 2), 0);
    std::uint8_t got[4];
    s.Read(got, 2);
    EXPECT_EQ(got[0], 0x55) << "a refused update changes nothing";
    EXPECT_EQ(s.GetJournal()->End(), entries) << "and journals nothing";
    EXPECT_EQ(s.Count(), 2u) << "nor takes a backup";
    ASSERT_EQ(s.Delete(1), 1);
    const std::int32_t fresh = s.Append();
    ASSERT_EQ(s.Write(q, fresh), fresh);
    // Two appends, the refused update, the deletion and the write of the fresh record make five;
    // the Append call itself is not announced.
    ASSERT_EQ(sink.heard.size(), 5u);
    EXPECT_EQ(sink.heard[2].kind, 2);
    EXPECT_TRUE(sink.heard[2].hasOld);
    EXPECT_EQ(sink.heard[3].kind, 3);
    EXPECT_EQ(sink.heard[4].kind, 1) << "writing a fresh record is an append";
    // Notices off: nothing heard, nothing refused.
    s.Notices().Remove(NoticeFlags::Changing);
    EXPECT_EQ(s.Write(q, 2), 2);
    EXPECT_EQ(sink.heard.size(), 5u);
}

TEST(JournalTest, EntriesKeepStepsAcrossTheDivision) {
    struct Case {
        std::uint32_t step;
        std::uint16_t word0;  // type 2 with step high in bits 3-15
        std::uint32_t low;
    };
    // A step is stored as step / 65535 and step % 65535, a divisor one less than the range of 16
    // bits: 65535 becomes 1 and 0, 131071 becomes 2 and 1. The quotient shares its word with the
    // type, from bit 3 up, so 8191 is its largest value and the last case is the highest step that
    // can be encoded.
    const Case cases[] = {{0, 2, 0},           {1, 2, 1},         {65534, 2, 65534},
                          {65535, 2 | 8, 0},   {65536, 2 | 8, 1}, {131071, 2 | 16, 1},
                          {8191u * 65535u + 65534u, static_cast<std::uint16_t>(2 | (8191 << 3)), 65534}};
    for (const Case& c : cases) {
        JournalEntry e;
        e.type = JournalEntryKind::UPDATE;
        e.step = c.step;
        e.address = 0x01020304;
        e.previous = 77;
        std::uint8_t b[16];
        e.Encode(b);
        EXPECT_EQ(b[0] | (b[1] << 8), c.word0) << c.step;
        EXPECT_EQ(static_cast<std::uint32_t>(b[4] | (b[5] << 8) | (b[6] << 16) | (b[7] << 24)), c.low) << c.step;
        const JournalEntry d = JournalEntry::Decode(b);
        EXPECT_EQ(d.type, e.type);
        EXPECT_EQ(d.step, c.step);
        EXPECT_EQ(d.address, e.address);
        EXPECT_EQ(d.previous, e.previous);
    }
}

TEST(JournalTest, DumpListsNewestFirst) {
    Journal j;
    EXPECT_EQ(Capture([&](std::FILE* f) { j.Dump(0, f); }),
              "\nJournal  count = 0\n\n    #   Type    Step       Address   Previous\n");
    // Add stamps an entry with the step set before it, so the first two get 3 and the third 70000.
    j.SetStep(3);
    j.Add(JournalEntryKind::APPEND, 12, 0);
    j.Add(JournalEntryKind::UPDATE, 5, 13);
    j.SetStep(70000);
    j.Add(JournalEntryKind::UNDO, 2, 0);
    // After the UNDO entry, which carries address 2, Top is 2 while End still counts all three
    // entries.
    EXPECT_EQ(j.Top(), 2u);
    EXPECT_EQ(j.End(), 3u);
    // The first argument limits the listing to the two newest entries; the heading still gives the
    // full count.
    EXPECT_EQ(Capture([&](std::FILE* f) { j.Dump(2, f); }),
              "\nJournal  count = 3\n\n    #   Type    Step       Address   Previous\n"
              "    3)  UNDO    70000      2               0\n"
              "    2)  UPDATE  3          5              13\n");
}

}  // namespace
