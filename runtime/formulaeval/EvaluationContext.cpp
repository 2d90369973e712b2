// The evaluation context singleton and its shutdown.
#include "runtime/formulaeval/EvaluationContext.h"

#include "runtime/formulaeval/ErrorMsg.h"
#include "runtime/formulaeval/FunctionManager.h"
#include "runtime/formulaeval/ParamManager.h"
#include "runtime/formulaeval/detail/EvalState.h"

EvaluationContext* EvaluationContext::m_singleton = nullptr;

EvaluationContext::EvaluationContext() : m_paramManager(new ParamManager), m_errors(new ErrorMsg) {}

EvaluationContext::~EvaluationContext() {
    delete m_paramManager;
    delete m_errors;
}

EvaluationContext* EvaluationContext::GetInstance() {
    if (!m_singleton) m_singleton = new EvaluationContext;
    return m_singleton;
}

void EvaluationContext::ReleaseInstance() {
    delete m_singleton;
    m_singleton = nullptr;
}

IParam* EvaluationContext::GetParam(const std::string& name, const bool& evaluate) const {
    return m_paramManager->GetParam(name, evaluate);
}

void EvaluationContext::AddError(const std::string& text) {
    if (formulaeval::detail::TakeErrorBudget()) m_errors->Add(text);
}

void EvaluationContext::PushParamProvider(IParamProvider* provider) { m_paramManager->Push(provider); }

void EvaluationContext::PopParamProvider(IParamProvider* provider) { m_paramManager->Pop(provider); }

std::vector<std::string> EvaluationContext::GetErrors() const { return m_errors->GetTexts(); }

void EvaluationContext::ClearErrors() { m_errors->Clear(); }

void DebugShutDown() {
    // Expressions hold pointers to the registry's functions as tokens, and a
    // table lookup may hand out the shared default value: deleting either
    // here would leave every other live specification dangling. Only the
    // last results the functions kept are dropped.
    FunctionManager::GetInstance()->ResetResults();
    EvaluationContext::ReleaseInstance();
}
