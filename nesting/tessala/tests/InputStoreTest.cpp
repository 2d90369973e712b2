// The input store: bracket rules of the NAdd/NEnd operations, duplicates,
// where outline elements go, cluster members, and the input.dat dump.
#include "nesting/tessala/interface/InputStore.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "nesting/tessala/tests/EngineTestSupport.h"

using namespace tsl;
using tsltest::ErrorOf;

namespace {

// Feeds a fresh input store through the Add and End operations, then reads the resulting records
// straight from Input(). Records pass through two stages: an Add call opens one, and closing it
// puts it in its list, so many tests look at both the open pointer and the list. Which record is
// open decides where the next line, arc or tool location goes, so the order of calls inside a test
// is part of what it checks. The later tests compare the text dump of the store with expected
// text, character by character.
class InputStoreTest : public tsltest::CleanEngine {};

// A null set counts as 0, so an outline that was never created and an empty one look the same to
// the tests.
int CountElements(const ProfileSet* s) {
    int n = 0;
    for (const ProfileElement* e = s ? s->elements : nullptr; e; e = e->next) ++n;
    return n;
}

// Walks any record type linked through next; a null list has length 0. Tools need this one because
// their elements hang directly on the tool, not in a ProfileSet.
template <class T>
int Length(const T* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

TEST_F(InputStoreTest, DuplicatesUpdateOrAreDropped) {
    AddStockSheet(2, 1250, 2500, 1, kNoGrain);
    // The width differs by only 0.0000005, so this is still the first sheet. Its values are
    // replaced, not summed: the quantity becomes 7, not 2 + 7 = 9.
    AddStockSheet(7, 1250.0000005, 2500, 3, 0.5);
    ASSERT_EQ(Length(Input().stockSheets), 1);
    EXPECT_EQ(Input().stockSheets->quantity, 7);
    EXPECT_EQ(Input().stockSheets->priority, 3);
    EXPECT_EQ(Input().stockSheets->grainAngle, 0.5);
    AddStockSheet(1, 2500, 1250, 1, kNoGrain);  // the sizes the other way round are another sheet
    EXPECT_EQ(Length(Input().stockSheets), 2);

    AddClamp(0, 0, 10, 40, 100);
    AddClamp(0, 0, 10, 40, 100);
    EXPECT_EQ(Length(Input().clamps), 1);
    // Only the last value differs, by 0.001, and that is enough to make a second clamp.
    AddClamp(0, 0, 10, 40, 100.001);
    EXPECT_EQ(Length(Input().clamps), 2);
}

TEST_F(InputStoreTest, PartNamesCompareWithoutCase) {
    AddPart("B1", 5, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddLine(0, 0, 10, 0, 1);
    EndPart();
    // The name matches B1 in another case, so no part opens and the listed one keeps its single
    // element.
    AddPart("b1", 3, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddLine(0, 0, 5, 0, 1);  // nothing is open: dropped
    EndPart();
    ASSERT_EQ(Length(Input().parts), 1);
    EXPECT_EQ(CountElements(Input().parts->outline), 1);
    // Closing the part also clears the last element, so a later tool hit cannot attach to a
    // finished outline.
    EXPECT_EQ(Input().lastElement, nullptr);
    // An empty name opens nothing.
    AddPart("", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    EXPECT_EQ(Input().openPart, nullptr);
}

// With an irregular stock and a part open together, the stock takes the elements until it is
// closed; the part stays open behind it and receives the next line.
TEST_F(InputStoreTest, ElementsGoToTheIrregularStockFirst) {
    AddIrStockSheet("SKEL", 1, 1, kNoGrain);
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddLine(0, 0, 1, 0, 1);
    AddArc(0, 0, 5, 0, 6.283185307179586, 1);
    EXPECT_EQ(CountElements(Input().openIrStock->outline), 2);
    EXPECT_EQ(CountElements(Input().openPart->outline), 0);
    EndIrStockSheet();
    AddLine(0, 0, 1, 0, 1);
    EXPECT_EQ(CountElements(Input().openPart->outline), 1);
    AddIrStockSheet("skel", 1, 1, kNoGrain);
    EXPECT_EQ(Input().openIrStock, nullptr) << "a listed name adds nothing";
    EXPECT_EQ(Length(Input().parts), 1) << "opening an irregular stock closed the part";
}

TEST_F(InputStoreTest, ToolsOpenOncePerNumber) {
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddTool(5);
    // Goes to the tool although a part is open too, which is why tool and part end up with one
    // element each.
    AddLine(0, 0, 1, 1, 0);
    EndTool();
    AddTool(5);  // already listed: nothing opens, lines go to the part
    EXPECT_EQ(Input().openTool, nullptr);
    AddLine(0, 0, 2, 2, 1);
    ASSERT_EQ(Length(Input().tools), 1);
    // The number is passed as an integer but kept as text.
    EXPECT_STREQ(Input().tools->number, "5");
    EXPECT_EQ(Length(Input().tools->elements), 1);
    EXPECT_EQ(CountElements(Input().openPart->outline), 1);
}

TEST_F(InputStoreTest, ToolHitsAttachToTheLastElement) {
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddLine(0, 0, 10, 0, 1);
    // Attaches to the line just added, the store's last element; the locations that follow belong
    // to this block until it closes.
    AddToolhit(12);
    AddToolLocation(1, 2, 0);
    AddToolLocation(3, 4, 0.5);
    AddToolhit(0);  // closes the block and opens nothing
    EXPECT_EQ(Input().openToolhit, nullptr);
    AddToolLocation(9, 9, 9);  // no block: ignored
    const ProfileElement* e = Input().openPart->outline->elements;
    ASSERT_NE(e->toolhits, nullptr);
    EXPECT_STREQ(e->toolhits->toolNumber, "12");
    EXPECT_EQ(Length(e->toolhits->locations), 2);
    EndPart();
    AddToolhit(3);
    AddToolLocation(1, 1, 1);
    // Taken after both records exist, so the difference shows only what EndToolhit gives back: the
    // hit block and its one location, 2 in all.
    const std::size_t freeBefore = PoolFreeBlockTotal();
    EndToolhit();  // no last element: the block is freed
    EXPECT_EQ(PoolFreeBlockTotal(), freeBefore + 2);
}

TEST_F(InputStoreTest, ClusterMembers) {
    // The part has to be listed before members can name it; a member whose part is not listed is
    // dropped.
    AddPart("B1", 10, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    EndPart();
    AddCluster("C", 1, 2);
    // A leading _M marks a mirrored member, and the name ends at the first blank, so this text
    // yields B1 with mirrored set to 1.
    const char hostText[] = "_MB1 more text";
    AddPartToCluster("C", hostText, 1, 1, 2, 0.5);
    AddPartToCluster("c", "_mb1", 1, 0, 0, 0);
    // A count of 3 adds three separate members. With the two calls above that makes 1 + 1 + 3 = 5,
    // and the two calls below add none.
    AddPartToCluster("C", "B1", 3, 5, 6, 0);
    AddPartToCluster("C", "B2", 1, 0, 0, 0);  // not a listed part
    AddPartToCluster("C", "B1", 0, 0, 0, 0);  // no count
    // The name is cut out without writing into the host's own string.
    EXPECT_STREQ(hostText, "_MB1 more text");
    EndCluster();
    ASSERT_EQ(Length(Input().clusters), 1);
    const InputCluster* c = Input().clusters;
    EXPECT_EQ(Length(c->memberNames), 5);
    // Names and placements are two parallel lists of equal length, matched by position; the third
    // placement is the first of the three unmirrored B1 members.
    EXPECT_EQ(Length(c->memberPlacements), 5);
    EXPECT_STREQ(c->memberNames->name, "B1");
    EXPECT_EQ(c->memberPlacements->mirrored, 1);
    EXPECT_EQ(c->memberPlacements->next->mirrored, 1);
    EXPECT_EQ(c->memberPlacements->next->next->mirrored, 0);
    // After the cluster is closed, members join the listed cluster by name.
    AddPartToCluster("C", "B1", 1, 0, 0, 0);
    EXPECT_EQ(Length(c->memberNames), 6);
}

TEST_F(InputStoreTest, StoredPartValues) {
    const double angles[] = {0.5, 2.0};
    // Two of these values are not stored as given: the common cut type 7 becomes 0 and the
    // priority 0 becomes 2.
    AddPart("A", 4, 1, 2, angles, 7, 0, 1.25, 1);
    const InputPart* p = Input().openPart;
    EXPECT_EQ(p->priority, 2);
    EXPECT_EQ(p->commonCutType, 0);
    EXPECT_EQ(p->angleCount, 2);
    EXPECT_EQ(p->angles[1], 2.0);
    EXPECT_EQ(p->grainDirection, 1.25);
}

// While a lead-in is open it takes the lines, so the part's outline keeps its one element although
// three lines are added before EndPart.
TEST_F(InputStoreTest, LeadinsBelongToTheOpenPart) {
    AddPart("A", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddLine(0, 0, 1, 0, 1);
    AddLeadin();
    AddLine(0, 0, -1, 0, 1);
    AddLeadin();  // closes the first lead-in
    AddLine(0, 0, 0, -1, 1);
    EndLeadin();
    EndPart();
    AddLeadin();
    AddLine(5, 5, 1, 1, 1);
    EndLeadin();  // no part open: freed
    ASSERT_EQ(Length(Input().parts->leadins), 2);
    EXPECT_EQ(CountElements(Input().parts->outline), 1);
}

// The boundary is tested from both sides: a name of 200 characters gives error 116, one of 199 is
// accepted, and -1 means no error.
TEST_F(InputStoreTest, InvalidInputIsRefusedBeforeTheStoreChanges) {
    const std::string longName(200, 'x');
    const double angle = 0;
    EXPECT_EQ(ErrorOf([&] { AddPart(longName.c_str(), 1, 0, 0, nullptr, 0, 1, kNoGrain, 0); }), 116);
    // Only one double stands behind the pointer, so the count of 751 has to be refused before any
    // angle is read.
    EXPECT_EQ(ErrorOf([&] { AddPart("A", 1, 0, 751, &angle, 0, 1, kNoGrain, 0); }), 116);
    // Two angles are announced without an array; a null pointer is accepted only along with a
    // count of 0, as in the other calls.
    EXPECT_EQ(ErrorOf([&] { AddPart("A", 1, 0, 2, nullptr, 0, 1, kNoGrain, 0); }), 116);
    EXPECT_EQ(ErrorOf([&] { AddIrStockSheet(longName.c_str(), 1, 1, kNoGrain); }), 116);
    EXPECT_EQ(ErrorOf([&] { AddCluster(longName.c_str(), 1, 1); }), 116);
    EXPECT_EQ(ErrorOf([&] { AddPartToCluster("C", ("_M" + longName).c_str(), 1, 0, 0, 0); }), 116);
    EXPECT_EQ(Input().parts, nullptr);
    EXPECT_EQ(Input().openPart, nullptr);
    const std::string longest(199, 'y');
    EXPECT_EQ(ErrorOf([&] { AddPart(longest.c_str(), 1, 0, 0, nullptr, 0, 1, kNoGrain, 0); }), -1);
}

// The expected text fixes the section order and small format differences: outline elements print
// their code after the dash, while tool and lead-in elements leave it out. A part without angles
// has no ANGLES field, and an empty outline still prints both pattern markers.
TEST_F(InputStoreTest, DumpOfASmallJob) {
    AddStockSheet(2, 1250, 2500, 1, kNoGrain);
    AddIrStockSheet("SK", 1, 2, 0);
    AddLine(0, 0, 100, 0, 1);
    EndIrStockSheet();
    AddClamp(1, 2, 3, 4, 5);
    AddTool(7);
    AddArc(0, 0, 2, 0, 6.5, 0);
    EndTool();
    const double angles[] = {0, 1.5};
    AddPart("P1", 3, 1, 2, angles, 2, 1, kNoGrain, 0);
    AddLine(0, 0, 10, 0, 1);
    AddToolhit(7);
    AddToolLocation(1, 0, 0);
    EndToolhit();
    AddLeadin();
    AddLine(0, 0, -2, 0, 1);
    EndLeadin();
    EndPart();
    AddPart("P2", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    EndPart();
    AddCluster("CL", 2, 1);
    AddPartToCluster("CL", "P2", 1, 0, 0, 0);
    EndCluster();
    const std::string stars(89, '*');
    auto banner = [&](const std::string& title) {
        std::string mid = "*" + std::string(16, ' ') + title;
        // Pads to 88 characters before the closing star, so the title line is as wide as the 89
        // stars. TOOL, for example, gives 1 + 16 + 4 = 21 characters and then 67 blanks.
        mid += std::string(88 - mid.size(), ' ') + "*";
        return stars + "\n" + mid + "\n" + stars + "\n";
    };
    const std::string expected =
        banner("stock sheet") +
        "width = 1250.000000, height = 2500.000000, qty = 2, priority = 1, grain_dir = -999.000000\n\n" +
        banner("irstock / skeleton sheet") +
        "name = SK, qty = 1, priority = 2, grain_dir = 0.000000\n\n<< START PATTERN >>\n\n"
        "LINE - 1 0.000000 0.000000 100.000000 0.000000\n\n<< END PATTERN >>\n\n" +
        banner("clamp info") +
        "xmin = 1.000000, ymin = 2.000000, xmax = 3.000000, ymax = 4.000000, xstk = 5.000000\n\n" +
        banner("TOOL") + "TOOL ID = 7\nARC - 0.000000 0.000000 2.000000 0.000000 6.500000\n\n" +
        banner("PART") +
        "NAME = P1, QTY = 3, FILLER_QTY = 1, NUM_ANGLES = 2, ANGLES = 0.000000 1.500000 , "
        "COMMON_CUT = 2, PRIORITY = 1, GRAIN_DIR = -999.000000, MIRROR = 0\n\n<< START PATTERN >>\n\n"
        "LINE - 1 0.000000 0.000000 10.000000 0.000000\nTOOL ID = 7\n1.000000, 0.000000, 0.000000\n\n"
        "<< END PATTERN >>\n\n<< START LEADIN PATTERN >>\n\nLINE - 0.000000 0.000000 -2.000000 0.000000\n\n"
        "<< END LEADIN PATTERN >>\n\n" +
        banner("PART") +
        "NAME = P2, QTY = 1, FILLER_QTY = 0, NUM_ANGLES = 0, COMMON_CUT = 0, PRIORITY = 1, "
        "GRAIN_DIR = -999.000000, MIRROR = 0\n\n<< START PATTERN >>\n\n\n<< END PATTERN >>\n\n" +
        banner("CLUSTER") + "NAME = CL, TYPE = 2, QTY = 1\nPART : P2\n\n";
    EXPECT_EQ(InputDumpText(), expected);
}

TEST_F(InputStoreTest, DumpedElementsCarryPrintfDigits) {
    // Rounding halves, negative zero, tiny, huge and long fractions.
    const double values[] = {0.0, -0.0, 0.0000005, -0.0000005, 0.0000015, 2.5e-7, 1234567.0000005, 0.1 + 0.2,
                             -123.4564999, 999999.9999995, -1e15, 4.35e17, 1e300, -1.7976931348623157e308,
                             5e-324, 2.675, 1.0 / 3, 0.0078125, -0.0234375, 9007199254.740991, 9007199255.0,
                             -8589934591.9999995, 1e-7, 4.9999995e-7};
    AddPart("NUMBERS", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    std::string expected;
    // The largest double prints as a sign, 309 digits, a point and 6 decimals, 317 characters;
    // five of them take 1,585, so a full ARC line still fits.
    char line[2048];
    const int n = static_cast<int>(std::size(values));
    for (int i = 0; i < n; ++i) {
        // The shifted indices wrap around the table, so the values move through the different
        // fields of a line and an arc.
        const double a = values[i], b = values[(i + 3) % n], c = values[(i + 5) % n], d = values[(i + 7) % n],
                     f = values[(i + 11) % n];
        // Mixes zero, negative and positive codes: i = 3 gives -3000, i = 4 gives 4.
        const int code = i % 3 == 0 ? -i * 1000 : i;
        AddLine(a, b, c, d, code);
        std::snprintf(line, sizeof line, "LINE - %d %lf %lf %lf %lf\n", code, a, b, c, d);
        expected += line;
        AddArc(b, c, d, f, a, code);
        std::snprintf(line, sizeof line, "ARC - %d %lf %lf %lf %lf %lf\n", code, b, c, d, f, a);
        expected += line;
    }
    // And random values of every size the outlines meet.
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-30, 40);
    for (int i = 0; i < 400; ++i) {
        double v[5];
        // Sizes run from far below the sixth decimal, where only a signed zero is printed, up to
        // about 2^40. The fixed seed makes a failure repeatable.
        for (double& x : v) x = std::ldexp(mantissa(rng), exponent(rng));
        AddLine(v[0], v[1], v[2], v[3], 1);
        std::snprintf(line, sizeof line, "LINE - 1 %lf %lf %lf %lf\n", v[0], v[1], v[2], v[3]);
        expected += line;
        AddArc(v[0], v[1], v[2], v[3], v[4], 0);
        std::snprintf(line, sizeof line, "ARC - 0 %lf %lf %lf %lf %lf\n", v[0], v[1], v[2], v[3], v[4]);
        expected += line;
    }
    EndPart();
    // Stock sheets carry the same digits (sizes a sheet can have, the grain
    // any value; quantities and priorities of every sign and size).
    std::string sheets;
    const int32_t counts[] = {1, 0, 7, 2147483647, 12, 300};
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
    const int32_t priorities[] = {1, -1, 0, -2147483647 - 1, 99, 5};
    for (int i = 0; i < n; ++i) {
        // Adding 1 keeps both sizes positive, and the i in x helps keep sheets apart: sizes that
        // match an earlier sheet would update it and leave one line fewer in the dump.
        const double y = std::fabs(values[i]) + 1, x = std::fabs(values[(i + 7) % n]) + 1 + i,
                     grain = values[(i + 3) % n];
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const int32_t q = counts[i % 6], pr = priorities[i % 6];
        AddStockSheet(q, y, x, pr, grain);
        std::snprintf(line, sizeof line, "width = %lf, height = %lf, qty = %d, priority = %d, grain_dir = %lf\n", y,
                      x, q, pr, grain);
        sheets += line;
    }
    const std::string dump = InputDumpText();
    // The marker with its two newlines is 21 characters long. No irregular stock exists here, so
    // the first pattern in the dump is the part's outline.
    const std::size_t from = dump.find("<< START PATTERN >>\n\n") + 21;
    ASSERT_EQ(dump.substr(from, expected.size()), expected);
    // Finds the star that ends the title line, skips it and its newline (2), then the row of 89
    // stars with its newline (90), and lands on the first sheet.
    const std::size_t sheetsFrom = dump.find("*\n", dump.find("stock sheet")) + 2 + 90;
    EXPECT_EQ(dump.substr(sheetsFrom, sheets.size()), sheets);
}

// CloseOpenRecords closes part B and its lead-in but not the cluster, which therefore is not in
// the cluster list yet.
TEST_F(InputStoreTest, CloseOpenRecordsLeavesTheClusterOpen) {
    AddPart("A", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    EndPart();
    AddCluster("C", 1, 1);
    AddPart("B", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);  // an open cluster stays open
    AddLeadin();
    CloseOpenRecords();
    EXPECT_EQ(Length(Input().parts), 2);
    EXPECT_NE(Input().openCluster, nullptr);
    EXPECT_EQ(Input().clusters, nullptr);
    EXPECT_EQ(Input().openLeadin, nullptr);
}

}  // namespace
