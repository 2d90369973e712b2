// The evaluator: operators by priority with left associativity, function
// calls by their argument lists, and the errors collected on the way.
#include "runtime/formulaeval/ExpEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "runtime/formulaeval/BuiltinFunctions.h"
#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/Expression.h"
#include "runtime/formulaeval/Function.h"
#include "runtime/formulaeval/FunctionManager.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/detail/CompiledForm.h"
#include "runtime/formulaeval/detail/EvalState.h"
#include "runtime/formulaeval/detail/TokenInfo.h"
#include "runtime/formulaeval/detail/StackPool.h"

namespace {

using formulaeval::detail::TokenInfo;

bool IsSingle(const std::string& n, char name) { return n.size() == 1 && n[0] == name; }

// Punctuation tokens are this library's own values, whose names are read
// without a copy; another class is asked through GetName.
bool IsNamed(const IParam* token, char name) {
    const std::type_info& t = typeid(*token);
    if (&t == &typeid(RtBOOL)) return IsSingle(static_cast<const RtBOOL*>(token)->Name(), name);
    if (&t == &typeid(RtString)) return IsSingle(static_cast<const RtString*>(token)->Name(), name);
    return IsSingle(token->GetName(), name);
}

// Values whose Clone is a new object of the same class with the same name
// and value.
bool CopiesExactly(const IParam* value) {
    const std::type_info& t = typeid(*value);
    return &t == &typeid(Double) || &t == &typeid(RtBOOL) || &t == &typeid(RtString) || &t == &typeid(NullValue) ||
           &t == &typeid(Float) || &t == &typeid(DoubleRange);
}

// False for a number that is infinite or not a number (a provider's value
// or a literal may be one); true for every other value.
bool IsFiniteOrNotNumber(const IParam* value) {
    switch (value->GetType()) {
        case PARAM_DOUBLE: return std::isfinite(static_cast<const IDouble*>(value)->GetValue());
        case PARAM_FLOAT: return std::isfinite(static_cast<const IFloat*>(value)->GetValue());
        default: return true;
    }
}

// Made once and never deleted, so the pointer stays good.
FunctionManager* Registry() {
    static FunctionManager* const registry = FunctionManager::GetInstance();
    return registry;
}

using formulaeval::detail::Builtin;

// The replay's own computation for the registry's operators and plain
// functions, told by their exact class: a class derived from one of them may
// compute otherwise and is called as any other function.
Builtin BuiltinOf(const IFunc* function) {
    const std::type_info& t = typeid(*function);
    if (&t == &typeid(FuncADD)) return Builtin::Add;
    if (&t == &typeid(FuncMINUS)) return Builtin::Minus;
    if (&t == &typeid(FuncgMULTIPLY)) return Builtin::Multiply;
    if (&t == &typeid(FuncDIVIDE)) return Builtin::Divide;
    if (&t == &typeid(FuncABS)) return Builtin::Abs;
    if (&t == &typeid(FuncAND)) return Builtin::And;
    if (&t == &typeid(FuncOR)) return Builtin::Or;
    if (&t == &typeid(FuncEQ)) return Builtin::Eq;
    if (&t == &typeid(FuncGE)) return Builtin::Ge;
    if (&t == &typeid(FuncGR)) return Builtin::Gr;
    if (&t == &typeid(FuncLE)) return Builtin::Le;
    if (&t == &typeid(FuncLR)) return Builtin::Lr;
    if (&t == &typeid(FuncIF)) return Builtin::If;
    return Builtin::None;
}

std::size_t ArityOf(Builtin b) {
    switch (b) {
        case Builtin::Abs: return 1;
        case Builtin::If: return 3;
        case Builtin::None: return 0;
        default: return 2;
    }
}

template <class T>
const T* Exactly(const IParam* p) {
    return p && &typeid(*p) == &typeid(T) ? static_cast<const T*>(p) : nullptr;
}

// A comparison of two values of one of this library's classes, as their
// IsEqual and IsGreater answer it; false when the pair is not one of those.
template <class T>
bool CompareExactly(const IParam* a, const IParam* b, bool& equal, bool& greater) {
    const T* x = Exactly<T>(a);
    const T* y = Exactly<T>(b);
    if (!x || !y) return false;
    if constexpr (std::is_same_v<T, RtString>) {
        equal = x->Value() == y->Value();
        greater = x->Value() > y->Value();
    } else {
        equal = x->Value() == y->Value();
        if constexpr (std::is_same_v<T, RtBOOL>) {
            greater = x->Value() && !y->Value();
        } else {
            greater = x->Value() > y->Value();
        }
    }
    return true;
}

bool IsEvaluatorsName(const std::string& name) { return name.size() == 4 && std::memcmp(name.data(), "temp", 4) == 0; }

// Stands for a computed value while a compiled form is recorded; never read.
IParam* Placeholder() {
    static Double placeholder("placeholder", 0.0);
    return &placeholder;
}

}  // namespace

