// The object pointer list: order, positions, insertion and removal.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/AfxColl.h"

namespace {
using win::CObList;
using win::CObject;
using win::POSITION;

// GetNext returns the element at p and moves p on; p turns null after the last one, which ends the
// loop.
std::vector<CObject*> All(const CObList& l) {
    std::vector<CObject*> out;
    for (POSITION p = l.GetHeadPosition(); p;) out.push_back(l.GetNext(p));
    return out;
}

TEST(CObListTest, PositionsWalkInsertAndRemove) {
    CObject a, b, c, d;
    CObList l;
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    l.AddTail(&b);
    l.AddHead(&a);
    POSITION pc = l.AddTail(&c);
    EXPECT_EQ(All(l), (std::vector<CObject*>{&a, &b, &c}));
    // pc still names c's place after the insertion, and RemoveAt uses it again further down.
    l.InsertBefore(pc, &d);
    EXPECT_EQ(All(l), (std::vector<CObject*>{&a, &b, &d, &c}));
    EXPECT_EQ(l.FindIndex(2), l.Find(&d));
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
    // The search starts after the given position, so a, held once, is not found again.
    EXPECT_EQ(l.Find(&a, l.Find(&a)), nullptr);
    l.RemoveAt(l.Find(&a));
    l.RemoveAt(pc);
    EXPECT_EQ(All(l), (std::vector<CObject*>{&b, &d}));
    EXPECT_EQ(l.GetHead(), &b);
    EXPECT_EQ(l.GetTail(), &d);
    POSITION back = l.GetTailPosition();
    // Returns d and steps back to b.
    EXPECT_EQ(l.GetPrev(back), &d);
    EXPECT_EQ(l.GetAt(back), &b);
    // The list is now b, c, d; taking both ends off leaves c alone.
    l.InsertAfter(back, &c);
    EXPECT_EQ(l.RemoveTail(), &d);
    EXPECT_EQ(l.RemoveHead(), &b);
    EXPECT_EQ(l.GetCount(), 1);
    l.RemoveAll();
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetTailPosition(), nullptr);
}

}  // namespace
