// The road of a run-time estimate without the NC parser: preferences and
// turret stations pushed, a specification file of each spec type loaded and
// pushed, its formulas parsed and its fixed expressions computed; then, for
// machine actions played by a test provider, every time formula of the file
// evaluates over every table kind (exact keys, single rows, closest value).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cycleprefs/RtConditionRows.h"
#include "runtime/cycleprefs/RtPreference.h"
#include "runtime/cycleprefs/RtTurretDB.h"
#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/tests/TestProvider.h"
#include "runtime/presscatalog/MachineSpec.h"
#include "runtime/presscatalog/MachineSpecSerializer.h"

namespace {

using formulaeval::test::TestProvider;
using Expected = std::vector<std::pair<std::string, double>>;

std::string DataPath(const std::string& file) { return std::string(PRESSCATALOG_TEST_DATA) + "/" + file; }

void FillPreferences(RtPreference& prefs, const std::string& machine) {
    prefs.SetMachineName(machine);
    prefs.SetThickness(2.0);
    prefs.SetHeadControl(1);
    prefs.SetAxisSpeed(2);
    for (int e = 1; e <= 2; ++e) {
        auto* cut = new RtCuttingCondition;
        cut->SetEValue(e);
        cut->SetCuttingSpeed(2000.0 * e);
        prefs.AddAndAttachCondition(cut);
        auto* edge = new RtEdgeCondition;
        edge->SetEValue(e);
        edge->SetEdgeApproachDist(1.0 + e);
        edge->SetEdgeApproachSpeed(10.0 * e);
        prefs.AddAndAttachCondition(edge);
        auto* pierce = new RtPierceCondition;
        pierce->SetEValue(e);
        pierce->SetGasTime(0.2 + 0.2 * e);
        prefs.AddAndAttachCondition(pierce);
    }
}

// The state variables the time formulas of the test files read.
void FirstAction(TestProvider& action) {
    action.Set(ParameterFactory::NewDouble("Hit_Count", 4));
    action.Set(ParameterFactory::NewString("MCode_Name", "M12"));
    action.Set(ParameterFactory::NewDouble("Move_Distance", 100));
    action.Set(ParameterFactory::NewString("Code_Name", "G01"));
    action.Set(ParameterFactory::NewDouble("Tap_Pattern", 1));
    action.Set(ParameterFactory::NewDouble("Tap_Diameter", 5));
    action.Set(ParameterFactory::NewString("Tap_Type", "M5"));
    action.Set(ParameterFactory::NewString("Material", "SPCC"));
    action.Set(ParameterFactory::NewBOOL("Is_Forming", false));
    action.Set(ParameterFactory::NewDouble("Dwell_Seconds", 1.5));
    action.Set(ParameterFactory::NewString("Range_Size", "A"));
    action.Set(ParameterFactory::NewDouble("Tool_Station", 3));
    action.Set(ParameterFactory::NewDouble("E_Value", 2));
    action.Set(ParameterFactory::NewString("Pierce_Type", "P1"));
    action.Set(ParameterFactory::NewDouble("NozzleGap", 1.4));
}

void SecondAction(TestProvider& action) {
    action.Set(ParameterFactory::NewDouble("Hit_Count", 6));
    action.Set(ParameterFactory::NewString("MCode_Name", "M13"));
    action.Set(ParameterFactory::NewDouble("E_Value", 1));
    action.Set(ParameterFactory::NewDouble("NozzleGap", 1.9));
    action.Set(ParameterFactory::NewString("Range_Size", "B"));
    action.Set(ParameterFactory::NewDouble("Tool_Station", 1));
}

// Punch values: stroke 0.25 per hit, M12 forming 0.5 (M13 0.7), axis speeds
// X 1000 / Y 800, G01 test value 0.02, tool A 30 (B 50), stations 3 = 12.7
// and 1 = 10.0, thickness 2, G50 code value 50.
const Expected kPunchFirst = {{"Punch_Time", 0.25 * 4 + 0.5},        {"Move_Time", 100.0 / 1000 + 0.02},
                              {"Nibbling_Time", (0.25 * 4 + 0.5) * 2}, {"Reposition_Time", 1.0 / 10},
                              {"Other_Time", 1.8},                     {"Dwell_Time", 1.5},
                              {"Tool_Exchange_Time", 30.0 / 100 + 12.7 / 10 + 2}, {"G50_Time", 50.0 * 2}};
// Second action with the axis switched to Y.
const Expected kPunchSecond = {{"Punch_Time", 0.25 * 6 + 0.7},
                               {"Move_Time", 100.0 / 800 + 0.02},
                               {"Nibbling_Time", (0.25 * 6 + 0.7) * 2},
                               {"Tool_Exchange_Time", 50.0 / 100 + 10.0 / 10 + 2}};

// Laser values: rapid 2000, recovery height 5, acceleration 2500, cutting
// speed 2000 * E, closest pierce time for gap 1.4 (row 1.5: 0.6) and 1.9
// (row 2.0: 0.8), gas on 0.2, pierce gas 0.2 + 0.2 * E, M12 start 0.25,
// M100 0.3, edge distance 1 + E over speed 10 * E, G01 code value 1, lead 0.15.
double LaserCut(double e) { return 100.0 / (2000 * e) + 2500.0 / 1000; }
double LaserPierce(double pierceTime, double e) { return pierceTime + 0.2 + (0.2 + 0.2 * e); }
double LaserOther(double start, double e) { return start + 0.3 + (1.0 + e) / (10.0 * e) + 1.0 / 100; }

const Expected kLaserFirst = {{"G00_Move_Time", 100.0 / 2000 + 5.0 / 100},
                              {"G01G02G03_Move_Time", LaserCut(2)},
                              {"M103M104_Time", LaserPierce(0.6, 2)},
                              {"LC_Other_Time", LaserOther(0.25, 2)},
                              {"Cut_Total_Time", LaserCut(2) + LaserPierce(0.6, 2) + 0.15},
                              {"Dwell_Time", 1.5}};
const Expected kLaserSecond = {{"G01G02G03_Move_Time", LaserCut(1)},
                               {"M103M104_Time", LaserPierce(0.8, 1)},
                               {"LC_Other_Time", LaserOther(0.35, 1)},
                               {"Cut_Total_Time", LaserCut(1) + LaserPierce(0.8, 1) + 0.15}};

Expected Combined(const Expected& punch, const Expected& laser, double otherStart, double e) {
    Expected all = punch;
    for (const auto& entry : laser) {
        if (entry.first != "Dwell_Time") all.push_back(entry);
    }
    for (auto& entry : all) {
        // The combination machine reads the M code start time from the punch table (M12 0.1, M13 0.2).
        if (entry.first == "LC_Other_Time") entry.second = LaserOther(otherStart, e);
    }
    return all;
}

struct Road {
    const char* file;
    const char* machine;
    Expected first;
    Expected second;
};

class SpecRoad : public ::testing::TestWithParam<int> {
protected:
    static std::vector<Road> Roads() {
        return {{"punch.xml", "RQ-1", kPunchFirst, kPunchSecond},
                {"laser.xml", "LC-1", kLaserFirst, kLaserSecond},
                {"combination.xml", "RQX-1", Combined(kPunchFirst, kLaserFirst, 0.1, 2),
                 Combined(kPunchSecond, kLaserSecond, 0.2, 1)}};
    }

