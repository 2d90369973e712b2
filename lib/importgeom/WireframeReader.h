// Reading the wireframe text file (.imp) into a geometry list. Records are
// an integer kind and six (lines 1, 3, 4, 5: start and displacement) or
// eleven numbers (arcs 2, 6, 7, 8: centre, normal, start vector, radius,
// sweep), separated by any white space, LF or CRLF line ends.
//
// Two loading rules:
// - Importer: chains kept. 3/6 open a chain, 4/7 continue it, 5/8 close it,
//   1/2 stand alone, except that a 2 inside an open chain continues it (a
//   full circle is written as two half arcs, the second of kind 2). A gap
//   above the coordinate tolerance inside a chain ends the chain and starts
//   a new one. Only the kind's low 16 bits count.
// - Exporter: every element on its own; the whole integer is the kind.
// A word that is not a number, a short record or an unknown kind is the
// wrong-format error, with the record's number; nothing of the file stays.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/importgeom/GeomList.h"

namespace imp {

enum class WireframeRule { Importer, Exporter };

struct WireframeLoad {
    long records = 0;      // records read
    long failedRecord = 0; // 1-based number of the bad record (0: none)
    bool stopped = false;  // the progress callback asked to stop
    std::string error;     // empty on success
};

// Called after every record with the count and "Line" or "Arc"; false stops
// the load (the list is then emptied).
using WireframeProgress = std::function<bool(long count, const char* kind)>;

// Fills an empty list (elements get width 0, S 1, L 1). Returns true on
// success; on failure the list is left empty and the result says why.
bool LoadWireframeText(std::string_view text, GeomList& list, WireframeRule rule, WireframeLoad* result = nullptr,
                       const WireframeProgress& progress = {});
bool LoadWireframeFile(const std::string& path, GeomList& list, WireframeRule rule, WireframeLoad* result = nullptr,
                       const WireframeProgress& progress = {});

// The user texts of the two rules' format errors.
const char* WireframeFormatMessage(WireframeRule rule);

}  // namespace imp
