// The evaluator: operators by priority with left associativity, function
// calls by their argument lists, and the errors collected on the way.
#include "runtime/formulaeval/ExpEvaluator.h"

#include <algorithm>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/Function.h"
#include "runtime/formulaeval/FunctionManager.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/detail/EvalState.h"
#include "runtime/formulaeval/detail/VectorPool.h"

namespace {

using formulaeval::detail::VectorPool;

bool IsNamed(const IParam* token, char name) {
    const std::string n = token->GetName();
    return n.size() == 1 && n[0] == name;
}

}  // namespace

ExpEvaluator::ExpEvaluator() {
    // Evaluations come by the million; their stacks are taken from a pool so
    // the steady state allocates nothing for them.
    VectorPool<IParam*>::Acquire(m_operands);
    VectorPool<IParam*>::Acquire(m_kept);
    VectorPool<IParam*>::Acquire(m_arguments);
    VectorPool<OperatorEntry>::Acquire(m_operators);
}

ExpEvaluator::~ExpEvaluator() {
    for (IParam* value : m_kept) delete value;
    m_kept.clear();
    VectorPool<IParam*>::Release(m_operands);
    VectorPool<IParam*>::Release(m_kept);
    VectorPool<IParam*>::Release(m_arguments);
    VectorPool<OperatorEntry>::Release(m_operators);
}

void ExpEvaluator::SetContext(EvaluationContext* context) { m_context = context; }
IParam* ExpEvaluator::GetResult() const { return m_result; }

IParam* ExpEvaluator::DetachResult() {
    IParam* result = m_result;
    if (result) {
        auto it = std::find(m_kept.begin(), m_kept.end(), result);
        if (it != m_kept.end()) m_kept.erase(it);
    }
    m_result = nullptr;
    return result;
}

void ExpEvaluator::ResetEvaluate() {
    m_operands.clear();
    m_operators.clear();
}

void ExpEvaluator::AddError(const std::string& text) { m_context->AddError(text); }

IFunc* ExpEvaluator::GetFunc(IFunc::Type type) const { return FunctionManager::GetInstance()->GetFunction(type); }

bool ExpEvaluator::IsArithmetic(const IFunc::Type& type) { return type >= IFunc::Add && type <= IFunc::Divide; }
bool ExpEvaluator::IsLogical(const IFunc::Type& type) { return type >= IFunc::And && type <= IFunc::Not; }
bool ExpEvaluator::IsBinaryOperator(const IFunc::Type& type) { return type >= IFunc::Add && type <= IFunc::Or; }
bool ExpEvaluator::IsOperator(const IFunc::Type& type) { return IsArithmetic(type) || IsLogical(type); }

bool ExpEvaluator::IsOpPriorityHigher(IFunc::Type a, IFunc::Type b) const {
    const IFunc* fa = GetFunc(a);
    const IFunc* fb = GetFunc(b);
    return (fa ? fa->GetPriority() : -99) > (fb ? fb->GetPriority() : -99);
}

void ExpEvaluator::PushParam(IParam* param) { m_operands.push_back(param); }

void ExpEvaluator::PushFunc(IFunc::Type type, bool hasLeftOperand) {
    auto count = static_cast<unsigned>(m_operands.size());
    // A two-operand operator owns the operand already on the stack. With no
    // left operand (a leading minus) it gets only its right one and fails on
    // its argument count.
    if (IsBinaryOperator(type) && hasLeftOperand && count > 0) --count;
    m_operators.emplace_back(type, count);
}

IParam* ExpEvaluator::ComputeFunc(IFunc* function, unsigned start) {
    const std::size_t from = std::min<std::size_t>(start, m_operands.size());
    m_arguments.assign(m_operands.begin() + static_cast<std::ptrdiff_t>(from), m_operands.end());
    m_operands.resize(from);
    if (function->Execute(m_arguments, m_context)) {
        if (IParam* value = function->DetachResult()) {
            m_kept.push_back(value);
            return value;
        }
    }
    function->ResetResult();
    AddError("Failed to compute function " + function->GetName());
    return nullptr;
}

IParam* ExpEvaluator::ComputeFunc(OperatorEntry& entry) {
    IFunc* function = GetFunc(entry.first);
    return function ? ComputeFunc(function, entry.second) : nullptr;
}

bool ExpEvaluator::ProcessArithmeticOrLogicalOperation(IFunc::Type type, bool hasLeftOperand) {
    // Standard precedence with left associativity: every pending operator
    // that binds at least as tightly is computed first. A prefix "!" has no
    // operand yet and computes nothing on arrival.
    if (type != IFunc::Not) {
        while (!m_operators.empty() && IsOperator(m_operators.back().first) &&
               !IsOpPriorityHigher(type, m_operators.back().first)) {
            OperatorEntry top = m_operators.back();
            m_operators.pop_back();
            IParam* value = ComputeFunc(top);
            if (!value) return false;
            PushParam(value);
        }
    }
    PushFunc(type, hasLeftOperand);
    return true;
}

