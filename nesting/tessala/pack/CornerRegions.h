// The jagged leftover beside the last strip or remainder block: cut out of
// the sheet's free area along a line through the vertex nearest the fill
// corner, it becomes leftover regions that are nested at once; what the
// nesting leaves of them is joined back to the free area.
//
// Works on the state of the sheet being nested: Engine().freeArea
// (clockwise, with a vertex at the sheet's far corner usableX x usableY).
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// direction 2 (columns along y, the band grows in x): the cut runs from the
// chosen vertex up to the sheet's top; direction 1 (rows along x): to the
// sheet's right side. corner: the fill corner, moved to the cut (x for 2,
// y for 1). The cut pieces go to *regions (kind 3, by descending area);
// *regions stays empty when nothing is cut.
void CutCornerRegions(int direction, PointNode* corner, const StockSheet* sheet, NestRegion** regions);

// The whole corner step: the cut, the nesting of its regions into nest, the
// join of what they leave free. The free area is put back as it was when
// there is nothing to cut or the regions take nothing; it may end empty.
// strictPriority: the regions keep the strict priority order (the sheet
// remainder's).
void NestCornerRegions(int direction, PointNode* corner, StockSheet* sheet, SheetNest* nest, int strictPriority);

}  // namespace tsl
