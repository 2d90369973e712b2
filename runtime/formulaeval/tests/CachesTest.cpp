// The lookup plans, lookup handles and the evaluator's reading of tokens
// must answer what a fresh search would, after every push, pop and change.
// Run under AddressSanitizer, a stale cache shows as a use after free.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/FunctionManager.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/NameLookup.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/ProviderIndex.h"
#include "runtime/formulaeval/tests/TestProvider.h"

namespace {

using formulaeval::test::FreshContext;
using formulaeval::test::TestProvider;

using CachesTest = FreshContext;

double Number(IParam* p) {
    EXPECT_NE(p, nullptr);
    if (!p || p->GetType() != PARAM_DOUBLE) return -1e300;
    return static_cast<IDouble*>(p)->GetValue();
}

// A provider that declares its holdings, as the machine specification and
// the preferences do, and notes every change of them.
class IndexedProvider : public IParamProvider {
public:
    IndexedProvider() { formulaeval::DeclareIndexedProvider(this, typeid(IndexedProvider), &HoldingOf); }
    ~IndexedProvider() override {
        formulaeval::WithdrawIndexedProvider(this);
        for (auto& entry : m_params) delete entry.second;
    }
    IndexedProvider(const IndexedProvider&) = delete;
    IndexedProvider& operator=(const IndexedProvider&) = delete;

    // Takes ownership; the value held before under that name is deleted.
    void Set(IParam* value) {
        IParam*& slot = m_params[value->GetName()];
        delete slot;
        slot = value;
        formulaeval::NoteHoldingsChanged();
    }
    IExpression* SetFormula(const std::string& name, const std::string& text) {
        IExpression* e = ParameterFactory::NewExpression(name, text);
        Set(e);
        return e;
    }

    IParam* FindParameter(const std::string& name, const bool& evaluate) override {
        auto it = m_params.find(name);
        if (it == m_params.end()) return nullptr;
        if (evaluate && it->second->GetType() == PARAM_FORMULA) return static_cast<IExpression*>(it->second)->GetValue();
        return it->second;
    }

private:
    static formulaeval::Holding HoldingOf(IParamProvider& provider, const std::string& name) {
        auto& self = static_cast<IndexedProvider&>(provider);
        formulaeval::Holding h;
        auto it = self.m_params.find(name);
        if (it == self.m_params.end()) return h;
        if (it->second->GetType() == PARAM_FORMULA) {
            h.kind = formulaeval::Holding::Formula;
            h.formula = static_cast<IExpression*>(it->second);
        } else {
            h.kind = formulaeval::Holding::Value;
            h.value = it->second;
        }
        return h;
    }

