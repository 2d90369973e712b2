// Menus, accelerator tables and the resource registry's window types.
#include "platform/win/Menu.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "platform/core/Resources.h"
#include "platform/win/Message.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {

// Keeps menus as trees of entries apart from Qt, and fills QMenuBar and QMenu widgets from them.
// The functions that edit a tree raise one common change counter, which MenuVersion reports. A
// popup opened from the menu bar first lets its owner update the items, then is filled again from
// the tree; choosing a command posts WM_COMMAND to the owner. A process-wide record of basic and
// chosen commands decides what a personalised popup leaves out. Accelerator tables are matched
// against key messages and send WM_COMMAND at once, unless the menu item is disabled.
struct MenuEntry {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU sub = nullptr;
};

// The object behind an HMENU. DestroyMenu deletes the submenus along with their parent, so a popup
// must hang in no more than one menu.
struct HMENU__ {
    std::vector<MenuEntry> items;
    bool popup = false;
};

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

std::atomic<std::uint64_t> g_menuEpoch{1};
void Changed() { ++g_menuEpoch; }

// Finds an item by command (searching submenus) or by position.
MenuEntry* FindEntry(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, int* pos = nullptr) {
    if (!menu) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (pos) *pos = static_cast<int>(item);
        // The pointer leads into the items vector; adding or erasing entries there makes it stale.
        return &menu->items[item];
    }
    // This level is searched before the submenus, so of two items with the same id the outer one
    // wins.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        MenuEntry& e = menu->items[i];
        // Separators and popups carry no command, but their id field may be 0; without this test a
        // search for command 0 could stop at one of them.
        if (!e.sub && !(e.flags & MF_SEPARATOR) && e.id == item) {
            if (owner) *owner = menu;
            if (pos) *pos = static_cast<int>(i);
            return &e;
        }
    }
    for (MenuEntry& e : menu->items)
        if (e.sub)
            if (MenuEntry* f = FindEntry(e.sub, item, flags, owner, pos)) return f;
    return nullptr;
}

