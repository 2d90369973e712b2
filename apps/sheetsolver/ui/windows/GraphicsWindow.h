// GraphicsWindow: the Main Graphics Window, the one work window that shows
// the 3D part and keeps what belongs to the part rather than to a view:
// the hidden-line model, the two base-flange references of the automatic
// unfold, the flat-pattern and CAD/CAM windows it opens and closes, and the
// model-dependent menu states. The frame hands it every command; it passes
// the command to the active window's dispatcher first.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/files/PartFileWindow.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"

class PartCheckDriver;
class InquireWindow;
class PartModel;
namespace sheetfiles {
struct CadCamExport;
}

class GraphicsWindow : public WorkWindow, public PartFileWindow {
public:
    GraphicsWindow(win::CWnd* frame, sheetfiles::PartDocument* document, PartModel* model);
    ~GraphicsWindow() override;

    void Command(int id) override;
    void Reset() override;
    int AfterLoad();
    // 0 close both side windows, 1 open the flat window, 2 close it, 3 open
    // the CAD/CAM window, 4 close it.
    void BuildWindow(int kind);
    // False (message 2179) while a bend is unfolded.
    bool ReprocessPart(bool keepReferences);
    // False when another window was active: that window is closed instead.
    bool CanClose();
    // Export to VORDA CAD/CAM (14036): the flat pattern written as a CAD/CAM
    // part file; on success the CAD/CAM window's database holds it.
    bool ExportToCadCam();
    ModelDb* CamDb() const;

    std::int32_t GetReference(int which) const { return which == 1 ? outerLine_ : which == 0 ? innerLine_ : 0; }
    void SetReferenceId(int which, std::int32_t id);
    void SetResumeFlag(int flag) { resumeFlag_ = flag; }
    int ResumeFlag() const { return resumeFlag_; }
    PartModel* Model() const { return model_; }
    WorkWindow* FlatWorkWindow() const;
    WorkWindow* CamWorkWindow() const;
    // The automatic unfold (14023): the checker run on the two references.
    int RunDudevu();
    // The picked references drawn in their colours (3 outer, 6 inner).
    void HighlightBaseFlangeLines();
    PartCheckDriver* CheckDriver() const { return checkDriver_.get(); }
    // The Bending Setup's neutral axis factor and bend-table choice given to
    // the part checker, for the unfolds that follow.
    void ApplyBendSettings();
    InquireWindow* Inquiry() const { return inquire_.get(); }

    // What the part files need of the part window.
    win::CWnd* Owner() override { return this; }
    std::uint32_t Reference(int kind) override { return static_cast<std::uint32_t>(GetReference(kind)); }
    void SetReference(int kind, std::uint32_t id) override { SetReferenceId(kind, static_cast<std::int32_t>(id)); }
    void SetReferencesRestored(int restored) override { resumeFlag_ = restored; }
    std::string WindowName() override { return Title(); }

    bool OnHeap() const override { return false; }

private:
    PartModel* model_;
    std::unique_ptr<sheetfiles::CadCamExport> export_;
    std::unique_ptr<sheetdisplay::HiddenLineModel> hidden_;
    std::unique_ptr<PartCheckDriver> checkDriver_;
    std::unique_ptr<InquireWindow> inquire_;
    std::int32_t outerLine_ = 0;
    std::int32_t innerLine_ = 0;
    int resumeFlag_ = 0;
};
