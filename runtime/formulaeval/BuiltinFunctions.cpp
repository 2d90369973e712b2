// Compute of every built-in function. Numbers are read from doubles and
// floats, booleans and strings from their own kinds; an argument of another
// kind fails the call instead of being guessed at.
#include "runtime/formulaeval/BuiltinFunctions.h"

#include <cmath>
#include <string>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/ITable.h"
#include "runtime/formulaeval/ParamValues.h"
#include "runtime/formulaeval/detail/ContextAccess.h"
#include "runtime/formulaeval/detail/ValueCast.h"

namespace {

// These texts go to the context's error list. Functions that need their own wording pass a literal
// instead.
const char* const kInvalidArgumentNumber = "Invalid argument number";
const char* const kInvalidArgumentType = "Invalid argument type";
const char* const kIncomparable = "Incomparable arguments";
// Only RANGE names its result with this; number and boolean results are built with ComputedName{}
// instead.
const char* const kResultName = "temp";
const char* const kDivisionByZero = "Division by zero";
const char* const kNotFinite = "The result is not a finite number";

// Operator priorities: a higher number binds tighter.
constexpr int kAdditive = 0;
// By these numbers the logical operators bind tighter than the arithmetic ones, and & tighter than
// |, so a | b & c groups as a | (b & c).
constexpr int kMultiplicative = 1;
constexpr int kOr = 2;
constexpr int kAnd = 3;
constexpr int kNot = 4;
// Passed together with two false flags by every function that is called by name rather than
// written as an operator.
constexpr int kNotAnOperator = -99;

// An inclusive range bound counts within this distance.
constexpr double kRangeBoundTolerance = 0.0001;

// Leaves `out` untouched when it returns false. Callers pass uninitialised variables, so the
// return value must be checked before the number is used. A null argument is refused like a wrong
// kind, and a float is widened to double.
bool ReadNumber(const IParam* p, double& out) {
    if (!p) return false;
    switch (p->GetType()) {
        case PARAM_DOUBLE: out = static_cast<const IDouble*>(p)->GetValue(); return true;
        case PARAM_FLOAT: out = static_cast<const IFloat*>(p)->GetValue(); return true;
        default: return false;
    }
}

// Numbers are not taken as truth values: a 1 or 0 fails here, and `out` then stays unset.
bool ReadBool(const IParam* p, bool& out) {
    if (!p || p->GetType() != PARAM_BOOL) return false;
    out = static_cast<const IBOOL*>(p)->GetValue();
    return true;
}

// False for null too, so this one test is enough before ReadString or StringRef, which cast
// without checking.
bool IsString(const IParam* p) { return p && p->GetType() == PARAM_STRING; }

// Precondition: IsString(p) holds. A string that is not an RtString is read through the IString
// interface by an unchecked cast.
std::string ReadString(const IParam* p) {
    if (const auto* s = formulaeval::detail::CastParam<RtString>(p)) return s->Value();
    return static_cast<const IString*>(p)->GetValue();
}

// The text of a string value without copying it when the value is one of
// ours (table and column names are often too long for a string's inline
// buffer); `storage` holds the copy otherwise.
const std::string& StringRef(const IParam* p, std::string& storage) {
    // This reference points into the parameter itself, so it is valid only while that value lives.
    // The caller's `storage` must likewise outlive the reference returned below.
    if (const auto* s = formulaeval::detail::CastParam<RtString>(p)) return s->Value();
    storage = static_cast<const IString*>(p)->GetValue();
    return storage;
}

// A null answer means the value cannot be compared; callers test for it before calling IsEqual or
// IsGreater.
const IComparable* AsComparable(const IParam* p) { return formulaeval::detail::ComparableOf(p); }

// Allocates a new value for SetResult. Callers create it only after their last check has passed,
// so a failing call has no half-finished result to dispose of.
IParam* NewNumber(double v) { return new Double(ComputedName{}, v); }
IParam* NewBool(bool v) { return new RtBOOL(ComputedName{}, v); }

// The four comparisons share their argument checks.
bool ReadComparable(std::vector<IParam*>& args, EvaluationContext* context, const IComparable*& a,
                    const IComparable*& b) {
    // The count comes first because the lines below index both arguments.
    if (args.size() != 2) {
        context->AddError(kInvalidArgumentNumber);
        return false;
    }
    // Both outputs are written before they are tested, so after a false return either may be null
    // and neither may be used.
    a = AsComparable(args[0]);
    b = AsComparable(args[1]);
    if (!a || !b) {
        context->AddError(kIncomparable);
        return false;
    }
    return true;
}

// Replaces only the first argument, for the functions whose later arguments
// are resolved on demand.
void ResolveFirst(std::vector<IParam*>& args, EvaluationContext* context) {
    // Overwrites the slot with the evaluated value and leaves null or already evaluated arguments
    // alone. If the evaluation yields null, the slot becomes null and the caller's ReadBool turns
    // it into a type error.
    if (!args.empty() && args[0] && args[0]->GetType() == PARAM_FORMULA) args[0] = Function::Resolve(args[0], context);
}

}  // namespace