HMENU Build(const std::vector<MenuItemTemplate>& items, bool popup) {
    HMENU m = popup ? CreatePopupMenu() : CreateMenu();
    for (const MenuItemTemplate& t : items) {
        // An empty popup has no items to give it away, so it needs MF_POPUP in its template.
        if (!t.items.empty() || (t.flags & MF_POPUP)) {
            HMENU sub = Build(t.items, true);
            // AppendMenu takes the submenu's handle in the parameter that otherwise holds the
            // command id.
            AppendMenu(m, MF_POPUP | (t.flags & (MF_GRAYED | MF_DISABLED)), reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
        } else if (t.flags & MF_SEPARATOR) {
            AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(m, t.flags, t.id, t.text.c_str());
        }
    }
    return m;
}

QString QtText(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

void ApplyState(QAction* a, const MenuEntry& e) {
    a->setEnabled(!(e.flags & (MF_GRAYED | MF_DISABLED)));
    // Only an entry with MF_CHECKED is checkable, so Qt does not tick an item by itself when it is
    // clicked; the tick stays the program's decision.
    a->setCheckable((e.flags & MF_CHECKED) != 0);
    a->setChecked((e.flags & MF_CHECKED) != 0);
    a->setText(QtText(e.text));
}

// Personalised menus: the basic commands, the commands chosen from menus,
// and the popups to be shown whole at their next opening.
struct Personal {
    std::mutex lock;
    std::vector<UINT> basic;
    std::set<UINT> used;
    std::set<HMENU> whole;
};
Personal& ThePersonal() {
    // Never freed, so it remains usable while other static objects are destroyed at exit.
    static auto* p = new Personal;
    return *p;
}
void NoteChosen(UINT id) {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    // Choices count only while a basic list is set; otherwise nothing is hidden and there is
    // nothing to remember.
    if (!p.basic.empty()) p.used.insert(id);
}
// Whether this opening of the popup is personalised; a popup asked to show
// whole is so once.
bool TakePersonalised(HMENU menu) {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    if (p.basic.empty()) return false;
    // erase tests the request and uses it up in one step: it returns 1 for the opening to be shown
    // whole, and 0 at the next, which is personalised again.
    return p.whole.erase(menu) == 0;
}

void FillMenu(QMenu* qm, HMENU menu, HWND owner, bool personal = false);

// Leaves out what a personalised popup does not show: commands neither basic
// nor chosen before, and the separators that no longer separate anything.
// With anything left out, an expand item at the end opens the popup whole.
void Personalise(QMenu* qm, HMENU menu) {
    bool hidden = false;
    QAction* lastSeparator = nullptr;
    bool anyShown = false;
    for (QAction* a : qm->actions()) {
        if (a->isSeparator()) {
            // A separator shows only if an item stands above it and no other separator has shown
            // since. With Cut, separator, a hidden Find, separator, Exit, the second separator is
            // dropped and Cut, separator, Exit remains.
            a->setVisible(anyShown && !lastSeparator);
            if (a->isVisible()) lastSeparator = a;
            continue;
        }
        // Submenus stay even if their own commands are hidden. IsMenuCommandShown takes the lock
        // itself, so it must not be held here.
        if (!a->menu() && a->data().isValid() && !IsMenuCommandShown(a->data().toUInt())) {
            a->setVisible(false);
            hidden = true;
            continue;
        }
        anyShown = true;
        lastSeparator = nullptr;
    }
    // Nothing visible followed this separator, so it would end the menu.
    if (lastSeparator) lastSeparator->setVisible(false);
    if (!hidden) return;
    QAction* expand = qm->addAction(QString::fromUtf8(kMenuExpandText));
    expand->setToolTip(QStringLiteral("Show the whole menu"));
    QObject::connect(expand, &QAction::triggered, [qm, menu] {
        const QPoint at = qm->pos();
        {
            // The request must be stored before the popup opens again, because aboutToShow
            // consumes it.
            Personal& p = ThePersonal();
            std::lock_guard<std::mutex> g(p.lock);
            p.whole.insert(menu);
        }
        // Opened again once this click is over, at the same place.
        QMetaObject::invokeMethod(qm, [qm, at] { qm->popup(at); }, Qt::QueuedConnection);
    });
}

void ConnectPopup(QMenu* qm, HMENU menu, HWND owner, HMENU parent, int index, bool personal) {
    QObject::connect(qm, &QMenu::aboutToHide, [owner] {
        // The menu closed: no item is highlighted any more.
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    });
    QObject::connect(qm, &QMenu::aboutToShow, [qm, menu, owner, parent, index, personal] {
        // The program sets the item states now, as it does on the system.
        if (!parent || parent == GetMenu(owner)) SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(owner)), 0);
        // Sent, not posted: the owner has finished enabling, ticking or adding items before the
        // entries are read below. The index is the popup's position in its parent.
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(index), 0));
        qm->clear();
        // The order of the test matters: a popup that is not to be personalised leaves a stored
        // request alone.
        FillMenu(qm, menu, owner, personal && TakePersonalised(menu));
    });
}

void FillMenu(QMenu* qm, HMENU menu, HWND owner, bool personal) {
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuEntry& e = menu->items[i];
        if (e.flags & MF_SEPARATOR) {
            qm->addSeparator();
        } else if (e.sub) {
            QMenu* sub = qm->addMenu(QtText(e.text));
            sub->setEnabled(!(e.flags & (MF_GRAYED | MF_DISABLED)));
            // The flag handed down is the one for this opening, so when a popup is shown whole its
            // submenus are whole too.
            FillMenu(sub, e.sub, owner, personal);
            ConnectPopup(sub, e.sub, owner, menu, static_cast<int>(i), personal);
        } else {
            QAction* a = qm->addAction(QtText(e.text));
            ApplyState(a, e);
            // Personalise and TrackPopupMenu read the command back from here; separators and the
            // expand item have no data.
            a->setData(e.id);
            // Copied, because the entry may be changed or moved before the action fires.
            const UINT id = e.id;
            // Posting lets the menu's own handling of the click end before the command runs, which
            // may open a dialog or rebuild this very menu. The high word 0 marks a menu as the
            // source.
            QObject::connect(a, &QAction::triggered, [owner, id] {
                NoteChosen(id);
                PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
            });
            // Highlighting an item tells the owner (a status bar shows its prompt).
            const UINT flags = e.flags;
            QObject::connect(a, &QAction::hovered, [owner, id, flags, menu] {
                SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(flags & 0xFFFF)),
                            reinterpret_cast<LPARAM>(menu));
            });
        }
    }
    // Runs last, since deciding about separators needs the complete list of items.
    if (personal) Personalise(qm, menu);
}

}  // namespace

