// The wireframe text reader under both loading rules, and a short seeded
// mutation run of its fuzz entry point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/WireframeReader.h"

// The entry point has no header, so it is declared here by hand. The C linkage and the parameter
// types must stay the same as in WireframeFuzz.cpp, or the test does not link.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace imp;

namespace {

// What one walk over a list found. A chain is counted once however many elements it has, and a
// lone line or arc counts as a chain of one.
struct Shape {
    int chains = 0, lines = 0, arcs = 0, points = 0;
};

// Rewinds first, so the tally does not depend on where the cursor stood, then steps to GDONE. The
// chain from kChain gives one GSINGLE_ELEMENT, two GLINE and one GARC.
Shape Count(GeomList& l) {
    Shape s;
    l.Rewind();
    for (int k = l.NextElement(0); k != GDONE; k = l.NextElement(0)) {
        if (k == GSINGLE_ELEMENT) ++s.chains;
        if (k == GLINE) ++s.lines;
        if (k == GSINGLE_POINT) ++s.points;
        if (k == GARC) {
            ++s.arcs;
            l.ArcAxis();
        }
    }
    return s;
}

// A line from (0,0) to (1,0), a quarter turn about (1,1) with radius 1 that starts at (1,1)+(0,-1)
// = (1,0) and ends at (2,1), then a line from there. Each start meets the end before it, which is
// what keeps the importer's result one chain.
const char* kChain =
    "3 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000\r\n"
    "7 1.000000 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 -1.000000 0.000000 1.000000 1.570796\r\n"
    "5 2.000000 1.000000 0.000000 0.000000 2.000000 0.000000\r\n";

}  // namespace

TEST(WireframeReaderTest, RulesAndRecords) {
    // Kinds 1 and 2 are a single line and arc, 3 and 6 open a chain, 4 and 7 carry it on, 5 and 8
    // end it. The importer joins only what meets: after a line ending at (1,0), one starting at
    // (5,0) makes a second chain. It also takes the low 16 bits of the kind, so 65537 is read as
    // 1.
    const struct {
        const char* name;
        const char* text;
        WireframeRule rule;
        bool ok;
        int chains, lines, arcs;
    } cases[] = {
        {"empty", "", WireframeRule::Importer, true, 0, 0, 0},
        {"line-arc-line chain", kChain, WireframeRule::Importer, true, 1, 2, 1},
        {"exporter splits chains", kChain, WireframeRule::Exporter, true, 3, 2, 1},
        {"3 4 4 5", "3 0 0 0 1 0 0\n4 1 0 0 1 0 0\n4 2 0 0 1 0 0\n5 3 0 0 1 0 0\n", WireframeRule::Importer, true,
         1, 4, 0},
        {"gap ends the chain", "3 0 0 0 1 0 0\n5 5 0 0 1 0 0\n", WireframeRule::Importer, true, 2, 2, 0},
        {"open chain is kept", "3 0 0 0 1 0 0\n4 1 0 0 1 0 0\n", WireframeRule::Importer, true, 1, 2, 0},
        {"2 inside a chain continues it",
         "6 0 0 0 0 0 1 1 0 0 1 3.141593\n2 0 0 0 0 0 1 -1 0 0 1 3.141593\n5 1 0 0 1 0 0\n", WireframeRule::Importer,
         true, 1, 1, 2},
        {"singles", "1 0 0 0 1 0 0\n2 0 0 0 0 0 1 1 0 0 1 1\n", WireframeRule::Importer, true, 2, 1, 1},
        {"kind 9", "9\n", WireframeRule::Importer, false, 0, 0, 0},
        {"kind 0", "1 0 0 0 1 0 0\n0 1 2\n", WireframeRule::Exporter, false, 0, 0, 0},
        {"short record", "1 0 0 0 1 0\n", WireframeRule::Importer, false, 0, 0, 0},
        {"not a number", "1 0 0 x 1 0 0\n", WireframeRule::Importer, false, 0, 0, 0},
        {"word for a kind", "line 0 0 0 1 0 0\n", WireframeRule::Exporter, false, 0, 0, 0},
        {"low 16 bits of the kind", "65537 0 0 0 1 0 0\n", WireframeRule::Importer, true, 1, 1, 0},
        {"whole kind for the exporter", "65537 0 0 0 1 0 0\n", WireframeRule::Exporter, false, 0, 0, 0},
        {"signs and exponents", "1 -0.000000 +1e0 0. 1 -0 0\n", WireframeRule::Importer, true, 1, 1, 0},
        {"non-finite", "1 nan 0 0 1 0 0\n", WireframeRule::Importer, false, 0, 0, 0},
        // A coordinate of 3e80 loaded, then no export could write it.
        {"past any drawing", "1 0 0 0 3e80 0 0\n", WireframeRule::Exporter, false, 0, 0, 0},
        {"largest drawn", "1 0 0 0 1e12 0 0\n", WireframeRule::Exporter, true, 1, 1, 0},
        {"sweep beyond a turn", "2 0 0 0 0 0 1 1 0 0 1 6288385\n", WireframeRule::Importer, false, 0, 0, 0},
        {"degenerate arc is a point", "3 0 0 0 1 0 0\n8 1 0 0 0 0 0 0 0 0 0 0\n", WireframeRule::Importer, true, 1,
         2, 0},
    };
    for (const auto& c : cases) {
        GeomList l;
        WireframeLoad load;
        EXPECT_EQ(LoadWireframeText(c.text, l, c.rule, &load), c.ok) << c.name << ": " << load.error;
        const Shape s = Count(l);
        EXPECT_EQ(s.chains, c.chains) << c.name;
        EXPECT_EQ(s.lines, c.lines) << c.name;
        EXPECT_EQ(s.arcs, c.arcs) << c.name;
        // A refusal must leave nothing behind: in the "kind 0" case the first record is good, yet
        // the list has to be empty.
        if (!c.ok) {
            EXPECT_GT(load.failedRecord, 0) << c.name;
            EXPECT_NE(load.error.find("record"), std::string::npos) << c.name;
            EXPECT_EQ(l.GetCount(), 0) << c.name;
        }
    }
    // The chain line-arc-line: the second line starts at the arc's end.
    GeomList l;
    ASSERT_TRUE(LoadWireframeText(kChain, l, WireframeRule::Importer));
    l.Rewind();
    Point3d lastStart;
    // Each line overwrites lastStart, so the walk leaves the start of the second one.
    for (int k = l.NextElement(0); k != GDONE; k = l.NextElement(0)) {
        if (k == GARC) l.ArcAxis();
        if (k == GLINE) lastStart = l.GetPoint();
    }
    // The file holds the sweep as 1.570796, about 3.3e-7 short of a quarter turn, so the tolerance
    // cannot be much tighter than 1e-6.
    EXPECT_NEAR(lastStart.x(), 2.0, 1e-6);
    EXPECT_NEAR(lastStart.y(), 1.0, 1e-6);
    // A stop request empties the list.
    GeomList stopped;
    WireframeLoad load;
    // The callback returns false once n reaches 2, which asks the reader to stop part way.
    // load.stopped tells this from a record that was refused.
    EXPECT_FALSE(LoadWireframeText(kChain, stopped, WireframeRule::Importer, &load,
                                   [](long n, const char*) { return n < 2; }));
    EXPECT_TRUE(load.stopped);
    EXPECT_EQ(stopped.GetCount(), 0);
}

