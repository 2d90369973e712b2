// The context's lookup plans: for each name asked for, which of the declared
// providers at the front of the provider list hold it, worked out once and
// replayed until that front, or any declared provider's holdings, change.
// Providers after the first undeclared one are asked on every lookup, those
// of a slotted class by the slot remembered for the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "runtime/formulaeval/NameLookup.h"
#include "runtime/formulaeval/ProviderIndex.h"

class IParam;
class IParamProvider;

namespace formulaeval::detail {

using formulaeval::PlanHandle;

class LookupPlans {
public:
    explicit LookupPlans(IParamProvider* constants);
    LookupPlans(const LookupPlans&) = delete;
    LookupPlans& operator=(const LookupPlans&) = delete;

    // The answer of the constants, then of the providers in list order.
    IParam* Find(const std::vector<IParamProvider*>& providers, const std::string& name, bool evaluate,
                 PlanHandle* handle = nullptr);
    // After a provider was appended to the list.
    void Appended(const std::vector<IParamProvider*>& providers);
    // After the provider at `at` was removed from the list.
    void Removed(const std::vector<IParamProvider*>& providers, std::size_t at);

private:
    // Constants and formulas of a few providers at most; a name held as a
    // formula by more providers is planned up to here and then asked for.
    static constexpr std::size_t kMaxSteps = 6;
    // A bound on the names remembered, so a host asking for endless new
    // names does not grow the table without end.
    static constexpr std::size_t kMaxPlans = 4096;
    static constexpr std::uint32_t kConstants = UINT32_MAX;

    struct Step {
        Holding::Kind kind;
        std::uint32_t position;  // in the provider list, or kConstants
        IParam* value;
        IExpression* formula;
    };
    struct Plan {
        std::uint64_t frontStamp = 0;
        std::uint64_t holdingsVersion = 0;
        std::uint32_t resumeAt = 0;  // first provider asked after the steps
        std::uint8_t count = 0;
        Step steps[kMaxSteps];
        // The slotted class met last among the providers asked, and the
        // name's slot in it.
        const std::type_info* slottedType = nullptr;
        FindBySlot slottedFind = nullptr;
        int slot = -1;
    };

    void Classify(const std::vector<IParamProvider*>& providers);
    void Build(Plan& plan, const std::vector<IParamProvider*>& providers, const std::string& name);
    Plan& PlanOf(const std::string& name, PlanHandle* handle);
    // Asks the providers from `from` on, as the plain search does.
    static IParam* Walk(Plan& plan, const std::vector<IParamProvider*>& providers, std::size_t from,
                        const std::string& name, bool evaluate);

    IParamProvider* m_constants;
    // Tells handles of this table apart from handles of a table cleared or
    // destroyed since.
    std::uint64_t m_generation;
    // The lookups of the declared providers at the front of the list.
    std::vector<HoldingLookup> m_front;
    std::uint64_t m_frontStamp = 1;
    std::uint64_t m_classifiedVersion = 0;
    // Every push and pop: a formula evaluated on the way may change the list.
    std::uint64_t m_listChanges = 0;
    // Lookups in progress, which hold references to their plans; plans are
    // dropped only when none is.
    int m_running = 0;
    std::unordered_map<std::string, Plan> m_plans;
};

}  // namespace formulaeval::detail
