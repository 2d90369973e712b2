// Run-time preferences and the condition tables, read back directly and
// through formulas.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/cycleprefs/RtConditionRows.h"
#include "runtime/cycleprefs/RtPreference.h"
#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/tests/TestProvider.h"

namespace {

using formulaeval::test::FreshContext;

using RtPreferenceTest = FreshContext;

std::string TextOf(RtPreference& prefs, const std::string& name) {
    IParam* p = prefs.FindParameter(name, true);
    return p && p->GetType() == PARAM_STRING ? static_cast<IString*>(p)->GetValue() : "<none>";
}

// Parses and evaluates one formula against the pushed providers. The number is copied out before
// the expression is destroyed on return. A missing or non-numeric result gives -1e300, which no
// test here expects.
double Evaluate(const std::string& formula) {
    std::unique_ptr<IExpression> e(ParameterFactory::NewExpression("F", formula));
    e->Parse();
    IParam* v = e->GetValue();
    EXPECT_NE(v, nullptr) << formula;
    return v && v->GetType() == PARAM_DOUBLE ? static_cast<IDouble*>(v)->GetValue() : -1e300;
}

TEST_F(RtPreferenceTest, NewPreferencesHoldNothing) {
    RtPreference prefs;
    // These starting values show that a getter returning false leaves its argument alone.
    std::string text = "kept";
    int number = 42;
    EXPECT_FALSE(prefs.GetMachineName(text));
    EXPECT_FALSE(prefs.GetMultiTapType(text));
    EXPECT_FALSE(prefs.GetAxisSpeed(number));
    EXPECT_FALSE(prefs.GetOuterDecSetting(number));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 42);
    EXPECT_EQ(prefs.FindParameter("Thickness", true), nullptr);
}

TEST_F(RtPreferenceTest, ScalarPreferences) {
    RtPreference prefs;
    prefs.SetMachineName("RQ-1");
    prefs.SetMutiTapType("MT8");
    prefs.SetThickness(1.5);
    prefs.SetThickness(2.5);
    prefs.SetOuterDecSetting(3);
    std::string text;
    EXPECT_TRUE(prefs.GetMachineName(text));
    EXPECT_EQ(text, "RQ-1");
    EXPECT_TRUE(prefs.GetMultiTapType(text));
    EXPECT_EQ(text, "MT8");
    int setting = 0;
    EXPECT_TRUE(prefs.GetOuterDecSetting(setting));
    EXPECT_EQ(setting, 3);
    context->PushParamProvider(&prefs);
    // 2.5 + 3 = 5.5; had the first thickness stayed, the sum would be 4.5.
    EXPECT_EQ(Evaluate("[Thickness] + [Outer_Decelerate_Setting]"), 5.5) << "only the second thickness stays";
    context->PopParamProvider(&prefs);
}

// Regression, issue 9: the head control and axis speed texts were shared by
// every preference object, so "Standard" could not follow "Medium".
TEST_F(RtPreferenceTest, HeadControlAndAxisSpeedFollowEachCall) {
    RtPreference first;
    first.SetHeadControl(2);
    EXPECT_EQ(TextOf(first, "Head_Control_UI"), "Medium");
    first.SetHeadControl(1);
    EXPECT_EQ(TextOf(first, "Head_Control_UI"), "Standard");
    first.SetHeadControl(3);
    EXPECT_EQ(TextOf(first, "Head_Control_UI"), "High");

    int speed = 0;
    // Nothing is stored yet, so the out-of-range 7 falls back to "F1", read back as 1.
    first.SetAxisSpeed(7);
    EXPECT_TRUE(first.GetAxisSpeed(speed));
    EXPECT_EQ(speed, 1);
    first.SetAxisSpeed(3);
    first.SetAxisSpeed(9);  // no such speed: the object's choice stays
    EXPECT_TRUE(first.GetAxisSpeed(speed));
    EXPECT_EQ(speed, 3);

    RtPreference second;
    // 5 is neither 2 nor 3, so it gives "Standard".
    second.SetHeadControl(5);
    EXPECT_EQ(TextOf(second, "Head_Control_UI"), "Standard");
    second.SetAxisSpeed(9);
    EXPECT_EQ(TextOf(second, "Axis_Speed_Default"), "F1") << "a second object does not inherit the first's";
}

