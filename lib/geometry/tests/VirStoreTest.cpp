// The paged store against a std::vector model, its read codes, error codes
// and texts, and the lists built on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "lib/geometry/ImpGlist.h"
#include "lib/geometry/IntLst.h"
#include "lib/geometry/VirStore.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

// A 24-byte item: 339 to a data page, so a few thousand items span pages.
struct Item {
    std::uint64_t key;
    // Both other fields follow from the key, so an item mixed from two others, or copied in part,
    // fails the comparison in Same.
    std::uint64_t check;
    std::uint64_t pad;
};
Item MakeItem(std::uint64_t key) { return {key, key * 2654435761u + 7, ~key}; }
// Comparing bytes is valid because three 64-bit fields leave no padding in between.
bool Same(const Item& a, const Item& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The position counts from 0. Read calls return a code that is still pending even when they
// succeed, so callers must have none open. After a failed read the key is 0, which the tests do
// not use as a key.
std::uint64_t KeyAt(VirStore& s, unsigned pos) {
    Item it{};
    EXPECT_EQ(s.ReadAtPosition(&it, pos), 0);
    return it.key;
}

// Checks the count, then walks the store in both directions. The fatal assertions need a void
// function and leave only this helper, so a caller continues after a failure. The cursor is moved,
// and codes raised at the ends are reset before returning.
void ExpectOrder(VirStore& s, const std::vector<std::uint64_t>& model) {
    ASSERT_EQ(s.Count(), static_cast<int>(model.size()));
    s.Rewind();
    Item it{};
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(s.Read(&it, VirStore::CodeNext), 0) << "walk at " << i;
        ASSERT_EQ(it.key, model[i]) << "walk at " << i;
        ASSERT_TRUE(Same(it, MakeItem(model[i])));
    }
    // An empty store answers a read with ListEmpty instead of EndOfList, so the checks at the ends
    // are skipped.
    if (!model.empty()) {
        EXPECT_EQ(s.Read(&it, VirStore::CodeNext), VirStore::EndOfList);
        // Running off the end leaves the cursor on the last item, whose number counted from 1 is
        // the size.
        EXPECT_EQ(s.Position(), static_cast<int>(model.size()));
        s.ResetError();
        // and backwards from the end
        s.Rewind();
        for (std::size_t i = model.size(); i-- > 0;) {
            // After a rewind, the first step backwards lands on the last item.
            ASSERT_EQ(s.Read(&it, VirStore::CodePrevious), 0);
            ASSERT_EQ(it.key, model[i]);
        }
        // Stepping back from the first item raises a different code from running off the end.
        EXPECT_EQ(s.Read(&it, VirStore::CodePrevious), VirStore::InvalidReadCode);
        s.ResetError();
    }
}

