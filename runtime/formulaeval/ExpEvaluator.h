// Evaluates the token list of one expression with an operand stack and an
// operator stack, resolving names through the evaluation context.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/formulaeval/IFunc.h"

class EvaluationContext;
class IExpression;
class IParam;

class Expression;

namespace formulaeval::detail {
struct TokenInfo;
struct Step;
enum class Builtin : unsigned char;
class BorrowedEvaluator;
}

class ExpEvaluator {
public:
    ExpEvaluator();
    // Copying would give two owners of the kept values.
    ExpEvaluator(const ExpEvaluator&) = delete;
    ExpEvaluator& operator=(const ExpEvaluator&) = delete;
    virtual ~ExpEvaluator();

    void SetContext(EvaluationContext* context);
    // True on success, with the value (possibly null) in GetResult. On
    // failure the error texts are in the context and the result is null.
    bool Evaluate(IExpression* expression);
    IParam* GetResult() const;
    // The caller takes the result over.
    IParam* DetachResult();
    void ResetEvaluate();

private:
    // (function type, index of its first argument on the operand stack)
    using OperatorEntry = std::pair<IFunc::Type, unsigned>;

    IFunc* GetFunc(IFunc::Type type) const;
    static bool IsArithmetic(const IFunc::Type& type);
    static bool IsLogical(const IFunc::Type& type);
    static bool IsBinaryOperator(const IFunc::Type& type);
    static bool IsOperator(const IFunc::Type& type);
    bool IsOpPriorityHigher(IFunc::Type a, IFunc::Type b) const;
    void PushParam(IParam* param);
    void PushFunc(IFunc::Type type, bool hasLeftOperand);
    IParam* ComputeFunc(OperatorEntry& entry);
    IParam* ComputeFunc(IFunc* function, unsigned start);
    // As ComputeFunc, and the value is pushed on the operand stack.
    IParam* ComputeBuiltin(IFunc* function, formulaeval::detail::Builtin builtin, unsigned start);
    // A computed number or truth value named as the functions name theirs,
    // made from one given up before when there is one.
    IParam* NewNumber(double value);
    IParam* NewBool(bool value);
    IParam* CopyOf(const IParam* value);
    bool ProcessArithmeticOrLogicalOperation(IFunc::Type type, bool hasLeftOperand);
    bool ReduceOperatorsAbove(std::size_t keep);
    bool ProcessSubExp();
    bool ProcessFunctionEnd();
    bool FinishEvaluation(IExpression* expression);
    void AddError(const std::string& text);
    static formulaeval::detail::TokenInfo Classify(IParam* token);
    // Reads the tokens one by one, working the operator stack out.
    bool ReadTokens(IExpression* expression, const formulaeval::detail::TokenInfo* infos, std::size_t infoCount);
    // Records the order of the reading into the expression's compiled form
    // (nothing is computed), or marks it as one to read every time.
    void Compile(Expression* expression);
    bool Replay(Expression* expression);

    // Expressions reuse one evaluator per nesting level: Recycle brings it
    // back to the state of a new one (its kept values are deleted).
    friend class formulaeval::detail::BorrowedEvaluator;
    void Recycle();

    EvaluationContext* m_context = nullptr;
    IParam* m_result = nullptr;
    std::vector<IParam*> m_operands;          // lent
    std::vector<OperatorEntry> m_operators;
    std::vector<IParam*> m_kept;              // owned: every computed value
    std::vector<IParam*> m_arguments;         // scratch list of one call
    // While compiling: the steps recorded, whether an error was reported,
    // whether the last argument of a call is being closed and whether the
    // reading ended with its one operand.
    std::vector<formulaeval::detail::Step>* m_recording = nullptr;
    bool m_recordFailed = false;
    bool m_closingArgument = false;
    bool m_recordEndsWithOperand = false;
};
