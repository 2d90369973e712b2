// Stand-in for the product's VexaIntParameter module: machines, the tool
// inventory and turret layouts, kept in the store (README.md). Every
// function answers 1 when done and 0 when refused (a missing record, a name
// that is not a plain file name, a file that cannot be written).
#include <algorithm>
#include <cstring>

#include "tooling/vexalink/product/Store.h"

using namespace vexa;
using namespace vexa::product;

namespace {

// A new turret field holds the stored layout's stations (an existing one
// gets them appended, as the bridge lets the host release in between).
bool LayoutInto(const char* layout, VexaTurret** resTurret, VexaToolList** resToolInv) {
    const auto file = StoreFile("layouts", layout, ".lay");
    if (file.empty() || !resTurret) return false;
    const auto text = ReadFile(file);
    if (!text) return false;
    if (!*resTurret) *resTurret = new VexaTurret();
    ParseTurret(*text, **resTurret);
    std::vector<VexaToolInfo> tools;
    (*resTurret)->stations.ForEach([&](const VexaStation* s) {
        if (s) tools.push_back(s->tool);
    });
    AppendTools(tools, resToolInv);
    return true;
}

}  // namespace

VEXA_PRODUCT_API int GetToolNameFromTurret(const char* layout, int stationID, char* toolName, char* toolComment,
                                           int bufferSize) {
    Log("GetToolNameFromTurret " + Arg(layout) + " " + std::to_string(stationID) + " " +
        (toolName ? "buffer" : "null") + " " + (toolComment ? "buffer" : "null") + " " + std::to_string(bufferSize));
    const auto file = StoreFile("layouts", layout, ".lay");
    if (file.empty() || bufferSize <= 0) return 0;
    const auto text = ReadFile(file);
    if (!text) return 0;
    VexaTurret turret;
    ParseTurret(*text, turret);
    int found = 0;
    turret.stations.ForEach([&](VexaStation* s) {
        if (found || s->stationID != stationID) return;
        found = 1;
        const auto put = [&](char* out, std::size_t off, std::size_t size) {
            if (!out) return;
            const std::string v = s->tool.Text(off, size);
            const std::size_t n = std::min(v.size(), static_cast<std::size_t>(bufferSize - 1));
            std::memcpy(out, v.data(), n);
            out[n] = '\0';
        };
        put(toolName, VexaToolInfo::kToolName, VexaToolInfo::kToolNameSize);
        put(toolComment, VexaToolInfo::kComment, VexaToolInfo::kCommentSize);
    });
    turret.stations.ForEach([](VexaStation* s) { delete s; });
    return found;
}

VEXA_PRODUCT_API int VexaMacInfoDownward(const char* machineName, int mode, MacInfo** macInfo) {
    Log("VexaMacInfoDownward " + Arg(machineName) + " " + std::to_string(mode) + " " + ArgAddress(macInfo));
    const auto file = StoreFile("machines", machineName, ".mac");
    if (file.empty() || !macInfo) return 0;
    const auto text = ReadFile(file);
    if (!text) return 0;
    MacInfo read;
    if (!ParseMachine(*text, read)) return 0;
    if (!*macInfo) *macInfo = new MacInfo();
    **macInfo = read;
    return 1;
}

VEXA_PRODUCT_API int VexaMacInfoUpward(MacInfo* macInfo) {
    Log("VexaMacInfoUpward " + Arg(macInfo));
    Keep("MacInfo", macInfo);
    if (!macInfo) return 0;
    const std::string name = macInfo->Text(MacInfo::kName, MacInfo::kNameSize);
    const auto file = StoreFile("machines", name.c_str(), ".mac");
    return !file.empty() && WriteFile(file, MachineText(*macInfo)) ? 1 : 0;
}

