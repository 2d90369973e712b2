// The owning record lists: reads through the cursor, appends and inserts
// against a plain vector model, across index page boundaries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tooling/toolroster/RandomList.h"
#include "tooling/toolroster/ToolInventory.h"

namespace {
using namespace toolroster;

// Rewinds first, so the result does not depend on where earlier reads left the cursor. It leaves
// the cursor at the end of the list.
std::vector<int> ReadAll(RandomList<int>& l) {
    std::vector<int> out;
    l.Rewind();
    int v = 0;
    while (l.ReadNext(v)) out.push_back(v);
    return out;
}

TEST(RecordList, RandomAppendsAndInsertsMatchAVectorAcrossIndexPages) {
    OrderedList<int> list;
    std::vector<int> model;
    // The fixed seed and the plain modulo give the same sequence on each run, so a failing step
    // can be reproduced.
    std::mt19937 rng(50);
    for (int i = 0; i < 10000; ++i) {
        // Mostly inserts near the front so that positions cross the first
        // page boundary (4079 entries) again and again.
        const int kind = static_cast<int>(rng() % 4);
        if (kind == 0) {
            list.Append(i);
            model.push_back(i);
        } else {
            // Positions count from 1, and size + 1 is allowed and means append. With an empty
            // model the only choice is n = 1, which the model mirrors as begin() + 0.
            const int n = 1 + static_cast<int>(rng() % (model.size() + 1));
            list.InsertAt(i, n);
            model.insert(model.begin() + (n - 1), i);
        }
        // Steps 4079 and 4080 leave 4080 and 4081 records, just past one full index page.
        if (i % 2500 == 0 || i == 4079 || i == 4080) {
            int v = -1;
            const int n = 1 + static_cast<int>(rng() % model.size());
            ASSERT_TRUE(list.ReadAt(n, v));
            ASSERT_EQ(v, model[n - 1]) << "after " << i << " operations, position " << n;
        }
    }
    ASSERT_EQ(list.Count(), 10000);
    EXPECT_EQ(ReadAll(list), model);
    // Backwards from the end, as the cursor goes.
    list.Rewind();
    // Straight after Rewind, ReadPrevious is expected to start at the last record, so each value
    // goes in at the front to restore the model's order.
    std::vector<int> back;
    int v = 0;
    while (list.ReadPrevious(v)) back.insert(back.begin(), v);
    EXPECT_EQ(back, model);
}

TEST(RecordList, FailedReadsLeaveTheOutRecordAndReportFalse) {
    OrderedList<int> list;
    // 77 is never stored in the list, so any write by a failed read would show.
    int v = 77;
    // Empty list (error 10), then the cursor's ends (errors 8 and 9).
    EXPECT_EQ(list.Rewind(), kListOk);
    EXPECT_FALSE(list.ReadNext(v));
    EXPECT_FALSE(list.ReadCurrent(v));
    EXPECT_FALSE(list.ReadAt(1, v));
    EXPECT_EQ(v, 77);

    list.Append(1);
    list.Append(2);
    list.Append(3);
    list.Rewind();
    EXPECT_FALSE(list.ReadCurrent(v)) << "nothing is current after Rewind";
    struct Case {
        const char* what;
        int n;
        bool ok;
    } cases[] = {{"zero", 0, false}, {"first", 1, true}, {"last", 3, true}, {"above count", 4, false},
                 {"negative", -1, false}};
    for (const Case& c : cases) {
        // Reset for each case; otherwise the 3 read by "last" would still be there when "above
        // count" fails.
        v = 77;
        EXPECT_EQ(list.ReadAt(c.n, v), c.ok) << c.what;
        // The list holds 1, 2, 3, so the record at position n equals n.
        EXPECT_EQ(v, c.ok ? c.n : 77) << c.what;
    }
    EXPECT_FALSE(list.ReadAt(1, static_cast<int*>(nullptr)));
    // ReadAt also moves the cursor: with record 3 current, ReadNext has nothing left.
    ASSERT_TRUE(list.ReadAt(3, v));
    EXPECT_FALSE(list.ReadNext(v)) << "past the last record";
    EXPECT_EQ(list.Rewind(), kListOk);
    ASSERT_TRUE(list.ReadNext(v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(list.ReadPrevious(v)) << "before the first record";
    // The failed ReadPrevious must leave the first record current.
    ASSERT_TRUE(list.ReadCurrent(v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(list.Error(), kListOk) << "reads reset the code";
}

int g_hookCalls = 0;

TEST(RecordList, InsertsInFrontAndAtTheEndClearAndTheChangeHook) {
    OrderedList<int> list;
    EXPECT_FALSE(list.Modified());
    // The hook is a static member shared by the lists of this type. It adds up its argument, so
    // the totals below expect 1 per change.
    OrderedList<int>::s_changeHook = [](int v) { g_hookCalls += v; };
    for (int i = 1; i <= 3; ++i) list.Append(i * 10);
    list.InsertAt(5, 1);
    list.InsertAt(40, 5);  // Count+1 appends
    EXPECT_EQ(ReadAll(list), (std::vector<int>{5, 10, 20, 30, 40}));
    EXPECT_EQ(g_hookCalls, 5);
    EXPECT_TRUE(list.Modified());
    list.Clear();
    EXPECT_EQ(g_hookCalls, 6);
    list.Clear();  // an empty list is left alone
    EXPECT_EQ(g_hookCalls, 6);
    // Unset before the test ends, or int lists in other tests would go on calling it.
    OrderedList<int>::s_changeHook = nullptr;
    EXPECT_EQ(list.Count(), 0);
    list.Append(1);
    list.InsertAt(0, 1);
    EXPECT_EQ(ReadAll(list), (std::vector<int>{0, 1}));
}

TEST(RecordList, NamesReadIntoBuffersAreCutAndTerminated) {
    ToolNameList names;
    names.Append("Special punch 12");
    char small[8];
    names.Rewind();
    // Eight bytes hold seven characters and the terminator, which cuts the name after "Special".
    ASSERT_TRUE(names.ReadNext(small, sizeof small));
    EXPECT_STREQ(small, "Special");
    char big[64];
    ASSERT_TRUE(names.ReadAt(1, big, sizeof big));
    EXPECT_STREQ(big, "Special punch 12");
    EXPECT_FALSE(names.ReadAt(2, big, sizeof big));
}

}  // namespace
