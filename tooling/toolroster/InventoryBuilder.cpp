/*
 * Converts checked catalogue tools to inventory tools, puts them at their sorted place and saves
 * one inventory per machine maker. Data runs from the maker's tool lists through
 * BuildToolFromCatalog to InsertToolSorted, where StopsAt finds the first existing tool that the
 * new one must precede. The inventory has to be in order already, because the search ends at the
 * first match and existing tools are not sorted again.
 */
#include "tooling/toolroster/InventoryBuilder.h"

#include <cmath>
#include <filesystem>

#include "platform/core/Paths.h"

namespace toolroster {
namespace {

constexpr float kTol = 0.0001f;

// Whether an existing tool of shape s, dimensions (x2, y2, z2), is where
// the new tool of shape t, dimensions (x, y, z), goes in front of.
bool StopsAt(int t, float x, float y, float z, const Tool& old) {
    const int s = old.shapeType;
    // A special tool ends the search for whatever shape comes in, so other shapes stay before the
    // specials and a new special goes in front of the first one.
    if (s == kSpecial) return true;
    if (t == kSpecial) return false;
    const int rankT = GroupRank(t), rankS = GroupRank(s);
    // A later group ends the search unless its rank is 9 or more. Within one shape the size
    // decides: among rounds of 5, 10 and 20, a new 10 stops at the old 10 and goes before it.
    if (rankS >= 0 && rankT >= 0 && rankS > rankT && rankS < 9) return true;
    if (s != t) return false;
    const float x2 = old.dimX, y2 = old.dimY, z2 = old.dimZ;
    switch (s) {
    case kRound:
    case kSquare:
        return x2 >= x;
    case kTriangle:
    case kCornerR:
    case kRoundedC:
        return x < x2 - kTol || (std::fabs(x - x2) < kTol && y < y2 - kTol) ||
               (std::fabs(x - x2) < kTol && std::fabs(y - y2) < kTol && z2 >= z);
    default:
        return x < x2 - kTol || (std::fabs(x - x2) < kTol && y2 >= y);
    }
}

// A file name of the maker: no separators, drives, "." or "..", nor the
// characters Windows refuses in names.
bool PlainMakerName(const std::string& name) {
    if (!plat::IsPlainFileName(name)) return false;
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

}  // namespace

bool BuildToolFromCatalog(const CatalogTool& from, Tool& out) {
    const int type = CTFConvert::ShapeType(from.shape);
    if (type == kShapeNone) return false;
    out.shapeType = type;
    out.size = from.size;
    out.dimX = from.dimX;
    out.dimY = from.dimY;
    out.dimZ = from.dimZ;
    int k = 0;
    for (float a : from.angles) {
        if (k == 6) break;
        // Catalogue angles are in degrees, inventory angles in radians: 90 becomes about 1.5708.
        // Angles after the sixth are dropped.
        out.angles[k++] = static_cast<float>(a / 180.0 * 3.141592653589793);
    }
    for (int i = k; i < 6; ++i) out.angles[i] = 0;
    // A round tool counts no angles, whatever the catalogue lists. Without angles a special tool
    // also gets 0, while other shapes get the single angle 0.
    if (type == kRound) out.angleCount = 0;
    else if (k == 0 && type != kSpecial) {
        out.angles[0] = 0;
        out.angleCount = 1;
    } else out.angleCount = k;
    int d = 0;
    for (float c : from.dieClearances) {
        if (d == 6) break;
        out.dieClearances[d++] = c;
    }
    for (int i = d; i < 6; ++i) out.dieClearances[i] = 0;
    out.dieCount = d;
    return true;
}

void InsertToolSorted(ToolInventory& inventory, int quantity, const Tool& tool, const ToolInfo* info) {
    if (quantity < 1) return;
    Tool old;
    int stop = 0;
    for (int p = 1; p <= inventory.Count(); ++p) {
        if (!inventory.ReadAt(p, &old)) continue;
        if (StopsAt(tool.shapeType, tool.dimX, tool.dimY, tool.dimZ, old)) {
            stop = p;
            break;
        }
    }
    // The place is searched once, as the copies are identical; inserting at the same position
    // pushes the earlier copies back, so they stay side by side.
    for (int i = 0; i < quantity; ++i) {
        if (stop) inventory.InsertTool(tool, stop, info);
        else inventory.AddTool(tool, info);
    }
}

void AddCheckedTools(const std::vector<CatalogTool>& tools, ToolInventory& inventory) {
    for (const CatalogTool& c : tools) {
        if (!c.checked) continue;
        Tool t;
        if (BuildToolFromCatalog(c, t)) InsertToolSorted(inventory, c.quantity, t, nullptr);
    }
}

void MergeMakerTools(const MacMfrData& maker, ToolInventory& inventory) {
    for (const auto& [name, tools] : maker.toolMfrs) AddCheckedTools(tools, inventory);
}

int BuildMakerInventory(const MacMfrData& maker, const std::string& path) {
    ToolInventory inventory;
    MergeMakerTools(maker, inventory);
    return inventory.Save(path);
}

InventoryRun WriteAllMakerInventories(const std::string& folder) {
    InventoryRun run;
    const std::filesystem::path dir = plat::MapPath(folder);
    for (const auto& [name, maker] : ToolCatalog::Instance().GetMakers()) {
        // The name becomes part of a path, so a maker named a/b must not reach the join below. A
        // skipped or failed maker does not stop the others.
        if (!PlainMakerName(name)) {
            run.messages.push_back("The machine maker \"" + plat::Printable(name) +
                                   "\" is not a file name; its inventory was not written.");
            continue;
        }
        const std::string path = (dir / (name + ".inv")).string();
        const int code = BuildMakerInventory(maker, path);
        if (code == kSaved) run.written.push_back(path);
        else
            run.messages.push_back("The inventory file " + path + " could not be written (" +
                                   std::to_string(code) + ").");
    }
    return run;
}

}  // namespace toolroster
