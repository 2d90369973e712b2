// The catalogue reader on any bytes: the file is read, filtered and turned
// into inventories without a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "tooling/toolroster/InventoryBuilder.h"
#include "tooling/toolroster/ToolCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char path[] = "/tmp/tooldata-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    const bool ok = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    using toolroster::ToolCatalog;
    if (ok && ToolCatalog::Instance().Load(path)) {
        ToolCatalog& c = ToolCatalog::Instance();
        c.FilterMachines({"VRD-2000"});
        c.ApplySelection();
        for (auto& [name, maker] : c.GetMakers()) {
            toolroster::ToolInventory inv;
            for (auto& [mfr, tools] : maker.toolMfrs)
                for (auto& t : tools) t.checked = true;
            toolroster::MergeMakerTools(maker, inv);
            (void)inv.Encode();
        }
    }
    ToolCatalog::Release();
    unlink(path);
    return 0;
}