namespace formulaeval::detail {

unsigned& FunctionGeneration() {
    static unsigned generation = 0;
    return generation;
}

bool& CompiledForms() {
    static bool on = true;
    return on;
}

}  // namespace formulaeval::detail

// Evaluations come by the million; their stacks are taken from a pool.
using Stacks = formulaeval::detail::StackPool<IParam*, std::pair<IFunc::Type, unsigned>>;

ExpEvaluator::ExpEvaluator() { Stacks::Acquire(m_operands, m_kept, m_arguments, m_operators); }

ExpEvaluator::~ExpEvaluator() {
    for (IParam* value : m_kept) delete value;
    Stacks::Release(m_operands, m_kept, m_arguments, m_operators);
}

void ExpEvaluator::Recycle() {
    // Nothing holds the kept values once the evaluation is over.
    for (IParam* value : m_kept) formulaeval::detail::Dispose(value);
    m_kept.clear();
    m_operands.clear();
    m_operators.clear();
    m_arguments.clear();
    m_result = nullptr;
    m_context = nullptr;
}

void ExpEvaluator::SetContext(EvaluationContext* context) { m_context = context; }
IParam* ExpEvaluator::GetResult() const { return m_result; }

IParam* ExpEvaluator::DetachResult() {
    IParam* result = m_result;
    if (result) {
        // The result is nearly always the value computed last.
        auto it = std::find(m_kept.rbegin(), m_kept.rend(), result);
        if (it != m_kept.rend()) m_kept.erase(std::next(it).base());
    }
    m_result = nullptr;
    return result;
}

void ExpEvaluator::ResetEvaluate() {
    m_operands.clear();
    m_operators.clear();
}

void ExpEvaluator::AddError(const std::string& text) {
    if (m_recording) {
        m_recordFailed = true;
        return;
    }
    m_context->AddError(text);
}

IFunc* ExpEvaluator::GetFunc(IFunc::Type type) const { return Registry()->GetFunction(type); }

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
    if (m_recording) {
        m_recording->push_back(
            {nullptr, function, function->GetFuncType(), start, m_closingArgument, BuiltinOf(function)});
        m_operands.resize(from);
        return Placeholder();
    }
    // A call has a few arguments: copied one by one, not through memmove.
    m_arguments.clear();
    for (std::size_t i = from; i < m_operands.size(); ++i) m_arguments.push_back(m_operands[i]);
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

IParam* ExpEvaluator::NewNumber(double value) { return formulaeval::detail::NewComputedNumber(value); }
IParam* ExpEvaluator::NewBool(bool value) { return formulaeval::detail::NewComputedBool(value); }

// What Clone gives.
IParam* ExpEvaluator::CopyOf(const IParam* value) {
    if (const Double* d = Exactly<Double>(value); d && IsEvaluatorsName(d->Name())) return NewNumber(d->Value());
    if (const RtBOOL* b = Exactly<RtBOOL>(value); b && IsEvaluatorsName(b->Name())) return NewBool(b->Value());
    return value->Clone();
}

