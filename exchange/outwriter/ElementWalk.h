// The element loop every writer shares: from a start element through
// `count` records of a geometry list (0: all of them), yielding lines, arcs
// and points; chain breaks and the end produce nothing.
#pragma once

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpTypes.h"

namespace outwriter {

// fn(kind) returns false to end the walk early. Any list with the geometry
// list's reading operations and element kinds will do (the float build of
// the export library walks its own).
template <class List, class Fn>
void WalkElements(List& list, int start, int count, Fn&& fn) {
    if (count == 0) count = list.GetCount();
    list.NextElement(start);
    for (;;) {
        const int kind = list.NextElement(0);
        if (kind == imp::GDONE) break;
        if (kind == imp::GARC || kind == imp::GLINE || kind == imp::GSINGLE_POINT) {
            if (!fn(kind)) return;
        }
        const int read = list.Seek(0) - 1;  // records read so far
        if (!(static_cast<unsigned>(read) < static_cast<unsigned>(count))) {
            // An isolated point read as the last record of the range is
            // handed out by the next call only: without it a drawing ending
            // with a point would lose that point.
            if (kind == imp::GSINGLE_ELEMENT && read == count && list.NextElement(0) == imp::GSINGLE_POINT)
                fn(imp::GSINGLE_POINT);
            break;
        }
    }
}

}  // namespace outwriter
