// CFrameWnd and CToolBar. The tool bar is a window of the layer drawn with
// GDI: its buttons send WM_COMMAND to the frame, ask the frame for their
// tool tips (TTN_NEEDTEXT) and mirror the update-UI state; its gripper
// drags it to another side of the frame.
#include "platform/win/AfxFrame.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Resources.h"
#include "platform/win/AfxApp.h"
#include "platform/win/AfxVisualManager.h"

namespace win {

// ---- CToolBar ------------------------------------------------------------------------------

namespace {

// Widths in pixels along and around the bar: ButtonRect, CalcFixedLayout, PaintBar and the gripper
// test in WindowProc share them, so a change here moves painting and hit testing together.
constexpr int kGripper = 8;
constexpr int kSeparator = 8;
constexpr int kBorder = 2;

// Registers the window class on the first call; the static flag turns later calls, one per tool
// bar created, into no-ops.
void EnsureToolBarClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "AfxToolBar";
    wc.lpfnWndProc = DefWindowProc;
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

// Pictures are flattened onto this colour; drawing leaves it out, so they
// sit on whatever face the look gives the bar.
constexpr COLORREF kPictureKey = RGB(240, 240, 240);

// The freedesktop icon theme lookup, for PNG icons: the theme's folders
// under $XDG_DATA_HOME/icons and each $XDG_DATA_DIRS/icons, sizes "NxN"
// with any context folder; the smallest size not below the wanted one,
// else the largest. Adwaita first, then hicolor.
std::string FindThemeIcon(const std::string& name, int size) {
    namespace fs = std::filesystem;
    // A name with a slash could lead out of the icon folders, so it gets the same empty answer as
    // no name.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::vector<fs::path> roots;
    // The user's own folder comes before the system ones. On equal sizes the first match is kept,
    // so an icon there wins over a system icon of the same size.
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
        roots.emplace_back(fs::path(d) / "icons");
    else if (const char* home = std::getenv("HOME"); home && *home)
        roots.emplace_back(fs::path(home) / ".local/share/icons");
    std::string dirs = "/usr/local/share:/usr/share";
    if (const char* d = std::getenv("XDG_DATA_DIRS"); d && *d) dirs = d;
    // Splits at the colons. For "/usr/local/share:/usr/share" the first end is 16, the next piece
    // starts at 17 and ends at 27, and at becomes 28, past the size, which ends the loop. Without
    // another colon, find gives npos and min turns it into the end of the string.
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        // Empty entries, from a doubled or trailing colon, are skipped.
        if (end > at) roots.emplace_back(fs::path(dirs.substr(at, end - at)) / "icons");
        at = end + 1;
    }
    // The themes are tried whole, one after the other: an Adwaita icon of a poor size still beats
    // a hicolor icon of the exact size.
    for (const char* theme : {"Adwaita", "hicolor"}) {
        int bestSize = 0;
        fs::path best;
        for (const fs::path& root : roots) {
            std::error_code ec;
            // With the error code given, a root that lacks this theme yields an empty walk instead
            // of an exception.
            for (const auto& sizeDir : fs::directory_iterator(root / theme, ec)) {
                const std::string dn = sizeDir.path().filename().string();
                const int n = std::atoi(dn.c_str());
                // Rebuilding the name from the number accepts "48x48" and turns down "scalable"
                // (atoi gives 0) and names such as "48x48@2".
                if (n <= 0 || dn != std::to_string(n) + "x" + std::to_string(n)) continue;
                std::error_code ec2;
                for (const auto& context : fs::directory_iterator(sizeDir.path(), ec2)) {
                    const fs::path file = context.path() / (name + ".png");
                    if (!fs::is_regular_file(file, ec2)) continue;
                    // For a wanted size of 16 and folders met in the order 8, 48, 24: 8 is taken
                    // as the first, 48 replaces it because 8 is too small, and 24 replaces 48 as
                    // the smaller one that still suffices. An 8 met after that changes nothing.
                    // The comparisons are strict, so an equal size does not replace the earlier
                    // find.
                    const bool better = best.empty() || (n >= size && (bestSize < size || n < bestSize)) ||
                                        (n < size && bestSize < size && n > bestSize);
                    if (better) {
                        best = file;
                        bestSize = n;
                    }
                }
            }
        }
        if (!best.empty()) return best.string();
    }
    return {};
}

// A picture scaled to w x h (the same bitmap when it already fits).
HBITMAP FitPicture(HBITMAP pic, int w, int h) {
    // Ownership passes through here: when a scaled copy is made, the bitmap passed in is deleted,
    // so the caller must go on with the returned handle alone. A null picture, or one whose size
    // can't be read, comes back as it is.
    SIZE size{};
    if (!pic || !GetBitmapSize(pic, &size) || (size.cx == w && size.cy == h)) return pic;
    HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
    HBITMAP out = CreateCompatibleBitmap(dst, w, h);
    HGDIOBJ oldSrc = ::win::SelectObject(src, pic), oldDst = ::win::SelectObject(dst, out);
    ::win::StretchBlt(dst, 0, 0, w, h, src, 0, 0, size.cx, size.cy, SRCCOPY);
    ::win::SelectObject(src, oldSrc);
    ::win::SelectObject(dst, oldDst);
    // Both bitmaps were selected out above, since GDI does not delete a bitmap that is still
    // selected into a DC, and the result must be free for another DC to select.
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(pic);
    return out;
}

// The tool tip part of a command's string (after the line break), else
// the whole string.
std::string TipOf(UINT id) {
    CString cs;
    cs.LoadString(id);
    std::string s = cs.GetString();
    // "Create a new document\nNew" gives "New"; a string without a line break is returned whole.
    if (auto nl = s.find('\n'); nl != std::string::npos) return s.substr(nl + 1);
    return s;
}

// Adapter between the command update round and a bar's buttons: OnUpdateCmdUI fills in the id and
// index, and what the update handler then calls on this object ends up in SetButtonState.
class CToolCmdUI : public CCmdUI {
public:
    // Must be set before DoUpdate runs, because Enable and SetCheck use it without a null test.
    CToolBar* bar = nullptr;
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        // SetButtonState writes both flags at once, so the current check mark is read back and
        // passed on; SetCheck does the same with the enabled flag.
        bar->SetButtonState(m_nID, on, bar->IsButtonChecked(m_nID));
    }
    void SetCheck(int check) override { bar->SetButtonState(m_nID, bar->IsButtonEnabled(m_nID), check != 0); }
    // Left empty so that an update handler written for a menu item, which may set the item's text,
    // does not relabel the button.
    void SetText(LPCSTR) override {}
};

}  // namespace

