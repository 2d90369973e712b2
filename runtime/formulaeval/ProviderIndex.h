// Lookup shortcuts for the evaluation context. Each gives the answers that
// asking the providers through FindParameter would give, only faster.
//
// Indexed providers: a provider whose holdings change only through its own
// members (a machine specification, the preferences, the turret stations)
// declares itself with a function that says, without evaluating anything,
// what it holds under a name; the context works out once per name which of
// the declared providers at the front of its list answer, and replays that
// plan on later lookups. Every change of a declared provider's holdings must
// be noted, or a plan could hand out a value the provider no longer holds.
//
// Slotted classes: a provider class whose objects all answer the same fixed
// set of names, each from a slot of the object (a machine action's state
// variables), says once for the class which slot a name takes; the context
// remembers the slot per name and asks an object of the class by slot.
//
// Providers of any other class are asked through FindParameter every time.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

class IExpression;
class IParam;
class IParamProvider;

namespace formulaeval {

// What a declared provider holds under one name. A `Value` is the answer of
// FindParameter whatever the evaluate flag; a `Formula` answers with its
// current value when evaluating and with itself otherwise, and a formula that
// gives no value passes the lookup on to the next provider.
struct Holding {
    enum Kind : std::uint8_t { None, Value, Formula };
    Kind kind = None;
    IParam* value = nullptr;
    IExpression* formula = nullptr;
};

using HoldingLookup = Holding (*)(IParamProvider& provider, const std::string& name);

// `type` is the provider's own class: an object whose dynamic type turns out
// to be another (a subclass that may answer differently) is asked through
// FindParameter instead. Declaring again replaces the lookup.
void DeclareIndexedProvider(IParamProvider* provider, const std::type_info& type, HoldingLookup lookup);
// From the provider's destructor.
void WithdrawIndexedProvider(IParamProvider* provider);
// After anything is added to, removed from or replaced in a declared
// provider (a value changed in place, or rows added to a table it holds,
// need no note: the answer is the same object).
void NoteHoldingsChanged();

// The slot of a name in every object of the class; below 0 when no object
// of the class holds that name.
using SlotOfName = int (*)(const std::string& name);
// What FindParameter(name, evaluate) answers, given the name's slot.
using FindBySlot = IParam* (*)(IParamProvider& provider, int slot, const std::string& name, bool evaluate);

// For objects whose dynamic type is exactly `type`. A library that declares
// a class withdraws it before it is unloaded.
void DeclareSlottedClass(const std::type_info& type, SlotOfName slotOf, FindBySlot find);
void WithdrawSlottedClass(const std::type_info& type);

}  // namespace formulaeval
