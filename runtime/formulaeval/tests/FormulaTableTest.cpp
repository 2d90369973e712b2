// The formula language case by case: values, null results, and the error
// texts in the order they are collected.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/SpecRow.h"
#include "runtime/formulaeval/SpecTable.h"
#include "runtime/formulaeval/tests/TestProvider.h"

namespace {

using formulaeval::test::TestProvider;

// Drives formulas through the evaluator and compares both the result and the collected errors with
// what a table row expects. Small builder functions turn a formula and its expectation into a
// FormulaCase, and Want picks the check that the test's switch applies. For a row, the context is
// reset, the provider is pushed, the expression is parsed and evaluated, and the errors are copied
// before anything is compared. The order matters: references resolve only while the provider is
// pushed, and a reset keeps one formula's errors and changed constants from reaching the next.
enum class Want { Number, NaN, Bool, Text, NullResult, FalseNull, Fail };

// The builders below fill this by position, so a new or moved field means updating their brace
// lists too. Only the field that belongs to the chosen Want is read, except errors, which is
// compared for every case.
struct FormulaCase {
    std::string formula;
    Want want;
    double number = 0;
    bool flag = false;
    std::string text;
    // An empty list is an expectation too: a formula that gives the right value but also records
    // an error fails its case.
    std::vector<std::string> errors;
};

FormulaCase Num(std::string f, double v) { return {std::move(f), Want::Number, v, false, {}, {}}; }
FormulaCase Bool(std::string f, bool v) { return {std::move(f), Want::Bool, 0, v, {}, {}}; }
FormulaCase Text(std::string f, std::string v) { return {std::move(f), Want::Text, 0, false, std::move(v), {}}; }
FormulaCase NullResult(std::string f) { return {std::move(f), Want::NullResult, 0, false, {}, {}}; }
// Takes the outcome directly, for results that need no expected value beside them, such as the
// null object CASE gives when its condition is false.
FormulaCase Kind(std::string f, Want want) { return {std::move(f), want, 0, false, {}, {}}; }
// The caller lists only the inner messages, innermost first. For "abs(1)" that is one message, and
// the list compared then has two.
FormulaCase Fails(std::string f, std::vector<std::string> errors) {
    // F is the name the test gives its expressions. This message comes last because the whole
    // expression reports after its parts.
    errors.push_back("Failed to evaluate expression F");
    return {std::move(f), Want::Fail, 0, false, {}, std::move(errors)};
}
// Gives the usual pair for a failing function: the cause, then the function that reports it. With
// Fails around it, "1/0" expects "Division by zero", "Failed to compute function /" and "Failed to
// evaluate expression F", in that order.
std::vector<std::string> Computing(const char* cause, const char* function) {
    return {cause, std::string("Failed to compute function ") + function};
}

// Returns a raw pointer that the caller must hand to an owner; SetUp gives it to the provider. The
// rows map keys 1, 2 and 3 to speeds 10, 20 and 30, so a lookup of 2 gives 20 and a lookup of 4
// falls back to the default 0.
SpecTable* MakeSpeedTable() {
    auto* table = new SpecTable;
    table->SetName("Speed_Table");
    for (int key = 1; key <= 3; ++key) {
        auto* row = new SpecRow;
        // The key is a double like the literals in formulas. A double key never equals a float, so
        // a float key here would break the exact lookup.
        row->AddKeyValue(0, "E", static_cast<double>(key));
        row->AddValue("Speed", key * 10.0);
        table->AddAndAttachRow(row);
    }
    return table;
}

// Has three key positions, so a lookup must supply a pierce type, a head control and a gap in that
// order. Passing the gap alone is one of the failing cases.
SpecTable* MakePierceTable() {
    auto* table = new SpecTable;
    table->SetName("NecessaryTime_Table");
    for (int gap = 1; gap <= 3; ++gap) {
        auto* row = new SpecRow;
        row->AddKeyValue(0, "PierceType", "P1");
        row->AddKeyValue(1, "HeadControl", "Standard");
        // The key name equals the provider's NozzleGap parameter on purpose: a closest-value
        // search finds the key to measure against by the name of its target.
        row->AddKeyValue(2, "NozzleGap", static_cast<double>(gap));
        // Dividing by 10.0 keeps this in floating point. An integer 10 would make the three times
        // 0.
        row->AddValue("PierceTime", gap / 10.0);
        table->AddAndAttachRow(row);
    }
    return table;
}

// Several rows fix results that plain arithmetic would not suggest. SQRT(0-4) is 2, and "1.2.3"
// reads as 1.2. An included lower bound of 5.00005 still accepts 5, while an excluded bound of 5
// rejects it. EQ(NULL, 5) is true but EQ(5, NULL) is false, because the first argument does the
// comparing.
const std::vector<FormulaCase>& Cases() {
    // Row order carries no meaning, since the context is reset between rows. That is why
    // Current_Axis reads "X" again right after a row that sets it to "Y".
    static const std::vector<FormulaCase> cases = {
        // precedence and associativity
        Num("1+2*3", 7), Num("(1+2)*3", 9), Num("10-4-3", 3), Num("8/4/2", 1), Num("10-2*3+1", 5),
        Num("2-3*4+5*6-7", 13),
        // issue 9: standard precedence replaces the single-reduction results (0, 6.5714)
        Num("8-4*2+1+1", 2), Num("8-4*2+1", 1), Num("7-3/7-2+3+1", 7.0 - 3.0 / 7.0 - 2.0 + 3.0 + 1.0),
        // issue 9: literals are read as doubles, not through a float
        Num("0.1", 0.1), Num("1.2.3", 1.2), Num(".", 0), Num("0-5", -5), Num("ZERO-5", -5),
        Num("PI_Ang", 180), Num("2PI", 6.28318530718), Num("2 PI", 6.28318530718),
        // a total must never read inf or -nan
        Fails("1/0", Computing("Division by zero", "/")), Fails("0/0", Computing("Division by zero", "/")),
        Num("Count + 1", 3.5), Num("[Thickness]*2", 4), Num("[Twice]+1", 5),
        // a leading minus has no left operand and fails on its argument count
        Fails("-5", Computing("Invalid argument number", "-")),
        Fails("ABS(-5)", {"Invalid argument number", "Failed to compute function -", "Failed to prepare function argument"}),
        Fails("2*-5", Computing("Invalid argument number", "*")),
        // numeric functions
        Num("ABS(0-5)+1", 6), Num("ABS(0-5, 7)", 5), Num("SQRT(0-4)", 2), Num("atan(1)*4", 3.141592653589793),
        Num("POW(2, 3)", 8), Num("POW(1+1, 3)", 8), Num("POW(2, 0.5)", std::sqrt(2.0)),
        Fails("POW(2, TRUE)", Computing("Invalid argument number", "POW")),
        Fails("ABS()", Computing("Invalid argument number", "ABS")),
        Fails("abs(1)", {"Unknown function or operator abs"}), Fails("2^3", {"Unknown function or operator ^"}),
        Fails("\"a\" + 1", Computing("Invalid argument type", "+")),
        // logic
        Bool("TRUE & !FALSE", true), Bool("!TRUE | TRUE", true), Bool("TRUE | FALSE & FALSE", true),
        Bool("!TRUE & FALSE", false), Bool("!!TRUE", true),
        Fails("1 & TRUE", Computing("Invalid argument type", "&")),
        // comparisons: the receiver decides
        Bool("EQ(1, 1)", true), Bool("EQ(1, TRUE)", false), Bool("EQ(NULL, 5)", true), Bool("EQ(5, NULL)", false),
        Bool("LE(2, 2)", true), Bool("GE(2, 2)", true), Bool("LR(2, 2)", false), Bool("GR(2, 2)", false),
        Bool("LR(1, 2)", true), Bool("GR(\"B\", \"AB\")", true), Bool("EQ([Name], \"AB\")", true),
        Fails("EQ([Speed_Table], 1)", Computing("Incomparable arguments", "EQ")),
        Fails("EQ(1)", Computing("Invalid argument number", "EQ")),
        // IN and RANGE
        Bool("IN(5, RANGE(TRUE, 5.00005, 6, FALSE))", true), Bool("IN(5, RANGE(FALSE, 5, 6, TRUE))", false),
        Bool("IN(5.5, RANGE(FALSE, 5, 6, FALSE))", true), Bool("IN(\"B\", \"A\", \"B\")", true),
        Bool("IN(3, 1, 2)", false), Bool("IN(2, 1, 2)", true),
        Fails("IN()", Computing("Invalid number of arguments of In", "IN")),
        Fails("IN(TRUE, TRUE)", {"Failed to compute function IN"}),
        Fails("RANGE(TRUE, 1, 2)", Computing("Invalid number of arguments of Range", "RANGE")),
        Fails("RANGE(1, 1, 2, TRUE)", Computing("Invalid arguments of Range", "RANGE")),
        // choices
        Num("IF(GR(3, 2), 10, 20)", 10), Num("IF(FALSE, 10, 20)", 20),
        Fails("IF(TRUE, 1)", Computing("Invalid argument number", "IF")),
        Kind("CASE(FALSE, 3)", Want::FalseNull), Num("CASE(TRUE, 3)", 3),
        Fails("CASE(TRUE)", Computing("Invalid number of arguments of Case function", "CASE")),
        Num("CHOOSE(CASE(FALSE, 1), CASE(TRUE, 2))", 2),
        Num("CHOOSE(CASE(EQ([Name], \"AB\"), 1), CASE(TRUE, 2))", 1),
        Fails("CHOOSE(CASE(FALSE, 1), CASE(FALSE, 2))", Computing("No valid candidate for Choose function", "CHOOSE")),
        Fails("CHOOSE()", Computing("Missing arguments of Choose function", "CHOOSE")),
        // only a CHOOSE that ends its formula evaluates
        Fails("CHOOSE(CASE(TRUE, 2)) + 1", {"Missing function to match", "Failed to prepare function argument"}),
        Num("SPECIFIEDVAL(1, 2)", 2),
        Fails("SPECIFIEDVAL(1)", Computing("Invalid number of arguments of SpecifiedValue", "SPECIFIEDVAL")),
        // state strings
        Text("SETSTR(\"Current_Axis\", \"Y\")", "Y"), Text("Current_Axis", "X"), Text("[Current_Axis]", "X"),
        Fails("SETSTR(\"Nope\", \"Y\")", Computing("Invalid arguments of SET", "SETSTR")),
        Fails("SETSTR(\"Current_Axis\")", Computing("Invalid number of arguments of SetStr", "SETSTR")),
        // tables: exact keys, the default value, closest value
        Num("FINDINTABLE(\"Speed_Table\", \"Speed\", 2)", 20), Num("FINDINTABLE(Speed_Table, Speed, 4)", 0),
        Num("FINDINTABLE(\"NecessaryTime_Table\", \"PierceTime\", \"P1\", \"Standard\", [NozzleGap])", 0.2),
        Fails("FINDINTABLE(\"NecessaryTime_Table\", \"PierceTime\", [NozzleGap])",
              Computing("Invalid argument number", "FINDINTABLE")),
        Fails("FINDINTABLE(\"No_Table\", \"Speed\", 2)", Computing("Failed to find table No_Table", "FINDINTABLE")),
        Fails("FINDINTABLE(\"Speed_Table\")", Computing("Invalid argument number", "FINDINTABLE")),
        Fails("FINDINTABLE(2, \"Speed\", 2)", Computing("Invalid argument type", "FINDINTABLE")),
        // references nobody answers
        Fails("[Missing]+1", {"Failed to find parameter Missing", "Invalid argument type", "Failed to compute function +"}),
        Fails("[Missing]", {"Failed to find parameter Missing"}),
        // words, literals, punctuation
        Text("Unknown_Word", "Unknown_Word"), Text("\"hello world\"", "hello world"), NullResult("\"\""),
        NullResult(""), Fails("1,2", {"Missing function to match"}),
        Fails("1)", {"Missing function to match", "Failed to prepare function argument"}),
        Fails("ABS(1", {"Missing closing parenthesis in expression F"}),
        Fails("(1+2", {"Missing closing parenthesis in expression F"}),
    };
    return cases;
}

class FormulaTable : public ::testing::Test {
protected:
    // The provider looks parameters up by their own names, so these strings must match the
    // references in the formulas exactly.
    void SetUp() override {
        provider.Set(ParameterFactory::NewDouble("Thickness", 2.0));
        // Stored as a float so that "Count + 1" covers mixed operands, whose result must be a
        // double. 2.5 is exact in both types, so 3.5 carries no rounding error.
        provider.Set(ParameterFactory::NewFloat("Count", 2.5f));
        provider.Set(ParameterFactory::NewString("Name", "AB"));
        // Lies between table keys: the distances to 1, 2 and 3 are 1.4, 0.4 and 0.6, so the row
        // with key 2 wins and gives 0.2.
        provider.Set(ParameterFactory::NewDouble("NozzleGap", 2.4));
        // A stored formula rather than a value. "[Twice]+1" must evaluate it first: 2*2 is 4, and
        // adding 1 gives 5.
        provider.SetFormula("Twice", "[Thickness]*2");
        provider.Set(MakeSpeedTable());
        provider.Set(MakePierceTable());
    }
    // Runs before the provider member is destroyed, so the context is shut down while the provider
    // it was given still exists.
    void TearDown() override { DebugShutDown(); }