// ---- arithmetic ----

FuncABS::FuncABS() : Function("ABS") { SetOperator(false, false, kNotAnOperator); }
// Needs at least one argument; further ones are ignored, whereas SQRT and atan insist on exactly
// one.
bool FuncABS::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.empty()) return Fail(context, kInvalidArgumentNumber);
    double a;
    if (!ReadNumber(args[0], a)) return Fail(context, kInvalidArgumentType);
    SetResult(NewNumber(std::fabs(a)));
    return true;
}

namespace {
// Shared body of + - * /. As a free function it reports straight to the context and hands the new
// value back through `result`, which is set only on success; the Compute generated by the macro
// below then stores it.
template <class Op>
bool ComputeBinaryNumber(std::vector<IParam*>& args, EvaluationContext* context, Op op, IParam*& result) {
    if (args.size() != 2) {
        context->AddError(kInvalidArgumentNumber);
        return false;
    }
    double a, b;
    if (!ReadNumber(args[0], a) || !ReadNumber(args[1], b)) {
        context->AddError(kInvalidArgumentType);
        return false;
    }
    // A total must never read "inf" or "-nan": a result that is not a number
    // fails its formula.
    const double r = op(a, b);
    // Examples: 1 / 0 gives infinity and 0 / 0 gives NaN, both with a finite `a` and a zero `b`,
    // so both read as division by zero. 1e200 * 1e200 overflows to infinity with a nonzero `b` and
    // is reported as not finite.
    if (!std::isfinite(r)) {
        // Of the four operators only a division of finite numbers by 0 gives
        // no number.
        context->AddError(std::isfinite(a) && b == 0 ? kDivisionByZero : kNotFinite);
        return false;
    }
    result = NewNumber(r);
    return true;
}

// Both operands are read before `op` runs, so the && and || inside the lambdas do not
// short-circuit the formula: false & x still fails when x is not a boolean.
template <class Op>
bool ComputeBinaryBool(std::vector<IParam*>& args, EvaluationContext* context, Op op, IParam*& result) {
    if (args.size() != 2) {
        context->AddError(kInvalidArgumentNumber);
        return false;
    }
    bool a, b;
    if (!ReadBool(args[0], a) || !ReadBool(args[1], b)) {
        context->AddError(kInvalidArgumentType);
        return false;
    }
    result = NewBool(op(a, b));
    return true;
}
}  // namespace

