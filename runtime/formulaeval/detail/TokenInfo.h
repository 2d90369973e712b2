// What the evaluator makes of one token, worked out once per token of a
// parsed expression instead of at every evaluation.
#pragma once

#include <cstdint>

#include "runtime/formulaeval/IFunc.h"

class IParam;

namespace formulaeval::detail {

struct TokenInfo {
    enum Kind : std::uint8_t {
        Operand,    // pushed on the operand stack
        OpenGroup,  // a plain "("
        OpenCall,   // the "(" after a function name
        Comma,
        Close,
        Operator,   // an arithmetic or logical operator
        Call,       // a function name: its "(" pushes it
        Unknown     // a name nobody registered
    };

    IParam* token = nullptr;
    Kind kind = Operand;
    bool isFunction = false;
    // False for a bool or string token of another library's class, whose
    // name is not known to stay: it is looked at anew every time.
    bool fixed = true;
    IFunc::Type funcType = IFunc::Unknown;
};

}  // namespace formulaeval::detail
