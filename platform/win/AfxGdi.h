// The class library's drawing and menu classes: device contexts (CDC,
// CPaintDC, CClientDC), GDI objects (CPen, CBrush, CFont, CRgn, CBitmap)
// and CMenu. Objects made by the program own their handle and delete it;
// those returned by FromHandle or SelectObject are temporaries that own
// nothing.
#pragma once

#include "platform/core/CString.h"
#include "platform/win/AfxTypes.h"
#include "platform/win/Gdi.h"
#include "platform/win/Menu.h"

namespace win {

class CWnd;
// CFont and CBitmap take a CDC pointer before the class is defined, so the bare name has to be
// declared here.
class CDC;

// Base for the typed wrappers below: it holds one untyped handle, and each derived class adds ways
// to create its kind of object and a cast to its own handle type. Copying is deleted because two
// wrappers holding the same handle would both believe they had to delete it.
class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Null means no object. The typed conversions in the derived classes cast this value without
    // checking its kind, so a handle attached to a wrapper must be of that wrapper's kind.
    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }  // NOLINT
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Starts false, so a wrapper counts as an owner until something sets the flag.
    bool m_temporary = false;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor has no result to give, so the BOOL from CreatePen is dropped here. Code that
    // must react to a failure can construct an empty pen and call CreatePen itself.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }  // NOLINT
    static CPen* FromHandle(HPEN h);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, because COLORREF is a plain integer and would otherwise turn silently into a brush
    // wherever one is expected.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreateStockObject(int index);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT
    static CBrush* FromHandle(HBRUSH h);
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // The size is in tenths of a point: 120 asks for 12 point text.
    BOOL CreatePointFont(int tenthsOfPoint, LPCSTR face, CDC* dc = nullptr);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT
    static CFont* FromHandle(HFONT h);
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT
    static CBitmap* FromHandle(HBITMAP h);
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b);
    BOOL CreateRectRgnIndirect(const RECT* r);
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode);
    BOOL CreateEllipticRgn(int l, int t, int r, int b);
    // The result replaces the region held by this object. Win32 writes into an existing region, so
    // a handle must be there already, for example from CreateRectRgn(0, 0, 0, 0).
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    // RGN_COPY reads just the first source, which is why the second may be null. As with
    // CombineRgn, this object must already hold a region.
    int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    // The ::win:: prefix is needed here and in the wrappers that follow: inside the class the
    // member of the same name hides the free function, so an unqualified call would not find it.
    BOOL PtInRegion(int x, int y) const { return ::win::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    // Fills r with the bounding box and returns the kind of region, such as NULLREGION for an
    // empty one, rather than a plain success flag.
    int GetRgnBox(RECT* r) const { return ::win::GetRgnBox(static_cast<HRGN>(m_hObject), r); }
    int OffsetRgn(int dx, int dy) { return ::win::OffsetRgn(static_cast<HRGN>(m_hObject), dx, dy); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }  // NOLINT
    static CRgn* FromHandle(HRGN h);
};

