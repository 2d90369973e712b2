// Base of every operator and built-in function: name, the result of the
// latest computation, operator flags and priority.
#pragma once

#include <string>
#include <vector>

#include "runtime/formulaeval/IFunc.h"

class Function : public IFunc {
public:
    explicit Function(std::string name);
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;
    ~Function() override;

    std::string GetName() const override;
    IParam* Clone() const override;
    IParam* GetResult() const override;
    IParam* DetachResult() override;
    void ResetResult() override;
    bool Execute(std::vector<IParam*>& args, EvaluationContext* context) override;
    int GetPriority() const override;
    bool IsArithmeticOperator() const override;
    bool IsLogicalOperator() const override;
    // Every formula argument becomes its resolved value (null when nothing
    // answers it).
    bool PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) override;

    // A formula operand's value: its own value when it has tokens, else
    // whatever the context holds under its name (a deferred reference). Any
    // other operand is its own value. Null when nothing answers.
    static IParam* Resolve(IParam* operand, EvaluationContext* context);

protected:
    void SetOperator(bool arithmetic, bool logical, int priority);
    // Takes ownership; set only at the end of Compute, after any nested
    // evaluation that could run this same function again.
    void SetResult(IParam* result);
    // Adds the text to the context's errors and returns false.
    static bool Fail(EvaluationContext* context, const std::string& text);

private:
    // The found value of a deferred reference by that name.
    static IParam* ResolvedValue(IParam* found, const std::string& name, EvaluationContext* context);

    std::string m_name;
    IParam* m_result = nullptr;
    bool m_arithmetic = false;
    bool m_logical = false;
    int m_priority = 0;
};
