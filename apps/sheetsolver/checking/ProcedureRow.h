// ProcedureRow: one row of the procedure table. code = kind base + number
// (T 0, R 10000, D 20000, M 30000); operands are column x 100 + item (an M
// row with number 0 keeps the called row in operand A); then the action and
// next row for a true outcome and for a false one.
#pragma once

#include <cstdint>

struct ProcedureRow {
    enum Kind : int { kTest = 0, kResolution = 1, kDo = 2, kMacro = 3 };
    std::int32_t code = 0;
    std::int32_t operandA = 0;
    std::int32_t operandB = 0;
    std::int32_t thenAction = 0;
    std::int32_t thenNext = 0;
    std::int32_t elseAction = 0;
    std::int32_t elseNext = 0;

    int Kind() const { return code / 10000; }
    int Number() const { return code % 10000; }
};
