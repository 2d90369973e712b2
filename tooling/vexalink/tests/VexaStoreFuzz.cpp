// The product stand-ins' store files (machines, the tool inventory, turret
// layouts) are text a user may edit: any input reads without a crash or
// unbounded growth, and a machine written back reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tooling/vexalink/product/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vexa::MacInfo machine;
    if (vexa::product::ParseMachine(text, machine)) {
        vexa::MacInfo again;
        if (!vexa::product::ParseMachine(vexa::product::MachineText(machine), again) || again.bytes != machine.bytes) {
            // NaN payloads print as "nan" and read back as the default NaN.
            bool nan = false;
            for (std::size_t off = 30; off + 4 <= vexa::MacInfo::kSize; ++off) nan = nan || machine.F32(off) != machine.F32(off);
            if (!nan) std::abort();
        }
    }
    vexa::product::ParseInventory(text);
    vexa::VexaTurret turret;
    vexa::product::ParseTurret(text, turret);
    turret.stations.ForEach([](vexa::VexaStation* s) { delete s; });
    return 0;
}
