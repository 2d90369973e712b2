/*
 * Routes each model notice to the windows that should show it, and keeps the window lists, the
 * selection, the menu and the automatic save in step. A notice is stored in notice_, then
 * DrawNotice picks the windows and DrawInto filters and draws; the selection is drawn the same
 * way, with a temporary notice of its own. Two shared members steer that path: drawWindow_ narrows
 * drawing to one window, and viewMode_ 1 narrows it to the active one. Several methods therefore
 * set one of them just for the length of a call.
 */
#include "apps/sheetsolver/files/PartDocument.h"

#include <cstdio>
#include <filesystem>

#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/files/detail/FileTexts.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/setup/EscapePressed.h"
#include "lib/strokefont/StrokeFont.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/window/Palette.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/Dialog.h"
#include "platform/win/Menu.h"
#include "platform/win/WinDefs.h"

namespace sheetfiles {

namespace fd = files_detail;

namespace {

const plat::StringEntry kStrings[] = {
    {2048,
     "Cannot find the file font.txt. Check the FONTPATH in your WIN.INI. Text will not be displayed!"},
};
const plat::StringTableRegistrar kRegistrar("", kStrings);

// In seconds and shared by all documents, so a timed save by one also restarts the wait for the
// others. 0 means the wait has not started.
std::int64_t g_lastAutoSave = 0;

// Looks the colour up in the settings at each call and keeps no copy. The settings are not owned
// and must outlive the palette; without settings or a table the base palette answers.
class SettingsPalette : public Palette {
public:
    explicit SettingsPalette(AppSettings* settings) : settings_(settings) {}
    std::uint32_t CodeColor(std::int32_t code) const override {
        const ColorTable* table = settings_ ? settings_->ColorTable() : nullptr;
        if (!table) return Palette::CodeColor(code);
        return table->GetColor(static_cast<int>(CodeElement(code))).Value();
    }

private:
    AppSettings* settings_;
};

}  // namespace

std::int64_t PartDocument::LastAutoSave() { return g_lastAutoSave; }
void PartDocument::SetLastAutoSave(std::int64_t seconds) { g_lastAutoSave = seconds; }

PartDocument::PartDocument(PartModel* model, Menu menu, AppSettings* settings, PromptWind* statusLine)
    : menu_(menu), settings_(settings), statusLine_(statusLine), model_(model) {
    // Table 7 stands for "nothing selected"; HasSelection tests for exactly this value.
    selection_ = EntityRef(7, 0, 0);
    // FONTPATH is taken as a prefix: "font.txt" follows it directly.
    // Without it, the standard place, else the font shipped beside the
    // program.
    const std::string fontPath = win::GetProfileString(plat::kMorvalenSection, "FONTPATH", "");
    std::string file = fontPath.empty() ? "\\korven3d\\morvalen\\font.txt" : fontPath + "font.txt";
    std::FILE* f = fd::Open(file, "r");
    // The shipped font is tried only when FONTPATH is not set; a FONTPATH that leads nowhere ends
    // in the message below.
    if (!f && fontPath.empty()) {
        const std::filesystem::path shipped = plat::ExecutableFolder() / "font.txt";
        f = std::fopen(shipped.c_str(), "r");
        // The loader is also given the name, so it must be that of the file really opened.
        if (f) file = shipped.string();
    }
    if (f) {
        // The loader reads the file to its end and closes it.
        font_ = std::make_unique<StrokeFont>(f, 2, 25.0, 50.0, 0.0, 0, 0, 0, 0, file.c_str());
        // A font that opens but does not load is dropped without a message here. Font() returns
        // null then, as it does when no file was found.
        if (!font_->Loaded()) font_.reset();
    } else {
        win::MessageBox(nullptr, fd::Text(2048).c_str(), fd::Text(2021).c_str(), win::MB_OK | win::MB_ICONSTOP);
    }
    palette_ = std::make_unique<SettingsPalette>(settings_);
}

// The side windows go while font_ and palette_ still exist, since members are destroyed after this
// body. A part window still in the list gets calls here too, so it must not have been destroyed
// earlier.
PartDocument::~PartDocument() { CloseSideWindows(); }

int PartDocument::SetViewMode(int mode) {
    const int previous = viewMode_;
    viewMode_ = mode;
    const int display = activeWindow_ ? activeWindow_->DisplayMode() : 0;
    // 192 is 64 and 128 together, so mode 0 covers both kinds. With mode 1 and a flat window
    // active the code is 64; with no active window it is 128.
    Reset(mode == 0 ? 192 : display != 0 ? 64 : 128);
    return previous;
}

void PartDocument::ShowMessage(win::CWnd* owner, std::int32_t stringId, const char* text) {
    // A given text wins and the id is then not looked up; either one is cut to 300 characters.
    std::string shown = text ? std::string(text) : fd::Text(static_cast<std::uint32_t>(stringId));
    if (shown.size() > 300) shown.resize(300);
    win::MessageBox(owner ? owner->m_hWnd : nullptr, shown.c_str(), fd::Text(2041).c_str(),
                    win::MB_OK | win::MB_ICONEXCLAMATION);
}

std::string PartDocument::AutoSaveFile() {
    return fd::JoinFolder(fd::ProfileFolder("PCHECK_PATH", "C:\\KORVEN3D\\SYS\\"), "AUTOSAVE.MDL");
}

int PartDocument::VisitEntity3d(ModelDb* db, std::int32_t id, const Entity3d* entity, int code) {
    // The flat copy lives on this stack frame, which is enough because the notice is drawn before
    // the call returns.
    if (db && db->Mode() == 4 && entity) {
        const Entity2d flat = entity->ToEntity2d(nullptr);
        return VisitEntity2d(db, id, &flat, code);
    }
    notice_ = Notice{db, id, code, 8};
    DrawNotice(entity, 0);
    return 1;
}

int PartDocument::VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d* entity, int code) {
    notice_ = Notice{db, id, code, 4};
    // While drawWindow_ is set, as RefreshWindows does around each redraw, a whole-model notice
    // does not start a save.
    if (id == 0 && !drawWindow_) AutoSave();
    DrawNotice(entity, 0);
    return 1;
}

