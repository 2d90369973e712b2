// The result inquiries over layouts laid out by hand on the engine records:
// numbering across stocks, counts, areas, grids and zones, and the rule that
// a missing sheet or part leaves the host's variables untouched.
#include <cstring>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

// Builds one fixed set of layouts directly from engine records, without running a nest, and checks
// what the host-facing inquiries report about it. Layouts are numbered from 1 through the first
// sheet, the second sheet and then the irregular stock, which gives numbers 1 to 5. Helper methods
// append to the engine's lists, so the order of calls in SetUp decides both layout and part
// numbers. Expected values in the tests follow from the placements, copies and repeats set there,
// so a change in SetUp shifts them.
class Inquiries : public ::testing::Test {
protected:
    void SetUp() override {
        // The job is opened before the first record is made; if this fails, the test body is
        // skipped.
        ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
        EngineState& e = Engine();
        // Shows up again in the zone test, where it is added to box positions.
        e.params.travelX = 2.5;
        a = Type("PA", 10, 100, 80);
        b = Type("PB", 3, 50, 50);
        // Sheet 1 with layouts 1 and 2, sheet 2 with layouts 3 and 4, one
        // irregular stock with layout 5.
        StockSheet* s1 = NewStockSheet();
        StockSheet* s2 = NewStockSheet();
        s1->usableX = 3000;
        s1->usableY = 1500;
        s1->next = s2;
        e.stockSheets = s1;
        l1 = Layout(s1->layouts);
        // This layout and the next stay empty; they only take numbers 2 and 3, so that numbering
        // has to cross from one sheet to the other.
        Layout(s1->layouts);
        Layout(s2->layouts);
        l4 = Layout(s2->layouts);
        IrStock* ir = NewIrStock();
        std::strcpy(ir->name, "SKELETON");
        ir->box.width = 800;
        ir->box.height = 600;
        e.irStocks = ir;
        l5 = Layout(ir->layouts);

        // Layout 1: PA in two entries (2 and 1 placements), then pb.
        Entry(l1, a, 2, 1);
        Entry(l1, b, 1, 1);
        // A second entry of the same type, to tell counting types from counting entries.
        Entry(l1, a, 1, 1);
        l1->extent.width = 900;
        l1->extent.height = 400;
        // Layout 4 repeats three times with four copies of PB.
        l4->repeat = 3;
        Entry(l4, b, 1, 4);
        // Boxes are put in front, so the list reads 400, 300, 200, 100, 0 from its head.
        for (int i = 0; i < 5; ++i) {
            BoxNode* box = NewBoxNode();
            box->box.minX = 100.0 * i;
            box->next = l4->rectangles;
            l4->rectangles = box;
        }
        PlacementGrid* g = NewPlacementGrid();
        std::strcpy(g->name, "PB");
        g->mirrored = 1;
        g->x = 1;
        g->y = 2;
        // A quarter turn in radians; the grid text shows it as 90 degrees.
        g->angle = 1.5707963267948966;
        g->countX = 3;
        g->countY = 2;
        g->level = 1;
        l4->grids = g;
        Entry(l5, a, 1, 1);
    }
    // Ending the job releases the engine records, so the pointers kept in the fixture are valid
    // only within one test.
    void TearDown() override { NEndNest(); }

    // Appends to the job's part list, which makes PA part 1 and PB part 2 in the inquiries by
    // number.
    PartType* Type(const char* name, int32_t qty, double area, double net) {
        PartType* t = NewPartType();
        std::strcpy(t->name, name);
        t->quantity = qty;
        t->contourArea = area;
        t->netContourArea = net;
        PartRef* r = NewPartRef();
        r->partType = t;
        PartRef** link = &Engine().allParts;
        while (*link) link = &(*link)->next;
        *link = r;
        return t;
    }
    // Takes the head by reference, so the first layout can be hung on an empty list, and returns
    // the new tail.
    static NestLayout* Layout(NestLayout*& list) {
        NestLayout* l = NewLayout();
        NestLayout** link = &list;
        while (*link) link = &(*link)->next;
        *link = l;
        return l;
    }
    // Placements and copies are separate numbers: the placements become a list, while copies is
    // stored as a plain count that only some inquiries use.
    static void Entry(NestLayout* l, PartType* t, int placements, int32_t copies) {
        PartEntry* e = NewPartEntry();
        e->partType = t;
        e->copies = copies;
        for (int i = 0; i < placements; ++i) {
            NestPlacement* p = NewPlacement();
            p->next = e->placements;
            e->placements = p;
        }
        PartEntry** link = &l->entries;
        while (*link) link = &(*link)->next;
        *link = e;
    }

    tsltest::TempJob job;
    PartType* a = nullptr;
    PartType* b = nullptr;
    NestLayout* l1 = nullptr;
    NestLayout* l4 = nullptr;
    NestLayout* l5 = nullptr;
};

TEST_F(Inquiries, NumberingAndCounts) {
    // 2 + 2 + 1 layouts; the three repeats of layout 4 do not count as further sheets.
    EXPECT_EQ(NGetTotalSheetNo(), 5);
    EXPECT_EQ(NGetSheetRepeatNo(4), 3);
    EXPECT_EQ(NGetSheetRepeatNo(1), 1);
    // Numbers just past the end and zero are both answered with 0.
    EXPECT_EQ(NGetSheetRepeatNo(6), 0);
    EXPECT_EQ(NGetSheetRepeatNo(0), 0);
    EXPECT_EQ(NGetTotalGridNo(4), 1);
    EXPECT_EQ(NGetTotalGridNo(9), 0);
    EXPECT_EQ(NInqTotalPartNoInJob(), 2);
}