// Kind is pasted onto ComputeBinary to select the Number or Bool helper. Expr is a single macro
// argument, so a lambda passed here may have commas only inside parentheses, as in its parameter
// list.
#define FORMULAEVAL_BINARY(Class, Kind, Expr)                                             \
    bool Class::Compute(std::vector<IParam*>& args, EvaluationContext* context) {         \
        IParam* result = nullptr;                                                         \
        if (!ComputeBinary##Kind(args, context, Expr, result)) return false;              \
        SetResult(result);                                                                \
        return true;                                                                      \
    }

// The four arithmetic operators set the first flag, the logical ones the second. + and - share one
// priority, as do * and /.
FuncADD::FuncADD() : Function("+") { SetOperator(true, false, kAdditive); }
FORMULAEVAL_BINARY(FuncADD, Number, [](double a, double b) { return a + b; })

FuncMINUS::FuncMINUS() : Function("-") { SetOperator(true, false, kAdditive); }
FORMULAEVAL_BINARY(FuncMINUS, Number, [](double a, double b) { return a - b; })

FuncgMULTIPLY::FuncgMULTIPLY() : Function("*") { SetOperator(true, false, kMultiplicative); }
FORMULAEVAL_BINARY(FuncgMULTIPLY, Number, [](double a, double b) { return a * b; })

FuncDIVIDE::FuncDIVIDE() : Function("/") { SetOperator(true, false, kMultiplicative); }
// The lambda needs no zero test: floating-point division yields infinity or NaN, which
// ComputeBinaryNumber catches afterwards.
FORMULAEVAL_BINARY(FuncDIVIDE, Number, [](double a, double b) { return a / b; })

FuncAND::FuncAND() : Function("&") { SetOperator(false, true, kAnd); }
FORMULAEVAL_BINARY(FuncAND, Bool, [](bool a, bool b) { return a && b; })

FuncOR::FuncOR() : Function("|") { SetOperator(false, true, kOr); }
FORMULAEVAL_BINARY(FuncOR, Bool, [](bool a, bool b) { return a || b; })

#undef FORMULAEVAL_BINARY

FuncNOT::FuncNOT() : Function("!") { SetOperator(false, true, kNot); }
// The only operator here with a single operand, so it has its own Compute instead of the macro's.
bool FuncNOT::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() != 1) return Fail(context, kInvalidArgumentNumber);
    bool a;
    if (!ReadBool(args[0], a)) return Fail(context, kInvalidArgumentType);
    SetResult(NewBool(!a));
    return true;
}

FuncSQRT::FuncSQRT() : Function("SQRT") { SetOperator(false, false, kNotAnOperator); }
bool FuncSQRT::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() != 1) return Fail(context, kInvalidArgumentNumber);
    double a;
    if (!ReadNumber(args[0], a)) return Fail(context, kInvalidArgumentType);
    // The sign is dropped before the root is taken, so SQRT(-9) gives 3 and a negative argument
    // never produces NaN.
    SetResult(NewNumber(std::sqrt(std::fabs(a))));
    return true;
}

FuncATAN::FuncATAN() : Function("atan") { SetOperator(false, false, kNotAnOperator); }
bool FuncATAN::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() != 1) return Fail(context, kInvalidArgumentNumber);
    double a;
    if (!ReadNumber(args[0], a)) return Fail(context, kInvalidArgumentType);
    // The angle is in radians, between -pi/2 and pi/2: atan(1) gives about 0.785.
    SetResult(NewNumber(std::atan(a)));
    return true;
}

FuncPOW::FuncPOW() : Function("POW") { SetOperator(false, false, kNotAnOperator); }
bool FuncPOW::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    // POW takes doubles only; its one text covers a wrong kind as well.
    if (args.size() != 2 || !args[0] || !args[1] || args[0]->GetType() != PARAM_DOUBLE ||
        args[1]->GetType() != PARAM_DOUBLE) {
        return Fail(context, kInvalidArgumentNumber);
    }
    const double a = static_cast<const IDouble*>(args[0])->GetValue();
    const double b = static_cast<const IDouble*>(args[1])->GetValue();
    // pow(0, -1) gives infinity and pow(-8, 0.5) gives NaN; the check below rejects both, so
    // neither reaches a later formula.
    const double r = std::pow(a, b);
    if (!std::isfinite(r)) return Fail(context, kNotFinite);
    SetResult(NewNumber(r));
    return true;
}

// ---- choice ----

