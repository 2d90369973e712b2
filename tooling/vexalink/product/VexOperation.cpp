// Stand-in for the product's VexOperation module: setting plans, sheets
// and parts (README.md). 1 when done, 0 when refused.
#include <filesystem>
#include <sstream>

#include "platform/core/Paths.h"
#include "tooling/vexalink/product/Store.h"

using namespace vexa;
using namespace vexa::product;

namespace {
void KeepSheet(const SheetInfo* sheet) {
    if (!sheet) return;
    KeepAll("SPmPncInfo5", &sheet->punchInfos);
    KeepAll("RepeatPartInfo", &sheet->repeatParts);
    KeepAll("CmpPartInfo", &sheet->cmpParts);
}
bool Same(const char* want, const std::string& have) { return !want || !*want || have == want; }
}  // namespace

// A plan can be made for a machine the product knows.
VEXA_PRODUCT_API std::uint32_t SettingPlan(SettingPlanData* plan) {
    Log("SettingPlan " + Arg(plan));
    if (!plan) return 0;
    const auto file = StoreFile("machines", plan->machineName, ".mac");
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec) ? 1 : 0;
}

// A sheet is complete when it has a name the store can take, a machine and
// a material, and its lists hold records.
VEXA_PRODUCT_API std::uint32_t CheckSheetInfo(SheetInfo* sheet) {
    Log("CheckSheetInfo " + Arg(sheet));
    KeepSheet(sheet);
    if (!sheet || StoreFile("sheets", sheet->sheetName, ".sht").empty()) return 0;
    if (!sheet->machineName || !*sheet->machineName || !sheet->materialName || !*sheet->materialName) return 0;
    bool nulls = false;
    sheet->punchInfos.ForEach([&](const SPmPncInfo5* p) { nulls = nulls || !p; });
    sheet->repeatParts.ForEach([&](const RepeatPartInfo* p) { nulls = nulls || !p; });
    sheet->cmpParts.ForEach([&](const CmpPartInfo* p) { nulls = nulls || !p; });
    return nulls ? 0 : 1;
}

VEXA_PRODUCT_API std::uint32_t SaveSheetToVexa(SheetInfo* sheet) {
    Log("SaveSheetToVexa " + Arg(sheet));
    KeepSheet(sheet);
    if (!sheet) return 0;
    const auto file = StoreFile("sheets", sheet->sheetName, ".sht");
    return !file.empty() && WriteFile(file, SheetText(*sheet)) ? 1 : 0;
}

// A stored sheet's text copied to a file of the caller's.
VEXA_PRODUCT_API int getShtFromVexa(const char* sheetName, const char* outFile) {
    Log("getShtFromVexa " + Arg(sheetName) + " " + Arg(outFile));
    const auto file = StoreFile("sheets", sheetName, ".sht");
    if (file.empty() || !outFile || !*outFile) return 0;
    const auto text = ReadFile(file);
    return text && WriteFile(plat::MapPath(outFile), *text) ? 1 : 0;
}

// A single part of a stored sheet, found by name among the sheets of the
// folder, machine and material given (an empty or null filter takes any).
VEXA_PRODUCT_API std::uint32_t GetPartFromVexa(const char* partName, const char* folderName, const char* machineName,
                                               const char* materialName, double* sizeX, double* sizeY,
                                               double* thickness) {
    Log("GetPartFromVexa " + Arg(partName) + " " + Arg(folderName) + " " + Arg(machineName) + " " +
        Arg(materialName) + " " + ArgNumber(sizeX) + " " + ArgNumber(sizeY) + " " + ArgNumber(thickness));
    if (!partName || !*partName) return 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(StoreFolder() / "sheets", ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto text = ReadFile(it->path());
        if (!text) continue;
        std::istringstream in(*text);
        std::string line, folder, machine, material;
        double t = 0;
        while (std::getline(in, line)) {
            const std::size_t sp = line.find(' ');
            const std::string key = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
            if (key == "folderName") folder = rest;
            else if (key == "machineName") machine = rest;
            else if (key == "materialName") material = rest;
            else if (key == "materialThickness") t = std::strtod(rest.c_str(), nullptr);
            else if (key == "cmpPart") {
                std::istringstream v(rest);
                double x = 0, y = 0;
                int n = 0;
                std::string name;
                v >> x >> y >> n;
                std::getline(v >> std::ws, name);
                if (name != partName || !Same(folderName, folder) || !Same(machineName, machine) ||
                    !Same(materialName, material))
                    continue;
                if (sizeX) *sizeX = x;
                if (sizeY) *sizeY = y;
                if (thickness) *thickness = t;
                return 1;
            }
        }
    }
    return 0;
}

VEXA_PRODUCT_API const char* VexaCallLog() { return LogText().c_str(); }
VEXA_PRODUCT_API void VexaClearLog() { ClearLog(); }
VEXA_PRODUCT_API int VexaSeenRecord(const char* kind, int index, unsigned char* out, int size) {
    return SeenRecord(kind, index, out, size);
}
