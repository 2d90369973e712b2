// The outside drawing library, loaded by name on first use. Without it
// the DXF road fails as the library's own failure would (result 0).
#pragma once

#include <string>

#include "exchange/drawport/DrawPort.h"

namespace cadreader {

struct DrawPortLink {
    drawport::ImportDxfDwgFn importDxfDwg = nullptr;
    drawport::GetSplineListFn getSplineList = nullptr;
    drawport::SetIsStoreSplineAloneFn setIsStoreSplineAlone = nullptr;
    drawport::GetLayerLineTypeFn getLayerLineType = nullptr;
    drawport::CadWriterAFn cadWriterA = nullptr;
    drawport::DrawPortLastErrorFn lastError = nullptr;
    std::string loadError;  // why it is not there

    bool Loaded() const {
        return importDxfDwg && getSplineList && setIsStoreSplineAlone && getLayerLineType && cadWriterA;
    }
    // The library's reason for its last failure, or why it is missing.
    std::string Reason() const;
};

// The one link of the process (loaded once).
DrawPortLink& DrawPort();

}  // namespace cadreader
