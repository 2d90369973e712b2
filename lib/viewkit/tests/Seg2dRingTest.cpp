// The segment ring against a plain list model over random operations, and
// its edge cases.
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <memory>
#include <random>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"
#include "lib/viewkit/Seg2dRing.h"

namespace {

using viewkit::Seg2dRing;

// Segments are told apart by their start x.
Line2d Seg(double id) { return Line2d(Point2d(id, 0), Vector2d(1, 1)); }
// Checks the segment ring in two ways: random operations are applied to the ring and to a list
// model in step, and a table of small cases pins the edges. Both name segments by start x, which
// this helper reads. The ring's Next, Prev and GetCurrent hand over a segment the caller must
// delete, so the helper takes ownership and frees it. Null becomes -1, which cannot be mistaken
// for a segment, since the ids in use start at 1.
double Id(Seg2d* s) {
    std::unique_ptr<Seg2d> own(s);
    return s ? s->Loc().x() : -1.0;
}

// The ring's documented behaviour on a std::list: cursor, 1-based index and
// restart flag.
struct Model {
    std::list<double> items;
    // Meaningful only while items is not empty; each method that reads it tests for that first.
    std::list<double>::iterator cur;
    int index = 0;
    // True means the walk stands outside the list: Current gives -1 and Index gives 0, the
    // following Next yields the head and the following Prev the tail.
    bool restart = true;