    std::map<std::string, IParam*> m_params;
};

// Declared as IndexedProvider, but answering otherwise.
class OverridingProvider : public IndexedProvider {
public:
    OverridingProvider() : m_own(ParameterFactory::NewDouble("X", 99)) {}
    IParam* FindParameter(const std::string& name, const bool&) override {
        return name == "X" ? m_own.get() : nullptr;
    }

private:
    std::unique_ptr<IParam> m_own;
};

// Every object holds "S0" and "S1", each in its own slot.
class SlottedProvider : public IParamProvider {
public:
    SlottedProvider(double s0, double s1)
        : m_values{std::unique_ptr<IParam>(ParameterFactory::NewDouble("S0", s0)),
                   std::unique_ptr<IParam>(ParameterFactory::NewDouble("S1", s1))} {}
    IParam* FindParameter(const std::string& name, const bool& evaluate) override {
        const int slot = SlotOf(name);
        return slot < 0 ? nullptr : FindBySlot(*this, slot, name, evaluate);
    }
    static int SlotOf(const std::string& name) { return name == "S0" ? 0 : name == "S1" ? 1 : -1; }
    static IParam* FindBySlot(IParamProvider& p, int slot, const std::string&, bool) {
        return static_cast<SlottedProvider&>(p).m_values[slot].get();
    }

private:
    std::unique_ptr<IParam> m_values[2];
};

// Of the slotted class, but answering otherwise.
class OverridingSlotted : public SlottedProvider {
public:
    OverridingSlotted() : SlottedProvider(0, 0), m_own(ParameterFactory::NewDouble("S0", -1)) {}
    IParam* FindParameter(const std::string& name, const bool&) override { return name == "S0" ? m_own.get() : nullptr; }

private:
    std::unique_ptr<IParam> m_own;
};

// A provider whose answer to "Trigger" pushes another provider, as a
// provider's own evaluation may.
class PushingProvider : public IParamProvider {
public:
    explicit PushingProvider(IParamProvider* toPush) : m_toPush(toPush) {}
    IParam* FindParameter(const std::string& name, const bool&) override {
        if (name == "Trigger") EvaluationContext::GetInstance()->PushParamProvider(m_toPush);
        return nullptr;
    }

private:
    IParamProvider* m_toPush;
};

TEST_F(CachesTest, PlansFollowPushesPopsAndChanges) {
    const bool evaluate = true;
    auto indexed = std::make_unique<IndexedProvider>();
    TestProvider plain;
    indexed->Set(ParameterFactory::NewDouble("X", 1));
    plain.Set(ParameterFactory::NewDouble("X", 2));
    plain.Set(ParameterFactory::NewDouble("Y", 3));
    context->PushParamProvider(indexed.get());
    context->PushParamProvider(&plain);
    EXPECT_EQ(Number(context->GetParam("X", evaluate)), 1);
    EXPECT_EQ(Number(context->GetParam("Y", evaluate)), 3);

    indexed->Set(ParameterFactory::NewDouble("X", 10));  // the value planned for is deleted
    EXPECT_EQ(Number(context->GetParam("X", evaluate)), 10);
    indexed->Set(ParameterFactory::NewDouble("Y", 30));  // now held ahead of the plain provider
    EXPECT_EQ(Number(context->GetParam("Y", evaluate)), 30);

    context->PopParamProvider(indexed.get());
    EXPECT_EQ(Number(context->GetParam("X", evaluate)), 2);
    context->PushParamProvider(indexed.get());  // now after the plain provider: oldest answers first
    EXPECT_EQ(Number(context->GetParam("X", evaluate)), 2);
    EXPECT_EQ(Number(context->GetParam("Y", evaluate)), 3);

    context->PopParamProvider(&plain);
    EXPECT_EQ(Number(context->GetParam("Y", evaluate)), 30);
    context->PopParamProvider(indexed.get());
    indexed.reset();
    EXPECT_EQ(context->GetParam("X", evaluate), nullptr);
}

TEST_F(CachesTest, AFormulaWithoutValuePassesTheLookupOn) {
    IndexedProvider indexed;
    TestProvider plain;
    IExpression* failing = indexed.SetFormula("F", "[Nobody]");
    plain.Set(ParameterFactory::NewDouble("F", 5));
    context->PushParamProvider(&indexed);
    context->PushParamProvider(&plain);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Number(context->GetParam("F", true)), 5) << "round " << round;
        EXPECT_EQ(context->GetParam("F", false), failing) << "round " << round;
    }
    context->PopParamProvider(&plain);
    context->PopParamProvider(&indexed);
}

TEST_F(CachesTest, AProviderPushedWhileAFormulaIsEvaluatedIsAsked) {
    // The formula's evaluation asks the pushing provider for "Trigger",
    // which puts the late provider on the list; the plain search then asks
    // it after the providers already passed.
    IndexedProvider indexed;
    TestProvider late;
    late.Set(ParameterFactory::NewDouble("F", 7));
    PushingProvider pushing(&late);
    indexed.SetFormula("F", "[Trigger]");
    context->PushParamProvider(&indexed);
    context->PushParamProvider(&pushing);
    EXPECT_EQ(Number(context->GetParam("F", true)), 7);
    context->PopParamProvider(&late);
    context->PopParamProvider(&pushing);
    context->PopParamProvider(&indexed);
}

