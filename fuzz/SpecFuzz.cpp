// Machine specification files: loaded by the estimation server and, when
// they load, used for an estimate of the bundled program.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "runtime/cycletimer/RunTimeEstimateServer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string spec = fuzzsupport::WriteInput("spec.xml", data, size).string();
    static const std::string program = (fuzzsupport::SourceDir() / "samples/runtime/bracket.nc").string();
    RunTimeEstimateServer server;
    server.m_preference.SetMachineName("PX-100");
    server.m_preference.SetThickness(2.0);
    if (!server.LoadMachineSpecs(0, spec)) return 0;
    double t[9] = {};
    server.RuntimeEstimate(nullptr, program, 1, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], false);
    return 0;
}