    // The end of a walk costs one call. With 1 and 2 in the list, calls from the restart state
    // give 1, 2, -1, 1.
    double Next() {
        if (items.empty()) return -1;
        if (restart) {
            cur = items.begin();
            restart = false;
            index = 1;
            return *cur;
        }
        if (std::next(cur) != items.end()) {
            ++cur;
            ++index;
            return *cur;
        }
        cur = items.begin();
        restart = true;
        index = 1;
        return -1;
    }
    // The mirror of Next: from the restart state 1 and 2 come out as 2, 1, -1, 2.
    double Prev() {
        if (items.empty()) return -1;
        if (restart) {
            cur = std::prev(items.end());
            index = static_cast<int>(items.size());
            restart = false;
            return *cur;
        }
        if (cur != items.begin()) {
            --cur;
            --index;
            return *cur;
        }
        restart = true;
        index = 1;
        return -1;
    }
    int First() {
        if (items.empty()) return 0;
        cur = items.begin();
        index = 1;
        restart = true;
        return 1;
    }
    int GoTo(unsigned n) {
        if (items.empty()) return 0;
        // Zero is handled first because n - 1 below would wrap round to the largest unsigned
        // value.
        if (n == 0) return First();
        restart = false;
        // Positions wrap round the list: with five items, n = 6 gives (6 - 1) % 5 = 0, the head,
        // index 1.
        const unsigned pos = (n - 1) % items.size();
        cur = std::next(items.begin(), pos);
        index = static_cast<int>(pos) + 1;
        return 1;
    }
    // The new item goes to the tail wherever the cursor was, and becomes current.
    void Append(double id) {
        items.push_back(id);
        cur = std::prev(items.end());
        index = static_cast<int>(items.size());
        restart = false;
    }
    double Current() const { return items.empty() || restart ? -1 : *cur; }
    int Index() const { return items.empty() || restart ? 0 : index; }
    void Replace(double id) {
        if (!items.empty() && !restart) *cur = id;
    }
    void Remove() {
        if (items.empty() || restart) return;
        if (cur == items.begin()) {
            items.erase(cur);
            cur = items.begin();
            restart = true;
            // When the last item goes, cur equals end() and must not be read; the empty tests in
            // the other methods see to that.
            index = items.empty() ? 0 : 1;
        } else {
            // The cursor steps back, so the following Next yields the item after the removed one:
            // removing 2 from 1, 2, 3 leaves the cursor on 1 and Next gives 3. A list erase
            // invalidates only the erased iterator, so before stays valid.
            auto before = std::prev(cur);
            items.erase(cur);
            cur = before;
            --index;
        }
    }
    // This leaves cur dangling until Append sets it again.
    void Clear() {
        items.clear();
        index = 0;
        restart = true;
    }
};

TEST(Seg2dRing, MatchesListModelOverRandomOperations) {
    // The seed is fixed, so a failing step number can be reproduced.
    std::mt19937 rng(20261215);
    Seg2dRing ring;
    Model model;
    double nextId = 1;
    for (int step = 0; step < 100000; ++step) {
        const int op = static_cast<int>(rng() % 100);
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        // Appends take 30 in 100 steps and removals 13, so the ring tends to grow while still
        // being cut often.
        if (op < 30) {
            ring.Append(Seg(nextId));
            model.Append(nextId);
            ++nextId;
        } else if (op < 50) {
            ASSERT_EQ(Id(ring.Next()), model.Next());
        } else if (op < 60) {
            ASSERT_EQ(Id(ring.Prev()), model.Prev());
        } else if (op < 65) {
            ASSERT_EQ(ring.First(), model.First());
        } else if (op < 72) {
            // Gives 0 to twice the count plus 2, which covers zero, valid positions and wrapping.
            // The 3 also keeps the modulus above zero for an empty list.
            const unsigned n = static_cast<unsigned>(rng() % (2 * model.items.size() + 3));
            ASSERT_EQ(ring.GoTo(n), model.GoTo(n));
        } else if (op < 85) {
            ring.RemoveCurrent();
            model.Remove();
        } else if (op < 90) {
            ring.ReplaceCurrent(Seg(nextId));
            model.Replace(nextId);
            ++nextId;
        } else if (op < 99) {
            ASSERT_EQ(Id(ring.GetCurrent()), model.Current());
        } else if (rng() % 20 == 0) {
            // Reached in about one step of 2000, which lets the ring grow long between clears.
            ring.RemoveAll();
            model.Clear();
        }
        // Count and index are compared after every step, so an operation that should have done
        // nothing is checked too.
        ASSERT_EQ(ring.Count(), static_cast<int>(model.items.size()));
        ASSERT_EQ(ring.GetIndex(), model.Index());
    }
}

TEST(Seg2dRing, EdgeCases) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to this pointer, so no case can share a ring with
        // another.
        void (*run)();
    };
    const Case cases[] = {
        {"empty ring",
         [] {
             Seg2dRing r;
             EXPECT_EQ(r.First(), 0);
             EXPECT_EQ(r.GoTo(3), 0);
             EXPECT_EQ(r.Next(), nullptr);
             EXPECT_EQ(r.Prev(), nullptr);
             EXPECT_EQ(r.GetCurrent(), nullptr);
             EXPECT_EQ(r.GetIndex(), 0);
             const Rect2d b = r.Box();
             EXPECT_EQ(b.X1(), 0);
             EXPECT_EQ(b.Y2(), 0);
             r.RemoveCurrent();
             r.RemoveAll();
             EXPECT_EQ(r.Count(), 0);
         }},
        {"one segment walks and restarts",
         [] {
             Seg2dRing r;
             r.Append(Seg(7));
             EXPECT_EQ(r.First(), 1);
             EXPECT_EQ(Id(r.Next()), 7);
             EXPECT_EQ(r.GetIndex(), 1);
             EXPECT_EQ(r.Next(), nullptr);
             EXPECT_EQ(r.GetIndex(), 0);
             EXPECT_EQ(Id(r.Next()), 7);
         }},
        {"after Append the new segment is current and the walk is at its end",
         [] {
             Seg2dRing r;
             r.Append(Seg(1));
             r.Append(Seg(2));
             EXPECT_EQ(r.GetIndex(), 2);
             EXPECT_EQ(Id(r.GetCurrent()), 2);
             EXPECT_EQ(r.Next(), nullptr);
             EXPECT_EQ(Id(r.Next()), 1);
         }},
        {"First then Prev yields the last",
         [] {
             Seg2dRing r;
             for (int i = 1; i <= 4; ++i) r.Append(Seg(i));
             r.First();
             EXPECT_EQ(Id(r.Prev()), 4);
             EXPECT_EQ(r.GetIndex(), 4);
         }},
        {"GoTo count, 0 and beyond the count",
         [] {
             Seg2dRing r;
             for (int i = 1; i <= 5; ++i) r.Append(Seg(i));
             EXPECT_EQ(r.GoTo(5), 1);
             EXPECT_EQ(Id(r.GetCurrent()), 5);
             EXPECT_EQ(r.GoTo(0), 1);
             EXPECT_EQ(r.GetIndex(), 0);
             EXPECT_EQ(Id(r.Next()), 1);
             // Seven steps round a ring of five stop on the third node.
             EXPECT_EQ(r.GoTo(8), 1);
             EXPECT_EQ(Id(r.GetCurrent()), 3);
             EXPECT_EQ(r.GetIndex(), 3);
             EXPECT_EQ(Id(r.Next()), 4);
             EXPECT_EQ(r.GoTo(4000000000u), 1);
             // The value does not fit a 32-bit int, so it must stay unsigned throughout.
             // 3999999999 % 5 is 4, which makes the index 5.
             EXPECT_EQ(r.GetIndex(), static_cast<int>((4000000000u - 1) % 5 + 1));
         }},
        {"removing the current head",
         [] {
             Seg2dRing r;
             for (int i = 1; i <= 3; ++i) r.Append(Seg(i));
             r.First();
             EXPECT_EQ(Id(r.Next()), 1);
             r.RemoveCurrent();
             EXPECT_EQ(r.Count(), 2);
             // Removing the head puts the walk back to its start, so Next yields the new head
             // instead of skipping it.
             EXPECT_EQ(Id(r.Next()), 2);
             EXPECT_EQ(r.GetIndex(), 1);
         }},
        {"removing the last leaves the walk at its end",
         [] {
             Seg2dRing r;
             for (int i = 1; i <= 3; ++i) r.Append(Seg(i));
             r.RemoveCurrent();
             // The cursor stood on 3 after the appends and falls back to 2, now the tail, so Next
             // has nowhere to go.
             EXPECT_EQ(r.GetIndex(), 2);
             EXPECT_EQ(r.Next(), nullptr);
         }},
        {"a base segment stops every walk at its node",
         [] {
             Seg2dRing r;
             r.Append(Seg(1));
             r.Append(Seg2d());
             r.Append(Seg(3));
             r.First();
             EXPECT_EQ(Id(r.Next()), 1);
             EXPECT_EQ(r.Next(), nullptr);
             // The failed step leaves the cursor on the first segment, and the index with it.
             EXPECT_EQ(r.GetIndex(), 1);
             EXPECT_EQ(r.Count(), 3);
             Seg2dRing copy(r);
             // The copy ends before the base segment, so it holds one segment although the source
             // counts three.
             EXPECT_EQ(copy.Count(), 1);
         }},
        {"copy keeps the source's cursor",
         [] {
             Seg2dRing r;
             for (int i = 1; i <= 4; ++i) r.Append(Seg(i));
             r.GoTo(2);
             Seg2dRing c(r);
             EXPECT_EQ(c.Count(), 4);
             // The copy stands on its own last segment, as after an Append; only the source's
             // position is preserved.
             EXPECT_EQ(c.GetIndex(), 4);
             EXPECT_EQ(r.GetIndex(), 2);
             r.First();
             Seg2dRing d(r);
             // A source in the restart state stays in it as well.
             EXPECT_EQ(r.GetIndex(), 0);
             EXPECT_EQ(Id(r.Next()), 1);
         }},
        {"arcs keep their values and the box covers them",
         [] {
             Seg2dRing r;
             r.Append(Arc2d(Point2d(1, 2), 3, 0.5, -1.25));
             r.Append(Line2d(Point2d(-4, 0), Point2d(0, 9)));
             r.First();
             std::unique_ptr<Seg2d> s(r.Next());
             // This must be an ASSERT: the cast below is valid only for an arc.
             ASSERT_EQ(s->Type(), Seg2d::ArcType);
             auto* a = static_cast<Arc2d*>(s.get());
             EXPECT_EQ(a->Radius(), 3);
             EXPECT_EQ(a->StartAng(), 0.5);
             EXPECT_EQ(a->MoveAng(), -1.25);
             const Rect2d b = r.Box();
             EXPECT_DOUBLE_EQ(b.X1(), -4);
             EXPECT_DOUBLE_EQ(b.Y2(), 9);
             // Next had moved the index to 1, so Box ends a walk in progress and the caller has to
             // start again.
             EXPECT_EQ(r.GetIndex(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

}  // namespace
