// The operators and built-in functions of the formula language.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/formulaeval/Function.h"
#include "runtime/formulaeval/NameLookup.h"

// Absolute value of the first argument; further arguments are not read.
class FuncABS : public Function {
public:
    FuncABS();
    Type GetFuncType() const override { return Abs; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// FINDINTABLE(table name, column, keys...): a copy of the table value found;
// "NecessaryTime_Table" is searched for the closest last key.
class FuncFindInTable : public Function {
public:
    FuncFindInTable();
    Type GetFuncType() const override { return FindInTable; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;

private:
    // The lookups of the last few table names asked for: a machine file
    // names a handful of tables, each asked for at every action.
    struct TableLookup {
        std::string name;
        formulaeval::PlanHandle handle;
    };
    static constexpr std::size_t kTableLookups = 4;
    TableLookup m_tables[kTableLookups];
    std::size_t m_nextTable = 0;
};

class FuncADD : public Function {
public:
    FuncADD();
    Type GetFuncType() const override { return Add; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncMINUS : public Function {
public:
    FuncMINUS();
    Type GetFuncType() const override { return Minus; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncgMULTIPLY : public Function {
public:
    FuncgMULTIPLY();
    Type GetFuncType() const override { return Multiply; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// No test for zero: 1/0 is an infinity and 0/0 a NaN, as the formulas expect.
class FuncDIVIDE : public Function {
public:
    FuncDIVIDE();
    Type GetFuncType() const override { return Divide; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncAND : public Function {
public:
    FuncAND();
    Type GetFuncType() const override { return And; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncOR : public Function {
public:
    FuncOR();
    Type GetFuncType() const override { return Or; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncNOT : public Function {
public:
    FuncNOT();
    Type GetFuncType() const override { return Not; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// Square root of the absolute value.
class FuncSQRT : public Function {
public:
    FuncSQRT();
    Type GetFuncType() const override { return Sqrt; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// Arctangent in radians.
class FuncATAN : public Function {
public:
    FuncATAN();
    Type GetFuncType() const override { return Atan; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncPOW : public Function {
public:
    FuncPOW();
    Type GetFuncType() const override { return Pow; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// IF(condition, then, else): only the chosen branch is resolved.
class FuncIF : public Function {
public:
    FuncIF();
    Type GetFuncType() const override { return If; }
    bool PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) override;
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncEQ : public Function {
public:
    FuncEQ();
    Type GetFuncType() const override { return Eq; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncGE : public Function {
public:
    FuncGE();
    Type GetFuncType() const override { return Ge; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncGR : public Function {
public:
    FuncGR();
    Type GetFuncType() const override { return Gr; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncLE : public Function {
public:
    FuncLE();
    Type GetFuncType() const override { return Le; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncLR : public Function {
public:
    FuncLR();
    Type GetFuncType() const override { return Lr; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// CHOOSE((cand1), (cand2), ...): the first candidate formula whose value is
// not a null value. Candidates stay formulas until CHOOSE evaluates them.
class FuncCHOOSE : public Function {
public:
    FuncCHOOSE();
    Type GetFuncType() const override { return Choose; }
    bool PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) override;
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// CASE(condition, value): the value when the condition holds, else a null
// value named "false" (which CHOOSE passes over).
class FuncCase : public Function {
public:
    FuncCase();
    Type GetFuncType() const override { return Case; }
    bool PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) override;
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncRange : public Function {
public:
    FuncRange();
    Type GetFuncType() const override { return Range; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

class FuncSpecifiedValue : public Function {
public:
    FuncSpecifiedValue();
    Type GetFuncType() const override { return SpecifiedVal; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// SETSTR(name, text): changes the string parameter of that name.
class FuncSETSTR : public Function {
public:
    FuncSETSTR();
    Type GetFuncType() const override { return SetStr; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};

// IN(x, candidates...): x equals a candidate, or lies in a candidate range.
class FuncIN : public Function {
public:
    FuncIN();
    Type GetFuncType() const override { return In; }
    bool Compute(std::vector<IParam*>& args, EvaluationContext* context) override;
};
