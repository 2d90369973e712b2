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

struct MenuEntry {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU sub = nullptr;
};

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
        return &menu->items[item];
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        MenuEntry& e = menu->items[i];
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
        if (!t.items.empty() || (t.flags & MF_POPUP)) {
            HMENU sub = Build(t.items, true);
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
    static auto* p = new Personal;
    return *p;
}
void NoteChosen(UINT id) {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    if (!p.basic.empty()) p.used.insert(id);
}
// Whether this opening of the popup is personalised; a popup asked to show
// whole is so once.
bool TakePersonalised(HMENU menu) {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    if (p.basic.empty()) return false;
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
            a->setVisible(anyShown && !lastSeparator);
            if (a->isVisible()) lastSeparator = a;
            continue;
        }
        if (!a->menu() && a->data().isValid() && !IsMenuCommandShown(a->data().toUInt())) {
            a->setVisible(false);
            hidden = true;
            continue;
        }
        anyShown = true;
        lastSeparator = nullptr;
    }
    if (lastSeparator) lastSeparator->setVisible(false);
    if (!hidden) return;
    QAction* expand = qm->addAction(QString::fromUtf8(kMenuExpandText));
    expand->setToolTip(QStringLiteral("Show the whole menu"));
    QObject::connect(expand, &QAction::triggered, [qm, menu] {
        const QPoint at = qm->pos();
        {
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
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(index), 0));
        qm->clear();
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
            FillMenu(sub, e.sub, owner, personal);
            ConnectPopup(sub, e.sub, owner, menu, static_cast<int>(i), personal);
        } else {
            QAction* a = qm->addAction(QtText(e.text));
            ApplyState(a, e);
            a->setData(e.id);
            const UINT id = e.id;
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
    if (personal) Personalise(qm, menu);
}

}  // namespace

namespace detail {

std::uint64_t MenuVersion(HMENU) { return g_menuEpoch.load(); }

void BuildMenuBar(QMenuBar* bar, HMENU menu, HWND owner) {
    bar->clear();
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuEntry& e = menu->items[i];
        if (e.flags & MF_SEPARATOR) continue;
        if (e.sub) {
            QMenu* qm = bar->addMenu(QtText(e.text));
            qm->setEnabled(!(e.flags & (MF_GRAYED | MF_DISABLED)));
            FillMenu(qm, e.sub, owner);
            ConnectPopup(qm, e.sub, owner, menu, static_cast<int>(i), true);
        } else {
            // A command on the bar itself.
            QAction* a = bar->addAction(QtText(e.text));
            ApplyState(a, e);
            a->setData(e.id);
            const UINT id = e.id;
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

BOOL DestroyMenu(HMENU menu) {
    if (!menu) return FALSE;
    for (MenuEntry& e : menu->items)
        if (e.sub) DestroyMenu(e.sub);
    ForEachWindow([&](WindowRec* w) {
        if (w->menu == menu) w->menu = nullptr;
    });
    delete menu;
    Changed();
    return TRUE;
}

HMENU LoadMenu(HINSTANCE module, LPCSTR name) {
    const MenuTemplate* t = FindMenuTemplate(module, name);
    if (!t) return nullptr;
    return Build(t->items, false);
}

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
    return menu->items[static_cast<std::size_t>(position)].sub;
}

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
    if (e.sub) return 0xFFFFFFFF;
    return e.flags & MF_SEPARATOR ? 0 : e.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuEntry* e = FindEntry(menu, item, flags);
    if (!e) return 0xFFFFFFFF;
    UINT state = e->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_HILITE | MF_DEFAULT);
    if (e->sub) state |= MF_POPUP | (static_cast<UINT>(e->sub->items.size()) << 8);
    return state;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    MenuEntry* e = FindEntry(menu, item, flags);
    if (!e) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    if (!buffer || size <= 0) return static_cast<int>(e->text.size());
    const int n = std::min(size - 1, static_cast<int>(e->text.size()));
    std::memcpy(buffer, e->text.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

namespace {
MenuEntry MakeEntry(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuEntry e;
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

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuEntry* e = FindEntry(menu, position, flags);
    if (!e) return FALSE;
    *e = MakeEntry(flags, idOrPopup, text);
    Changed();
    return TRUE;
}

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
    if (old != (e->flags & (MF_GRAYED | MF_DISABLED))) Changed();
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuEntry* e = FindEntry(menu, item, flags);
    if (!e) return 0xFFFFFFFF;
    const DWORD old = e->flags & MF_CHECKED;
    e->flags = (e->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    if (old != (e->flags & MF_CHECKED)) Changed();
    return old;
}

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
    if (p.basic.empty()) p.used.clear();
    p.whole.clear();
}

const std::vector<UINT>& GetBasicMenuCommands() { return ThePersonal().basic; }

bool IsMenuCommandShown(UINT id) {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    return p.basic.empty() || std::find(p.basic.begin(), p.basic.end(), id) != p.basic.end() || p.used.count(id);
}

void ResetMenuCommandUsage() {
    Personal& p = ThePersonal();
    std::lock_guard<std::mutex> g(p.lock);
    p.used.clear();
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!menu) return FALSE;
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
            for (QAction* act : qm.actions()) act->disconnect();
        }
        a = qm.exec(QPoint(x, y));
        if (a && (flags & TPM_RETURNCMD)) chosen = a->data().toUInt();
        return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(chosen) : (a ? TRUE : FALSE);
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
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
    a->entries.assign(entries, entries + count);
    return a;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    delete table;
    return table ? TRUE : FALSE;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!table || !msg || !hwnd) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool alt = (HIWORD(static_cast<std::uintptr_t>(msg->lParam)) & KF_ALTDOWN) != 0;
    for (const ACCEL& a : table->entries) {
        if (!(a.fVirt & FVIRTKEY)) continue;
        if (a.key != msg->wParam) continue;
        if (((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FALT) != 0) != alt)
            continue;
        // The menu gets its chance to update, and a disabled item's
        // accelerator does nothing.
        if (HMENU bar = GetMenu(hwnd)) {
            int pos = 0;
            if (HMENU owner = FindMenuItem(bar, a.cmd, &pos)) {
                SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
                if (owner != bar) SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(owner), 0);
                const UINT state = GetMenuState(bar, a.cmd, MF_BYCOMMAND);
                if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return 1;
            }
        }
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

