// A named formula: its text, its tokens and the value kept until reset.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/NameLookup.h"

class EvaluationContext;
class ExpEvaluator;

namespace formulaeval::detail {
struct TokenInfo;
struct Step;
}

class Expression : public IExpression {
public:
    // Longer formula texts are refused: no specification holds such, and
    // their tokens would take a hundred times their size.
    static constexpr std::size_t kMaxFormulaLength = 1 << 20;

    Expression(std::string name, std::string formula);
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    ~Expression() override;

    std::string GetName() const override;
    IParam* Clone() const override;

    // A formula that refers back to itself while it is being parsed or
    // evaluated gets no value (an error text says so) instead of recursing;
    // so does one whose parse failed.
    IParam* GetValue() override;
    std::string GetFormula() const override;
    void ResetValue() override;
    void Parse() override;
    bool IsVolatile() const override;
    void SetVolatile(bool isVolatile) override;
    std::size_t GetTokenCount() const override;
    TokenList::const_iterator TokensBegin() const override;
    TokenList::iterator TokensBegin() override;
    TokenList::const_iterator TokensEnd() const override;
    TokenList::iterator TokensEnd() override;

private:
    void AddOwned(IParam* token);
    void AddWordOperand(std::string& word, EvaluationContext* context);
    void AddReference(const std::string& name, EvaluationContext* context);
    void AddFunction(const std::string& word);
    void AddOperator(char symbol);
    void ReadChooseArguments();

    std::string m_name;
    std::string m_formula;
    IParam* m_value = nullptr;
    bool m_volatile = false;
    TokenList m_tokens;
    std::vector<IParam*> m_ownedTokens;
    unsigned m_readPosition = 0;
    bool m_busy = false;  // parsing or evaluating right now
    // The last parse failed (too long, a number beyond a double): the formula
    // has no value until parsed again.
    bool m_invalid = false;
    // The evaluator's reading of each token, filled by the evaluator when
    // the token list is new or has grown.
    friend class ExpEvaluator;
    std::vector<formulaeval::detail::TokenInfo> m_tokenInfo;
    // The compiled form of the tokens (detail/CompiledForm.h), made with the
    // reading above; kCompileFailed when the reading reports an error.
    enum CompileState : unsigned char { kNotCompiled, kCompiled, kCompileFailed };
    std::vector<formulaeval::detail::Step> m_steps;
    CompileState m_compileState = kNotCompiled;
    bool m_stepsEndWithOperand = false;  // the result is the one operand left
    unsigned m_stepsGeneration = 0;      // of the function registry
    // A token iterator that can write was handed out: from then on each
    // evaluation checks that the tokens are still those it compiled.
    bool m_tokensLent = false;
    // A deferred reference's lookup plan, kept by the resolver.
    friend class Function;
    formulaeval::PlanHandle m_planHandle;
};
