// An operator or built-in function of the formula language. The type numbers
// index the function registry and the evaluator's operator stack.
#pragma once

#include <vector>

#include "runtime/formulaeval/IParam.h"

class EvaluationContext;

class IFunc : public IParam {
public:
    enum Type {
        Abs = 0,
        FindInTable = 1,
        Add = 2,
        Minus = 3,
        Multiply = 4,
        Divide = 5,
        And = 6,
        Or = 7,
        Not = 8,
        Sqrt = 9,
        Atan = 10,
        Pow = 11,
        If = 12,
        Eq = 13,
        Ge = 14,
        Gr = 15,
        Le = 16,
        Lr = 17,
        Choose = 18,
        Case = 19,
        Range = 20,
        SpecifiedVal = 21,
        SetStr = 22,
        Reserved23 = 23,
        In = 24,
        Parenthesis = 25,  // a plain "(" on the operator stack; no function has it
        Unknown = 26       // FindType of a name nobody registered
    };

    PARAM_TYPE GetType() const override { return PARAM_FUNCTION; }

    virtual IParam* GetResult() const = 0;
    // Hands the latest result to the caller and forgets it.
    virtual IParam* DetachResult() = 0;
    virtual void ResetResult() = 0;
    // ResetResult, PrepareArguments, then Compute; returns what Compute returns.
    virtual bool Execute(std::vector<IParam*>& args, EvaluationContext* context) = 0;
    virtual Type GetFuncType() const = 0;
    virtual int GetPriority() const = 0;
    virtual bool IsArithmeticOperator() const = 0;
    virtual bool IsLogicalOperator() const = 0;
    // Replaces formula arguments by their resolved values.
    virtual bool PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) = 0;
    virtual bool Compute(std::vector<IParam*>& args, EvaluationContext* context) = 0;
};
