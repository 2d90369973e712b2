// Reading machine specification files: spec types, sections of the requested
// machine, table sections and their rows, value conversions, and the files
// that fail to load with a message naming them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/tests/TempRoot.h"
#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/SpecTable.h"
#include "runtime/presscatalog/MachineSpec.h"
#include "runtime/presscatalog/MachineSpecSerializer.h"
#include "runtime/presscatalog/RTXMLUtilities.h"

namespace {

// The MachineSpecFile tests load small XML files and check what arrived by querying the loaded
// spec, or check the error text when a load fails. Load hands over one MachineSpec for a file and
// machine, TableOf picks a table from it, a Lookup collects the column and keys of a query, and
// Number or Flag unwraps the answer. Table pointers are used only while their spec is alive. The
// last two tests check the text conversions and the child iterator on their own.
std::string DataPath(const std::string& file) { return std::string(PRESSCATALOG_TEST_DATA) + "/" + file; }

// The serializer leaves its specs as raw pointers in m_machineSpecs, and the unique_ptr takes over
// the single one, which must outlive the local serializer. The machine type is fixed at 7, which
// the punch test reads back.
std::unique_ptr<MachineSpec> Load(const std::string& file, const std::string& machine, std::string* error = nullptr) {
    MachineSpecSerializer serializer;
    const bool ok = serializer.LoadMachineSpec(DataPath(file), 7, machine);
    if (error) *error = serializer.GetLastError();
    // A failed load must leave no half-built spec behind. EXPECT is used because ASSERT can't
    // stand in a function that returns a value.
    EXPECT_EQ(serializer.m_machineSpecs.size(), ok ? 1u : 0u);
    if (!ok) return nullptr;
    return std::unique_ptr<MachineSpec>(serializer.m_machineSpecs.front());
}

// Gives null both when the name is unknown and when the parameter is not a table, so one null
// check covers either case.
SpecTable* TableOf(MachineSpec& spec, const std::string& name) {
    return dynamic_cast<SpecTable*>(spec.FindParameter(name, true));
}

// One lookup with the query made of the given values.
class Lookup {
public:
    // The column name must be the first entry of the query, and the keys follow in call order:
    // Lookup("ModelTime").S("M12") sends "ModelTime", then "M12".
    explicit Lookup(std::string column) { Add(new RtString("temp", std::move(column))); }
    Lookup& S(const std::string& v) { return Add(new RtString("temp", v)); }
    Lookup& N(double v) { return Add(new Double("temp", v)); }
    Lookup& B(bool v) { return Add(new RtBOOL("temp", v)); }
    // A missing table gives null instead of a crash, and Number and Flag then report it as a
    // failure.
    IParam* In(SpecTable* table) const { return table ? table->QueryValue(m_list) : nullptr; }

private:
    // Each value is in both lists: m_owned frees it, m_list is the raw form QueryValue takes. A
    // Lookup must therefore live until its query has returned.
    Lookup& Add(IParam* p) {
        m_owned.emplace_back(p);
        m_list.push_back(p);
        return *this;
    }
    std::vector<std::unique_ptr<IParam>> m_owned;
    std::vector<IParam*> m_list;
};

// EXPECT_NE does not stop the function, so null is tested again before use. Null or another type
// yields -1e300, which no test expects, so the caller's comparison fails too.
double Number(IParam* p) {
    EXPECT_NE(p, nullptr);
    return p && p->GetType() == PARAM_DOUBLE ? static_cast<IDouble*>(p)->GetValue() : -1e300;
}

// Null fails the test here, so an EXPECT_FALSE on a missing value can't pass unnoticed.
bool Flag(IParam* p) {
    EXPECT_NE(p, nullptr);
    return p && p->GetType() == PARAM_BOOL && static_cast<IBOOL*>(p)->GetValue();
}

TEST(MachineSpecFile, PunchFileTablesAndFormulas) {
    auto spec = Load("punch.xml", "RQ-1");
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->GetMachineType(), 7);
    for (const char* name : {"NC_Code_Info_Table", "MultiTap_Op_Time_Table", "G_Code_Info_Table",
                             "M_Code_Info_Table", "Tool_Info_Table", "NC_Parameters_Table"}) {
        EXPECT_NE(TableOf(*spec, name), nullptr) << name;
    }
    EXPECT_EQ(TableOf(*spec, "LC_MCode_Table"), nullptr);
    SpecTable* gcodes = TableOf(*spec, "G_Code_Info_Table");
    EXPECT_EQ(gcodes->GetRowCount(), 3u) << "the comment between rows is skipped";
    EXPECT_EQ(Number(Lookup("RealTestingValue").S("G02").In(gcodes)), 0.04);

