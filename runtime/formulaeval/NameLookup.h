// A lookup of one fixed name through the evaluation context, for a caller
// that asks for the same name over and over (the estimation server asks for
// each time formula once per machine action). It answers exactly what
// EvaluationContext::GetParam answers, but keeps the name's lookup plan, so
// that the name is not searched for every time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class EvaluationContext;
class IParam;

namespace formulaeval {

// Where a name's lookup plan was last found. One handle serves one name.
struct PlanHandle {
    std::uint64_t generation = 0;
    void* plan = nullptr;
};

class NameLookup {
public:
    explicit NameLookup(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    // Lent, as from GetParam.
    IParam* Get(EvaluationContext* context, bool evaluate);

private:
    std::string m_name;
    PlanHandle m_handle;
};

}  // namespace formulaeval
