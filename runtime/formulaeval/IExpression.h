// A named formula held as a parameter value: parsed once into tokens,
// evaluated on request and kept until reset (volatile ones every time).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/formulaeval/IParam.h"

class IExpression : public IParam {
public:
    using TokenList = std::vector<IParam*>;

    PARAM_TYPE GetType() const override { return PARAM_FORMULA; }

    // The kept value (computed first when there is none); stays owned by the
    // expression. Null when the evaluation failed or gave nothing.
    virtual IParam* GetValue() = 0;
    virtual std::string GetFormula() const = 0;
    virtual void ResetValue() = 0;
    // Appends the tokens of the formula text; callers test GetTokenCount first.
    virtual void Parse() = 0;
    virtual bool IsVolatile() const = 0;
    virtual void SetVolatile(bool isVolatile) = 0;
    virtual std::size_t GetTokenCount() const = 0;
    virtual TokenList::const_iterator TokensBegin() const = 0;
    virtual TokenList::iterator TokensBegin() = 0;
    virtual TokenList::const_iterator TokensEnd() const = 0;
    virtual TokenList::iterator TokensEnd() = 0;
};
