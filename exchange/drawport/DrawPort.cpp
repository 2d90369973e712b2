/*
 * Reads a DXF drawing into lists the caller owns, lists its layers and line types, and writes
 * geometry back as R12 DXF, through C functions that mostly answer 1 or 0. An import runs
 * ReadDrawingFile for the text and then ImportText for the lists. The error text, the spline
 * switch and the splines kept apart are shared by the whole process, so SetIsStoreSplineAlone has
 * to come before an import and GetSplineList after it.
 */
#include "exchange/drawport/DrawPort.h"

#include "exchange/drawport/DrawPortCore.h"
#include "platform/core/Paths.h"

#include <cstdio>
#include <fstream>
#include <strings.h>
#include <unistd.h>

namespace {

std::string g_lastError;
bool g_splinesAlone = false;
CPatternCollectionList g_splines;

// Returns 0 so that an export can store its reason and give up in a single return statement.
int Failed(std::string message) {
    g_lastError = std::move(message);
    return 0;
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && strncasecmp(s.data() + s.size() - tail.size(), tail.data(), tail.size()) == 0;
}

// The bound is written as a sum because s.size() - word.size() would wrap round when the word is
// the longer one.
bool Contains(std::string_view s, std::string_view word) {
    for (size_t i = 0; i + word.size() <= s.size(); ++i)
        if (strncasecmp(s.data() + i, word.data(), word.size()) == 0) return true;
    return false;
}

using drawport::kNoDwg;

}  // namespace


#define DRAWPORT_EXPORT __attribute__((visibility("default")))

extern "C" {

DRAWPORT_EXPORT int ImportDxfDwg(CPatternCollection* patterns, CDimCollection* dims, const char* path) {
    // Emptied ahead of every check, so after a failed import GetSplineList answers 0 instead of
    // offering the previous drawing's splines.
    g_splines.clear();
    if (!patterns) return Failed("no pattern collection given");
    patterns->Clear();
    if (dims) dims->GetList().clear();
    std::string text, error;
    if (!drawport::ReadDrawingFile(path, text, error)) return Failed(error);
    CPatternCollection splines;
    drawport::detail::ExplodeLimits limits;
    std::vector<std::string> warnings;
    if (!drawport::ImportText(text, *patterns, dims, g_splinesAlone ? &splines : nullptr, limits, error, &warnings)) {
        // Elements added before the failure are dropped, so the caller gets a whole drawing or
        // empty lists.
        patterns->Clear();
        if (dims) dims->GetList().clear();
        return Failed(error);
    }
    // The drawing is read; what was left out of it is said where the
    // calling program's user sees it, as CadReader says its own.
    for (const std::string& w : warnings) std::fprintf(stderr, "DrawPort: %s: warning: %s\n", path, w.c_str());
    // A drawing that yields no spline lines adds no entry, which is what makes GetSplineList
    // return 0 for it.
    if (g_splinesAlone && !splines.lines.empty()) g_splines.push_back(std::move(splines));
    g_lastError.clear();
    return 1;
}

DRAWPORT_EXPORT int GetSplineList(CPatternCollectionList** list) {
    // The address is the same after every import, but the next import empties the list, so
    // references to its entries end there.
    if (list) *list = &g_splines;
    return g_splines.empty() ? 0 : 1;
}

DRAWPORT_EXPORT void SetIsStoreSplineAlone(bool alone) { g_splinesAlone = alone; }

DRAWPORT_EXPORT int GetLayerLineType(LayerList* layers, LineTypeList* lineTypes, const char* path) {
    if (!layers || !lineTypes) return Failed("no layer or line-type list given");
    layers->GetList().clear();
    lineTypes->GetList().clear();
    std::string text, error;
    if (!drawport::ReadDrawingFile(path, text, error)) return Failed(error);
    if (!drawport::ReadTables(text, *layers, *lineTypes, error)) {
        layers->GetList().clear();
        lineTypes->GetList().clear();
        return Failed(error);
    }
    g_lastError.clear();
    return 1;
}

DRAWPORT_EXPORT int CadWriterA(CPatternCollection* patterns, CDimCollection* dims, const char* path, const char* version,
               const char*) {
    if (!patterns) return Failed("no pattern collection given");
    if (!path || !*path) return Failed("no output path given");
    std::string_view v = version ? version : "";
    // The version only decides refusals: "r12dwg" is refused here in either case, while null
    // counts as empty and gives R12 like other names.
    if (EndsWithNoCase(path, ".dwg") || Contains(v, "DWG")) return Failed(kNoDwg);
    if (Contains(v, "BIN")) return Failed("binary DXF is not supported");
    std::string text = drawport::detail::WriteR12(*patterns, dims);
    // Written beside the target and renamed, so a failed write never
    // leaves a cut drawing (nor spoils an older one).
    std::string target = plat::MapPath(path).string();
    // The process id keeps two processes writing the same target off each other's temporary file,
    // and staying in the target's folder lets rename replace it in one step.
    std::string temp = target + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return Failed(std::string("cannot write \"") + path + "\"");
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    // fclose stands before && so the file is closed even after a failed write, and an error
    // reported only at closing still counts.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return Failed(std::string("cannot write \"") + path + "\"");
    }
    g_lastError.clear();
    return 1;
}

DRAWPORT_EXPORT int ConvertDWGDXF(const char*, const char*) { return Failed(kNoDwg); }

// The pointer reaches into the shared string; copy the text before calling another export, which
// may replace it.
DRAWPORT_EXPORT const char* DrawPortLastError() { return g_lastError.c_str(); }

}  // extern "C"