// --- drawing ------------------------------------------------------------------

void PartDocument::DrawNotice(const void* entity, int highlight) {
    // The order of the tests is the priority: an explicit draw window beats the view mode, and
    // both beat the choice by the database's owner.
    if (drawWindow_) {
        DrawInto(drawWindow_, entity, highlight);
        return;
    }
    if (viewMode_ == 1) {
        DrawInto(activeWindow_, entity, highlight);
        return;
    }
    const std::uint32_t owner = notice_.db ? notice_.db->Owner() : 0;
    // An owner other than 1, 2 or 3, or a notice without a database, selects no list and nothing
    // is drawn.
    DocumentWindow* w = owner == 1 ? partWindows_ : owner == 3 ? camWindows_ : owner == 2 ? flatWindows_ : nullptr;
    for (int guard = 0; w && guard < 10000; ++guard, w = w->NextWindow())
        if (!DrawInto(w, entity, highlight)) break;
}

// Returns false to end the pass over a window list. A window that merely does not suit the notice
// returns true, so the windows after it still get their turn.
bool PartDocument::DrawInto(DocumentWindow* window, const void* entity, int highlight) {
    if (!window) return true;
    // Esc stops a long drawing pass; polled every hundredth draw.
    if (drawCounter_++ % 100 == 0 && EscapePressed()) return false;
    // Id 0 means the whole model changed: a flat window is fitted and redrawn as a whole, and
    // needs no entity for it.
    if (notice_.id == 0 && window->DisplayMode() == 1) {
        window->ZoomToFit();
        window->Redraw(true);
        return true;
    }
    if (!entity || !notice_.db) return true;
    const int dbMode = notice_.db->Mode();
    // Mode 8 data goes only to part windows (display mode 0), and mode 4 data only to the others.
    if (dbMode == 8 && window->DisplayMode() != 0) return true;
    if (dbMode == 4 && window->DisplayMode() == 0) return true;
    int code = window->TakesColours() ? notice_.code : 0;
    // Tested after the colour is reduced, so a window that takes no colours gets code 0 and no XOR
    // line.
    const bool xorLine = code == 4015;
    if (highlight && !window->Draw(notice_.db, entity, notice_.space, 45, false)) return false;
    return window->Draw(notice_.db, entity, notice_.space, code, xorLine);
}

