// Evaluation throughput of a 40-formula machine specification: for each
// simulated machine action the plain formulas are reset and all forty are
// asked for by name, as the cycle-time server does. 25,000 actions give 10^6
// evaluations. Heap allocations inside the timed loop are counted too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IExpression.h"
#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/formulaeval/ParameterFactory.h"
#include "runtime/presscatalog/MachineSpec.h"
#include "runtime/presscatalog/MachineSpecSerializer.h"

namespace {

// Both counters are constant-initialized, so operator new can use them even for allocations made
// before main. They are atomic because any thread may allocate, and relaxed order is enough since
// only a total is read.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};

}  // namespace

// Counting replacements of the global allocation functions; GCC cannot see
// that malloc and free pair up through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call the sized form instead of the plain one, so both have to release with free
// what operator new took from malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The state of one machine action, as the NC parser's actions provide it.
class BenchAction : public IParamProvider {
public:
    BenchAction() {
        Add(ParameterFactory::NewDouble("Move_X", 120));
        Add(ParameterFactory::NewDouble("Move_Y", 35));
        Add(ParameterFactory::NewString("Code_Name", "G01"));
        Add(ParameterFactory::NewDouble("Hit_Count", 4));
        Add(ParameterFactory::NewString("MCode_Name", "M12"));
        Add(ParameterFactory::NewDouble("Thickness", 1.5));
        Add(ParameterFactory::NewString("Range_Size", "A"));
        Add(ParameterFactory::NewDouble("Index_Angle", 90));
        Add(ParameterFactory::NewBOOL("Is_Reposition", false));
        Add(ParameterFactory::NewDouble("Dwell_Seconds", 0.5));
        Add(ParameterFactory::NewString("Pierce_Type", "P1"));
        Add(ParameterFactory::NewString("Head_Control", "Standard"));
        Add(ParameterFactory::NewDouble("NozzleGap", 1.4));
    }
    // The map keeps ownership of what is returned, and an unknown name gives null. The flag is
    // ignored because these are plain values with no separate formula object to hand out.
    IParam* FindParameter(const std::string& name, const bool&) override {
        auto it = m_values.find(name);
        return it == m_values.end() ? nullptr : it->second.get();
    }

private:
    // Takes ownership of p, which must not be null. Adding a name a second time destroys the
    // earlier value.
    void Add(IParam* p) { m_values[p->GetName()].reset(p); }
    std::map<std::string, std::unique_ptr<IParam>> m_values;
};

const char* const kNames[] = {
    "Stroke_Base", "Speed_X", "Speed_Y", "Index_Speed", "Axis_Speed", "Axis_Accel_Dist", "Axis_Distance",
    "Axis_Factor", "Axis_Jerk", "Axis_Limit", "Move_Length", "Accel_Time", "Cruise_Length", "Cruise_Time",
    "Move_Time", "G_Delay", "Hit_Base", "Forming", "Punch_Time", "Thickness_Factor", "Nibbling_Time",
    "Tool_Length", "Index_Time", "Tool_Exchange_Time", "Reposition_Time", "Dwell_Time", "Other_Time",
    "Pierce_Time", "Gas_Time", "M103M104_Time", "Cut_Speed", "Cut_Time", "Cut_Total_Time", "Safety_Margin",
    "G50_Time", "Marking_Time", "Total_Punch", "Total_Motion", "Total_Laser", "Grand_Total"};

void SpecEvaluation(benchmark::State& state) {
    DebugShutDown();
    EvaluationContext* context = EvaluationContext::GetInstance();
    MachineSpecSerializer serializer;
    if (!serializer.LoadMachineSpec(std::string(BENCH_DATA_DIR) + "/spec40.xml", 1, "BENCH")) {
        state.SkipWithError(serializer.GetLastError().c_str());
        return;
    }
    // The serializer's destructor leaves the specifications alone, so this pointer must own the
    // one just loaded. front() is valid because a successful load has appended it.
    std::unique_ptr<MachineSpec> spec(serializer.m_machineSpecs.front());
    context->PushParamProvider(spec.get());
    spec->ParseExpressions();
    // Runs before the action is pushed, so the fixed formulas are computed without any of the
    // action's values.
    spec->CalculateFixedExps();
    BenchAction action;
    context->PushParamProvider(&action);
    // The names become std::string before the timing starts. Passing the literals inside the loop
    // would build a temporary for each call, and its allocations could be counted as evaluation
    // cost.
    const std::vector<std::string> names(std::begin(kNames), std::end(kNames));

    // One pass stands for one machine action. Without the reset, later passes would only read the
    // values that the plain formulas cached in the first one. DoNotOptimize keeps the compiler
    // from discarding the unused results.
    auto evaluateAll = [&] {
        spec->ResetExpressions();
        for (const std::string& name : names) benchmark::DoNotOptimize(context->GetParam(name, true));
    };
    evaluateAll();  // warms the pools
    if (!context->GetErrors().empty()) {
        state.SkipWithError(context->GetErrors().front().c_str());
        return;
    }

    // The total is global to the program, so it is cleared before counting starts to drop whatever
    // an earlier benchmark left in it.
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) evaluateAll();
    g_counting = false;

    const double evaluations = static_cast<double>(state.iterations()) * static_cast<double>(names.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(evaluations));
    state.counters["evaluations/s"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
    // An average over all evaluations: 500,000 allocations in a run of 1,000,000 evaluations would
    // show as 0.5.
    state.counters["allocs/evaluation"] = static_cast<double>(g_allocations.load()) / evaluations;
    // The context was given bare pointers, so both providers are popped, last pushed first, while
    // they still exist.
    context->PopParamProvider(&action);
    context->PopParamProvider(spec.get());
    // Destroyed explicitly so that the specification is gone before DebugShutDown runs. Left to
    // the end of the scope, it would outlive that call.
    spec.reset();
    DebugShutDown();
}
BENCHMARK(SpecEvaluation)->Iterations(25000)->Unit(benchmark::kMillisecond);

// One arithmetic formula over an action value, evaluated afresh each time.
void SingleFormula(benchmark::State& state) {
    DebugShutDown();
    EvaluationContext* context = EvaluationContext::GetInstance();
    BenchAction action;
    // With the action's 120 and 35 and the usual precedence this is 240 + 8.75 - 1 = 247.75.
    std::unique_ptr<IExpression> formula(ParameterFactory::NewExpression("F", "[Move_X] * 2 + [Move_Y] / 4 - 1"));
    // A volatile formula is computed at every use. Otherwise the loop would measure the reading of
    // a cached value.
    formula->SetVolatile(true);
    formula->Parse();
    context->PushParamProvider(&action);
    // Evaluated once before counting begins, so allocations needed only on first use stay out of
    // the figure.
    formula->GetValue();
    g_allocations = 0;
    g_counting = true;
    // The formula is called directly and not asked for by name, so the only parameters looked up
    // are the two it refers to.
    for (auto _ : state) benchmark::DoNotOptimize(formula->GetValue());
    g_counting = false;
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/evaluation"] =
        static_cast<double>(g_allocations.load()) / static_cast<double>(state.iterations());
    context->PopParamProvider(&action);
    DebugShutDown();
}
BENCHMARK(SingleFormula)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
