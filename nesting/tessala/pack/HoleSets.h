// Repeated layouts over hole sets: a layout (or a sheet result) repeated on
// several sheets gets real hole contents per copy. The contents of one
// copy are inserted, the sets it used are noted, and the copy receives as
// many further repeats as those sets can still supply, so that sheets with
// equal contents stay grouped. Hole sets of a part type's hole are its
// `groups` (entries with the copies available in `count`); on the sheet
// side they are the hole's `nests` with their repeat counts. An entry's
// order number is its `itemNo`.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// While on, the sets used by the copy being made are noted for sharing.
int32_t& LayoutSharing();
int32_t& SheetSharing();
void ResetHoleSetUses();

void ExpandLayoutHoleSets(NestLayout* layout);
void AttachHoleSet(PartEntry* members, int32_t holeId, int32_t hostLevel, const NestPlacement* hostPlacements,
                   const PolyVertex* pivot);
void GiveLayoutRepeatsToCopy(NestLayout* layout, NestLayout* copy);
// After the layouts: the parts of hole sets no copy of their part took
// go back to their part types' quantities left.
void GiveBackUnusedHoleSets();
void GiveSheetRepeatsToCopy(SheetNest* nest, SheetNest* copy);
void NoteLayoutSetUse(PartEntryGroup* set);
void NoteSheetSetUse(SheetNest* set);
// Uses noted for a set (0: none).
int32_t FindLayoutSetUse(const PartEntryGroup* set);
int32_t FindSheetSetUse(const SheetNest* set);
void ClearLayoutSetUses();
void ClearSheetSetUses();
// 1 when some entry's part type has a hole with a set that has copies left.
int HasHoleSetWithCopies(const PartEntry* entries);
PartEntryGroup* FindHoleSetWithCopies(PartEntryGroup* sets);
BoxNode* PushEdgeRef(BoxNode** list, BoxNode* node);

}  // namespace tsl
