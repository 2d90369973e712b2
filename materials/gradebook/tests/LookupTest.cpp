// Bend deductions from a fixture tree, against the deduction computed here
// from the table values by the lookup's own rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "materials/gradebook/Material.h"
#include "materials/gradebook/tests/Fixture.h"

namespace {

using gbtest::Fel;

// Checks the bend deduction lookup against values worked out here. Carry turns a table deduction,
// which holds for a radius equal to the thickness, into one for another radius, and Lerp does the
// blending between table neighbours. The fixture writes a small Air table and a Coining table for
// CRS-1, and Bd asks Material for one value. An answer of 0 is how the lookup says that it has
// none.
constexpr double kPi = 3.141592653589793;

// The deduction for radius R from a table deduction D (radius = T).
double Carry(double d, double angle, double t, double r) {
    // Degrees to radians, as tan and the arc length pi - a need.
    const double a = kPi * angle / 180;
    // Solves the deduction formula for k with radius = thickness. For d = 1.7, 90 degrees and t =
    // 1: (4 - 1.7) / 1.5708 - 1 = 0.4642.
    const double k = ((2 * (t + t) / std::tan(a / 2) - d) / (kPi - a) - t) / t;
    // The same formula forwards with the real radius. With r = 2 and that k: 6 - 2.4642 * 1.5708 =
    // 2.1292, the worked example below. With r = t it gives d back.
    return 2 * (r + t) / std::tan(a / 2) - (k * t + r) * (kPi - a);
}

// Straight line through two points; x0 and x1 must differ.
double Lerp(double x0, double y0, double x1, double y1, double x) { return (y1 - y0) / (x1 - x0) * (x - x0) + y0; }

class Lookup : public gbtest::RootFixture {
protected:
    void SetUp() override {
        RootFixture::SetUp();
        // Rows of thickness 1.0 twice in the 90 block: the later one counts.
        gbtest::WriteFile(FelPath("CRS-1", "Air"),
                          Fel("CRS-1", "32", {8, 10, 12},
                              {"90 1.0 1.5 1.5 1.5", "90 1.0 1.6 1.7 1.8", "90 2.0 3.2 3.4 \"\"", "",
                               "120 1.0 0.8 0.9 1.0", "120 2.0 1.6 1.8 2.0", ""}));
        // 1.9 appears nowhere in the Air table, so a lookup that reads the wrong kind shows up.
        gbtest::WriteFile(FelPath("CRS-1", "Coining"), Fel("CRS-1", "32", {8}, {"90 1.0 1.9", ""}));
    }
    // Kind 2, the default, reads the Air file.
    double Bd(double angle, double t, double v, double r, int kind = 2) {
        char type[] = "CRS-1";
        return m_.GetBendDeduction(type, angle, t, v, r, kind);
    }
    Material m_;
};

TEST_F(Lookup, TableOfCases) {
    struct Case {
        const char* what;
        double angle, t, v, r, expected;
    };
    // A third of the way from 90 to 120 degrees: 1.7 - 0.8 / 3 = 1.4333.
    const double thirdWay = Lerp(90, 1.7, 120, 0.9, 100);
    // Blending goes by thickness, then V, then angle, and one missing neighbour turns the whole
    // answer into 0. Below or within 0.1 of the first V column the value scales in proportion
    // instead: V 8.05 gives 1.6 * 8.05 / 8 = 1.61, where blending towards 1.7 would give 1.6025.
    // Above the last column there is no answer.
    const Case cases[] = {
        {"exact cell", 90, 1.0, 10, 1.0, Carry(1.7, 90, 1, 1)},
        {"later duplicate row wins", 90, 1.0, 8, 1.0, Carry(1.6, 90, 1, 1)},
        {"within 0.01 of a row", 90, 1.005, 8, 1.005, Carry(1.6, 90, 1.005, 1.005)},
        {"angle between blocks", 100, 1.0, 10, 1.0, Carry(thirdWay, 100, 1, 1)},
        {"V between columns", 90, 1.0, 9, 1.0, Carry(1.65, 90, 1, 1)},
        {"thickness between rows", 90, 1.5, 8, 1.5, Carry(Lerp(1, 1.6, 2, 3.2, 1.5), 90, 1.5, 1.5)},
        {"all three directions", 100, 1.5, 9, 1.5,
         Carry(Lerp(90, Lerp(8, Lerp(1, 1.6, 2, 3.2, 1.5), 10, Lerp(1, 1.7, 2, 3.4, 1.5), 9), 120,
                    Lerp(8, Lerp(1, 0.8, 2, 1.6, 1.5), 10, Lerp(1, 0.9, 2, 1.8, 1.5), 9), 100),
               100, 1.5, 1.5)},
        {"V below the table scales", 90, 1.0, 6, 1.0, Carry(1.6 * 6 / 8, 90, 1, 1)},
        {"V within 0.1 of the first column scales", 90, 1.0, 8.05, 1.0, Carry(1.6 * 8.05 / 8, 90, 1, 1)},
        {"worked example", 90, 1.0, 10, 2.0, 2.1292036732051036},
        {"V above the table", 90, 1.0, 14, 1.0, 0},
        {"angle below the table", 20, 1.0, 10, 1.0, 0},
        {"angle above the table", 150, 1.0, 10, 1.0, 0},
        {"no bend", 180, 1.0, 10, 1.0, 0},
        {"thinner than every row", 90, 0.5, 10, 0.5, 0},
        {"thicker than every row", 90, 3.0, 10, 3.0, 0},
        {"missing cell hit", 90, 2.0, 12, 2.0, 0},
        {"thickness blend with a missing cell", 90, 1.5, 12, 1.5, 0},
        {"V blend with a missing cell", 90, 2.0, 11, 2.0, 0},
        {"angle blend with a missing cell", 100, 2.0, 12, 2.0, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(Bd(c.angle, c.t, c.v, c.r), c.expected, 1e-12) << c.what;
    EXPECT_NEAR(Bd(90, 1, 8, 1, 1), Carry(1.9, 90, 1, 1), 1e-12) << "kind 1 reads the Coining file";
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Lookup, QuotietyOfTheWorkedExample) {
    EXPECT_NEAR(m_.GetQuotiety(1.7, kPi / 2, 1, 1), 0.46422547644543766, 1e-15);
    // A flat sheet makes pi - angle zero, which would be a division by zero; 0 is returned
    // instead, as it is for the zero last argument below.
    EXPECT_EQ(m_.GetQuotiety(1.7, kPi, 1, 1), 0.0);
    EXPECT_EQ(m_.GetQuotiety(1.7, kPi / 2, 1, 0), 0.0);
}

TEST_F(Lookup, InchUnits) {
    m_.SetUnit(0);
    char type[] = "CRS-1";
    // One millimetre in inches. V and radius go in as inches too, and the expected result is
    // worked out in millimetres and divided by 25.4.
    const double t = 0.0393700787;
    EXPECT_NEAR(m_.GetUnitBendDeduction(type, 90, t, 10 / 25.4, t, 2), Carry(1.7, 90, t * 25.4, t * 25.4) / 25.4,
                1e-9);
    m_.SetUnit(7);  // any other value is millimetres
    EXPECT_NEAR(m_.GetUnitBendDeduction(type, 90, 1, 10, 1, 2), Carry(1.7, 90, 1, 1), 1e-12);
}

TEST_F(Lookup, WriteProtectedFileIsRead) {
    ::chmod(FelPath("CRS-1", "Air").c_str(), 0444);
    EXPECT_NEAR(Bd(90, 1, 10, 1), Carry(1.7, 90, 1, 1), 1e-12);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Lookup, MissingFileShowsOneMessagePerCall) {
    EXPECT_EQ(Bd(90, 1, 10, 1, 3), 0.0);  // no RR file
    EXPECT_EQ(Bd(90, 1, 10, 1, 5), 0.0);  // no Hemming file
    // Two failed calls, two messages: the failure is reported each time, not just once.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0], "File can not be opened.");
}

TEST_F(Lookup, TypeThatIsNoFolderNameIsNotLookedUp) {
    // An empty type name would drop out of the path and lead to this folder, so a file is put
    // within its reach.
    gbtest::WriteFile(app_ / "MaterialType" / "Air" / "x.fel", gbtest::Fel("x", "1", {8}, {"90 1.0 1.6", ""}));
    for (const char* bad : {"..", "../CRS-1", "a/b", "", "  "}) {
        std::string t = bad;
        EXPECT_EQ(m_.GetBendDeduction(t.data(), 90, 1, 8, 1, 2), 0.0) << bad;
    }
}

TEST_F(Lookup, CopyAnswersLikeTheOriginal) {
    char type[] = "CRS-1";
    // Loads the table into m_, so that the copies below have something to carry over.
    m_.GetDeduction(type, 90, 1, 10, 2);
    const Material copy(m_);
    Material assigned;
    assigned = m_;
    for (const Material* c : std::initializer_list<const Material*>{&copy, &assigned}) {
        Material x(*c);
        // The blocks for 90 and 120 degrees.
        EXPECT_EQ(x.BlockCount(), 2);
        // The plain table value, not yet carried to another radius.
        EXPECT_NEAR(x.GetVsizebendDeduction(1.0, 10, 1), 1.7, 1e-15);
        EXPECT_EQ(x.DatabasePath(), m_.DatabasePath());
    }
}

TEST(MaterialNames, ThicknessTextAndRounding) {
    Material m;
    EXPECT_EQ(m.FormatThickness(2), "2.000");
    EXPECT_EQ(m.FormatThickness(0.5), "0.500");
    EXPECT_EQ(m.FormatThickness(1.25), "1.250");
    EXPECT_EQ(m.FormatThickness(1.234567), "1.234567");
    EXPECT_EQ(m.FormatThickness(1.23456), "1.23456");
    EXPECT_EQ(m.RoundThickness(1.23456789), 1.234568);
    EXPECT_EQ(m.GetUnit(), 1);
}

}  // namespace
