/*
 * Runs the import, wireframe load and save commands on one current drawing. An import settles the
 * old drawing, gets a choice, steps a new Impf to its end, takes over the result, builds the
 * display state and sets the file type. A wireframe load joins the same path at the display state
 * with a list already filled. The layer table pointer is borrowed from the drawing and the element
 * picker is built on its list, so both have to follow each change of drawing. Callers learn the
 * outcome from the failure flag, not from a return value.
 */
#include "apps/import/core/ImportSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "apps/import/core/AnnotationGeometry.h"
#include "apps/import/core/ImportScript.h"
#include "apps/import/core/ImportSettings.h"
#include "apps/import/core/ImportStrings.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Line3d.h"
#include "lib/importgeom/ElementPicker.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpTypes.h"
#include "lib/importgeom/WireframeReader.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace importer {
namespace {

// Shared by all sessions of the process: set when a 2-D save's file is chosen and handed to
// DefaultFolder as the remembered folder.
std::string g_partFolder;

// The progress line is shown at most every 40 ms: showing a text per entity
// would cost more than reading it.
class ProgressPace {
public:
    // The time moves on only when a line is due, so calls in between do not push the next one
    // back. It starts at the clock's epoch, which normally makes the first call due.
    bool Due() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(40)) return false;
        last_ = now;
        return true;
    }

private:
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

// Measures GLINE elements only and gives 0 for an empty list. It moves the list's own read
// position, so it must not run inside another walk of the same list.
double LongestShownLine(imp::GeomList& list, const imp::ImpLayerMap& layers) {
    double longest = 0.0;
    if (list.GetCount() <= 0) return longest;
    const int last = list.GetCount();
    list.NextElement(1);
    for (;;) {
        int kind = list.NextElement(0);
        if (kind == imp::GSINGLE_ELEMENT) kind = list.NextElement(0);
        if (kind == imp::GDONE) break;
        int n = list.GetL();
        // Text layers are stored with an offset; taking it off gives the layer whose switches
        // count. The note offset is tested first, and at most one offset is subtracted.
        if (n >= kNoteTextLayer) n -= kNoteTextLayer;
        else if (n >= kDimensionTextLayer) n -= kDimensionTextLayer;
        const std::uint32_t key = static_cast<std::uint32_t>(n);
        const bool shown = layers.IsOn(key) && layers.InView1(key);
        if (kind == imp::GLINE && shown) {
            std::unique_ptr<Line3d> line(list.MakeLine3d());
            if (line) longest = std::max(longest, Distance3d(line->StartPoint(), line->EndPoint()));
        } else if (kind == imp::GARC) {
            list.ArcAxis();
        }
        // A second way out beside GDONE: with 3 elements the walk ends as soon as Seek(0) gives 4.
        if (list.Seek(0) - 1 >= last) break;
    }
    return longest;
}

std::string ImportSession::RememberedPartFolder() { return g_partFolder; }
void ImportSession::ForgetRememberedPartFolder() { g_partFolder.clear(); }

ImportSession::ImportSession() {
    startUnits_ = ProfileUnits();
    // Any start unit but 1 counts as inch here, while startUnits_ keeps the profile's value as
    // read. The coordinate tolerance is not read here: it keeps its member default until an
    // import's choice replaces it.
    units_ = startUnits_ == 1 ? 1 : 0;
    angleTolerance_ = ProfileAngleTolerance();
    // Debug output follows IMPDEBUG alone.
    if (ProfileDebug())
        EnableDebugOutput();
    else
        DisableDebugOutput();
}

ImportSession::~ImportSession() {
    elementPicker_.reset();
    drawing_.reset();
}

// Needs the layer table as well as the drawing, so it answers 0 for a new drawing until
// BuildDisplay has set the table. Annotation items alone are enough: a drawing with no elements
// can still be shown and saved.
int ImportSession::HasGeometry() const {
    if (!drawing_ || !layerTable_) return 0;
    if (drawing_->Elements() && drawing_->Elements()->GetCount() > 0) return 1;
    return drawing_->Items() && drawing_->Items()->HasData() ? 1 : 0;
}

int ImportSession::NothingToSave() const {
    // A failed write leaves the drawing unsaved: the questions still ask.
    return !HasGeometry() || drawing_->Written() ? 1 : 0;
}

int ImportSession::Box(const std::string& text, int captionId, unsigned type, SessionFront& front) {
    return win::MessageBox(front.BoxOwner(), text.c_str(), ImportText(captionId).c_str(), type);
}

