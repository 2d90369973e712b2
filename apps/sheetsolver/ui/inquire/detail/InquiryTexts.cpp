/*
 * Registers a table of numbered message texts while static objects are initialised, and looks a
 * text up by its id at run time. The lookup goes through ResString and not straight to the table,
 * so it depends on the registration having happened first. Entries with a %s come back as formats,
 * because the lookup takes no argument to put there; the caller fills them in.
 */
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"

#include "lib/window/ResString.h"
#include "platform/core/Resources.h"

namespace inquire_detail {

namespace {

// Some ids double as result codes: the tests expect 2088 from BuildLine and 2086 from BuildArc
// when the fields make no geometry. Renumbering an entry therefore means changing those results
// too.
const plat::StringEntry kStrings[] = {
    {2065, "Modify coordinates or select a point to become %s !"},
    {2086, "Modified Arc data found inconsistent. Operation Canceled!"},
    {2087, "Geometry had not been modified. Operation Canceled!"},
    {2088, "Modified Line data found inconsistent. Operation Canceled!"},
    {2100, "Assign value or select a point for arc's Normal Vector computation!"},
    {2101, "Assign value or select a line whose vector will become arc's Normal Vector!"},
    {2102, "Select from the data window, modify coordinates or select a point to become %s !"},
    {2103, "Select from the data window, assign a value or select a point for arc's Normal Vector computation!"},
    {2104, "Select from the data window, assign value or select a line whose vector will become arc's Normal Vector!"},
    {2136, "Select first dimension point!"},
    {2137, "Select second dimension point!"},
    {2138, "Select a line that matches the desired direction!"},
    {2139, "Drag the new dimension into its final position!"},
    {2140, "Definition of a new dimension should be done inside the same single window! Operation canceled."},
    {2141,
     "In order to compute dimensions, the selected geometry needs to be associated with a flange or a bend\n (to go "
     "trough the DUDEVU process) !"},
    {2142,
     "Failed to generate a dimension.\n Perhaps some of the involved geometries are not associated with a flange or "
     "a bend.\n  Operation canceled!"},
    {2143, "Plianta :: %s (Flat Pattern)"},
    {2147, "Selected direction should not be perpendicular to the plane defined by the two previously selected points!"},
    {2148, "Selected geometry need to be associated with a bend!"},
    {2149, "Select a bend or a geometry from the first flange!"},
    {2150, "Select a geometry from the second flange!"},
    {2151, "Select dimension text location!"},
    {2152, "Select a bend to dimension!"},
    {2159, "Plianta :: %s (CAD/CAM Display)"},
    {2165, "You need to select two different points for a linear dimension!"},
    {2166, "You need to select geometries from two different flanges or bends for an angular dimension!"},
    {2184, "No geometry corresponding to the given ID was found.\n Please select a different type or ID!"},
    {2192, "Fill in the text for note!"},
    {2193, "Select a point to mark the bottom left position for the note!"},
};
// Stands below the table because static objects of one file are initialised from top to bottom.
const plat::StringTableRegistrar kRegistrar("", kStrings);

}  // namespace

// Naming kRegistrar does nothing at run time; it marks an object as used that no other code
// mentions. A caller of this function also makes the linker take this file from a static library,
// and the registration comes with it.
std::string Text(std::uint32_t id, int max) {
    (void)kRegistrar;
    return ResString(id, max).Text();
}

}  // namespace inquire_detail
