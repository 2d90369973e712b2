// The compiled form of a formula against the reading token by token: for
// generated formulas, well-formed and broken, both give the same value to
// the bit and the same error texts in the same order, evaluation after
// evaluation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/detail/CompiledForm.h"
#include "runtime/formulaeval/tests/TestProvider.h"

namespace {

using formulaeval::test::TestProvider;

// A formula a machine file could hold, or one broken by a character left
// out or put in.
class CompiledFormGenerator {
public:
    // Formulas depend on nothing but the seed within one build, so the seed and formula number
    // printed by a failing test are enough to produce that formula again.
    explicit CompiledFormGenerator(std::uint32_t seed) : m_random(seed) {}

    // One formula in ten loses a character and one in ten gains a stray one; the other eight stay
    // as Expr built them. The check for empty text keeps Pick from taking a remainder by zero.
    std::string Formula() {
        std::string text = Expr(0);
        const int mutate = Pick(10);
        if (mutate == 0 && !text.empty()) {
            text.erase(Pick(static_cast<int>(text.size())), 1);
        } else if (mutate == 1) {
            static const char* const stray[] = {")", "(", ",", "+", "!", "-"};
            // The extra 1 lets the stray text land after the last character: "1+2" has three
            // characters to erase but four places to insert at, 0 to 3.
            text.insert(Pick(static_cast<int>(text.size()) + 1), stray[Pick(6)]);
        }
        return text;
    }

private:
    // Gives 0 to n - 1. n must be positive, as the remainder by zero is undefined.
    int Pick(int n) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(n)); }

    std::string Leaf() {
        // The bracketed names match what Outcome puts in its provider, except [Missing], which it
        // leaves out so that a failing lookup is covered too. 1e308 is close to the largest
        // double, so that a product or sum of such leaves can overflow. A new provider name in
        // Outcome is exercised here once it is added to this list.
        static const char* const leaves[] = {"0", "1", "2.5", "7", "0.1", "1e308", "\"AB\"", "\"\"", "TRUE", "FALSE",
                                             "NULL", "PI_Ang", "Word", "[A]", "[B]", "[S]", "[T]", "[F1]", "[Vol]",
                                             "[Bad]", "[Missing]", "[Chain]", "[Count]", "Current_Axis"};
        return leaves[Pick(static_cast<int>(std::size(leaves)))];
    }

    std::string Expr(int depth) {
        // Ends the recursion: depths 0 to 4 may branch and depth 5 is a leaf. With at most three
        // arguments per call, a formula has no more than 3^5 = 243 leaves.
        if (depth > 4) return Leaf();
        // Of nine equally likely picks, two give a leaf, two an operator, one a negation, one
        // parentheses, and the remaining three (6, 7 and 8) a function call.
        switch (Pick(9)) {
            case 0:
            case 1: return Leaf();
            case 2:
            case 3: {
                static const char* const ops[] = {"+", "-", "*", "/", "&", "|"};
                // No parentheses are added around the operands, so the parser's precedence decides
                // the grouping: "1+2" joined by "*" to "7" becomes "1+2*7". That puts the grouping
                // under test as well.
                return Expr(depth + 1) + ops[Pick(6)] + Expr(depth + 1);
            }
            case 4: return "!" + Expr(depth + 1);
            case 5: return "(" + Expr(depth + 1) + ")";
            default: {
                static const char* const functions[] = {"ABS",   "SQRT", "ATAN",  "POW",  "IF",     "EQ",
                                                        "GE",    "GR",   "LE",    "LR",   "IN",     "RANGE",
                                                        "CHOOSE", "CASE", "SETSTR", "SPECIFIEDVAL", "FOO"};
                std::string call = functions[Pick(static_cast<int>(std::size(functions)))];
                call += "(";
                // The count, 0 to 3, is drawn without regard to the function, so calls with too
                // few or too many arguments come up and their error texts are compared too.
                const int args = Pick(4);
                for (int i = 0; i < args; ++i) call += (i ? ", " : "") + Expr(depth + 1);
                return call + ")";
            }
        }
    }

    std::mt19937 m_random;
};

std::string Describe(IParam* value) {
    if (!value) return "none";
    std::ostringstream text;
    text << "type " << value->GetType() << " name " << value->GetName() << " ";
    switch (value->GetType()) {
        case PARAM_DOUBLE: {
            const double d = static_cast<IDouble*>(value)->GetValue();
            std::uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            text << std::hex << bits;
            break;
        }
        case PARAM_FLOAT: {
            const float f = static_cast<IFloat*>(value)->GetValue();
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            text << std::hex << bits;
            break;
        }
        case PARAM_BOOL: text << static_cast<IBOOL*>(value)->GetValue(); break;
        case PARAM_STRING: text << static_cast<IString*>(value)->GetValue(); break;
        default: break;
    }
    return text.str();
}

