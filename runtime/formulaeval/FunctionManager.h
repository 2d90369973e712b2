// The registry of built-in functions, indexed by their type number.
#pragma once

#include <map>
#include <string>

#include "runtime/formulaeval/IFunc.h"

class FunctionManager {
public:
    // Made on first use with the built-in functions and kept for the life of
    // the process: parsed formulas hold its functions as tokens.
    static FunctionManager* GetInstance();

    FunctionManager(const FunctionManager&) = delete;
    FunctionManager& operator=(const FunctionManager&) = delete;
    virtual ~FunctionManager();

    // IFunc::Unknown when no function has that name (names are exact).
    IFunc::Type FindType(const std::string& name) const;
    // Takes ownership; files the function at its type number, replacing
    // (and deleting) one already there.
    void Register(IFunc* function);
    IFunc* GetFunction(IFunc::Type type) const;
    // Drops the result each function kept from its latest computation.
    void ResetResults();

private:
    FunctionManager();

    static constexpr int kTableSize = 26;
    IFunc* m_table[kTableSize] = {};
    std::map<std::string, IFunc::Type> m_types;
};
