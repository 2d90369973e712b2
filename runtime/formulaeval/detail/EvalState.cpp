// Evaluation nesting, error budget and deferred deletion of retired values.
#include "runtime/formulaeval/detail/EvalState.h"

#include "runtime/formulaeval/IParam.h"

namespace formulaeval::detail {

namespace {
// Made before any code runs (no guard to test at each use).
constinit EvalState g_state;
}  // namespace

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
        for (IParam* v : s.retired) delete v;
        s.retired.clear();
    }
}

bool EvaluationScope::TooDeep() const { return State().depth > kMaxEvaluationDepth; }

void Retire(IParam* value) {
    if (!value) return;
    EvalState& s = State();
    if (s.depth == 0) {
        delete value;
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