// The product's inventory into the product's list.
VEXA_PRODUCT_API int VexToolInvDownward(VexaToolList* zqToolInv, VexaToolList** resToolInv) {
    Log("VexToolInvDownward " + Arg(zqToolInv) + " " + ArgAddress(resToolInv));
    KeepAll("VexaToolInfo", zqToolInv);
    if (!resToolInv) return 0;
    AppendTools(LoadInventory(), resToolInv);
    return 1;
}

// The host's tools join the product's inventory: a tool whose toolID the
// product knows replaces it, a tool with toolID -1 gets the next free one;
// the whole inventory then comes back in the product's list.
VEXA_PRODUCT_API int VexToolInvUpward(VexaToolList* zqToolInv, VexaToolList** resToolInv) {
    Log("VexToolInvUpward " + Arg(zqToolInv) + " " + ArgAddress(resToolInv));
    KeepAll("VexaToolInfo", zqToolInv);
    if (!zqToolInv || !resToolInv) return 0;
    std::vector<VexaToolInfo> tools = LoadInventory();
    std::int32_t nextID = 1;
    for (const VexaToolInfo& t : tools) nextID = std::max(nextID, t.I32(VexaToolInfo::kToolID) + 1);
    bool ok = true;
    zqToolInv->ForEach([&](const VexaToolInfo* t) {
        if (!t) return;
        VexaToolInfo copy = *t;
        const std::int32_t id = copy.I32(VexaToolInfo::kToolID);
        auto same = std::find_if(tools.begin(), tools.end(),
                                 [&](const VexaToolInfo& s) { return id >= 0 && s.I32(VexaToolInfo::kToolID) == id; });
        if (same != tools.end()) {
            *same = copy;
            return;
        }
        if (id < 0) {
            if (nextID == INT32_MAX) {
                ok = false;
                return;
            }
            copy.SetI32(VexaToolInfo::kToolID, nextID++);
        } else {
            nextID = std::max(nextID, id == INT32_MAX ? id : id + 1);
        }
        tools.push_back(copy);
    });
    if (!ok || !SaveInventory(tools)) return 0;
    AppendTools(tools, resToolInv);
    return 1;
}

VEXA_PRODUCT_API int VexaToolLayoutDownward(const char* layout, VexaTurret* zqTurret, VexaToolList* zqToolInv,
                                            VexaTurret** resTurret, VexaToolList** resToolInv) {
    Log("VexaToolLayoutDownward " + Arg(layout) + " " + Arg(zqTurret) + " " + Arg(zqToolInv) + " " +
        ArgAddress(resTurret) + " " + ArgAddress(resToolInv));
    return LayoutInto(layout, resTurret, resToolInv) ? 1 : 0;
}

// Stores the host's turret as the layout, then reads it back into the
// product's turret and inventory.
VEXA_PRODUCT_API int VexaToolLayoutUpward(const char* layout, VexaTurret* zqTurret, VexaToolList* zqToolInv,
                                          VexaTurret** resTurret, VexaToolList** resToolInv, int reserved,
                                          int keepStations) {
    Log("VexaToolLayoutUpward " + Arg(layout) + " " + Arg(zqTurret) + " " + Arg(zqToolInv) + " " +
        ArgAddress(resTurret) + " " + ArgAddress(resToolInv) + " " + std::to_string(reserved) + " " +
        std::to_string(keepStations));
    if (zqTurret) zqTurret->stations.ForEach([](const VexaStation* st) { Keep("VexaStation.tool", st ? &st->tool : nullptr); });
    const auto file = StoreFile("layouts", layout, ".lay");
    if (file.empty() || !zqTurret || !WriteFile(file, TurretText(*zqTurret))) return 0;
    return LayoutInto(layout, resTurret, resToolInv) ? 1 : 0;
}

VEXA_PRODUCT_API const char* VexaCallLog() { return LogText().c_str(); }
VEXA_PRODUCT_API void VexaClearLog() { ClearLog(); }
VEXA_PRODUCT_API int VexaSeenRecord(const char* kind, int index, unsigned char* out, int size) {
    return SeenRecord(kind, index, out, size);
}
