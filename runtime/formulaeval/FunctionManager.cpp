// Function registry filled with the 24 built-in functions.
#include "runtime/formulaeval/FunctionManager.h"
#include "runtime/formulaeval/detail/CompiledForm.h"

#include "runtime/formulaeval/BuiltinFunctions.h"

// Holds one shared function object per type, in a table indexed by type, with a map from names to
// types beside it. A formula word goes through FindType to its type and through GetFunction to the
// object. Register fills both and owns what it is given.
FunctionManager* FunctionManager::GetInstance() {
    // Never deleted: a static object would be destroyed at exit while other
    // static objects may still evaluate formulas.
    static FunctionManager* instance = new FunctionManager;
    return instance;
}

FunctionManager::FunctionManager() {
    Register(new FuncABS);
    Register(new FuncFindInTable);
    Register(new FuncADD);
    Register(new FuncMINUS);
    Register(new FuncgMULTIPLY);
    Register(new FuncDIVIDE);
    Register(new FuncAND);
    Register(new FuncOR);
    Register(new FuncNOT);
    Register(new FuncSQRT);
    Register(new FuncATAN);
    Register(new FuncPOW);
    Register(new FuncIF);
    Register(new FuncEQ);
    Register(new FuncGE);
    Register(new FuncGR);
    Register(new FuncLE);
    Register(new FuncLR);
    Register(new FuncCHOOSE);
    Register(new FuncCase);
    Register(new FuncRange);
    Register(new FuncSpecifiedValue);
    Register(new FuncSETSTR);
    Register(new FuncIN);
}

FunctionManager::~FunctionManager() {
    for (IFunc* f : m_table) delete f;
}

IFunc::Type FunctionManager::FindType(const std::string& name) const {
    auto it = m_types.find(name);
    return it == m_types.end() ? IFunc::Unknown : it->second;
}

void FunctionManager::Register(IFunc* function) {
    if (!function) return;
    const int type = function->GetFuncType();
    // Ownership has already passed here, so a refused function is deleted. The range check keeps
    // the type a valid table index.
    if (type < 0 || type >= kTableSize || type == IFunc::Parenthesis) {
        delete function;
        return;
    }
    delete m_table[type];
    m_table[type] = function;
    // Expressions keep a registry generation with their compiled steps, so steps made before this
    // change can be told apart.
    ++formulaeval::detail::FunctionGeneration();
    // A replacement may bear another name; the type's old name must stop resolving to it.
    std::erase_if(m_types, [type](const auto& entry) { return entry.second == type; });
    m_types[function->GetName()] = static_cast<IFunc::Type>(type);
}

IFunc* FunctionManager::GetFunction(IFunc::Type type) const {
    // Null means either a type outside the table or a slot nobody registered.
    return (type >= 0 && type < kTableSize) ? m_table[type] : nullptr;
}

void FunctionManager::ResetResults() {
    for (IFunc* f : m_table) {
        if (f) f->ResetResult();
    }
}
