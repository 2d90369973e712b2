// ImportSession: the importer's current drawing and what it does without a
// window: the import (the save question, the choice of file, type and units,
// the reading with its progress, the duplicate removal and the messages of
// the units), the save and the wireframe load, with the settings of the last
// import. The program's window and its run without a window both drive one;
// what only a window does (dialogs shown, prompts, the display) goes through
// the SessionFront it is given.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "apps/import/core/Impf.h"
#include "lib/geometry/Point3d.h"
#include "platform/win/WinDefs.h"

namespace imp {
class ElementPicker;
class GeomList;
class ImpLayerMap;
}  // namespace imp

namespace importer {

// What the import dialog (or the script in its place) chose.
struct ImportChoice {
    std::string path;
    int twoD = 0;
    int units = 0;  // 0 inch, 1 millimetre (the dialog's; an IGES file has its own)
    int includeDimensions = 1;
    int includeText = 1;
    double coordTolerance = 0.0;  // in the chosen units
    double angleTolerance = 0.0;
};

// The questions before a drawing goes.
inline constexpr int kQuestionNotSaved = 1;
inline constexpr int kQuestionModified = 2;
// Their answers.
inline constexpr int kAnswerKeep = 0;  // cancelled: the drawing stays
inline constexpr int kAnswerDrop = 1;
inline constexpr int kAnswerSave = 2;

class SessionFront {
public:
    virtual ~SessionFront() = default;
    // kAnswerSave, kAnswerDrop or kAnswerKeep.
    virtual int AskToSave(int question) = 0;
    // Nothing when the dialog was cancelled.
    virtual std::optional<ImportChoice> ChooseImport(int type, int twoD, int units, double angleTolerance,
                                                     double coordTolerance) = 0;
    // The file a save writes, starting in `startFolder` with the name `proposal` (ext "prt" or "imp").
    virtual std::optional<std::string> ChooseSaveFile(bool twoD, const std::string& startFolder,
                                                      const std::string& proposal) = 0;
    virtual std::optional<std::string> ChooseWireframe(const std::string& folder) = 0;

    // Whether a save writes the patterns grouped (File > Group Patterns).
    virtual int GroupPatterns() const { return 1; }
    // The file of an import was chosen (by the dialog or the script): the
    // next import dialog of the type starts in its folder.
    virtual void ImportFileChosen(int /*type*/, const std::string& /*path*/) {}
    // The owner of the session's message boxes.
    virtual win::HWND BoxOwner() const { return nullptr; }
    virtual void ShowPrompt(int /*stringId*/) {}
    virtual void ClearPrompt() {}
    // The line of the reading's progress (at most every 40 ms).
    virtual void ShowProgress(const std::string& /*text*/) {}
    // True when the user asked to stop a reading.
    virtual bool StopRequested() { return false; }
    // The frame's caption after the product's name.
    virtual void Caption(const std::string& /*suffix*/) {}
    // The old drawing's picture goes, once the next file is chosen.
    virtual void ClearView() {}
    // What the front built on the drawing goes; the drawing is still there.
    virtual void DrawingDropped() {}
    // A new drawing is read: the front builds its display.
    virtual void DrawingBuilt() {}
    // The file type was set: the front shows it, and shows the drawing
    // (calling AskUnits with the longest line it showed).
    virtual void FileTypeSet(int /*fileType*/) {}
    virtual void UnitsSet(int /*units*/) {}
    // The duplicate removal changed the element list.
    virtual void DuplicatesRemoved() {}
};

class ImportSession {
public:
    // Reads the start units, the angle tolerance and the debug switch from the profile.
    ImportSession();
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    // The commands.
    void ImportDrawing(int type, SessionFront& front);
    // The import of a file named on the command line, without the dialog.
    void ImportGivenFile(int type, const std::string& path, SessionFront& front);
    void SaveDrawing(int withDialog, int groupPatterns, SessionFront& front);
    void LoadWireframe(SessionFront& front);
    void SetFileType(int fileType, SessionFront& front);
    void SetUnits(int units, SessionFront& front);
    // The question before the drawing goes: kAnswerKeep, kAnswerDrop or
    // kAnswerSave (1 with nothing to ask).
    int AskToSave(SessionFront& front);
    // The end of the program: false when the user keeps it running.
    bool QueryClose(SessionFront& front);
    // The frame's close: an unsaved drawing is saved to its default file
    // without a question, then closed. False when that save failed (the
    // drawing stays and the program with it).
    bool SaveAndClose(SessionFront& front);
    void CloseDrawing(SessionFront& front);
    // The question of the first display: whether the file's units look right
    // for the longest line shown.
    void AskUnits(double longest, SessionFront& front);

    int HasGeometry() const;
    int NothingToSave() const;
    Impf* Drawing() const { return drawing_.get(); }
    imp::ImpLayerMap* LayerTable() const { return layerTable_; }
    imp::ElementPicker* ElementPicker() const { return elementPicker_.get(); }
    int FileType() const { return fileType_; }
    int Units() const { return units_; }
    int StartUnits() const { return startUnits_; }
    int UnitCheck() const { return unitCheck_; }
    int ElementsDeleted() const { return elementsDeleted_; }
    void SetElementsDeleted(int flag) { elementsDeleted_ = flag; }
    int BlocksChanged() const { return blocksChanged_; }
    void SetBlocksChanged(int flag) { blocksChanged_ = flag; }
    double CoordTolerance() const { return coordTolerance_; }
    const std::string& Folder() const { return folder_; }
    const std::string& FilePath() const { return filePath_; }
    const std::string& LastSavedPath() const { return lastSaved_; }
    int SaveCount() const { return saves_; }
    bool LastCommandFailed() const { return failed_; }
    void ClearFailure() { failed_ = false; }
    void SetFailed() { failed_ = true; }
    int LastImportType() const { return importType_; }
    const Point3d& ExtentMin() const { return extentMin_; }
    const Point3d& ExtentMax() const { return extentMax_; }

    static std::string RememberedPartFolder();
    static void ForgetRememberedPartFolder();

private:
    void Fail(const std::string& caption, const std::string& text, SessionFront& front);
    int Box(const std::string& text, int captionId, unsigned type, SessionFront& front);
    bool DropForNew(SessionFront& front);
    // The initial display after an import or a load: layer table, extents,
    // element picker and unit check here, the painters and the picker of the
    // window in the front's DrawingBuilt.
    void BuildDisplay(SessionFront& front);
    void RemoveDuplicateGeometry(SessionFront& front);

    std::unique_ptr<Impf> drawing_;
    imp::ImpLayerMap* layerTable_ = nullptr;
    std::unique_ptr<imp::ElementPicker> elementPicker_;
    std::string folder_, filePath_, lastSaved_;
    std::optional<std::string> givenFile_;  // the next import's file, named on the command line
    int fileType_ = 0;
    int units_ = 0;
    int startUnits_ = 0;
    int importType_ = 0;
    Point3d extentMin_, extentMax_;
    double angleTolerance_ = 0.001047;
    double coordTolerance_ = 0.001;
    double bulgeInches_ = 0.05;
    int elementsDeleted_ = 0;
    int blocksChanged_ = 0;
    int unitCheck_ = 0;
    int saves_ = 0;
    bool failed_ = false;
    // A refused stored coordinate tolerance is said at the first import
    // only: the key is not rewritten, so every import meets it again.
    bool storedToleranceSaid_ = false;
};

// The longest line of an element list on the layers a display shows first
// (switched on and in view 1), as the window's first display measures it.
double LongestShownLine(imp::GeomList& list, const imp::ImpLayerMap& layers);

}  // namespace importer
