// The provider list of the evaluation context and the built-in constants.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/formulaeval/IParamProvider.h"

class IParam;

namespace formulaeval::detail {
class LookupPlans;
struct ContextAccess;
}

// The built-in constants: angles, PI, TRUE/FALSE, NULL, INFINITE and the
// three state strings that SETSTR may change while a program runs.
class Parameters : public IParamProvider {
public:
    Parameters();
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;
    ~Parameters() override;

    IParam* FindParameter(const std::string& name, const bool& evaluate) override;

protected:
    virtual void Initialize();

private:
    void Add(IParam* value);

    std::map<std::string, IParam*> m_params;
};

class ParamManager {
public:
    ParamManager();
    ParamManager(const ParamManager&) = delete;
    ParamManager& operator=(const ParamManager&) = delete;
    virtual ~ParamManager();

    // Constants first, then the providers oldest first.
    IParam* GetParam(const std::string& name, const bool& evaluate) const;
    void Push(IParamProvider* provider);
    void Pop(IParamProvider* provider);

private:
    friend struct formulaeval::detail::ContextAccess;

    std::vector<IParamProvider*> m_providers;  // not owned
    Parameters* m_constants;
    // Remembers per name which declared providers answer it (see
    // ProviderIndex.h); it gives the answers the plain search would.
    formulaeval::detail::LookupPlans* m_plans;
};