// Wraps one device context handle. Colours, modes, mapping, position and clipping live in the
// device context itself, so two wrappers on the same handle see each other's changes.
class CDC {
public:
    // The handle is tested first, so an empty wrapper answers false without asking the device. The
    // answer comes from the device's TECHNOLOGY value, so it needs no flag; a display or a plotter
    // gives false.
    BOOL IsPrinting() const { return m_hDC && ::win::GetDeviceCaps(m_hDC, TECHNOLOGY) == DT_RASPRINTER; }
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }  // NOLINT
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC h);
    BOOL Attach(HDC h);
    HDC Detach();
    BOOL DeleteDC();
    // A null dc asks for a memory context that matches the screen. The new handle goes straight to
    // Attach, whose result is the result of the whole call.
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::win::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

    // These overloads return the object that was selected before. Select it back before the new
    // one is destroyed, since Win32 expects a pen, brush, font or bitmap to be out of the device
    // context when it is deleted.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // A region is no ordinary selected object: it becomes the clip region, and the result is its
    // kind, not the previous region. Null removes the clipping. Windows works on a copy, so the
    // region may be deleted afterwards.
    int SelectObject(CRgn* region) { return ::win::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr); }
    CGdiObject* SelectStockObject(int index);

    int SetROP2(int mode) { return ::win::SetROP2(m_hDC, mode); }
    int GetROP2() const { return ::win::GetROP2(m_hDC); }
    // Like the other setters here, this returns the previous value, so a caller can keep it and
    // pass it back to restore the state.
    COLORREF SetTextColor(COLORREF c) { return ::win::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::win::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::win::GetBkColor(m_hDC); }
    int SetBkMode(int m) { return ::win::SetBkMode(m_hDC, m); }
    UINT SetTextAlign(UINT a) { return ::win::SetTextAlign(m_hDC, a); }
    int SetPolyFillMode(int m) { return ::win::SetPolyFillMode(m_hDC, m); }

    // Window and viewport extents take effect just in MM_ISOTROPIC and MM_ANISOTROPIC, so choose
    // the mode before setting them. In MM_ISOTROPIC the window extent must be set before the
    // viewport extent.
    int SetMapMode(int m) { return ::win::SetMapMode(m_hDC, m); }
    int GetMapMode() const { return ::win::GetMapMode(m_hDC); }
    // The Ex function hands the old origin back through its last argument; it becomes the return
    // value, so the caller can restore it. The three functions below work the same way.
    CPoint SetWindowOrg(int x, int y) { POINT o; ::win::SetWindowOrgEx(m_hDC, x, y, &o); return o; }
    CSize SetWindowExt(int x, int y) { SIZE o; ::win::SetWindowExtEx(m_hDC, x, y, &o); return o; }
    CPoint SetViewportOrg(int x, int y) { POINT o; ::win::SetViewportOrgEx(m_hDC, x, y, &o); return o; }
    CSize SetViewportExt(int x, int y) { SIZE o; ::win::SetViewportExtEx(m_hDC, x, y, &o); return o; }
    // Converts n points in place. A RECT can be converted as two points by passing its address as
    // a POINT pointer with n = 2.
    void LPtoDP(POINT* p, int n = 1) const { ::win::LPtoDP(m_hDC, p, n); }
    void DPtoLP(POINT* p, int n = 1) const { ::win::DPtoLP(m_hDC, p, n); }
    int GetDeviceCaps(int i) const { return ::win::GetDeviceCaps(m_hDC, i); }

    COLORREF SetPixel(int x, int y, COLORREF c) { return ::win::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::win::GetPixel(m_hDC, x, y); }
    CPoint MoveTo(int x, int y) { POINT o; ::win::MoveToEx(m_hDC, x, y, &o); return o; }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to, but not including, the end point, then moves the
    // position there. From (0, 0), LineTo(10, 0) paints x = 0 to 9.
    BOOL LineTo(int x, int y) { return ::win::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { POINT p; ::win::GetCurrentPositionEx(m_hDC, &p); return p; }
    BOOL Polyline(const POINT* p, int n) { return ::win::Polyline(m_hDC, p, n); }
    // Closes the figure and fills it with the current brush by the mode set with SetPolyFillMode,
    // whereas Polyline just draws the segments it is given.
    BOOL Polygon(const POINT* p, int n) { return ::win::Polygon(m_hDC, p, n); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::win::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::win::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::win::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::win::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    void FillRect(const RECT* r, CBrush* b) { ::win::FillRect(m_hDC, r, b ? static_cast<HBRUSH>(b->m_hObject) : nullptr); }
    void FillSolidRect(const RECT* r, COLORREF c);
    // Takes a size where the overload above takes edges: x = 10 and cx = 5 give a rectangle from
    // 10 to 15.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) { CRect r(x, y, x + cx, y + cy); FillSolidRect(&r, c); }
    void FrameRect(const RECT* r, CBrush* b) { ::win::FrameRect(m_hDC, r, b ? static_cast<HBRUSH>(b->m_hObject) : nullptr); }
    void InvertRect(const RECT* r) { ::win::InvertRect(m_hDC, r); }
    void DrawFocusRect(const RECT* r) { ::win::DrawFocusRect(m_hDC, r); }
    // Both pointers are dereferenced here, so neither may be null; FillRect above instead turns a
    // null brush into a null handle.
    BOOL FillRgn(CRgn* rgn, CBrush* b) { return ::win::FillRgn(m_hDC, *rgn, *b); }
    BOOL FrameRgn(CRgn* rgn, CBrush* b, int w, int h) { return ::win::FrameRgn(m_hDC, *rgn, *b, w, h); }
    BOOL PaintRgn(CRgn* rgn) { return ::win::PaintRgn(m_hDC, *rgn); }
    // src may be null for raster operations that read no source, such as BLACKNESS.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
        return ::win::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::win::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::win::DrawIcon(m_hDC, x, y, icon); }
    BOOL TextOut(int x, int y, LPCSTR s, int n) { return ::win::TextOut(m_hDC, x, y, s, n); }
    BOOL TextOut(int x, int y, const CString& s) { return TextOut(x, y, s.GetString(), s.GetLength()); }
    // dx gives the distance from one character to the next; null leaves the spacing to the font.
    BOOL ExtTextOut(int x, int y, UINT opt, const RECT* r, const CString& s, const int* dx = nullptr) {
        return ::win::ExtTextOut(m_hDC, x, y, opt, r, s.GetString(), static_cast<UINT>(s.GetLength()), dx);
    }
    // r is not const because DT_CALCRECT makes the call write the measured size into it instead of
    // drawing.
    int DrawText(const CString& s, RECT* r, UINT fmt) { return ::win::DrawText(m_hDC, s.GetString(), s.GetLength(), r, fmt); }
    CSize GetTextExtent(LPCSTR s, int n) const { SIZE z; ::win::GetTextExtentPoint32(m_hDC, s, n, &z); return z; }
    CSize GetTextExtent(const CString& s) const { return GetTextExtent(s.GetString(), s.GetLength()); }
    BOOL GetTextMetrics(TEXTMETRIC* tm) const { return ::win::GetTextMetrics(m_hDC, tm); }
    // Returns the number of the saved state, for RestoreDC. RestoreDC also takes -1 for the most
    // recent one.
    int SaveDC() { return ::win::SaveDC(m_hDC); }
    BOOL RestoreDC(int n) { return ::win::RestoreDC(m_hDC, n); }
    int SelectClipRgn(CRgn* rgn) { return SelectObject(rgn); }
    // Can only shrink the present clip region; to widen it again, restore a saved state or select
    // another region.
    int IntersectClipRect(int l, int t, int r, int b) { return ::win::IntersectClipRect(m_hDC, l, t, r, b); }
    int GetClipBox(RECT* r) const { return ::win::GetClipBox(m_hDC, r); }

    // A print job runs in the order StartDoc, then StartPage and EndPage around each page, then
    // EndDoc. AbortDoc ends the job in place of EndDoc.
    int StartDoc(const DOCINFO* info) { return ::win::StartDoc(m_hDC, info); }
    int StartDoc(LPCSTR name) { DOCINFO d; d.lpszDocName = name; return StartDoc(&d); }
    int StartPage() { return ::win::StartPage(m_hDC); }
    int EndPage() { return ::win::EndPage(m_hDC); }
    int EndDoc() { return ::win::EndDoc(m_hDC); }
    int AbortDoc() { return ::win::AbortDoc(m_hDC); }

    bool m_temporary = false;  // a wrapper that owns nothing
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    // Win32's ReleaseDC takes the window as well as the device context.
    HWND m_hWnd;
};