// ---- resource registry ------------------------------------------------------------

MenuItemTemplate MenuPopup(std::string text, std::vector<MenuItemTemplate> items) {
    MenuItemTemplate t;
    t.flags = MF_POPUP;
    t.text = std::move(text);
    t.items = std::move(items);
    return t;
}
MenuItemTemplate MenuItem(std::string text, UINT id, UINT flags) {
    MenuItemTemplate t;
    t.flags = flags;
    t.id = id;
    t.text = std::move(text);
    return t;
}
MenuItemTemplate MenuSeparator() {
    MenuItemTemplate t;
    t.flags = MF_SEPARATOR;
    return t;
}

namespace {
DialogItemTemplate Item(std::string cls, std::string text, int id, DWORD style, short x, short y, short cx, short cy,
                        DWORD exStyle = 0) {
    DialogItemTemplate t;
    t.className = std::move(cls);
    t.text = std::move(text);
    t.id = id;
    t.style = style | WS_CHILD | WS_VISIBLE;
    t.exStyle = exStyle;
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    return t;
}

// Resources are keyed by integer id; a name that is a string is hashed to
// an id the same way at registration and lookup.
UINT IdOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    std::uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return 0x10000u | (h & 0x7FFFFFFFu);
}

// Tool bars have their own kind: a program may declare a bitmap with the id
// of a tool bar (the bar's strip), and neither may hide the other.
constexpr plat::ResourceKind kToolbarKind = plat::ResourceKind::Toolbar;

const void* Find(HINSTANCE module, plat::ResourceKind kind, LPCSTR name) {
    if (!name) return nullptr;
    const UINT id = IdOf(name);
    if (module)
        if (const void* p = plat::FindResource(module, kind, id)) return p;
    return plat::FindResourceAnywhere(kind, id);
}
}  // namespace

