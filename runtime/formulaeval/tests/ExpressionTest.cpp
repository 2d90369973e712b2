// Expression lifecycle: parsing, kept and volatile values, references read at
// parse time or at use, recursion bounds and the shared objects that survive
// a shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/ExpEvaluator.h"
#include "runtime/formulaeval/Expression.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/SpecTable.h"
#include "runtime/formulaeval/tests/TestProvider.h"

namespace {

using formulaeval::test::FreshContext;
using formulaeval::test::TestProvider;

using ExpressionTest = FreshContext;

// The moment of the call matters: providers pushed and values set by then can be copied into the
// tokens, while names still absent are looked up at use. A failed parse is not reported here; it
// shows in the context's errors and in the value.
std::unique_ptr<IExpression> Parsed(const std::string& text, const std::string& name = "F") {
    std::unique_ptr<IExpression> e(ParameterFactory::NewExpression(name, text));
    e->Parse();
    return e;
}

// A null or a value of another type gives -1e300, which no test expects, so the caller's
// comparison fails instead of the test crashing.
double Number(IParam* p) {
    EXPECT_NE(p, nullptr);
    if (!p || p->GetType() != PARAM_DOUBLE) return -1e300;
    return static_cast<IDouble*>(p)->GetValue();
}

// Joins texts with +=: GCC 12 warns falsely (-Wrestrict) on literal + string.
std::string Join(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
}

// Looks for an entry equal to the whole text, not for one that contains it.
bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// "1+2" makes three tokens, and a second Parse adds the same three after them. Whoever parses an
// expression must therefore do it once.
TEST_F(ExpressionTest, ParseAppendsSoASecondParseDoublesTheTokens) {
    auto e = Parsed("1+2");
    EXPECT_EQ(e->GetTokenCount(), 3u);
    e->Parse();
    EXPECT_EQ(e->GetTokenCount(), 6u);
    EXPECT_EQ(e->GetFormula(), "1+2");
}

TEST_F(ExpressionTest, PlainValueIsKeptUntilResetVolatileIsComputedEveryTime) {
    TestProvider p;
    p.Set(ParameterFactory::NewDouble("Later", 1));
    p.Remove("Later");
    context->PushParamProvider(&p);
    // [Later] is not there at parse time, so it is looked up at every use.
    auto plain = Parsed("[Later]*2");
    // The flag is set after parsing and still takes effect, so it governs evaluation and not the
    // tokens.
    auto axis = Parsed("[Later]*3");
    axis->SetVolatile(true);
    p.Set(ParameterFactory::NewDouble("Later", 1));

    EXPECT_EQ(Number(plain->GetValue()), 2);
    EXPECT_EQ(Number(plain->GetValue()), 2);
    EXPECT_EQ(p.Lookups("Later"), 1);
    EXPECT_EQ(Number(axis->GetValue()), 3);
    EXPECT_EQ(Number(axis->GetValue()), 3);
    // The plain formula asked once for its two reads; the two reads of the volatile one bring the
    // count to 3.
    EXPECT_EQ(p.Lookups("Later"), 3);

    p.Set(ParameterFactory::NewDouble("Later", 5));
    // The volatile formula sees the new 5 at once (5 * 3 = 15), while the plain one answers 2
    // until its reset and then 5 * 2 = 10.
    EXPECT_EQ(Number(plain->GetValue()), 2) << "kept until reset";
    EXPECT_EQ(Number(axis->GetValue()), 15);
    plain->ResetValue();
    EXPECT_EQ(Number(plain->GetValue()), 10);
    context->PopParamProvider(&p);
}

TEST_F(ExpressionTest, BracketedValueIsCopiedAtParseTimeWhenPresentFormulasAreFollowed) {
    TestProvider p;
    p.Set(ParameterFactory::NewDouble("Thickness", 2));
    IExpression* twice = p.SetFormula("Twice", "[Thickness]*2");
    context->PushParamProvider(&p);
    auto copied = Parsed("[Thickness]+0");
    auto followed = Parsed("[Twice]+0");
    // Nobody called Parse on this formula directly; parsing "[Twice]+0" did it, giving
    // [Thickness], * and 2.
    EXPECT_EQ(twice->GetTokenCount(), 3u) << "a referenced formula is parsed with its user";

    p.Set(ParameterFactory::NewDouble("Thickness", 7));
    twice->ResetValue();
    // The provider's formula is its own: it copied Thickness (2) when parsed.
    EXPECT_EQ(Number(copied->GetValue()), 2);
    // Even after its reset the followed formula gives 2 * 2 = 4 and not 7 * 2 = 14, because
    // resetting drops the kept value but not the tokens with the copied 2.
    EXPECT_EQ(Number(followed->GetValue()), 4);

    IExpression* source = p.SetFormula("Source", "10");
    auto user = Parsed("[Source]+1");
    EXPECT_EQ(Number(user->GetValue()), 11);
    (void)source;
    context->PopParamProvider(&p);
}

TEST_F(ExpressionTest, StateStringsAreReadAtUseOnlyInBrackets) {
    // All three are parsed while the axis is still "X", so what differs later comes from how the
    // name is written.
    auto unbracketed = Parsed("Current_Axis");
    auto bracketed = Parsed("[Current_Axis]");
    auto change = Parsed("SETSTR(\"Current_Axis\", \"Y\")");
    // Evaluating this formula is what writes "Y", so it has to run before the two reads below.
    ASSERT_NE(change->GetValue(), nullptr);
    EXPECT_EQ(static_cast<IString*>(bracketed->GetValue())->GetValue(), "Y");
    EXPECT_EQ(static_cast<IString*>(unbracketed->GetValue())->GetValue(), "X");
    EXPECT_EQ(static_cast<IString*>(context->GetParam("Current_Axis", true))->GetValue(), "Y");
}

TEST_F(ExpressionTest, ChooseCandidatesAreVolatileFormulasEvaluatedAfresh) {
    TestProvider p;
    p.Set(ParameterFactory::NewString("Mode", "A"));
    // Mode must be absent while the formula is parsed; a value present then would be copied, and
    // the later change to "B" would go unseen.
    p.Remove("Mode");
    context->PushParamProvider(&p);
    auto f = Parsed("CHOOSE(CASE(EQ([Mode], \"A\"), 1), CASE(TRUE, 2))");
    f->SetVolatile(true);
    p.Set(ParameterFactory::NewString("Mode", "A"));
    EXPECT_EQ(Number(f->GetValue()), 1);
    p.Set(ParameterFactory::NewString("Mode", "B"));
    // EQ is now false, so the first CASE no longer applies and CASE(TRUE, 2) supplies the value.
    EXPECT_EQ(Number(f->GetValue()), 2);
    context->PopParamProvider(&p);
}

// Regression, issue 9: a volatile formula used twice in one formula freed
// its first value while the operator still held it.
TEST_F(ExpressionTest, VolatileFormulaUsedTwiceInOneFormula) {
    TestProvider p;
    IExpression* axis = p.SetFormula("Axis_Dist", "[Step]*2", true);
    p.Set(ParameterFactory::NewDouble("Step", 1.5));
    // Step is taken away for the parse so that [Step] is looked up at use, then put back before
    // the evaluation.
    p.Remove("Step");
    context->PushParamProvider(&p);
    axis->Parse();
    p.Set(ParameterFactory::NewDouble("Step", 1.5));
    auto square = Parsed("[Axis_Dist]*[Axis_Dist] + POW([Axis_Dist], 2)");
    // Axis_Dist is 1.5 * 2 = 3, so the formula gives 3 * 3 + POW(3, 2) = 9 + 9 = 18. A first
    // operand lost while the second is computed would show in the product.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Number(square->GetValue()), 18.0);
    context->PopParamProvider(&p);
}

// Regression, issue 9: self-reference used to recurse until the stack ran out.
TEST_F(ExpressionTest, SelfReferenceFailsWithAnError) {
    TestProvider p;
    p.SetFormula("A", "[B]+1");
    p.SetFormula("B", "[A]*2");
    p.SetFormula("Self", "[Self]+1");
    context->PushParamProvider(&p);
    // "A" closes its circle by way of B and "Self" directly; both have to be caught and named.
    for (const char* name : {"A", "Self"}) {
        // Cleared for each name, so that the texts of the first cannot satisfy the checks on the
        // second.
        context->ClearErrors();
        EXPECT_EQ(context->GetParam(name, true), nullptr) << name;
        const auto errors = context->GetErrors();
        EXPECT_TRUE(Contains(errors, Join({"Formula ", name, " refers to itself"}))) << name;
        // The outermost formula fails last, so its text is at the back.
        EXPECT_EQ(errors.back(), Join({"Failed to evaluate expression ", name}));
    }
    context->PopParamProvider(&p);
}

TEST_F(ExpressionTest, DeepChainsStopAtTheNestingBound) {
    TestProvider p;
    const int length = 150;
    // F0 refers to F1 and so on up to F150, which is 0; the value of Fn is therefore 150 - n.
    for (int i = 0; i < length; ++i) p.SetFormula(Join({"F", std::to_string(i)}), Join({"[F", std::to_string(i + 1), "]+1"}));
    p.SetFormula(Join({"F", std::to_string(length)}), "0");
    context->PushParamProvider(&p);
    // F0 to F99 fill the 100 levels allowed, which makes F100 the first formula refused.
    EXPECT_EQ(context->GetParam("F0", true), nullptr);
    const auto errors = context->GetErrors();
    ASSERT_FALSE(errors.empty());
    // The parse stops the chain where the evaluation does, and says so.
    EXPECT_TRUE(Contains(errors, "Formula F100 nests too deeply")) << errors.front();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.rfind("Formulas nested too deeply", 0) == 0; }));
    EXPECT_LE(errors.size(), 33u) << "one evaluation adds a bounded number of texts, its parse one";
    // A chain within the bound evaluates.
    EXPECT_EQ(Number(context->GetParam("F60", true)), 90);
    context->PopParamProvider(&p);
}

