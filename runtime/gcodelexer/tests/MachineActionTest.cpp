// Machine actions as parameter providers: the variable table, defaults and
// the lookup cache.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IParam.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/gcodelexer/MachineAction.h"

namespace {

// Goes from each enumerator to its name and back through Lookup, so a name that cannot be found,
// or that is filed under another kind, fails here.
TEST(MachineAction, TableHoldsSeventyNamesOfThreeKinds) {
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < mv::kBoolCount; ++i) {
        mv::Variable v;
        ASSERT_TRUE(mv::Lookup(mv::BoolName(static_cast<mv::Bool>(i)), v));
        EXPECT_EQ(v.kind, mv::Kind::Bool);
        // For flags the index must also equal the enumerator; for texts and numbers the kind alone
        // is compared.
        EXPECT_EQ(v.index, i);
        ++counts[0];
    }
    for (int i = 0; i < mv::kTextCount; ++i) {
        mv::Variable v;
        ASSERT_TRUE(mv::Lookup(mv::TextName(static_cast<mv::Text>(i)), v));
        EXPECT_EQ(v.kind, mv::Kind::Text);
        ++counts[1];
    }
    for (int i = 0; i < mv::kNumberCount; ++i) {
        mv::Variable v;
        ASSERT_TRUE(mv::Lookup(mv::NumberName(static_cast<mv::Number>(i)), v));
        EXPECT_EQ(v.kind, mv::Kind::Number);
        ++counts[2];
    }
    // The loops run to the table's own counts, so these literals are what pins its size: 25 + 9 +
    // 36 = 70. Adding a variable means raising the count of its kind here.
    EXPECT_EQ(counts[0], 25);
    EXPECT_EQ(counts[1], 9);
    EXPECT_EQ(counts[2], 36);
    mv::Variable v;
    EXPECT_TRUE(mv::Lookup("Brush_Sufacing_Mode", v));  // the formulas' own spelling
    EXPECT_FALSE(mv::Lookup("punch_on", v));             // case matters
}

// A setter returns 0 when it stored the value and 1 when it refused it, so callers have to look at
// the result to notice a bad name.
TEST(MachineAction, SettersRefuseUnknownNamesAndWrongKinds) {
    MachineAction a;
    EXPECT_EQ(a.SetDouble("No_Such_Name", 1), 1);
    // These two names exist, as a number and as a flag, so it is the kind that gets them refused.
    EXPECT_EQ(a.SetBOOL("Cur_NC_TNo", true), 1);
    EXPECT_EQ(a.SetString("Punch_On", "x"), 1);
    EXPECT_EQ(a.SetDouble("Cur_NC_TNo", 5), 0);
    EXPECT_EQ(a.SetString("Cur_NC_Code", "G01"), 0);
    EXPECT_EQ(a.SetBOOL("Punch_On", true), 0);
    EXPECT_DOUBLE_EQ(a.GetDouble("Cur_NC_TNo"), 5);
    EXPECT_EQ(a.GetString("Cur_NC_Code"), "G01");
    EXPECT_TRUE(a.GetBOOL("Punch_On"));
    bool evaluate = true;
    // An unknown or wrongly cased name yields null instead of a default parameter.
    EXPECT_EQ(a.FindParameter("No_Such_Name", evaluate), nullptr);
    EXPECT_EQ(a.FindParameter("PUNCH_ON", evaluate), nullptr);
    EXPECT_EQ(a.GetRepeatCount(), 1);
    EXPECT_EQ(a.GetKind(), 0);
}

