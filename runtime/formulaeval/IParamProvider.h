// A source of named parameters that the evaluation context searches.
#pragma once

#include <string>

class IParam;

class IParamProvider {
public:
    IParamProvider() = default;
    IParamProvider(const IParamProvider&) = default;
    IParamProvider& operator=(const IParamProvider&) = default;
    virtual ~IParamProvider();

    // The value held under `name`, or null; it stays the provider's. A
    // provider that keeps formulas returns the formula's current value when
    // `evaluate` is true and the formula object itself when it is false.
    virtual IParam* FindParameter(const std::string& name, const bool& evaluate) = 0;
};