DialogItemTemplate DlgPushButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_PUSHBUTTON | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgDefPushButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_DEFPUSHBUTTON | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgEditText(int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("EDIT", "", id, ES_LEFT | WS_BORDER | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgLText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("STATIC", std::move(text), id, SS_LEFT | WS_GROUP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgCText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("STATIC", std::move(text), id, SS_CENTER | WS_GROUP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgRText(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("STATIC", std::move(text), id, SS_RIGHT | WS_GROUP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgCheckBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_CHECKBOX | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgAutoCheckBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_AUTOCHECKBOX | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgRadioButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_RADIOBUTTON | extra, x, y, cx, cy);
}
DialogItemTemplate DlgAutoRadioButton(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_AUTORADIOBUTTON | extra, x, y, cx, cy);
}
DialogItemTemplate DlgGroupBox(std::string text, int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("BUTTON", std::move(text), id, BS_GROUPBOX | extra, x, y, cx, cy);
}
DialogItemTemplate DlgListBox(int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("LISTBOX", "", id, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgComboBox(int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("COMBOBOX", "", id, CBS_DROPDOWNLIST | WS_TABSTOP | extra, x, y, cx, cy);
}
DialogItemTemplate DlgScrollBar(int id, short x, short y, short cx, short cy, DWORD extra) {
    return Item("SCROLLBAR", "", id, SBS_HORZ | extra, x, y, cx, cy);
}
DialogItemTemplate DlgControl(std::string text, int id, std::string className, DWORD style, short x, short y, short cx,
                              short cy, DWORD exStyle) {
    DialogItemTemplate t = Item(std::move(className), std::move(text), id, 0, x, y, cx, cy, exStyle);
    t.style = style | WS_CHILD;
    return t;
}

std::vector<unsigned char> ToolbarStripBitmap(const std::vector<std::vector<std::string>>& pictures) {
    auto colour = [](char c) -> std::uint32_t {  // 0xRRGGBB
        switch (c) {
        case 'k': return 0x000000;
        case 'm': return 0x800000;
        case 'v': return 0x008000;
        case 'o': return 0x808000;
        case 'n': return 0x000080;
        case 'p': return 0x800080;
        case 't': return 0x008080;
        case 'g': return 0x808080;
        case 'r': return 0xFF0000;
        case 'e': return 0x00FF00;
        case 'y': return 0xFFFF00;
        case 'b': return 0x0000FF;
        case 'f': return 0xFF00FF;
        case 'c': return 0x00FFFF;
        case 'w': return 0xFFFFFF;
        default: return 0xC0C0C0;
        }
    };
    const int h = pictures.empty() ? 0 : static_cast<int>(pictures.front().size());
    int cw = 0;
    for (const auto& p : pictures)
        for (const std::string& row : p) cw = std::max(cw, static_cast<int>(row.size()));
    const int w = cw * static_cast<int>(pictures.size());
    const int row = (w * 3 + 3) / 4 * 4;
    const auto image = static_cast<std::uint32_t>(row * h), file = 54 + image;
    std::vector<unsigned char> b(file, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, file);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, image);
    for (std::size_t p = 0; p < pictures.size(); ++p)
        for (int y = 0; y < h; ++y) {
            const std::string& text = y < static_cast<int>(pictures[p].size()) ? pictures[p][static_cast<std::size_t>(y)]
                                                                                 : std::string();
            for (int x = 0; x < cw; ++x) {
                const std::uint32_t c = colour(x < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(x)] : '.');
                // Bottom-up rows, blue green red.
                unsigned char* px = &b[54 + static_cast<std::size_t>((h - 1 - y) * row) +
                                       static_cast<std::size_t>((static_cast<int>(p) * cw + x) * 3)];
                px[0] = static_cast<unsigned char>(c);
                px[1] = static_cast<unsigned char>(c >> 8);
                px[2] = static_cast<unsigned char>(c >> 16);
            }
        }
    return b;
}

void RegisterMenu(std::string_view module, UINT id, const MenuTemplate* menu) {
    plat::RegisterResource(module, plat::ResourceKind::Menu, id, menu);
}
void RegisterAccelerators(std::string_view module, UINT id, const AccelTemplate* table) {
    plat::RegisterResource(module, plat::ResourceKind::Accelerator, id, table);
}
void RegisterDialog(std::string_view module, UINT id, const DialogTemplate* dialog) {
    plat::RegisterResource(module, plat::ResourceKind::Dialog, id, dialog);
}
void RegisterBitmap(std::string_view module, UINT id, const BitmapTemplate* bitmap) {
    plat::RegisterResource(module, plat::ResourceKind::Bitmap, id, bitmap);
}
void RegisterToolbar(std::string_view module, UINT id, const ToolbarTemplate* toolbar) {
    plat::RegisterResource(module, kToolbarKind, id, toolbar);
}
void RegisterCursor(std::string_view module, UINT id, const CursorTemplate* cursor) {
    plat::RegisterResource(module, plat::ResourceKind::Cursor, id, cursor);
}
void RegisterIcon(std::string_view module, UINT id, const IconTemplate* icon) {
    plat::RegisterResource(module, plat::ResourceKind::Icon, id, icon);
}

const MenuTemplate* FindMenuTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const MenuTemplate*>(Find(m, plat::ResourceKind::Menu, n));
}
const AccelTemplate* FindAccelTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const AccelTemplate*>(Find(m, plat::ResourceKind::Accelerator, n));
}
const DialogTemplate* FindDialogTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const DialogTemplate*>(Find(m, plat::ResourceKind::Dialog, n));
}
const ToolbarTemplate* FindToolbarTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const ToolbarTemplate*>(Find(m, kToolbarKind, n));
}
const BitmapTemplate* FindBitmapTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const BitmapTemplate*>(Find(m, plat::ResourceKind::Bitmap, n));
}
const CursorTemplate* FindCursorTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const CursorTemplate*>(Find(m, plat::ResourceKind::Cursor, n));
}
const IconTemplate* FindIconTemplate(HINSTANCE m, LPCSTR n) {
    return static_cast<const IconTemplate*>(Find(m, plat::ResourceKind::Icon, n));
}

void SetMenuColors(COLORREF face, COLORREF text, COLORREF highlight, COLORREF highlightText) {
    EnsureUi();
    auto qc = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    for (const char* cls : {"QMenuBar", "QMenu"}) {
        QPalette pal = QApplication::palette(cls);
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) pal.setColor(role, qc(face));
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) pal.setColor(role, qc(text));
        pal.setColor(QPalette::Highlight, qc(highlight));
        pal.setColor(QPalette::HighlightedText, qc(highlightText));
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
