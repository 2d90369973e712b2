// Function base: result handling, argument resolution and Execute.
#include "runtime/formulaeval/Function.h"

#include <typeinfo>
#include <utility>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/Expression.h"
#include "runtime/formulaeval/detail/ContextAccess.h"


// Carries out one operator or built-in call: Execute drops the previous result, replaces formula
// arguments by their values and hands the list to Compute, which leaves its value through
// SetResult. The object owns that value until DetachResult gives it away or the next call deletes
// it.
Function::Function(std::string name) : m_name(std::move(name)) {}

Function::~Function() { delete m_result; }

std::string Function::GetName() const { return m_name; }
IParam* Function::Clone() const { return nullptr; }
IParam* Function::GetResult() const { return m_result; }

// Clearing the member passes ownership to the caller; otherwise the next ResetResult would delete
// a value still in use.
IParam* Function::DetachResult() {
    IParam* result = m_result;
    m_result = nullptr;
    return result;
}

void Function::ResetResult() {
    delete m_result;
    m_result = nullptr;
}

bool Function::Execute(std::vector<IParam*>& args, EvaluationContext* context) {
    ResetResult();
    PrepareArguments(args, context);
    return Compute(args, context);
}

int Function::GetPriority() const { return m_priority; }
bool Function::IsArithmeticOperator() const { return m_arithmetic; }
bool Function::IsLogicalOperator() const { return m_logical; }

bool Function::PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) {
    // Taken by reference, so values replace formulas in the caller's own list. An unresolved
    // formula becomes null and the loop goes on, so Compute can meet null arguments.
    for (IParam*& arg : args) {
        if (arg && arg->GetType() == PARAM_FORMULA) arg = Resolve(arg, context);
    }
    return true;
}

IParam* Function::Resolve(IParam* operand, EvaluationContext* context) {
    if (!operand || operand->GetType() != PARAM_FORMULA) return operand;
    auto* formula = static_cast<IExpression*>(operand);
    // A reference such as [X] deferred by the parser has empty text, hence no tokens, and falls
    // through to a lookup of X.
    if (formula->GetTokenCount() > 0) return formula->GetValue();
    // Matches Expression exactly; a derived class takes the general path through GetName below.
    if (&typeid(*formula) == &typeid(Expression)) {
        // Our own expressions lend their name and keep the lookup's plan.
        auto* own = static_cast<Expression*>(formula);
        IParam* found = formulaeval::detail::ContextAccess::GetParam(context, own->m_name, true, own->m_planHandle);
        return ResolvedValue(found, own->m_name, context);
    }
    const std::string name = formula->GetName();
    return ResolvedValue(context->GetParam(name, true), name, context);
}

IParam* Function::ResolvedValue(IParam* found, const std::string& name, EvaluationContext* context) {
    // A provider that ignores the evaluate flag may still hand back a formula.
    if (found && found->GetType() == PARAM_FORMULA) found = static_cast<IExpression*>(found)->GetValue();
    // Also reached when a formula was found but yielded no value.
    if (!found) context->AddError("Failed to find parameter " + name);
    return found;
}

void Function::SetOperator(bool arithmetic, bool logical, int priority) {
    m_arithmetic = arithmetic;
    m_logical = logical;
    m_priority = priority;
}

void Function::SetResult(IParam* result) {
    delete m_result;
    m_result = result;
}

bool Function::Fail(EvaluationContext* context, const std::string& text) {
    context->AddError(text);
    return false;
}