// What ComputeFunc gives for one of the registry's own operators and plain
// functions: the arguments are resolved as the function's PrepareArguments
// resolves them, and when they are of the kinds its Compute reads the
// result is made here, the same value under the same name; otherwise, and
// for every failure, the function's own Compute gets the resolved
// arguments, so that the texts and results are the ones Execute gives.
IParam* ExpEvaluator::ComputeBuiltin(IFunc* function, Builtin builtin, unsigned start) {
    const std::size_t from = std::min<std::size_t>(start, m_operands.size());
    const std::size_t count = m_operands.size() - from;
    if (count != ArityOf(builtin)) {
        IParam* computed = ComputeFunc(function, start);
        if (computed) m_operands.push_back(computed);
        return computed;
    }
    // Nested evaluations run on evaluators of their own: these stay put.
    IParam** args = m_operands.data() + from;
    const std::size_t resolved = builtin == Builtin::If ? 1 : count;
    for (std::size_t i = 0; i < resolved; ++i) {
        if (args[i] && args[i]->GetType() == PARAM_FORMULA) args[i] = Function::Resolve(args[i], m_context);
    }
    IParam* value = nullptr;
    switch (builtin) {
        case Builtin::Add:
        case Builtin::Minus:
        case Builtin::Multiply:
        case Builtin::Divide: {
            const Double* a = Exactly<Double>(args[0]);
            const Double* b = Exactly<Double>(args[1]);
            if (!a || !b) break;
            const double x = a->Value(), y = b->Value();
            const double r = builtin == Builtin::Add        ? x + y
                             : builtin == Builtin::Minus    ? x - y
                             : builtin == Builtin::Multiply ? x * y
                                                            : x / y;
            if (std::isfinite(r)) value = NewNumber(r);
            break;
        }
        case Builtin::Abs:
            if (const Double* a = Exactly<Double>(args[0])) value = NewNumber(std::fabs(a->Value()));
            break;
        case Builtin::And:
        case Builtin::Or: {
            const RtBOOL* a = Exactly<RtBOOL>(args[0]);
            const RtBOOL* b = Exactly<RtBOOL>(args[1]);
            if (!a || !b) break;
            const bool r = builtin == Builtin::And ? a->Value() && b->Value() : a->Value() || b->Value();
            value = NewBool(r);
            break;
        }
        case Builtin::Eq:
        case Builtin::Ge:
        case Builtin::Gr:
        case Builtin::Le:
        case Builtin::Lr: {
            bool equal = false, greater = false;
            if (!CompareExactly<Double>(args[0], args[1], equal, greater) &&
                !CompareExactly<RtString>(args[0], args[1], equal, greater) &&
                !CompareExactly<RtBOOL>(args[0], args[1], equal, greater)) {
                break;
            }
            const bool r = builtin == Builtin::Eq   ? equal
                           : builtin == Builtin::Ge ? greater || equal
                           : builtin == Builtin::Gr ? greater
                           : builtin == Builtin::Le ? !greater
                                                    : !equal && !greater;
            value = NewBool(r);
            break;
        }
        case Builtin::If: {
            // The chosen argument is left to Compute when it still has to be
            // resolved, or when its copy could be of another kind.
            const RtBOOL* condition = Exactly<RtBOOL>(args[0]);
            if (!condition) break;
            const IParam* chosen = args[condition->Value() ? 1 : 2];
            if (Exactly<Double>(chosen) || Exactly<RtBOOL>(chosen) || Exactly<RtString>(chosen)) {
                value = CopyOf(chosen);
            }
            break;
        }
        case Builtin::None: break;
    }
    if (value) {
        // In the place of the arguments (there is at least one).
        args[0] = value;
        m_operands.resize(from + 1);
        m_kept.push_back(value);
        return value;
    }
    m_arguments.clear();
    for (std::size_t i = 0; i < count; ++i) m_arguments.push_back(args[i]);
    m_operands.resize(from);
    function->ResetResult();
    if (function->Compute(m_arguments, m_context)) {
        if (IParam* computed = function->DetachResult()) {
            m_kept.push_back(computed);
            m_operands.push_back(computed);
            return computed;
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
    m_closingArgument = true;
    const bool prepared = ProcessSubExp();
    m_closingArgument = false;
    if (!prepared) {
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
    if (m_recording) m_recordEndsWithOperand = m_operators.empty();
    if (m_recording && m_operators.empty()) return true;
    if (m_operators.empty()) {
        if (m_operands.size() != 1) return true;  // nothing to give: a null result
        IParam* value = Function::Resolve(m_operands.front(), m_context);
        if (!value) {
            // The reference has no value: the resolver named it, unless it
            // was a formula that failed and left texts of its own.
            return false;
        }
        if (!m_kept.empty() && m_kept.back() == value && CopiesExactly(value)) {
            // Computed by this evaluation and already its own: a copy would
            // be the same value under the same name.
            m_result = value;
            return true;
        }
        if (IParam* copy = CopyOf(value)) {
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

// A bool named "(" opens a group (true) or a call (false), a string named
// "," or ")" separates or closes; a function token is an operator, a call
// or unknown; everything else is an operand.
TokenInfo ExpEvaluator::Classify(IParam* token) {
    TokenInfo info;
    info.token = token;
    switch (token->GetType()) {
        case PARAM_BOOL:
            info.fixed = &typeid(*token) == &typeid(RtBOOL);
            if (IsNamed(token, '(')) {
                info.kind = static_cast<const IBOOL*>(token)->GetValue() ? TokenInfo::OpenGroup : TokenInfo::OpenCall;
            }
            break;
        case PARAM_STRING:
            info.fixed = &typeid(*token) == &typeid(RtString);
            if (IsNamed(token, ',')) {
                info.kind = TokenInfo::Comma;
            } else if (IsNamed(token, ')')) {
                info.kind = TokenInfo::Close;
            }
            break;
        case PARAM_FUNCTION:
            info.isFunction = true;
            info.funcType = static_cast<IFunc*>(token)->GetFuncType();
            if (info.funcType == IFunc::Unknown) {
                info.kind = TokenInfo::Unknown;
            } else if (IsOperator(info.funcType)) {
                info.kind = TokenInfo::Operator;
            } else {
                info.kind = TokenInfo::Call;
            }
            break;
        default:
            break;
    }
    return info;
}

bool ExpEvaluator::ReadTokens(IExpression* expression, const TokenInfo* infos, std::size_t infoCount) {
    bool ok = true;
    // Whether the token before can serve as a left operand.
    bool afterOperand = false;
    bool previousIsFunction = false;
    IFunc::Type previousType = IFunc::Unknown;
    std::size_t index = 0;
    // Read through the constant view: reading lends out no iterator that
    // could write.
    const IExpression& view = *expression;
    const auto end = view.TokensEnd();
    for (auto it = view.TokensBegin(); ok && it != end; ++it, ++index) {
        IParam* token = *it;
        const TokenInfo info = index < infoCount && infos[index].token == token && infos[index].fixed
                                   ? infos[index]
                                   : Classify(token);
        switch (info.kind) {
            case TokenInfo::OpenGroup:
                m_operators.emplace_back(IFunc::Parenthesis, static_cast<unsigned>(m_operands.size()));
                afterOperand = false;
                break;
            case TokenInfo::OpenCall:
                if (previousIsFunction) {
                    PushFunc(previousType, false);
                } else {
                    AddError("Missing function to match");
                    ok = false;
                }
                afterOperand = false;
                break;
            case TokenInfo::Comma:
                ok = ProcessSubExp();
                afterOperand = false;
                break;
            case TokenInfo::Close:
                ok = ProcessFunctionEnd();
                afterOperand = true;
                break;
            case TokenInfo::Unknown:
                AddError("Unknown function or operator " + token->GetName());
                ok = false;
                afterOperand = false;
                break;
            case TokenInfo::Operator:
                ok = ProcessArithmeticOrLogicalOperation(info.funcType, afterOperand);
                afterOperand = false;
                break;
            case TokenInfo::Call:
                afterOperand = false;
                break;
            case TokenInfo::Operand:
                PushParam(token);
                if (m_recording) m_recording->push_back({token, nullptr, IFunc::Unknown, 0, false});
                afterOperand = true;
                break;
        }
        previousIsFunction = info.isFunction;
        previousType = info.funcType;
    }
    return ok;
}

void ExpEvaluator::Compile(Expression* expression) {
    expression->m_steps.clear();
    expression->m_compileState = Expression::kCompileFailed;
    expression->m_stepsGeneration = formulaeval::detail::FunctionGeneration();
    for (const TokenInfo& info : expression->m_tokenInfo) {
        if (!info.fixed) return;  // another library's token may read differently next time
    }
    m_recording = &expression->m_steps;
    m_recordFailed = false;
    m_recordEndsWithOperand = false;
    bool ok = ReadTokens(expression, expression->m_tokenInfo.data(), expression->m_tokenInfo.size());
    if (ok) ok = FinishEvaluation(expression);
    m_recording = nullptr;
    m_result = nullptr;
    ResetEvaluate();
    if (!ok || m_recordFailed) {
        expression->m_steps.clear();
        return;
    }
    expression->m_steps.shrink_to_fit();
    expression->m_stepsEndWithOperand = m_recordEndsWithOperand;
    expression->m_compileState = Expression::kCompiled;
}

// The recorded reading: the same pushes and calls in the same order, and on
// a failed call the texts the reading adds there.
bool ExpEvaluator::Replay(Expression* expression) {
    IParam* last = nullptr;
    for (const formulaeval::detail::Step& step : expression->m_steps) {
        if (!step.function) {
            m_operands.push_back(step.operand);
            continue;
        }
        // ComputeBuiltin leaves its value on the operand stack itself.
        const bool builtin = step.builtin != Builtin::None;
        last = builtin ? ComputeBuiltin(step.function, step.builtin, step.start) : ComputeFunc(step.function, step.start);
        if (!last) {
            if (step.closesArgument) AddError("Failed to prepare function argument");
            return false;
        }
        if (!builtin) m_operands.push_back(last);
    }
    if (expression->m_stepsEndWithOperand) {
        // Mostly the one operand left is the value computed last, this
        // evaluation's own: FinishEvaluation would take it as it is.
        if (last != nullptr && m_operands.size() == 1 && m_operands.front() == last && m_kept.back() == last &&
            CopiesExactly(last)) {
            m_result = last;
            return true;
        }
        return FinishEvaluation(expression);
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
    // Our own expressions keep the reading of their tokens, and its compiled
    // form; a token replaced since (through the token iterators) is read
    // afresh, and the expression by its tokens.
    const TokenInfo* infos = nullptr;
    std::size_t infoCount = 0;
    bool replayed = false;
    if (&typeid(*expression) == &typeid(Expression)) {
        auto* own = static_cast<Expression*>(expression);
        if (own->m_tokenInfo.size() != own->m_tokens.size()) {
            own->m_tokenInfo.clear();
            for (IParam* token : own->m_tokens) own->m_tokenInfo.push_back(Classify(token));
            own->m_compileState = Expression::kNotCompiled;
        }
        infos = own->m_tokenInfo.data();
        infoCount = own->m_tokenInfo.size();
        if (ok && formulaeval::detail::CompiledForms()) {
            if (own->m_compileState != Expression::kNotCompiled &&
                own->m_stepsGeneration != formulaeval::detail::FunctionGeneration()) {
                own->m_compileState = Expression::kNotCompiled;
            }
            if (own->m_compileState == Expression::kNotCompiled) Compile(own);
            bool unchanged = own->m_compileState == Expression::kCompiled;
            if (own->m_tokensLent) {
                for (std::size_t i = 0; unchanged && i < infoCount; ++i) unchanged = infos[i].token == own->m_tokens[i];
            }
            if (unchanged) {
                ok = Replay(own);
                replayed = true;
            }
        }
    }
    if (!replayed) {
        if (ok) ok = ReadTokens(expression, infos, infoCount);
        if (ok) ok = FinishEvaluation(expression);
    }
    if (ok && m_result && !IsFiniteOrNotNumber(m_result)) {
        AddError("The result is not a finite number");
        ok = false;
    }
    if (!ok) {
        m_result = nullptr;
        AddError("Failed to evaluate expression " + expression->GetName());
    }
    return ok;
}