    static void ExpectAll(const Expected& expected) {
        EvaluationContext* context = EvaluationContext::GetInstance();
        for (const auto& [name, value] : expected) {
            context->ClearErrors();
            IParam* v = context->GetParam(name, true);
            ASSERT_NE(v, nullptr) << name << ": " << (context->GetErrors().empty() ? "" : context->GetErrors().front());
            ASSERT_EQ(v->GetType(), PARAM_DOUBLE) << name;
            EXPECT_NEAR(static_cast<IDouble*>(v)->GetValue(), value, 1e-12) << name;
            EXPECT_TRUE(context->GetErrors().empty()) << name << ": " << context->GetErrors().front();
        }
    }

    // One estimate as the cycle-time server runs it, then its teardown.
    static void RunEstimate(const Road& road) {
        RtPreference prefs;
        FillPreferences(prefs, road.machine);
        RtTurretDB turret;
        turret.SetStationInfo("Turret_Stations", 1, 10.0, "A", 0);
        turret.SetStationInfo("Turret_Stations", 3, 12.7, "B", 90);

        EvaluationContext* context = EvaluationContext::GetInstance();
        context->PushParamProvider(&prefs);
        context->PushParamProvider(&turret);
        std::string machine;
        ASSERT_TRUE(prefs.GetMachineName(machine));
        MachineSpecSerializer serializer;
        ASSERT_TRUE(serializer.LoadMachineSpec(DataPath(road.file), 1, machine)) << serializer.GetLastError();
        std::unique_ptr<MachineSpec> spec(serializer.m_machineSpecs.front());
        context->PushParamProvider(spec.get());
        spec->ParseExpressions();
        spec->CalculateFixedExps();
        EXPECT_TRUE(context->GetErrors().empty()) << context->GetErrors().front();

        TestProvider action;
        FirstAction(action);
        spec->ResetExpressions();
        context->PushParamProvider(&action);
        ExpectAll(road.first);
        context->PopParamProvider(&action);

        SecondAction(action);
        static_cast<IString*>(context->GetParam("Current_Axis", true))->SetValue("Y");
        spec->ResetExpressions();
        context->PushParamProvider(&action);
        ExpectAll(road.second);
        context->PopParamProvider(&action);

        context->PopParamProvider(spec.get());
        context->PopParamProvider(&turret);
        context->PopParamProvider(&prefs);
        spec.reset();
        DebugShutDown();  // what the server's destructor does
    }
};

TEST_P(SpecRoad, EveryTimeFormulaEvaluates) {
    const Road road = Roads()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(road.file);
    DebugShutDown();
    RunEstimate(road);
    // Regression, issue 9: a second estimate in the same process after the
    // first one's shutdown.
    RunEstimate(road);
}

INSTANTIATE_TEST_SUITE_P(SpecTypes, SpecRoad, ::testing::Values(0, 1, 2));

}  // namespace
