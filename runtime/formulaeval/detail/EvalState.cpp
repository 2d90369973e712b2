// Evaluation nesting, error budget and deferred deletion of retired values.
#include "runtime/formulaeval/detail/EvalState.h"

#include <cstring>
#include <typeinfo>

#include "runtime/formulaeval/IParam.h"
#include "runtime/formulaeval/ParamValues.h"

namespace formulaeval::detail {

namespace {

// Made before any code runs (no guard to test at each use).
constinit EvalState g_state;

// Under AddressSanitizer reuse would hide a value used after it was given
// up, so every value is deleted there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuse = false;
#else
constexpr bool kReuse = true;
#endif

bool IsNameOfComputed(const std::string& name) { return name.size() == 4 && std::memcmp(name.data(), "temp", 4) == 0; }

}  // namespace

EvalState::~EvalState() {
    // Values given up later in the exit are kept, never reused freed.
    for (std::size_t i = 0; i < spareNumberCount; ++i) delete spareNumbers[i];
    for (std::size_t i = 0; i < spareBoolCount; ++i) delete spareBools[i];
    spareNumberCount = spareBoolCount = 0;
}

void Dispose(IParam* value) {
    if (kReuse) {
        EvalState& s = g_state;
        const std::type_info& t = typeid(*value);
        if (&t == &typeid(Double)) {
            if (s.spareNumberCount < EvalState::kMaxSpares && IsNameOfComputed(static_cast<Double*>(value)->Name())) {
                s.spareNumbers[s.spareNumberCount++] = value;
                return;
            }
        } else if (&t == &typeid(RtBOOL)) {
            if (s.spareBoolCount < EvalState::kMaxSpares && IsNameOfComputed(static_cast<RtBOOL*>(value)->Name())) {
                s.spareBools[s.spareBoolCount++] = value;
                return;
            }
        }
    }
    delete value;
}

IParam* NewComputedNumber(double value) {
    EvalState& s = g_state;
    if (s.spareNumberCount == 0) return new Double(ComputedName{}, value);
    auto* number = static_cast<Double*>(s.spareNumbers[--s.spareNumberCount]);
    number->SetValue(value);
    return number;
}

IParam* NewComputedBool(bool value) {
    EvalState& s = g_state;
    if (s.spareBoolCount == 0) return new RtBOOL(ComputedName{}, value);
    auto* truth = static_cast<RtBOOL*>(s.spareBools[--s.spareBoolCount]);
    truth->SetValue(value);
    return truth;
}

EvalState& State() { return g_state; }

EvaluationScope::EvaluationScope() {
    EvalState& s = State();
    if (s.depth++ == 0) s.errorsThisEvaluation = 0;
}

EvaluationScope::~EvaluationScope() {
    EvalState& s = State();
    if (--s.depth == 0) {
        // Nothing can point at retired values once the outermost evaluation
        // is over: its result is always a value of its own.
        for (IParam* v : s.retired) Dispose(v);
        s.retired.clear();
    }
}

bool EvaluationScope::TooDeep() const { return State().depth > kMaxEvaluationDepth; }

void Retire(IParam* value) {
    if (!value) return;
    EvalState& s = State();
    if (s.depth == 0) {
        Dispose(value);
    } else {
        s.retired.push_back(value);
    }
}

bool TakeErrorBudget() {
    EvalState& s = State();
    if (s.depth == 0) return true;
    return s.errorsThisEvaluation++ < kMaxErrorsPerEvaluation;
}

}  // namespace formulaeval::detail