    TestProvider provider;
};

TEST_F(FormulaTable, EveryCaseGivesItsValueOrItsErrors) {
    // All rows share one test, so a failed ASSERT ends the loop and the later rows do not run,
    // while a failed EXPECT lets it go on.
    for (const FormulaCase& c : Cases()) {
        SCOPED_TRACE("formula: " + c.formula);
        // Must come before GetInstance, otherwise the pointer fetched below would belong to the
        // context being shut down.
        DebugShutDown();
        EvaluationContext* context = EvaluationContext::GetInstance();
        context->PushParamProvider(&provider);
        std::unique_ptr<IExpression> f(ParameterFactory::NewExpression("F", c.formula));
        f->Parse();
        IParam* v = f->GetValue();
        // Taken after both Parse and GetValue, so syntax errors and evaluation errors land in the
        // same list.
        const std::vector<std::string> errors = context->GetErrors();
        switch (c.want) {
            case Want::Number:
                ASSERT_NE(v, nullptr);
                // The type has to be confirmed before the static_cast, which does no checking of
                // its own. The other value cases follow the same order.
                ASSERT_EQ(v->GetType(), PARAM_DOUBLE);
                // Allows a few units in the last place, which results such as atan(1)*4 may need.
                EXPECT_DOUBLE_EQ(static_cast<IDouble*>(v)->GetValue(), c.number);
                break;
            case Want::NaN:
                ASSERT_NE(v, nullptr);
                ASSERT_EQ(v->GetType(), PARAM_DOUBLE);
                // NaN is unequal even to itself, so an equality check could not work here.
                EXPECT_TRUE(std::isnan(static_cast<IDouble*>(v)->GetValue()));
                break;
            case Want::Bool:
                ASSERT_NE(v, nullptr);
                ASSERT_EQ(v->GetType(), PARAM_BOOL);
                EXPECT_EQ(static_cast<IBOOL*>(v)->GetValue(), c.flag);
                break;
            case Want::Text:
                ASSERT_NE(v, nullptr);
                ASSERT_EQ(v->GetType(), PARAM_STRING);
                EXPECT_EQ(static_cast<IString*>(v)->GetValue(), c.text);
                break;
            // A false CASE yields a real object of null type, not a null pointer. Its name "false"
            // is part of the expected result.
            case Want::FalseNull:
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(v->GetType(), PARAM_NULL);
                EXPECT_EQ(v->GetName(), "false");
                break;
            // Both outcomes return a null pointer, and the error list tells them apart: it is
            // empty for an empty formula and ends with the evaluation message for a failure.
            case Want::NullResult:
            case Want::Fail:
                EXPECT_EQ(v, nullptr);
                break;
        }
        // Compares count, text and order, so an extra or swapped message fails the case.
        EXPECT_EQ(errors, c.errors);
        context->PopParamProvider(&provider);
    }
}

// The name is more than a label, because closest-value lookups search for a key by it. The texts
// cover an operator, a function, a reference inside a calculation and both kinds of literal.
TEST_F(FormulaTable, ComputedValuesAreNamedTemp) {
    EvaluationContext::GetInstance()->PushParamProvider(&provider);
    for (const char* text : {"1+2", "ABS(1)", "[Thickness]*1", "\"x\"", "7"}) {
        std::unique_ptr<IExpression> f(ParameterFactory::NewExpression("F", text));
        f->Parse();
        ASSERT_NE(f->GetValue(), nullptr) << text;
        // Asks for the value a second time, so a repeated GetValue on one expression must still
        // return a result.
        EXPECT_EQ(f->GetValue()->GetName(), "temp") << text;
    }
}

}  // namespace
