/*
 * Forwards plain functions to one GMT and one SPO generator that live as long as the process. The
 * first call loads PunchGen from the folder of this library and creates both objects; later calls
 * reuse them, so settings, tools and contour build up across calls. If loading fails, the
 * functions still work as calls: those returning int give 0, the setters do nothing, and
 * punchGenGetLastErrorMsg says that PunchGen is not installed. The unit function is the exception
 * to plain forwarding, as it picks the generator by the text it is given.
 */
#include "tooling/sporelay/SpoRelay.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Module.h"
#include "tooling/punchgen/PunchGen.h"

namespace {

// Returned whenever there is no GMT generator, whichever step of the loading failed.
constexpr const char* kNotInstalled = "PunchGen is not installed (libPunchGen.so beside libSpoRelay.so).";

// The two generators, made from PunchGen at the first call.
struct Generators {
    win::HMODULE module = nullptr;
    std::unique_ptr<punchgen::CGmtGenerator> gmt;
    std::unique_ptr<punchgen::CSpoGenerator> spo;

    // Each early return leaves both pointers null, which is the state the functions below test
    // for.
    Generators() {
        char self[4096];
        if (win::GetModuleFileName(plat::ThisModule(), self, sizeof self) == 0) return;
        // Built from this library's own location, so neither the working folder nor the search
        // path decides which PunchGen is loaded.
        const std::string path = (std::filesystem::path(self).parent_path() / "libPunchGen.so").string();
        std::error_code ec;
        // The error_code overload does not throw; a check that fails counts as a missing file.
        if (!std::filesystem::exists(path, ec)) return;
        module = win::LoadLibrary(path);
        if (!module) return;
        auto newGmt = plat::GetProc<PunchGenNewGmtFn>(module, "PunchGenNewGmt");
        auto newSpo = plat::GetProc<PunchGenNewSpoFn>(module, "PunchGenNewSpo");
        // Both factories are looked up before either is called, so a library with only one of them
        // yields no generator at all.
        if (!newGmt || !newSpo) return;
        gmt.reset(newGmt());
        spo.reset(newSpo());
    }
    // The module stays loaded: the objects' code lives in it until the
    // process ends.
};

// The static is built once, at the first call. A failed load is therefore not tried again:
// installing PunchGen takes effect only after the process is restarted.
Generators& G() {
    static Generators g;
    return g;
}
punchgen::CGmtGenerator* Gmt() { return G().gmt.get(); }
punchgen::CSpoGenerator* Spo() { return G().spo.get(); }

}  // namespace

int punchGenInit(int mode) { return Gmt() ? Gmt()->Init(mode) : 0; }
void punchGenSetSheetSize(double x, double y) {
    if (Gmt()) Gmt()->SetSheetSize(x, y);
}
void punchGenSetThickness(double t) {
    if (Gmt()) Gmt()->SetThickness(t);
}
void punchGenSetClamps(double* clamps) {
    if (Gmt()) Gmt()->SetClamps(clamps);
}
void punchGenSetDate(const char* text) {
    if (Gmt()) Gmt()->SetDate(text);
}
void punchGenSetComment(const char* text) {
    if (Gmt()) Gmt()->SetComment(text);
}
void punchGenSetProgrammer(const char* text) {
    if (Gmt()) Gmt()->SetProgrammer(text);
}
void punchGenSetPartNumber(const char* text) {
    if (Gmt()) Gmt()->SetPartNumber(text);
}
void punchGenSetMaterial(const char* text) {
    if (Gmt()) Gmt()->SetMaterial(text);
}
int punchGenAddUsedTool(const char* name, int station, double a, double b, double c, double d, double e,
                        const char* shape, const char* die, char kind) {
    return Gmt() ? Gmt()->AddUsedTool(name, station, a, b, c, d, e, shape, die, kind) : 0;
}
int punchGenCreateGmt(const char* path, const char* program) { return Gmt() ? Gmt()->CreateGmt(path, program) : 0; }
int punchGenSetLaserParDir(const char* dir) { return Gmt() ? Gmt()->SetLaserParDir(dir) : 0; }
int punchGenSetPunchParDir(const char* dir) { return Gmt() ? Gmt()->SetPunchParDir(dir) : 0; }
int punchGenSetSptDir(const char* dir) { return Gmt() ? Gmt()->SetSptDir(dir) : 0; }
int punchGenSetGmtDir(const char* dir) { return Gmt() ? Gmt()->SetGmtDir(dir) : 0; }
int punchGenSetLmtDir(const char* dir) { return Gmt() ? Gmt()->SetLmtDir(dir) : 0; }

