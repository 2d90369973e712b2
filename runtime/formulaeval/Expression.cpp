// Expression: tokenising the formula text and keeping its value.
#include "runtime/formulaeval/Expression.h"

#include <charconv>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/ExpEvaluator.h"
#include "runtime/formulaeval/FunctionManager.h"
#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/detail/CompiledForm.h"
#include "runtime/formulaeval/detail/EvalState.h"
#include "runtime/formulaeval/detail/TokenInfo.h"
#include "runtime/formulaeval/detail/UnknownFunction.h"

namespace formulaeval::detail {

// The evaluator of the current nesting level, as good as a new one while
// borrowed and recycled when handed back. Evaluations nest (a formula's
// operand is another formula) and do not overlap at one level; building an
// evaluator for each of millions of evaluations costs more than many a
// formula's arithmetic. Should a level be in use after all, the borrower
// gets an evaluator of its own.
class BorrowedEvaluator {
public:
    BorrowedEvaluator() {
        struct Level {
            std::unique_ptr<ExpEvaluator> evaluator = std::make_unique<ExpEvaluator>();
            bool inUse = false;
        };
        static auto* levels = new std::vector<std::unique_ptr<Level>>;  // leaked: used at exit too
        const auto depth = static_cast<std::size_t>(formulaeval::detail::State().depth);
        if (levels->size() <= depth) levels->resize(depth + 1);
        auto& level = (*levels)[depth];
        if (!level) level = std::make_unique<Level>();
        if (level->inUse) {
            m_own = std::make_unique<ExpEvaluator>();
            m_evaluator = m_own.get();
            return;
        }
        level->inUse = true;
        m_inUse = &level->inUse;
        m_evaluator = level->evaluator.get();
    }
    ~BorrowedEvaluator() {
        if (m_inUse) {
            m_evaluator->Recycle();
            *m_inUse = false;
        }
    }
    BorrowedEvaluator(const BorrowedEvaluator&) = delete;
    BorrowedEvaluator& operator=(const BorrowedEvaluator&) = delete;
    ExpEvaluator* operator->() const { return m_evaluator; }

private:
    ExpEvaluator* m_evaluator = nullptr;
    bool* m_inUse = nullptr;
    std::unique_ptr<ExpEvaluator> m_own;
};

}  // namespace formulaeval::detail

namespace {

// Spaces, tabs and line breaks: formula texts in specification files are
// often wrapped over several lines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNumberWord(const std::string& word) {
    if (word.empty()) return false;
    for (char c : word) {
        if ((c < '0' || c > '9') && c != '.') return false;
    }
    return true;
}

// The leading number of a word of digits and points: "1.2.3" reads 1.2 and
// a lone point 0. Read as a double, so 0.1 stays 0.1. False for a number
// beyond the range of a double.
bool ReadNumberWord(const std::string& word, double& value) {
    value = 0.0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) return false;
    if (ec != std::errc()) value = 0.0;
    return true;
}

// Formulas parsed inside one another through their references; the chain
// ends where evaluation would end it, so a chain built by mistake is an
// error and not the end of the stack.
thread_local int t_parseDepth = 0;

// The state strings that SETSTR changes while a program runs: a bracketed
// reference to them is always read at the time of use.
bool IsStateName(const std::string& name) {
    return name == "Current_Axis" || name == "PreStartPoint" || name == "IsC_Revert_Calc";
}

RtBOOL* NewOpen(bool plain) { return new RtBOOL("(", plain); }
RtString* NewComma() { return new RtString(",", ","); }
RtString* NewClose() { return new RtString(")", ")"); }

}  // namespace

Expression::Expression(std::string name, std::string formula)
    : m_name(std::move(name)), m_formula(std::move(formula)) {}

Expression::~Expression() {
    delete m_value;
    for (IParam* token : m_ownedTokens) delete token;
}

std::string Expression::GetName() const { return m_name; }
IParam* Expression::Clone() const { return nullptr; }
std::string Expression::GetFormula() const { return m_formula; }
bool Expression::IsVolatile() const { return m_volatile; }
void Expression::SetVolatile(bool isVolatile) { m_volatile = isVolatile; }
std::size_t Expression::GetTokenCount() const { return m_tokens.size(); }
IExpression::TokenList::const_iterator Expression::TokensBegin() const { return m_tokens.begin(); }
IExpression::TokenList::iterator Expression::TokensBegin() {
    m_tokensLent = true;
    return m_tokens.begin();
}
IExpression::TokenList::const_iterator Expression::TokensEnd() const { return m_tokens.end(); }
IExpression::TokenList::iterator Expression::TokensEnd() {
    m_tokensLent = true;
    return m_tokens.end();
}

void Expression::ResetValue() {
    if (!m_value) return;
    // An evaluation in progress may hold the old value as an operand (a
    // volatile formula used twice in one formula): it is freed only once
    // that evaluation is over.
    formulaeval::detail::Retire(m_value);
    m_value = nullptr;
}

IParam* Expression::GetValue() {
    EvaluationContext* context = EvaluationContext::GetInstance();
    if (m_busy) {
        context->AddError("Formula " + m_name + " refers to itself");
        return nullptr;
    }
    if (m_volatile) ResetValue();
    if (m_value) return m_value;
    // A formula asked for before anyone parsed it (a provider's formula named
    // without brackets by a formula parsed earlier) is parsed now rather than
    // taken for empty.
    if (m_tokens.empty() && !m_formula.empty() && !m_invalid) Parse();
    if (m_invalid) {
        context->AddError("Failed to evaluate expression " + m_name);
        return nullptr;
    }
    m_busy = true;
    {
        const formulaeval::detail::BorrowedEvaluator evaluator;
        evaluator->SetContext(context);
        if (evaluator->Evaluate(this)) m_value = evaluator->DetachResult();
    }
    m_busy = false;
    return m_value;
}

