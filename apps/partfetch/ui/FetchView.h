// FetchView: PartFetch's part window. It owns the loaded part (the segment
// ring and its reader with the line-type table), draws it with solid and
// dotted pens, and carries out Zoom All, the zoom boxes, Pan, Print and the
// line-type toggle by picking; a prompt line under it says what the active
// command expects.
#pragma once
#include <memory>
#include <string>

#include "apps/partbridge/CamPartReader.h"
#include "lib/viewkit/Seg2dRing.h"
#include "lib/window/InputHandler.h"
#include "lib/window/Pen.h"
#include "lib/window/PromptWind.h"
#include "lib/window/ViewWindow.h"

class ChildAppWindow;

namespace partfetch_ui {

class FetchView;

// Toggles the line type of the segment nearest to a click while the view's
// toggle flag is set.
class LineTypePicker : public InputHandler {
public:
    LineTypePicker(FetchView* view, viewkit::Seg2dRing* ring) : InputHandler(nullptr), view_(view), ring_(ring) {}
    void MouseButtonDown(MouseEvent e) override;
    int LastPicked() const { return picked_; }

private:
    FetchView* view_;
    viewkit::Seg2dRing* ring_;
    int picked_ = 0;
};

// The rubber box of Zoom In (mode 1) and Zoom Out (mode 0) on a flat view.
class FetchZoomBox : public InputHandler {
public:
    FetchZoomBox(FetchView* view, int mode) : InputHandler(nullptr), view_(view), mode_(mode) {}
    void MouseButtonDown(MouseEvent e) override;
    void MouseMove(MouseEvent e) override;
    void MouseButtonUp(MouseEvent e) override;
    int Mode() const { return mode_; }
    bool Zoomed() const { return zoomed_; }

private:
    FetchView* view_;
    int mode_;
    bool down_ = false;
    bool zoomed_ = false;
    Point2d start_, end_;
};

class FetchView : public ViewWindow {
public:
    explicit FetchView(ChildAppWindow* frame);
    ~FetchView() override;

    int MouseButtonDown(MouseEvent e) override;
    int MouseButtonUp(MouseEvent e) override;
    int MouseMove(MouseEvent e) override;
    int Paint(PaintEvent e) override;
    // The window's mouse messages become the library's mouse events.
    win::LRESULT WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    // The part window above the prompt line, the top 25 pixels left to the
    // tool bar.
    void Relayout();
    // Empty path: the file dialog. 1 when a part was loaded.
    // named: the path was given on the program's command line, whose
    // failures are said as those of a chosen file.
    int LoadPart(const std::string& path, bool named = false);
    void ZoomAll();
    void ZoomIn();
    void ZoomOut();
    void Toggle();
    void Pan();
    void Print();
    // 1 drawn, 0 stopped by Esc.
    int DrawPart();

    void ShowPrompt(int id);
    void RestorePrompt();
    bool HasSegments() const { return ring_.Count() > 0; }

    void SetCommand(unsigned id) { command_ = id; }
    unsigned Command() const { return command_; }
    void SetToggleFlag(int f) { toggle_ = f; }
    int ToggleFlag() const { return toggle_; }

    viewkit::Seg2dRing& Ring() { return ring_; }
    partbridge::CamPartReader& Reader() { return *reader_; }
    PromptWind* Prompt() const { return prompt_.get(); }
    LineTypePicker* Picker() const { return picker_.get(); }
    // Draws one segment with the pen of its line type (dashed: wiped first).
    void DrawSegmentAs(const Seg2d& s, int dashed);
    // Whether the last load wrote the views file.
    bool ViewsFileWritten() const { return viewsWritten_; }
    const std::string& PartName() const { return partName_; }

protected:
    void OnPaint();

private:
    int WriteViewsFile();

    IntPoint panStart_;
    IntPoint panCurrent_;
    bool panning_ = false;
    unsigned command_ = 0;
    ChildAppWindow* frame_;
    viewkit::Seg2dRing ring_;
    std::unique_ptr<LineTypePicker> picker_;
    std::unique_ptr<PromptWind> prompt_;
    std::unique_ptr<FetchZoomBox> zoomIn_;
    std::unique_ptr<FetchZoomBox> zoomOut_;
    int unit_ = 0;
    Pen solid_{0, 1, Color(0, 0, 0)};
    Pen hidden_{2, 1, Color(0, 0, 0)};
    Pen erase_{0, 1, Color(255, 255, 255)};
    int toggle_ = 0;
    std::unique_ptr<partbridge::CamPartReader> reader_;
    bool viewsWritten_ = false;
    std::string partName_;
    DECLARE_MESSAGE_MAP()
};

}  // namespace partfetch_ui
