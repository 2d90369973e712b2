// One machine's specification as a parameter provider: its named tables and
// its formulas in three kinds that differ only in when they are computed
// again (plain: once per reset; fixed: once; axis: at every use).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/formulaeval/ProviderIndex.h"

class IExpression;
class IParam;
class SpecTable;

class MachineSpec : public IParamProvider {
public:
    MachineSpec(const int& type, const std::string& name);
    // Lives at one address while the provider list may hold it.
    MachineSpec(const MachineSpec&) = delete;
    MachineSpec& operator=(const MachineSpec&) = delete;
    ~MachineSpec() override;

    int GetMachineType() const;
    void SetMachineType(const int& type);
    const std::string& GetMachineName() const;
    void SetMachineName(const std::string& name);

    // Each takes ownership and files the object under its own name; when the
    // name is taken the one there stays and the new one is destroyed.
    void AddAndAttachTable(SpecTable* table);
    void AddAndAttachFormula(IExpression* expression);
    void AddAndAttachFixedExpression(IExpression* expression);
    // Marks the expression volatile first.
    void AddAndAttachAxisExpression(IExpression* expression);

    // Tables first, then fixed expressions, plain formulas, axis expressions.
    // A formula answers with its value when `evaluate` is true, with itself
    // otherwise. Lent.
    IParam* FindParameter(const std::string& name, const bool& evaluate) override;

    // Parses every expression that has no tokens yet.
    void ParseExpressions();
    // Computes every fixed expression with the providers pushed right now.
    void CalculateFixedExps();
    // Drops the kept value of every plain formula (before each machine action).
    void ResetExpressions();

private:
    using ExpressionMap = std::map<std::string, IExpression*>;
    // True when the expression was filed (its name was free).
    static bool Attach(ExpressionMap& map, IExpression* expression);
    // What FindParameter would answer, for the context's lookup plans.
    static formulaeval::Holding HoldingOf(IParamProvider& provider, const std::string& name);

    int m_machineType;
    std::string m_machineName;
    std::map<std::string, SpecTable*> m_tables;
    ExpressionMap m_formulas;
    ExpressionMap m_fixedExpressions;
    ExpressionMap m_axisExpressions;
    // The plain formulas again, for the reset before every machine action.
    std::vector<IExpression*> m_resetList;
};