void PartDocument::DrawSelection(int code) {
    const int table = selection_.Table();
    if (!selectionDb_ || (table != 1 && table != 2 && table != 4)) return;
    // DrawNotice reads notice_, so each drawn element overwrites it; the real last notice is put
    // back at the end.
    const Notice kept = notice_;
    auto draw = [this, code](std::int32_t id) {
        notice_ = Notice{selectionDb_, id, code, selectionDb_->Mode() == 4 ? 4 : 8};
        if (selectionDb_->Mode() == 4) {
            Entity2d e;
            if (selectionDb_->ReadElementEntity2d(&e, id, 0, nullptr)) DrawNotice(&e, 0);
        } else {
            Entity3d e;
            if (selectionDb_->ReadElementEntity3d(&e, id, 0, nullptr)) DrawNotice(&e, 0);
        }
    };
    if (table == 1) {
        draw(selection_.Id());
    } else {
        // A figure or a flange is drawn as the elements it holds.
        const std::int32_t owner = selection_.Id();
        const auto n = static_cast<std::int32_t>(selectionDb_->Count(1));
        for (std::int32_t id = 1; id <= n; ++id) {
            const bool in = table == 2 ? selectionDb_->IsInFigure(1, id, owner) != 0
                                       : selectionDb_->OwningFlange(1, id, nullptr) == owner;
            if (in) draw(id);
        }
    }
    notice_ = kept;
}

// --- window lists ---------------------------------------------------------------

DocumentWindow*& PartDocument::ListOf(int displayMode) {
    // Returns the head itself by reference, so AddWindow can fill an empty list through it. Any
    // mode but 1 and 2 means the part list.
    return displayMode == 1 ? flatWindows_ : displayMode == 2 ? camWindows_ : partWindows_;
}

void PartDocument::AddWindow(DocumentWindow* window, DocumentWindow* after) {
    if (!window) return;
    DocumentWindow*& head = ListOf(window->DisplayMode());
    if (!head) {
        head = window;
    } else {
        // Numbers run across all three lists: with windows 1, 2 and 5 open the new one becomes 6.
        // The first window of a list keeps the number it came with.
        int highest = 0;
        for (DocumentWindow* list : {partWindows_, flatWindows_, camWindows_})
            for (DocumentWindow* w = list; w; w = w->NextWindow())
                if (w->Number() > highest) highest = w->Number();
        window->SetNumber(highest + 1);
        DocumentWindow* at = after;
        // `after` must belong to this same list; without it the window goes to the end.
        if (!at)
            for (at = head; at->NextWindow(); at = at->NextWindow()) {
            }
        window->SetNextWindow(at->NextWindow());
        at->SetNextWindow(window);
    }
    if (window != partWindows_) window->SetBorder(true);
    window->ScrollBarsOff();
    SetActiveWindow(window, 1);
}

