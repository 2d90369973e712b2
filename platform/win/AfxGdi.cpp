// Device-context, GDI-object and menu classes.
#include "platform/win/AfxGdi.h"

#include <memory>
#include <unordered_map>

#include "platform/win/AfxWnd.h"

namespace win {

namespace {
// Temporary wrappers, one per handle and type, owning nothing.
template <class T, class H>
T* Temp(H h) {
    // Each instantiation keeps its own map, so the same handle asked for as two types gives two
    // separate wrappers. The map is allocated with new and has no matching delete, so destroying
    // statics at exit does not destroy the wrappers.
    if (!h) return nullptr;
    static auto* map = new std::unordered_map<H, std::unique_ptr<T>>();
    auto& slot = (*map)[h];
    // An entry stays after its handle dies, so a later object with the same handle value gets the
    // same wrapper back. The pointer outlasts rehashing because the map holds a unique_ptr, not
    // the object itself.
    if (!slot) {
        slot = std::make_unique<T>();
        slot->m_temporary = true;
    }
    return slot.get();
}
}  // namespace

// ---- GDI objects -------------------------------------------------------------------------

CGdiObject::~CGdiObject() {
    // A temporary wrapper only borrows its handle, so the real owner must delete the object.
    if (!m_temporary) DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
    // A null handle leaves the current one in place. A valid one overwrites it without deleting
    // it, which is why the Create methods call DeleteObject first.
    if (!h) return FALSE;
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // The qualification is needed: a bare DeleteObject here would name this member, not the API
    // function.
    const BOOL ok = ::win::DeleteObject(m_hObject);
    // Cleared even when the deletion failed, so the destructor does not try the same handle again.
    m_hObject = nullptr;
    return ok;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    // Frees the previous pen first. If creation then fails, Attach returns FALSE and the wrapper
    // is left empty.
    DeleteObject();
    return Attach(::win::CreatePen(style, width, color));
}
CPen* CPen::FromHandle(HPEN h) {
    CPen* p = Temp<CPen>(h);
    // Set on each call, not just the first, because DeleteObject or Detach on a cached wrapper
    // empties it while its map entry remains.
    if (p) p->m_hObject = h;
    return p;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    DeleteObject();
    return Attach(::win::CreateSolidBrush(color));
}
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    DeleteObject();
    return Attach(::win::CreateHatchBrush(hatch, color));
}
BOOL CBrush::CreateStockObject(int index) {
    DeleteObject();
    return Attach(GetStockObject(index));
}
CBrush* CBrush::FromHandle(HBRUSH h) {
    CBrush* b = Temp<CBrush>(h);
    if (b) b->m_hObject = h;
    return b;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    DeleteObject();
    return Attach(::win::CreateFontIndirect(lf));
}
BOOL CFont::CreatePointFont(int tenths, LPCSTR face, CDC*) {
    // The size comes in tenths of a point, 720 to the inch: 120 gives 120 * 96 / 720 = 16, stored
    // as -16. Integer division drops fractions, so 95 gives 12. The negative sign asks for
    // character height, not cell height.
    LOGFONT lf;
    // Points at 96 dots per inch, as a screen DC has.
    lf.lfHeight = -(tenths * 96 / 720);
    if (face) std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    return CreateFontIndirect(&lf);
}
CFont* CFont::FromHandle(HFONT h) {
    CFont* f = Temp<CFont>(h);
    if (f) f->m_hObject = h;
    return f;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    DeleteObject();
    return Attach(::win::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
CBitmap* CBitmap::FromHandle(HBITMAP h) {
    CBitmap* b = Temp<CBitmap>(h);
    if (b) b->m_hObject = h;
    return b;
}

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
    DeleteObject();
    return Attach(::win::CreateRectRgn(l, t, r, b));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* r) {
    DeleteObject();
    return Attach(::win::CreateRectRgnIndirect(r));
}
BOOL CRgn::CreatePolygonRgn(const POINT* p, int n, int mode) {
    DeleteObject();
    return Attach(::win::CreatePolygonRgn(p, n, mode));
}
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
    DeleteObject();
    return Attach(::win::CreateEllipticRgn(l, t, r, b));
}
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    // The result goes into the region this object already holds; no new one is made, so create it
    // before combining.
    return ::win::CombineRgn(static_cast<HRGN>(m_hObject), a ? static_cast<HRGN>(a->m_hObject) : nullptr,
                             b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
}
CRgn* CRgn::FromHandle(HRGN h) {
    CRgn* r = Temp<CRgn>(h);
    if (r) r->m_hObject = h;
    return r;
}

