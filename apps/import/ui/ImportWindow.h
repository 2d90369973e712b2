// ImportWindow: the importer's main window. Its ImportSession holds the
// current drawing (an Impf with its element list, annotation, layer table
// and blocks), the settings of the last import and the element picker, and
// carries out the import, save and load commands; the window is the
// session's front: its dialogs, prompt and caption, the painters of this
// view and of the zoom window and the pick highlighter, and it draws the
// drawing with its annotation below a one-line prompt.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "apps/import/core/Impf.h"
#include "apps/import/core/ImportSession.h"
#include "apps/import/ui/GeomPainter.h"
#include "apps/import/ui/LayersWindow.h"
#include "apps/import/ui/PickHighlighter.h"
#include "lib/geometry/Point3d.h"
#include "lib/importgeom/ElementPicker.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/StrokeText.h"
#include "lib/viewkit/ZoomBoxHandler.h"
#include "lib/viewkit/ZoomWindow.h"
#include "lib/window/PromptWind.h"
#include "lib/window/View3dWindow.h"

class ChildAppWindow;

namespace importer_ui {

class ImportWindow;
using importer::Impf;

class ImportPrompt : public PromptWind {
public:
    explicit ImportPrompt(win::CWnd* parent) : PromptWind(parent, 0, 0, 1) {}
    void ShowPromptText(const char* text);
};

class ImportZoomWindow : public viewkit::ZoomWindow {
public:
    ImportZoomWindow(ImportWindow* owner, const char* caption, Pen* erase, Pen* track);
    int Paint(PaintEvent e) override;

private:
    ImportWindow* owner_;
};

class ImportWindow : public View3dWindow, private importer::SessionFront {
public:
    ImportWindow(ChildAppWindow* frame, int kind);
    ~ImportWindow() override;

    int MouseButtonDown(MouseEvent e) override;
    int MouseButtonUp(MouseEvent e) override;
    int MouseMove(MouseEvent e) override;
    int Paint(PaintEvent e) override;
    win::LRESULT WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void Layout();
    // The scroll bars' next position (1..99, wrapping) for a scroll code.
    static int ScrollPosition(int current, unsigned code, int thumb);

    // The drawing.
    int HasGeometry() const { return session_.HasGeometry(); }
    int NothingToSave() const { return session_.NothingToSave(); }
    int CloseDrawing();
    void BuildPicker();
    void FitView(View3dWindow* window);
    void Redraw(View3dWindow* window, GeomPainter* painter, int progress);
    // 1 when the user stopped the display.
    int DrawElements(GeomPainter* painter, imp::GeomList* list, int layerMode, int first, int last, int progress);
    void ZoomAll();
    // Clears the view and draws the drawing again (what a paint shows).
    void Refresh();
    void AskUnits(double longest) { session_.AskUnits(longest, *this); }

    // Commands.
    void ImportDrawing(int type) { session_.ImportDrawing(type, *this); }
    void ImportGivenFile(int type, const std::string& path) { session_.ImportGivenFile(type, path, *this); }
    void SaveDrawing(int withDialog);
    int AskToSave() { return session_.AskToSave(*this); }
    void SetFileType(int fileType) { session_.SetFileType(fileType, *this); }
    void LoadWireframe() { session_.LoadWireframe(*this); }
    void SetUnits(int units) { session_.SetUnits(units, *this); }
    void SetStandardView(unsigned id);
    void ZoomIn();
    void ZoomOut();
    void ShowLayers();
    // The main view drawn again, and the Zoom Window when it is shown.
    void RedrawViews();
    void Unselect();
    void ShowBlocks();
    void UndoDeletion();
    void PrintView();
    void ToggleZoomWindow(bool show);
    void PlaceZoomWindow();
    // The end of the program: false when the user keeps it running.
    bool QueryClose() { return session_.QueryClose(*this); }
    bool SaveAndClose() { return session_.SaveAndClose(*this); }

    void ShowPrompt(int id) override;
    void ClearPrompt() override;
    void SetMode(unsigned id) { mode_ = id; }
    unsigned Mode() const { return mode_; }

