// The flat-pattern generation asking the bend tables: the outside radius
// given for a negative angle, the table flag set once (matched or not), and
// runs without tables leaving the flags alone.
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

class DudevuTablesTest : public foldtest::BendFolderTest {
protected:
    void SetUp() override {
        BendFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, "UNITS", "1"));
        // One table: thickness 1, outside radius 3, allowance 3.5 at 90 degrees.
        std::ofstream(folder_ / "t3.tab", std::ios::binary)
            << "@R3\r\nP1\r\n3\r\nD1\r\n0\r\n0\r\nSTEEL\r\n1\r\n90@@@3.5@@@\r\n";
        char rec[34];
        std::memset(rec, ' ', sizeof rec);
        std::memcpy(rec, "R3", 3);
        std::memcpy(rec + 21, "t3.tab", 7);
        std::ofstream(folder_ / "VIRTUAL.DIR", std::ios::binary).write(rec, sizeof rec);
        part.SetFlatDb(nullptr);
    }
    void Consider(int on) {
        AppSettings s;
        s.SetConsiderBendTables(on);
        ASSERT_EQ(s.Save(), 1);
    }
    double Factor(std::int32_t bend) {
        FlangeHandle h(part.ModelDb(), bend);
        return h.Buffer().NeutralAxis();
    }
    int Flag(std::int32_t bend) {
        FlangeHandle h(part.ModelDb(), bend);
        return h.Buffer().FlagF();
    }
    PartModel part{nullptr, nullptr};
};

TEST_F(DudevuTablesTest, NegativeAngleAsksWithTheOutsideRadius) {
    Consider(1);
    // Inside radius 2 at -90 degrees: the tables see outside radius 3.
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(30, 40, -kPi / 2, 2, 1, 0.44)));
    DudevuProcessor dudevu(&part);
    ASSERT_EQ(dudevu.Dudevu(1), 1);
    EXPECT_EQ(dudevu.TableState(), 2);
    const double expected = (3.5 / (kPi / 2) - (3 - 1)) / 1;
    EXPECT_NEAR(Factor(2), expected, 1e-9);
    EXPECT_EQ(Flag(2), 1);
    FlangeHandle flat(part.FlatDb(), 2);
    EXPECT_NEAR(flat.Buffer().NeutralAxis(), expected, 1e-9) << "the flat bend keeps the looked-up factor";
    flat.Release(0);
    // Looked up once: a changed table is not read again for a flagged bend.
    std::ofstream(folder_ / "t3.tab", std::ios::binary)
        << "@R3\r\nP1\r\n3\r\nD1\r\n0\r\n0\r\nSTEEL\r\n1\r\n90@@@9.5@@@\r\n";
    part.SetFlatDb(nullptr);
    DudevuProcessor again(&part);
    ASSERT_EQ(again.Dudevu(1), 1);
    EXPECT_NEAR(Factor(2), expected, 1e-9);
}

TEST_F(DudevuTablesTest, FlagsSetWithoutAMatchAndKeptWithoutTables) {
    // Outside radius 2 + ... at +90: R 5 matches no table; the bend keeps
    // its factor but is flagged.
    Consider(1);
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(30, 40, kPi / 2, 5, 1, 0.44)));
    {
        DudevuProcessor off(&part);
        ASSERT_EQ(off.Dudevu(0), 1);
        EXPECT_EQ(Flag(2), 0) << "a run without tables leaves the flag";
    }
    part.SetFlatDb(nullptr);
    Consider(0);
    {
        DudevuProcessor setting(&part);
        ASSERT_EQ(setting.Dudevu(1), 1);
        EXPECT_EQ(Flag(2), 0) << "tables asked for, but the setting is off";
    }
    part.SetFlatDb(nullptr);
    Consider(1);
    DudevuProcessor on(&part);
    ASSERT_EQ(on.Dudevu(1), 1);
    EXPECT_EQ(Flag(2), 1);
    EXPECT_DOUBLE_EQ(Factor(2), 0.44);
}

}  // namespace
