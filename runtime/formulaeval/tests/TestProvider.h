// A parameter provider for tests: plain values and formulas by name, with a
// count of the lookups it answered.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/formulaeval/ParameterFactory.h"

namespace formulaeval::test {

class TestProvider : public IParamProvider {
public:
    TestProvider() = default;
    TestProvider(const TestProvider&) = delete;
    TestProvider& operator=(const TestProvider&) = delete;
    ~TestProvider() override {
        for (auto& entry : m_params) delete entry.second;
    }

    // Takes ownership; replaces a value of the same name.
    IParam* Set(IParam* value) {
        auto& slot = m_params[value->GetName()];
        delete slot;
        slot = value;
        return value;
    }
    IExpression* SetFormula(const std::string& name, const std::string& text, bool isVolatile = false) {
        IExpression* e = ParameterFactory::NewExpression(name, text);
        e->SetVolatile(isVolatile);
        Set(e);
        return e;
    }
    void Remove(const std::string& name) {
        auto it = m_params.find(name);
        if (it == m_params.end()) return;
        delete it->second;
        m_params.erase(it);
    }

    IParam* FindParameter(const std::string& name, const bool& evaluate) override {
        auto it = m_params.find(name);
        if (it == m_params.end()) return nullptr;
        ++m_lookups[name];
        if (evaluate && it->second->GetType() == PARAM_FORMULA) return static_cast<IExpression*>(it->second)->GetValue();
        return it->second;
    }

    int Lookups(const std::string& name) const {
        auto it = m_lookups.find(name);
        return it == m_lookups.end() ? 0 : it->second;
    }

private:
    std::map<std::string, IParam*> m_params;
    std::map<std::string, int> m_lookups;
};

// Every test starts from a fresh context (constants back to their start
// values, no providers, no errors).
class FreshContext : public ::testing::Test {
protected:
    void SetUp() override {
        DebugShutDown();
        context = EvaluationContext::GetInstance();
    }
    void TearDown() override { DebugShutDown(); }

    EvaluationContext* context = nullptr;
};

}  // namespace formulaeval::test
