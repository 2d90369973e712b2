// Provider list order, constants first, and the context's lifecycle.
#include <gtest/gtest.h>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IParam.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/formulaeval/tests/TestProvider.h"

namespace {

using formulaeval::test::FreshContext;
using formulaeval::test::TestProvider;

using EvaluationContextTest = FreshContext;

// p must be a non-null double: the cast is unchecked, so callers that cannot be sure test the
// pointer and type first.
double NumberOf(IParam* p) { return static_cast<IDouble*>(p)->GetValue(); }

TEST_F(EvaluationContextTest, BuiltInConstants) {
    const bool evaluate = true;
    // The values are compared exactly, so they are contracts down to the last digit. 2PI is
    // 6.28318530718, not twice the PI above it (6.283185307179586), and INFINITE is an ordinary
    // finite number; making either more precise would fail here.
    struct Expected {
        const char* name;
        double value;
    } numbers[] = {{"PI_Ang", 180.0},        {"NEGPI_Ang", -180.0}, {"2PI_Ang", 360.0},
                   {"NEG2PI_Ang", -360.0},   {"PI", 3.141592653589793}, {"NEGPI", -3.141592653589793},
                   {"2PI", 6.28318530718},   {"NEG2PI", -6.28318530718}, {"ZERO", 0.0},
                   {"INFINITE", 99999999.0}};
    for (const auto& e : numbers) {
        IParam* p = context->GetParam(e.name, evaluate);
        // ASSERT rather than EXPECT, because the lines below read through p.
        ASSERT_NE(p, nullptr) << e.name;
        ASSERT_EQ(p->GetType(), PARAM_DOUBLE) << e.name;
        EXPECT_EQ(NumberOf(p), e.value) << e.name;
        EXPECT_EQ(p->GetName(), e.name);
    }
    EXPECT_TRUE(static_cast<IBOOL*>(context->GetParam("TRUE", evaluate))->GetValue());
    EXPECT_FALSE(static_cast<IBOOL*>(context->GetParam("FALSE", evaluate))->GetValue());
    EXPECT_EQ(context->GetParam("NULL", evaluate)->GetType(), PARAM_NULL);
    EXPECT_EQ(static_cast<IString*>(context->GetParam("Current_Axis", evaluate))->GetValue(), "X");
    EXPECT_EQ(static_cast<IString*>(context->GetParam("IsC_Revert_Calc", evaluate))->GetValue(), "N");
    EXPECT_EQ(static_cast<IString*>(context->GetParam("PreStartPoint", evaluate))->GetValue(), "Standby_Position");
    EXPECT_EQ(context->GetParam("pi", evaluate), nullptr) << "names are case-sensitive";
}

TEST_F(EvaluationContextTest, ProvidersAreSearchedOldestFirstAfterTheConstants) {
    TestProvider p1, p2, p3;
    p1.Set(ParameterFactory::NewDouble("Shared", 1));
    p2.Set(ParameterFactory::NewDouble("Shared", 2));
    p2.Set(ParameterFactory::NewDouble("OnlyTwo", 22));
    // A provider's own PI must not hide the built-in one, which is asked first.
    p2.Set(ParameterFactory::NewDouble("PI", 3.0));
    const bool evaluate = true;

    context->PushParamProvider(&p1);
    context->PushParamProvider(&p2);
    context->PushParamProvider(&p1);  // already present: no change
    // Both providers hold Shared; p1 was pushed first, so its 1 wins over the 2 in p2.
    EXPECT_EQ(NumberOf(context->GetParam("Shared", evaluate)), 1);
    EXPECT_EQ(NumberOf(context->GetParam("OnlyTwo", evaluate)), 22);
    EXPECT_EQ(NumberOf(context->GetParam("PI", evaluate)), 3.141592653589793);

    context->PushParamProvider(&p3);
    context->PopParamProvider(&p2);  // from the middle: the others keep their order
    context->PopParamProvider(&p2);  // absent: nothing happens
    EXPECT_EQ(context->GetParam("OnlyTwo", evaluate), nullptr);
    context->PopParamProvider(&p1);
    // One pop was enough although p1 was pushed twice, which shows that the second push added no
    // further entry.
    EXPECT_EQ(context->GetParam("Shared", evaluate), nullptr);
    EXPECT_TRUE(context->GetErrors().empty()) << "an unanswered lookup adds no error";
    // The providers are locals and the context is given their addresses, so the last one is taken
    // off before the test returns.
    context->PopParamProvider(&p3);
}

TEST_F(EvaluationContextTest, ShutDownGivesAFreshContext) {
    TestProvider p;
    p.Set(ParameterFactory::NewDouble("Mine", 1));
    context->PushParamProvider(&p);
    context->AddError("old");
    // This changes the context's own state string through the object the lookup returned, so the
    // final check can tell a new context, where it reads "X", from the old one.
    static_cast<IString*>(context->GetParam("Current_Axis", true))->SetValue("Y");
    DebugShutDown();
    // The provider was not popped and the error was not cleared: the shutdown alone has to drop
    // both. The instance is fetched again since the fixture's pointer dates from before the
    // shutdown.
    EvaluationContext* fresh = EvaluationContext::GetInstance();
    EXPECT_EQ(fresh->GetParam("Mine", true), nullptr);
    EXPECT_TRUE(fresh->GetErrors().empty());
    EXPECT_EQ(static_cast<IString*>(fresh->GetParam("Current_Axis", true))->GetValue(), "X");
}

TEST_F(EvaluationContextTest, ErrorsKeepOrderAndStayBounded) {
    context->AddError("first");
    context->AddError("second");
    EXPECT_EQ(context->GetErrors(), (std::vector<std::string>{"first", "second"}));
    // With the two texts above this makes 1002, far past the limit of 256, so old texts must go
    // while the newest stays at the back.
    for (int i = 0; i < 1000; ++i) {
        std::string text = "e";
        text += std::to_string(i);
        context->AddError(text);
    }
    const auto errors = context->GetErrors();
    ASSERT_LE(errors.size(), 256u);
    EXPECT_EQ(errors.back(), "e999") << "the latest texts are the ones kept";
    context->ClearErrors();
    EXPECT_TRUE(context->GetErrors().empty());
}

}  // namespace