namespace detail {

// The menu asked about does not matter: a change to any menu gives a new number. That may cause a
// needless rebuild, but a change deep in a submenu is noticed without walking the tree.
std::uint64_t MenuVersion(HMENU) { return g_menuEpoch.load(); }

void BuildMenuBar(QMenuBar* bar, HMENU menu, HWND owner) {
    bar->clear();
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuEntry& e = menu->items[i];
        // Skipped on the bar but still counted in i, so the positions reported to the owner match
        // those in the menu.
        if (e.flags & MF_SEPARATOR) continue;
        if (e.sub) {
            QMenu* qm = bar->addMenu(QtText(e.text));
            qm->setEnabled(!(e.flags & (MF_GRAYED | MF_DISABLED)));
            // Filled plainly here; personalising waits for the opening, when ConnectPopup's
            // handler fills the popup again.
            FillMenu(qm, e.sub, owner);
            ConnectPopup(qm, e.sub, owner, menu, static_cast<int>(i), true);
        } else {
            // A command on the bar itself.
            QAction* a = bar->addAction(QtText(e.text));
            ApplyState(a, e);
            a->setData(e.id);
            const UINT id = e.id;
            // Not noted as chosen, because commands on the bar itself are not subject to
            // personalising.
            QObject::connect(a, &QAction::triggered, [owner, id] { PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0); });
        }
    }
}

}  // namespace detail

using namespace detail;

HMENU CreateMenu() { return new HMENU__; }

HMENU CreatePopupMenu() {
    HMENU m = new HMENU__;
    m->popup = true;
    return m;
}

// Takes the submenus along; a popup that is to survive must be detached with RemoveMenu first.
BOOL DestroyMenu(HMENU menu) {
    if (!menu) return FALSE;
    for (MenuEntry& e : menu->items)
        if (e.sub) DestroyMenu(e.sub);
    // Windows still showing this menu forget it, or GetMenu would return a deleted object.
    ForEachWindow([&](WindowRec* w) {
        if (w->menu == menu) w->menu = nullptr;
    });
    delete menu;
    Changed();
    return TRUE;
}

// Each call builds a new tree from the template, so changes to one loaded menu do not reach
// another.
HMENU LoadMenu(HINSTANCE module, LPCSTR name) {
    const MenuTemplate* t = FindMenuTemplate(module, name);
    if (!t) return nullptr;
    return Build(t->items, false);
}

// The menu set before is not destroyed and remains the caller's to free.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    WindowRec* w = FromHandle(hwnd);
    if (!w || w->IsChild()) return FALSE;
    w->menu = menu;
    // The menu bar takes room from the client area.
    SyncClientImage(w);
    SyncMenuBar(w);
    SyncGeometry(w);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The client rectangle is read after the synchronising above, so the window hears the size
    // left beside the new bar. Without the created flag the message is held back.
    if (w->created)
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
    Changed();
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    return w && !w->IsChild() ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
    WindowRec* w = FromHandle(hwnd);
    if (!w) return FALSE;
    SyncMenuBar(w);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
    // A command or separator has no submenu, so nullptr comes back for it as for a bad position.
    return menu->items[static_cast<std::size_t>(position)].sub;
}