void ImportSession::Fail(const std::string& caption, const std::string& text, SessionFront& front) {
    failed_ = true;
    win::MessageBox(front.BoxOwner(), text.c_str(), caption.c_str(), win::MB_OK | win::MB_ICONSTOP);
}

void ImportSession::CloseDrawing(SessionFront& front) {
    // Called first so that the front can let go of what it built while the drawing still exists.
    // It is also called when there is no drawing, so a front must accept that.
    front.DrawingDropped();
    if (drawing_) {
        front.Caption("");
        drawing_.reset();
        layerTable_ = nullptr;
        // A unit question still open belongs to the old drawing and must not reach the next one.
        unitCheck_ = 0;
    }
    filePath_.clear();
    folder_.clear();
    elementPicker_.reset();
}

int ImportSession::AskToSave(SessionFront& front) {
    int question = 0;
    // The unsaved question wins when a drawing is both unwritten and changed. The modified one
    // needs a flag raised since the last successful save.
    if (!NothingToSave()) question = kQuestionNotSaved;
    else if (elementsDeleted_ || blocksChanged_) question = kQuestionModified;
    if (!question) return kAnswerDrop;
    return front.AskToSave(question);
}

// True only allows the caller to go on; the drawing stays until CloseDrawing. A file dialog
// cancelled afterwards therefore leaves the old drawing in place.
bool ImportSession::DropForNew(SessionFront& front) {
    if (!drawing_) return true;
    const int a = AskToSave(front);
    if (a == kAnswerKeep) return false;
    if (a == kAnswerSave) {
        // The file a script named is the next drawing's, not the save's.
        ImportScript& script = Script();
        const std::optional<std::string> next = script.file;
        script.file.reset();
        SaveDrawing(1, front.GroupPatterns(), front);
        script.file = next;
        // A cancelled or failed save keeps the drawing.
        if (!NothingToSave() && !(drawing_ && drawing_->Written())) return false;
    }
    return true;
}

bool ImportSession::QueryClose(SessionFront& front) {
    if (!drawing_) return true;
    const int a = AskToSave(front);
    if (a == kAnswerKeep) return false;
    if (a == kAnswerSave) {
        // Saves to the default file without a dialog, so the only way this save can hold up the
        // close is by failing.
        SaveDrawing(0, front.GroupPatterns(), front);
        if (failed_) return false;
    }
    CloseDrawing(front);
    return true;
}

bool ImportSession::SaveAndClose(SessionFront& front) {
    if (!drawing_) return true;
    if (!NothingToSave()) {
        SaveDrawing(0, front.GroupPatterns(), front);
        // A drawing that could not be written is not thrown away with the
        // program: the user has been told and may save it elsewhere.
        if (failed_) return false;
    }
    CloseDrawing(front);
    return true;
}

void ImportSession::ImportGivenFile(int type, const std::string& path, SessionFront& front) {
    givenFile_ = path;
    ImportDrawing(type, front);
    // ImportDrawing can return before it takes the name, as when the user keeps the old drawing.
    // Without this reset the next import from the dialog would use the leftover name.
    givenFile_.reset();
}