// One switch for the whole program. While it is set, pressing a button with Alt held starts moving
// that button instead of clicking it.
bool CToolBar::s_altCustomization = false;

// The bar owns its pictures. Empty slots are normal: separators have no picture, nor have buttons
// for which none was found.
CToolBar::~CToolBar() {
    for (HBITMAP b : m_pictures)
        if (b) DeleteObject(b);
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, CRect(), id); }

// Creates the window with a provisional 100 x 26 size; the frame's RecalcLayout gives it its real
// one. The two unnamed parameters, extended style and rectangle, are ignored.
BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) {
    if (!parent) return FALSE;
    EnsureToolBarClass();
    // The low byte is cut off and the window bits are removed, then the next line puts back the
    // three CBRS flags that the bar needs, whatever bits they use. PaintBar, WindowProc and the
    // layout read the gripper, tip and fly-by flags from m_dwStyle.
    m_dwStyle = style & 0xFFFFFF00u & ~(WS_CHILD | WS_VISIBLE);
    m_dwStyle |= style & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    // If both alignment bits are given, the second test wins and the bar starts at the bottom.
    if (style & CBRS_ALIGN_TOP) m_dockSide = AFX_IDW_DOCKBAR_TOP;
    if (style & CBRS_ALIGN_BOTTOM) m_dockSide = AFX_IDW_DOCKBAR_BOTTOM;
    if (!CWnd::CreateEx(0, "AfxToolBar", "", WS_CHILD | (style & WS_VISIBLE), 0, 0, 100, 26, parent->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id))))
        return FALSE;
    // With a parent that is not a CFrameWnd the dock site stays null, and the bar is neither
    // listed nor laid out. The frame's list holds plain pointers that it doesn't own; the bar
    // takes itself out on WM_NCDESTROY.
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    if (m_pDockSite) {
        m_pDockSite->m_bars.push_back(this);
        m_pDockSite->RecalcLayout();
    }
    return TRUE;
}

// Fills the bar from a resource. Pictures come from three sources in turn, the named image files,
// the bitmap strip and the theme icons, and a later source fills just the slots that the earlier
// ones left empty.
BOOL CToolBar::LoadToolBar(UINT id) {
    const ToolbarTemplate* t = FindToolbarTemplate(nullptr, MAKEINTRESOURCE(id));
    if (!t) return FALSE;
    m_resourceId = id;
    m_buttonWidth = t->buttonWidth;
    m_buttonHeight = t->buttonHeight;
    m_images = t->images;
    // Must come before the pictures are loaded, since SetButtons empties the picture slots and
    // frees what was in them. It also clears the texts and styles set earlier.
    const BOOL ok = SetButtons(t->buttons.data(), static_cast<int>(t->buttons.size()));
    // Pictures go to the buttons in order, separators skipped.
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons[i] || next >= m_images.size()) continue;
        // The image counter moves on even when a file fails to load, so the pictures that follow
        // stay with their own buttons.
        m_pictures[i] = LoadBitmapFromFile(m_images[next++].c_str());
    }
    // The tool bar's bitmap strip (a bitmap resource of its id): one picture
    // per button in order, the classic grey background shown as the face.
    if (HBITMAP strip = LoadBitmap(nullptr, MAKEINTRESOURCE(id))) {
        HDC src = CreateCompatibleDC(nullptr);
        HGDIOBJ oldSrc = ::win::SelectObject(src, strip);
        SIZE stripSize{};
        GetBitmapSize(strip, &stripSize);
        int k = 0;
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            if (!m_buttons[i]) continue;
            // k counts real buttons. With 16 pixel wide buttons and the ids button, separator,
            // button, the first picture starts at x 0 and the second at 16. It is counted up
            // before the test below, so a button that already has a picture still uses up its
            // place in the strip.
            const int x0 = k++ * m_buttonWidth;
            // A strip too short for this button leaves the slot empty, for the theme icons or in
            // the end for DrawGlyph.
            if (m_pictures[i] || x0 + m_buttonWidth > stripSize.cx) continue;
            HDC dst = CreateCompatibleDC(nullptr);
            HBITMAP pic = CreateCompatibleBitmap(dst, m_buttonWidth, m_buttonHeight);
            HGDIOBJ oldDst = ::win::SelectObject(dst, pic);
            ::win::BitBlt(dst, 0, 0, m_buttonWidth, m_buttonHeight, src, x0, 0, SRCCOPY);
            // Turns the strip's grey into kPictureKey, the colour that PaintBar leaves out, so the
            // background shows the bar's face.
            for (int y = 0; y < m_buttonHeight; ++y)
                for (int x = 0; x < m_buttonWidth; ++x)
                    if (::win::GetPixel(dst, x, y) == RGB(192, 192, 192)) ::win::SetPixel(dst, x, y, RGB(240, 240, 240));
            ::win::SelectObject(dst, oldDst);
            DeleteDC(dst);
            m_pictures[i] = pic;
        }
        ::win::SelectObject(src, oldSrc);
        DeleteDC(src);
        DeleteObject(strip);
    }
    // Then the theme's icons the program named.
    next = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons[i]) continue;
        // Icon names are matched by button position, counted for buttons that have a picture too;
        // otherwise the names would slide onto the wrong buttons.
        const std::size_t k = next++;
        if (m_pictures[i] || k >= t->icons.size()) continue;
        const std::string file = FindThemeIcon(t->icons[k], m_buttonWidth);
        if (!file.empty()) m_pictures[i] = FitPicture(LoadBitmapFromFile(file.c_str()), m_buttonWidth, m_buttonHeight);
    }
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    return ok;
}