TEST_F(CachesTest, SlottedProvidersAnswerForThemselvesAndSubclassesAreAskedThemselves) {
    formulaeval::DeclareSlottedClass(typeid(SlottedProvider), &SlottedProvider::SlotOf, &SlottedProvider::FindBySlot);
    SlottedProvider first(1, 2), second(3, 4);
    OverridingSlotted slottedSubclass;
    OverridingProvider indexedSubclass;
    const bool evaluate = true;
    for (SlottedProvider* p : {&first, &second, &first}) {
        context->PushParamProvider(p);
        EXPECT_EQ(Number(context->GetParam("S1", evaluate)), p == &first ? 2 : 4);
        EXPECT_EQ(context->GetParam("S2", evaluate), nullptr);
        context->PopParamProvider(p);
    }
    context->PushParamProvider(&slottedSubclass);
    EXPECT_EQ(Number(context->GetParam("S0", evaluate)), -1);
    EXPECT_EQ(context->GetParam("S1", evaluate), nullptr);
    context->PopParamProvider(&slottedSubclass);
    context->PushParamProvider(&indexedSubclass);
    EXPECT_EQ(Number(context->GetParam("X", evaluate)), 99);
    context->PopParamProvider(&indexedSubclass);
    formulaeval::WithdrawSlottedClass(typeid(SlottedProvider));
}

TEST_F(CachesTest, HandlesOutliveAContextAndAClearedTable) {
    formulaeval::NameLookup lookup("Kept");
    auto provider = std::make_unique<IndexedProvider>();
    provider->Set(ParameterFactory::NewDouble("Kept", 1));
    context->PushParamProvider(provider.get());
    EXPECT_EQ(Number(lookup.Get(context, true)), 1);

    // A deferred reference keeps a handle of its own.
    std::unique_ptr<IExpression> deferred(ParameterFactory::NewExpression("D", "[Later] + 1"));
    deferred->Parse();
    provider->Set(ParameterFactory::NewDouble("Later", 1));
    EXPECT_EQ(Number(deferred->GetValue()), 2);
    provider->Set(ParameterFactory::NewDouble("Later", 5));
    deferred->ResetValue();
    EXPECT_EQ(Number(deferred->GetValue()), 6);

    // Far more names than the table keeps: it is cleared on the way.
    for (int i = 0; i < 10000; ++i) {
        std::string name = "Name";
        name += std::to_string(i);
        context->GetParam(name, true);
    }
    EXPECT_EQ(Number(lookup.Get(context, true)), 1);

    context->PopParamProvider(provider.get());
    provider.reset();
    DebugShutDown();
    context = EvaluationContext::GetInstance();
    IndexedProvider fresh;
    fresh.Set(ParameterFactory::NewDouble("Kept", 3));
    fresh.Set(ParameterFactory::NewDouble("Later", 10));
    context->PushParamProvider(&fresh);
    EXPECT_EQ(Number(lookup.Get(context, true)), 3);
    deferred->ResetValue();
    EXPECT_EQ(Number(deferred->GetValue()), 11);
    context->PopParamProvider(&fresh);
    deferred->ResetValue();
    EXPECT_EQ(deferred->GetValue(), nullptr);
    EXPECT_EQ(context->GetErrors().front(), "Failed to find parameter Later");
}

TEST_F(CachesTest, ReplacedTokensAreReadAfresh) {
    // The evaluator keeps its reading of each token; a token replaced through
    // the token iterators is a new token.
    std::unique_ptr<IExpression> e(ParameterFactory::NewExpression("E", "1+2"));
    e->Parse();
    e->SetVolatile(true);
    EXPECT_EQ(Number(e->GetValue()), 3);
    std::unique_ptr<IParam> five(ParameterFactory::NewDouble("temp", 5));
    IParam* plus = e->TokensBegin()[1];
    e->TokensBegin()[2] = five.get();
    EXPECT_EQ(Number(e->GetValue()), 6);
    e->TokensBegin()[1] = FunctionManager::GetInstance()->GetFunction(IFunc::Multiply);
    EXPECT_EQ(Number(e->GetValue()), 5);
    e->TokensBegin()[1] = plus;
}

}  // namespace
