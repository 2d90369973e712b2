// Process-wide bookkeeping of the evaluations in progress: nesting depth,
// the error budget of the outermost evaluation, and values retired while an
// evaluation may still hold pointers to them.
#pragma once

#include <cstddef>
#include <vector>

class IParam;

namespace formulaeval::detail {

// Deep enough for any real chain of formulas, shallow enough that a chain
// built by mistake ends with an error long before the stack does.
inline constexpr int kMaxEvaluationDepth = 100;
// One evaluation adds at most this many error texts; the first ones name the
// cause, the rest would only repeat "Failed to evaluate" up the chain.
inline constexpr std::size_t kMaxErrorsPerEvaluation = 32;

struct EvalState {
    int depth = 0;
    std::size_t errorsThisEvaluation = 0;
    std::vector<IParam*> retired;
    // Computed numbers and truth values nobody holds any more, kept for the
    // values the next evaluations compute (an estimate computes millions):
    // [0, count) of each.
    static constexpr std::size_t kMaxSpares = 256;
    IParam* spareNumbers[kMaxSpares] = {};
    IParam* spareBools[kMaxSpares] = {};
    std::size_t spareNumberCount = 0;
    std::size_t spareBoolCount = 0;
    ~EvalState();
};

EvalState& State();

// Marks one evaluation in progress for its lifetime.
class EvaluationScope {
public:
    EvaluationScope();
    ~EvaluationScope();
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

    bool TooDeep() const;
};

// Drops a value that an evaluation in progress may still hold as an operand
// or argument (a volatile formula's previous value): freed when the outermost
// evaluation ends, or at once when none is running.
void Retire(IParam* value);

// Gives up a value that nothing holds any more: a computed number or truth
// value (named as the functions name theirs) is kept for reuse, anything
// else deleted.
// Inside the library only, so the calls go straight to them.
[[gnu::visibility("hidden")]] void Dispose(IParam* value);
// A computed number or truth value, named as the functions name theirs:
// one given up before when there is one.
[[gnu::visibility("hidden")]] IParam* NewComputedNumber(double value);
[[gnu::visibility("hidden")]] IParam* NewComputedBool(bool value);

// True while the outermost evaluation may still add error texts.
bool TakeErrorBudget();

}  // namespace formulaeval::detail