    SpecTable* mcodes = TableOf(*spec, "M_Code_Info_Table");
    EXPECT_EQ(Number(Lookup("BottomEndPosition").S("M12").In(mcodes)), -1.5);
    EXPECT_TRUE(Flag(Lookup("IsHighSpeedForming").S("M12").In(mcodes)));
    EXPECT_FALSE(Flag(Lookup("IsBrushSurfacing").S("M12").In(mcodes)));
    EXPECT_EQ(Number(Lookup("ModelTime").S("M12").In(mcodes)), 0.3);

    SpecTable* nc = TableOf(*spec, "NC_Code_Info_Table");
    EXPECT_TRUE(Flag(Lookup("IsMCode").S("M12").In(nc)));
    EXPECT_EQ(Number(Lookup("CodeValue").S("G50").In(nc)), 50);

    SpecTable* taps = TableOf(*spec, "MultiTap_Op_Time_Table");
    // Keys go by position: 2, 6, "M6", "SPCC" and true fill positions 0 to 4, and only a row
    // agreeing with them gives 2.5.
    EXPECT_EQ(Number(Lookup("MultiTapOperationTime").N(2).N(6).S("M6").S("SPCC").B(true).In(taps)), 2.5);
    SpecTable* params = TableOf(*spec, "NC_Parameters_Table");
    EXPECT_EQ(Number(Lookup("Value").S("AxisSpeed").N(1).S("Y").In(params)), 800);

    // A static_cast keeps null as null, so the check may follow the cast.
    auto* axis = static_cast<IExpression*>(spec->FindParameter("Axis_Speed", false));
    ASSERT_NE(axis, nullptr);
    EXPECT_TRUE(axis->IsVolatile());
    EXPECT_EQ(axis->GetTokenCount(), 0u) << "formulas are parsed after loading, not by the reader";
    EXPECT_NE(spec->FindParameter("G50_Time", false), nullptr);
}

TEST(MachineSpecFile, LaserFileTablesOfEveryForm) {
    auto spec = Load("laser.xml", "LC-1");
    ASSERT_TRUE(spec);
    EXPECT_EQ(TableOf(*spec, "M_Code_Info_Table"), nullptr);
    SpecTable* mcodes = TableOf(*spec, "LC_MCode_Table");
    EXPECT_EQ(Number(Lookup("StartTime").S("M13").In(mcodes)), 0.35);
    EXPECT_EQ(Lookup("FormingTime").S("M12").In(mcodes), nullptr) << "laser M codes keep only StartTime";

    SpecTable* g00 = TableOf(*spec, "G00_Parameters_Table");
    // These tables are asked with the column name alone, without a key.
    EXPECT_EQ(Number(Lookup("RapidSpeed").In(g00)), 2000);
    EXPECT_EQ(Number(Lookup("ZSpeed").In(g00)), 500);
    SpecTable* extra = TableOf(*spec, "AdditionalTime_Table");
    EXPECT_EQ(Number(Lookup("GasOff").In(extra)), 0.1);
    EXPECT_EQ(Number(Lookup("ChuteOpen").In(extra)), 1.1);
    EXPECT_EQ(Number(Lookup("Recovery").In(extra)), 0.05);
    EXPECT_EQ(Lookup("Stray").In(extra), nullptr) << "only the three groups hold columns";
    EXPECT_EQ(Lookup("AssistGasTime").In(extra), nullptr);
    EXPECT_EQ(TableOf(*spec, "NecessaryTime_Table")->GetRowCount(), 5u);
    for (const char* name : {"M100M101_Time_Table", "G01G02G03_Parameters_Table", "ZAxisRecoveryHeight_Table",
                             "CuttingConditionInformation", "NC_Code_Info_Table"}) {
        EXPECT_NE(TableOf(*spec, name), nullptr) << name;
    }
}

