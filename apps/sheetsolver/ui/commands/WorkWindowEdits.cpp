// The work window's share of the editing commands: their arming, picks and
// prompts in the dispatcher, and the commands that are operations of the
// window itself (delete, region delete, undo and redo, the bend, fold and
// update commands, the arc corners, the end of the coordinate-system
// dialog).
//
// Undo: every edit opens exactly one undo step before its first change and
// an edit that fails gives its step back. Fold, unfold, update, modify bend
// and modify thickness run with the journal off; they rebuild a model only
// after a copy of it was taken, and put the copy back when the rebuild
// fails, so a failed rebuild never leaves the part empty.
#include <cmath>
#include <cstdio>
#include <vector>

#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/GeometryEditor.h"
#include "apps/sheetsolver/fold/ModifyBendDialog.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/ThicknessDialog.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/commands/CommandSlots.h"
#include "apps/sheetsolver/ui/commands/CoordinateSystemDialog.h"
#include "apps/sheetsolver/ui/commands/MoveCopyCommand.h"
#include "apps/sheetsolver/ui/commands/RadiusDialog.h"
#include "apps/sheetsolver/ui/commands/RegionDeleteVisitor.h"
#include "apps/sheetsolver/ui/commands/SplitCommand.h"
#include "apps/sheetsolver/ui/commands/ThicknessCommand.h"
#include "apps/sheetsolver/ui/commands/TrimCommand.h"
#include "apps/sheetsolver/ui/commands/detail/EditSupport.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/View3d.h"
#include "lib/window/PromptWind.h"
#include "platform/core/Crt.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"

namespace cd = commands_detail;
using commands::Objects;

namespace {

// Table numbers of the model, and the flange type that marks a bend. Selections carry the same
// table numbers, with table 7 standing for no selection.
constexpr int kFlangeTable = 4, kElementTable = 1, kBendType = 11;

void Check(sheetfiles::PartDocument* doc, int id, bool on) {
    if (doc && doc->GetMenu())
        win::CheckMenuItem(doc->GetMenu(), static_cast<unsigned>(id),
                           win::MF_BYCOMMAND | (on ? win::MF_CHECKED : win::MF_UNCHECKED));
}

// Ids run from 1 to the table's count: with 5 records, 0 and 6 are refused. Each output may be
// null, and on false the outputs are left as they were, so callers preset them.
bool ReadFlange(ModelDb* db, std::int32_t id, int* type, std::int32_t* ref, std::uint32_t* child) {
    if (!db || id <= 0 || !db->Table(kFlangeTable) || static_cast<std::uint32_t>(id) > db->Count(kFlangeTable))
        return false;
    FramedHandle<FlangeBuffer, 4> h(db, id);
    // The handle carries the wanted id just when the record could be read, so this is the test for
    // a failed read.
    if (h.Id() != id) return false;
    if (type) *type = h.Buffer().Type();
    if (ref) *ref = h.Buffer().Ref();
    if (child) *child = h.Buffer().Child();
    return true;
}

// Returns -1 for a record that cannot be read. No layer tested by the callers has that value, so
// such an element fails their layer tests.
int ElementLayer(ModelDb* db, std::int32_t id) {
    ElementHandle h(db, id);
    return h.Id() == id ? h.Buffer().Layer() : -1;
}

int ElementType3(ModelDb* db, std::int32_t id) {
    ElementHandle h(db, id);
    return h.Id() == id ? h.Buffer().Type() : -1;
}

// Every element of the flange drawn in the colour code.
void DrawFlange(sheetfiles::PartDocument* doc, ModelDb* db, std::int32_t flange, int code) {
    if (!db) return;
    const auto n = static_cast<std::int32_t>(db->Count(kElementTable));
    for (std::int32_t id = 1; id <= n; ++id) {
        Entity3d e;
        // In the 3D model, mode 8, an element that gives no geometry is skipped. In other modes
        // the failed read does not matter and the owner alone decides.
        if (!db->ReadElementEntity3d(&e, id, 0, nullptr) && db->Mode() == 8) continue;
        if (db->OwningFlange(kElementTable, id, nullptr) == flange) cd::DrawElement(doc, db, id, code);
    }
}

// The part's journal off for the length of a rebuild, on again every way out.
class JournalOff {
public:
    // The destructor sets the journal to 1, not to its earlier state, so these scopes do not nest:
    // an inner one would turn the journal on for the rest of the outer one.
    explicit JournalOff(PartModel* part) : part_(part) {
        if (part_) part_->EnableJournal(0);
    }
    ~JournalOff() {
        if (part_) part_->EnableJournal(1);
    }
    JournalOff(const JournalOff&) = delete;
    JournalOff& operator=(const JournalOff&) = delete;

private:
    PartModel* part_;
};

// The model detached from its window (so a rebuild draws nothing) and
// attached again on exit.
class Detached {
public:
    // Keeps the visitor that was attached, possibly null, and puts back that same one. The scope
    // has to end before the windows are redrawn, which is why the callers wrap it in a block of
    // its own.
    explicit Detached(PartModel* part) : part_(part) {
        if (part_) kept_ = part_->SetWindow(nullptr);
    }
    ~Detached() {
        if (part_) part_->SetWindow(kept_);
    }
    Detached(const Detached&) = delete;
    Detached& operator=(const Detached&) = delete;

private:
    PartModel* part_;
    ModelVisitor* kept_ = nullptr;
};

}  // namespace

