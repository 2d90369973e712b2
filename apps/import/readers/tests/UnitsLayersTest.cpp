// Unit conversion and the layer map.
#include <gtest/gtest.h>

#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Imptask.h"
#include "apps/import/readers/UnitConv.h"
#include "lib/geometry/Point3d.h"

using namespace imp;

// Checks the conversion between length units, picked by table index, and the map that gives layer
// keys consecutive numbers from 1 and holds their on and view switches. It ends with the defaults
// of a fresh result and a base task.
TEST(UnitConvTest, Table) {
    const struct {
        int from, to;
        double value, expected;
    } cases[] = {{1, 0, 25.4, 1.0},   {0, 1, 1.0, 25.4},   {6, 0, 1000.0, 1.0}, {9, 6, 1000.0, 1.0},
                 {3, 2, 1.0, 5280.0}, {3, 5, 1.0, 1.609344}, {8, 1, 2.5, 25.0},   {4, 7, 1.0, 1e6}};
    // The tolerance scales with the expected value, as results run from 1 to a million.
    for (const auto& c : cases)
        EXPECT_NEAR(UnitConv(c.from, c.to).Apply(c.value), c.expected, 1e-9 * c.expected) << c.from << "->" << c.to;
    // ConvertPoint changes its argument as well as returning the result, so `p` and `q` are both
    // checked.
    Point3d p(25.4, 50.8, -254);
    const Point3d q = UnitConv(1, 0).ConvertPoint(p);
    EXPECT_NEAR(p.x(), 1.0, 1e-12);
    EXPECT_NEAR(q.z(), -10.0, 1e-12);
    EXPECT_EQ(UnitIndex("mil"), 6);
    EXPECT_EQ(UnitIndex("YD"), -1);
    EXPECT_EQ(UnitConv(11, 0).From(), 1) << "an index outside the table is taken as millimetres";
}

TEST(ImpLayerMapTest, NumbersKeysAndSwitches) {
    ImpLayerMap m;
    // Key 7 comes twice and keeps number 1.
    const unsigned keys[] = {7, 3, 7, 12};
    const unsigned numbers[] = {1, 2, 1, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.Number(keys[i]), numbers[i]);
    EXPECT_EQ(m.Key(2), 3u);
    EXPECT_EQ(m.IsOn(12), 1);
    EXPECT_EQ(m.InView3(12), 1);
    // SetOn takes a number, IsOn a key. Numbers 0 and 9 were not given out and change nothing.
    m.SetOn(0, false);
    m.SetOn(9, false);
    EXPECT_EQ(m.IsOn(7), 1);
    m.SetOn(2, false);
    EXPECT_EQ(m.IsOn(3), 0);
    m.SetViewFlags(1, false, true, false);
    EXPECT_EQ(m.InView1(7), 0);
    EXPECT_EQ(m.InView2(7), 1);
    EXPECT_EQ(m.IsOn(99), 0);

    ImpLayerMap two(2);
    two.Number(10);
    two.Number(20);
    // The map is full at two layers, so a third key shares the last number, which still belongs to
    // key 20.
    EXPECT_EQ(two.Number(30), 2);
    EXPECT_EQ(two.Key(2), 20u);

    // A fresh result record: units not set, no stores.
    const ImpResult r;
    EXPECT_EQ(r.Units(), kUnitsNotSet);
    EXPECT_EQ(r.Geometry(), nullptr);
    Imptask base(nullptr, 1, 1);
    EXPECT_EQ(base.Read(), 0);
    std::string name = "untouched";
    base.EntityName(name);
    EXPECT_EQ(name, "untouched");
    EXPECT_FALSE(base.HasStatus());
    base.CloseInput();
}
