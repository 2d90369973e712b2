// WorkWindow: a child window that shows one model database through a 3D
// view and takes the user's picks. The main graphics window, the flat and
// CAD/CAM windows and the user's extra work windows are all work windows.
//
// A work window keeps the armed command (a document-wide mode: every change
// goes through PartDocument::SetCommandCheck, which reaches each window tree
// through SetToolbarCheck), runs the view commands itself, hands the picks
// of the armed mode on, draws the model and its overlays in a fixed order,
// and nests: a Work Window box makes a child window whose region is framed
// in its parent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/sheetsolver/files/DocumentWindow.h"
#include "apps/sheetsolver/ui/windows/BoxInputHandler.h"
#include "lib/window/ScreenDevice.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "apps/sheetsolver/files/PartFileWindow.h"
#include "lib/window/View3dWindow.h"

class AxisTriad;
class DisplayVisitor;
class EntityRef;
class Edit;
class Entity3d;
class ModelDb;
class RubberBand;
class ScreenDevice;
namespace sheetfiles {
class PartDocument;
}
namespace sheetdisplay {
class DimensionSet;
class DimText;
class HiddenLineModel;
class HiddenLineWindow;
}
class Entity2d;

class WorkWindow : public View3dWindow, public DocumentWindow, public CommandSource {
public:
    WorkWindow(win::CWnd* parent, sheetfiles::PartDocument* document, ModelDb* db, const char* title,
               const std::string* fileName, int displayMode, int kind, std::uint32_t style);
    ~WorkWindow() override;
    WorkWindow(const WorkWindow&) = delete;
    WorkWindow& operator=(const WorkWindow&) = delete;

    // --- the dispatcher -----------------------------------------------------------
    // Arms the command in every window of the document, runs it when it
    // needs no pick, and shows its prompt.
    virtual void Command(int id);
    // Forget the part (before a load).
    virtual void Reset();
    // The status line's prompt for the armed mode.
    virtual void ShowPrompt();
    // Only through the document (SetCommandCheck).
    void SetMode(int mode, int previous);
    void SetModeInTree(int mode, int previous);
    static bool IsViewCommand(int id);

    // --- drawing ------------------------------------------------------------------
    void Redisplay();
    int DrawModel(ModelDb* db);
    int DrawOverlays();
    void ApplyWorldWindow();
    void SetStandardView();
    // Fits the whole model (no box) or zooms to the box; 0 without elements.
    int ZoomAll(bool redisplay, const Rect2d* box);
    void Retitle();
    void SetFileName(const std::string* name);
    void SetNumber(int number) override;
    void SetHiddenLineModel(sheetdisplay::HiddenLineModel* model) { hiddenLineModel_ = model; }

    // --- picking --------------------------------------------------------------------
    // The ELEMENT id under the pixel (library coordinates), 0 for none; with
    // select the document's selection follows the pick.
    std::int32_t PickElement(IntPoint pixel, bool select, ModelDb* db = nullptr);
    bool PickPoint(IntPoint pixel, Point3d* out);
    // One pick of the unfold's base lines; true when both are known now.
    bool PickBaseFlangeLine(IntPoint pixel);

    // --- printing and the document's drawing -------------------------------------
    // Prints what the window shows with its title line under the top edge.
    void Print();
    // The entity through the display visitor in a palette colour.
    int DrawEntity(Entity2d* entity, int colour);
    // A line in window pixels (y up), inverted on the screen; any other
    // entity is left alone and its type returned.
    int DrawRubberLine(Entity2d* entity);
    bool HasColorTable() const;
    std::uint32_t CurrentCommand() const override { return static_cast<std::uint32_t>(mode_); }

    // --- dimensions and notes ------------------------------------------------------
    // This window's set (null before the first dimension command armed here).
    sheetdisplay::DimensionSet* Dimensions() const { return dimensions_.get(); }
    // Makes the set on first use.
    sheetdisplay::DimensionSet* EnsureDimensions();
    // The view the dimension builders place texts and arrows in.
    const sheetdisplay::HiddenLineWindow* DimensionView();
    bool DrawDimensionSet(sheetdisplay::DimensionSet* set, bool withTexts);
    bool DrawDimension(sheetdisplay::DimensionSet* set, int kind, int index, bool withText);
    bool DrawDimensionText(sheetdisplay::DimensionSet* set, const sheetdisplay::DimText* text);
    bool DeleteDimensionAt(sheetdisplay::DimensionSet* set, IntPoint pixel);
    // Drops the dimension command and this window's set.
    void ClearDimensions();

