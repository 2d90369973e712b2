// The reading and writing behind the exports, callable without loading the
// library (tests and the fuzz target link the static core).
#pragma once

#include "exchange/drawport/DrawPort.h"
#include "exchange/drawport/detail/Exploder.h"
#include "exchange/drawport/detail/R12Writer.h"

#include <string>
#include <string_view>
#include <vector>

namespace drawport {

extern const char kNoDwg[];

// The file's text; refuses DWG, binary DXF and files over 2 GiB.
bool ReadDrawingFile(const char* path, std::string& text, std::string& error);
// The model space into the lists (splines into `splines` when given). What
// was left out of a drawing that is still read (an entity holding a decimal
// comma) goes to `warnings` when given, one text each.
bool ImportText(std::string_view text, CPatternCollection& patterns, CDimCollection* dims, CPatternCollection* splines,
                const detail::ExplodeLimits& limits, std::string& error,
                std::vector<std::string>* warnings = nullptr);
bool ReadTables(std::string_view text, LayerList& layers, LineTypeList& lineTypes, std::string& error);

}  // namespace drawport
