// The registry of declared providers and the version of their holdings.
#include "runtime/formulaeval/ProviderIndex.h"

#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/formulaeval/detail/ProviderRegistry.h"

namespace formulaeval {
namespace {

struct Declared {
    const std::type_info* type;
    HoldingLookup lookup;
};

using Registry = std::unordered_map<const IParamProvider*, Declared>;

// Bumped on every change; a plain global so that reading it costs a load.
std::uint64_t g_version = 1;

Registry& TheRegistry() {
    // Leaked on purpose: providers held in static objects are withdrawn
    // during static destruction.
    static auto* registry = new Registry;
    return *registry;
}

// Few classes: a list searched by type_info address.
std::vector<detail::SlottedClass>& TheClasses() {
    static auto* classes = new std::vector<detail::SlottedClass>;
    return *classes;
}

}  // namespace

void DeclareIndexedProvider(IParamProvider* provider, const std::type_info& type, HoldingLookup lookup) {
    if (!provider || !lookup) return;
    TheRegistry()[provider] = Declared{&type, lookup};
    ++g_version;
}

void WithdrawIndexedProvider(IParamProvider* provider) {
    // A later provider at the same address must not inherit plans made
    // against this one.
    if (TheRegistry().erase(provider) > 0) ++g_version;
}

void NoteHoldingsChanged() { ++g_version; }

void DeclareSlottedClass(const std::type_info& type, SlotOfName slotOf, FindBySlot find) {
    if (!slotOf || !find) return;
    WithdrawSlottedClass(type);
    TheClasses().push_back(detail::SlottedClass{&type, slotOf, find});
    ++g_version;
}

void WithdrawSlottedClass(const std::type_info& type) {
    auto& classes = TheClasses();
    if (std::erase_if(classes, [&type](const detail::SlottedClass& c) { return c.type == &type; }) > 0) ++g_version;
}

namespace detail {

HoldingLookup DeclaredLookup(IParamProvider* provider) {
    const Registry& r = TheRegistry();
    auto it = r.find(provider);
    if (it == r.end()) return nullptr;
    // A subclass may override FindParameter: only the declared class itself
    // is known to answer what its lookup says.
    if (std::type_index(typeid(*provider)) != std::type_index(*it->second.type)) return nullptr;
    return it->second.lookup;
}

std::uint64_t HoldingsVersion() { return g_version; }

const SlottedClass* SlottedClassOf(const std::type_info& type) {
    for (const SlottedClass& c : TheClasses()) {
        if (c.type == &type) return &c;
    }
    return nullptr;
}

}  // namespace detail
}  // namespace formulaeval