TEST(MachineSpecFile, CombinationFileHasBothFamilies) {
    auto spec = Load("combination.xml", "RQX-1");
    ASSERT_TRUE(spec);
    for (const char* name : {"NC_Code_Info_Table", "MultiTap_Op_Time_Table", "G_Code_Info_Table", "M_Code_Info_Table",
                             "Tool_Info_Table", "NC_Parameters_Table", "M100M101_Time_Table", "NecessaryTime_Table",
                             "AdditionalTime_Table", "G00_Parameters_Table", "G01G02G03_Parameters_Table",
                             "ZAxisRecoveryHeight_Table", "CuttingConditionInformation"}) {
        EXPECT_NE(TableOf(*spec, name), nullptr) << name;
    }
    // In a combination file the M codes land in the punch family's table with their FormingTime,
    // not in the laser table that keeps only StartTime.
    EXPECT_EQ(TableOf(*spec, "LC_MCode_Table"), nullptr);
    EXPECT_EQ(Number(Lookup("FormingTime").S("M13").In(TableOf(*spec, "M_Code_Info_Table"))), 0.7);
}

// Both machines define G01 in the same file, so the value tells whose section was read: 0.03 for
// B, 0.02 for A.
TEST(MachineSpecFile, OnlyTheRequestedMachinesSectionsAreRead) {
    auto b = Load("two_machines.xml", "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(Number(Lookup("RealTestingValue").S("G01").In(TableOf(*b, "G_Code_Info_Table"))), 0.03);
    EXPECT_EQ(Number(Lookup("CuttingLength").S("A").In(TableOf(*b, "Tool_Info_Table"))), 30);
    EXPECT_EQ(b->FindParameter("Inside", false), nullptr) << "formulas inside an information section are no section";

    auto a = Load("two_machines.xml", "A");
    ASSERT_TRUE(a);
    EXPECT_EQ(Number(Lookup("RealTestingValue").S("G01").In(TableOf(*a, "G_Code_Info_Table"))), 0.02);
    // Tool_Info_Table was found for B above, so its absence here shows that B's section does not
    // leak into A.
    EXPECT_EQ(TableOf(*a, "Tool_Info_Table"), nullptr);

    auto unnamed = Load("two_machines.xml", "");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(Number(Lookup("CuttingLength").S("Z").In(TableOf(*unnamed, "Tool_Info_Table"))), 99);

    // A laser file without a section for its machine fails instead, as FilesThatFailNameThemselves
    // checks.
    auto none = Load("empty_punch.xml", "RQ-1");
    ASSERT_TRUE(none) << "a punch file with nothing for the machine loads empty";
    EXPECT_EQ(none->FindParameter("NC_Code_Info_Table", true), nullptr);
}

// Regression, issue 9: whether a combination file loaded depended on where
// an unknown element stood inside its information section.
TEST(MachineSpecFile, UnknownElementsDoNotDependOnTheirPlace) {
    for (const char* file : {"combination_unknown_last.xml", "combination_unknown_first.xml"}) {
        auto spec = Load(file, "RQX-1");
        ASSERT_TRUE(spec) << file;
        // Finding the value, not just a spec, shows that the known tables are still read whether
        // the unknown element comes before or after them.
        EXPECT_EQ(Number(Lookup("RealTestingValue").S("G01").In(TableOf(*spec, "G_Code_Info_Table"))), 0.02);
    }
}

TEST(MachineSpecFile, ValuesConvertAndIncompleteFormulasAddNothing) {
    auto spec = Load("conversions.xml", "RQ-1");
    ASSERT_TRUE(spec);
    SpecTable* nc = TableOf(*spec, "NC_Code_Info_Table");
    EXPECT_FALSE(Flag(Lookup("IsGCode").S("G01").In(nc))) << "only \"true\" is true";
    EXPECT_TRUE(Flag(Lookup("IsMCode").S("G01").In(nc))) << "the text is read without its surrounding blanks";
    EXPECT_EQ(Number(Lookup("CodeValue").S("G01").In(nc)), 12);
    EXPECT_EQ(Number(Lookup("CodeValue").S("G02").In(nc)), -3);
    EXPECT_EQ(Lookup("IsGCode").S("G02").In(nc), nullptr) << "a missing column is absent";
    EXPECT_EQ(Number(Lookup("RealTestingValue").S("G01").In(TableOf(*spec, "G_Code_Info_Table"))), 0);

    // The tap row lacks TapType: positions 0, 1, 3 and 4 are filled, 2 is empty.
    SpecTable* taps = TableOf(*spec, "MultiTap_Op_Time_Table");
    // A query may stop early: 1 and 5 match positions 0 and 1, and the later positions are not
    // asked for.
    EXPECT_EQ(Number(Lookup("MultiTapOperationTime").N(1).N(5).In(taps)), 1.8);
    // The two kinds of miss differ. Giving a value for the empty position 2 finds no row and
    // returns s_default, while an unlisted column returns null.
    EXPECT_EQ(Lookup("MultiTapOperationTime").N(1).N(5).S("").S("SPCC").In(taps), SpecTable::s_default);
    EXPECT_EQ(Lookup("Unlisted").N(1).In(taps), nullptr) << "unlisted columns are ignored";

    SpecTable* params = TableOf(*spec, "NC_Parameters_Table");
    EXPECT_EQ(Number(Lookup("Value").S("G00").N(5).S("X").In(params)), 150);

    // A formula without text is dropped entirely, so a lookup by its name finds nothing.
    EXPECT_EQ(spec->FindParameter("NoText", false), nullptr);
    auto* good = static_cast<IExpression*>(spec->FindParameter("Good", false));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetFormula(), "2*3") << "a later Expression replaces an earlier one";
    // The reader stores formula text without parsing it, so a fault in the text can't show until
    // later.
    EXPECT_NE(spec->FindParameter("Broken", false), nullptr) << "a faulty text does not fail the load";
}

