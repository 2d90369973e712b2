// The library's own way into the evaluation context: a lookup that keeps
// its plan in a handle of the caller's.
#pragma once

#include <string>

class EvaluationContext;
class IParam;

namespace formulaeval {
struct PlanHandle;
}

namespace formulaeval::detail {

struct ContextAccess {
    // What context->GetParam(name, evaluate) answers.
    static IParam* GetParam(EvaluationContext* context, const std::string& name, bool evaluate, PlanHandle& handle);
};

}  // namespace formulaeval::detail