void ImportSession::ImportDrawing(int type, SessionFront& front) {
    failed_ = false;
    imp::ResetTolerances();
    if (ProfileDebug()) EnableDebugOutput();
    if (drawing_ && !DropForNew(front)) return;
    if (!storedToleranceSaid_) {
        const std::string refusal = StoredCoordToleranceRefusal(coordTolerance_);
        if (!refusal.empty()) {
            storedToleranceSaid_ = true;
            Box(refusal, kStrWarning, win::MB_OK | win::MB_ICONEXCLAMATION, front);
        }
    }
    std::optional<ImportChoice> choice;
    if (givenFile_) {
        const std::string path = *givenFile_;
        givenFile_.reset();
        choice = GivenImportChoice(path, fileType_, angleTolerance_, coordTolerance_, front.BoxOwner());
        if (!choice) failed_ = true;
    } else {
        choice = Script().active
                     ? ScriptedImportChoice(type, fileType_, angleTolerance_, coordTolerance_, front.BoxOwner())
                     : front.ChooseImport(type, fileType_, units_, angleTolerance_, coordTolerance_);
    }
    if (!choice) {
        // A script that yields no usable file has failed; a user who cancels the dialog has not.
        if (Script().active) failed_ = true;
        return;
    }
    front.ImportFileChosen(type, choice->path);
    coordTolerance_ = choice->coordTolerance;
    angleTolerance_ = choice->angleTolerance;
    // The old drawing goes only now that the new file is chosen.
    CloseDrawing(front);
    front.ClearView();
    fileType_ = choice->twoD;
    importType_ = type;
    filePath_ = choice->path;
    front.Caption(":" + NameOf(filePath_));
    drawing_ = std::make_unique<Impf>(filePath_, type, choice->includeDimensions, choice->includeText, startUnits_);
    if (!drawing_->HasError()) {
        front.ShowPrompt(kStrChecking);
        // An IGES reader gets its coordinate tolerance in inches whatever unit was chosen: 0.0254
        // mm becomes 0.001. The other types get the number as chosen.
        const double coordInches = choice->units == 1 ? coordTolerance_ / kMmPerInch : coordTolerance_;
        drawing_->SetTolerances(angleTolerance_, type == kTypeIges ? coordInches : coordTolerance_);
        // The return value can be ignored because a failure also leaves an error, which the test
        // below picks up.
        drawing_->CreateReader();
    }
    if (drawing_->HasError()) {
        // Copied, since Error() returns a reference into the drawing that the next line destroys.
        const std::string message = drawing_->Error();
        drawing_.reset();
        layerTable_ = nullptr;
        front.Caption("");
        Fail("Error!", message, front);
        return;
    }
    // Read before SetUnits, which converts it and hands it to the reader; that is also why the
    // reader must exist by now.
    bulgeInches_ = ProfileBulgeInches();
    if (type != kTypeIges) SetUnits(choice->units, front);
    front.ShowPrompt(kStrProcessing);
    // Used as a printf format below, so the stored text must take a long and then a string, in
    // that order, within its first 40 characters.
    const std::string format = ImportText(kStrProcessedEntity).substr(0, 40);
    long count = 0;
    ProgressPace pace;
    for (;;) {
        const int done = drawing_->Step();
        // Tested before the end of the drawing, so a stop asked for during the last step still
        // discards everything. No box is shown; only the failure flag records it.
        if (front.StopRequested()) {
            drawing_.reset();
            layerTable_ = nullptr;
            front.Caption("");
            front.ClearPrompt();
            failed_ = true;
            return;
        }
        if (done) break;
        const std::string name = drawing_->EntityName();
        // The count has to rise before the pace is asked. With the two swapped, entities read
        // within the 40 ms would be missing from the number shown.
        if (!name.empty() && ++count && pace.Due()) {
            char text[128];
            std::snprintf(text, sizeof text, format.c_str(), count, name.c_str());
            front.ShowProgress(text);
        }
    }
    if (drawing_->HasError()) {
        // A fatal reader error ends the import; the program goes on.
        const std::string message = drawing_->Error();
        drawing_.reset();
        layerTable_ = nullptr;
        front.Caption("");
        front.ClearPrompt();
        Fail("Error!", message, front);
        return;
    }
    drawing_->TakeResult();
    // An IGES result keeps the unit code the file declared, which the warning below compares with
    // the session's unit.
    if (type != kTypeIges) drawing_->StampUnits(units_);
    elementsDeleted_ = blocksChanged_ = 0;
    // Must follow TakeResult, which supplies the lists, and precede the HasGeometry test, which
    // needs the layer table set in here.
    BuildDisplay(front);
    if (HasGeometry()) {
        SetFileType(fileType_, front);
        if (RemoveDuplicatesWanted(fileType_)) {
            front.ShowPrompt(kStrRemoving);
            RemoveDuplicateGeometry(front);
        }
        front.ClearPrompt();
        if (type == kTypeIges) {
            // Warns only on a clear mismatch: code 0 with the session in millimetres, or 1 with it
            // in inches. Any other code passes without a word.
            const int code = drawing_->Result().Units();
            if (code == 0 && units_ == 1)
                Box(ImportText(kStrIgesInch), kStrWarning, win::MB_OK | win::MB_ICONEXCLAMATION, front);
            else if (code == 1 && units_ == 0)
                Box(ImportText(kStrIgesMm), kStrWarning, win::MB_OK | win::MB_ICONEXCLAMATION, front);
        }
    }
    drawing_->CloseInput();
}

