// CommitView: PartCommit's export window. One run reads part.3d from the
// work folder, asks for the target part file, writes the flat pattern into
// it (drawing the pattern as it is built, with the progress in the prompt
// line under it), hands the saved part over, and pauses so that the
// drawing stays visible.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/partbridge/FlatExport.h"
#include "lib/geometry/Part.h"
#include "lib/window/Pen.h"
#include "lib/window/PromptWind.h"
#include "lib/window/ViewWindow.h"

class ChildAppWindow;

namespace partcommit_ui {

// What a script or a test hands to the save dialog: the file chosen, or
// unset for a cancel.
struct CommitScriptState {
    bool active = false;
    std::optional<std::string> file;
    int dialogs = 0;
};
CommitScriptState& CommitScript();

class CommitView : public ViewWindow, public partbridge::ExportView {
public:
    explicit CommitView(ChildAppWindow* frame);
    ~CommitView() override;

    // The whole export run; target: the part file to write without asking
    // (empty: the save dialog). The message shown when it failed, else 0.
    int Run(const std::string& target = {});
    void Relayout();
    void ReadSettings();
    // Waits n milliseconds by the platform's clock, keeping windows painted.
    void Pause(unsigned milliseconds);

    void Prompt(const std::string& text) override;
    void Draw(const Seg2d& s, partbridge::ExportPen pen) override;
    void ShowExtent(const Rect2d& r) override;
    void Opened(const std::string& target) override;
    // The pattern drawn so far, again: whatever uncovers or repaints the
    // window during the pause still shows it.
    int Paint(PaintEvent e) override;

    const std::string& WorkFolder() const { return workFolder_; }
    const std::string& CurrentFile() const { return currentFile_; }
    PromptWind* PromptLine() const { return prompt_.get(); }
    // Set when the frame is being destroyed (tested after the dialog).
    static void SetClosing(bool closing);

private:
    std::string AskTarget();

    ChildAppWindow* frame_;
    std::unique_ptr<PromptWind> prompt_;
    std::unique_ptr<Part> part_;
    std::string workFolder_;
    std::string currentFile_;
    // What Draw drew, in order, erasures included.
    std::vector<std::pair<std::unique_ptr<Seg2d>, partbridge::ExportPen>> drawn_;
    Pen erase_{0, 1, Color(255, 255, 255)};
    Pen boundary_{0, 1, Color(0, 0, 255)};
    Pen construction_{2, 1, Color(0, 0, 0)};
};

}  // namespace partcommit_ui