TEST_F(ExpressionTest, ChainsOfThousandsEndWithAnErrorNotTheStack) {
    TestProvider p;
    const int length = 6000;
    for (int i = 0; i < length; ++i) p.SetFormula(Join({"F", std::to_string(i)}), Join({"[F", std::to_string(i + 1), "]+1"}));
    p.SetFormula(Join({"F", std::to_string(length)}), "0");
    context->PushParamProvider(&p);
    auto top = Parsed("[F0]*2", "Top");
    EXPECT_EQ(top->GetValue(), nullptr);
    const auto errors = context->GetErrors();
    // Top takes a level of its own here, so the bound is met one formula earlier than when F0 is
    // asked for directly: at F99, not F100.
    EXPECT_TRUE(Contains(errors, "Formula F99 nests too deeply")) << (errors.empty() ? "" : errors.front());
    context->PopParamProvider(&p);
}

TEST_F(ExpressionTest, ResultsThatAreNoNumbersFailTheirFormula) {
    // The third case shows that a division failing inside parentheses fails the whole formula.
    // POW(10., 400.) would be 1e400, beyond the largest double of about 1.8e308, so it overflows
    // without any division.
    struct Case {
        const char* formula;
        const char* error;
    };
    const Case cases[] = {
        {"1/0", "Division by zero"},
        {"0/0", "Division by zero"},
        {"2*(1/0)", "Division by zero"},
        {"POW(10., 400.)", "The result is not a finite number"},
    };
    for (const Case& c : cases) {
        context->ClearErrors();
        auto f = Parsed(c.formula);
        EXPECT_EQ(f->GetValue(), nullptr) << c.formula;
        EXPECT_TRUE(Contains(context->GetErrors(), c.error)) << c.formula;
    }
    // A literal beyond the range of a double is a parse error, not 0 or inf.
    context->ClearErrors();
    // A 1 followed by 400 zeros is 1e400, too large for a double. The parse comes before the
    // evaluation, so its text is expected at the front of the list.
    auto huge = Parsed(Join({"1", std::string(400, '0'), "+1"}), "Huge");
    EXPECT_EQ(huge->GetValue(), nullptr);
    const auto errors = context->GetErrors();
    // Must hold before front() is called, which is undefined on an empty vector.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("is beyond the range of a double"), std::string::npos) << errors.front();
}

