// The compiled form of a parsed expression: its tokens read once into the
// order in which the evaluator pushes operands and computes functions, so
// that an evaluation replays that list instead of working the operator
// stack, the priorities and the parentheses out again each time.
//
// The order depends only on the tokens and the registered functions, never
// on the values, so the replay makes the same calls with the same arguments
// as the reading it was recorded from. An expression whose reading reports
// an error is not compiled: it is read token by token every time, which
// gives its texts.
#pragma once

#include <cstdint>

#include "runtime/formulaeval/IFunc.h"

class IParam;

namespace formulaeval::detail {

// A call to one of this library's own operators or functions that the
// replay computes itself when its arguments are plain numbers, truth values
// or texts of this library's classes (see ExpEvaluator::ComputeBuiltin);
// anything else goes to the function's Compute, so the outcome is the same.
enum class Builtin : std::uint8_t { None, Add, Minus, Multiply, Divide, Abs, And, Or, Eq, Ge, Gr, Le, Lr, If };

struct Step {
    IParam* operand = nullptr;  // pushed, when the step computes nothing
    IFunc* function = nullptr;  // else computed over the operands from `start` on
    IFunc::Type type = IFunc::Unknown;
    unsigned start = 0;
    // Computed while the last argument of a call was closed: a failure
    // there also says that the argument could not be prepared.
    bool closesArgument = false;
    Builtin builtin = Builtin::None;
};

// Counts the changes of the function registry; a compiled form made under
// another count is compiled again.
unsigned& FunctionGeneration();

// On by default; off, every evaluation reads its tokens one by one (the
// differential test compares both).
bool& CompiledForms();

}  // namespace formulaeval::detail