TEST(VirStoreModel, RandomInsertsDeletesAndWalksMatchAVector) {
    const unsigned seed = k2test::Seed("VirStoreModel");
    // The seed appears with each failure, so the same sequence can be run again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The last argument, 1, asks for the order index. With 0 the store keeps no order of its own,
    // as the unindexed test below shows.
    VirStore s(sizeof(Item), 8000, 1);
    std::vector<std::uint64_t> model;
    std::uint64_t next = 1;
    int maxCount = 0;
    for (int op = 0; op < 100000; ++op) {
        const int n = static_cast<int>(model.size());
        // Grow to about 12000 items (six index pages), then wander.
        const int r = static_cast<int>(rng() % 100);
        // Below 12000 items, 70 of 100 operations insert and 20 delete. Above it the shares are 48
        // and 42, so the size still drifts upwards, but slowly. Reads take 6 and updates 4 in both
        // phases.
        const bool grow = n < 12000 ? r < 70 : r < 48;
        // An empty store forces an insert, because the other branches take a random number modulo
        // n.
        if (n == 0 || grow) {
            const Item it = MakeItem(next);
            const int how = static_cast<int>(rng() % 4);
            unsigned q;
            if (how == 0) {
                ASSERT_EQ(s.Insert(&it, VirStore::PlaceEnd), 0);
                q = static_cast<unsigned>(n);
            } else if (how == 1) {
                ASSERT_EQ(s.Insert(&it, VirStore::PlaceFront), 0);
                q = 0;
            } else {
                // The range includes n itself, so inserting behind the last item is covered too.
                q = static_cast<unsigned>(rng() % (n + 1));
                ASSERT_EQ(s.InsertAtPosition(&it, q), 0);
            }
            model.insert(model.begin() + q, next);
            ++next;
            // An insert leaves the cursor on the last item in order, not on the new one.
            ASSERT_EQ(s.Position(), static_cast<int>(model.size()));
        } else if (r < 90) {
            const unsigned q = static_cast<unsigned>(rng() % n);
            if (rng() % 2) {
                // Delete and SetPosition count items from 1, while InsertAtPosition and
                // ReadAtPosition count from 0, hence the q + 1.
                ASSERT_EQ(s.Delete(q + 1), 0);
            } else {
                s.SetPosition(static_cast<int>(q) + 1);
                ASSERT_EQ(s.DeleteCurrent(), 0);
            }
            model.erase(model.begin() + q);
            // The next read after a delete gives the item that followed it.
            if (q < model.size()) {
                Item it{};
                ASSERT_EQ(s.Read(&it, VirStore::CodeNext), 0);
                ASSERT_EQ(it.key, model[q]);
            }
        } else if (r < 96) {
            const unsigned q = static_cast<unsigned>(rng() % n);
            ASSERT_EQ(KeyAt(s, q), model[q]);
            // Locate takes positions and codes in one argument, so large positions cannot be
            // passed directly. KeyAt has just moved the cursor to q, and CodeCurrent reaches the
            // same item.
            const Item* p = static_cast<const Item*>(s.Locate(q < 65100 ? q : VirStore::CodeCurrent));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->key, model[q]);
        } else {
            const unsigned q = static_cast<unsigned>(rng() % n);
            s.SetPosition(static_cast<int>(q) + 1);
            const Item it = MakeItem(next);
            // Update overwrites the current item in place, so the model changes one entry and
            // keeps its size.
            ASSERT_EQ(s.Update(&it), 0);
            model[q] = next++;
        }
        maxCount = std::max(maxCount, static_cast<int>(model.size()));
        // A full walk reads the whole store twice, so it runs five times in the 100000 operations.
        if (op % 20000 == 19999) ExpectOrder(s, model);
    }
    // Guards the test itself: a run that stayed small would not cover an index of several pages.
    EXPECT_GT(maxCount, 3 * static_cast<int>(VirStore::IndexEntriesPerPage));
    ExpectOrder(s, model);
    // Drain from the front: a long run of deletes that stays linear.
    while (!model.empty()) {
        ASSERT_EQ(s.Delete(1), 0);
        model.erase(model.begin());
        // The condition also holds at size 0, where ExpectOrder checks just the count.
        if (model.size() % 3001 == 0) ExpectOrder(s, model);
    }
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.DataPageCount(), 0);
}

TEST(VirStoreModel, UnindexedDeleteMovesTheLastItemIntoTheGap) {
    std::mt19937 rng(12345);
    VirStore s(sizeof(Item), 8000, 0);
    std::vector<std::uint64_t> model;
    for (std::uint64_t k = 1; k <= 3000; ++k) {
        const Item it = MakeItem(k);
        ASSERT_EQ(s.Insert(&it, rng() % 2 ? 0u : VirStore::PlaceEnd), 0);  // the place is ignored
        model.push_back(k);
    }
    for (int i = 0; i < 2000; ++i) {
        const unsigned q = static_cast<unsigned>(rng() % model.size());
        ASSERT_EQ(s.Delete(q + 1), 0);
        // The model repeats what the store does: the last item takes the freed place, and the list
        // shrinks by one. If q is the last item, it is simply dropped.
        model[q] = model.back();
        model.pop_back();
    }
    ExpectOrder(s, model);
    EXPECT_EQ(s.CheckIndex(), VirStore::MemoryLockFail);  // no order index at all
}

TEST(VirStoreCodes, FixedTexts) {
    const struct {
        int code;
        const char* text;
    } table[] = {
        {0, "VirStore Err. : NO ERROR."},
        {1, "VirStore Err. : Allocation fail."},
        {2, "VirStore Err. : Memory Lock fail."},
        {3, "VirStore Err. : Index out of range."},
        {4, "VirStore Err. : Write limitation reached."},
        {5, "VirStore Err. : Set link fail."},
        {6, "VirStore Err. : Expanded memory initialization fail."},
        {7, "VirStore Err. : Attempt to read deleted item."},
        {8, "VirStore Err. : Invalid read code."},
        {9, "VirStore Err. : End of list encountered."},
        {10, "VirStore Err. : List is empty."},
        {11, "VirStore Err. : Delete a deleted node."},
        {12, "VirStore Err. : No match found."},
        {13, "VirStore Err. : Unknown error code."},
        {-1, "VirStore Err. : Unknown error code."},
    };
    // The codes 13 and -1 lie just outside the table of known codes and share one text.
    for (const auto& row : table) EXPECT_STREQ(VirStore::ErrorText(row.code), row.text) << row.code;
}

