// NC programs through the estimation server, against the bundled machine
// specification: every program either gives finite times or errors.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Module.h"
#include "runtime/cycletimer/RunTimeEstimateServer.h"

namespace {

RunTimeEstimateServer& Server() {
    static RunTimeEstimateServer* server = [] {
        // The lexer loads its helper library for each program and frees it
        // after. libFuzzer keeps the coverage counters of every instrumented
        // library it has seen and clears them before each input, so a helper
        // unloaded between inputs leaves it clearing unmapped pages: held
        // here for the process, the helper stays mapped. Where it cannot be
        // found from here the lexer reports that itself for each program.
        (void)win::LoadLibrary("GcodeLexerHelper");
        auto* s = new RunTimeEstimateServer;  // kept for the process
        s->m_preference.SetMachineName("PX-100");
        s->m_preference.SetThickness(2.0);
        s->m_turretDB.SetStationInfo("Turret_A", 1, 10, "A", 0);
        s->m_turretDB.SetStationInfo("Turret_A", 2, 20, "B", 90);
        const std::string spec = (fuzzsupport::SourceDir() / "samples/runtime/px100_spec.xml").string();
        if (!s->LoadMachineSpecs(0, spec)) std::abort();
        return s;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RunTimeEstimateServer& server = Server();
    const std::string program = fuzzsupport::WriteInput("program.nc", data, size).string();
    double t[9] = {};
    if (server.RuntimeEstimate(nullptr, program, 1, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], false)) {
        for (double v : t) {
            if (!std::isfinite(v)) {
                std::fprintf(stderr, "an estimate gave a time that is no number\n");
                std::abort();
            }
        }
    }
    return 0;
}
