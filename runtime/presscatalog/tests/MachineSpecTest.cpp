// Machine specification as a provider: search order, the three formula
// kinds and their caching, ownership on attach.
#include <gtest/gtest.h>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/SpecTable.h"
#include "runtime/formulaeval/tests/TestProvider.h"
#include "runtime/presscatalog/MachineSpec.h"

namespace {

using formulaeval::test::FreshContext;
using formulaeval::test::TestProvider;

using MachineSpecTest = FreshContext;

// Builds a table of one row with the single column V. The table takes over the row, and the caller
// owns the table until it attaches it to a specification.
SpecTable* Table(const std::string& name, double value) {
    auto* t = new SpecTable;
    t->SetName(name);
    auto* row = new SpecRow;
    row->AddValue("V", value);
    t->AddAndAttachRow(row);
    return t;
}

// A null or non-double parameter yields -1e300, a value no test expects, so the comparison in the
// caller fails instead of the cast going wrong. EXPECT is used because ASSERT cannot return from a
// function with a result.
double Number(IParam* p) {
    EXPECT_NE(p, nullptr);
    return p && p->GetType() == PARAM_DOUBLE ? static_cast<IDouble*>(p)->GetValue() : -1e300;
}

TEST_F(MachineSpecTest, KeepsTypeAndName) {
    MachineSpec spec(3, "RQ-1");
    EXPECT_EQ(spec.GetMachineType(), 3);
    EXPECT_EQ(spec.GetMachineName(), "RQ-1");
    spec.SetMachineType(4);
    spec.SetMachineName("RQ-2");
    EXPECT_EQ(spec.GetMachineType(), 4);
    EXPECT_EQ(spec.GetMachineName(), "RQ-2");
    EXPECT_EQ(spec.FindParameter("anything", true), nullptr);
}

TEST_F(MachineSpecTest, SearchOrderAndFirstOfANameStays) {
    MachineSpec spec(1, "M");
    spec.AddAndAttachTable(Table("Both", 1));
    spec.AddAndAttachFormula(ParameterFactory::NewExpression("Both", "2"));
    spec.AddAndAttachFormula(ParameterFactory::NewExpression("Kind", "3"));
    spec.AddAndAttachFixedExpression(ParameterFactory::NewExpression("Kind", "4"));
    spec.AddAndAttachTable(Table("Twice", 5));
    spec.AddAndAttachTable(Table("Twice", 6));  // destroyed: the first stays
    spec.AddAndAttachTable(nullptr);
    spec.AddAndAttachFormula(nullptr);
    context->PushParamProvider(&spec);
    spec.ParseExpressions();

    EXPECT_EQ(spec.FindParameter("Both", true)->GetType(), PARAM_TABLE);
    EXPECT_EQ(Number(spec.FindParameter("Kind", true)), 4) << "fixed expressions before plain formulas";
    // The flag selects what comes back for a formula: true gives its computed value, false the
    // expression itself, whose text shows that the fixed one was found.
    IParam* asObject = spec.FindParameter("Kind", false);
    ASSERT_EQ(asObject->GetType(), PARAM_FORMULA);
    EXPECT_EQ(static_cast<IExpression*>(asObject)->GetFormula(), "4");
    auto* twice = static_cast<ITable*>(spec.FindParameter("Twice", true));
    auto column = std::unique_ptr<IParam>(ParameterFactory::NewString("temp", "V"));
    // The query names only the column, and the table's single row supplies the value. A result of
    // 6 would mean that the second table had replaced the first.
    EXPECT_EQ(Number(twice->QueryValue({column.get()})), 5);
    context->PopParamProvider(&spec);
}

TEST_F(MachineSpecTest, PlainFixedAndAxisFormulasCacheDifferently) {
    TestProvider action;
    MachineSpec spec(1, "M");
    spec.AddAndAttachFormula(ParameterFactory::NewExpression("Plain", "[Step]*2"));
    spec.AddAndAttachFixedExpression(ParameterFactory::NewExpression("Fixed", "[Base]+1"));
    IExpression* axis = ParameterFactory::NewExpression("Axis", "[Step]*3");
    spec.AddAndAttachAxisExpression(axis);
    // The test never sets the flag itself, so attaching as an axis expression must have done it.
    EXPECT_TRUE(axis->IsVolatile());
    TestProvider prefs;
    prefs.Set(ParameterFactory::NewDouble("Base", 10));
    // The preferences have to be in place before CalculateFixedExps, since Fixed reads Base there
    // and becomes 10 + 1 = 11.
    context->PushParamProvider(&prefs);
    context->PushParamProvider(&spec);
    spec.ParseExpressions();
    spec.ParseExpressions();
    // The three tokens are [Step], * and 2. A second parse that appended its tokens would make the
    // count 6.
    EXPECT_EQ(static_cast<IExpression*>(spec.FindParameter("Plain", false))->GetTokenCount(), 3u)
        << "a second ParseExpressions parses nothing again";
    spec.CalculateFixedExps();

    context->PushParamProvider(&action);
    action.Set(ParameterFactory::NewDouble("Step", 1));
    EXPECT_EQ(Number(spec.FindParameter("Plain", true)), 2);
    EXPECT_EQ(Number(spec.FindParameter("Plain", true)), 2);
    EXPECT_EQ(action.Lookups("Step"), 1) << "a plain formula is computed once";
    EXPECT_EQ(Number(spec.FindParameter("Axis", true)), 3);
    EXPECT_EQ(Number(spec.FindParameter("Axis", true)), 3);
    // The lookup count is cumulative: one from the plain formula and one from each of the two axis
    // evaluations.
    EXPECT_EQ(action.Lookups("Step"), 3) << "an axis formula at every use";

    // The next action: plain formulas drop their values, fixed ones keep theirs.
    action.Set(ParameterFactory::NewDouble("Step", 5));
    prefs.Set(ParameterFactory::NewDouble("Base", 100));
    spec.ResetExpressions();
    EXPECT_EQ(Number(spec.FindParameter("Plain", true)), 10);
    // Computing it again with the new Base would give 101, so 11 proves that the reset left the
    // fixed value alone.
    EXPECT_EQ(Number(spec.FindParameter("Fixed", true)), 11);
    // Asked for through the context this time, which finds the formula in the pushed specification
    // and computes 5 * 3.
    EXPECT_EQ(Number(context->GetParam("Axis", true)), 15);
    // The providers are locals that the context only points to, so they are popped in reverse
    // order before the scope destroys them.
    context->PopParamProvider(&action);
    context->PopParamProvider(&spec);
    context->PopParamProvider(&prefs);
}

}  // namespace
