// Creators of the concrete value classes behind the interfaces.
#include "runtime/formulaeval/ParameterFactory.h"

#include <utility>

#include "runtime/formulaeval/Expression.h"
#include "runtime/formulaeval/ParamValues.h"

// Makes each kind of value on the heap and returns it as its interface, so callers need not know
// the concrete classes. Strings arrive by value and are moved onward, which spares a copy when the
// caller passes a temporary.
IFloat* ParameterFactory::NewFloat(std::string name, float value) { return new Float(std::move(name), value); }

IDouble* ParameterFactory::NewDouble(std::string name, double value) { return new Double(std::move(name), value); }

IBOOL* ParameterFactory::NewBOOL(std::string name, bool value) { return new RtBOOL(std::move(name), value); }

IString* ParameterFactory::NewString(std::string name, std::string value) {
    return new RtString(std::move(name), std::move(value));
}

INull* ParameterFactory::NewNull(std::string name) { return new NullValue(std::move(name)); }

// The bounds are stored as given: a low of 5 with a high of 3 is neither swapped nor refused.
IDoubleRange* ParameterFactory::NewRange(std::string name, bool includeLow, double low, double high, bool includeHigh) {
    return new DoubleRange(std::move(name), includeLow, low, high, includeHigh);
}

IExpression* ParameterFactory::NewExpression(std::string name, std::string formula) {
    return new Expression(std::move(name), std::move(formula));
}
