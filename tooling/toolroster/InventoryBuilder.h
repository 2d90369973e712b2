// Turning the checked catalogue tools into tools at their sorted place in an
// inventory: grouped by shape type in the group order, then by size.
#pragma once

#include <string>
#include <vector>

#include "tooling/toolroster/ToolCatalog.h"
#include "tooling/toolroster/ToolInventory.h"

namespace toolroster {

// False (out untouched) for a shape without a code.
bool BuildToolFromCatalog(const CatalogTool& from, Tool& out);
// quantity copies of tool, together, at the tool's sorted place.
void InsertToolSorted(ToolInventory& inventory, int quantity, const Tool& tool, const ToolInfo* info);
void AddCheckedTools(const std::vector<CatalogTool>& tools, ToolInventory& inventory);
// AddCheckedTools for each tool maker, in name order.
void MergeMakerTools(const MacMfrData& maker, ToolInventory& inventory);
// A new inventory of the maker's checked tools saved at path; Save's code.
int BuildMakerInventory(const MacMfrData& maker, const std::string& path);

struct InventoryRun {
    std::vector<std::string> written;   // the files saved
    std::vector<std::string> messages;  // one per maker skipped or file not written
};
// folder/<maker>.inv for every maker of the catalogue. A maker whose name is
// not a plain file name is skipped with a message.
InventoryRun WriteAllMakerInventories(const std::string& folder);

}  // namespace toolroster