// ---- the dispatcher's share -----------------------------------------------------------

int WorkWindow::ArmEditCommand(int id) {
    // A view command leaves the other commands alone, so picks already made survive it.
    if (!IsViewCommand(id)) commands::ResetOtherCommands(id);
    auto& o = Objects();
    // Returns 1 for a command that is finished at once, 0 for one that stays armed for picks, and
    // -1 for an id that is not handled here.
    switch (id) {
    case 1305: UndoRedo(true); return 1;
    case 14028: UndoRedo(false); return 1;
    case 14007: Check(document_, id, true); return 0;
    case 14008: case 14056: case 14057:
        Check(document_, id, true);
        // A bend that is already selected is worked on at once. BendOfSelection gives 0 for
        // anything else, and the command then waits for a pick.
        if (document_ && document_->HasSelection()) {
            if (const std::int32_t bend = BendOfSelection(document_->GetSelection())) {
                ClearStatus();
                if (id == 14008)
                    ModifyBend(bend);
                else
                    FoldBend(id == 14057, bend);
            }
        }
        return 0;
    case 14030: case 14069:
        // The dialog gets the address of localAxes_ and not the axes themselves, since the local
        // system may not exist yet and can be replaced. One dialog serves both commands while it
        // is open.
        if (!o.coordinates && document_) {
            o.coordinates = new commands::CoordinateSystemDialog(dynamic_cast<win::CWnd*>(document_->PartWindow()),
                                                                 this, document_, modelDb_, globalAxes_.get(),
                                                                 &localAxes_, id);
        }
        if (o.coordinates) o.coordinates->Execute(0);
        return 0;
    // Code 7 deletes the selection, so the pixel has no meaning here.
    case 14031: DeleteGeometry(7, IntPoint(0, 0)); return 1;
    case 14033: case 14034: case 14055: return 0;
    // Forgets a first line left over from an unfinished pair, so that the next pick starts a new
    // one.
    case 14035: firstLine_ = 0; return 0;
    case 14037: case 14038: FoldAllBends(id == 14037); return 1;
    case 14039: ModifyThickness(); return 1;
    case 14058: case 14059:
        // The command object is made on first use and kept in the shared slots. The reset clears
        // what an earlier use left behind.
        if (!o.trim) o.trim = std::make_unique<commands::TrimCommand>(document_);
        o.trim->Reset(true);
        return 0;
    case 14063: case 14064:
        if (!o.moveCopy) o.moveCopy = std::make_unique<commands::MoveCopyCommand>(document_);
        o.moveCopy->Reset(true);
        // Comes after the reset, which would otherwise throw away the selection just handed over
        // as the first object.
        if (document_) o.moveCopy->Preselect(document_->GetSelection());
        return 0;
    case 14070: {
        if (o.coordinates) {
            // The dialog goes with the system it edits; the return from this
            // view command must not arm it again without its dialog.
            o.coordinates->CloseBox();
            if (document_) document_->SetCommandCheck(14070, 0);
        }
        // Both triads are erased while they still hold their drawn position; the local one is then
        // dropped and the global one moved and drawn again.
        if (globalAxes_) globalAxes_->Erase();
        if (localAxes_) localAxes_->Erase();
        localAxes_.reset();
        const Point3d origin(0, 0, 0);
        const Vector3d x(1, 0, 0), z(0, 0, 1);
        if (globalAxes_) {
            globalAxes_->Set(&origin, &x, &z);
            globalAxes_->Draw(nullptr);
        }
        if (document_) document_->ShowSelectedElement();
        return 1;
    }
    case 14071:
        if (!o.split) o.split = std::make_unique<commands::SplitCommand>(document_);
        o.split->Reset(true);
        return 0;
    case 14072: case 14073: UpdateModel(id == 14072); return 1;
    case 14079:
        if (!o.thickness) o.thickness = std::make_unique<commands::ThicknessCommand>(document_);
        return 0;
    default: return -1;
    }
}