TEST_F(RtPreferenceTest, ConditionTablesAnswerFindInTable) {
    RtPreference prefs;
    // Each pass adds one row to each of the three tables, keyed by e, with values that differ
    // between rows so that a lookup in the wrong row shows.
    for (int e = 1; e <= 2; ++e) {
        auto* cut = new RtCuttingCondition;
        cut->SetEValue(e);
        cut->SetCuttingSpeed(1000.0 * e);
        cut->SetCuttingSpeed(2000.0 * e);  // a setter twice keeps the second
        cut->SetEdgeNumber(e + 10);
        cut->SetApproachNumber(e + 20);
        cut->SetPierceCondNumber(e + 30);
        cut->SetEtchCutTime(0.5 * e);
        // Row 1 gets a number outside the named choices and should read "Standard"; row 2 should
        // read "Medium".
        cut->SetHeadCtrl(e == 1 ? 5 : 2);
        // The table takes the row, so the test doesn't delete it.
        prefs.AddAndAttachCondition(cut);
        auto* edge = new RtEdgeCondition;
        edge->SetEValue(e);
        edge->SetActionAngle(30.0 * e);
        edge->SetEdgeApproachDist(2.0 * e);
        edge->SetEdgeApproachSpeed(10.0 * e);
        prefs.AddAndAttachCondition(edge);
        auto* pierce = new RtPierceCondition;
        pierce->SetEValue(e);
        pierce->SetPierceTime(0.1 * e);
        pierce->SetGasTime(0.2 * e);
        pierce->SetNozzleGap(1.0 + e);
        prefs.AddAndAttachCondition(pierce);
    }
    context->PushParamProvider(&prefs);
    // Row 2 holds 2000 * 2 = 4000; the first setter call alone would have left 2000.
    EXPECT_EQ(Evaluate("FINDINTABLE(\"Cut_Condition_Table\", \"CuttingSpeed\", 2)"), 4000);
    EXPECT_EQ(Evaluate("FINDINTABLE(\"Cut_Condition_Table\", \"CuttingSpeed\", 3)"), 0) << "no row: the default";
    // Row 1 gives 1 + 30 = 31 and row 2 gives 0.5 * 2 = 1, together 32.
    EXPECT_EQ(Evaluate("FINDINTABLE(\"Cut_Condition_Table\", \"PierceNo\", 1) + "
                       "FINDINTABLE(\"Cut_Condition_Table\", \"EtchingCuttingTime\", 2)"),
              32);
    // The weights tell the rows apart: a result of 10 means row 1 is wrong, a result of 1 means
    // row 2 is.
    EXPECT_EQ(Evaluate("IF(EQ(FINDINTABLE(\"Cut_Condition_Table\", \"HeadControl\", 1), \"Standard\"), 1, 0) + "
                       "IF(EQ(FINDINTABLE(\"Cut_Condition_Table\", \"HeadControl\", 2), \"Medium\"), 10, 0)"),
              11);
    // 30 * 2 = 60 from the edge row, then 1.0 + 1 = 2 from the pierce row.
    EXPECT_EQ(Evaluate("FINDINTABLE(\"Edge_Condition_Table\", \"ActionAngle\", 2)"), 60);
    EXPECT_EQ(Evaluate("FINDINTABLE(\"Pierce_Condition_Table\", \"NozzleGap\", 1)"), 2);

    // Set before the reset so that there is a preference to survive it.
    prefs.SetThickness(3);
    prefs.ResetCondition();
    EXPECT_EQ(prefs.FindParameter("Cut_Condition_Table", true), nullptr);
    EXPECT_EQ(prefs.FindParameter("Pierce_Condition_Table", true), nullptr);
    EXPECT_NE(prefs.FindParameter("Thickness", true), nullptr) << "preferences stay";
    context->PopParamProvider(&prefs);
}

TEST_F(RtPreferenceTest, CopiesAreDeep) {
    // Held by pointer so that it can be destroyed before the copy is read. A copy that shared
    // tables or values would then read freed memory.
    auto original = std::make_unique<RtPreference>();
    original->SetThickness(4);
    auto* cut = new RtCuttingCondition;
    cut->SetEValue(1);
    cut->SetCuttingSpeed(99);
    original->AddAndAttachCondition(cut);
    RtPreference copy(*original);
    original.reset();
    context->PushParamProvider(&copy);
    // 4 from the cloned preference plus 99 from the cloned row makes 103.
    EXPECT_EQ(Evaluate("[Thickness] + FINDINTABLE(\"Cut_Condition_Table\", \"CuttingSpeed\", 1)"), 103);
    context->PopParamProvider(&copy);
}

}  // namespace