// The second argument is ignored: the first call for a window builds the menu, and later calls
// return the same one with whatever changes were made to it.
HMENU GetSystemMenu(HWND hwnd, BOOL) {
    static auto* menus = new std::map<HWND, HMENU>();  // lives as long as the process
    if (!IsWindow(hwnd)) return nullptr;
    HMENU& m = (*menus)[hwnd];
    if (!m) {
        m = CreatePopupMenu();
        AppendMenu(m, 0, SC_RESTORE, "&Restore");
        AppendMenu(m, 0, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(m, 0, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, 0, SC_CLOSE, "&Close\tAlt+F4");
    }
    return m;
}

int GetMenuItemCount(HMENU menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

UINT GetMenuItemID(HMENU menu, int position) {
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return 0xFFFFFFFF;
    const MenuEntry& e = menu->items[static_cast<std::size_t>(position)];
    // A popup has no command id and gives the same value as a bad position, while a separator
    // gives 0.
    if (e.sub) return 0xFFFFFFFF;
    return e.flags & MF_SEPARATOR ? 0 : e.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuEntry* e = FindEntry(menu, item, flags);
    if (!e) return 0xFFFFFFFF;
    UINT state = e->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_HILITE | MF_DEFAULT);
    // A popup's item count goes into the bits from 8 up: three items add 0x300. Zero is a valid
    // state, a plain enabled item, which is why a missing one is 0xFFFFFFFF.
    if (e->sub) state |= MF_POPUP | (static_cast<UINT>(e->sub->items.size()) << 8);
    return state;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    MenuEntry* e = FindEntry(menu, item, flags);
    if (!e) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    // Without a usable buffer the full length is returned, so a caller can ask for the size first.
    if (!buffer || size <= 0) return static_cast<int>(e->text.size());
    // One byte is kept for the terminator: with size 5, "&Open" is cut to "&Ope" and 4 is
    // returned.
    const int n = std::min(size - 1, static_cast<int>(e->text.size()));
    std::memcpy(buffer, e->text.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

namespace {
MenuEntry MakeEntry(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuEntry e;
    // MF_BYPOSITION tells how the place was given, not what the item is, and a popup is recognised
    // by its sub pointer; neither is stored.
    e.flags = flags & ~(MF_BYPOSITION | MF_POPUP);
    if (flags & MF_POPUP)
        e.sub = reinterpret_cast<HMENU>(idOrPopup);
    else
        e.id = static_cast<UINT>(idOrPopup);
    if (!(flags & MF_SEPARATOR) && text) e.text = text;
    return e;
}
}  // namespace

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    if (!menu) return FALSE;
    menu->items.push_back(MakeEntry(flags, idOrPopup, text));
    Changed();
    return TRUE;
}

// By position, a number past the end appends, so -1 does too. By command, the new item goes before
// the one found, in whichever submenu holds it.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    if (!menu) return FALSE;
    HMENU owner = menu;
    int pos = static_cast<int>(menu->items.size());
    if (flags & MF_BYPOSITION) {
        if (position < menu->items.size()) pos = static_cast<int>(position);
    } else if (!FindEntry(menu, position, 0, &owner, &pos)) {
        return FALSE;
    }
    owner->items.insert(owner->items.begin() + pos, MakeEntry(flags, idOrPopup, text));
    Changed();
    return TRUE;
}

// Replaces the entry as a whole: a tick or grey state not repeated in flags is lost.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuEntry* e = FindEntry(menu, position, flags);
    if (!e) return FALSE;
    *e = MakeEntry(flags, idOrPopup, text);
    Changed();
    return TRUE;
}