int WorkWindow::PickEditCommand(IntPoint p) {
    auto& o = Objects();
    switch (mode_) {
    case 14055:
        // The box handler must see the button released before DeleteRegion reads the box from it.
        if (InputHandler* h = GetHandler()) h->MouseButtonUp(MouseEvent(0, p));
        DeleteRegion();
        return 1;
    case 14007: DeleteGeometry(1, p); return 1;
    case 14008:
        if (const std::int32_t bend = BendAtPick(p))
            ModifyBend(bend);
        else if (document_)
            document_->SetCommandCheck(14008, previousMode_);
        return 1;
    case 14056: case 14057: {
        // Kept in a local so that the direction of the fold and the command unchecked below are
        // those the pick began with, even if mode_ changes on the way.
        const int mode = mode_;
        if (const std::int32_t bend = BendAtPick(p))
            FoldBend(mode == 14057, bend);
        else if (document_)
            document_->SetCommandCheck(mode, 0);
        return 1;
    }
    case 14030: case 14069:
        if (o.coordinates) o.coordinates->Pick(p);
        return 1;
    case 14033: case 14034: case 14035: ArcCorner(p); return 1;
    case 14058: case 14059:
        if (o.trim) {
            o.trim->Pick(modelDb_, this, p);
            // The slot is tested again because the pick may have emptied it. Apply runs just when
            // the picks are complete; until then further picks are collected.
            if (o.trim && o.trim->IsComplete()) o.trim->Apply();
        }
        return 1;
    case 14063: case 14064:
        // Unlike trim and split, move and copy are not applied from here; Pick is the one call
        // made.
        if (o.moveCopy) o.moveCopy->Pick(modelDb_, this, p);
        return 1;
    case 14071:
        if (o.split) {
            o.split->Pick(modelDb_, this, p);
            if (o.split && o.split->IsComplete()) o.split->Apply();
        }
        return 1;
    case 14079:
        if (o.thickness) o.thickness->Pick(modelDb_, this, p);
        return 1;
    default: return -1;
    }
}

// Returns 0 when the command's object does not exist, and -1 when the mode has no prompt here. For
// 14035 the prompt follows firstLine_: 2068 asks for the first line, 2069 for the second.
int WorkWindow::EditPromptId() const {
    auto& o = Objects();
    switch (mode_) {
    case 14030: case 14069: return o.coordinates ? o.coordinates->PromptId() : 0;
    case 14035: return firstLine_ ? 2069 : 2068;
    case 14058: case 14059: return o.trim ? o.trim->PromptId(mode_) : 0;
    case 14063: case 14064: return o.moveCopy ? o.moveCopy->PromptId(mode_) : 0;
    case 14071: return o.split ? o.split->PromptId() : 0;
    case 14079: return o.thickness ? o.thickness->PromptId() : 0;
    default: return -1;
    }
}

void WorkWindow::DrawEditHighlights() {
    // While the two systems agree the local triad is left out, as it would lie on the global one.
    if (localAxes_ && globalAxes_ && !localAxes_->IsSame(*globalAxes_)) {
        const AppSettings* settings = document_ ? document_->Settings() : nullptr;
        if (settings && settings->ColorTable()) localAxes_->SetColor(settings->ColorTable()->GetColor(42));
        localAxes_->Set(nullptr, nullptr, nullptr);
        localAxes_->Draw(nullptr);
    }
    auto& o = Objects();
    if (o.trim) o.trim->Highlight();
    if (o.split) o.split->Highlight();
    if (o.moveCopy) o.moveCopy->Highlight();
    if (o.coordinates) o.coordinates->DrawPickedPoints(true);
    if (o.thickness) o.thickness->Highlight();
}

