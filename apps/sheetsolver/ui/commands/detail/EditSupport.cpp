/*
 * Gives editing commands the support they need around a change to a part. Texts registered here at
 * start-up are fetched through Text, which Message falls back on when the caller brings no
 * wording. Stored elements and loose marks both go out through the document's VisitEntity3d,
 * elements after being read from the database by id. Two guards cover failed edits: EditStep
 * undoes one step, ModelSnapshot keeps a whole image in a temporary file. Neither rolls back by
 * itself: the edit must call Drop or Restore, because the destructors leave the model as it
 * stands.
 */
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/window/ResString.h"
#include "platform/core/Resources.h"
#include "platform/win/Window.h"

namespace commands_detail {

namespace {

// Entries 2042 and 2075 hold printf-style placeholders (%s, %lf). Text and Message supply no
// arguments for them, so a caller formats the string first and hands the result to Message as its
// text.
const plat::StringEntry kStrings[] = {
    {2011, "Select a geometry to delete!"},
    {2041, "Plianta Message"},
    {2042, "No more entities to %s!"},
    {2049, "Selected flange is the base flange for other flanges and therefore cannot be deleted!"},
    {2057, "Value for bend radius should be positive!"},
    {2064, "Selected geometry is not a part of bend geometry.! Operation canceled!"},
    {2070, "Selected geometry needs to be a line!"},
    {2071, "Selected geometry needs to be a thickness line!"},
    {2072, "Selected line needs to be parallel with line selected on the outside of material!"},
    {2073, "One of the corners to arc is not connected to lines only!"},
    {2074, "A corner to arc should be connected exactly with two lines!\n Please look for duplicated lines near the "
           "vertex to arc.\nIn case duplicated lines are found, please delete it and try again!"},
    {2075, "Value for radius should be less than %lf!"},
    {2076, "One of the corners to arc is connected with a polyline instead of a line!"},
    {2077, "Operation failed due internal software error!"},
    {2078, "Attempted operation should be performed on geomtries which had not undergone through the unfold "
           "process!"},
    {2079, "Non-parallel lines found near the vertex to arc!"},
    {2080, "Duplicate lines found near the vertex to arc!"},
    {2081, "Geometries near the vertex to arc need to be associated with the same type of surface!"},
    {2084, "Modifying part. Please wait!"},
    {2110, "Select the geometry to trim or extend!"},
    {2111, "Select the geometry to intersect against!"},
    {2112, "Selected geometries are either parallel, non planar or overlap and therefore cannot be "
           "intersected!\nOperation Canceled."},
    {2113, "Select one point from the two highlighted potential intersection points!"},
    {2114, "Select the edge of the geometry to be modified!"},
    {2115, "Failed to update Part data!\nOperation Canceled."},
    {2116, "Select an edge to remain FIXED on the line to make tangent!"},
    {2117, "Select a line to make tangent!"},
    {2118, "Select an arc to be tangent against the previously selected line!"},
    {2119, "Selected geometries are either parallel, non planar or overlap and therefore cannot be "
           "tangential!\nOperation Canceled."},
    {2120, "Selected geometry must be a line!\n Operation Canceled."},
    {2121, "Select one point from the two highlighted potential tangent points!"},
    {2131, "Selected point must not be the same as the previously selected point!"},
    {2132, "Select the geometry to move!"},
    {2133, "Select the geometry to copy!"},
    {2134, "Select a reference point for origin!"},
    {2135, "Select a reference point for destination!"},
    {2153, "Selected geometry should be a line. Please select a line for space definition!"},
    {2154, "Missing value(s) for space data!"},
    {2156, "Modify view origin or select a point to become the new view origin!"},
    {2157, "Modify a vector or select a line to define a new vector!"},
    {2162, "Modify local coordinate origin or select a point to become the new local coordinate origin!"},
    {2163, "Modify a vector or select two points to define a new vector!"},
    {2171, "Geometry to split need be a line, arc or a circle. Please select a different geometry!"},
    {2172, "Select the geometry to split!"},
    {2175, "Select a reference point to become the split point!"},
    {2186, "Arc angle seems to be smaller than angle tolerance. Please try to decrease value of Angle Tolerance "
           "and repeat this operation!"},
    {2187, "The distance between the edges of arcs seems to be smaller than coordinate tolerance. Please try to "
           "decrease value of Coordinate Tolerance and repeat this operation!"},
    {2194, "Select a line to project!"},
    {2195, "Select a point from a geometry that is on the same plane as the previously selected line!"},
    {2196, "Define a value for thickness!"},
    {2197, "Selected point should not intersect the line to project.\nPlease select a different point!"},
};
// Registration runs during static initialization, whose order across translation units is not
// fixed, so another unit's static initializer cannot count on these texts.
const plat::StringTableRegistrar kRegistrar("", kStrings);

}  // namespace

std::string Text(std::uint32_t id, std::size_t limit) {
    (void)kRegistrar;
    std::string t = ResString(id, 400).Text();
    // The limit counts bytes without a terminator: with the default of 260, a text of 300 comes
    // back as its first 260.
    if (t.size() > limit) t.resize(limit);
    return t;
}

// A null document makes both ends do nothing. Otherwise the document must outlive the scope, and
// nested scopes must close innermost first, or an outer mode is put back too early.
ViewModeScope::ViewModeScope(sheetfiles::PartDocument* document, int mode) : document_(document) {
    if (document_) previous_ = document_->SetViewMode(mode);
}

ViewModeScope::~ViewModeScope() {
    if (document_) document_->SetViewMode(previous_);
}

bool DrawElement(sheetfiles::PartDocument* document, ModelDb* db, std::int32_t id, int code) {
    // Only positive ids name stored elements here; 0 and negatives have other meanings in
    // VisitEntity3d notices, so they are turned away before the lookup.
    if (!document || !db || id <= 0) return false;
    Entity3d e;
    if (!GetElementEntity3d(db, id, &e)) return false;
    document->VisitEntity3d(db, id, &e, code);
    return true;
}

void UnhighlightElement(sheetfiles::PartDocument* document, ModelDb* db, std::int32_t id) {
    // The second draw depends on the first: an element that could not be read for erasing is not
    // tried again.
    if (DrawElement(document, db, id, 45)) DrawElement(document, db, id, 1000);
}

// Marks are not records: a negative id keeps the document from taking the
// notice for a whole-model one (id 0).
void DrawPoint(sheetfiles::PartDocument* document, ModelDb* db, const Point3d& p, int code) {
    if (!document || !db) return;
    Entity3d e;
    e.SetPoint(p);
    document->VisitEntity3d(db, -1, &e, code);
}

void DrawLine(sheetfiles::PartDocument* document, ModelDb* db, const Point3d& a, const Point3d& b, int code) {
    if (!document || !db) return;
    Entity3d e;
    // When SetLine refuses the two points, nothing is drawn and the caller is not told.
    if (!e.SetLine(a, b)) return;
    document->VisitEntity3d(db, -1, &e, code);
}

void Message(sheetfiles::PartDocument* document, std::int32_t id, const char* text, win::CWnd* owner) {
    if (!document) return;
    // Only a null text leads to the table lookup; an empty string counts as given and is shown as
    // it is. The id still goes to ShowMessage in both cases.
    const std::string shown = text ? std::string(text) : Text(static_cast<std::uint32_t>(id), 300);
    // The cast yields null when the part window is missing or is not a CWnd, and the message then
    // goes out with a null owner.
    if (!owner) owner = dynamic_cast<win::CWnd*>(document->PartWindow());
    document->ShowMessage(owner, id, shown.c_str());
}

double UnitFactor(sheetfiles::PartDocument* document) {
    AppSettings* s = document ? document->Settings() : nullptr;
    // Zero and negative factors are replaced by 1.0 as well as missing settings, so the result is
    // always positive and can be divided by.
    return s && s->UnitsFactor() > 0 ? s->UnitsFactor() : 1.0;
}

double CoordTolerance(sheetfiles::PartDocument* document) {
    AppSettings* s = document ? document->Settings() : nullptr;
    return s ? s->CoordTolerance() : 1e-6;
}

EditStep::EditStep(ModelDb* db) : db_(db) {
    // A null database or a NewStep result of 0 leaves open_ false, which turns Drop into a no-op,
    // so Undo cannot take back an earlier edit instead.
    open_ = db_ && db_->NewStep(1) != 0;
}

EditStep::~EditStep() = default;

// Clearing open_ before the Undo makes a second call harmless. A step that is never dropped stays
// in the database as a finished edit.
void EditStep::Drop() {
    if (!open_) return;
    open_ = false;
    db_->Undo();
}

// Ends in one of three states: an image in file_, the empty_ mark, or neither when the database is
// null, the temporary file cannot be opened or the write fails. Check Taken before emptying the
// database, since in the last state Restore does nothing.
ModelSnapshot::ModelSnapshot(ModelDb* db) : db_(db) {
    if (!db_) return;
    // With no records under any of the three codes there is nothing to write, and Restore then
    // only has to reset.
    if (!db_->HasRecords(1) && !db_->HasRecords(2) && !db_->HasRecords(4)) {
        empty_ = true;
        return;
    }
    file_ = std::tmpfile();
    if (!file_) return;
    if (db_->WriteImage(file_, sheetfiles::PartFiles::kModelVersion, 1) != 1) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Reached after a failed write too, so the id map is ended on both paths.
    db_->EndIdMap();
}

ModelSnapshot::~ModelSnapshot() {
    // Closing a tmpfile stream also deletes the file, so no image is left on disk.
    if (file_) std::fclose(file_);
}

void ModelSnapshot::Restore() {
    if (!db_ || !Taken()) return;
    db_->GetTable(5, 0);
    db_->GetTable(6, 0);
    // Whatever a failed rebuild left behind is cleared before the image is read. For a snapshot
    // marked empty this already completes the restore.
    db_->Reset(7);
    if (!file_) return;
    // The stream was last written to, and C requires a repositioning before reading from it.
    // Starting at the front also lets Restore run more than once on the same image.
    std::rewind(file_);
    db_->ReadImage(file_);
    db_->EndIdMap();
}

}  // namespace commands_detail
