// Lookup order of the evaluation context: constants, then providers in the
// order they were pushed.
#include "runtime/formulaeval/ParamManager.h"

#include <algorithm>

#include "runtime/formulaeval/ParamValues.h"

IParamProvider::~IParamProvider() = default;

Parameters::Parameters() { Initialize(); }

Parameters::~Parameters() {
    for (auto& entry : m_params) delete entry.second;
}

IParam* Parameters::FindParameter(const std::string& name, const bool&) {
    auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : it->second;
}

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

ParamManager::ParamManager() : m_constants(new Parameters) {}

ParamManager::~ParamManager() { delete m_constants; }

IParam* ParamManager::GetParam(const std::string& name, const bool& evaluate) const {
    if (IParam* constant = m_constants->FindParameter(name, evaluate)) return constant;
    // Index loop: a provider's evaluation may push or pop providers.
    for (std::size_t i = 0; i < m_providers.size(); ++i) {
        if (IParam* found = m_providers[i]->FindParameter(name, evaluate)) return found;
    }
    return nullptr;
}

void ParamManager::Push(IParamProvider* provider) {
    if (!provider) return;
    if (std::find(m_providers.begin(), m_providers.end(), provider) == m_providers.end()) {
        m_providers.push_back(provider);
    }
}

void ParamManager::Pop(IParamProvider* provider) {
    auto it = std::find(m_providers.begin(), m_providers.end(), provider);
    if (it != m_providers.end()) m_providers.erase(it);
}
