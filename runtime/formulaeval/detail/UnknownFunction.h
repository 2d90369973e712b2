// Stand-in token for an operator or function name that nobody registered
// ("^", a misspelt function). Evaluating a formula that holds one fails.
#pragma once

#include "runtime/formulaeval/Function.h"

namespace formulaeval::detail {

class UnknownFunction : public Function {
public:
    explicit UnknownFunction(std::string name) : Function(std::move(name)) { SetOperator(false, false, -99); }
    Type GetFuncType() const override { return Unknown; }
    bool Compute(std::vector<IParam*>&, EvaluationContext*) override { return false; }
};

}  // namespace formulaeval::detail
