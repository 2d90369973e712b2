// The settings store: what each setter stores, what a run works with, and
// the setting.dat dump.
#include "nesting/tessala/interface/Settings.h"

#include "nesting/tessala/tests/EngineTestSupport.h"

using namespace tsl;

namespace {

// Checks the two layers of the settings. The setters write a store, read back through Settings(),
// and translate or refuse some codes on the way; ApplySettings then derives Engine().params from
// that store by clamping, raising and turning values. SettingDumpText prints the stored side, so a
// value changed for the run does not show there. A test that looks at params therefore calls
// ApplySettings after its setters.
class SettingsTest : public tsltest::CleanEngine {};

// Compared as a whole, so a changed label, order or separator fails. Doubles print with six
// decimals: a ratio of 0.95 appears as 0.950000 and a tolerance of 0.0001 as 0.000100.
const char* const kDefaultDump =
    "----------------------------------------------------------------------\n"
    "Flat end = TRUE\n"
    "----------------------------------------------------------------------\n"
    "Common punch = TRUE (Obsolete)\n"
    "----------------------------------------------------------------------\n"
    "Machine type = Punching machine\n"
    "----------------------------------------------------------------------\n"
    "Nesting start corner is lower-left\n"
    "----------------------------------------------------------------------\n"
    "Nesting direction is SYSTEM_CONTROL\n"
    "----------------------------------------------------------------------\n"
    "Common cut = FALSE (Obsolete)\n"
    "----------------------------------------------------------------------\n"
    "Leadin type is not defined\n"
    "----------------------------------------------------------------------\n"
    "Leadin X = 0.000000\n"
    "Leadin Y = 0.000000\n"
    "----------------------------------------------------------------------\n"
    "Part in part = TRUE\n"
    "----------------------------------------------------------------------\n"
    "Minimum part in part hole size = 0.000000\n"
    "----------------------------------------------------------------------\n"
    "Part spacing = 0.000000\n"
    "----------------------------------------------------------------------\n"
    "Nesting border :\n"
    "left = 0.000000, right = 0.000000, bottom = 0.000000, top = 0.000000\n"
    "----------------------------------------------------------------------\n"
    "Pair = TRUE\n"
    "----------------------------------------------------------------------\n"
    "Pair ratio = 0.950000\n"
    "----------------------------------------------------------------------\n"
    "Tolerance = 0.000100\n"
    "----------------------------------------------------------------------\n"
    "Beam width = 0.000000\n"
    "----------------------------------------------------------------------\n"
    "Common cut travel X = -1.000000\n"
    "Common cut travel Y = -1.000000\n"
    "----------------------------------------------------------------------\n"
    "Nest around clamp = 0\n"
    "----------------------------------------------------------------------\n"
    "Utl low limit = 0.000000\n"
    "----------------------------------------------------------------------\n"
    "Grid option = 1\n"
    "----------------------------------------------------------------------\n"
    "Nest ir-stock/skeleton-stock first = 1\n"
    "----------------------------------------------------------------------\n"
    "Ir-stock/skeleton-stock edge allowance = 0.000000\n"
    "----------------------------------------------------------------------\n"
    "Nest extension = 0\n"
    "----------------------------------------------------------------------\n"
    "Debug mode = 0\n"
    "----------------------------------------------------------------------\n";

TEST_F(SettingsTest, DefaultDump) { EXPECT_EQ(SettingDumpText(), kDefaultDump); }

TEST_F(SettingsTest, SheetInfoCodes) {
    struct Case {
        int32_t cornerArg, storedCorner, directionArg, storedDirection;
    };
    // Corners are renumbered one to one (2 becomes 4, 3 becomes 2, 4 becomes 3), so
    // StartCornerArgument can undo it. Directions 1 and 2 change places, and the other values
    // tried, 0 and 7, both become 3.
    for (const Case c : {Case{1, 1, 1, 2}, Case{2, 4, 2, 1}, Case{3, 2, 0, 3}, Case{4, 3, 7, 3}}) {
        SetSheetInfo(c.cornerArg, c.directionArg, 5, 1, 2, 3, 4, 5, 9, 0.5, 0);
        EXPECT_EQ(Settings().startCorner, c.storedCorner) << c.cornerArg;
        EXPECT_EQ(Settings().packingDirection, c.storedDirection) << c.directionArg;
        EXPECT_EQ(StartCornerArgument(c.storedCorner), c.cornerArg);
    }
    // The last case above left corner 3 stored, and this call passes corner 5. Its part in part
    // flag of 0 is still stored, so the refusal does not cancel the call.
    SetSheetInfo(5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Settings().startCorner, 3) << "an unknown corner keeps the previous one";
    EXPECT_EQ(Settings().partInPart, 0);
    SetSheetInfo(1, 1, 5, 0, 0, 0, 0, 0, 9, 0, 0);
    EXPECT_EQ(Settings().partInPart, 1) << "flags store 1 for any non-zero value";
    EXPECT_EQ(Settings().pair, 1);
}

TEST_F(SettingsTest, CommonCutKeepsAnUnknownLeadinType) {
    // Type 6 is stored first so that the refused types have something to leave in place.
    SetCommonCut(1, 6, 1.5, 2.5);
    // A refused type blocks only itself: the flag and both lead-in lengths of the same call are
    // stored.
    for (int32_t bad : {14, 0, -3}) {
        SetCommonCut(0, bad, 3, 4);
        EXPECT_EQ(Settings().leadinType, 6);
        EXPECT_EQ(Settings().commonCut, 0);
        EXPECT_EQ(Settings().leadinX, 3);
        EXPECT_EQ(Settings().leadinY, 4);
    }
    // 13 is the highest type accepted here; 14 was refused above.
    SetCommonCut(1, 13, 0, 0);
    EXPECT_EQ(Settings().leadinType, 13);
}

TEST_F(SettingsTest, ApplyRaisesLeadinsToTheBeamButTheDumpKeepsTheValue) {
    SetCommonCut(1, 3, 0.5, 2);
    SetBeamWidth(1.2);
    ApplySettings();
    // X takes the larger of 0.5 and 1.2; Y is already above the beam width and stays 2.
    EXPECT_EQ(Engine().params.leadinX, 1.2);
    EXPECT_EQ(Engine().params.leadinY, 2);
    EXPECT_NE(SettingDumpText().find("Leadin X = 0.500000\n"), std::string::npos);
}

TEST_F(SettingsTest, ApplyTurnsLeadinsForTheStartCorner) {
    struct Case {
        int32_t cornerArg, type, runType;
        // Tells whether X and Y change places, which happens for the upper-left and lower-right
        // corners and not for the other two.
        bool swapped;
    };
    // Corner arguments: 3 upper-left, 4 upper-right, 2 lower-right.
    for (const Case c : {Case{3, 7, 10, true}, Case{3, 11, 12, true}, Case{4, 3, 6, false},
                         Case{4, 8, 7, false}, Case{2, 4, 6, true}, Case{2, 9, 9, true},
                         Case{1, 5, 5, false}}) {
        SCOPED_TRACE(c.cornerArg * 100 + c.type);
        SetSheetInfo(c.cornerArg, 3, 1, 0, 0, 0, 0, 0, 1, 0.95, 1);
        SetCommonCut(1, c.type, 3, 5);
        SetMaxCuttingTravel(100, 200);
        // Each round applies freshly stored values with the default beam width of 0, so 3 and 5
        // are not raised and only the turning shows.
        ApplySettings();
        const NestParameters& p = Engine().params;
        EXPECT_EQ(p.leadinType, c.runType);
        // Corner 3 turns the stored pair 3, 5 into 5, 3, and the travel limits 100, 200 follow the
        // same swap.
        EXPECT_EQ(p.leadinX, c.swapped ? 5 : 3);
        EXPECT_EQ(p.travelX, c.swapped ? 200 : 100);
        EXPECT_EQ(Settings().leadinType, c.type) << "the stored value stays";
    }
}

TEST_F(SettingsTest, ApplyClampsAndDerivedValues) {
    struct Case {
        double limit, runLimit, allowance, runAllowance;
    };
    // The limit is held between 0 and 1. The allowance keeps a tiny negative such as -0.00005,
    // while -0.5 becomes -999.
    for (const Case c : {Case{1.5, 1, -0.00005, -0.00005}, Case{-0.2, 0, -0.5, -999},
                         Case{0.4, 0.4, 2, 2}}) {
        SetUtlLowLimit(c.limit);
        SetIrStockEdgeAllowance(c.allowance);
        ApplySettings();
        EXPECT_EQ(Engine().params.utlLowLimit, c.runLimit);
        EXPECT_EQ(Engine().params.edgeAllowance, c.runAllowance);
    }
    // The run's flag is the opposite of the stored one: 0 here means regular sheets go first.
    SetNestIrStockFirst(0);
    SetSheetInfo(1, 3, 1, 2.5, 0, 0, 0, 0, 1, 0.95, 0);
    SetNestExtension(1);
    ApplySettings();
    EXPECT_EQ(Engine().params.regularSheetsFirst, 1);
    EXPECT_EQ(Engine().params.partGap, 2.5) << "grid option 0 nests with the part spacing as gap";
    EXPECT_EQ(Engine().params.searchStage, 8);
    EXPECT_EQ(Engine().params.strategyCount, 8);
}

TEST_F(SettingsTest, DumpTexts) {
    SetMachineType(9);
    SetFlatEnd(0);
    SetCommonCut(1, 8, 0, 0);
    // A non-zero mode such as 4 is printed as 1.
    SetDebugMode(4);
    const std::string dump = SettingDumpText();
    // The searches begin and end with a line break, so a text must fill its whole line to match.
    EXPECT_NE(dump.find("\nMachine is undefined\n"), std::string::npos);
    EXPECT_NE(dump.find("\nFlat end = FALSE\n"), std::string::npos);
    EXPECT_NE(dump.find("\nSelect right side leadin\n"), std::string::npos);
    EXPECT_NE(dump.find("\nCommon cut = TRUE (Obsolete)\n"), std::string::npos);
    EXPECT_NE(dump.find("\nDebug mode = 1\n"), std::string::npos);
    ResetSettings();
    EXPECT_NE(SettingDumpText().find("\nDebug mode = 1\n"), std::string::npos)
        << "the debug mode lives outside the settings block";
}

}  // namespace