void WorkWindow::CoordinateDialogClosed(int result) {
    // Cleared before the return to the previous mode, because arming, picks and prompts go by this
    // slot and would otherwise reach a closed dialog.
    Objects().coordinates = nullptr;
    if ((mode_ == 14030 && result < 0) || result == -2) {
        ApplyWorldWindow();
        Redisplay();
    }
    if (mode_ == 14069 && result < 0 && document_) document_->ShowSelectedElement();
    ReturnToPreviousMode();
}

// ---- delete, region delete, undo and redo ---------------------------------------------

int WorkWindow::DeleteGeometry(int how, IntPoint pixel) {
    // how is 1 for the element under the pixel and 7 for the selection; other values leave id at 0
    // and delete nothing. The return value is 1 after a deletion and 0 otherwise.
    if (!modelDb_ || !modelDb_->HasRecords(kElementTable)) return 0;
    bool clearSelection = true;
    int table = 0;
    std::int32_t id = 0;
    int layer = 1;
    const EntityRef selection = document_ ? document_->GetSelection() : EntityRef(7, 0, 0);
    if (how == 1) {
        id = PickElement(pixel, false);
        if (id) {
            table = kElementTable;
            layer = ElementLayer(modelDb_, id);
            // Deleting a picked element that is not the selected one leaves the selection
            // standing. In the other cases the selection is cleared before its record goes.
            if (!(selection.Table() == kElementTable && selection.Id() == id)) clearSelection = false;
        }
    } else if (how == 7) {
        table = selection.Table();
        id = selection.Table() == 7 ? 0 : selection.Id();
        if (table == kFlangeTable) {
            std::uint32_t child = 0;
            // A flange that still has a child is refused with a message, since deleting it would
            // leave the child without its parent.
            if (ReadFlange(modelDb_, id, nullptr, nullptr, &child) && child != 0) {
                cd::Message(document_, 2049, nullptr, this);
                return 0;
            }
        } else if (table == kElementTable) {
            layer = ElementLayer(modelDb_, id);
        }
    }
    if (id == 0) return 0;
    if (clearSelection && document_) document_->ClearSelection(1);
    cd::ViewModeScope view(document_, 2);
    cd::EditStep step(modelDb_);
    int result = 0;
    PartModel* part = document_ ? document_->Model() : nullptr;
    if (table == kFlangeTable) {
        // The editor takes the 3D model first and the flat pattern second. This window supplies
        // the one it shows, and the part supplies the other.
        GeometryEditor editor(modelDb_->Mode() == 8 ? modelDb_ : (part ? part->ModelDb() : nullptr),
                              modelDb_->Mode() == 8 ? (part ? part->FlatDb() : nullptr) : modelDb_, document_);
        result = editor.Delete(EntityRef(kFlangeTable, id, 0), EntityRef(kFlangeTable, id, 0), modelDb_->Mode());
    } else {
        result = modelDb_->DeleteEntity(id, table);
    }
    if (!result) {
        // Nothing was changed, so the undo step opened above is given back; otherwise the next
        // undo would appear to do nothing.
        step.Drop();
        return 0;
    }
    // The Resolve window may list what was just deleted.
    if (PartCheckDriver* driver = document_ ? document_->CheckDriver() : nullptr) driver->RefreshResolve();
    // For a flange, layer still has its initial 1, so the layer test passes and the change level
    // alone decides on the redraw.
    if (part && part->ChangeLevel(0) == 3 && (layer == 1 || layer == 2 || layer == 6 || layer == 7) && document_)
        document_->RedrawWindows(0);
    return result ? 1 : 0;
}

int WorkWindow::DeleteRegion() {
    if (!modelDb_ || !modelDb_->HasRecords(kElementTable)) return 0;
    const Rect2d box = boxHandlers_[3]->Box();
    const View3d& view = *GetView();
    const Point3d a = view.ViewToWorld(Point2d(box.X1(), box.Y1()));
    const Point3d b = view.ViewToWorld(Point2d(box.X2(), box.Y2()));
    const double tol = cd::CoordTolerance(document_);
    // Both corners at one place mean a click without a drag, which deletes nothing. With a
    // tolerance of 0.01, corners 0.004 apart in x are such a click, and corners 0.02 apart make a
    // box.
    if (std::fabs(a.x() - b.x()) <= tol && std::fabs(a.y() - b.y()) <= tol && std::fabs(a.z() - b.z()) <= tol)
        return 0;
    if (document_) document_->ClearSelection(1);
    cd::ViewModeScope mode(document_, 2);
    // The ids first, the deletions afterwards: deleting edits the bin chains
    // a walk would be following.
    commands::RegionDeleteVisitor region(modelDb_);
    region.Collect(this, box);
    // A box round nothing leaves no step behind.
    if (!region.Collected().empty()) {
        cd::EditStep step(modelDb_);
        if (!region.DeleteCollected()) step.Drop();
    }
    if (PartCheckDriver* driver = document_ ? document_->CheckDriver() : nullptr) driver->RefreshResolve();
    PartModel* part = document_ ? document_->Model() : nullptr;
    if (part && part->ChangeLevel(0) == 3 && document_) document_->RedrawWindows(0);
    return 1;
}

