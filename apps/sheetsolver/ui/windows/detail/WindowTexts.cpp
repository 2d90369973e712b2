/*
 * Holds the English texts of the work windows in a table that a static registrar hands to the
 * platform's string tables before the program asks for them. Callers pass an id to Text, which
 * looks it up through the resource strings rather than searching the table here. The file also
 * keeps one process-wide background colour pointer, set and read through a pair of accessors.
 */
#include "apps/sheetsolver/ui/windows/detail/WindowTexts.h"

#include "lib/window/ResString.h"
#include "platform/core/Resources.h"

namespace windows_detail {

namespace {

// Text passes no arguments along, so the %s in 2046 is left for the caller to fill.
const plat::StringEntry kStrings[] = {
    {1800, "Draw a box around the area to enlarge!"},
    {1801, "Draw a box to shrink the view!"},
    {2006, "Select an axis to rotate about and drag it into its new position!"},
    {2008, "Displaying part. Use the Esc key to interrupt display."},
    {2011, "Select a geometry to delete!"},
    {2012, "Select a geometry to inquire!"},
    {2014, "Draw panning direction!"},
    {2032, "Select a line on the base flange that is on the OUTER side of the material!"},
    {2033, "Select a line on the base flange that is on the INNER side of the material!"},
    {2036, "Main Graphics Window"},
    {2043, "Building model for Hidden Lines Removal. Use the Esc key to Abort the operation."},
    {2045, "Main Flat Window"},
    {2046, "Plianta :: %s"},
    {2047, "Draw a box around the area to include!"},
    {2054, "Errors Window"},
    {2055, "Work Window"},
    {2063, "Select a geometry from the bend to be processed!"},
    {2066, "Select a thickness line from the sharp corner to arc!"},
    {2067, "Select a line along the sharp corner you wish to arc!"},
    {2068, "Select a line on the flange that is on the OUTER side of the material!"},
    {2069, "Select a line that is parallel to the first selected line!"},
    {2084, "Modifying part. Please wait!"},
    {2108, "Draw a box around the region to include!"},
    {2109,
     "The current version of Plianta cannot support the creation of more than 3 Work Windows!\nPlease use one of "
     "the existing windows for the requested operation."},
    {2144, "Printing part. Please wait..."},
    {2145, "Do you want to delete all the dimensions for the active window?"},
    {2146, "Select a dimension to delete!"},
    {2179, "One or more bends are currently Dudevued.\n Please Fold All Bends and than Undo Flanges!"},
    {2185, "Select a type and an ID to inquire!"},
};
// Built during static initialisation, whose order across source files is not fixed, so another
// file's static initialiser must not rely on these texts.
const plat::StringTableRegistrar kRegistrar("", kStrings);

Color* g_background = nullptr;

}  // namespace

std::string Text(std::uint32_t id) {
    (void)kRegistrar;
    // The temporary ResString dies with this statement; returning a std::string gives the caller
    // its own copy.
    return ResString(id, 260).Text();
}

Color* FrameBackground() { return g_background; }
// Only the pointer is kept and the previous colour is not deleted, so the caller keeps ownership
// and the colour must outlive its use here.
void SetFrameBackground(Color* colour) { g_background = colour; }

}  // namespace windows_detail
