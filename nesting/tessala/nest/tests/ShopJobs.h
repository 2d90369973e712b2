// The jobs a shop meets, made from a seed for the nesting soak: parts with
// arcs and round holes (frames that take other parts in their holes),
// discs alone and among polygons in both grid options, arrays of 18-250
// copies in grid mode and group packing, irregular stocks with holes from
// every start corner, clamps, and mixes of 2-7 part types.
// A job is written as a .tsl replay file (so that a failing seed can be
// kept and run by the host as it stands) and described exactly, arcs as
// arcs, for the shop judge (ShopJudge.h).
#pragma once

#include <string>
#include <vector>

#include "nesting/tessala/nest/tests/JobRunner.h"

namespace tsltest {

// One element of a closed ring: a line from (x, y) to (x + dx, y + dy),
// or an arc about (cx, cy) of radius r from angle `start` through `sweep`
// (signed, counter-clockwise positive).
struct ShopElement {
    bool arc = false;
    double x = 0, y = 0, dx = 0, dy = 0;
    double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
};

// A ring runs with its material on the left: an outline counter-clockwise,
// a hole clockwise. So an arc of positive sweep bulges out of the material
// (its centre lies on the material side) and one of negative sweep cuts in.
using ShopRing = std::vector<ShopElement>;

// Builds a ring element by element from a start point. A pen that drops
// points leaves out a line of no length (where a shape's pieces meet
// exactly, as fillets do).
class RingPen {
public:
    RingPen(double x, double y, bool dropPoints = false) : x_(x), y_(y), dropPoints_(dropPoints) {}
    RingPen& LineTo(double x, double y);
    // An arc about (cx, cy) from the pen, turning through `sweep`.
    RingPen& ArcAbout(double cx, double cy, double sweep);
    ShopRing Ring() const { return ring_; }

private:
    double x_, y_;
    bool dropPoints_;
    ShopRing ring_;
};

// A full circle, clockwise for a hole.
ShopRing ShopCircle(double cx, double cy, double r, bool hole);

struct ShopShape {
    ShopRing outline;
    std::vector<ShopRing> holes;
    double discRadius = 0;  // > 0: a whole disc about (r, r), outline its one arc
};

// The grain of a part, sheet or stock in radians; kShopNoGrain: none.
constexpr double kShopNoGrain = -999;

struct ShopPart {
    std::string name;
    int quantity = 1;
    std::vector<double> angles;  // radians; empty: any angle
    ShopShape shape;
    // The shop-floor fields: filler copies beside the order, the group
    // (priority), the grain and whether a copy may be turned over.
    int filler = 0;
    int priority = 1;
    double grain = kShopNoGrain;
    bool mirror = false;
};

struct ShopStock {
    std::string name;  // the irregular stock's name
    int quantity = 1;
    ShopShape shape;
    int priority = 1;
    double grain = kShopNoGrain;
};

// A size of rectangular sheet besides the job's first (sheetX x sheetY).
struct ShopSheet {
    double x = 0, y = 0;
    int quantity = 1, priority = 1;
    double grain = kShopNoGrain;
};

struct ShopJob {
    std::string kind;  // the kind of job, as the soak prints it
    std::string what;  // its make-up in a few words
    unsigned seed = 0;
    int startCorner = 1, gridOption = 0, partInPart = 0, machineType = 1;
    bool groupPacking = false;
    double spacing = 0;
    double border[4] = {0, 0, 0, 0};  // left, right, bottom, top, as given
    double sheetX = 3000, sheetY = 1500;
    int sheets = 0;  // rectangular sheets (0: none)
    std::vector<ShopStock> irStocks;
    std::vector<Clamp> clamps;
    std::vector<ShopPart> parts;
    // The shop-floor fields: packing direction, the first sheet size's
    // group and grain and the further sizes, irregular stocks first or
    // not and their edge allowance (kShopNoGrain: none given), parts
    // between the clamps.
    int direction = 3;
    int sheetPriority = 1;
    double sheetGrain = kShopNoGrain;
    std::vector<ShopSheet> moreSheets;
    int irStockFirst = 1;
    double edgeAllowance = 0;
    int nestAroundClamp = 0;
};

// The kinds of job, each seed making one of them: kind (seed - 1) % count.
int ShopKindCount();
ShopJob MakeShopJob(unsigned seed);
std::string ShopJobTsl(const ShopJob& job);

// The jobs of the shop-floor rules, a family of their own: every field of
// the job file the engine reads drawn in random combinations (filler
// quantities, turned-over copies, part and sheet grain along x, along y
// and at other angles, one and several part types on shaped stocks and
// remnants with holes, sheet groups, clamps with parts between them, every
// start corner and packing direction). Kind (seed - 1) % count.
int ShopRuleKindCount();
ShopJob MakeShopRuleJob(unsigned seed);

}  // namespace tsltest