    const importer::ImportSession& Session() const { return session_; }
    Impf* Drawing() const { return session_.Drawing(); }
    imp::ImpLayerMap* LayerTable() const { return session_.LayerTable(); }
    PickHighlighter* Picker() const { return picker_.get(); }
    imp::ElementPicker* ElementPickerOf() const { return session_.ElementPicker(); }
    LayersWindow* Layers() const { return layersWindow_.get(); }
    ImportZoomWindow* ZoomView() const { return zoomWindow_.get(); }
    GeomPainter* MainPainter() const { return painter_.get(); }
    GeomPainter* ZoomPainter() const { return zoomPainter_.get(); }
    imp::GeomList* TextList() const { return textList_.get(); }
    imp::GeomList* AnnotationList() const { return annotationList_; }
    int ZoomShown() const { return zoomShown_; }
    int FileType() const { return session_.FileType(); }
    int Units() const { return session_.Units(); }
    int StartUnits() const { return session_.StartUnits(); }
    int UnitCheck() const { return session_.UnitCheck(); }
    int ElementsDeleted() const { return session_.ElementsDeleted(); }
    int BlocksChanged() const { return session_.BlocksChanged(); }
    void SetBlocksChanged(int flag) { session_.SetBlocksChanged(flag); }
    double CoordTolerance() const { return session_.CoordTolerance(); }
    const std::string& Folder() const { return session_.Folder(); }
    const std::string& FilePath() const { return session_.FilePath(); }
    const std::string& LastSavedPath() const { return session_.LastSavedPath(); }
    int SaveCount() const { return session_.SaveCount(); }
    ImportPrompt* Prompt() const { return prompt_.get(); }
    // Whether the last command failed (scripts end with 1).
    bool LastCommandFailed() const { return session_.LastCommandFailed(); }
    void ClearFailure() { session_.ClearFailure(); }
    bool LastDisplayStopped() const { return stopped_; }
    int LastImportType() const { return session_.LastImportType(); }
    static std::string RememberedPartFolder();
    static void ForgetRememberedFolders();

    // The Blocks List's highlight of a block's records (0: none) and their
    // deletion (without undo), with the blocks nested inside.
    bool SelectBlock(int blockNumber);
    bool DeleteBlock(int blockNumber);

    int zoomBoxAutoShow = 1;

private:
    // The session's front.
    int AskToSave(int question) override;
    std::optional<importer::ImportChoice> ChooseImport(int type, int twoD, int units, double angleTolerance,
                                                       double coordTolerance) override;
    std::optional<std::string> ChooseSaveFile(bool twoD, const std::string& startFolder,
                                              const std::string& proposal) override;
    std::optional<std::string> ChooseWireframe(const std::string& folder) override;
    int GroupPatterns() const override;
    void ImportFileChosen(int type, const std::string& path) override;
    win::HWND BoxOwner() const override { return GetSafeHwnd(); }
    void ShowProgress(const std::string& text) override;
    bool StopRequested() override;
    void Caption(const std::string& suffix) override;
    void ClearView() override;
    void DrawingDropped() override;
    void DrawingBuilt() override;
    void FileTypeSet(int fileType) override;
    void UnitsSet(int units) override;
    void DuplicatesRemoved() override;

    void DrawTextsNearView(int progress);
    void BuildAnnotationLists(int progress);

    ChildAppWindow* frame_;
    importer::ImportSession session_;
    unsigned mode_ = 0;
    std::unique_ptr<ImportPrompt> prompt_;
    std::unique_ptr<viewkit::ZoomBoxHandler> zoomIn_, zoomOut_;
    std::unique_ptr<LayersWindow> layersWindow_;
    std::unique_ptr<GeomPainter> painter_, zoomPainter_;
    std::unique_ptr<PickHighlighter> picker_;
    std::unique_ptr<imp::StrokeText> font_;
    std::unique_ptr<imp::GeomList> textList_, ownAnnotation_;
    imp::GeomList* annotationList_ = nullptr;
    double textWidth_ = 0.0;
    std::unique_ptr<imp::ElementPicker> blockPicker_;
    std::unique_ptr<Pen> blackPen_, redPen_, whitePen_;
    std::unique_ptr<ImportZoomWindow> zoomWindow_;
    IntPoint panStart_, panLast_;
    bool panning_ = false;
    int zoomShown_ = 0;
    bool stopped_ = false;
    bool busy_ = false;
    int hScroll_ = 99, vScroll_ = 99;
};

ImportWindow* TheImportWindow();

}  // namespace importer_ui
