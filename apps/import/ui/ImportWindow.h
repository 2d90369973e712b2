// ImportWindow: the importer's main window. It holds the current drawing
// (an Impf with its element list, annotation, layer table and blocks), the
// settings of the last import, the painters of this view and of the zoom
// window, the pick highlighter and the element picker; it carries out the
// import, save and load commands and draws the drawing with its
// annotation below a one-line prompt.
#pragma once

#include <memory>
#include <string>

#include "apps/import/core/Impf.h"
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

class ImportWindow : public View3dWindow {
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
    int HasGeometry() const;
    int NothingToSave() const;
    int CloseDrawing();
    void BuildDisplay();
    void BuildPicker();
    void FitView(View3dWindow* window);
    void Redraw(View3dWindow* window, GeomPainter* painter, int progress);
    // 1 when the user stopped the display.
    int DrawElements(GeomPainter* painter, imp::GeomList* list, int layerMode, int first, int last, int progress);
    void ZoomAll();
    // Clears the view and draws the drawing again (what a paint shows).
    void Refresh();
    void AskUnits(double longest);

    // Commands.
    void ImportDrawing(int type);
    void SaveDrawing(int withDialog);
    int AskToSave();
    void SetFileType(int fileType);
    void LoadWireframe();
    void SetUnits(int units);
    void RemoveDuplicateGeometry();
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

    void ShowPrompt(int id);
    void ClearPrompt();
    void SetMode(unsigned id) { mode_ = id; }
    unsigned Mode() const { return mode_; }

    Impf* Drawing() const { return drawing_.get(); }
    imp::ImpLayerMap* LayerTable() const { return layerTable_; }
    PickHighlighter* Picker() const { return picker_.get(); }
    imp::ElementPicker* ElementPickerOf() const { return elementPicker_.get(); }
    LayersWindow* Layers() const { return layersWindow_.get(); }
    ImportZoomWindow* ZoomView() const { return zoomWindow_.get(); }
    GeomPainter* MainPainter() const { return painter_.get(); }
    GeomPainter* ZoomPainter() const { return zoomPainter_.get(); }
    imp::GeomList* TextList() const { return textList_.get(); }
    imp::GeomList* AnnotationList() const { return annotationList_; }
    int ZoomShown() const { return zoomShown_; }
    int FileType() const { return fileType_; }
    int Units() const { return units_; }
    int StartUnits() const { return startUnits_; }
    int UnitCheck() const { return unitCheck_; }
    int ElementsDeleted() const { return elementsDeleted_; }
    int BlocksChanged() const { return blocksChanged_; }
    void SetBlocksChanged(int flag) { blocksChanged_ = flag; }
    double CoordTolerance() const { return coordTolerance_; }
    const std::string& Folder() const { return folder_; }
    const std::string& FilePath() const { return filePath_; }
    const std::string& LastSavedPath() const { return lastSaved_; }
    int SaveCount() const { return saves_; }
    ImportPrompt* Prompt() const { return prompt_.get(); }
    // Whether the last command failed (scripts end with 1).
    bool LastCommandFailed() const { return failed_; }
    void ClearFailure() { failed_ = false; }
    bool LastDisplayStopped() const { return stopped_; }
    int LastImportType() const { return importType_; }
    static std::string RememberedPartFolder();
    static void ForgetRememberedFolders();

    // The Blocks List's highlight of a block's records (0: none) and their
    // deletion (without undo), with the blocks nested inside.
    bool SelectBlock(int blockNumber);
    bool DeleteBlock(int blockNumber);

    int zoomBoxAutoShow = 1;

private:
    void Caption(const std::string& suffix);
    void Fail(const std::string& caption, const std::string& text, unsigned icon);
    void DrawTextsNearView(int progress);
    void BuildAnnotationLists(int progress);
    bool DropForNew();

    ChildAppWindow* frame_;
    unsigned mode_ = 0;
    std::unique_ptr<Impf> drawing_;
    imp::ImpLayerMap* layerTable_ = nullptr;
    std::unique_ptr<ImportPrompt> prompt_;
    std::unique_ptr<viewkit::ZoomBoxHandler> zoomIn_, zoomOut_;
    std::unique_ptr<LayersWindow> layersWindow_;
    std::unique_ptr<GeomPainter> painter_, zoomPainter_;
    std::unique_ptr<PickHighlighter> picker_;
    std::unique_ptr<imp::StrokeText> font_;
    std::unique_ptr<imp::GeomList> textList_, ownAnnotation_;
    imp::GeomList* annotationList_ = nullptr;
    double textWidth_ = 0.0;
    std::unique_ptr<imp::ElementPicker> elementPicker_, blockPicker_;
    std::unique_ptr<Pen> blackPen_, redPen_, whitePen_;
    std::unique_ptr<ImportZoomWindow> zoomWindow_;
    std::string folder_, filePath_, lastSaved_;
    int fileType_ = 0;
    int units_ = 0;
    int startUnits_ = 0;
    int importType_ = 0;
    Point3d extentMin_, extentMax_;
    IntPoint panStart_, panLast_;
    bool panning_ = false;
    double angleTolerance_ = 0.001047;
    double coordTolerance_ = 0.001;
    double bulgeInches_ = 0.05;
    int elementsDeleted_ = 0;
    int blocksChanged_ = 0;
    int unitCheck_ = 0;
    int zoomShown_ = 0;
    int saves_ = 0;
    bool failed_ = false;
    bool stopped_ = false;
    bool busy_ = false;
    int hScroll_ = 99, vScroll_ = 99;
};

ImportWindow* TheImportWindow();

}  // namespace importer_ui
