/*
 * Holds the importer's message texts and hands them out by id. The table is registered during
 * static initialisation, before ImportText can find its entries, and lookups then go through the
 * platform's string resources rather than to the array directly. ImportStringsLinked exists so
 * that a reference to it brings this object file, and with it the registration, into the program.
 */
#include "apps/import/core/ImportStrings.h"

#include <algorithm>

#include "platform/core/Resources.h"

namespace importer {
namespace {

// ImportFields::Apply reports bad fields by the literal numbers 1831, 1832 and 1865, so the ids of
// those three messages must not change on their own. Entries with %ld, %s or %d are format
// strings: ImportText returns them unfilled, and the arguments a caller supplies must match in
// type and order.
const plat::StringEntry kStrings[] = {
    {kStrVorda, "Vorda"},
    {kStrProduct, "VORDA Importer"},
    {kStrWarning, "Warning"},
    {kStrLayers, "Layers"},
    {kStrInquire, "Inquire"},
    {kStrZoomWindow, "Zoom Window"},
    {1700, "A - Display All Items"},
    {1701, "G - Geometries"},
    {1702, "D - Dimensions"},
    {1703, "N - Text Notes"},
    {1704, "S - Don't Save Layer"},
    {1705, "A"},
    {1706, "G"},
    {1707, "D"},
    {1708, "N"},
    {1709, "S"},
    {kStrZoomIn, "Draw a box around the area to enlarge"},
    {kStrZoomOut, "Draw a box to shrink the view"},
    {kStrSaving, "Saving part. Please wait..."},
    {kStrCentering, "Centering part. Please wait..."},
    {kStrPrinting, "Sending data to printer. Please wait!"},
    {kStrChecking, "Checking File Consistency"},
    {kStrProcessing, "Processing Entities"},
    {kStrProcessedEntity, "Processed Entity %ld of type %s"},
    {kStrInvalidName, "Invalid file name. Please recheck."},
    {kStrSelectDelete, "Select an entity to delete"},
    {kStrSelectInquire, "Select an entity to inquire"},
    {kStrNoUndo, "No entity was modified. Cannot UNDO"},
    {kStrPan, "Draw panning direction"},
    {kStrDisplaying, "Displaying part. Use the Esc key to interrupt display."},
    {kStrNoBlocks, "No blocks found within the Imported File"},
    {kStrSelectBlock, "Select a Block name for deletion"},
    {kStrInitSelection, "Initializing Selection. Please wait!"},
    {kStrNoData, "No relevant data was found within the Imported File"},
    {kStrBadAngle, "Invalid input in Angle Tolerance field."},
    {kStrBadCoord, "Invalid input in Coordinate Tolerance field."},
    {kStrBuilding, "Building initial display. Please wait!"},
    {kStrDisplayCancelled, "Graphic display was canceled according to your request!"},
    {kStrMaybeMm, "File units may be in millimeter"},
    {kStrMaybeInch, "File units may be in inch"},
    {kStrIgesInch, "IGES file units are in inch. Set units accordingly."},
    {kStrIgesMm, "IGES file units are in millimeter. Set units accordingly."},
    {kStr3dPatterns, "Imported file contains 3-D patterns. You may need to delete the 3-D patterns."},
    {kStrNoFont, "Cannot find the file font.txt. Check the FONTPATH in your WIN.INI. Text will not be displayed!"},
    {kStrLoadedInch, "Loaded file units are in inch"},
    {kStrBadBulge, "Invalid input in Bulge Factor field."},
    {kStrWrongFormat, "Loaded file is in wrong format. File cannot be loaded!"},
    {kStrError, "Error"},
    {kStrRemoving, "Removing duplicates. Please wait..."},
    {kStrRemoved, "Successfully removed %d duplicate geometries!!"},
    {kStrRemoveFailed, "Failed to remove duplicate geometries. Try to modify value for Coordinate Tolerance!"},
    {kStrNoDuplicates, "No duplicate geometries were found."},
};
// Constructing this object does the registering, so it must stay although nothing refers to it by
// name.
const plat::StringTableRegistrar kStringRegistrar("", kStrings);

}  // namespace

std::string ImportText(int id) {
    // Zero and negative ids stop here, since the cast below would turn -1 into 4294967295.
    if (id <= 0) return {};
    const char* found = plat::FindStringAnywhere(static_cast<std::uint32_t>(id));
    // A std::string must not be built from a null pointer, so an unknown id returns early.
    if (!found) return {};
    // The cut is made on this copy, so the registered text keeps its full length. The 260th place
    // of the buffer belongs to the terminating zero.
    std::string text = found;
    // A string resource comes back cut to the 260-character buffer.
    if (text.size() > 259) text.resize(259);
    return text;
}

// The value means nothing; what counts is the reference, without which a linker may leave this
// object file out of a static library.
int ImportStringsLinked() { return 1; }

}  // namespace importer
