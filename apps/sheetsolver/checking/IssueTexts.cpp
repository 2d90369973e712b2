// The message blocks of the automatic unfold's issues: the title (its
// leading digit counts the description lines that follow at the next ids,
// %s takes the severity and %d the code) and the description lines.
#include "apps/sheetsolver/checking/IssueTexts.h"

#include "platform/core/Resources.h"

namespace {

// A message is found by its number, so a line's place in a block is fixed by its id and not by its
// position in the array. Block 2500 starts with 2 and so takes its description from 2501 and 2502;
// block 2530 starts with 1 and takes only 2531. To add a description line, use the next id and
// raise the leading digit with it, or the new line is not counted. Keep %s before %d in a title:
// the arguments are filled in by position, and swapping them would read the severity as a number.
const plat::StringEntry kIssueTexts[] = {
    {2500, "2%s Error %d: Duplicated Geometry"},
    {2501, "Two geometries lie on top of each other at the highlighted vertex."},
    {2502, "Delete the duplicate to go on."},
    {2510, "2%s Error %d: Wrong Curve"},
    {2511, "A curve joins the two faces of the sheet where a thickness line belongs."},
    {2512, "Delete it or replace it by a line."},
    {2520, "Wrong Thickness"},
    {2521, "The two base geometries are not one thickness apart."},
    {2530, "1%s Error %d: Wrong Vertex"},
    {2531, "The geometries at the highlighted vertex do not meet as a sheet corner."},
    {2540, "2%s Error %d: Disconnected Vertex"},
    {2541, "Only one face of the sheet has geometry at the highlighted vertex."},
    {2542, "Connect or add the missing geometry."},
    {2550, "2%s Error %d: Disconnected Vertex"},
    {2551, "The outer face continues but the inner face does not."},
    {2552, "Connect the open ends to go on."},
    {2560, "2%s Error %d: Disconnected Vertex"},
    {2561, "The inner face continues but the outer face does not."},
    {2562, "Connect the open ends to go on."},
    {2570, "1%s Error %d: Wrong Geometries"},
    {2571, "The highlighted geometry already belongs to another face or lies inside a polyline."},
    {2580, "1%s Error %d: Wrong Geometries"},
    {2581, "The geometries at the vertex cannot be told apart by their faces."},
    {2590, "2%s Error %d: Dangling Geometry"},
    {2591, "The highlighted geometry belongs to no flange or bend."},
    {2592, "Delete it or ignore it."},
    {2601, "Highlighted curves do not match curves of its potential bends!"},
    {2610, "1%s Error %d: Wrong Flange Geometries"},
    {2611, "The edge of the flange does not run along the sheet at this vertex."},
    {2620, "2%s Error %d: Software Error"},
    {2621, "The check tables hold no decision for this situation."},
    {2622, "A geometry is missing or extra there: mend the wireframe and start again."},
    {2630, "1%s Error %d: Wrong Intersection with Flange"},
    {2631, "A geometry crosses the face of the flange being built."},
    {2640, "1%s Error %d: Wrong Bend Connection"},
    {2641, "The bend does not meet the flange along a tangent line."},
    {2650, "1%s Error %d: Wrong Geometry"},
    {2651, "The highlighted geometry does not fit the part."},
    {2660, "2%s Error %d: Sharp Corner"},
    {2661, "The faces meet in a sharp corner without a bend."},
    {2662, "Modify to arc the corner with the sheet thickness."},
    {2670, "1%s Error %d: Non-tangetial Curves"},
    {2671, "The curves at the vertex do not run on tangentially."},
    {2680, "1%s Error %d: Wrong Bend"},
    {2681, "No bend axis was found for the curves leaving the face."},
    {2690, "1%s Error %d: Wrong Bend"},
    {2691, "The two faces of the bend do not share one axis."},
    {2700, "1%s Error %d: Wrong Connection"},
    {2701, "The geometries at the vertex do not connect the faces of the sheet."},
    {2710, "1%s Error %d: Non-tangetial Geometries"},
    {2711, "The geometries at the vertex do not run on tangentially."},
    {2720, "1%s Error %d: Wrong Geometry"},
    {2721, "The geometry has no use in the part."},
    {2730, "2%s Error %d: Wrong Flange Geometry"},
    {2731, "The face change at this vertex does not match the stage of the unfold."},
    {2732, "Continue to skip it."},
    {2740, "1%s Error %d: Wrong Flange Geometry"},
    {2741, "The flange outline leaves the plane of the flange."},
    {2750, "2%s Error %d: Uncertain Connection"},
    {2751, "More than one geometry could continue the outline here."},
    {2752, "Select the one to use."},
    {2760, "1%s Error %d: Select A Curve"},
    {2761, "Select the curve the unfold should follow."},
    {2770, "1%s Error %d: Wrong curve in bend"},
    {2771, "A curve of the bend does not lie on its cylinder."},
    {2780, "1%s Error %d: Uncertain Connection"},
    {2781, "More than one face could continue the bend here."},
    {2790, "2%s Error %d: Missing Curves"},
    {2791, "The bend misses an arc at one of its ends."},
    {2792, "Add the missing arc."},
    {2800, "1%s Error %d: Missing Geomtries"},
    {2801, "The face misses geometry to close its outline."},
    {2810, "1%s Error %d: Missing Geometry"},
    {2811, "A thickness line is missing at the corner."},
    {2820, "1%s Error %d: Dangling Geometry"},
    {2821, "A geometry was left attached to a face that did not close."},
    {2830, "1%s Error %d: Double Sharp Corner"},
    {2831, "Two sharp corners follow each other; arc them one at a time."},
};

// Constructing this object during static initialisation is what hands the table to the string
// resources; nothing calls it by name. It stands below the table because objects in one file are
// built in the order they are defined, so the entries exist before they are registered.
const plat::StringTableRegistrar kRegistrar("", kIssueTexts);

}  // namespace

// Reads the array directly and does not depend on the registration above. The text comes back raw:
// 2500 gives the title with its leading digit and its unfilled %s and %d, while 2501 gives a plain
// sentence, so a caller has to strip and format titles itself. The pointer leads to constant text
// that lasts as long as the program and must not be freed.
const char* IssueText(int id) {
    // A plain scan, so lookup does not need the entries sorted by id. Should an id appear twice,
    // the first entry wins and the later one is unreachable here.
    for (const plat::StringEntry& e : kIssueTexts)
        if (static_cast<int>(e.id) == id) return e.text;
    // An id between blocks, such as 2503, ends up here, so a caller must test for null before it
    // prints or formats the result.
    return nullptr;
}