// Only detaches the item. A submenu stays alive and becomes the caller's to destroy, unlike with
// DeleteMenu.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = nullptr;
    int pos = 0;
    if (!FindEntry(menu, position, flags, &owner, &pos)) return FALSE;
    owner->items.erase(owner->items.begin() + pos);
    Changed();
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = nullptr;
    int pos = 0;
    MenuEntry* e = FindEntry(menu, position, flags, &owner, &pos);
    if (!e) return FALSE;
    // Read before the erase, after which e no longer points to this entry.
    HMENU sub = e->sub;
    owner->items.erase(owner->items.begin() + pos);
    if (sub) DestroyMenu(sub);
    Changed();
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuEntry* e = FindEntry(menu, item, flags);
    if (!e) return 0xFFFFFFFF;
    const UINT old = e->flags & (MF_GRAYED | MF_DISABLED);
    e->flags = (e->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    // Programs set item states at each menu opening; counting only real changes keeps the version
    // steady when nothing differs.
    if (old != (e->flags & (MF_GRAYED | MF_DISABLED))) Changed();
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuEntry* e = FindEntry(menu, item, flags);
    if (!e) return 0xFFFFFFFF;
    // The former tick is returned, so 0xFFFFFFFF stands for a missing item, not for an unticked
    // one.
    const DWORD old = e->flags & MF_CHECKED;
    e->flags = (e->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    if (old != (e->flags & MF_CHECKED)) Changed();
    return old;
}

// Returns the menu that directly holds the command, which may be a nested popup. If none does,
// position is left untouched.
HMENU FindMenuItem(HMENU menu, UINT id, int* position) {
    HMENU owner = nullptr;
    int pos = 0;
    if (!FindEntry(menu, id, MF_BYCOMMAND, &owner, &pos)) return nullptr;
    if (position) *position = pos;
    return owner;
}

namespace detail {
// Test seam: a context menu cannot be shown headless; when set, it picks
// the command instead (0 = dismissed).
std::function<UINT(HMENU)>& PopupMenuChooser() {
    static std::function<UINT(HMENU)> chooser;
    return chooser;
}
}  // namespace detail

void SetBasicMenuCommands(std::vector<UINT> ids) {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    p.basic = std::move(ids);
    // An empty list turns personalising off and forgets the choices made; replacing one list with
    // another keeps them.
    if (p.basic.empty()) p.used.clear();
    p.whole.clear();
}

const std::vector<UINT>& GetBasicMenuCommands() { return ThePersonal().basic; }

bool IsMenuCommandShown(UINT id) {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    // With no basic list every command counts as shown.
    return p.basic.empty() || std::find(p.basic.begin(), p.basic.end(), id) != p.basic.end() || p.used.count(id);
}

void ResetMenuCommandUsage() {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    p.used.clear();
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!menu) return FALSE;
    // The owner sets the item states first, because the entries are read right after this.
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    UINT chosen = 0;
    if (auto& chooser = PopupMenuChooser()) {
        chosen = chooser(menu);
    } else {
        EnsureUi();
        QMenu qm;
        FillMenu(&qm, menu, owner);
        // The actions post WM_COMMAND themselves; for TPM_RETURNCMD the
        // chosen one is read back instead.
        QAction* a = nullptr;
        if (flags & TPM_RETURNCMD) {
            // With the actions disconnected, choosing one posts no WM_COMMAND; the caller gets the
            // id as the return value instead.
            for (QAction* act : qm.actions()) act->disconnect();
        }
        // Blocks until the menu closes; a null action means it was dismissed.
        a = qm.exec(QPoint(x, y));
        if (a && (flags & TPM_RETURNCMD)) chosen = a->data().toUInt();
        return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(chosen) : (a ? TRUE : FALSE);
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // The chooser runs no QAction, so the command is posted here to match what a real click does.
    if (chosen) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}

HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name) {
    const AccelTemplate* t = FindAccelTemplate(module, name);
    if (!t) return nullptr;
    return CreateAcceleratorTable(t->entries.data(), static_cast<int>(t->entries.size()));
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    auto* a = new HACCEL__;
    // The entries are copied, so the caller's array need not outlive the call.
    a->entries.assign(entries, entries + count);
    return a;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    delete table;
    return table ? TRUE : FALSE;
}

// A result of 1 means the key is used up, and the message loop should not translate or dispatch
// the message as well.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!table || !msg || !hwnd) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool alt = (HIWORD(static_cast<std::uintptr_t>(msg->lParam)) & KF_ALTDOWN) != 0;
    for (const ACCEL& a : table->entries) {
        if (!(a.fVirt & FVIRTKEY)) continue;
        if (a.key != msg->wParam) continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not answer to Ctrl+Shift+S.
        if (((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FALT) != 0) != alt)
            continue;
        // The menu gets its chance to update, and a disabled item's
        // accelerator does nothing.
        if (HMENU bar = GetMenu(hwnd)) {
            int pos = 0;
            if (HMENU owner = FindMenuItem(bar, a.cmd, &pos)) {
                SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
                if (owner != bar) SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(owner), 0);
                // The state is looked up afresh, since the handlers just called may have changed
                // it. A disabled item still returns 1, so its key does not reach the focus window.
                const UINT state = GetMenuState(bar, a.cmd, MF_BYCOMMAND);
                if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return 1;
            }
        }
        // The high word 1 tells the owner that an accelerator was the source, where a menu gives
        // 0.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

void SetMenuColors(COLORREF face, COLORREF text, COLORREF highlight, COLORREF highlightText) {
    EnsureUi();
    // A COLORREF keeps red in its lowest byte, unlike Qt's packed colours, so the channels are
    // taken one by one: 0x0000FF is pure red.
    auto qc = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    for (const char* cls : {"QMenuBar", "QMenu"}) {
        QPalette pal = QApplication::palette(cls);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) pal.setColor(role, qc(face));
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) pal.setColor(role, qc(text));
        pal.setColor(QPalette::Highlight, qc(highlight));
        pal.setColor(QPalette::HighlightedText, qc(highlightText));
        // The palette set per class serves menus created later; those that exist already are
        // updated in the loop below.
        QApplication::setPalette(pal, cls);
    }
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) {
            w->setAutoFillBackground(true);
            w->setPalette(QApplication::palette(w));
            w->update();
        }
}

}  // namespace win
