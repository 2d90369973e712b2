// The process-wide evaluation context: built-in constants, the ordered list of
// parameter providers and the error texts evaluations collect.
#pragma once

#include <string>
#include <vector>

class ErrorMsg;
class IParam;
class IParamProvider;
class ParamManager;

namespace formulaeval::detail {
struct ContextAccess;
}

class EvaluationContext {
public:
    // Created with its constants, no providers and no errors on first use.
    static EvaluationContext* GetInstance();
    static void ReleaseInstance();

    EvaluationContext(const EvaluationContext&) = delete;
    EvaluationContext& operator=(const EvaluationContext&) = delete;
    virtual ~EvaluationContext();

    // A constant of that name, else the first provider (oldest first) that
    // answers; lent. Null when nobody answers (no error is added).
    IParam* GetParam(const std::string& name, const bool& evaluate) const;
    void AddError(const std::string& text);
    // Appends unless already present; never takes ownership.
    void PushParamProvider(IParamProvider* provider);
    // Removes it wherever it stands; absent providers are ignored.
    void PopParamProvider(IParamProvider* provider);

    // The texts collected so far, oldest first (only the latest are kept),
    // and a way to start afresh.
    std::vector<std::string> GetErrors() const;
    void ClearErrors();

private:
    friend struct formulaeval::detail::ContextAccess;

    EvaluationContext();

    ParamManager* m_paramManager;
    ErrorMsg* m_errors;

    static EvaluationContext* m_singleton;
};

// Deletes the context singleton; a later GetInstance makes a fresh one. The
// function registry and the tables' default value stay: parsed formulas and
// lookups of other live objects keep using them.
void DebugShutDown();