void Expression::AddOwned(IParam* token) {
    m_ownedTokens.push_back(token);
    m_tokens.push_back(token);
}

void Expression::AddWordOperand(std::string& word, EvaluationContext* context) {
    if (word.empty()) return;
    // Copied now: later changes of the parameter do not reach this formula.
    if (IParam* found = context->GetParam(word, true)) {
        if (IParam* copy = found->Clone()) {
            AddOwned(copy);
            word.clear();
            return;
        }
        // A table or formula cannot be copied; its name stays a plain word,
        // which is how FINDINTABLE wants a table named.
    }
    if (IsNumberWord(word)) {
        double value = 0.0;
        if (!ReadNumberWord(word, value)) {
            context->AddError("Formula " + m_name + ": the number " + word.substr(0, 40) +
                              (word.size() > 40 ? "..." : "") + " is beyond the range of a double");
            m_invalid = true;
        }
        AddOwned(new Double("temp", value));
    } else {
        AddOwned(new RtString("temp", word));
    }
    word.clear();
}

void Expression::AddReference(const std::string& name, EvaluationContext* context) {
    if (!IsStateName(name)) {
        if (IParam* found = context->GetParam(name, false)) {
            if (found->GetType() == PARAM_FORMULA) {
                auto* formula = static_cast<IExpression*>(found);
                if (formula->GetTokenCount() == 0) {
                    if (t_parseDepth >= formulaeval::detail::kMaxEvaluationDepth) {
                        // Left to be parsed when it is evaluated: from a
                        // formula nearer the chain's end it may well have a value.
                        context->AddError("Formula " + m_name + " nests too deeply");
                    } else {
                        ++t_parseDepth;
                        formula->Parse();
                        --t_parseDepth;
                    }
                }
                m_tokens.push_back(formula);  // stays the provider's
                return;
            }
            if (IParam* copy = found->Clone()) {
                AddOwned(copy);
                return;
            }
        }
    }
    // Looked up by name each time it is used.
    AddOwned(ParameterFactory::NewExpression(name, ""));
}

void Expression::AddFunction(const std::string& word) {
    FunctionManager* registry = FunctionManager::GetInstance();
    const IFunc::Type type = registry->FindType(word);
    if (IFunc* f = registry->GetFunction(type)) {
        m_tokens.push_back(f);
    } else {
        AddOwned(new formulaeval::detail::UnknownFunction(word));
    }
}

void Expression::AddOperator(char symbol) { AddFunction(std::string(1, symbol)); }

void Expression::Parse() {
    // Parsing a formula can parse the formulas it refers to; one that is
    // already being parsed further up is left as it is.
    if (m_busy) return;
    EvaluationContext* context = EvaluationContext::GetInstance();
    m_invalid = false;
    if (m_formula.size() > kMaxFormulaLength) {
        context->AddError("Formula " + m_name + " is longer than " + std::to_string(kMaxFormulaLength) +
                          " characters");
        m_invalid = true;
        return;
    }
    m_busy = true;
    m_readPosition = 0;
    std::string word;
    const std::size_t size = m_formula.size();
    while (m_readPosition < size) {
        const char c = m_formula[m_readPosition++];
        if (IsBlank(c)) continue;
        switch (c) {
            case '!':
            case '&':
            case '*':
            case '+':
            case '-':
            case '/':
            case '^':
            case '|':
                AddWordOperand(word, context);
                AddOperator(c);
                break;
            case '"': {
                word.clear();
                std::string literal;
                while (m_readPosition < size && m_formula[m_readPosition] != '"') literal += m_formula[m_readPosition++];
                if (m_readPosition < size) ++m_readPosition;
                if (!literal.empty()) AddOwned(new RtString("temp", literal));
                break;
            }
            case '[': {
                word.clear();
                std::string name;
                while (m_readPosition < size && m_formula[m_readPosition] != ']') name += m_formula[m_readPosition++];
                if (m_readPosition < size) ++m_readPosition;
                AddReference(name, context);
                break;
            }
            case '(':
                if (word.empty()) {
                    AddOwned(NewOpen(true));
                } else {
                    AddFunction(word);
                    AddOwned(NewOpen(false));
                    const bool choose = word == "CHOOSE";
                    word.clear();
                    if (choose) ReadChooseArguments();
                }
                break;
            case ')':
                AddWordOperand(word, context);
                AddOwned(NewClose());
                break;
            case ',':
                AddWordOperand(word, context);
                AddOwned(NewComma());
                break;
            default:
                word += c;
                break;
        }
    }
    AddWordOperand(word, context);
    m_busy = false;
}

// Each argument of CHOOSE is a parenthesised formula (typically a CASE call)
// kept as a volatile formula of its own, evaluated only when CHOOSE tries it.
// The reader runs to the end of the text: every character after CHOOSE's own
// closing parenthesis adds one more close, so only a CHOOSE that ends its
// formula evaluates.
void Expression::ReadChooseArguments() {
    int depth = 0;
    std::string argument;
    const std::size_t size = m_formula.size();
    while (m_readPosition < size) {
        const char c = m_formula[m_readPosition++];
        if (IsBlank(c)) continue;
        if (c == ',' && depth == 0) {
            AddOwned(NewComma());
            argument.clear();
            continue;
        }
        argument += c;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                IExpression* candidate = ParameterFactory::NewExpression("CASE", argument);
                candidate->SetVolatile(true);
                candidate->Parse();
                AddOwned(candidate);
            }
        }
        if (depth == -1) AddOwned(NewClose());
    }
}