void ImportSession::BuildDisplay(SessionFront& front) {
    front.ShowPrompt(kStrBuilding);
    layerTable_ = drawing_ ? drawing_->Layers() : nullptr;
    // The extents stay zero when there are no elements or none can be computed, so an
    // annotation-only drawing has no height in z.
    extentMin_ = extentMax_ = Point3d(0, 0, 0);
    imp::GeomList* list = drawing_ ? drawing_->Elements() : nullptr;
    if (list && list->GetCount() > 0 && list->ComputeExtents(0)) {
        extentMin_ = list->GetLocation();
        extentMax_ = list->GetEnd();
    }
    if (HasGeometry()) {
        elementPicker_ = std::make_unique<imp::ElementPicker>(list);
        // Arms AskUnits, and so has to happen before the front shows the drawing and reports its
        // longest line. IGES has its own check after the import.
        unitCheck_ = importType_ != kTypeIges ? 1 : 0;
    }
    front.DrawingBuilt();
    if (!HasGeometry()) Box(ImportText(kStrNoData), kStrVorda, win::MB_OK | win::MB_ICONSTOP, front);
}

// Asks once per drawing: unitCheck_ is 1 while armed, 0 when settled and 100 after a warning,
// until SetUnits is called. An inch drawing whose longest line is 120 may be millimetres; a
// millimetre one with 30 may be inches. Exactly 50 raises neither question.
void ImportSession::AskUnits(double longest, SessionFront& front) {
    if (!drawing_ || unitCheck_ != 1) return;
    unitCheck_ = 0;
    const int code = drawing_->Result().Units();
    const unsigned question = win::MB_OK | win::MB_ICONQUESTION;
    if (importType_ != kTypeWireframe && code == 0 && longest > 50.0) {
        Box(ImportText(kStrMaybeMm), kStrWarning, question, front);
        unitCheck_ = 100;
    } else if (importType_ != kTypeWireframe && code == 1 && longest < 50.0) {
        Box(ImportText(kStrMaybeInch), kStrWarning, question, front);
        unitCheck_ = 100;
    } else if (importType_ == kTypeWireframe && units_ == 1) {
        Box(ImportText(kStrLoadedInch), kStrWarning, question, front);
    }
}

void ImportSession::RemoveDuplicateGeometry(SessionFront& front) {
    int removed = 0;
    // Without a picker this counts as a failed removal, not as a list without duplicates.
    const int ok = elementPicker_ ? elementPicker_->RemoveDuplicates(5, &removed) : 0;
    std::string text;
    if (!ok) {
        text = ImportText(kStrRemoveFailed);
    } else if (removed > 0) {
        char buf[200];
        std::snprintf(buf, sizeof buf, ImportText(kStrRemoved).c_str(), removed);
        text = buf;
    } else {
        text = ImportText(kStrNoDuplicates);
    }
    Box(text, kStrVorda, win::MB_OK | win::MB_ICONSTOP, front);
    if (ok && removed > 0) {
        // The list changed under the picker's tree and the display.
        elementPicker_ = std::make_unique<imp::ElementPicker>(drawing_->Elements());
        front.DuplicatesRemoved();
    }
}

void ImportSession::SaveDrawing(int withDialog, int groupPatterns, SessionFront& front) {
    if (!HasGeometry()) return;
    failed_ = false;
    const bool twoD = fileType_ == kFile2d;
    std::string path;
    const std::string base = BaseNameOf(filePath_);
    const char* ext = twoD ? "prt" : "imp";
    if (withDialog) {
        std::string start = folder_;
        if (twoD) start = DefaultFolder(kFile2d, g_partFolder);
        // For a drawing read from bracket.dxf the proposal is bracket.prt in 2-D and bracket.imp
        // in 3-D.
        const std::string proposal = JoinFolder(start, base + "." + ext);
        const std::optional<std::string> chosen =
            Script().active ? ScriptedSaveFile(proposal) : front.ChooseSaveFile(twoD, start, proposal);
        // A cancelled dialog leaves failed_ false, so callers that must know have to look at the
        // drawing's state instead.
        if (!chosen) return;
        path = *chosen;
        if (twoD) g_partFolder = FolderOf(path);
    } else {
        // The name is fixed, so saves without a dialog in one folder all go to the same file,
        // whatever the drawing is called.
        path = JoinFolder(folder_, twoD ? "qxpart.prt" : "part.imp");
        // The work folder of the default file is the program's own: made when missing.
        std::error_code ec;
        // The error code keeps a failed create from throwing; the write below then decides the
        // outcome.
        if (!folder_.empty()) std::filesystem::create_directories(plat::MapPath(folder_), ec);
    }
    front.ShowPrompt(kStrSaving);
    drawing_->StampUnits(units_);
    // Overrides the line above: a loaded wireframe is written with unit 0 even while the session
    // is in millimetres.
    if (drawing_->Type() == kTypeWireframe) drawing_->StampUnits(0);
    // Counts attempts, including those whose write fails.
    ++saves_;
    if (!drawing_->Write(fileType_, path, groupPatterns)) {
        Fail("Error!", drawing_->Error(), front);
    } else {
        // Cleared on success only, so after a failed write the changes still raise the save
        // question.
        elementsDeleted_ = 0;
        blocksChanged_ = 0;
        lastSaved_ = path;
    }
    front.ClearPrompt();
}

