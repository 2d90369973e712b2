// The preferences, the turret stations and a machine specification tell the
// evaluation context's lookup plans of every change of what they hold:
// lookups through the context see each change at once, with the providers
// pushed all the while. Under AddressSanitizer a missed change shows as a
// use of the deleted value.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/cycleprefs/RtConditionRows.h"
#include "runtime/cycleprefs/RtPreference.h"
#include "runtime/cycleprefs/RtTurretDB.h"
#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/tests/TestProvider.h"
#include "runtime/presscatalog/MachineSpec.h"

namespace {

using formulaeval::test::FreshContext;

using ProviderChangesTest = FreshContext;

double Number(IParam* p) {
    EXPECT_NE(p, nullptr);
    if (!p || p->GetType() != PARAM_DOUBLE) return -1e300;
    return static_cast<IDouble*>(p)->GetValue();
}

TEST_F(ProviderChangesTest, PreferencesAndStationsSeenAfterEveryChange) {
    RtPreference prefs;
    RtTurretDB turrets;
    context->PushParamProvider(&prefs);
    context->PushParamProvider(&turrets);
    const bool evaluate = true;

    EXPECT_EQ(context->GetParam("Thickness", evaluate), nullptr);
    prefs.SetThickness(1.5);
    EXPECT_EQ(Number(context->GetParam("Thickness", evaluate)), 1.5);
    prefs.SetThickness(2.5);  // replaces (deletes) the value found before
    EXPECT_EQ(Number(context->GetParam("Thickness", evaluate)), 2.5);

    EXPECT_EQ(context->GetParam("Cut_Condition_Table", evaluate), nullptr);
    auto* cut = new RtCuttingCondition;
    cut->SetEValue(1);
    prefs.AddAndAttachCondition(cut);
    EXPECT_NE(context->GetParam("Cut_Condition_Table", evaluate), nullptr);
    prefs.ResetCondition();
    EXPECT_EQ(context->GetParam("Cut_Condition_Table", evaluate), nullptr);

    RtPreference other;
    other.SetThickness(4);
    prefs = other;
    EXPECT_EQ(Number(context->GetParam("Thickness", evaluate)), 4);

    EXPECT_EQ(context->GetParam("Turret_B", evaluate), nullptr);
    turrets.SetStationInfo("Turret_B", 1, 10, "A", 0);
    EXPECT_NE(context->GetParam("Turret_B", evaluate), nullptr);
    turrets = RtTurretDB();
    EXPECT_EQ(context->GetParam("Turret_B", evaluate), nullptr);

    context->PopParamProvider(&turrets);
    context->PopParamProvider(&prefs);
}

TEST_F(ProviderChangesTest, SpecificationFormulasAddedAfterALookupAnswer) {
    RtPreference prefs;
    auto spec = std::make_unique<MachineSpec>(0, "RQ");
    context->PushParamProvider(&prefs);
    context->PushParamProvider(spec.get());
    const bool evaluate = true;

    // A formula held by the specification answers before a later provider.
    EXPECT_EQ(context->GetParam("Late_Formula", evaluate), nullptr);
    spec->AddAndAttachFormula(ParameterFactory::NewExpression("Late_Formula", "2 * 3"));
    spec->ParseExpressions();
    EXPECT_EQ(Number(context->GetParam("Late_Formula", evaluate)), 6);
    IParam* formula = context->GetParam("Late_Formula", false);
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->GetType(), PARAM_FORMULA);

    // A preference pushed first is asked first, also when the spec holds the
    // name as well.
    prefs.SetThickness(1);
    spec->AddAndAttachFormula(ParameterFactory::NewExpression("Thickness", "9"));
    spec->ParseExpressions();
    EXPECT_EQ(Number(context->GetParam("Thickness", evaluate)), 1);

    // Popped and destroyed, the specification answers nothing any more.
    context->PopParamProvider(spec.get());
    spec.reset();
    EXPECT_EQ(context->GetParam("Late_Formula", evaluate), nullptr);
    context->PopParamProvider(&prefs);
}

}  // namespace
