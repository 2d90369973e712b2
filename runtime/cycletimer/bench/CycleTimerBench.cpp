// Estimate of a 50,000-line punch program (about 200,000 actions) against a
// specification of 40 formulas; reports actions per second.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "runtime/cycletimer/RunTimeEstimateServer.h"
#include "runtime/formulaeval/detail/CompiledForm.h"
#include "runtime/gcodelexer/GcodeLexer.h"

namespace {

// A scratch folder for the generated files, removed at exit.
struct Scratch {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cycletimer-bench-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(folder); }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

std::filesystem::path Folder() {
    static const Scratch scratch;
    return scratch.folder;
}

// 40 formulas: the eight time formulas the server asks for, built on 32
// helper formulas of the kinds machine files use (table lookups, conditions,
// arithmetic over the action's variables).
std::string WriteSpec() {
    const auto path = Folder() / "bench_spec.xml";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<MachineSpecification SpecType=\"VordaPunchRQ\">\n<Formulas>\n";
    auto formula = [&](const char* kind, const std::string& name, const std::string& expr) {
        out << "<" << kind << "><ResultName>" << name << "</ResultName><Expression>" << expr << "</Expression></"
            << kind << ">\n";
    };
    formula("FixedFormula", "Axis_Speed", "1000 / 4");
    formula("FixedFormula", "Stroke", "FINDINTABLE(\"G_Code_Info_Table\", \"RealTestingValue\", \"XY\")");
    for (int i = 0; i < 28; ++i) {
        formula("Formula", "Aux" + std::to_string(i),
                "IF(GR([Cur_NC_TNo], " + std::to_string(i % 5) + "), [Stroke] * 2 + [Cur_NC_C_Value] / 360, " +
                    "ABS([Cur_X_Start_Coordinate] - [Pre_X_End_Coordinate]) / [Axis_Speed])");
    }
    formula("Formula", "DX", "ABS([Cur_X_Start_Coordinate] - [Pre_X_End_Coordinate])");
    formula("Formula", "DY", "ABS([Cur_Y_Start_Coordinate] - [Pre_Y_End_Coordinate])");
    formula("Formula", "Punch_Time", "IF([Punch_On], [Stroke] + [Thickness] * 0.125 + [Aux3] * 0, 0)");
    formula("Formula", "Move_Time", "IF([Punch_On], ([DX] + [DY]) / [Axis_Speed], 0)");
    formula("Formula", "Tool_Exchange_Time", "IF([IsChangeTool], 2 + FINDINTABLE(\"Turret_A\", \"Stn_Size\", [Cur_NC_TNo]) / 10, 0)");
    formula("Formula", "Reposition_Time", "IF(EQ([Cur_NC_Code], \"G27\"), 4, 0)");
    formula("Formula", "Nibbling_Time", "IF([Nibbling_Mode] &amp; [Punch_On], 0.25, 0)");
    formula("Formula", "Other_Time", "FINDINTABLE(\"M_Code_Info_Table\", \"StartTime\", [Cur_NC_Code])");
    formula("Formula", "Dwell_Time", "IF(EQ([Cur_NC_Code], \"G04\"), [G04_Time], 0)");
    formula("Formula", "Unused_Time", "[Aux7] + [Aux11]");
    out << "</Formulas>\n<RQInformationSpec Machine_Name=\"RQ\">\n<GCodeSpec>\n"
        << "<GCode><GCodeInfor>XY</GCodeInfor><RealTestingValue>0.25</RealTestingValue></GCode>\n"
        << "<GCode><GCodeInfor>G26</GCodeInfor><RealTestingValue>0.5</RealTestingValue></GCode>\n"
        << "</GCodeSpec>\n<MCodeSpec>\n"
        << "<MCode><MCodeOrMCodeAlias>M30</MCodeOrMCodeAlias><StartTime>1.5</StartTime></MCode>\n"
        << "</MCodeSpec>\n</RQInformationSpec>\n</MachineSpecification>\n";
    return path.string();
}

// 50,000 lines: single hits with tool changes now and then, and bolt
// circles of 10 hits, so that the program gives about 200,000 actions.
std::string WriteProgram() {
    const auto path = Folder() / "bench.nc";
    std::ofstream out(path, std::ios::binary);
    out << "G92 X0 Y0\r\n";
    int lines = 1;
    for (int i = 0; lines < 49'999; ++i) {
        const int x = 1000 + (i * 37) % 200000, y = 1000 + (i * 91) % 120000;
        if (i % 500 == 0) {
            out << "T" << (1 + (i / 500) % 4) << "\r\n";
        } else if (i % 2 == 0) {
            out << "X" << x << " Y" << y << "\r\n";
        } else {
            out << "G70 X" << x << " Y" << y << "\r\n";
            ++lines;
            out << "G26 I10. J0 K10\r\n";
        }
        ++lines;
    }
    out << "M30\r\n";
    return path.string();
}

void RuntimeEstimate(benchmark::State& state) {
    const std::string spec = WriteSpec();
    const std::string program = WriteProgram();
    RunTimeEstimateServer server;
    server.m_turretDB.SetStationInfo("Turret_A", 1, 10, "A", 0);
    server.m_turretDB.SetStationInfo("Turret_A", 2, 20, "B", 0);
    if (!server.LoadMachineSpecs(0, spec)) {
        state.SkipWithError("specification did not load");
        return;
    }
    server.m_preference.SetThickness(2.0);
    // The actions the program gives, counted once with the parser itself.
    IGcodeLexer* parser = nullptr;
    CreateParser(&parser);
    parser->SetFile(program.c_str());
    parser->SetMode(1);
    std::vector<IMachineAction*>* list = nullptr;
    parser->GetActions(&list);
    const double actions = static_cast<double>(list->size());
    DeleteParser(parser);

    double t[9];
    for (auto _ : state) {
        if (!server.RuntimeEstimate(nullptr, program, 1, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8],
                                    false)) {
            state.SkipWithError("estimate failed");
            return;
        }
        benchmark::DoNotOptimize(t[8]);
    }
    state.counters["actions"] = actions;
    state.counters["actions_per_s"] = benchmark::Counter(actions, benchmark::Counter::kIsIterationInvariantRate);
    // Goal: 200,000 actions in under 0.5 s on one core (CPU time).
    state.counters["s_per_200k"] =
        benchmark::Counter(actions / 200'000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["goal_s"] = 0.5;
}

void BM_RuntimeEstimate(benchmark::State& state) { RuntimeEstimate(state); }
BENCHMARK(BM_RuntimeEstimate)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with every formula read token by token at each evaluation, as
// the evaluator did before formulas had a compiled form: the two side by
// side show what the compiled form gains.
void BM_RuntimeEstimateTokenByToken(benchmark::State& state) {
    formulaeval::detail::CompiledForms() = false;
    RuntimeEstimate(state);
    formulaeval::detail::CompiledForms() = true;
}
BENCHMARK(BM_RuntimeEstimateTokenByToken)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parser's memory per action, so that the action cap (5,000,000) stays
// well inside 1 GB: a grid of 1,000,000 hits, heap in use measured before
// and after the parse.
void BM_ActionMemory(benchmark::State& state) {
    const auto path = Folder() / "grid.nc";
    {
        std::ofstream out(path, std::ios::binary);
        out << "G92 X0 Y0\nT1\nX10. Y10.\nG36 I1. J1. P999 K999\nM30\n";
    }
    double actions = 0, bytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        IGcodeLexer* parser = nullptr;
        CreateParser(&parser);
        parser->SetFile(path.c_str());
        parser->SetMode(1);
        std::vector<IMachineAction*>* list = nullptr;
        parser->GetActions(&list);
        actions = static_cast<double>(list->size());
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        DeleteParser(parser);
    }
    state.counters["actions"] = actions;
    state.counters["bytes_per_action"] = bytes / actions;
}
BENCHMARK(BM_ActionMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same measure on the estimate's own 50,000-line program: hits that
// move, tool changes and bolt circles, the mix a real program has (the grid
// above repeats one hit and is a best case). Goal: 200 bytes per action.
void BM_ActionMemoryProgram(benchmark::State& state) {
    const std::string program = WriteProgram();
    double actions = 0, bytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        IGcodeLexer* parser = nullptr;
        CreateParser(&parser);
        parser->SetFile(program.c_str());
        parser->SetMode(1);
        std::vector<IMachineAction*>* list = nullptr;
        parser->GetActions(&list);
        actions = static_cast<double>(list->size());
        bytes = static_cast<double>(mallinfo2().uordblks - before);
        DeleteParser(parser);
    }
    state.counters["actions"] = actions;
    state.counters["bytes_per_action"] = bytes / actions;
    state.counters["goal_bytes"] = 200;
}
BENCHMARK(BM_ActionMemoryProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