void PartDocument::RemoveWindow(DocumentWindow*& window) {
    // The reference may be a list head itself, as in CloseSideWindows, and is then nulled below;
    // the copy keeps the window reachable.
    DocumentWindow* w = window;
    if (!w) return;
    w->Hide();
    if (w == partWindows_) partWindows_ = nullptr;
    if (w == flatWindows_) {
        flatWindows_ = nullptr;
        if (menu_) win::CheckMenuItem(menu_, 14014, win::MF_BYCOMMAND | win::MF_UNCHECKED);
    }
    if (w == camWindows_) {
        camWindows_ = nullptr;
        if (menu_) win::CheckMenuItem(menu_, 14068, win::MF_BYCOMMAND | win::MF_UNCHECKED);
    }
    if (partWindows_) partWindows_->UpdateMenus();
    w->Deactivate();
    // When the part window itself goes, partWindows_ is already null, so without a predecessor no
    // window is active afterwards.
    DocumentWindow* next = w->Predecessor() ? w->Predecessor() : partWindows_;
    if (activeWindow_ == w) activeWindow_ = nullptr;
    if (drawWindow_ == w) drawWindow_ = nullptr;
    activeWindow_ = next;
    if (next) next->Activate();
    previousWindow_ = nullptr;
    window = nullptr;
    // Only a window made on the heap is deleted; its pointers here are cleared first.
    if (w->OnHeap()) delete w;
}

void PartDocument::CloseSideWindows() {
    if (flatWindows_) RemoveWindow(flatWindows_);
    if (camWindows_) RemoveWindow(camWindows_);
    if (partWindows_) partWindows_->Deactivate();
    // SetActiveWindow returns at once for the window already active, so this is cleared to make
    // the part window go through full activation.
    activeWindow_ = nullptr;
    if (partWindows_) SetActiveWindow(partWindows_, 1);
    drawCounter_ = 0;
}

void PartDocument::SetActiveWindow(DocumentWindow* window, int activate) {
    if (!window || window == activeWindow_) return;
    previousWindow_ = activeWindow_;
    const int mode = viewMode_;
    // Whatever is drawn during the switch goes to the active window only. The member is set
    // directly, so the walk code from SetViewMode stays.
    viewMode_ = 1;
    if (previousWindow_) previousWindow_->Deactivate();
    activeWindow_ = window;
    const bool otherMode = !previousWindow_ || previousWindow_->DisplayMode() != window->DisplayMode();
    window->ActiveChanged(previousWindow_);
    if (inquire_) inquire_->WindowChanged(otherMode);
    if (activate) window->Activate();
    if (otherMode) window->UpdateMenus();
    viewMode_ = mode;
}

void PartDocument::RefreshWindows(int partWindows, int sideWindows, int full) {
    auto refresh = [&](DocumentWindow* list) {
        for (DocumentWindow* w = list; w; w = w->NextWindow()) {
            // Notices raised by this redraw reach this window alone, not its neighbours in the
            // list.
            drawWindow_ = w;
            w->Redraw(full != 0);
            drawWindow_ = nullptr;
        }
    };
    if (partWindows) refresh(partWindows_);
    if (sideWindows) {
        refresh(flatWindows_);
        refresh(camWindows_);
    }
}

void PartDocument::ClearWindows(int partWindows, int sideWindows) {
    auto clear = [](DocumentWindow* list) {
        for (DocumentWindow* w = list; w; w = w->NextWindow()) w->ClearContents();
    };
    if (partWindows) clear(partWindows_);
    if (sideWindows) {
        clear(flatWindows_);
        clear(camWindows_);
    }
}

void PartDocument::RedrawWindows(int force) {
    if (!force) return;
    for (DocumentWindow* w = partWindows_; w; w = w->NextWindow())
        if (w->IsOpen() && w->OutOfDate()) w->Redraw(false);
}

DocumentWindow* PartDocument::SetDrawWindow(DocumentWindow* window) {
    DocumentWindow* previous = drawWindow_;
    drawWindow_ = window;
    return previous;
}

int PartDocument::CountWindows() const {
    int n = 0;
    for (DocumentWindow* list : {partWindows_, flatWindows_, camWindows_})
        for (DocumentWindow* w = list; w; w = w->NextWindow()) ++n;
    // Only the head of the part list is left out: two part windows and one flat window count as 2.
    return partWindows_ ? n - 1 : n;
}

int PartDocument::GetViewSpace(Space* out) const {
    return activeWindow_ && activeWindow_->ViewSpace(out) ? 1 : 0;
}

