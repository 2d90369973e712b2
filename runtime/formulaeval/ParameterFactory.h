// Static creators of parameter values; the caller owns what they return.
#pragma once

#include <string>

#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/IParam.h"

class ParameterFactory {
public:
    static IFloat* NewFloat(std::string name, float value);
    static IDouble* NewDouble(std::string name, double value);
    static IBOOL* NewBOOL(std::string name, bool value);
    static IString* NewString(std::string name, std::string value);
    static INull* NewNull(std::string name);
    static IDoubleRange* NewRange(std::string name, bool includeLow, double low, double high, bool includeHigh);
    // Not parsed yet: the expression tokenises its text on Parse.
    static IExpression* NewExpression(std::string name, std::string formula);

private:
    ParameterFactory() = delete;
};