TEST_F(ExpressionTest, FormulaLongerThanAMegabyteIsRefused) {
    std::string text = "1";
    while (text.size() <= Expression::kMaxFormulaLength) text += "+1";
    context->ClearErrors();
    auto f = Parsed(text, "Long");
    // Refused as a whole: no tokens are left from the part within the limit. The text starts at
    // one character and grows by two, so it ends at 1048577, one past the limit.
    EXPECT_EQ(f->GetTokenCount(), 0u);
    EXPECT_EQ(f->GetValue(), nullptr);
    EXPECT_TRUE(Contains(context->GetErrors(), "Formula Long is longer than 1048576 characters"));
}

TEST_F(ExpressionTest, ErrorListStaysBoundedOverManyFailingEvaluations) {
    auto f = Parsed("[Missing]+1");
    // Nothing clears the errors between the rounds, so the list itself has to hold to its limit.
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(f->GetValue(), nullptr);
    }
    EXPECT_LE(context->GetErrors().size(), 256u);
}

TEST_F(ExpressionTest, EvaluatorOwnsItsResultUntilDetached) {
    auto e = Parsed("2*3");
    ExpEvaluator evaluator;
    evaluator.SetContext(context);
    ASSERT_TRUE(evaluator.Evaluate(e.get()));
    ASSERT_NE(evaluator.GetResult(), nullptr);
    // DetachResult hands the value to the caller, who must delete it, and leaves the evaluator
    // with none; were it still held there, it would be deleted twice.
    std::unique_ptr<IParam> result(evaluator.DetachResult());
    EXPECT_EQ(evaluator.GetResult(), nullptr);
    EXPECT_EQ(Number(result.get()), 6);
}