// --- menu and selection ------------------------------------------------------------

void PartDocument::SetCommandCheck(std::int32_t command, int state) {
    for (DocumentWindow* w : {partWindows_, flatWindows_, camWindows_})
        if (w) w->SetToolbarCheck(command, state);
    if (!menu_) return;
    // All edit commands are unchecked and then the matching one is checked, so a command outside
    // the list leaves none checked.
    for (std::int32_t c : kEditCommands) {
        win::CheckMenuItem(menu_, static_cast<unsigned>(c), win::MF_BYCOMMAND | win::MF_UNCHECKED);
        if (c == command) win::CheckMenuItem(menu_, static_cast<unsigned>(c), win::MF_BYCOMMAND | win::MF_CHECKED);
    }
}

void PartDocument::EnableCommand(int count, const std::int32_t* commands, int enable) {
    if (!partWindows_ || !menu_ || !commands) return;
    for (int i = 0; i < count; ++i)
        win::EnableMenuItem(menu_, static_cast<unsigned>(commands[i]),
                            win::MF_BYCOMMAND | (enable ? win::MF_ENABLED : (win::MF_GRAYED | win::MF_DISABLED)));
}

InquireView* PartDocument::Select(ModelDb* db, int kind, std::int32_t id, int show) {
    // The old selection must be redrawn while it is still recorded. This also grays 14031, which
    // stays gray until ShowSelection.
    ClearSelection();
    selection_ = EntityRef(kind, id, 0);
    selectionDb_ = db;
    DrawSelection(12);
    if (show && inquire_ && kind == 1) {
        inquire_->ShowElement(db, id);
        if (!inquire_->IsVisible()) inquire_->Show();
    }
    return inquire_;
}

void PartDocument::ShowSelectedElement() {
    if (!HasSelection() || selection_.Table() != 1 || !inquire_) return;
    inquire_->ShowElement(selectionDb_, selection_.Id());
    DrawSelection(12);
}

void PartDocument::ClearSelection(int hideInquire) {
    if (HasSelection()) {
        if (hideInquire && inquire_) inquire_->Hide();
        // Both redraws read selection_ and selectionDb_, so they have to come before these are
        // reset.
        DrawSelection(45);
        DrawSelection(1000);
        selection_ = EntityRef(7, 0, 0);
        selectionDb_ = nullptr;
    }
    const std::int32_t del = 14031;
    EnableCommand(1, &del, 0);
}

void PartDocument::ShowSelection(int code) {
    if (!HasSelection()) return;
    const int mode = viewMode_;
    // Mode 0 draws the selection in all windows of its database's list, not just the active one.
    viewMode_ = 0;
    DrawSelection(code);
    viewMode_ = mode;
    const std::int32_t del = 14031;
    EnableCommand(1, &del, activeWindow_ && activeWindow_->DisplayMode() == 2 ? 0 : 1);
}

void PartDocument::AutoSave() {
    if (!settings_ || !model_) return;
    const std::int32_t every = settings_->AutoSave();
    if (every == 0) return;
    // The setting is in minutes; a negative one skips the clock and saves at each whole-model
    // notice.
    if (every > 0) {
        const std::int64_t now = plat::NowSeconds();
        // The first notice only starts the clock, so nothing is saved right after the program
        // starts.
        if (g_lastAutoSave == 0) {
            g_lastAutoSave = now;
            return;
        }
        // With a setting of 10, a notice after 600 seconds does not save yet, one after 601 does.
        if (now - g_lastAutoSave <= static_cast<std::int64_t>(every) * 60) return;
        // Set before the save, so a failed one is tried again only after another full interval.
        g_lastAutoSave = now;
    }
    // A failed save shows its own message; the notification goes on.
    PartFiles files(autoWindow_, settings_, statusLine_, model_, autoChecker_);
    files.SaveModel(AutoSaveFile());
}

}  // namespace sheetfiles
