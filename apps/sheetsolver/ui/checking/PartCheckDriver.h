// PartCheckDriver: the automatic unfold as the part window sees it. The
// driver finds the check folder, makes the part checker with itself as the
// checker's issue sink, and turns every issue the checker raises into the
// Errors dialog; the unfold command, the work windows' picks and redraws and
// the delete commands reach the checker and the dialog through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/window/IntPair.h"

class CheckIssue;
class CheckerImageBlock;
class ErrorsDialog;
class GraphicsWindow;
class ModelDb;
class PartChecker;
class PartModel;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

class PartCheckDriver : public ModelVisitor {
public:
    // The check folder when PCHECK_PATH is missing or empty.
    static constexpr const char* kDefaultFolder = "C:\\korven3d\\sys";
    // The three tables, in the order they are looked for.
    static constexpr const char* kTables[3] = {"pcerror.dat", "pctable1.dat", "pctable2.dat"};

    PartCheckDriver(GraphicsWindow* parent, PartModel* model, sheetfiles::PartDocument* document);
    ~PartCheckDriver() override;
    PartCheckDriver(const PartCheckDriver&) = delete;
    PartCheckDriver& operator=(const PartCheckDriver&) = delete;

    // The checker's reports: kind 0 an issue (1 lets the checker go on), 1
    // the part was edited while an issue is shown, 2 the run has ended.
    int ReportIssue(std::int32_t value, std::int32_t second, void* problem, int kind) override;
    // Whether the settings ask for issues of this code's severity.
    int IsReported(const CheckIssue& issue) const;
    // Ends the checking of the part.
    void Finish(int redraw);
    // After a work window redrew: the issue's elements drawn again (on 1).
    int Highlight(int on);
    // A pick in a work window, taken while the Select button waits for one.
    void OnPick(WorkWindow* window, IntPoint pick);
    void OnErrorsWindowClosed();
    void RefreshResolve();
    // Non-zero: the run is over and the part's check state is cleared.
    void SetFinished(int flag);
    void SetSelectMode(int flag) { selectMode_ = flag; }
    int SelectMode() const { return selectMode_; }

    PartChecker* Checker() const { return checker_.get(); }
    ::ErrorsDialog* ErrorsDialog() const { return dialog_.get(); }
    // The Errors dialog exists and is shown.
    bool DialogOpen() const;
    // 1 when no run is under way (the export asks before it writes a part
    // whose checking stopped half way).
    int CheckCompleted() const { return finished_; }
    // The model image's checker block, null without a checker.
    CheckerImageBlock* ImageBlock() const { return imageBlock_.get(); }
    // The folder the tables were looked for in.
    const std::string& Folder() const { return folder_; }

    // Where the tables are looked for: PCHECK_PATH; when it is missing or
    // empty the default folder, or the tables shipped beside the program
    // when the default folder has none.
    static std::string FindCheckFolder(const std::string& programFolder);

private:
    void MakeDialog();
    void DropDialog();

    GraphicsWindow* parent_;
    ModelDb* db_;
    sheetfiles::PartDocument* document_;
    PartModel* model_;
    std::unique_ptr<PartChecker> checker_;
    std::unique_ptr<::ErrorsDialog> dialog_;
    // A dialog ended from inside one of its own handlers waits here until
    // the handler has returned.
    std::unique_ptr<::ErrorsDialog> retired_;
    std::unique_ptr<CheckerImageBlock> imageBlock_;
    int selectMode_ = 0;
    int finished_ = 1;
    std::string folder_;
};