bool ExpEvaluator::ReduceOperatorsAbove(std::size_t keep) {
    while (m_operators.size() > keep) {
        OperatorEntry top = m_operators.back();
        m_operators.pop_back();
        if (!GetFunc(top.first)) continue;
        IParam* value = ComputeFunc(top);
        if (!value) return false;
        PushParam(value);
    }
    return true;
}

// Computes the operators of the current argument or group, down to the
// function or parenthesis that opened it.
bool ExpEvaluator::ProcessSubExp() {
    std::size_t k = m_operators.size();
    while (k > 0 && IsOperator(m_operators[k - 1].first)) --k;
    if (k == 0) {
        AddError("Missing function to match");
        return false;
    }
    return ReduceOperatorsAbove(k);
}

bool ExpEvaluator::ProcessFunctionEnd() {
    if (!ProcessSubExp()) {
        AddError("Failed to prepare function argument");
        return false;
    }
    OperatorEntry entry = m_operators.back();
    m_operators.pop_back();
    if (entry.first == IFunc::Parenthesis) return true;
    IFunc* function = GetFunc(entry.first);
    if (!function) return false;
    IParam* value = ComputeFunc(function, entry.second);
    if (!value) return false;
    PushParam(value);
    return true;
}

bool ExpEvaluator::FinishEvaluation(IExpression* expression) {
    if (m_operators.empty()) {
        if (m_operands.size() != 1) return true;  // nothing to give: a null result
        IParam* value = Function::Resolve(m_operands.front(), m_context);
        if (!value) {
            // The reference has no value: the resolver named it, unless it
            // was a formula that failed and left texts of its own.
            return false;
        }
        if (IParam* copy = value->Clone()) {
            m_kept.push_back(copy);
            m_result = copy;
        }
        return true;
    }
    IParam* last = nullptr;
    while (!m_operators.empty()) {
        OperatorEntry top = m_operators.back();
        m_operators.pop_back();
        if (!IsOperator(top.first)) {
            AddError("Missing closing parenthesis in expression " + expression->GetName());
            return false;
        }
        last = ComputeFunc(top);
        if (!last) return false;
        PushParam(last);
    }
    m_result = last;
    return true;
}

bool ExpEvaluator::Evaluate(IExpression* expression) {
    if (!m_context) m_context = EvaluationContext::GetInstance();
    m_result = nullptr;
    ResetEvaluate();
    formulaeval::detail::EvaluationScope scope;
    bool ok = true;
    if (scope.TooDeep()) {
        AddError("Formulas nested too deeply at expression " + expression->GetName());
        ok = false;
    }
    // Whether the token before can serve as a left operand.
    bool afterOperand = false;
    IParam* previous = nullptr;
    for (auto it = expression->TokensBegin(); ok && it != expression->TokensEnd(); ++it) {
        IParam* token = *it;
        switch (token->GetType()) {
            case PARAM_BOOL:
                if (IsNamed(token, '(')) {
                    if (static_cast<const IBOOL*>(token)->GetValue()) {
                        m_operators.emplace_back(IFunc::Parenthesis, static_cast<unsigned>(m_operands.size()));
                    } else if (previous && previous->GetType() == PARAM_FUNCTION) {
                        PushFunc(static_cast<IFunc*>(previous)->GetFuncType(), false);
                    } else {
                        AddError("Missing function to match");
                        ok = false;
                    }
                    afterOperand = false;
                } else {
                    PushParam(token);
                    afterOperand = true;
                }
                break;
            case PARAM_STRING:
                if (IsNamed(token, ',')) {
                    ok = ProcessSubExp();
                    afterOperand = false;
                } else if (IsNamed(token, ')')) {
                    ok = ProcessFunctionEnd();
                    afterOperand = true;
                } else {
                    PushParam(token);
                    afterOperand = true;
                }
                break;
            case PARAM_FUNCTION: {
                const IFunc::Type type = static_cast<IFunc*>(token)->GetFuncType();
                if (type == IFunc::Unknown) {
                    AddError("Unknown function or operator " + token->GetName());
                    ok = false;
                } else if (IsOperator(type)) {
                    ok = ProcessArithmeticOrLogicalOperation(type, afterOperand);
                }
                afterOperand = false;
                break;
            }
            default:
                PushParam(token);
                afterOperand = true;
                break;
        }
        previous = token;
    }
    if (ok) ok = FinishEvaluation(expression);
    if (!ok) {
        m_result = nullptr;
        AddError("Failed to evaluate expression " + expression->GetName());
    }
    return ok;
}