FuncIF::FuncIF() : Function("IF") { SetOperator(false, false, kNotAnOperator); }
// Only the condition is evaluated up front. The two branches stay formulas until Compute picks
// one, so an error in the branch not taken, such as a division by zero, does not fail the IF.
bool FuncIF::PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) {
    ResolveFirst(args, context);
    return true;
}
bool FuncIF::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() != 3) return Fail(context, kInvalidArgumentNumber);
    bool condition;
    if (!ReadBool(args[0], condition)) return Fail(context, kInvalidArgumentType);
    // Argument 1 is the value for true, argument 2 the value for false; only the chosen one is
    // resolved.
    IParam* chosen = Resolve(args[condition ? 1 : 2], context);
    IParam* copy = chosen ? chosen->Clone() : nullptr;
    // Two different failures: when the branch itself yielded nothing, the call fails without
    // adding a text here; when a value exists but cannot be cloned, it is reported as a wrong
    // type.
    if (!copy) return chosen ? Fail(context, kInvalidArgumentType) : false;
    SetResult(copy);
    return true;
}

FuncCHOOSE::FuncCHOOSE() : Function("CHOOSE") { SetOperator(false, false, kNotAnOperator); }
// Deliberately resolves nothing: Compute evaluates the candidates one by one and stops at the
// first usable one, so later candidates are never evaluated.
bool FuncCHOOSE::PrepareArguments(std::vector<IParam*>&, EvaluationContext*) { return true; }
bool FuncCHOOSE::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.empty()) return Fail(context, "Missing arguments of Choose function");
    for (IParam* arg : args) {
        // Every candidate reached must still be a formula, because the cast below relies on it.
        // Anything else fails the call without a text from here.
        if (!arg || arg->GetType() != PARAM_FORMULA) return false;
        IParam* value = static_cast<IExpression*>(arg)->GetValue();
        // A candidate that fails to evaluate fails the choice: passing over
        // it would hide the error behind a later candidate's value.
        if (!value) return false;
        // A null value means "not applicable" and is the only outcome that moves on to the next
        // candidate. CASE returns one when its condition is false, so in CHOOSE(CASE(c1, 5),
        // CASE(c2, 7)) with c1 false and c2 true the result is 7.
        if (value->GetType() == PARAM_NULL) continue;
        IParam* copy = value->Clone();
        if (!copy) return Fail(context, kInvalidArgumentType);
        SetResult(copy);
        return true;
    }
    // Reached only when every candidate gave a null value.
    return Fail(context, "No valid candidate for Choose function");
}

FuncCase::FuncCase() : Function("CASE") { SetOperator(false, false, kNotAnOperator); }
// Like IF, leaves the value argument unevaluated until the condition is known to be true.
bool FuncCase::PrepareArguments(std::vector<IParam*>& args, EvaluationContext* context) {
    ResolveFirst(args, context);
    return true;
}
bool FuncCase::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() != 2) return Fail(context, "Invalid number of arguments of Case function");
    bool condition;
    if (!ReadBool(args[0], condition)) return Fail(context, kInvalidArgumentType);
    if (!condition) {
        // A false condition is a success with a null value, not a failure; this is what lets
        // CHOOSE go on to its next candidate.
        SetResult(new NullValue("false"));
        return true;
    }
    IParam* value = Resolve(args[1], context);
    IParam* copy = value ? value->Clone() : nullptr;
    // A value that failed to evaluate adds no text here; only one that cannot be cloned is
    // reported as a wrong type.
    if (!copy) return value ? Fail(context, kInvalidArgumentType) : false;
    SetResult(copy);
    return true;
}

FuncSpecifiedValue::FuncSpecifiedValue() : Function("SPECIFIEDVAL") { SetOperator(false, false, kNotAnOperator); }
// The result is a copy of the second argument. The first and any after the second are not looked
// at, but at least two must be present.
bool FuncSpecifiedValue::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() < 2) return Fail(context, "Invalid number of arguments of SpecifiedValue");
    IParam* copy = args[1] ? args[1]->Clone() : nullptr;
    if (!copy) return Fail(context, kInvalidArgumentType);
    SetResult(copy);
    return true;
}

// ---- comparison ----

FuncEQ::FuncEQ() : Function("EQ") { SetOperator(false, false, kNotAnOperator); }
bool FuncEQ::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    const IComparable *a, *b;
    if (!ReadComparable(args, context, a, b)) return false;
    SetResult(NewBool(a->IsEqual(b)));
    return true;
}