// ---- device contexts ------------------------------------------------------------------------

CDC::~CDC() {
    if (!m_temporary && m_hDC) DeleteDC();
}

CDC* CDC::FromHandle(HDC h) { return CDC_FromHandle(h); }

CDC* CDC_FromHandle(HDC h) {
    CDC* dc = Temp<CDC>(h);
    if (dc) dc->m_hDC = h;
    return dc;
}

BOOL CDC::Attach(HDC h) {
    if (!h) return FALSE;
    m_hDC = h;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Detached before either call, so m_hDC is already null whichever way the context is given up.
    HDC h = Detach();
    // A window DC goes back to its window; memory and printer DCs are deleted.
    if (HWND w = WindowFromDC(h)) return ::win::ReleaseDC(w, h);
    return ::win::DeleteDC(h);
}

CPen* CDC::SelectObject(CPen* pen) {
    // Returns the previously selected pen as a borrowed wrapper, which the caller can select again
    // to restore the context.
    return CPen::FromHandle(static_cast<HPEN>(::win::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
    return CBrush::FromHandle(static_cast<HBRUSH>(::win::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) {
    return CFont::FromHandle(static_cast<HFONT>(::win::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::win::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ old = ::win::SelectObject(m_hDC, GetStockObject(index));
    if (!old) return nullptr;
    // The index alone decides what kind of object was replaced, so the runtime type of the old
    // handle picks the wrapper. Any other kind returns null although the selection was made.
    if (auto* p = dynamic_cast<HPEN>(old)) return CPen::FromHandle(p);
    if (auto* b = dynamic_cast<HBRUSH>(old)) return CBrush::FromHandle(b);
    if (auto* f = dynamic_cast<HFONT>(old)) return CFont::FromHandle(f);
    return nullptr;
}

void CDC::FillSolidRect(const RECT* r, COLORREF c) {
    // This brush lives only for the one fill and is deleted straight after it.
    HBRUSH b = ::win::CreateSolidBrush(c);
    ::win::FillRect(m_hDC, r, b);
    ::win::DeleteObject(b);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::win::GetDC(m_hWnd)); }
CClientDC::~CClientDC() {
    // Detach empties m_hDC before the base destructor runs; otherwise that would release the same
    // context a second time.
    if (m_hDC) ::win::ReleaseDC(m_hWnd, Detach());
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::win::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
    if (m_hDC) {
        // The returned handle is dropped because EndPaint works from m_ps. The call matters for
        // clearing m_hDC, which keeps the base destructor away from it.
        Detach();
        ::win::EndPaint(m_hWnd, &m_ps);
    }
}

// ---- menus ------------------------------------------------------------------------------------

CMenu::~CMenu() {
    // As in the class library: a menu a window keeps is Detach()ed first.
    if (!m_temporary && m_hMenu) DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU h) { return CMenu_FromHandle(h); }

CMenu* CMenu_FromHandle(HMENU h) {
    CMenu* m = Temp<CMenu>(h);
    if (m) m->m_hMenu = h;
    return m;
}

BOOL CMenu::Attach(HMENU h) {
    if (!h) return FALSE;
    m_hMenu = h;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Emptying the wrapper first means the destructor finds no menu left to destroy.
    return ::win::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT item, CString& s, UINT flags) const {
    // The size passed includes the terminator, so longer item text is cut to 511 characters.
    char buf[512];
    const int n = ::win::GetMenuString(m_hMenu, item, buf, sizeof buf, flags);
    s = CString(buf, n);
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* r) {
    return ::win::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, r);
}

}  // namespace win
