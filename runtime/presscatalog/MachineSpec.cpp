// Machine specification: ownership of tables and formulas, and their lookup.
#include "runtime/presscatalog/MachineSpec.h"

#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/SpecTable.h"

// Registers HoldingOf with the provider index, so lookups can ask what a name stands for without
// evaluating it. The destructor withdraws the entry again.
MachineSpec::MachineSpec(const int& type, const std::string& name) : m_machineType(type), m_machineName(name) {
    formulaeval::DeclareIndexedProvider(this, typeid(MachineSpec), &MachineSpec::HoldingOf);
}

// The withdrawal comes first, so the index no longer lists this object while its holdings are
// deleted. m_resetList is left out because it repeats pointers owned by m_formulas.
MachineSpec::~MachineSpec() {
    formulaeval::WithdrawIndexedProvider(this);
    for (auto& t : m_tables) delete t.second;
    for (ExpressionMap* map : {&m_formulas, &m_fixedExpressions, &m_axisExpressions}) {
        for (auto& e : *map) delete e.second;
    }
}

int MachineSpec::GetMachineType() const { return m_machineType; }
void MachineSpec::SetMachineType(const int& type) { m_machineType = type; }
const std::string& MachineSpec::GetMachineName() const { return m_machineName; }
void MachineSpec::SetMachineName(const std::string& name) { m_machineName = name; }

// The name is read once, here, so it must be set before the call. Only a real insertion is
// reported to the index.
void MachineSpec::AddAndAttachTable(SpecTable* table) {
    if (!table) return;
    auto [it, inserted] = m_tables.emplace(table->GetName(), table);
    if (inserted) {
        formulaeval::NoteHoldingsChanged();
    } else {
        delete table;
    }
}

// A false result means the expression was null or has been deleted, so the caller must not touch
// the pointer afterwards.
bool MachineSpec::Attach(ExpressionMap& map, IExpression* expression) {
    if (!expression) return false;
    auto [it, inserted] = map.emplace(expression->GetName(), expression);
    if (!inserted) {
        delete expression;
        return false;
    }
    formulaeval::NoteHoldingsChanged();
    return true;
}

void MachineSpec::AddAndAttachFormula(IExpression* expression) {
    // Filing comes before listing: a duplicate is already deleted, and its pointer in the reset
    // list would dangle.
    if (Attach(m_formulas, expression)) m_resetList.push_back(expression);
}
void MachineSpec::AddAndAttachFixedExpression(IExpression* expression) { Attach(m_fixedExpressions, expression); }
void MachineSpec::AddAndAttachAxisExpression(IExpression* expression) {
    // Must precede Attach, which may delete the expression.
    if (expression) expression->SetVolatile(true);
    Attach(m_axisExpressions, expression);
}

// Names are unique within one map only, so the search order decides between a table and a formula
// of the same name. Null when no map has it.
IParam* MachineSpec::FindParameter(const std::string& name, const bool& evaluate) {
    if (auto t = m_tables.find(name); t != m_tables.end()) return t->second;
    for (ExpressionMap* map : {&m_fixedExpressions, &m_formulas, &m_axisExpressions}) {
        auto e = map->find(name);
        if (e == map->end()) continue;
        return evaluate ? e->second->GetValue() : e->second;
    }
    return nullptr;
}

// Keeps the same search order as FindParameter; change both together. An unknown name returns the
// default Holding.
formulaeval::Holding MachineSpec::HoldingOf(IParamProvider& provider, const std::string& name) {
    auto& spec = static_cast<MachineSpec&>(provider);
    formulaeval::Holding h;
    if (auto t = spec.m_tables.find(name); t != spec.m_tables.end()) {
        h.kind = formulaeval::Holding::Value;
        h.value = t->second;
        return h;
    }
    for (ExpressionMap* map : {&spec.m_fixedExpressions, &spec.m_formulas, &spec.m_axisExpressions}) {
        auto e = map->find(name);
        if (e == map->end()) continue;
        h.kind = formulaeval::Holding::Formula;
        h.formula = e->second;
        return h;
    }
    return h;
}

void MachineSpec::ParseExpressions() {
    for (ExpressionMap* map : {&m_formulas, &m_fixedExpressions, &m_axisExpressions}) {
        for (auto& e : *map) {
            // Expressions that already have tokens are skipped, so a repeated call only takes up
            // the rest.
            if (e.second->GetTokenCount() == 0) e.second->Parse();
        }
    }
}

void MachineSpec::CalculateFixedExps() {
    // The returned values are dropped; the call is made for the computation itself.
    for (auto& e : m_fixedExpressions) e.second->GetValue();
}

void MachineSpec::ResetExpressions() {
    for (IExpression* e : m_resetList) e->ResetValue();
}