    // --- the local coordinate system ----------------------------------------------
    bool LocalSpace(Space* out) const override;
    // The Inquire By ID window closed: the slot emptied, 14075 enabled, Inquire armed.
    void CloseInquireById();

    // --- the window tree ------------------------------------------------------------
    // Pre-order walk of root's tree: returns the cursor's window, advances it.
    static WorkWindow* NextInTree(WorkWindow* root, WorkWindow** cursor);
    void AddChild(WorkWindow* child);
    // Out of the parent's list; every window below is deleted.
    void DetachFromTree();
    // A child of this window's root over the box (or the last Work Window
    // box); null when refused.
    WorkWindow* CreateChildWindow(const char* title, const Rect2d* box);
    void PlaceChild(IntPoint* position, Extent* size);
    // The frame of this window in its parent: shown where its region is
    // (when the two views look the same way), or taken off.
    void ShowFrame();
    void HideFrame();
    bool FrameDrawn() const { return frameDrawn_; }
    void UpdateFrame();
    void DrawChildFrames();
    void HideOtherFrames();
    // The document's root window of this window's display mode.
    WorkWindow* RootWindow() const;
    // Makes this the document's active window.
    void MakeActive();
    // The close box: the document's window is closed and deleted.
    void CloseWindow();

    // --- accessors -------------------------------------------------------------------
    int DisplayMode() const override { return displayMode_; }
    int Number() const override { return number_; }
    int Mode() const { return mode_; }
    int PreviousMode() const { return previousMode_; }
    const std::string& Title() const { return title_; }
    std::string FileName() const { return fileName_ ? *fileName_ : std::string(); }
    WorkWindow* Parent() const { return parent_; }
    WorkWindow* FirstChild() const { return firstChild_; }
    WorkWindow* NextSibling() const { return nextSibling_; }
    win::CWnd* Frame() const { return frame_; }
    ::DisplayVisitor* GetDisplayVisitor() const { return displayVisitor_.get(); }
    bool HiddenLinesOn() const { return hiddenLines_ != 0; }
    ModelDb* Database() const { return modelDb_; }
    sheetfiles::PartDocument* Document() const { return document_; }
    Point2d BoxCorner1() const { return boxCorner1_; }
    Point2d BoxCorner2() const { return boxCorner2_; }
    BoxInputHandler* BoxHandler(int kind) { return boxHandlers_[kind].get(); }
    // What the last redisplay did: 0 nothing (no elements), 1 the model, 2
    // the hidden-line painting.
    int LastDrawing() const { return lastDrawing_; }
    // The marker of the global coordinate system, handle of the Rotate drag.
    AxisTriad* GlobalAxes() const { return globalAxes_.get(); }

    // --- editing commands (commands/WorkWindowEdits.cpp) ------------------------------
    // how 1: the element under the pixel; 7: the document's selection.
    int DeleteGeometry(int how, IntPoint pixel);
    int DeleteRegion();
    int UndoRedo(bool undo);
    std::int32_t BendOfSelection(const EntityRef& selection);
    std::int32_t BendAtPick(IntPoint pixel);
    int FoldBend(bool fold, std::int32_t bendId);
    int FoldAllBends(bool fold);
    int UpdateModel(bool flat);
    int ModifyBend(std::int32_t bendId);
    int ModifyThickness();
    bool KeepsFoldState() const { return true; }
    int ArcCorner(IntPoint pixel);
    void CoordinateDialogClosed(int result);
    // The local coordinate system's marker; null while the global one holds.
    AxisTriad* LocalAxes() const { return localAxes_.get(); }
    std::unique_ptr<AxisTriad>* LocalAxesSlot() { return &localAxes_; }
    std::int32_t FirstLine() const { return firstLine_; }

    // --- what the document needs -------------------------------------------------------
    DocumentWindow* NextWindow() const override { return nextWindow_; }
    void SetNextWindow(DocumentWindow* next) override { nextWindow_ = next; }
    DocumentWindow* Predecessor() const override { return parent_; }
    void SetBorder(bool) override {}
    void ScrollBarsOff() override {}
    // Made the active window: menu marks, caption drawn active.
    void Activate() override;
    // No longer the active window: caption drawn inactive.
    void Deactivate() override;
    int Activate(WinEvent e) override { return View3dWindow::Activate(e); }
    int Deactivate(WinEvent e) override { return View3dWindow::Deactivate(e); }
    void Hide() override { ChildAppWindow::Hide(); }
    bool IsOpen() const override { return Handle() != nullptr; }
    bool OutOfDate() const override { return true; }
    void Redraw(bool full) override;
    void ClearContents() override;
    // The window-dependent menu states, applied for this window.
    void UpdateMenus() override;
    // The document's mode broadcast: every window of this tree takes the
    // mode (command) with the previous one (state).
    void SetToolbarCheck(std::int32_t command, int state) override { SetModeInTree(command, state); }
    bool TakesColours() const override { return true; }
    void ZoomToFit() override { ZoomAll(false, nullptr); }
    bool Draw(ModelDb* db, const void* entity, int space, int colourCode, bool xorLine) override;
    bool ViewSpace(Space* out) const override;
    bool OnHeap() const override { return true; }

