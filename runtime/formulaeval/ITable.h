// A table as a parameter value: rows answered by exact key or closest value.
#pragma once

#include <vector>

#include "runtime/formulaeval/IParam.h"

class ITable : public IParam {
public:
    PARAM_TYPE GetType() const override { return PARAM_TABLE; }
    // query[0] names the value column; the rest are key values. The result
    // is lent (owned by a row, or the shared default value).
    virtual IParam* QueryValue(const std::vector<IParam*>& query) = 0;
    // query[0] names the column, the last element is the target double and
    // the elements between are exact keys.
    virtual IParam* QueryClosestValue(const std::vector<IParam*>& query) = 0;
};