// Reloading resets texts and styles as well as the order of the buttons. A button that was dragged
// to another bar stays there and shows up here again. A bar not filled by LoadToolBar has no
// resource id and gives FALSE.
BOOL CToolBar::RestoreOriginalState() { return m_resourceId ? LoadToolBar(m_resourceId) : FALSE; }

// Measures the text once and keeps its width, because ButtonLength is asked for it on each layout,
// paint and hit test. A null text counts as empty, and width 0 tells ButtonLength that there is no
// text.
BOOL CToolBar::SetButtonText(int index, LPCSTR text) {
    if (index < 0 || index >= GetCount()) return FALSE;
    const auto i = static_cast<std::size_t>(index);
    m_texts[i] = text ? text : "";
    m_textWidths[i] = 0;
    if (!m_texts[i].empty()) {
        HDC dc = ::win::GetDC(m_hWnd);
        SIZE z{};
        ::win::GetTextExtentPoint32(dc, m_texts[i].c_str(), static_cast<int>(m_texts[i].size()), &z);
        ::win::ReleaseDC(m_hWnd, dc);
        m_textWidths[i] = z.cx;
    }
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    Invalidate();
    return TRUE;
}

CString CToolBar::GetButtonText(int index) const {
    return index >= 0 && index < GetCount() ? CString(m_texts[static_cast<std::size_t>(index)].c_str()) : CString();
}

UINT CToolBar::GetButtonStyle(int index) const {
    if (index < 0 || index >= GetCount()) return 0;
    // A separator is known by its id 0 and not by the stored style, which is why the setters strip
    // TBBS_SEPARATOR.
    return m_buttons[static_cast<std::size_t>(index)] ? m_styles[static_cast<std::size_t>(index)] : TBBS_SEPARATOR;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) return;
    m_styles[static_cast<std::size_t>(index)] = style & ~TBBS_SEPARATOR;
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    Invalidate();
}

// A label button keeps its picture in the slot but does not show it, so it counts as having none;
// clearing TBBS_LABEL brings the picture back.
BOOL CToolBar::HasButtonImage(int index) const {
    return index >= 0 && index < GetCount() && m_pictures[static_cast<std::size_t>(index)] &&
                   !(m_styles[static_cast<std::size_t>(index)] & TBBS_LABEL)
               ? TRUE
               : FALSE;
}

// Buttons are kept in six parallel vectors that share one index, and an insertion must touch all
// six or later buttons get their neighbour's data. The index is clamped, so a negative one inserts
// at the front and one too large appends. The picture slot starts empty; EndButtonDrag fills it
// afterwards.
void CToolBar::InsertButton(int index, UINT id, LPCSTR text, UINT style) {
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, GetCount()));
    m_buttons.insert(m_buttons.begin() + static_cast<std::ptrdiff_t>(at), id);
    m_states.insert(m_states.begin() + static_cast<std::ptrdiff_t>(at), ButtonState{});
    m_pictures.insert(m_pictures.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
    m_texts.insert(m_texts.begin() + static_cast<std::ptrdiff_t>(at), std::string());
    m_styles.insert(m_styles.begin() + static_cast<std::ptrdiff_t>(at), style & ~TBBS_SEPARATOR);
    m_textWidths.insert(m_textWidths.begin() + static_cast<std::ptrdiff_t>(at), 0);
    // Comes after the six insertions, since SetButtonText checks the index and writes into the new
    // text and width slots.
    if (text) SetButtonText(static_cast<int>(at), text);
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    Invalidate();
}

void CToolBar::RemoveButton(int index) {
    if (index < 0 || index >= GetCount()) return;
    const auto at = static_cast<std::ptrdiff_t>(index);
    // The picture dies with the button. A caller that wants to keep it must empty the slot first,
    // as EndButtonDrag does.
    if (HBITMAP b = m_pictures[static_cast<std::size_t>(index)]) DeleteObject(b);
    m_buttons.erase(m_buttons.begin() + at);
    m_states.erase(m_states.begin() + at);
    m_pictures.erase(m_pictures.begin() + at);
    m_texts.erase(m_texts.begin() + at);
    m_styles.erase(m_styles.begin() + at);
    m_textWidths.erase(m_textWidths.begin() + at);
    // Both hold indexes, which would point at a different button once the later ones have moved
    // down.
    m_pressed = m_hot = -1;
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    Invalidate();
}

// Replaces the buttons and resets everything kept for them. Ids are copied, 0 stands for a
// separator, and a negative count gives an empty bar.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    m_buttons.assign(ids, ids + std::max(0, count));
    m_states.assign(m_buttons.size(), ButtonState{});
    for (HBITMAP b : m_pictures)
        if (b) DeleteObject(b);
    m_pictures.assign(m_buttons.size(), nullptr);
    m_texts.assign(m_buttons.size(), std::string());
    m_styles.assign(m_buttons.size(), TBBS_BUTTON);
    m_textWidths.assign(m_buttons.size(), 0);
    m_pressed = m_hot = -1;
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    Invalidate();
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)] : 0;
}

// Separators share the id 0, so 0 is refused and gives -1. If an id occurs twice, the first button
// is found, and the state functions built on this act on that one.
int CToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)] == id && id != 0) return i;
    return -1;
}