void ImportSession::SetFileType(int fileType, SessionFront& front) {
    fileType_ = fileType == kFile2d ? 1 : 0;
    folder_ = DefaultFolder(fileType_, g_partFolder);
    if (fileType_ == kFile2d) {
        // 2-D output suits a flat drawing: with a tolerance of 0.001, a z range from 0 to 0.5
        // brings the warning.
        if (HasGeometry() && std::fabs(extentMax_.z() - extentMin_.z()) > coordTolerance_)
            Box(ImportText(kStr3dPatterns), kStrWarning, win::MB_OK | win::MB_ICONEXCLAMATION, front);
    } else if (HasGeometry()) {
        win::WriteProfileString("Morvalen", "CurrentFile", BaseNameOf(filePath_).c_str());
    }
    // Comes last because the front may show the drawing here and call AskUnits, which needs the
    // unit check and extents already set.
    front.FileTypeSet(fileType_);
}

void ImportSession::LoadWireframe(SessionFront& front) {
    failed_ = false;
    if (drawing_ && !DropForNew(front)) return;
    const std::string folder = DefaultFolder(kFile3d, g_partFolder);
    std::optional<std::string> chosen = Script().active ? ScriptedWireframe() : front.ChooseWireframe(folder);
    if (!chosen) {
        if (Script().active) failed_ = true;
        return;
    }
    const std::string path = *chosen;
    CloseDrawing(front);
    front.ClearView();
    fileType_ = kFile3d;
    folder_ = folder;
    // Only a test that the file opens: the reader below is given the path, not this handle. The
    // old drawing is already closed, so a failure leaves none.
    std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "r");
    if (!f) {
        failed_ = true;
        return;
    }
    std::fclose(f);
    filePath_ = path;
    front.Caption(" : " + NameOf(path));
    auto list = std::make_unique<imp::GeomList>();
    front.ShowPrompt(kStrProcessing);
    const std::string format = ImportText(kStrProcessedEntity).substr(0, 40);
    imp::WireframeLoad load;
    ProgressPace pace;
    const bool ok = imp::LoadWireframeFile(plat::MapPath(path).string(), *list, imp::WireframeRule::Importer, &load,
                                           [&](long count, const char* kind) {
                                               if (pace.Due()) {
                                                   char text[128];
                                                   std::snprintf(text, sizeof text, format.c_str(), count, kind);
                                                   front.ShowProgress(text);
                                               }
                                               // Returning false ends the reading, and load.stopped
                                               // then tells a stop from a bad file. A stop is
                                               // marked without a box, a bad file gets the
                                               // wrong-format message.
                                               return !front.StopRequested();
                                           });
    if (!ok) {
        front.Caption("");
        front.ClearPrompt();
        filePath_.clear();
        if (load.stopped) {
            failed_ = true;
            return;
        }
        Fail(ImportText(kStrError), ImportText(kStrWrongFormat), front);
        return;
    }
    auto layers = std::make_unique<imp::ImpLayerMap>(30);
    layers->Number(1);
    drawing_ = std::make_unique<Impf>(std::move(list), std::move(layers), startUnits_);
    drawing_->SetTolerances(angleTolerance_, coordTolerance_);
    // Set before BuildDisplay and SetFileType, since the unit check and AskUnits both go by it.
    importType_ = kTypeWireframe;
    elementsDeleted_ = blocksChanged_ = 0;
    SetUnits(startUnits_, front);
    BuildDisplay(front);
    SetFileType(fileType_, front);
}

void ImportSession::SetUnits(int units, SessionFront& front) {
    // Anything but 1 is taken as inch, so units_ holds only 0 or 1.
    units_ = units == 1 ? 1 : 0;
    if (drawing_ && drawing_->Type() != kTypeWireframe) {
        drawing_->SetBulgeFactor(BulgeInUnits(bulgeInches_, units_));
        // After a unit warning, the first unit set corrects the result's stamp: an inch file
        // warned as maybe millimetres gets 1 when the user switches. Otherwise a switch leaves the
        // stamp alone until the next save writes it.
        if (unitCheck_ == 100) {
            unitCheck_ = 0;
            drawing_->StampUnits(units_);
        }
    }
    front.UnitsSet(units_);
}

}  // namespace importer