TEST(VirStoreCodes, PassingCodesAndWhoClearsThem) {
    VirStore s(16, 8000, 1);
    char buf[16] = {};
    EXPECT_EQ(s.Read(buf, VirStore::CodeNext), VirStore::ListEmpty);
    EXPECT_STREQ(s.ErrorText(), "VirStore Err. : List is empty.");
    EXPECT_EQ(s.DeleteCurrent(), VirStore::ListEmpty);
    const char a[16] = "a", b[16] = "b";
    EXPECT_EQ(s.Insert(a, VirStore::PlaceEnd), 0);  // Insert clears 10
    EXPECT_EQ(s.Insert(b, VirStore::PlaceEnd), 0);
    // The two inserts left the cursor on the last item, so there is nothing after it.
    EXPECT_EQ(s.Read(buf, VirStore::CodeNext), VirStore::EndOfList);  // at the last item
    EXPECT_EQ(s.Position(), 2);
    // a successful read returns the code still pending
    EXPECT_EQ(s.Read(buf, 0), VirStore::EndOfList);
    EXPECT_STREQ(buf, "a");
    s.ResetError();
    // The read of position 0 put the cursor on the first item, so there is no previous one.
    EXPECT_EQ(s.Read(buf, VirStore::CodePrevious), VirStore::InvalidReadCode);
    s.Rewind();
    // After a rewind the cursor stands before the list, and there is no current item to read.
    EXPECT_EQ(s.Read(buf, VirStore::CodeCurrent), VirStore::EndOfList);
    s.SetPosition(1);  // clears 9
    EXPECT_EQ(s.Error(), 0);
    s.Rewind();
    // From the rewound state, previous means the last item, as in the backward walk of
    // ExpectOrder.
    EXPECT_EQ(s.Read(buf, VirStore::CodePrevious), 0);
    EXPECT_STREQ(buf, "b");
    s.ResetError();
    // Absolute positions beyond the store are refused, not read.
    EXPECT_EQ(s.Read(buf, 7), VirStore::IndexOutOfRange);
    EXPECT_EQ(s.Locate(7), nullptr);
    // With two items, the number 3, counted from 1, is the first one that Delete refuses.
    EXPECT_EQ(s.Delete(3), VirStore::IndexOutOfRange);
    EXPECT_EQ(s.Count(), 2);
}

TEST(VirStoreCodes, ResetErrorKeepsCodeSix) {
    VirStoreState st;
    // A bare state has no index page yet, while the constructor of an indexed store below provides
    // one.
    EXPECT_EQ(st.CheckIndex(), 2);
    VirStore s(4, 8000, 1);
    EXPECT_EQ(s.CheckIndex(), 0);
    s.Clear();
    EXPECT_EQ(s.CheckIndex(), 2);  // Clear drops the first index page
    s.ResetError();
    EXPECT_EQ(s.Error(), 0);
    const std::int32_t v = 1;
    EXPECT_EQ(s.Insert(&v, VirStore::PlaceEnd), 0);  // and the insert brings it back
    EXPECT_EQ(s.CheckIndex(), 0);
}

TEST(VirStorePages, PageBoundariesAndFreeing) {
    VirStore s(16, 8000, 1);
    char item[16] = {};
    // 509 items of 16 bytes fill the first data page exactly.
    for (int i = 0; i < 509; ++i) ASSERT_EQ(s.Insert(item, VirStore::PlaceEnd), 0);
    EXPECT_EQ(s.DataPageCount(), 1);
    ASSERT_EQ(s.Insert(item, VirStore::PlaceEnd), 0);
    EXPECT_EQ(s.DataPageCount(), 2) << "the 510th item opens the second page";
    // The deleted item was on the first page, yet the second page is freed: the one item there has
    // to take over the empty slot. Pointers to items therefore do not survive a delete.
    EXPECT_EQ(s.Delete(5), 0);
    EXPECT_EQ(s.DataPageCount(), 1) << "the emptied last page is freed";
    while (s.Count() > 1) s.Delete(1);
    s.SetPosition(1);
    EXPECT_EQ(s.DeleteCurrent(), 0);
    EXPECT_EQ(s.Count(), 0);
    // An emptied store reports -3, so its position must not be used as an item number. ImpGlist
    // reports 0 for an empty list.
    EXPECT_EQ(s.Position(), -3);
    EXPECT_EQ(s.DataPageCount(), 0);
}

