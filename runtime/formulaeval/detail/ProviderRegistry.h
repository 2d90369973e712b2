// The declared providers and the version of their holdings, for the
// context's lookup plans.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "runtime/formulaeval/ProviderIndex.h"

namespace formulaeval::detail {

// The lookup of a declared provider whose dynamic type is its declared one,
// else null.
HoldingLookup DeclaredLookup(IParamProvider* provider);
// Changes whenever a provider or class is declared or withdrawn, or a
// provider notes a change.
std::uint64_t HoldingsVersion();

struct SlottedClass {
    const std::type_info* type;
    SlotOfName slotOf;
    FindBySlot find;
};
// The declaration of exactly that class, else null.
const SlottedClass* SlottedClassOf(const std::type_info& type);

}  // namespace formulaeval::detail