TEST_F(Inquiries, NestedSheets) {
    char name[TSL_TEXT_BUFFER_SIZE] = "untouched";
    double x = -1, y = -1, area = -1, net = -1, w = -1, h = -1;
    int32_t parts = -1;
    ASSERT_EQ(NInqNestedSheet(1, name, &x, &y, &parts, &area, &net, &w, &h), 1);
    EXPECT_STREQ(name, "") << "a rectangular sheet has no stock name";
    EXPECT_EQ(x, 3000);
    EXPECT_EQ(y, 1500);
    EXPECT_EQ(parts, 2) << "one part type in two entries counts once";
    // PA is placed 2 + 1 = 3 times and PB once: 350 by contour area and 290 by net area.
    EXPECT_EQ(area, 3 * 100 + 50);
    EXPECT_EQ(net, 3 * 80 + 50);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 400);
    ASSERT_EQ(NInqNestedSheet(5, name, &x, &y, &parts, &area, &net, &w, &h), 1);
    EXPECT_STREQ(name, "SKELETON");
    // An irregular stock reports the width and height of its box, where a sheet reports its usable
    // size.
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 600);
    std::strcpy(name, "untouched");
    // Puts back marker values, so that a write by the failing call below would be seen.
    x = -1;
    EXPECT_EQ(NInqNestedSheet(6, name, &x, &y, &parts, &area, &net, &w, &h), 0);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(x, -1);
}

TEST_F(Inquiries, NestedParts) {
    char name[TSL_TEXT_BUFFER_SIZE] = "";
    int32_t count = -1, required = -1;
    std::strcpy(b->name, "pb");  // names compare without regard to case
    ASSERT_EQ(NInqNestedPart(1, 1, &count, &required, name), 1);
    EXPECT_STREQ(name, "PA");
    EXPECT_EQ(count, 3) << "the placements of both entries";
    EXPECT_EQ(required, 10);
    ASSERT_EQ(NInqNestedPart(1, 2, &count, &required, name), 1);
    EXPECT_STREQ(name, "pb");
    count = -1;
    EXPECT_EQ(NInqNestedPart(1, 3, &count, &required, name), 0);
    EXPECT_EQ(count, -1);

    ASSERT_EQ(NInqTotalNestedPartNoInJob(2, &count, &required, name), 1);
    EXPECT_EQ(count, 1 + 3 * 4) << "layout 4 repeats three times with four copies";
    EXPECT_EQ(required, 3);
    ASSERT_EQ(NInqTotalNestedPartNoInJob(1, &count, &required, name), 1);
    // The job total adds copies times repeat for each entry: PA has two entries in layout 1 and
    // one in layout 5, so 3, where counting placements would give 4.
    EXPECT_EQ(count, 3) << "one per entry, whatever its placements";
    EXPECT_EQ(NInqTotalNestedPartNoInJob(3, &count, &required, name), 0);
}

TEST_F(Inquiries, GridText) {
    char text[TSL_TEXT_BUFFER_SIZE] = "";
    // The mirrored grid gets the _M prefix on its name, and its level is the last number of the
    // text.
    ASSERT_EQ(NGetGridData(4, 1, text), 1);
    EXPECT_STREQ(text,
                 "_MPB 1.000000 2.000000 90.000000 0.000000 0.000000 3 2 0 0 0.000000 0.000000 "
                 "0.000000 0.000000 1");
    EXPECT_EQ(NGetGridData(4, 2, text), 0);
    EXPECT_EQ(NGetGridData(1, 1, text), 0);
}

TEST_F(Inquiries, ZonesAreBoundedByTheSlotAndTheHost) {
    double zones[TSL_ZONE_MAX + 5];
    // Marks every slot, including the five beyond TSL_ZONE_MAX, so a write past the allowed count
    // becomes visible.
    for (double& z : zones) z = -7;
    EXPECT_EQ(NGetTotalZone(4, zones, 2), 2);
    EXPECT_EQ(zones[0], 2.5) << "the first value is the common-cut travel";
    // The second box from the head starts at 300, and the travel is added to it; the first value
    // holds the travel alone.
    EXPECT_EQ(zones[1], 300 + 2.5);
    EXPECT_EQ(zones[2], -7);
    // The host allows 1000 values, but the layout has five boxes, so five are returned.
    EXPECT_EQ(NGetTotalZone(4, zones, 1000), 5);
    EXPECT_EQ(NGetTotalZone(4, zones, 0), 0);
    EXPECT_EQ(NGetTotalZone(6, zones, 5), 0);
    // Brings the layout to 125 boxes, so that TSL_ZONE_MAX is the limit that applies, not the box
    // count or the host's 1000.
    for (int i = 0; i < 120; ++i) {
        BoxNode* box = NewBoxNode();
        box->next = l4->rectangles;
        l4->rectangles = box;
    }
    EXPECT_EQ(NGetTotalZone(4, zones, 1000), TSL_ZONE_MAX);
    EXPECT_EQ(zones[TSL_ZONE_MAX], -7);
}

}  // namespace
