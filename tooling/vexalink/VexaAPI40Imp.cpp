// Loading the product's modules and calling its functions by name.
#include "tooling/vexalink/VexaAPI40Imp.h"

#include <filesystem>
#include <string>

#include "platform/core/Module.h"
#include "platform/win/Dialog.h"
#include "tooling/vexalink/detail/Holder.h"

namespace vexa {

namespace detail {

// The five current records are deleted only when loose, since one that a list holds is not the
// current pointer's to free. Deleting a null pointer does nothing, so the other members need no
// check.
Global_Object::~Global_Object() {
    delete sheet;
    delete settingPlan;
    delete macInfo;
    delete zqToolInv;
    delete resToolInv;
    delete zqTurret;
    delete resTurret;
    if (looseToolInfo) delete currentToolInfo;
    if (looseStation) delete currentStation;
    if (loosePunchInfo) delete currentPunchInfo;
    if (looseRepeatPart) delete currentRepeatPart;
    if (looseCmpPart) delete currentCmpPart;
}

// One holder per loaded copy of this library, freed when it is unloaded.
Global_Object& Holder() {
    // Built at the first call, so code that runs during static initialization can already use it.
    static Global_Object holder;
    return holder;
}

}  // namespace detail

namespace {

// The values index the name and message arrays below and match the order of the handle arrays in
// the methods, and SetResourceHandle takes them as plain integers. A change of order has to be
// made in all these places.
enum Which { kVexOperation = 0, kVexaCommon = 1, kVexaIntParameter = 2 };

// The files are looked up under .so names, while the messages below call the same modules .dll.
const char* const kFileNames[] = {"libVexOperation.so", "libVexaCommon.so", "libVexaIntParameter.so"};
const char* const kLoadFailed[] = {"Load VexOperation.dll failed!\n", "Load VexaCommon.dll failed!",
                                   "Load VexaIntParameter.dll failed!"};
// Shown when a function is wanted from a module that is not loaded; kLoadFailed is for the loading
// attempt in the constructor.
const char* const kCallFailed[] = {"Load VexOperation.dll failed!", "VexaCommon.dll Load error!",
                                   "Load VexaIntParameter.dll failed!"};
const char* const kModuleNames[] = {"VexOperation.dll", "VexaCommon.dll", "VexaIntParameter.dll"};

// The module VexaLink takes its own resources from (SetResourceHandle);
// the host's current resource module is never changed for it.
win::HMODULE g_resourceSource = nullptr;

// The bridge's messages, titled with the library's name as its application
// object titles them (the object has no main window to own them). Shown
// without the object, the bridge runs where the window layer is not loaded.
void Tell(const std::string& text) { win::MessageBox(nullptr, text.c_str(), "VexaLink", win::MB_OK); }

// The product's folder: "VexaAPI" beside this library, wherever the host
// loaded it from (never the current folder).
std::filesystem::path ProductFolder() {
    char self[4096];
    // A result of 0 means no path was found, and the empty path returned tells LoadProductModule
    // to give up. A library at /a/b/x.so gives /a/b/VexaAPI.
    if (win::GetModuleFileName(plat::ThisModule(), self, sizeof self) == 0) return {};
    return std::filesystem::path(self).parent_path() / "VexaAPI";
}

win::HMODULE LoadProductModule(Which which) {
    const std::filesystem::path folder = ProductFolder();
    if (folder.empty()) return nullptr;
    const std::filesystem::path file = folder / kFileNames[which];
    // With an error_code the file check reports a problem as false instead of throwing, so a
    // missing or unreachable file simply gives null.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    return win::LoadLibrary(file.string());
}

// The function `name` of a module, or null after telling the user why.
template <class F>
F Function(win::HMODULE module, Which which, const char* name) {
    // Both failures show a message and give null, which the callers turn into a result of 0. The
    // lookup is by name alone and cannot check the signature, so F has to match the module's
    // function exactly.
    if (!module) {
        Tell(kCallFailed[which]);
        return nullptr;
    }
    F f = plat::GetProc<F>(module, name);
    if (!f) Tell(std::string(kModuleNames[which]) + " has no function \"" + name + "\".");
    return f;
}

}  // namespace

VexaInterface::VexaInterface() = default;
VexaInterface::VexaInterface(const VexaInterface&) = default;
VexaInterface& VexaInterface::operator=(const VexaInterface&) = default;
VexaInterface::~VexaInterface() = default;

VexaAPI40Imp::VexaAPI40Imp() {
    win::HMODULE* handles[] = {&m_vexOperation, &m_vexaCommon, &m_vexaIntParameter};
    // A module that fails to load leaves a null handle and shows one message, and the loop goes
    // on, so the functions of the other modules stay usable.
    for (int i = 0; i < 3; ++i) {
        *handles[i] = LoadProductModule(static_cast<Which>(i));
        if (!*handles[i]) Tell(kLoadFailed[i]);
    }
}

VexaAPI40Imp::VexaAPI40Imp(const VexaAPI40Imp& other) : VexaInterface(other) { LoadAgain(other); }

VexaAPI40Imp& VexaAPI40Imp::operator=(const VexaAPI40Imp& other) {
    // Without this test a self-assignment would free and null the very handles LoadAgain is about
    // to read.
    if (this != &other) {
        // LoadAgain overwrites the handles without freeing them, so the old references have to go
        // first.
        FreeModules();
        LoadAgain(other);
    }
    return *this;
}

VexaAPI40Imp::~VexaAPI40Imp() { FreeModules(); }

// Each handle the other object holds is loaded once more for this one (the
// loader counts), so the two destructors free one reference each.
void VexaAPI40Imp::LoadAgain(const VexaAPI40Imp& other) {
    const win::HMODULE from[] = {other.m_vexOperation, other.m_vexaCommon, other.m_vexaIntParameter};
    win::HMODULE* to[] = {&m_vexOperation, &m_vexaCommon, &m_vexaIntParameter};
    for (int i = 0; i < 3; ++i) {
        *to[i] = nullptr;
        char path[4096];
        // Uses the path of the module already loaded, not the product folder. A null handle, an
        // unknown path or a failed load leaves null here, without a message.
        if (from[i] && win::GetModuleFileName(from[i], path, sizeof path) != 0) *to[i] = win::LoadLibrary(path);
    }
}

// Each handle is nulled once freed, so a second call does nothing.
void VexaAPI40Imp::FreeModules() {
    win::HMODULE* handles[] = {&m_vexOperation, &m_vexaCommon, &m_vexaIntParameter};
    for (win::HMODULE* h : handles) {
        if (!*h) continue;
        // Forgotten before the module may be unloaded, so that the variable does not name a module
        // that is gone.
        if (g_resourceSource == *h) g_resourceSource = nullptr;
        win::FreeLibrary(*h);
        *h = nullptr;
    }
}

// Takes 0, 1 or 2 as in Which. Another number, or a module that is not loaded, leaves the earlier
// choice in place.
void VexaAPI40Imp::SetResourceHandle(int which) {
    win::HMODULE h = nullptr;
    switch (which) {
        case kVexOperation: h = m_vexOperation; break;
        case kVexaCommon: h = m_vexaCommon; break;
        case kVexaIntParameter: h = m_vexaIntParameter; break;
        default: return;
    }
    if (h) g_resourceSource = h;
}

// A fixed answer that needs no module.
int VexaAPI40Imp::ZqCheckVK220Type() { return 1; }

int VexaAPI40Imp::ZqCheckVexa(const char* user, short version, short* productVersion) {
    // A 0 can come from the module or mean that the call was not made. In the second case Function
    // has already told the user, and productVersion is not written.
    auto f = Function<CheckVexaFn>(m_vexaCommon, kVexaCommon, "checkVexa");
    return f ? f(user, version, productVersion) : 0;
}

int VexaAPI40Imp::ZqGetVexaUnit() {
    auto f = Function<GetVexaUnitFn>(m_vexaCommon, kVexaCommon, "getVexaUnit");
    return f ? f() : 0;
}

// The one bufferSize is passed on for both text buffers. If the function cannot be called, neither
// buffer is written.
int VexaAPI40Imp::ZqGetToolNameFromTurret(const char* layout, int stationID, char* toolName, char* toolComment,
                                          int bufferSize) {
    auto f = Function<GetToolNameFromTurretFn>(m_vexaIntParameter, kVexaIntParameter, "GetToolNameFromTurret");
    return f ? f(layout, stationID, toolName, toolComment, bufferSize) : 0;
}

int VexaAPI40Imp::ZqVexaMacInfoDownward(const char* machineName, int mode) {
    auto f = Function<VexaMacInfoDownwardFn>(m_vexaIntParameter, kVexaIntParameter, "VexaMacInfoDownward");
    // The address of the holder's pointer is passed, so the module can set the pointer itself; the
    // upward call passes only its value.
    return f ? f(machineName, mode, &detail::Holder().macInfo) : 0;
}

int VexaAPI40Imp::ZqVexaMacInfoUpward() {
    auto f = Function<VexaMacInfoUpwardFn>(m_vexaIntParameter, kVexaIntParameter, "VexaMacInfoUpward");
    return f ? f(detail::Holder().macInfo) : 0;
}

int VexaAPI40Imp::ZqVexaToolInvDownward() {
    auto f = Function<VexToolInvFn>(m_vexaIntParameter, kVexaIntParameter, "VexToolInvDownward");
    detail::Global_Object& g = detail::Holder();
    // zqToolInv goes in by value and resToolInv by address, so only the latter pointer can be
    // replaced. The reading position is not touched here, so a walk of the result starts with
    // ResetResToolItrator.
    return f ? f(g.zqToolInv, &g.resToolInv) : 0;
}

int VexaAPI40Imp::ZqVexaToolInvUpward() {
    auto f = Function<VexToolInvFn>(m_vexaIntParameter, kVexaIntParameter, "VexToolInvUpward");
    detail::Global_Object& g = detail::Holder();
    return f ? f(g.zqToolInv, &g.resToolInv) : 0;
}

// The host's turret and inventory should be built before this call, as they are passed as they
// stand. The resulting turret and inventory pointers go by address and are read afterwards through
// the Res methods, beginning with a reset.
int VexaAPI40Imp::ZqVexaToolLayoutDownward(const char* layout) {
    auto f = Function<VexaToolLayoutDownwardFn>(m_vexaIntParameter, kVexaIntParameter, "VexaToolLayoutDownward");
    detail::Global_Object& g = detail::Holder();
    return f ? f(layout, g.zqTurret, g.zqToolInv, &g.resTurret, &g.resToolInv) : 0;
}

int VexaAPI40Imp::ZqVexaToolLayoutUpward(const char* layout) {
    auto f = Function<VexaToolLayoutUpwardFn>(m_vexaIntParameter, kVexaIntParameter, "VexaToolLayoutUpward");
    detail::Global_Object& g = detail::Holder();
    // The arguments match the downward call except for the last two, which are fixed here at 0 and
    // 1 and cannot be chosen by the caller.
    return f ? f(layout, g.zqTurret, g.zqToolInv, &g.resTurret, &g.resToolInv, 0, 1) : 0;
}

std::uint32_t VexaAPI40Imp::ZqVexaSettingPlan() {
    auto f = Function<SettingPlanFn>(m_vexOperation, kVexOperation, "SettingPlan");
    return f ? f(detail::Holder().settingPlan) : 0;
}

// The sizes and the thickness are written only by the module's function, so a caller that reads
// them after a failed lookup must have set them beforehand.
std::uint32_t VexaAPI40Imp::ZqGetPartFromVexa(const char* partName, const char* folderName, const char* machineName,
                                              const char* materialName, double* sizeX, double* sizeY,
                                              double* thickness) {
    auto f = Function<GetPartFromVexaFn>(m_vexOperation, kVexOperation, "GetPartFromVexa");
    return f ? f(partName, folderName, machineName, materialName, sizeX, sizeY, thickness) : 0;
}

int VexaAPI40Imp::ZqGetShtFromVexa(const char* sheetName, const char* outFile) {
    auto f = Function<GetShtFromVexaFn>(m_vexOperation, kVexOperation, "getShtFromVexa");
    return f ? f(sheetName, outFile) : 0;
}

// Works on the holder's sheet, the same one ZqCheckSheetInfo passes. Saving does not run that
// check here, so a caller that wants it calls it first.
std::uint32_t VexaAPI40Imp::ZqSaveSheetToVexa() {
    auto f = Function<SheetFn>(m_vexOperation, kVexOperation, "SaveSheetToVexa");
    return f ? f(detail::Holder().sheet) : 0;
}

std::uint32_t VexaAPI40Imp::ZqCheckSheetInfo() {
    auto f = Function<SheetFn>(m_vexOperation, kVexOperation, "CheckSheetInfo");
    return f ? f(detail::Holder().sheet) : 0;
}

}  // namespace vexa
