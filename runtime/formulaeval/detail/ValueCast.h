// Casts between the value interfaces that recognise this library's own value
// classes by their exact type before falling back to dynamic_cast. An
// estimate makes millions of these casts, and a dynamic_cast that crosses
// from IParam to IComparable, or misses, compares mangled type names
// character by character.
//
// The exact-type test compares type_info addresses: each value class has its
// key function in this library, so its type_info is one object. Should the
// addresses ever differ for one type (unusual linking), the fallback still
// gives the dynamic_cast answer.
#pragma once

#include <typeinfo>

#include "runtime/formulaeval/ParamValues.h"

namespace formulaeval::detail {

// dynamic_cast<const IComparable*>(p).
inline const IComparable* ComparableOf(const IParam* p) {
    if (!p) return nullptr;
    const std::type_info& t = typeid(*p);
    if (&t == &typeid(Double)) return static_cast<const Double*>(p);
    if (&t == &typeid(RtString)) return static_cast<const RtString*>(p);
    if (&t == &typeid(RtBOOL)) return static_cast<const RtBOOL*>(p);
    if (&t == &typeid(NullValue)) return static_cast<const NullValue*>(p);
    if (&t == &typeid(Float)) return static_cast<const Float*>(p);
    return dynamic_cast<const IComparable*>(p);
}

// dynamic_cast<const T*>(p) for T one of the comparable value classes.
// Those classes do not derive from one another, so another of them is
// known not to be a T.
template <class T>
const T* CastComparable(const IComparable* p) {
    if (!p) return nullptr;
    const std::type_info& t = typeid(*p);
    if (&t == &typeid(T)) return static_cast<const T*>(p);
    if (&t == &typeid(Double) || &t == &typeid(RtString) || &t == &typeid(RtBOOL) || &t == &typeid(NullValue) ||
        &t == &typeid(Float)) {
        return nullptr;
    }
    return dynamic_cast<const T*>(p);
}

// dynamic_cast<const T*>(p) from the IParam side.
template <class T>
const T* CastParam(const IParam* p) {
    if (!p) return nullptr;
    if (&typeid(*p) == &typeid(T)) return static_cast<const T*>(p);
    return dynamic_cast<const T*>(p);
}

}  // namespace formulaeval::detail