TEST(MachineAction, LookupsMakeTypedDefaultsAndKeepTheFirstValue) {
    MachineAction a;
    bool evaluate = true;
    IParam* n = a.FindParameter("G04_Time", evaluate);
    IParam* b = a.FindParameter("Cutting_Mode", evaluate);
    IParam* s = a.FindParameter("F_Val", evaluate);
    ASSERT_TRUE(n && b && s);
    // The type is checked ahead of each static_cast, because the cast itself verifies nothing.
    EXPECT_EQ(n->GetType(), PARAM_DOUBLE);
    EXPECT_DOUBLE_EQ(static_cast<IDouble*>(n)->GetValue(), 0.0);
    EXPECT_EQ(b->GetType(), PARAM_BOOL);
    EXPECT_FALSE(static_cast<IBOOL*>(b)->GetValue());
    EXPECT_EQ(s->GetType(), PARAM_STRING);
    EXPECT_EQ(static_cast<IString*>(s)->GetValue(), "");
    EXPECT_EQ(n->GetName(), "G04_Time");

    // The parameter was built at the first lookup and is not refreshed: after this call GetDouble
    // gives 2.5 while the parameter still holds 0.0. Values therefore have to be set before a name
    // is first looked up.
    a.SetDouble("G04_Time", 2.5);
    IParam* again = a.FindParameter("G04_Time", evaluate);
    EXPECT_EQ(again, n);  // the same object, still holding the first value
    EXPECT_DOUBLE_EQ(static_cast<IDouble*>(again)->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(a.GetDouble("G04_Time"), 2.5);
}

// The actions of an estimate are priced one after the other and hand their
// lookup values on: each still answers with its own values, of every kind,
// while an action that keeps its lookups keeps its answers.
TEST(MachineAction, ActionsPricedInTurnAnswerWithTheirOwnValues) {
    const bool evaluate = true;
    // Looked up before the other actions run and never released, so its parameter must outlive
    // both rounds unchanged. No other action uses the time -1, which makes a mix-up visible.
    MachineAction held;
    held.SetDouble("G04_Time", -1);
    held.SetString("Cur_NC_Code", "G04");
    IParam* heldTime = held.FindParameter("G04_Time", evaluate);
    // Neighbouring entries differ in every field, for example 0.5 and true followed by 1.5 and
    // false, so a value left over from the action before would show.
    const struct {
        double time;
        bool cutting;
        const char* code;
    } actions[] = {{0.5, true, "G26"}, {1.5, false, "G27"}, {2.5, true, "a code longer than a short string"},
                   {3.5, false, ""}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : actions) {
            SCOPED_TRACE(c.code);
            MachineAction a;
            a.SetDouble("G04_Time", c.time);
            a.SetBOOL("Cutting_Mode", c.cutting);
            a.SetString("Cur_NC_Code", c.code);
            IParam* n = a.FindParameter("G04_Time", evaluate);
            IParam* b = a.FindParameter("Cutting_Mode", evaluate);
            IParam* s = a.FindParameter("Cur_NC_Code", evaluate);
            ASSERT_TRUE(n && b && s);
            EXPECT_EQ(n->GetName(), "G04_Time");
            EXPECT_EQ(static_cast<IDouble*>(n)->GetValue(), c.time);
            EXPECT_EQ(b->GetName(), "Cutting_Mode");
            EXPECT_EQ(static_cast<IBOOL*>(b)->GetValue(), c.cutting);
            EXPECT_EQ(s->GetName(), "Cur_NC_Code");
            EXPECT_EQ(static_cast<IString*>(s)->GetValue(), c.code);
            // Comes after the last use of n, b and s, since the released values may go on to the
            // next action.
            if (round == 1) a.ReleaseLookups();  // the first round's actions free theirs at their end
        }
    }
    EXPECT_EQ(held.FindParameter("G04_Time", evaluate), heldTime);
    EXPECT_EQ(static_cast<IDouble*>(heldTime)->GetValue(), -1);
    // This is the held action's first lookup of the code, made after the others released theirs,
    // so a text parameter taken over from them must now read G04.
    EXPECT_EQ(static_cast<IString*>(held.FindParameter("Cur_NC_Code", evaluate))->GetValue(), "G04");
}

// Every action answers the same names, so the context remembers a name's
// variable across actions; each action must still answer with its own value,
// and an action class of its own with its own answer.
TEST(MachineAction, ContextLookupsAnswerForEachActionAndSubclassesThemselves) {
    // Answers one name itself and leaves the rest to the base class. A context that went straight
    // to the remembered variable would bypass this override and find 3 instead of 99.
    class Overriding : public MachineAction {
    public:
        IParam* FindParameter(const std::string& name, const bool& evaluate) override {
            return name == "Cur_NC_TNo" ? m_own.get() : MachineAction::FindParameter(name, evaluate);
        }

    private:
        std::unique_ptr<IParam> m_own{ParameterFactory::NewDouble("Cur_NC_TNo", 99)};
    };

    DebugShutDown();
    EvaluationContext* context = EvaluationContext::GetInstance();
    const bool evaluate = true;
    MachineAction first, second;
    Overriding third;
    first.SetDouble("Cur_NC_TNo", 1);
    second.SetDouble("Cur_NC_TNo", 2);
    third.SetDouble("Cur_NC_TNo", 3);
    // The first action returns after the subclass, so the expected values run 1, 2, 99, 1: meeting
    // an override must not change how a plain action is answered afterwards.
    for (MachineActionImpl* a : {static_cast<MachineActionImpl*>(&first), static_cast<MachineActionImpl*>(&second),
                                 static_cast<MachineActionImpl*>(&third), static_cast<MachineActionImpl*>(&first)}) {
        context->PushParamProvider(a);
        IParam* tool = context->GetParam("Cur_NC_TNo", evaluate);
        // Comparing pointers shows that the context hands out the action's own cached parameter,
        // not a copy.
        EXPECT_EQ(tool, a->FindParameter("Cur_NC_TNo", evaluate));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(static_cast<IDouble*>(tool)->GetValue(), a == &third ? 99 : a->Get(mv::Cur_NC_TNo));
        EXPECT_EQ(context->GetParam("No_Such_Variable", evaluate), nullptr);
        // Each action is popped before the next is pushed, so a lookup cannot be answered by the
        // previous one.
        context->PopParamProvider(a);
    }
    DebugShutDown();
}

}  // namespace