// Passes when no input crashes the entry point, as nothing is asserted about the results. mt19937
// gives the same numbers on every platform, and plain remainders are used because the standard
// distributions may differ between libraries.
TEST(WireframeReaderTest, SeededMutationsOfTheFuzzEntry) {
    const unsigned seed = 1810;
    std::mt19937 rng(seed);
    const std::vector<std::string> seeds = {
        kChain,
        "1 0 0 0 1 0 0\n2 0 0 0 0 0 1 1 0 0 1 6.283185\n1 0 0 0 1 0 0\n",
        "3 0 0 0 0 0 0\n8 0 0 0 0 0 0 0 0 0 0 0\n",
        "6 1 1 1 0.577 0.577 0.577 1 -1 0 1.41 -2.5\n7 0 0 0 0 1 0 1 0 0 1 1\n5 0 0 0 1e300 -1e300 0\n"};
    // Mostly characters that records are made of, so that many edits still get past the number
    // parsing. The array's closing zero is left out by the "- 1" where it is used.
    const char alphabet[] = "0123456789 .-+e\n\r\t9x";
    for (int i = 0; i < 3000; ++i) {
        std::string s = seeds[static_cast<std::size_t>(i) % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        // Erasing can empty the string, and the remainder by its size below would then divide by
        // zero.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 4) {
                case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                case 1: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                case 2: s.erase(at, 1); break;
                // Repeats up to 39 characters from the chosen place at the end; substr stops at
                // the end of the string by itself.
                default: s += s.substr(at, rng() % 40); break;
            }
        }
        // The generator runs on from case to case, so to repeat case i the loop must be run from 0
        // up to it.
        SCOPED_TRACE("seed 1810 case " + std::to_string(i));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
}