TEST(VirStoreOrder, FrontInsertAndDeletes) {
    // The unused bytes of each array are zero, so a 4-byte item can be compared as a string after
    // it is read back.
    const char W[4] = "W", X[4] = "X", Y[4] = "Y", Z[4] = "Z";
    char buf[4];
    {
        VirStore s(4, 8000, 1);
        s.Insert(W, VirStore::PlaceEnd);
        s.Insert(X, VirStore::PlaceEnd);
        s.Insert(Y, VirStore::PlaceEnd);
        // Place 0 puts the item in front, so the later reads give Z, W, X, Y.
        s.Insert(Z, 0);
        EXPECT_EQ(s.Position(), 4);  // the last logical item, Y
        s.Read(buf, VirStore::CodeCurrent);
        EXPECT_STREQ(buf, "Y");
        const char* expect[] = {"Z", "W", "X", "Y"};
        for (unsigned i = 0; i < 4; ++i) {
            s.Read(buf, i);
            EXPECT_STREQ(buf, expect[i]);
        }
    }
    {
        VirStore s(4, 8000, 1);
        for (const char* it : {W, X, Y, Z}) s.Insert(it, VirStore::PlaceEnd);
        EXPECT_EQ(s.Delete(2), 0);
        // Deleting X leaves the cursor so that the next read gives Y, the item that followed it.
        EXPECT_EQ(s.Read(buf, VirStore::CodeNext), 0);
        EXPECT_STREQ(buf, "Y");
        const char* expect[] = {"W", "Y", "Z"};
        for (unsigned i = 0; i < 3; ++i) {
            s.Read(buf, i);
            EXPECT_STREQ(buf, expect[i]);
        }
    }
    {
        VirStore s(4, 8000, 0);
        for (const char* it : {W, X, Y, Z}) s.Insert(it, VirStore::PlaceEnd);
        EXPECT_EQ(s.Delete(2), 0);
        // Without the index, Z moves into the place of X, so the order becomes W, Z, Y instead of
        // W, Y, Z.
        const char* expect[] = {"W", "Z", "Y"};
        for (unsigned i = 0; i < 3; ++i) {
            s.Read(buf, i);
            EXPECT_STREQ(buf, expect[i]);
        }
    }
}

// Item numbers past 65100 used to collide with the read codes and places.
TEST(VirStoreOrder, LargeListsAreAddressedByPositionNotByCode) {
    ImpGlist list(sizeof(std::int32_t));
    // 65540 items take the numbers beyond 65535, the largest 16-bit value.
    for (std::int32_t i = 0; i < 65540; ++i) ASSERT_TRUE(list.Append(&i));
    std::int32_t v = -1;
    // The list counts from 1 and the values from 0, so item 65101 holds 65100.
    ASSERT_TRUE(list.Read(&v, 65101));
    EXPECT_EQ(v, 65100);
    const std::int32_t front = -7;
    EXPECT_EQ(list.Store()->Count(), 65540);
    ASSERT_EQ(list.InsertAt(&front, 65535), 0);
    ASSERT_TRUE(list.Read(&v, 65535));
    EXPECT_EQ(v, -7);
    // The item that was number 65535, with value 65534, has moved up by one. An insert treated as
    // a place code would have put the new item elsewhere.
    ASSERT_TRUE(list.Read(&v, 65536));
    EXPECT_EQ(v, 65534);
}