TEST(MachineSpecFile, EmptyTwoTableSectionsStillAddBothTables) {
    auto spec = Load("laser_empty_sections.xml", "LC-1");
    ASSERT_TRUE(spec);
    for (const char* name : {"NecessaryTime_Table", "AdditionalTime_Table", "ZAxisRecoveryHeight_Table",
                             "CuttingConditionInformation"}) {
        // ASSERT is needed because the next line uses the table. An empty section gives a table
        // with 0 rows, which is not the same as no table.
        ASSERT_NE(TableOf(*spec, name), nullptr) << name;
        EXPECT_EQ(TableOf(*spec, name)->GetRowCount(), 0u) << name;
    }
    EXPECT_EQ(TableOf(*spec, "G_Code_Info_Table"), nullptr) << "a punch section in a laser file is no section";
}

// Each error must hold both the file name and the cause. Load also checks, for each case, that no
// spec was left in the list.
TEST(MachineSpecFile, FilesThatFailNameThemselves) {
    struct Failing {
        const char* file;
        const char* machine;
        const char* cause;
    } cases[] = {
        {"malformed.xml", "RQ-1", "not well-formed XML at line 4"},
        {"missing.xml", "RQ-1", "cannot open"},
        {"no_spectype.xml", "RQ-1", "no SpecType attribute"},
        {"spectype_case.xml", "RQ-1", "unknown SpecType \"vordapunchrq\""},
        {"laser_other_machine.xml", "LC-1", "no Formulas, NCCodeSpec or LaserInformationSpec section for machine \"LC-1\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Load(c.file, c.machine, &error)) << c.file;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
    // A fresh serializer is used so that the empty list can be checked directly after the failed
    // call.
    MachineSpecSerializer serializer;
    EXPECT_FALSE(serializer.LoadMachineSpec("", 1, "RQ-1"));
    EXPECT_TRUE(serializer.m_machineSpecs.empty());
    // Nothing of a failed file reaches the evaluation context.
    EXPECT_EQ(EvaluationContext::GetInstance()->GetParam("A", false), nullptr);
    DebugShutDown();
}

TEST(MachineSpecFile, SeveralLoadsAppendInOrder) {
    MachineSpecSerializer serializer;
    EXPECT_TRUE(serializer.LoadMachineSpec(DataPath("punch.xml"), 1, "RQ-1"));
    // The failure in the middle must neither remove the first spec nor leave a gap, so RQ-1 and
    // RQ-2 end up at 0 and 1.
    EXPECT_FALSE(serializer.LoadMachineSpec(DataPath("malformed.xml"), 1, "RQ-1"));
    EXPECT_TRUE(serializer.LoadMachineSpec(DataPath("punch.xml"), 1, "RQ-2"));
    ASSERT_EQ(serializer.m_machineSpecs.size(), 2u);
    EXPECT_EQ(serializer.m_machineSpecs[0]->GetMachineName(), "RQ-1");
    EXPECT_EQ(serializer.m_machineSpecs[1]->GetMachineName(), "RQ-2");
    // The specs belong to the caller, so they are deleted by hand here.
    for (MachineSpec* spec : serializer.m_machineSpecs) delete spec;
}

class WindowsPath : public plat::test::TempRoot {};

// C:\SPECS\punch.xml must open c/Specs/Punch.xml under the root: the drive becomes a lower-case
// folder, backslashes separate folders, and names match whatever their case.
TEST_F(WindowsPath, DrivePathsAreMappedUnderTheRoot) {
    const auto target = Root() / "c" / "Specs" / "Punch.xml";
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(DataPath("punch.xml"), target);
    MachineSpecSerializer serializer;
    ASSERT_TRUE(serializer.LoadMachineSpec("C:\\SPECS\\punch.xml", 1, "RQ-1")) << serializer.GetLastError();
    std::unique_ptr<MachineSpec> spec(serializer.m_machineSpecs.front());
    EXPECT_NE(TableOf(*spec, "Tool_Info_Table"), nullptr);
}

TEST(RTXMLUtilities, TextConversions) {
    using namespace RTXMLUtilities;
    // Reading stops at the first character that can't continue the number, so "12.7" gives 12 and
    // "  -42abc" gives -42. Text that doesn't start with a number gives 0.
    EXPECT_EQ(TextToInt("12.7"), 12);
    EXPECT_EQ(TextToInt("  -42abc"), -42);
    EXPECT_EQ(TextToInt("x1"), 0);
    // Values beyond the range of int stop at its limits instead of wrapping round.
    EXPECT_EQ(TextToInt("99999999999"), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 itself does not fit an int.
    EXPECT_EQ(TextToInt("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(TextToDouble(" 1.5e2mm"), 150);
    EXPECT_EQ(TextToDouble("-.5"), -0.5);
    EXPECT_EQ(TextToDouble("abc"), 0);
    // The word is not taken as a number, although strtod would accept it. Infinity comes only from
    // a number that is too large, as with 1e999 below, while one that is too small becomes 0.
    EXPECT_EQ(TextToDouble("inf"), 0);
    EXPECT_EQ(TextToDouble("1e-999"), 0);
    EXPECT_TRUE(std::isinf(TextToDouble("1e999")));
    // Only the exact lower-case word counts as true.
    EXPECT_TRUE(TextToBool("true"));
    EXPECT_FALSE(TextToBool("True"));
    EXPECT_FALSE(TextToBool("1"));
}

// The count tells an element without children (0) from a null node (-1). Index 0 is out of range
// for both and must throw.
TEST(RTXMLUtilities, ChildIteratorRaisesOutsideItsRange) {
    plat::xml::Document doc;
    ASSERT_TRUE(doc.Load(DataPath("empty_punch.xml")));
    RTXMLUtilities::ChildNodeIterator children(doc.GetDocumentElement());
    EXPECT_EQ(children.GetCount(), 0);
    EXPECT_THROW(children[0], std::out_of_range);
    // The braces matter: with round brackets this line would declare a function instead of an
    // iterator.
    RTXMLUtilities::ChildNodeIterator none{plat::xml::Node()};
    EXPECT_EQ(none.GetCount(), -1);
    EXPECT_THROW(none[0], std::out_of_range);
}

}  // namespace
