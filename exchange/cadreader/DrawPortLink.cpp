/*
 * Binds the DrawPort library's functions by name at run time, so callers must test Loaded before
 * using a pointer. The link is built once, on first use, and a failed load is remembered and not
 * tried again.
 */
#include "exchange/cadreader/DrawPortLink.h"

#include "platform/core/Module.h"

namespace cadreader {

std::string DrawPortLink::Reason() const {
    if (!Loaded()) return loadError;
    // Loaded does not ask for lastError, so it may be null even when the library is usable.
    return lastError ? lastError() : "";
}

DrawPortLink& DrawPort() {
    static DrawPortLink link = [] {
        DrawPortLink l;
        win::HMODULE m = win::LoadLibrary("DrawPort.dll");
        if (!m) {
            l.loadError = "the drawing library DrawPort cannot be loaded: " + plat::LastModuleError();
            return l;
        }
        l.importDxfDwg = plat::GetProc<drawport::ImportDxfDwgFn>(m, "ImportDxfDwg");
        l.getSplineList = plat::GetProc<drawport::GetSplineListFn>(m, "GetSplineList");
        l.setIsStoreSplineAlone = plat::GetProc<drawport::SetIsStoreSplineAloneFn>(m, "SetIsStoreSplineAlone");
        l.getLayerLineType = plat::GetProc<drawport::GetLayerLineTypeFn>(m, "GetLayerLineType");
        l.cadWriterA = plat::GetProc<drawport::CadWriterAFn>(m, "CadWriterA");
        l.lastError = plat::GetProc<drawport::DrawPortLastErrorFn>(m, "DrawPortLastError");
        if (!l.Loaded()) l.loadError = "the drawing library DrawPort lacks a function";
        return l;
    }();
    return link;
}

}  // namespace cadreader
