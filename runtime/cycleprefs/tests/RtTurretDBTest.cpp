// Turret station tables as a provider.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/cycleprefs/RtTurretDB.h"
#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/tests/TestProvider.h"

namespace {

using formulaeval::test::FreshContext;

using RtTurretDBTest = FreshContext;

// Describes stations to a turret object, pushes it as a provider and reads the tables back with
// FINDINTABLE formulas. The caller's holder keeps the expression alive while its result is
// examined. The next call with the same holder destroys that expression, so a result has to be
// checked before then.
IParam* Evaluate(std::unique_ptr<IExpression>& holder, const std::string& formula) {
    holder.reset(ParameterFactory::NewExpression("F", formula));
    holder->Parse();
    return holder->GetValue();
}

double Number(IParam* p) {
    EXPECT_NE(p, nullptr);
    return p && p->GetType() == PARAM_DOUBLE ? static_cast<IDouble*>(p)->GetValue() : -1e300;
}

TEST_F(RtTurretDBTest, StationsAreFoundByNumber) {
    RtTurretDB turret;
    EXPECT_EQ(turret.FindParameter("Turret", true), nullptr);
    turret.SetStationInfo("Turret", 1, 12.7, "A", 0);
    turret.SetStationInfo("Turret", 3, 31.7, "B", 90);
    turret.SetStationInfo("Turret", 3, 50.8, "C", 45);  // a repeated station: the first row answers
    // Station 1 again, but in another table: the two must not mix.
    turret.SetStationInfo("Auto_Index", 1, 88.9, "D", 270);
    ASSERT_NE(turret.FindParameter("Turret", true), nullptr);
    EXPECT_EQ(turret.FindParameter("Turret", true)->GetType(), PARAM_TABLE);

    context->PushParamProvider(&turret);
    std::unique_ptr<IExpression> e;
    EXPECT_EQ(Number(Evaluate(e, "FINDINTABLE(\"Turret\", \"Stn_Size\", 3)")), 31.7)
        << "the formula's 3 matches the station given as the int 3";
    // The first row for station 3 has 90; the repeated one would give 45.
    EXPECT_EQ(Number(Evaluate(e, "FINDINTABLE(\"Turret\", \"Stn_Angle\", 3)")), 90);
    EXPECT_EQ(Number(Evaluate(e, "FINDINTABLE(\"Auto_Index\", \"Stn_Angle\", 1)")), 270);
    // Station 2 was never given, so the lookup yields a number 0 named "Default" and not null.
    IParam* missing = Evaluate(e, "FINDINTABLE(\"Turret\", \"Stn_Size\", 2)");
    EXPECT_EQ(Number(missing), 0);
    EXPECT_EQ(missing->GetName(), "Default");
    IParam* range = Evaluate(e, "FINDINTABLE(\"Turret\", \"Stn_SizeRange\", 1)");
    ASSERT_NE(range, nullptr);
    ASSERT_EQ(range->GetType(), PARAM_STRING);
    EXPECT_EQ(static_cast<IString*>(range)->GetValue(), "A");
    context->PopParamProvider(&turret);
}

TEST_F(RtTurretDBTest, CopiesAreDeep) {
    auto original = std::make_unique<RtTurretDB>();
    original->SetStationInfo("Turret", 2, 20, "A", 0);
    RtTurretDB copy;
    // Goes through the assignment operator, which clones the tables, and not the copy constructor.
    copy = *original;
    // Destroyed before the lookup, so a table shared with the copy would be gone by then.
    original.reset();
    context->PushParamProvider(&copy);
    std::unique_ptr<IExpression> e;
    EXPECT_EQ(Number(Evaluate(e, "FINDINTABLE(\"Turret\", \"Stn_Size\", 2)")), 20);
    context->PopParamProvider(&copy);
}

}  // namespace