// Three evaluations of the formula in a fresh context, the kept values of
// the provider's formulas reset in between as the estimate does for each
// action: each value and the error texts it left.
std::string Outcome(const std::string& text, bool compiled) {
    // Chosen before the formula is made, parsed or evaluated, so one reading serves the whole run.
    // It is set back to true at the end, whichever reading was asked for.
    formulaeval::detail::CompiledForms() = compiled;
    // Starts from a new context; otherwise a SETSTR in an earlier run would still be in force and
    // the two readings would start from different states.
    DebugShutDown();
    EvaluationContext* context = EvaluationContext::GetInstance();
    std::string outcome;
    {
        // This block ends the lives of the formula and the provider before the second shutdown
        // below.
        TestProvider provider;
        provider.Set(ParameterFactory::NewDouble("A", 2.0));
        provider.Set(ParameterFactory::NewDouble("B", 0.0));
        provider.Set(ParameterFactory::NewString("S", "AB"));
        provider.Set(ParameterFactory::NewBOOL("T", true));
        provider.Set(ParameterFactory::NewFloat("Count", 2.5f));
        IExpression* formulas[] = {
            provider.SetFormula("F1", "[A]*3"),
            provider.SetFormula("Vol", "[A]+1", true),
            provider.SetFormula("Bad", "1/[B]"),
            provider.SetFormula("Chain", "IF(GR([A], 1), [F1] + [Vol], [Bad])"),
        };
        // The provider has to be on the list before Parse, since bracketed names may already be
        // resolved there.
        context->PushParamProvider(&provider);
        std::unique_ptr<IExpression> formula(ParameterFactory::NewExpression("F", text));
        formula->Parse();
        for (int round = 0; round < 3; ++round) {
            // Without these resets, rounds two and three would return kept values and compare
            // nothing new. The context itself is not renewed, so a state string set in one round
            // is seen by the next.
            for (IExpression* f : formulas) f->ResetValue();
            formula->ResetValue();
            outcome += Describe(formula->GetValue()) + " |";
            for (const std::string& error : context->GetErrors()) outcome += " " + error + ";";
            context->ClearErrors();
            outcome += "\n";
        }
        context->PopParamProvider(&provider);
    }
    DebugShutDown();
    formulaeval::detail::CompiledForms() = true;
    return outcome;
}

// Both readings get a context and provider of their own through Outcome, so neither sees what the
// other left behind.
TEST(CompiledFormTest, GivesWhatTheTokenByTokenReadingGives) {
    // Formulas whose failures add texts at particular points of the reading.
    for (const char* text : {"ABS(-5)", "CHOOSE(CASE(TRUE, 2)) + 1", "1)", "ABS(1", "IF(TRUE, [Bad], 1) + 2",
                             "POW(1+1, 3) * -2", "SETSTR(\"Current_Axis\", \"Y\")"}) {
        EXPECT_EQ(Outcome(text, true), Outcome(text, false)) << text;
    }
    // The operators and functions the compiled form computes itself on plain
    // values, on each kind of value, on mixed kinds, with a wrong argument
    // count and with results that are no number.
    for (const char* text :
         {"GE(2, 1)", "GE(1, 1)", "GE(1, 2)", "GR(2, 1)", "GR(1, 1)", "LE(1, 1)", "LE(2, 1)", "LR(1, 2)", "LR(1, 1)",
          "EQ([A], 2)", "EQ([A], 2.5)", "GR(\"B\", \"AB\")", "LE([S], \"AB\")", "LR(\"\", [S])", "EQ([S], \"AB\")",
          "GR(TRUE, FALSE)", "GE(FALSE, [T])", "EQ([T], TRUE)", "LR(FALSE, TRUE)", "EQ([Count], 2.5)", "GE([Count], 1)",
          "EQ(NULL, 1)", "EQ(1, NULL)", "EQ(1, \"1\")", "GR([A])", "EQ(1, 2, 3)", "ABS(0 - [A])", "ABS([Count])",
          "ABS([S])", "ABS(1, 2)", "ABS()", "TRUE & [T]", "FALSE | [T]", "[T] & FALSE", "1 & TRUE", "[T] | [S]",
          "[A] + [Count]", "[A] * 3 - 1 / 4", "[A] / [B]", "1e308 * 10", "0 - 1e308 - 1e308", "[S] + 1",
          "IF([T], [A], 1)", "IF(GR([A], 1), [F1] + [Vol], [Bad])", "IF(1, 2, 3)", "IF(TRUE, \"x\", 0)",
          "IF(FALSE, 1, [Missing])", "IF(TRUE, 1)", "IF(FALSE, 1, [Count])", "IF(TRUE, NULL, 1)",
          "IF([T], [A] + 1, 0) + IF(FALSE, 0, [A] * 2)", "[Chain] + [Chain]", "[Vol] * [Vol] + [F1]"}) {
        EXPECT_EQ(Outcome(text, true), Outcome(text, false)) << text;
    }
    // The limit is tested between seeds, not within one: a run can report four differing formulas,
    // then up to ten more from the next seed, before it stops. A full run covers 300 * 10 = 3000
    // formulas.
    int differing = 0;
    for (std::uint32_t seed = 1; seed <= 300 && differing < 5; ++seed) {
        CompiledFormGenerator generator(seed);
        for (int i = 0; i < 10; ++i) {
            const std::string text = generator.Formula();
            const std::string compiled = Outcome(text, true);
            const std::string tokens = Outcome(text, false);
            if (compiled != tokens) ++differing;
            EXPECT_EQ(compiled, tokens) << "seed " << seed << " formula " << i << ": " << text;
        }
    }
}

}  // namespace
