// The dump texts that the 3D and 2D attribute blocks share.
#include "lib/geometry/detail/AttributeDump.h"

#include "lib/geometry/DebugFile.h"

namespace geometry_detail {

// Writes the parts of an attribute dump that do not depend on dimension, all through DebugPrintf.
// The first function prints the identity, layer, width and style on one line; the second prints
// the coordinate system and the kind of placement. Codes index the name tables directly, so each
// is range-checked first and an unknown code prints no name.
void DumpAttributeHead(std::int32_t id, const AttributeBlock& attributes) {
    static const char* const kStyleNames[] = {"EMPTY        ", "SOLID        ", "DASHED       ",
                                              "PHANTOM      ", "CENTERLINE   ", "DOTTED       "};
    DebugPrintf(" Gbase => ID = %ld ", static_cast<long>(id));
    DebugPrintf(" Layer = %d ", static_cast<int>(attributes.layer));
    DebugPrintf(" Width = %e ", attributes.width);
    if (attributes.style >= 0 && attributes.style <= 5) DebugPrintf("%s", kStyleNames[attributes.style]);
    DebugPrintf("\n");
}

void DumpPlacementKind(int coordSystem, int kind) {
    static const char* const kSystemNames[] = {"RIGHT        ", "LEFT         ", "CARTESIAN    ", "CYLINDRICAL  ",
                                               "SPHERICAL    "};
    // These texts carry their own line ends, so a kind outside 0 to 3 also leaves the line open.
    static const char* const kKindLines[] = {"VOIDTRAN.      \n\n", "TRANSLATION:   \n\n", "ROTATION:      \n\n",
                                             "TRANSFORMATION:\n\n"};
    if (coordSystem >= 0 && coordSystem <= 4) DebugPrintf("%s", kSystemNames[coordSystem]);
    if (kind >= 0 && kind <= 3) DebugPrintf("%s", kKindLines[kind]);
}

}  // namespace geometry_detail