TEST(RandomListTest, PositionsAndWalks) {
    ImpGlist list(sizeof(std::int32_t));
    EXPECT_EQ(list.Position(), 0);
    std::int32_t a = 1, b = 2, c = 3, v = 0;
    list.Append(&a);
    EXPECT_EQ(list.Position(), 1);
    list.Append(&b);
    list.Append(&c);
    list.Rewind();
    EXPECT_EQ(list.Position(), 0);
    for (std::int32_t want : {1, 2, 3}) {
        ASSERT_TRUE(list.ReadNext(&v));
        EXPECT_EQ(v, want);
    }
    EXPECT_FALSE(list.ReadNext(&v));
    // A failed read leaves the position on the last item instead of moving past it.
    EXPECT_EQ(list.Position(), 3);
    EXPECT_EQ(list.Error(), 0) << "reads leave no passing code behind";
    list.SetPosition(2);
    // A null buffer is refused, and the position does not change.
    EXPECT_FALSE(list.ReadCurrent(nullptr));
    EXPECT_EQ(list.Position(), 2);
    ASSERT_NE(list.Item(3), nullptr);
    // Item also moves the cursor. That is why NextItem finds nothing after item 3 and PreviousItem
    // then returns item 2.
    EXPECT_EQ(*static_cast<std::int32_t*>(list.Item(3)), 3);
    EXPECT_EQ(list.NextItem(), nullptr);
    EXPECT_EQ(*static_cast<std::int32_t*>(list.PreviousItem()), 2);
    EXPECT_TRUE(list.Delete(2));
    // The position drops to the item before the deleted one, so the next ReadNext gives the item
    // that followed it.
    EXPECT_EQ(list.Position(), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.Delete(0));
    // Two items are left, so valid numbers are 1 and 2.
    EXPECT_FALSE(list.Delete(3));
}

TEST(RandomListTest, InsertAtPlaces) {
    // Items of one byte let the whole list be compared as a string.
    ImpGlist list(1);
    // The helper rewinds and reads to the end, so it moves the cursor. InsertAt takes an explicit
    // place, so the checks do not depend on that.
    auto text = [&] {
        std::string s;
        list.Rewind();
        char ch;
        while (list.ReadNext(&ch)) s.push_back(ch);
        return s;
    };
    const char p = 'p', q = 'q', x = 'x', y = 'y', z = 'z';
    list.Append(&p);
    list.Append(&q);
    EXPECT_EQ(list.InsertAt(&x, 1), 0);
    EXPECT_EQ(text(), "xpq");
    // The list holds three items, so place 4, one past the last, appends.
    EXPECT_EQ(list.InsertAt(&y, 4), 0);
    EXPECT_EQ(text(), "xpqy");
    EXPECT_EQ(list.InsertAt(&z, 3), 0);
    EXPECT_EQ(text(), "xpzqy");
    // With five items the last valid place is 6. A refused insert leaves the list as it was.
    EXPECT_EQ(list.InsertAt(&z, 7), VirStore::IndexOutOfRange);
    EXPECT_EQ(list.InsertAt(&z, 0), VirStore::IndexOutOfRange);
    EXPECT_EQ(text(), "xpzqy");
}

TEST(IntLstTest, FindLastAndGet) {
    IntLst list;
    EXPECT_EQ(list.FindLast(5), 0);
    for (std::int32_t v : {5, 7, 5}) list.Append(&v);
    // The value 5 is at 1 and 3, and the later number wins. Numbers count from 1, so 0 is free to
    // mean that nothing was found.
    EXPECT_EQ(list.FindLast(5), 3);
    EXPECT_EQ(list.FindLast(7), 2);
    EXPECT_EQ(list.FindLast(9), 0);
    EXPECT_EQ(list.Get(2), 7);
    EXPECT_EQ(list.Position(), 2);
    // A number out of range gives 0 and leaves the cursor alone. A stored 0 gives the same result,
    // so callers must check the number against the count if that matters.
    EXPECT_EQ(list.Get(0), 0);
    EXPECT_EQ(list.Get(4), 0);
    EXPECT_EQ(list.Position(), 2);
}

TEST(ImpGlistTest, PrintErrorOnlyWhenTheIndexIsGone) {
    ImpGlist list(8);
    testing::internal::CaptureStdout();
    list.PrintError();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    list.Store()->Clear();
    testing::internal::CaptureStdout();
    list.PrintError();
    // The missing index page decides whether anything is printed, but the text comes from the
    // error code. Clear left that at 0, so the line says NO ERROR.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR = [VirStore Err. : NO ERROR.]\n");
    EXPECT_FALSE(list.StoreState().hasFirstIndexPage);
}

}  // namespace