FuncGE::FuncGE() : Function("GE") { SetOperator(false, false, kNotAnOperator); }
bool FuncGE::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    const IComparable *a, *b;
    if (!ReadComparable(args, context, a, b)) return false;
    // The comparisons are all built from IsGreater and IsEqual, the only two questions they ask of
    // a value.
    SetResult(NewBool(a->IsGreater(b) || a->IsEqual(b)));
    return true;
}

FuncGR::FuncGR() : Function("GR") { SetOperator(false, false, kNotAnOperator); }
bool FuncGR::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    const IComparable *a, *b;
    if (!ReadComparable(args, context, a, b)) return false;
    SetResult(NewBool(a->IsGreater(b)));
    return true;
}

FuncLE::FuncLE() : Function("LE") { SetOperator(false, false, kNotAnOperator); }
bool FuncLE::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    const IComparable *a, *b;
    if (!ReadComparable(args, context, a, b)) return false;
    // Defined as "not greater", so a pair that is neither greater nor equal counts as less here
    // and in LR.
    SetResult(NewBool(!a->IsGreater(b)));
    return true;
}

FuncLR::FuncLR() : Function("LR") { SetOperator(false, false, kNotAnOperator); }
bool FuncLR::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    const IComparable *a, *b;
    if (!ReadComparable(args, context, a, b)) return false;
    SetResult(NewBool(!a->IsEqual(b) && !a->IsGreater(b)));
    return true;
}

FuncIN::FuncIN() : Function("IN") { SetOperator(false, false, kNotAnOperator); }
// Tests the first argument against all the others. Strings match by equality only; doubles match
// by equality or by lying in a range. With no candidates the answer is false, not an error.
bool FuncIN::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.empty()) return Fail(context, "Invalid number of arguments of In");
    const IParam* tested = args[0];
    const IComparable* probe = AsComparable(tested);
    if (!probe) return false;
    bool found = false;
    if (IsString(tested)) {
        for (std::size_t i = 1; i < args.size() && !found; ++i) {
            const IComparable* candidate = AsComparable(args[i]);
            // A candidate that cannot be compared is passed over and does not fail the call.
            found = candidate && probe->IsEqual(candidate);
        }
    } else if (tested && tested->GetType() == PARAM_DOUBLE) {
        const double x = static_cast<const IDouble*>(tested)->GetValue();
        for (std::size_t i = 1; i < args.size() && !found; ++i) {
            const IParam* candidate = args[i];
            if (candidate && candidate->GetType() == PARAM_RANGE) {
                bool includeLow, includeHigh;
                double low, high;
                static_cast<const IDoubleRange*>(candidate)->GetRange(includeLow, low, high, includeHigh);
                // Strictly inside always counts; the tolerance applies only to an included bound.
                // For a range up to an included 5, x = 5.00005 is found and 5.0002 is not. With 5
                // excluded, x = 5 is not found.
                found = (low < x && x < high) || (includeLow && std::fabs(x - low) < kRangeBoundTolerance) ||
                        (includeHigh && std::fabs(x - high) < kRangeBoundTolerance);
            } else if (const IComparable* c = AsComparable(candidate)) {
                found = probe->IsEqual(c);
            }
        }
    } else {
        // Any other tested kind fails, floats included, even though ReadNumber would accept them
        // elsewhere.
        return false;
    }
    SetResult(NewBool(found));
    return true;
}

// ---- values and state ----

FuncRange::FuncRange() : Function("RANGE") { SetOperator(false, false, kNotAnOperator); }
// Argument order is include-low, low, high, include-high: RANGE(true, 1, 5, false) makes IN accept
// 1 but not 5.
bool FuncRange::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() != 4) return Fail(context, "Invalid number of arguments of Range");
    bool includeLow, includeHigh;
    // The bounds must be doubles; ReadNumber is not used for them, so a float is refused.
    if (!ReadBool(args[0], includeLow) || !ReadBool(args[3], includeHigh) || !args[1] || !args[2] ||
        args[1]->GetType() != PARAM_DOUBLE || args[2]->GetType() != PARAM_DOUBLE) {
        return Fail(context, "Invalid arguments of Range");
    }
    SetResult(new DoubleRange(kResultName, includeLow, static_cast<const IDouble*>(args[1])->GetValue(),
                              static_cast<const IDouble*>(args[2])->GetValue(), includeHigh));
    return true;
}

