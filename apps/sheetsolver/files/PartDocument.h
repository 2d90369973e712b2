// PartDocument: SheetSolver's hub between the part model and what the user
// sees: the three window lists (part, flat-pattern and CAD/CAM windows) with
// the active window, the menu's checks and enabling, the settings, the
// status line, the stroke font, the message boxes, the selection, the
// part-check driver, and the model-change listener that draws each changed
// entity into the windows showing its database and saves the model image to
// AUTOSAVE.MDL as the automatic-save setting asks.
//
// The time of the last automatic save is process-wide (0 at start); the
// clock is the platform's (plat::NowSeconds), which tests replace.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/sheetsolver/files/DocumentWindow.h"
#include "apps/sheetsolver/fold/PartServices.h"
#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/ModelVisitor.h"

class AppSettings;
class PartCheckState;
class PartFileWindow;
class PartModel;
class PromptWind;
class Palette;
class Space;
class StrokeFont;
namespace win {
struct HMENU__;
}

// The part checker's driver of the part window (the document only keeps it).
class PartCheckDriver;

namespace sheetfiles {

class PartDocument : public ModelVisitor, public PartServices {
public:
    using Menu = win::HMENU__*;
    // The thirteen interactive edit commands whose menu checks exclude
    // each other.
    static constexpr std::int32_t kEditCommands[13] = {14007, 14008, 14033, 14034, 14035, 14055, 14056,
                                                       14057, 14058, 14059, 14063, 14064, 14071};

    PartDocument(PartModel* model, Menu menu, AppSettings* settings, PromptWind* statusLine);
    ~PartDocument() override;
    PartDocument(const PartDocument&) = delete;
    PartDocument& operator=(const PartDocument&) = delete;

    // Notification slots: 2D entities of the flat pattern and the CAD/CAM
    // view, 3D entities of the part (a flat database's 3D notice is passed
    // on in its 2D form). A whole-model notice (id 0) runs the automatic save.
    int VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d* entity, int code) override;
    int VisitEntity3d(ModelDb* db, std::int32_t id, const Entity3d* entity, int code) override;

    // Title 2041 "Plianta Message", exclamation icon; the text given, else
    // the string of the id.
    void ShowMessage(win::CWnd* owner, std::int32_t stringId, const char* text) override;
    AppSettings* Settings() override { return settings_; }
    PromptWind* StatusLine() override { return statusLine_; }

    // Returns the previous mode; sets the walk code (192 for mode 0, else 64
    // under a flat or CAD/CAM window, 128 under a part window).
    int SetViewMode(int mode);
    int ViewMode() const { return viewMode_; }

    // --- the window lists ------------------------------------------------------
    // Into the list of its display mode (numbered above every window when the
    // list has a head, linked after `after`); made active.
    void AddWindow(DocumentWindow* window, DocumentWindow* after);
    // Drops a list head and clears the pointer; the predecessor (or the part
    // window) becomes active.
    void RemoveWindow(DocumentWindow*& window);
    void CloseSideWindows();
    void SetActiveWindow(DocumentWindow* window, int activate);
    void RefreshWindows(int partWindows, int sideWindows, int full);
    void ClearWindows(int partWindows, int sideWindows);
    void RedrawWindows(int force);
    DocumentWindow* SetDrawWindow(DocumentWindow* window);
    // The windows of the three lists, the part window excepted.
    int CountWindows() const;
    int GetViewSpace(Space* out) const;
    // The active window's local coordinate system; false when it has none.
    bool LocalSpace(Space* out) const { return activeWindow_ && activeWindow_->LocalSpace(out); }
    DocumentWindow* PartWindow() const { return partWindows_; }
    DocumentWindow* FlatWindow() const { return flatWindows_; }
    DocumentWindow* CamWindow() const { return camWindows_; }
    DocumentWindow* ActiveWindow() const { return activeWindow_; }
    DocumentWindow* PreviousWindow() const { return previousWindow_; }
    DocumentWindow* DrawWindow() const { return drawWindow_; }

    // --- menu -------------------------------------------------------------------
    void SetCommandCheck(std::int32_t command, int state);
    void EnableCommand(int count, const std::int32_t* commands, int enable);
    Menu GetMenu() const { return menu_; }
    void SetMenu(Menu menu) { menu_ = menu; }

    // --- selection ----------------------------------------------------------------
    // Selects the entity and draws it highlighted (colour code 12); with
    // show, an element's data goes to the Inquire window, made visible.
    InquireView* Select(ModelDb* db, int kind, std::int32_t id, int show = 0);
    void ShowSelectedElement();
    InquireView* InquireWindow() const { return inquire_; }
    void SetInquireWindow(InquireView* inquire) { inquire_ = inquire; }
    // Redraws the selected entity (45, then 1000), selects nothing and grays
    // 14031 "Delete Selection".
    void ClearSelection(int hideInquire = 0);
    // Draws the selection with the code; enables 14031 unless the active
    // window is a CAD/CAM window.
    void ShowSelection(int code);

    PartModel* Model() const { return model_; }
    PartCheckDriver* CheckDriver() const { return checkDriver_; }
    void SetCheckDriver(PartCheckDriver* driver) { checkDriver_ = driver; }
    StrokeFont* Font() const { return font_.get(); }
    // The drawing palette: entity codes read the settings' colour table as
    // it stands, so a colour changed in the setup is drawn at once.
    Palette* GetPalette() const { return palette_.get(); }
    EntityRef GetSelection() const { return selection_; }
    bool HasSelection() const { return selection_.Table() != 7; }
    // The window and checker block the automatic save writes with.
    void SetAutoSaveSources(PartFileWindow* window, PartCheckState* checker) {
        autoWindow_ = window;
        autoChecker_ = checker;
    }

    // The last notification, kept while it is drawn.
    struct Notice {
        ModelDb* db = nullptr;
        std::int32_t id = 0;
        int code = 0;
        int space = 0;  // 4 a 2D entity, 8 a 3D entity
    };
    const Notice& LastNotice() const { return notice_; }

    // [Morvalen] PCHECK_PATH (default C:\KORVEN3D\SYS\) with AUTOSAVE.MDL.
    static std::string AutoSaveFile();
    // The process-wide time of the last automatic save (0: none yet).
    static std::int64_t LastAutoSave();
    static void SetLastAutoSave(std::int64_t seconds);

private:
    void AutoSave();
    DocumentWindow*& ListOf(int displayMode);
    void DrawNotice(const void* entity, int highlight);
    bool DrawInto(DocumentWindow* window, const void* entity, int highlight);
    void DrawSelection(int code);

    Menu menu_;
    AppSettings* settings_;
    PromptWind* statusLine_;
    int drawCounter_ = 0;
    DocumentWindow* drawWindow_ = nullptr;
    DocumentWindow* activeWindow_ = nullptr;
    DocumentWindow* previousWindow_ = nullptr;
    DocumentWindow* partWindows_ = nullptr;
    DocumentWindow* flatWindows_ = nullptr;
    DocumentWindow* camWindows_ = nullptr;
    ModelDb* selectionDb_ = nullptr;
    InquireView* inquire_ = nullptr;
    PartModel* model_;
    PartCheckDriver* checkDriver_ = nullptr;
    PartFileWindow* autoWindow_ = nullptr;
    PartCheckState* autoChecker_ = nullptr;
    std::unique_ptr<StrokeFont> font_;
    std::unique_ptr<Palette> palette_;
    EntityRef selection_;
    Notice notice_;
    int viewMode_ = 0;
};

}  // namespace sheetfiles
