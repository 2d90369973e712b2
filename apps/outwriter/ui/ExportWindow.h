// ExportWindow: the exporter's main window. It owns the current drawing (a
// geometry list) and shows it through its 3-D view with its prompt line
// below; it holds what the loaders and writers read (output kind, units,
// the exported flag) and carries out the load, export, view, zoom and pan
// commands.
#pragma once

#include <memory>
#include <string>

#include "lib/geometry/Point3d.h"
#include "lib/importgeom/GeomList.h"
#include "lib/viewkit/ZoomBoxHandler.h"
#include "lib/window/PromptWind.h"
#include "lib/window/View3dWindow.h"

class ChildAppWindow;

namespace outwriter_ui {

// The prompt line with the progress texts of the loaders and writers.
class ExportPrompt : public PromptWind {
public:
    ExportPrompt(win::CWnd* parent) : PromptWind(parent, 0, 0, 1) {}
    void ShowPromptText(const char* text);
    // How many texts were drawn so far.
    long Shown() const { return shown_; }

private:
    long shown_ = 0;
};

class ExportWindow : public View3dWindow {
public:
    ExportWindow(ChildAppWindow* frame, int kind);
    ~ExportWindow() override;

    int MouseButtonDown(MouseEvent e) override;
    int MouseButtonUp(MouseEvent e) override;
    int MouseMove(MouseEvent e) override;
    int Paint(PaintEvent e) override;
    // The window's mouse messages become the library's mouse events.
    win::LRESULT WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    // The prompt line along the bottom of the frame and this window above it.
    void Layout();

    // The drivers of the three main commands.
    // Without a path the user chooses the part; with one (the program's
    // command line) that part is loaded.
    void LoadCamPart(const std::string& given = {});
    void LoadDrawingFile();
    void ExportDrawing();
    // 0: keep the drawing (Yes exports it first, Cancel does nothing);
    // 1: drop it.
    int AskToExport();
    void ShowLoadedDrawing();

    int HasGeometry() const { return drawing_ && drawing_->GetCount() > 0 ? 1 : 0; }
    void SetMetric(int flag);
    int Metric() const { return metric_; }
    void SetStandardView(unsigned commandId);
    void FitView();
    void DrawDrawing();
    // 1 when Esc stopped the drawing.
    int DrawElements(imp::GeomList& list, int start, int count);
    void ZoomAll();
    void ZoomIn();
    void ZoomOut();
    void ShowPrompt(int stringId);
    void ClearPrompt();
    void DumpDrawing();

    int IsExported() const { return exported_; }
    void SetExported(int flag) { exported_ = flag; }
    // True once after a Yes to the question whether to export the shown
    // drawing before it is dropped: the drawing was kept for that export.
    bool TakeExportFirst();
    void SetMode(unsigned mode) { mode_ = mode; }
    unsigned Mode() const { return mode_; }
    int OutputKind() const { return outputKind_; }
    int InputType() const { return inputType_; }
    imp::GeomList* Drawing() const { return drawing_.get(); }
    const std::string& FilePath() const { return filePath_; }
    const std::string& FileTitle() const { return fileTitle_; }
    ExportPrompt* Prompt() const { return prompt_.get(); }
    // Whether the last load or export command failed (scripts end with 1).
    bool LastCommandFailed() const { return failed_; }
    void ClearFailure() { failed_ = false; }
    // Whether the last export command wrote its file.
    bool LastExportOk() const { return exportOk_; }
    // Whether the last drawing was stopped by Esc.
    bool LastDrawingStopped() const { return stopped_; }

    // The current standard view code of the program (101 top).
    static int CurrentViewCode();
    static void SetCurrentViewCode(int code);

private:
    void DropDrawing(bool* cancelled);
    // The two halves of DropDrawing: the question whether the shown part
    // may go (false: keep it), and its going, once the next file is chosen.
    bool MayDropDrawing();
    void ReleaseDrawing();
    void SetCaptionFor(const std::string& name);
    void Fail(const std::string& caption, const std::string& text, unsigned icon);
    // The main window, which owns the program's boxes: a box stays above it
    // and a click on it brings the box forward instead of hiding it.
    win::HWND BoxOwner() const;

    ChildAppWindow* frame_;
    unsigned mode_ = 0;
    std::unique_ptr<imp::GeomList> drawing_;
    std::unique_ptr<ExportPrompt> prompt_;
    std::unique_ptr<viewkit::ZoomBoxHandler> zoomIn_;
    std::unique_ptr<viewkit::ZoomBoxHandler> zoomOut_;
    std::string filePath_;
    std::string fileTitle_;
    int inputType_ = 1;
    int outputKind_ = 0;
    int metric_ = 0;
    Point3d extentMin_;
    Point3d extentMax_;
    IntPoint panStart_;
    IntPoint panEnd_;
    bool panning_ = false;
    double coordTolerance_ = 1e-5;
    double angleTolerance_ = 1e-5;
    int exported_ = 0;
    bool exportFirst_ = false;
    bool failed_ = false;
    bool exportOk_ = false;
    bool stopped_ = false;
    bool drawing_busy_ = false;
};

}  // namespace outwriter_ui