BOOL CToolBar::IsButtonEnabled(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && m_states[static_cast<std::size_t>(i)].enabled ? TRUE : FALSE;
}

BOOL CToolBar::IsButtonChecked(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && m_states[static_cast<std::size_t>(i)].checked ? TRUE : FALSE;
}

void CToolBar::SetButtonState(UINT id, BOOL enabled, BOOL checked) {
    const int i = CommandToIndex(id);
    if (i < 0) return;
    ButtonState& s = m_states[static_cast<std::size_t>(i)];
    // The update round repeats whenever the program is idle; without this early return it would
    // repaint unchanged buttons each time.
    if (s.enabled == (enabled != 0) && s.checked == (checked != 0)) return;
    s.enabled = enabled != 0;
    s.checked = checked != 0;
    CRect r = ButtonRect(i);
    InvalidateRect(&r, TRUE);
}

// Does what a mouse click does, and is also its last step. The command is sent, not posted, so its
// handler has finished before this returns; TRUE means that it was sent, not that someone handled
// it. Unknown and disabled ids give FALSE.
BOOL CToolBar::ClickButton(UINT id) {
    if (!IsButtonEnabled(id) || !m_hWnd) return FALSE;
    ::win::SendMessage(::win::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                       reinterpret_cast<LPARAM>(m_hWnd));
    return TRUE;
}

// Asks the parent window for the text. The request can live on the stack because SendMessage
// returns after the answer is in. The owner may point lpszText at its own string or copy into
// szText; CFrameWnd::OnToolTipText does the latter and leaves the pointer null.
CString CToolBar::GetToolTipText(UINT id) {
    TOOLTIPTEXT ttt;
    ttt.hdr.hwndFrom = m_hWnd;
    ttt.hdr.idFrom = id;
    ttt.hdr.code = TTN_NEEDTEXT;
    HWND owner = ::win::GetParent(m_hWnd);
    ::win::SendMessage(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&ttt));
    return CString(ttt.lpszText ? ttt.lpszText : ttt.szText);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    CToolCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_buttons[static_cast<std::size_t>(i)];
        if (id == 0) continue;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.DoUpdate(target, disableIfNoHandler);
    }
}

// Length of a button in a horizontal bar. With a 16 pixel button width it is 23 without text, 16 +
// 4 + 30 + 7 = 57 with a picture and a 30 pixel text, and max(16, 34) + 7 = 41 for that text
// alone. The index is not checked, so callers must pass a valid one.
int CToolBar::ButtonLength(int index) const {
    const auto i = static_cast<std::size_t>(index);
    if (!m_buttons[i]) return kSeparator;
    const int text = m_textWidths[i];
    if (!text) return m_buttonWidth + 7;
    // A label or a button without a picture is its text; one with a picture
    // has the text beside it.
    if ((m_styles[i] & TBBS_LABEL) || !m_pictures[i]) return std::max(m_buttonWidth, text + 4) + 7;
    return m_buttonWidth + 4 + text + 7;
}

// Along a vertical bar every button is as long as a picture button; the bar
// is as wide as its widest (text) button.
int CToolBar::AlongLength(int index, bool horizontal) const {
    if (horizontal) return ButtonLength(index);
    return m_buttons[static_cast<std::size_t>(index)] ? m_buttonWidth + 7 : kSeparator;
}

// Size of the buttons across the bar, without the border. Texts matter just in a vertical bar,
// where they lie across it: a 57 pixel button makes the whole bar that wide.
int CToolBar::AcrossLength(bool horizontal) const {
    int across = m_buttonHeight + 7;
    if (!horizontal)
        for (int i = 0; i < GetCount(); ++i)
            if (m_buttons[static_cast<std::size_t>(i)]) across = std::max(across, ButtonLength(i));
    return across;
}

// For a bar with gripper, 16 x 15 pictures and the ids button, separator, button, the length is 8
// + 23 + 8 + 23 + 2 = 64 and the thickness 22 + 4 = 26, so 64 x 26 when horizontal. The direction
// comes from the caller, not from m_vertical, so the two have to agree, which DockControlBar sees
// to.
CSize CToolBar::CalcFixedLayout(BOOL horizontal) {
    int along = (m_dwStyle & CBRS_GRIPPER) ? kGripper : kBorder;
    for (int i = 0; i < GetCount(); ++i) along += AlongLength(i, horizontal != FALSE);
    along += kBorder;
    const int across = AcrossLength(horizontal != FALSE) + 2 * kBorder;
    return horizontal ? CSize(along, across) : CSize(across, along);
}

void CToolBar::SetOrientation(bool vertical) {
    m_vertical = vertical;
    Invalidate();
}

// Adds up the lengths before the button, the same ones CalcFixedLayout sums. In the example there,
// button 2 starts at 8 + 23 + 8 = 39 and ends at 62, which leaves the 2 pixel border to the bar's
// length of 64.
CRect CToolBar::ButtonRect(int index) const {
    if (index < 0 || index >= GetCount()) return CRect();
    int pos = (m_dwStyle & CBRS_GRIPPER) ? kGripper : kBorder;
    for (int i = 0; i < index; ++i) pos += AlongLength(i, !m_vertical);
    const int len = AlongLength(index, !m_vertical);
    const int across = AcrossLength(!m_vertical);
    return m_vertical ? CRect(kBorder, pos, kBorder + across, pos + len) : CRect(pos, kBorder, pos + len, kBorder + across);
}

// Separators and gaps give -1. Disabled buttons are found too; WindowProc decides whether they
// react.
int CToolBar::HitButton(CPoint p) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)] && ButtonRect(i).PtInRect(p)) return i;
    return -1;
}

