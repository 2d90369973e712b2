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

// Enough for the values of any formula a machine file holds.
constexpr std::size_t kMaxSpareValues = 256;

bool IsNameOfComputed(const std::string& name) { return name.size() == 4 && std::memcmp(name.data(), "temp", 4) == 0; }

}  // namespace

EvalState::~EvalState() {
    for (IParam* v : spareNumbers) delete v;
    for (IParam* v : spareBools) delete v;
}

void Dispose(IParam* value) {
    if (kReuse) {
        const std::type_info& t = typeid(*value);
        if (&t == &typeid(Double)) {
            if (g_state.spareNumbers.size() < kMaxSpareValues && IsNameOfComputed(static_cast<Double*>(value)->Name())) {
                g_state.spareNumbers.push_back(value);
                return;
            }
        } else if (&t == &typeid(RtBOOL)) {
            if (g_state.spareBools.size() < kMaxSpareValues && IsNameOfComputed(static_cast<RtBOOL*>(value)->Name())) {
                g_state.spareBools.push_back(value);
                return;
            }
        }
    }
    delete value;
}

IParam* NewComputedNumber(double value) {
    std::vector<IParam*>& spares = g_state.spareNumbers;
    if (spares.empty()) return new Double(ComputedName{}, value);
    auto* number = static_cast<Double*>(spares.back());
    spares.pop_back();
    number->SetValue(value);
    return number;
}

IParam* NewComputedBool(bool value) {
    std::vector<IParam*>& spares = g_state.spareBools;
    if (spares.empty()) return new RtBOOL(ComputedName{}, value);
    auto* truth = static_cast<RtBOOL*>(spares.back());
    spares.pop_back();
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