namespace {
// Shared by the five folder getters, which differ only in the member pointer they pass. Without a
// generator the buffer becomes an empty string, so a caller that ignores the 0 still reads
// terminated text.
int Get(int (punchgen::CGmtGenerator::*get)(char*), char* out) {
    if (Gmt()) return (Gmt()->*get)(out);
    if (out) *out = '\0';
    return 0;
}
}  // namespace

int punchGenGetLaserParDir(char* out) { return Get(&punchgen::CGmtGenerator::GetLaserParDir, out); }
int punchGenGetPunchParDir(char* out) { return Get(&punchgen::CGmtGenerator::GetPunchParDir, out); }
int punchGenGetSptDir(char* out) { return Get(&punchgen::CGmtGenerator::GetSptDir, out); }
int punchGenGetGmtDir(char* out) { return Get(&punchgen::CGmtGenerator::GetGmtDir, out); }
int punchGenGetLmtDir(char* out) { return Get(&punchgen::CGmtGenerator::GetLmtDir, out); }
int punchGenPutWorkDirsIntoRegistry() { return Gmt() ? Gmt()->PutWorkDirsIntoRegistry() : 0; }
CString punchGenGetLastErrorMsg() { return Gmt() ? CString(Gmt()->GetLastErrorMsg()) : CString(kNotInstalled); }
int punchGenGetSptFileName(const char* part, char* out) {
    if (Gmt()) return Gmt()->GetSptFileName(part, out);
    // Same rule as in Get: the buffer is terminated even when there is no generator.
    if (out) *out = '\0';
    return 0;
}
int punchGenCount() { return Spo() ? Spo()->Count() : 0; }
void punchGenDeleteContents() {
    if (Spo()) Spo()->DeleteContents();
}
int punchGenAddLine(double x1, double y1, double x2, double y2) { return Spo() ? Spo()->AddLine(x1, y1, x2, y2) : 0; }
int punchGenAddArc(double x1, double y1, double x2, double y2, double cx, double cy, double dir) {
    return Spo() ? Spo()->AddArc(x1, y1, x2, y2, cx, cy, dir) : 0;
}
int punchGenAddCircle(double cx, double cy, double r) { return Spo() ? Spo()->AddCircle(cx, cy, r) : 0; }
int punchGenCreateSpo(const char* path, const char* part) { return Spo() ? Spo()->CreateSpo(path, part) : 0; }
// Gives empty text when PunchGen is missing; the "not installed" message comes only from
// punchGenGetLastErrorMsg.
CString punchGenSptGetLastErrorMsg() { return Spo() ? CString(Spo()->GetLastErrorMsg()) : CString(); }

// A text containing SENGL or SMETR sets only the SPO unit, to ENGL or METR, and is not passed to
// the GMT generator. Other text, null included, goes unchanged to the GMT generator and leaves the
// SPO unit alone. Setting both units therefore takes two calls.
void punchGenSetUnit(const char* unit) {
    const std::string text = unit ? unit : "";
    // Matches anywhere in the text, and SENGL is tested first, so it wins if both occur.
    if (text.find("SENGL") != std::string::npos) {
        if (Spo()) Spo()->SetUnitText("ENGL");
    } else if (text.find("SMETR") != std::string::npos) {
        if (Spo()) Spo()->SetUnitText("METR");
    } else if (Gmt()) {
        Gmt()->SetUnit(unit);
    }
}
