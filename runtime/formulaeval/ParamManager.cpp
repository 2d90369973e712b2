// Lookup order of the evaluation context: constants, then providers in the
// order they were pushed.
#include "runtime/formulaeval/ParamManager.h"

#include <algorithm>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/detail/ContextAccess.h"
#include "runtime/formulaeval/detail/LookupPlans.h"

// Answers a name by handing it, with the current provider list, to the lookup plans. Push and Pop
// edit that list and report each change to the plans, so what these remember can follow it. The
// built-in constants form a provider of their own, which the plans receive once at construction
// and which is never in the pushed list.
IParamProvider::~IParamProvider() = default;

// Inside a constructor the virtual call runs this class's Initialize, even when a subclass
// overrides it.
Parameters::Parameters() { Initialize(); }

Parameters::~Parameters() {
    for (auto& entry : m_params) delete entry.second;
}

// The evaluate flag is ignored because no constant is a formula.
IParam* Parameters::FindParameter(const std::string& name, const bool&) {
    auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : it->second;
}

// Takes ownership at once: if the name is already present, the first value stays and the new one
// is deleted.
void Parameters::Add(IParam* value) {
    auto [it, inserted] = m_params.emplace(value->GetName(), value);
    if (!inserted) delete value;
}

void Parameters::Initialize() {
    Add(new Double("PI_Ang", 180.0));
    Add(new Double("NEGPI_Ang", -180.0));
    Add(new Double("2PI_Ang", 360.0));
    Add(new Double("NEG2PI_Ang", -360.0));
    Add(new Double("PI", 3.141592653589793));
    Add(new Double("NEGPI", -3.141592653589793));
    // The decimal literal the specifications were written against, not 2*PI.
    Add(new Double("2PI", 6.28318530718));
    // Differs from twice NEGPI (-6.283185307179586) by about 4e-13, so an exact comparison of the
    // two fails.
    Add(new Double("NEG2PI", -6.28318530718));
    Add(new RtBOOL("TRUE", true));
    Add(new RtBOOL("FALSE", false));
    Add(new Double("ZERO", 0.0));
    Add(new NullValue("NULL"));
    Add(new RtString("Current_Axis", "X"));
    Add(new RtString("IsC_Revert_Calc", "N"));
    Add(new RtString("PreStartPoint", "Standby_Position"));
    Add(new Double("INFINITE", 99999999.0));
}

// The plans' initializer reads m_constants, so that member must stay declared before m_plans.
ParamManager::ParamManager()
    : m_constants(new Parameters), m_plans(new formulaeval::detail::LookupPlans(m_constants)) {}

ParamManager::~ParamManager() {
    delete m_plans;
    delete m_constants;
}

IParam* ParamManager::GetParam(const std::string& name, const bool& evaluate) const {
    return m_plans->Find(m_providers, name, evaluate);
}

void ParamManager::Push(IParamProvider* provider) {
    if (!provider) return;
    // A provider pushed twice keeps its first place, and one Pop removes it.
    if (std::find(m_providers.begin(), m_providers.end(), provider) == m_providers.end()) {
        m_providers.push_back(provider);
        m_plans->Appended(m_providers);
    }
}

void ParamManager::Pop(IParamProvider* provider) {
    auto it = std::find(m_providers.begin(), m_providers.end(), provider);
    if (it == m_providers.end()) return;
    // Taken before erase invalidates the iterator. Popping B from A, B, C reports position 1 with
    // the list already A, C.
    const auto at = static_cast<std::size_t>(it - m_providers.begin());
    m_providers.erase(it);
    m_plans->Removed(m_providers, at);
}

IParam* formulaeval::detail::ContextAccess::GetParam(EvaluationContext* context, const std::string& name,
                                                    bool evaluate, PlanHandle& handle) {
    ParamManager* manager = context->m_paramManager;
    return manager->m_plans->Find(manager->m_providers, name, evaluate, &handle);
}