// Regression, issue 9: tearing one context down deleted the table default
// and the function registry that other live formulas still used.
TEST_F(ExpressionTest, ShutDownKeepsFunctionsAndTheTableDefault) {
    TestProvider p;
    auto* table = new SpecTable;
    table->SetName("T");
    auto* row = new SpecRow;
    row->AddKeyValue(0, "K", 1.0);
    row->AddValue("V", 5.0);
    table->AddAndAttachRow(row);
    p.Set(table);
    context->PushParamProvider(&p);
    // No row has the key 9, so the lookup yields the table default, which counts as 0 here: 0 +
    // ABS(0-1) = 1.
    auto miss = Parsed("FINDINTABLE(\"T\", \"V\", 9) + ABS(0-1)");
    EXPECT_EQ(Number(miss->GetValue()), 1);

    DebugShutDown();
    ASSERT_NE(SpecTable::s_default, nullptr);
    // The new context starts with an empty provider list, so the table's provider has to be pushed
    // again.
    EvaluationContext::GetInstance()->PushParamProvider(&p);
    // Without the reset the kept 1 would be returned, and neither the default nor the functions
    // would be used after the shutdown.
    miss->ResetValue();
    EXPECT_EQ(Number(miss->GetValue()), 1) << "formulas parsed before the shutdown still evaluate";
    auto hit = Parsed("FINDINTABLE(\"T\", \"V\", 1)");
    // Key 1 matches the row added above, so this is its V and not the default.
    EXPECT_EQ(Number(hit->GetValue()), 5);
    EvaluationContext::GetInstance()->PopParamProvider(&p);
}

}  // namespace