void CToolBar::PaintBar() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const CBCGPVisualManager& look = *CBCGPVisualManager::GetInstance();
    dc.FillSolidRect(&client, look.GetToolBarFace());
    if (m_dwStyle & CBRS_GRIPPER) {
        CPen pen(PS_SOLID, 1, look.GetToolBarGripper());
        CPen* old = dc.SelectObject(&pen);
        // Draws two lines, at 2 and 4 pixels, inside the 8 pixels that ButtonRect keeps free for
        // the gripper.
        for (int k = 2; k <= 4; k += 2) {
            if (m_vertical) {
                dc.MoveTo(3, k);
                dc.LineTo(client.right - 3, k);
            } else {
                dc.MoveTo(k, 3);
                dc.LineTo(k, client.bottom - 3);
            }
        }
        dc.SelectObject(old);
    }
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < GetCount(); ++i) {
        const auto bi = static_cast<std::size_t>(i);
        const UINT id = m_buttons[bi];
        CRect r = ButtonRect(i);
        if (!id) continue;
        const ButtonState& s = m_states[bi];
        const bool label = (m_styles[bi] & TBBS_LABEL) != 0;
        // A label clears its disabled state while it draws.
        const bool enabled = s.enabled || label;
        if (s.checked || i == m_pressed) {
            // While a checked button is held down, the pressed colour takes precedence over the
            // checked one.
            dc.FillSolidRect(&r, i == m_pressed ? look.GetButtonPressed() : look.GetButtonChecked());
            CBrush frame(look.GetButtonBorder());
            dc.FrameRect(&r, &frame);
        }
        const std::string& text = m_texts[bi];
        HBITMAP pic = label ? nullptr : m_pictures[bi];
        if (pic) {
            SIZE s2{};
            GetBitmapSize(pic, &s2);
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            HGDIOBJ old = ::win::SelectObject(mem.m_hDC, pic);
            // A picture larger than the button size is cut off at the right and bottom, not
            // scaled; LoadToolBar scales just the theme icons.
            const int w = std::min<int>(s2.cx, m_buttonWidth), h = std::min<int>(s2.cy, m_buttonHeight);
            // Without text the picture is centred: 16 pixels in a 23 pixel button start 3 from its
            // left edge. With text it sits 4 pixels in, to leave room for the text.
            const int x0 = text.empty() ? r.left + (r.Width() - w) / 2 : r.left + 4;
            const int y0 = r.top + (r.Height() - h) / 2;
            // The picture without its background; washed out towards the
            // face when greyed.
            const COLORREF face = look.GetToolBarFace();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    COLORREF c = mem.GetPixel(x, y);
                    if (c == kPictureKey) continue;
                    if (!enabled)
                        c = RGB((GetRValue(c) + 2 * GetRValue(face)) / 3, (GetGValue(c) + 2 * GetGValue(face)) / 3,
                                (GetBValue(c) + 2 * GetBValue(face)) / 3);
                    dc.SetPixel(x0 + x, y0 + y, c);
                }
            ::win::SelectObject(mem.m_hDC, old);
        }
        dc.SetTextColor(enabled ? look.GetToolBarText() : look.GetToolBarGrayText());
        if (!text.empty()) {
            // Texts are shown whole: the button was made wide enough.
            CRect tr = r;
            // Starts the text after the picture. Of a 57 pixel button this leaves 57 - 20 = 37 for
            // the 30 pixel text.
            if (pic) tr.left += 4 + m_buttonWidth;
            dc.DrawText(CString(text.c_str()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else if (!pic) {
            DrawGlyph(dc, r, id, enabled);
        }
    }
}

// A button with neither picture nor text: a framed square with the initial
// of its tool tip (or of its id) in it.
void CToolBar::DrawGlyph(CDC& dc, const CRect& r, UINT id, bool enabled) {
    const CBCGPVisualManager& look = *CBCGPVisualManager::GetInstance();
    std::string tip = TipOf(id);
    // isalnum and toupper need a value in the unsigned char range; a plain char may be negative
    // for bytes outside ASCII.
    const auto first = std::find_if(tip.begin(), tip.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    std::string initial = first != tip.end() ? std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(*first))))
                                             : std::to_string(id % 10);
    // The square takes the smaller of the two sizes, so it fits a button that is not square: with
    // 16 x 15 pictures it is 15 pixels wide and high.
    const int side = std::min(m_buttonWidth, m_buttonHeight);
    CRect box(r.left + (r.Width() - side) / 2, r.top + (r.Height() - side) / 2, 0, 0);
    box.right = box.left + side;
    box.bottom = box.top + side;
    const COLORREF ink = enabled ? look.GetToolBarText() : look.GetToolBarGrayText();
    CBrush frame(ink);
    dc.FrameRect(&box, &frame);
    dc.SetTextColor(ink);
    dc.DrawText(CString(initial.c_str()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Ends the drag of a single button. It goes to the visible tool bar of the same frame under the
// mouse, this one included, and is removed if there is none. The point comes in this bar's client
// coordinates and passes through screen coordinates, because the target has its own origin.
void CToolBar::EndButtonDrag(CPoint p) {
    const int from = m_dragButton;
    // Cleared before the capture is released, and the index saved before that, because
    // ReleaseCapture brings WM_CAPTURECHANGED, which resets m_dragButton itself.
    m_dragButton = -1;
    ReleaseCapture();
    // The buttons may have been replaced while the drag went on, so the saved index is checked
    // again.
    if (from < 0 || from >= GetCount()) return;
    ClientToScreen(&p);
    CToolBar* target = nullptr;
    if (m_pDockSite)
        for (CControlBar* bar : m_pDockSite->m_bars) {
            auto* tb = dynamic_cast<CToolBar*>(bar);
            CRect wr;
            if (!tb || !tb->m_hWnd || !tb->IsWindowVisible()) continue;
            tb->GetWindowRect(&wr);
            if (wr.PtInRect(p)) target = tb;
        }
    const auto bi = static_cast<std::size_t>(from);
    // Copies what belongs to the button, since RemoveButton erases its slots before the insertion.
    const UINT id = m_buttons[bi];
    const std::string text = m_texts[bi];
    const UINT style = m_styles[bi];
    const ButtonState state = m_states[bi];
    HBITMAP pic = m_pictures[bi];
    m_pictures[bi] = nullptr;  // moves with the button
    if (!target) {
        // Dropped off every bar: the button is taken away.
        if (pic) DeleteObject(pic);
        RemoveButton(from);
        return;
    }
    CPoint q = p;
    target->ScreenToClient(&q);
    // Without a button whose middle lies beyond the mouse, the dropped one goes to the end.
    int to = target->GetCount();
    for (int i = 0; i < target->GetCount(); ++i) {
        const CRect br = target->ButtonRect(i);
        const int mid = target->m_vertical ? (br.top + br.bottom) / 2 : (br.left + br.right) / 2;
        // A drop before the middle of a button puts the new one in front of it, a drop after the
        // middle goes on to the next.
        if ((target->m_vertical ? q.y : q.x) < mid) {
            to = i;
            break;
        }
    }
    // Gap from lies just before the button and gap from + 1 just after it, so neither would change
    // the order.
    if (target == this && (to == from || to == from + 1)) {
        m_pictures[bi] = pic;  // dropped where it was
        return;
    }
    RemoveButton(from);
    // Removal moved the later positions down by one. In A B C D, dropping A between C and D gives
    // to = 3; with A gone the list is B C D, and 2 is the place that yields B C A D.
    if (target == this && to > from) --to;
    target->InsertButton(to, id, text.empty() ? nullptr : text.c_str(), style);
    const auto ti = static_cast<std::size_t>(to);
    // InsertButton left this slot empty, so no picture is lost, and from here on the target bar
    // owns this one.
    target->m_pictures[ti] = pic;
    target->m_states[ti] = state;
    if (m_pDockSite) m_pDockSite->RecalcLayout();  // the picture changes its width
    target->Invalidate();
}

// Ends the drag of the whole bar by its gripper. The mouse position is converted to the frame's
// client area, where the distances to the four sides are compared.
void CToolBar::EndDrag(CPoint p) {
    m_dragging = false;
    ReleaseCapture();
    if (!m_pDockSite) return;
    ClientToScreen(&p);
    m_pDockSite->ScreenToClient(&p);
    CRect c;
    m_pDockSite->GetClientRect(&c);
    // Docks on the side of the frame nearest to where the gripper was let go.
    const int dl = p.x - c.left, dr = c.right - p.x, dt = p.y - c.top, db = c.bottom - p.y;
    // In an 800 x 600 frame, a drop at (10, 300) has the distances 10, 790, 300 and 300 and docks
    // left. Past an edge the distance is negative, so that edge wins.
    const int m = std::min({dl, dr, dt, db});
    UINT side = AFX_IDW_DOCKBAR_TOP;
    // The tests overwrite each other, so on a tie the last match counts: top before right, right
    // before left, left before bottom. A drop exactly in the top left corner docks at the top.
    if (m == db) side = AFX_IDW_DOCKBAR_BOTTOM;
    if (m == dl) side = AFX_IDW_DOCKBAR_LEFT;
    if (m == dr) side = AFX_IDW_DOCKBAR_RIGHT;
    if (m == dt) side = AFX_IDW_DOCKBAR_TOP;
    // DockControlBar may still refuse a side that the styles don't allow; the bar then stays where
    // it was.
    m_pDockSite->DockControlBar(this, side);
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintBar();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased: PaintBar fills the whole client area itself, and
        // erasing first would add flicker.
        return 1;
    case WM_LBUTTONDOWN: {
        const CPoint p(lParam);
        const int gripper = (m_dwStyle & CBRS_GRIPPER) ? kGripper : 0;
        // Without the gripper style the limit is 0, and without a dock style the bar can't be
        // moved, so in both cases the press goes on to the buttons.
        if ((m_vertical ? p.y : p.x) < gripper && m_dwDockStyle) {
            m_dragging = true;
            SetCapture();
            return 0;
        }
        const int i = HitButton(p);
        // Tested before the enabled state, so that disabled buttons can be rearranged as well. A
        // negative GetKeyState means that the key is down.
        if (i >= 0 && ((s_altCustomization && GetKeyState(VK_MENU) < 0) || (m_pDockSite && m_pDockSite->m_bCustomizing))) {
            m_dragButton = i;
            SetCapture();
            return 0;
        }
        if (i >= 0 && m_states[static_cast<std::size_t>(i)].enabled) {
            m_pressed = i;
            // With the capture, the release reaches this bar even when the mouse has left it, so
            // the button can't stay drawn as pressed.
            SetCapture();
            CRect r = ButtonRect(i);
            InvalidateRect(&r, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const CPoint p(lParam);
        if (m_dragging) {
            EndDrag(p);
            return 0;
        }
        if (m_dragButton >= 0) {
            EndButtonDrag(p);
            return 0;
        }
        const int pressed = m_pressed;
        if (pressed < 0) return 0;
        // State is reset and the capture released before the click goes out, because the command's
        // handler runs inside ClickButton and may open a dialog or change this bar.
        m_pressed = -1;
        ReleaseCapture();
        CRect r = ButtonRect(pressed);
        InvalidateRect(&r, TRUE);
        // Letting go elsewhere cancels the click. ClickButton tests the enabled state again, as it
        // may have changed since the press.
        if (HitButton(p) == pressed) ClickButton(m_buttons[static_cast<std::size_t>(pressed)]);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const CPoint p(lParam);
        const int hot = HitButton(p);
        // Prompt and tip are updated when the mouse reaches another button, not on each move
        // within the same one.
        if (hot != m_hot) {
            m_hot = hot;
            // Fly-by: the button's prompt in the frame's status bar.
            if ((m_dwStyle & CBRS_FLYBY) && m_pDockSite)
                m_pDockSite->SetMessageText(hot >= 0 ? m_buttons[static_cast<std::size_t>(hot)] : AFX_IDS_IDLEMESSAGE);

            if (hot >= 0 && (m_dwStyle & CBRS_TOOLTIPS)) {
                const CString tip = GetToolTipText(m_buttons[static_cast<std::size_t>(hot)]);
                if (!tip.IsEmpty()) ShowToolTip(m_hWnd, POINT{p.x, p.y + 20}, tip);
            }
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture taken away mid-drag: the drag is off, nothing moves.
        m_dragButton = -1;
        break;
    case WM_NCDESTROY:
        // Takes the bar out of the frame's list before the window is gone, so the next layout or
        // update round doesn't meet a stale pointer.
        if (m_pDockSite) std::erase(m_pDockSite->m_bars, this);
        m_pDockSite = nullptr;
        break;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

// ---- CFrameWnd -------------------------------------------------------------------------------

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMsg)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// A button's tool tip is the text after the line break of its command's
// string (the whole string without one), as the class library's frame gives.
BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* hdr, LRESULT* result) {
    // Answers the request that CToolBar::GetToolTipText sends.
    if (!hdr || hdr->code != TTN_NEEDTEXT) return FALSE;
    auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(hdr);
    const std::string tip = TipOf(static_cast<UINT>(hdr->idFrom));
    // An id without a string is reported as not handled, which leaves the notification open to
    // others.
    if (tip.empty()) return FALSE;
    // Cuts a long tip to the buffer and keeps one place for the closing zero, which copy does not
    // write.
    const std::size_t n = std::min(tip.size(), sizeof ttt->szText - 1);
    tip.copy(ttt->szText, n);
    ttt->szText[n] = '\0';
    // A null pointer tells GetToolTipText to read szText.
    ttt->lpszText = nullptr;
    if (result) *result = 0;
    return TRUE;
}

CFrameWnd::~CFrameWnd() {
    // The frame owns its accelerator table; LoadAccelTable frees the previous one when it replaces
    // it.
    if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        CWnd::PreCreateWindow(cs);  // registers the classes
        // Applies when the caller named no class, as LoadFrame does; a class name given to Create
        // is kept.
        cs.lpszClass = "AfxFrameOrView";
    }
    // This bit is a flag for the frame class and not a window style, so it must not reach the
    // window's creation.
    cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle, void*) {
    HMENU menu = nullptr;
    // A menu that was named but can't be loaded fails the call before a window exists. LoadFrame
    // is more lenient and goes on without a menu.
    if (menuName) {
        menu = LoadMenu(nullptr, menuName);
        if (!menu) return FALSE;
    }
    // The default rectangle is a marker, not a place: its right and bottom are 0, so subtracting
    // would give no usable size. All four values are replaced by CW_USEDEFAULT instead.
    const bool def = EqualRect(&rect, &rectDefault) != FALSE;
    const int x = def ? CW_USEDEFAULT : rect.left, y = def ? CW_USEDEFAULT : rect.top;
    const int w = def ? CW_USEDEFAULT : rect.right - rect.left, h = def ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (menu) m_hMenuDefault = menu;
    if (!CreateEx(exStyle, className, title, style, x, y, w, h, parent ? parent->m_hWnd : nullptr, menu)) {
        // A menu belongs to its window once that exists; here there is none to free it, so it is
        // destroyed by hand.
        if (menu) DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    return TRUE;
}

// One resource id serves for the title string, the menu, the icon and the accelerators. A missing
// icon or accelerator table does not fail the call.
BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, void* contextParam) {
    std::string title = ::win::LoadString(AfxGetResourceHandle(), id);
    // The string may hold several parts divided by line breaks; the title is the first.
    if (auto nl = title.find('\n'); nl != std::string::npos) title.resize(nl);
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(id));
    m_hMenuDefault = menu;
    const int W = CW_USEDEFAULT;
    if (!CreateEx(0, nullptr, title.c_str(), style, W, W, W, W, parent ? parent->m_hWnd : nullptr, menu)) {
        if (menu) DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    // The void pointer must really point to a CCreateContext, since the cast can't check it.
    // Without one no view is made.
    if (auto* context = static_cast<CCreateContext*>(contextParam)) {
        if (!OnCreateClient(nullptr, context)) return FALSE;
        // The view was created after the frame had its size, so it is fitted into the free area
        // now.
        RecalcLayout();
    }
    if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(id))) SetIcon(icon, TRUE);
    LoadAccelTable(MAKEINTRESOURCE(id));
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR name) {
    // The new table is loaded before the old one is freed, so a failed load leaves the working
    // shortcuts in place.
    HACCEL a = LoadAccelerators(nullptr, name);
    if (!a) return FALSE;
    if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = a;
    return TRUE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    // A key that was translated into a command is reported as used up, so it is not dispatched to
    // the focused window as input too.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
        TranslateAccelerator(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}


BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

// Frames must be created with new, and a pointer to one is dead once its window has been
// destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // A minimized frame has no useful client area; laying out then would squeeze the bars and the
    // view to nothing.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

// Closes without a question. By way of DestroyWindow and PostNcDestroy this also deletes the
// frame, so an override must do its asking first and touch no member after calling this.
void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnDestroy() { CWnd::OnDestroy(); }

// Updates a menu just before it opens, so its items show the current state.
void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    if (sysMenu || !popup) return;
    CCmdUI state;
    state.m_pMenu = popup;
    const int n = popup->GetMenuItemCount();
    for (int i = 0; i < n; ++i) {
        const UINT id = popup->GetMenuItemID(i);
        // 0 is a separator and 0xFFFFFFFF an item that opens a submenu; neither has a command to
        // update.
        if (id == 0 || id == 0xFFFFFFFF) continue;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        // Greying of commands without a handler can be turned off by m_bAutoMenuEnable, and ids
        // from 0xF000 up are exempt from it.
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    UpdateControlBars();
    return 0;
}

void CFrameWnd::UpdateControlBars() {
    // Walks over a copy of the list, because an update handler may add or remove a bar and so
    // invalidate iterators into m_bars. Hidden bars are skipped and catch up in the first round
    // after they are shown.
    for (CControlBar* bar : std::vector<CControlBar*>(m_bars))
        if (bar->m_hWnd && bar->IsWindowVisible()) bar->OnUpdateCmdUI(this, TRUE);
}

// Puts a bar on a side, or leaves it alone when that side is not allowed. Side 0 means the first
// allowed one in the order top, bottom, left, right.
void CFrameWnd::DockControlBar(CControlBar* bar, UINT side, const RECT*) {
    if (!bar) return;
    // Both the bar and the frame have to allow a side; a frame without a dock style of its own
    // restricts nothing.
    const DWORD allowed = bar->m_dwDockStyle & (m_dwDockStyle ? m_dwDockStyle : CBRS_ALIGN_ANY);
    if (side == 0) {
        if (allowed & CBRS_ALIGN_TOP) side = AFX_IDW_DOCKBAR_TOP;
        else if (allowed & CBRS_ALIGN_BOTTOM) side = AFX_IDW_DOCKBAR_BOTTOM;
        else if (allowed & CBRS_ALIGN_LEFT) side = AFX_IDW_DOCKBAR_LEFT;
        else if (allowed & CBRS_ALIGN_RIGHT) side = AFX_IDW_DOCKBAR_RIGHT;
        else side = AFX_IDW_DOCKBAR_TOP;
    }
    const DWORD need = side == AFX_IDW_DOCKBAR_TOP ? CBRS_ALIGN_TOP
                       : side == AFX_IDW_DOCKBAR_BOTTOM ? CBRS_ALIGN_BOTTOM
                       : side == AFX_IDW_DOCKBAR_LEFT ? CBRS_ALIGN_LEFT
                                                      : CBRS_ALIGN_RIGHT;
    // A bar allowed at top and bottom that is sent to the left stops here unchanged. An empty
    // mask, as for a bar without a dock style, sets no limit, so such a bar can still be placed by
    // code.
    if (allowed && !(allowed & need)) return;
    bar->m_dockSide = side;
    // The orientation has to be set before RecalcLayout, so that the button rectangles fit the
    // size the bar is about to get.
    if (auto* tb = dynamic_cast<CToolBar*>(bar))
        tb->SetOrientation(side == AFX_IDW_DOCKBAR_LEFT || side == AFX_IDW_DOCKBAR_RIGHT);
    // A bar already listed keeps its place, and the order of the list decides which bar lies
    // further out.
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) m_bars.push_back(bar);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (!bar || !bar->m_hWnd) return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // Follows ShowWindow, because the layout goes by the visible bit that it changes.
    RecalcLayout();
}

// Bars cut strips off the free rectangle in list order, so an earlier bar gets the full edge and a
// later one what is left. In an 800 x 600 client area, a 26 pixel bar at the top and a 20 pixel
// bar at the bottom leave the view 800 x 554, starting at y 26.
void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd) return;
    CRect free;
    GetClientRect(&free);
    for (CControlBar* bar : m_bars) {
        // Looks at the bar's own style bit. IsWindowVisible would also ask the parents and leave
        // out the bars while the frame itself is still hidden.
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
        const bool horizontal = bar->m_dockSide == AFX_IDW_DOCKBAR_TOP || bar->m_dockSide == AFX_IDW_DOCKBAR_BOTTOM;
        const CSize s = bar->CalcFixedLayout(horizontal ? TRUE : FALSE);
        switch (bar->m_dockSide) {
        case AFX_IDW_DOCKBAR_BOTTOM:
            bar->MoveWindow(free.left, free.bottom - s.cy, free.Width(), s.cy);
            free.bottom -= s.cy;
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            bar->MoveWindow(free.left, free.top, s.cx, free.Height());
            free.left += s.cx;
            break;
        case AFX_IDW_DOCKBAR_RIGHT:
            bar->MoveWindow(free.right - s.cx, free.top, s.cx, free.Height());
            free.right -= s.cx;
            break;
        // Takes the top side and also a value that matches none of the cases.
        default:
            bar->MoveWindow(free.left, free.top, free.Width(), s.cy);
            free.top += s.cy;
            break;
        }
    }
    // The view fills what the bars leave.
    for (UINT id : {AFX_IDW_PANE_FIRST, AFX_IDW_PREVIEW})
        if (HWND pane = ::win::GetDlgItem(m_hWnd, static_cast<int>(id)))
            ::win::MoveWindow(pane, free.left, free.top, free.Width(), free.Height(), TRUE);
}

// Works out the area from where the bars' windows are now and moves nothing, so the result is
// right once RecalcLayout has run. The sides and the skipped bars must be treated as they are
// there.
CRect CFrameWnd::GetFreeClientRect() const {
    CRect free;
    GetClientRect(&free);
    for (CControlBar* bar : m_bars) {
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
        CRect r;
        bar->GetWindowRect(&r);
        switch (bar->m_dockSide) {
        case AFX_IDW_DOCKBAR_BOTTOM: free.bottom -= r.Height(); break;
        case AFX_IDW_DOCKBAR_LEFT: free.left += r.Width(); break;
        case AFX_IDW_DOCKBAR_RIGHT: free.right -= r.Width(); break;
        default: free.top += r.Height(); break;
        }
    }
    return free;
}

}  // namespace win