int WorkWindow::UndoRedo(bool undo) {
    // A model without elements counts as done, so no message appears.
    if (!modelDb_ || !modelDb_->HasRecords(kElementTable)) return 1;
    int ok = 0;
    {
        // The block ends the view mode's scope before the message box or the redraw below.
        cd::ViewModeScope mode(document_, 2);
        ok = undo ? modelDb_->Undo() : modelDb_->Redo();
    }
    if (!ok) {
        const std::string text = plat::FormatC(cd::Text(2042, 150).c_str(), undo ? "Undo" : "Redo");
        win::MessageBox(Handle(), text.c_str(), cd::Text(2041, 30).c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
        return 0;
    }
    if (document_) {
        const EntityRef s = document_->GetSelection();
        Entity3d e;
        // The selected element may have vanished with the undo or redo; it is shown again just
        // when it can still be read.
        if (s.Table() == kElementTable && GetElementEntity3d(modelDb_, s.Id(), &e)) document_->ShowSelectedElement();
        PartModel* part = document_->Model();
        if (modelDb_->Mode() == 8 && part && part->ChangeLevel(0) == 3) document_->RedrawWindows(0);
    }
    return 1;
}

// ---- bends, folding and rebuilding ----------------------------------------------------

std::int32_t WorkWindow::BendOfSelection(const EntityRef& selection) {
    int type = 0;
    // A selected flange counts if it is itself a bend. Any other entity leads to the flange that
    // owns it, which must then be a bend; 0 means that there is none.
    if (selection.Table() == kFlangeTable)
        return ReadFlange(modelDb_, selection.Id(), &type, nullptr, nullptr) && type == kBendType ? selection.Id() : 0;
    if (selection.Table() == 7 || selection.Id() == 0 || !modelDb_) return 0;
    const std::int32_t flange = modelDb_->OwningFlange(selection.Table(), selection.Id(), nullptr);
    return flange > 0 && ReadFlange(modelDb_, flange, &type, nullptr, nullptr) && type == kBendType ? flange : 0;
}

std::int32_t WorkWindow::BendAtPick(IntPoint pixel) {
    const std::int32_t id = PickElement(pixel, false);
    // The element is selected before it is known to belong to a bend, and the selection is cleared
    // again below if it does not.
    if (id && document_) document_->Select(modelDb_, kElementTable, id, 0);
    std::int32_t bend = 0;
    if (id) {
        const std::int32_t flange = modelDb_->OwningFlange(kElementTable, id, nullptr);
        int type = 0;
        if (flange > 0 && ReadFlange(modelDb_, flange, &type, nullptr, nullptr) && type == kBendType) bend = flange;
    }
    // A pick that hits nothing and one that hits a plain flange end in the same message.
    if (!bend) {
        cd::Message(document_, 2064, nullptr, this);
        if (document_) document_->ClearSelection(1);
    }
    return bend;
}

int WorkWindow::FoldBend(bool fold, std::int32_t bendId) {
    PartModel* part = document_ ? document_->Model() : nullptr;
    std::int32_t bendRef = 0;
    if (!part || !ReadFlange(modelDb_, bendId, nullptr, &bendRef, nullptr)) return 0;
    document_->ClearSelection(1);
    if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
    bool failed = false;
    {
        JournalOff journal(part);
        FoldProcessor folder(part);
        // State 0 is folded and 1 is unfolded. The folder goes by the reference in the bend's
        // record, not by the id that was picked. A result of 0 leaves before anything is rebuilt
        // or redrawn.
        const int r = folder.SetFoldState(fold ? 0 : 1, bendRef);
        if (r == 0) return 0;
        ModelDb* db = part->ModelDb();
        // Taken before the tables are touched, so that Restore has the complete 3D model. It does
        // not cover the fold state, which is set back separately on failure.
        cd::ModelSnapshot kept(db);
        // With the fold state kept, the whole model is folded anew; otherwise, or when
        // SetFoldState gave -1, FoldFrom works from this bend.
        if (r != -1 && KeepsFoldState()) {
            document_->ClearWindows(1, 0);
            db->GetTable(5, 0);
            db->GetTable(6, 0);
            db->Reset(7);
            cd::ViewModeScope mode(document_, 2);
            failed = folder.Fold() != 1;
        } else {
            // The two ways report differently: Fold succeeds with 1 alone, while FoldFrom fails
            // with 0 alone.
            failed = folder.FoldFrom(bendRef, 0) == 0;
        }
        if (failed) {
            // The part stays as it was: its 3D model and the bend's state.
            kept.Restore();
            folder.SetFoldState(fold ? 1 : 0, bendRef);
            cd::Message(document_, 2077, nullptr, this);
        }
    }
    part->SetChangeLevels(0, 0);
    document_->RedrawWindows(1);
    document_->SetCommandCheck(fold ? 14057 : 14056, previousMode_);
    document_->RefreshWindows(1, 0, 0);
    return 1;
}

int WorkWindow::FoldAllBends(bool fold) {
    PartModel* part = document_ ? document_->Model() : nullptr;
    if (!part) return 1;
    document_->ClearSelection(1);
    if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
    {
        JournalOff journal(part);
        ShowStatus(2084);
        // FlatDb() is used without a test from here on, so this call is relied on to provide a
        // flat model when there is none.
        if (!part->FlatDb()) part->SetFlatDb(nullptr);
        // Unfolding needs a flat pattern, so an empty one is built first. Folding does not ask for
        // this.
        if (!fold && !part->FlatDb()->HasRecords(kElementTable)) {
            DudevuProcessor dudevu(part);
            dudevu.Dudevu(0);
        }
        ModelDb* db = part->ModelDb();
        cd::ModelSnapshot kept(db);
        // Both models are kept, and this one after the flat pattern may have been built, so a
        // failed fold puts the new pattern back too.
        cd::ModelSnapshot keptFlat(part->FlatDb());
        document_->ClearWindows(1, 0);
        db->GetTable(5, 0);
        db->GetTable(6, 0);
        db->Reset(7);
        cd::ViewModeScope mode(document_, 2);
        if (WorkWindow* w = dynamic_cast<WorkWindow*>(document_->PartWindow())) w->MakeActive();
        FoldProcessor folder(part);
        // A reference of -1 addresses all bends instead of one.
        folder.SetFoldState(fold ? 0 : 1, -1);
        if (folder.Fold() != 1) {
            kept.Restore();
            keptFlat.Restore();
            cd::Message(document_, 2077, nullptr, this);
        }
    }
    ClearStatus();
    document_->RedrawWindows(1);
    document_->RefreshWindows(1, 0, 0);
    part->SetChangeLevels(0, 0);
    return 1;
}

// flat chooses the model that is rebuilt: the flat pattern through DudevuProcessor, or the 3D
// model through FoldProcessor. The other model needs no snapshot. Returns 1 on success and 0 on
// failure.
int WorkWindow::UpdateModel(bool flat) {
    PartModel* part = document_ ? document_->Model() : nullptr;
    if (!part) return 0;
    document_->ClearSelection(1);
    if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
    int ok = 0;
    {
        JournalOff journal(part);
        ShowStatus(2084);
        cd::ViewModeScope mode(document_, 2);
        // Has to come before db is chosen, or an update of the flat pattern would start from a
        // null model.
        if (!part->FlatDb()) part->SetFlatDb(nullptr);
        ModelDb* db = flat ? part->FlatDb() : part->ModelDb();
        cd::ModelSnapshot kept(db);
        {
            // The restore after a failure also happens inside this block, so neither the rebuild
            // nor the way back is drawn piecemeal. The window is attached again before the
            // refreshes below.
            Detached quiet(part);
            db->GetTable(5, 0);
            db->GetTable(6, 0);
            db->Reset(7);
            if (flat) {
                DudevuProcessor dudevu(part);
                AppSettings* s = document_->Settings();
                // The setting decides whether bend tables are considered; without settings they
                // are not. FoldAllBends passes 0 regardless of it.
                ok = dudevu.Dudevu(s ? s->ConsiderBendTables() : 0) == 1;
            } else {
                FoldProcessor folder(part);
                ok = folder.Fold() == 1;
            }
            if (!ok) kept.Restore();
        }
        if (ok && flat) {
            // The flat pattern may have no window open; the model is then updated and nothing is
            // redrawn.
            if (WorkWindow* w = dynamic_cast<WorkWindow*>(document_->FlatWindow())) {
                w->MakeActive();
                document_->ClearWindows(0, 1);
                document_->RefreshWindows(0, 1, 1);
            }
        } else if (ok) {
            document_->RedrawWindows(1);
            if (WorkWindow* w = dynamic_cast<WorkWindow*>(document_->PartWindow())) w->MakeActive();
            document_->ClearWindows(1, 0);
            document_->RefreshWindows(1, 0, 1);
        }
        ClearStatus();
        if (!ok) cd::Message(document_, 2077, nullptr, this);
    }
    return ok ? 1 : 0;
}

int WorkWindow::ModifyBend(std::int32_t bendId) {
    PartModel* part = document_ ? document_->Model() : nullptr;
    // In the flat pattern the picked bend is the flat twin: the dialog
    // works on the 3D bend it names.
    if (modelDb_ && modelDb_->Mode() == 4) {
        std::int32_t ref = 0;
        // If the flat bend 9 refers to 4, the dialog opens on bend 4. A record that cannot be read
        // gives 0, and the command ends below.
        bendId = ReadFlange(modelDb_, bendId, nullptr, &ref, nullptr) ? ref : 0;
    }
    if (bendId == 0 || !part) return 0;
    document_->ClearSelection(1);
    if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
    document_->SetCommandCheck(14008, 0);
    ModelDb* db = part->ModelDb();
    {
        // The bend is highlighted in the 3D model with code 12. The scope closes before the dialog
        // opens, so the dialog runs in the document's usual view mode.
        cd::ViewModeScope mode(document_, 0);
        DrawFlange(document_, db, bendId, 12);
    }
    int accepted = 0;
    {
        JournalOff journal(part);
        // Locals are destroyed in reverse order: the dialog goes first, then the window is
        // attached, then the journal comes on. All three are done before the redraw.
        Detached quiet(part);
        ModifyBendDialog dialog(dynamic_cast<win::CWnd*>(document_->PartWindow()), document_, part, bendId);
        accepted = dialog.Execute(0);
    }
    // After a cancel the highlight is taken off the same elements by two more drawings. After an
    // accepted change the full redraw does that work.
    if (accepted != 1) {
        cd::ViewModeScope mode(document_, 0);
        DrawFlange(document_, db, bendId, 45);
        DrawFlange(document_, db, bendId, 1000);
    } else {
        document_->RedrawWindows(0);
        document_->RefreshWindows(1, 1, 1);
    }
    return 1;
}

int WorkWindow::ModifyThickness() {
    PartModel* part = document_ ? document_->Model() : nullptr;
    if (!part) return 1;
    document_->ClearSelection(1);
    if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
    document_->SetCommandCheck(14039, 0);
    int accepted = 0;
    {
        JournalOff journal(part);
        Detached quiet(part);
        ThicknessDialog dialog(dynamic_cast<win::CWnd*>(document_->PartWindow()), document_, part);
        accepted = dialog.Execute(0);
    }
    // Nothing was highlighted for this dialog, so a cancel needs no drawing.
    if (accepted == 1) {
        document_->RedrawWindows(0);
        document_->RefreshWindows(1, 0, 1);
    }
    return 1;
}

// ---- arc corners ------------------------------------------------------------------------

int WorkWindow::ArcCorner(IntPoint pixel) {
    // Kept in a local, since messages and dialogs run below and the tests must go on for the
    // command the pick was made in.
    const int command = mode_;
    // The remembered first line has a meaning for 14035 alone; a pick in another corner command
    // drops it.
    if (command != 14035) firstLine_ = 0;
    const std::int32_t id = PickElement(pixel, false);
    if (!id) return 0;
    PartModel* part = document_ ? document_->Model() : nullptr;
    cd::ViewModeScope mode(document_, command == 14033 ? 0 : 2);
    cd::DrawElement(document_, modelDb_, id, 12);
    const int type = ElementType3(modelDb_, id);
    const int layer = ElementLayer(modelDb_, id);
    // The first test that fails gives the message. The element must be of type 2; 14033 takes
    // layers 3 and 0, and 14034 and the first line of 14035 take layer 0 alone.
    int refusal = 0;
    if (type != 2) {
        refusal = 2070;
    } else if (command == 14033 && layer != 3 && layer != 0) {
        refusal = 2071;
    } else if (command == 14035 && firstLine_) {
        Entity3d first, second;
        Vector3d shift;
        // The second line of a pair must be the first one shifted; an unreadable line is refused
        // in the same way.
        if (!GetElementEntity3d(modelDb_, firstLine_, &first) || !GetElementEntity3d(modelDb_, id, &second) ||
            !first.MatchShifted(second, &shift, 0))
            refusal = 2072;
    } else if ((command == 14034 || command == 14035) && layer != 0) {
        refusal = 2078;
    }
    if (refusal) {
        cd::Message(document_, refusal);
        // firstLine_ is left as it is, so after a refused second line another one can be picked
        // for the same first line.
        cd::UnhighlightElement(document_, modelDb_, id);
        return 0;
    }
    auto& slots = Objects();
    const double t = part ? part->Thickness() : 0.0;
    const double tol = cd::CoordTolerance(document_);
    double radius = 0.0;
    // Without a thickness the proposal is the last radius used, or the picked line's length if
    // there is none: a last radius of 3 proposes 3, and a last radius of 0 with a line of length
    // 12 proposes 12. Otherwise the thickness is proposed.
    if (std::fabs(t) <= tol) {
        Entity3d line;
        radius = std::fabs(slots.lastRadius) > tol ? slots.lastRadius
                 : GetElementEntity3d(modelDb_, id, &line) ? line.Length()
                                                           : 0.0;
    } else {
        radius = t;
        slots.lastRadius = t;
    }
    if (command == 14035) {
        // The first line goes on to the dialog like a single corner; it is remembered so that the
        // next pick is taken as its partner.
        if (firstLine_ == 0) {
            firstLine_ = id;
        } else {
            radius = slots.lastRadius - t;
            firstLine_ = 0;
            if (std::fabs(t) > tol) slots.lastRadius = radius;
        }
    }
    if (std::fabs(radius) <= tol) radius = -1.0;
    bool done = false;
    // Runs once unless the corner fails with result 9. The dialog then opens again with the radius
    // just entered, so that it can be corrected.
    for (bool retry = true; !done && retry;) {
        commands::RadiusDialog dialog(dynamic_cast<win::CWnd*>(document_->PartWindow()), document_, &radius);
        // A cancel ends the pair as well, so the next pick counts as a first line.
        if (dialog.Execute(0) != 1) {
            cd::UnhighlightElement(document_, modelDb_, id);
            firstLine_ = 0;
            return 0;
        }
        // Stored before the corner is tried, so a radius that fails is still remembered.
        slots.lastRadius = radius;
        // Opened after the dialog and anew for each attempt: a cancel leaves no step behind, and a
        // failed attempt drops its own before the next one opens another.
        cd::EditStep step(modelDb_);
        GeometryEditor bender(part, document_);
        const int result = bender.ArcSharpCorner(id, radius, 0);
        if (result == 0) {
            done = true;
            break;
        }
        step.Drop();
        std::int32_t message = 2077;
        std::string text;
        // Results without a case of their own are reported with the general message 2077.
        switch (result) {
        case 1: case 12: message = 2073; break;
        case 2: message = 2080; break;
        case 3: case 4: message = 2074; break;
        case 6: message = 2079; break;
        case 8: message = 2081; break;
        // This message carries the editor's limit, so the user learns what to stay within before
        // the dialog returns.
        case 9: text = plat::FormatC(cd::Text(2075).c_str(), bender.Limit().x()); message = 2075; break;
        case 10: message = 2078; break;
        case 11: message = 2076; break;
        case 13: message = 2186; break;
        case 14: message = 2187; break;
        default: break;
        }
        cd::Message(document_, message, text.empty() ? nullptr : text.c_str());
        retry = result == 9;
    }
    // Redraws just after a successful corner. The steps below also run after a failed one, so 1 is
    // returned in both cases.
    if (done && part && part->ChangeLevel(0) == 3) document_->RedrawWindows(1);
    cd::UnhighlightElement(document_, modelDb_, id);
    ShowPrompt();
    return 1;
}