    // --- library events ------------------------------------------------------------------
    int MouseButtonDown(MouseEvent e) override;
    int MouseButtonUp(MouseEvent e) override;
    int MouseMove(MouseEvent e) override;
    int Resize(ResizeEvent e) override;
    int Paint(PaintEvent e) override;

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, win::CPoint p);
    void OnLButtonUp(UINT flags, win::CPoint p);
    void OnMouseMove(UINT flags, win::CPoint p);
    void OnClose();
    void ReturnToPreviousMode();
    // The editing commands' share of the dispatcher: -1 when the id or mode
    // is not theirs.
    int ArmEditCommand(int id);
    int PickEditCommand(IntPoint p);
    int EditPromptId() const;
    void DrawEditHighlights();
    void ShowStatus(std::uint32_t stringId);
    void ClearStatus();
    // The frame menu the document works on (the frame's current menu).
    void TakeFrameMenu();

    sheetfiles::PartDocument* document_;
    ModelDb* modelDb_;
    int displayMode_;
    int mode_ = 0;
    int previousMode_ = 0;
    int hiddenLines_ = 0;
    sheetdisplay::HiddenLineModel* hiddenLineModel_ = nullptr;

private:
    void DrawFrame(const Point2d& c1, const Point2d& c2);
    bool FrameVisible() const;
    void UnlinkFromParent();
    void ForgetChildFrames();
    IntPoint LibraryPoint(win::CPoint p) const;
    void Pan(IntPoint from, IntPoint to);
    // The dimension and inquiry commands of the dispatcher (their own file).
    bool ArmInquiryCommand(int id);
    void ResetDimensionCommand(int id);
    bool InquiryPick(IntPoint p);
    void ReleaseInquiryWindows();
    // Inquire armed again: the reference point and the data windows' edits go.
    void ResetInquiryFields();
    void DimensionDrag(IntPoint p);
    int InquiryPrompt() const;
    // Stage 0 the edited geometry, 1 the reference point, dimensions and marks.
    void DrawInquiryOverlays(int stage);

    const std::string* fileName_;
    std::string title_;
    int number_ = 0;
    win::CWnd* frame_;
    std::unique_ptr<ScreenDevice> device_;
    std::unique_ptr<::DisplayVisitor> displayVisitor_;
    std::unique_ptr<BoxInputHandler> boxHandlers_[4];
    std::unique_ptr<RubberBand> rubberBand_;
    std::unique_ptr<AxisTriad> globalAxes_;
    std::unique_ptr<AxisTriad> localAxes_;
    std::int32_t firstLine_ = 0;
    std::unique_ptr<sheetdisplay::DimensionSet> dimensions_;
    std::unique_ptr<sheetdisplay::HiddenLineWindow> dimensionView_;
    WorkWindow* parent_ = nullptr;
    WorkWindow* firstChild_ = nullptr;
    WorkWindow* nextSibling_ = nullptr;
    WorkWindow* previousSibling_ = nullptr;
    DocumentWindow* nextWindow_ = nullptr;
    Point2d boxCorner1_;
    Point2d boxCorner2_;
    IntRect paintRect_;
    IntPoint lastMouse_;
    IntPoint downPoint_;
    bool captionActive_ = false;
    bool frameDrawn_ = false;
    Point2d drawn1_, drawn2_;
    int lastDrawing_ = 0;

    DECLARE_MESSAGE_MAP()
};

// The element's geometry as a 3D entity, whatever the database holds.
bool GetElementEntity3d(ModelDb* db, std::int32_t elementId, Entity3d* out);
// X, Y (and Z unless the database is a flat pattern) typed into edit
// fields, divided by the units factor; false when a counted field is empty.
bool ReadPointFromEdits(ModelDb* db, double unitFactor, Edit* x, Edit* y, Edit* z, Point3d* out);