// BeginPaint belongs in the handling of WM_PAINT, so an object of this kind should not be made
// elsewhere; CClientDC is for drawing at other times.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }  // NOLINT
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU h);
    BOOL Attach(HMENU h);
    HMENU Detach();
    BOOL CreateMenu() { return Attach(::win::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::win::CreatePopupMenu()); }
    // The null module means the program's own resources, and MAKEINTRESOURCE packs the number
    // where a resource name is expected.
    BOOL LoadMenu(UINT id) { return Attach(::win::LoadMenu(nullptr, MAKEINTRESOURCE(id))); }
    BOOL DestroyMenu();
    // The defaults let a separator be added with the flags alone.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::win::AppendMenu(m_hMenu, flags, id, text); }
    // pos is an index or a command id depending on whether flags has MF_BYPOSITION or
    // MF_BYCOMMAND. The methods below that take an item and flags read them the same way.
    BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::win::InsertMenu(m_hMenu, pos, flags, id, text); }
    BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::win::ModifyMenu(m_hMenu, pos, flags, id, text); }
    BOOL DeleteMenu(UINT pos, UINT flags) { return ::win::DeleteMenu(m_hMenu, pos, flags); }
    // Takes the item out but leaves its submenu alive, while DeleteMenu destroys the submenu too.
    BOOL RemoveMenu(UINT pos, UINT flags) { return ::win::RemoveMenu(m_hMenu, pos, flags); }
    UINT EnableMenuItem(UINT item, UINT flags) { return ::win::EnableMenuItem(m_hMenu, item, flags); }
    UINT CheckMenuItem(UINT item, UINT flags) { return ::win::CheckMenuItem(m_hMenu, item, flags); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::win::GetMenuState(m_hMenu, item, flags); }
    int GetMenuItemCount() const { return ::win::GetMenuItemCount(m_hMenu); }
    // An item that opens a submenu has no id and gives -1, which reads as 0xFFFFFFFF in a UINT.
    UINT GetMenuItemID(int pos) const { return ::win::GetMenuItemID(m_hMenu, pos); }
    int GetMenuString(UINT item, CString& s, UINT flags) const;
    CMenu* GetSubMenu(int pos) const { return FromHandle(::win::GetSubMenu(m_hMenu, pos)); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* r = nullptr);

    bool m_temporary = false;  // a wrapper that owns nothing
};

}  // namespace win