FuncSETSTR::FuncSETSTR() : Function("SETSTR") { SetOperator(false, false, kNotAnOperator); }
// Unlike the other functions, this one changes state: it overwrites a string parameter found
// through the context, so formulas evaluated later can see the new text.
bool FuncSETSTR::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() != 2) return Fail(context, "Invalid number of arguments of SetStr");
    if (!IsString(args[0]) || !IsString(args[1])) return Fail(context, "Invalid arguments of SET");
    const std::string name = ReadString(args[0]);
    IParam* target = context->GetParam(name, true);
    // Checked before the write, so a name that leads to no string parameter fails with nothing
    // changed.
    if (!target || target->GetType() != PARAM_STRING) return Fail(context, "Invalid arguments of SET");
    static_cast<IString*>(target)->SetValue(ReadString(args[1]));
    // The parameter stays in the context, so the result has to be a separate copy of it.
    SetResult(target->Clone());
    return true;
}

// ---- tables ----

FuncFindInTable::FuncFindInTable() : Function("FINDINTABLE") { SetOperator(false, false, kNotAnOperator); }
// Arguments are the table name, the column and then the keys. The table is found through a small
// set of remembered lookups, queried with everything after the name, and the cell is returned as a
// copy.
bool FuncFindInTable::Compute(std::vector<IParam*>& args, EvaluationContext* context) {
    if (args.size() < 2) return Fail(context, kInvalidArgumentNumber);
    if (!IsString(args[0])) return Fail(context, kInvalidArgumentType);
    std::string storage;
    const std::string& tableName = StringRef(args[0], storage);
    // What context->GetParam(tableName, true) answers, through the name's
    // kept lookup plan.
    TableLookup* lookup = nullptr;
    // A linear scan over the fixed number of kept lookups; a formula that names the same table
    // each time finds its entry again here.
    for (TableLookup& t : m_tables) {
        if (t.name == tableName) {
            lookup = &t;
            break;
        }
    }
    // On a miss the slots are reused in turn, wrapping at kTableLookups, so the entry filled
    // longest ago is overwritten.
    if (lookup == nullptr) {
        lookup = &m_tables[m_nextTable];
        m_nextTable = (m_nextTable + 1) % kTableLookups;
        lookup->name = tableName;
        // The old handle belongs to the table name just replaced, so it must be cleared before the
        // lookup below uses it for the new one.
        lookup->handle = formulaeval::PlanHandle{};
    }
    IParam* found = formulaeval::detail::ContextAccess::GetParam(context, tableName, true, lookup->handle);
    // This type check is what makes the cast to ITable below valid.
    if (!found || found->GetType() != PARAM_TABLE) return Fail(context, "Failed to find table " + tableName);
    auto* table = static_cast<ITable*>(found);
    // The pierce-time table is searched by closest nozzle gap after its two
    // exact keys, so it needs the column and all three.
    const bool closest = tableName == "NecessaryTime_Table";
    // Five are the table name, the column and three keys. The count has to be taken before the
    // name is erased from the list.
    if (closest && args.size() < 5) return Fail(context, kInvalidArgumentNumber);
    // The argument list is this call's own scratch: drop the table name in
    // place and pass the rest as the query. The name's text stays alive: the
    // value is only lent to the list.
    args.erase(args.begin());
    // With the name gone, args[0] is the column and the keys follow, which is the layout both
    // queries receive.
    IParam* value = closest ? table->QueryClosestValue(args) : table->QueryValue(args);
    IParam* copy = value ? value->Clone() : nullptr;
    if (!copy) {
        // At least one argument remains after the erase, because two were required at the start. A
        // column that is not a string is shown as "?" in the message.
        const std::string column = IsString(args[0]) ? ReadString(args[0]) : std::string("?");
        return Fail(context, "Failed to find value " + column + " in table " + tableName);
    }
    SetResult(copy);
    return true;
}
