// Building and replaying the lookup plans.
#include "runtime/formulaeval/detail/LookupPlans.h"

#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/formulaeval/detail/ProviderRegistry.h"

namespace formulaeval::detail {
namespace {

// Generations are unique across tables, so a handle outliving its context
// never matches the next one.
std::uint64_t g_lastGeneration = 0;

// Counts a lookup in m_running for as long as it lasts, through early returns and exceptions too;
// PlanOf clears the table only while that count is zero.
struct Running {
    explicit Running(int& count) : m_count(count) { ++m_count; }
    ~Running() { --m_count; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    int& m_count;
};

}  // namespace

// The constants are borrowed: nothing here deletes them and Build calls them, so they must outlive
// the lookups.
LookupPlans::LookupPlans(IParamProvider* constants) : m_constants(constants), m_generation(++g_lastGeneration) {}

// Collects the lookups of the leading declared providers and stops at the first other one, so
// m_front[i] belongs to providers[i]. For declared, declared, undeclared, declared it holds two,
// and Walk asks the last two. The new stamp makes Find rebuild each plan at its next use.
void LookupPlans::Classify(const std::vector<IParamProvider*>& providers) {
    m_front.clear();
    for (IParamProvider* p : providers) {
        HoldingLookup lookup = DeclaredLookup(p);
        if (!lookup) break;
        m_front.push_back(lookup);
    }
    m_classifiedVersion = HoldingsVersion();
    ++m_frontStamp;
}

void LookupPlans::Appended(const std::vector<IParamProvider*>& providers) {
    // Counted even when the front stays as it is, because a Find waiting on a formula compares
    // this count to notice the change.
    ++m_listChanges;
    // Only an all-declared list grows its front.
    if (m_front.size() + 1 != providers.size()) return;
    // An undeclared newcomer needs no new stamp: existing plans resume at the end of the front and
    // so reach it in Walk.
    if (HoldingLookup lookup = DeclaredLookup(providers.back())) {
        m_front.push_back(lookup);
        ++m_frontStamp;
    }
}

void LookupPlans::Removed(const std::vector<IParamProvider*>& providers, std::size_t at) {
    ++m_listChanges;
    // A removal behind the front moves no planned position; inside it, later providers shift down
    // by one and planned positions would name the wrong ones.
    if (at < m_front.size()) Classify(providers);
}

void LookupPlans::Build(Plan& plan, const std::vector<IParamProvider*>& providers, const std::string& name) {
    plan.count = 0;
    plan.frontStamp = m_frontStamp;
    plan.holdingsVersion = m_classifiedVersion;
    plan.resumeAt = static_cast<std::uint32_t>(m_front.size());
    plan.slottedType = nullptr;
    plan.slottedFind = nullptr;
    plan.slot = -1;
    const bool evaluate = true;
    if (IParam* constant = m_constants->FindParameter(name, evaluate)) {
        plan.steps[plan.count++] = Step{Holding::Value, kConstants, constant, nullptr};
        return;
    }
    for (std::size_t i = 0; i < m_front.size(); ++i) {
        const Holding h = m_front[i](*providers[i], name);
        if (h.kind == Holding::None) continue;
        // With formulas at positions 0 to 6, the steps cover 0 to 5 and resumeAt becomes 6, so
        // Walk asks the seventh holder itself.
        if (plan.count == kMaxSteps) {
            plan.resumeAt = static_cast<std::uint32_t>(i);
            return;
        }
        plan.steps[plan.count++] = Step{h.kind, static_cast<std::uint32_t>(i), h.value, h.formula};
        if (h.kind == Holding::Value) return;
    }
}

LookupPlans::Plan& LookupPlans::PlanOf(const std::string& name, PlanHandle* handle) {
    // Only the generation is compared, not the name, so a caller must keep a separate handle for
    // each name.
    if (handle && handle->generation == m_generation) return *static_cast<Plan*>(handle->plan);
    auto it = m_plans.find(name);
    if (it == m_plans.end()) {
        if (m_plans.size() >= kMaxPlans && m_running == 0) {
            m_plans.clear();
            // Handles filled earlier point into the nodes just destroyed; the new generation keeps
            // them from matching.
            m_generation = ++g_lastGeneration;
        }
        it = m_plans.emplace(name, Plan{}).first;
    }
    if (handle) {
        handle->generation = m_generation;
        handle->plan = &it->second;
    }
    return it->second;
}

IParam* LookupPlans::Walk(Plan& plan, const std::vector<IParamProvider*>& providers, std::size_t from,
                          const std::string& name, bool evaluate) {
    // Index loop: a provider's evaluation may push or pop providers.
    for (std::size_t i = from; i < providers.size(); ++i) {
        IParamProvider* p = providers[i];
        const std::type_info& type = typeid(*p);
        IParam* found;
        if (&type == plan.slottedType) {
            found = plan.slot < 0 ? nullptr : plan.slottedFind(*p, plan.slot, name, evaluate);
        } else if (const SlottedClass* slotted = SlottedClassOf(type)) {
            // One class is remembered per plan, so neighbours of the same class skip the registry.
            // A negative slot passes the provider over without a call.
            plan.slottedType = &type;
            plan.slottedFind = slotted->find;
            plan.slot = slotted->slotOf(name);
            found = plan.slot < 0 ? nullptr : plan.slottedFind(*p, plan.slot, name, evaluate);
        } else {
            found = p->FindParameter(name, evaluate);
        }
        if (found) return found;
    }
    return nullptr;
}

IParam* LookupPlans::Find(const std::vector<IParamProvider*>& providers, const std::string& name, bool evaluate,
                          PlanHandle* handle) {
    if (m_classifiedVersion != HoldingsVersion()) Classify(providers);
    // Plan nodes stay where they are when the table grows, and the table is
    // not cleared while any lookup runs, so the reference outlives the
    // nested lookups of the evaluations below.
    Plan& plan = PlanOf(name, handle);
    const Running running(m_running);
    // A new plan carries stamp 0 while m_frontStamp starts at 1, so its first use builds it.
    if (plan.frontStamp != m_frontStamp || plan.holdingsVersion != m_classifiedVersion) Build(plan, providers, name);

    for (std::uint8_t s = 0; s < plan.count; ++s) {
        const Step& step = plan.steps[s];
        if (step.kind == Holding::Value) return step.value;
        if (!evaluate) return step.formula;
        const std::uint64_t listChanges = m_listChanges;
        const std::uint64_t version = m_classifiedVersion;
        // A formula that yields null does not end the search; the next step is tried.
        if (IParam* value = step.formula->GetValue()) return value;
        // The evaluation changed the list or a provider: the plan may be
        // stale, so the lookup goes on as the plain search would.
        if (m_listChanges != listChanges || HoldingsVersion() != version) {
            return Walk(plan, providers, step.position + 1, name, evaluate);
        }
    }
    return Walk(plan, providers, plan.resumeAt, name, evaluate);
}

}  // namespace formulaeval::detail
