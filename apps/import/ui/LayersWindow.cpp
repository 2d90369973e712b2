/*
 * Keeps five linked switches for each of up to 30 layers and shows them as check boxes beside a
 * colour box. The constructor reads the states from the layer table and creates the controls,
 * which Layout then places. A click comes through WindowProc to Toggle, which changes the row,
 * writes it to the table and sets the marks. Resize and Scroll go through Layout too, which
 * decides from firstRow_ and the client height which rows show. The layer table is not owned and
 * must outlive the window.
 */
#include "apps/import/ui/LayersWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/ui/ImportIds.h"
#include "lib/window/ResString.h"
#include "platform/win/Gdi.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace importer_ui {

// A is not read from the table but derived: it is on just when G, D and N all are. S is the
// reverse of the table's on flag.
LayerRow::LayerRow(imp::ImpLayerMap* layers, int layer) : layer_(layer) {
    const std::uint32_t key = layers->Key(static_cast<unsigned>(layer));
    states_[G] = layers->InView1(key);
    states_[D] = layers->InView2(key);
    states_[N] = layers->InView3(key);
    states_[A] = states_[G] && states_[D] && states_[N];
    states_[S] = !layers->IsOn(key);
}

// Keeps A equal to G, D and N taken together. With G and D on and N off, a click on N turns N on,
// clears S and, as all three are now on, sets A. Switching A, G, D or N off leaves S alone, so
// hiding a layer does not by itself drop it from saving.
void LayerRow::Toggle(int j) {
    if (j < A || j > S) return;
    states_[static_cast<std::size_t>(j)] = !states_[static_cast<std::size_t>(j)];
    if (j == A) {
        states_[G] = states_[D] = states_[N] = states_[A];
        if (states_[A]) states_[S] = 0;
    } else if (j == S) {
        // A layer that is not kept shows nothing; keeping it shows all.
        states_[A] = states_[G] = states_[D] = states_[N] = !states_[S];
    } else if (states_[static_cast<std::size_t>(j)]) {
        states_[S] = 0;
        if (states_[G] && states_[D] && states_[N]) states_[A] = 1;
    } else {
        states_[A] = 0;
    }
}

void LayerRow::Store(imp::ImpLayerMap* layers) const {
    layers->SetViewFlags(static_cast<unsigned>(layer_), states_[G], states_[D], states_[N]);
    layers->SetOn(static_cast<unsigned>(layer_), !states_[S]);
}

LayersWindow::LayersWindow(ChildAppWindow* owner, imp::ImpLayerMap* layers)
    : ChildAppWindow(owner, win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CAPTION | win::WS_THICKFRAME, 3),
      layers_(layers) {
    SetCaption(ResString(kStrLayers, 40).Text());
    // A null table gives no rows, so the loops that write to layers_ have nothing to do.
    const int count = layers ? std::min(30, static_cast<int>(layers->Count())) : 0;
    for (int k = 1; k <= count; ++k) rows_.emplace_back(layers, k);
    const Extent a = GetTextExtent("A");
    const int rowH = a.Height() + a.Height() / 3;
    int height = 10 * a.Height() + count * rowH;
    if (owner) height = std::min(height, owner->ClientArea().Top());
    ChangeSize(Extent(26 * a.Width(), height));
    // At the owner's top right, 3 characters in from its right edge.
    if (owner) PlaceAt(*owner, owner->ClientArea().Right() - 3 * a.Width() - 26 * a.Width(), 0);
    // The controls, laid out by Layout.
    for (int i = 0; i < 5; ++i) {
        headers_[static_cast<std::size_t>(i)] =
            Make("STATIC", ResString(kStrLayerHeaders + i, 40).Text(), 0, kHeaderId + i, 0, 0, 1, 1);
        columns_[static_cast<std::size_t>(i)] =
            Make("BUTTON", ResString(kStrLayerHeaders + 5 + i, 40).Text(), win::BS_PUSHBUTTON, kColumnId + i, 0, 0, 1, 1);
    }
    // labels_, boxes_ and colorBoxes_ grow in step with rows_: layer k is at index k - 1 in each
    // of them.
    for (const LayerRow& r : rows_) {
        char label[8];
        std::snprintf(label, sizeof label, "%2d", r.Layer());
        labels_.push_back(Make("STATIC", label, 0, kLabelId + r.Layer(), 0, 0, 1, 1));
        std::array<win::HWND, 5> boxes{};
        for (int j = 0; j < 5; ++j)
            boxes[static_cast<std::size_t>(j)] = Make("BUTTON", "", win::BS_CHECKBOX, kBoxId + 30 * j + r.Layer(), 0, 0, 1, 1);
        boxes_.push_back(boxes);
        colorBoxes_.push_back(win::RECT{0, 0, 0, 0});
    }
    bar_ = Make("SCROLLBAR", "", win::SBS_VERT, kScrollId, 0, 0, 1, 1);
    // Until here Layout and PaintColorBoxes return at once, as a resize would find the controls
    // and row vectors incomplete. Layout must now run, since the controls were made only 1 pixel
    // wide and high.
    building_ = false;
    Layout();
    for (const LayerRow& r : rows_) RefreshRow(r.Layer());
}

LayersWindow::~LayersWindow() = default;

win::HWND LayersWindow::Make(const char* cls, const char* text, std::uint32_t style, int id, int x, int y, int w,
                             int h) {
    win::HWND c = win::CreateWindowEx(0, cls, text, win::WS_CHILD | win::WS_VISIBLE | style, 0, 0, 1, 1, Handle(),
                                      reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    Place(c, x, y, w, h);
    return c;
}

// Turns library y, up from the client bottom, into the top-down y of Win32: in a client area 300
// high, a control 16 high at y 20 gets top 264.
void LayersWindow::Place(win::HWND control, int x, int y, int w, int h) {
    if (!control) return;
    win::SetWindowPos(control, nullptr, x, ClientHeight() - y - h, std::max(1, w), std::max(1, h),
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

void LayersWindow::Layout() {
    if (building_) return;
    const Extent a = GetTextExtent("A"), aa = GetTextExtent("AA");
    const int h = a.Height(), cw = a.Width(), rowH = h + h / 3;
    const int top = ClientArea().Top();
    int y = top - 3 * h / 2;
    for (int i = 0; i < 5; ++i, y -= h) {
        const int len = static_cast<int>(std::strlen(ResString(kStrLayerHeaders + i, 40).Text()));
        Place(headers_[static_cast<std::size_t>(i)], 2 * cw, y, len * cw, h);
    }
    // y is now the line below the fifth header.
    for (int j = 0; j < 5; ++j)
        Place(columns_[static_cast<std::size_t>(j)], static_cast<int>(cw * (3 * j + 5.3)), static_cast<int>(y - 0.8 * h),
              3 * cw, h + 8);
    // Rows start below the headers and column buttons. With text height 16 and top 400, rowsTop is
    // 400 - 138 = 262 and rowH is 21, so 262 / 21 + 1 gives 13 rows, the lowest at y 10.
    const int rowsTop = top - (8 * h + 10);
    const int count = LayerCount();
    visibleRows_ = rowH > 0 ? std::max(0, rowsTop / rowH + 1) : count;
    // Integer division rounds towards zero, so a rowsTop of -5 would otherwise still count one
    // row.
    if (rowsTop < 0) visibleRows_ = 0;
    const int last = std::min(firstRow_ + visibleRows_, count);
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const bool shown = i >= firstRow_ && i < last;
        const int py = rowsTop - (i - firstRow_) * rowH, px = cw;
        win::ShowWindow(labels_[n], shown ? win::SW_SHOW : win::SW_HIDE);
        for (win::HWND b : boxes_[n]) win::ShowWindow(b, shown ? win::SW_SHOW : win::SW_HIDE);
        if (!shown) {
            // The empty box makes PaintColorBoxes skip the hidden row.
            colorBoxes_[n] = win::RECT{0, 0, 0, 0};
            continue;
        }
        Place(labels_[n], px, py, aa.Width(), aa.Height());
        const int cx = px + 3 * cw, cyTop = ClientHeight() - py - a.Height();
        colorBoxes_[n] = win::RECT{cx, cyTop, cx + a.Width(), cyTop + a.Height()};
        for (int j = 0; j < 5; ++j)
            Place(boxes_[n][static_cast<std::size_t>(j)], px + 5 * cw + j * (aa.Width() + cw), py, aa.Width(), aa.Height());
    }
    // The bar, its range and thumb; of use only when rows are hidden.
    Place(bar_, 23 * cw, 0, 2 * cw, (visibleRows_ + 1) * rowH);
    // The range is in pixels of visible rows: 13 rows of 21 make 273, and with 30 layers a
    // firstRow_ of 10 puts the thumb at 91.
    const int range = visibleRows_ * rowH;
    win::SetScrollRange(bar_, win::SB_CTL, 0, range, FALSE);
    const int thumb = count > 0 ? std::clamp(range * firstRow_ / count, 0, range) : 0;
    win::SetScrollPos(bar_, win::SB_CTL, thumb, TRUE);
    win::EnableWindow(bar_, visibleRows_ < count ? TRUE : FALSE);
}

int LayersWindow::PageStep() {
    const Extent a = GetTextExtent("A");
    const int rowH = a.Height() + a.Height() / 3;
    return LayerCount() > 0 ? visibleRows_ * rowH / LayerCount() + 1 : 1;
}

// Line steps and dragging move only the thumb; the rows follow when the scroll ends. A page step
// moves the first row by one at once. When the first row changes, Layout sets the thumb again from
// it, replacing the position set here.
void LayersWindow::Scroll(unsigned code, int reported) {
    const int count = LayerCount();
    if (!bar_ || count == 0) return;
    int lo = 0, hi = 0;
    win::GetScrollRange(bar_, win::SB_CTL, &lo, &hi);
    const int t = win::GetScrollPos(bar_, win::SB_CTL);
    const int page = PageStep();
    int p = t;
    switch (code) {
    case win::SB_LINEUP: p = t - 1; break;
    case win::SB_LINEDOWN: p = t + 1; break;
    case win::SB_PAGEUP: p = t - page; break;
    case win::SB_PAGEDOWN: p = t + page; break;
    case win::SB_THUMBTRACK:
    case win::SB_THUMBPOSITION: p = reported; break;
    case win::SB_ENDSCROLL: p = t; break;
    default: return;  // top and bottom change nothing
    }
    p = std::clamp(p, lo, hi);
    // The thumb distance of one row, at least 1 because SB_ENDSCROLL divides by it. With range 273
    // and 30 layers it is 9, so a thumb left at 91 gives first row 10.
    const int q = std::max(1, hi / count);
    int first = firstRow_, thumb = t;
    switch (code) {
    case win::SB_ENDSCROLL: first = p / q; break;
    case win::SB_PAGEDOWN: first = firstRow_ + 1; thumb = p + q; break;
    case win::SB_PAGEUP: first = firstRow_ - 1; thumb = p - q; break;
    case win::SB_LINEDOWN: thumb = p + 1; break;
    case win::SB_LINEUP: thumb = p - 1; break;
    default: thumb = p; break;
    }
    thumb = std::clamp(thumb, lo, hi);
    win::SetScrollPos(bar_, win::SB_CTL, thumb, TRUE);
    if (first == firstRow_) return;
    // A thumb at 0 shows the top row whatever the step gave. In the same example a page up from
    // firstRow_ 2 takes 18 to 8, then less 9 is clamped to 0, so firstRow_ becomes 0 and not 1.
    if (first < 0 || thumb == 0) first = 0;
    firstRow_ = std::min(first, count - 1);
    Layout();
    win::InvalidateRect(Handle(), nullptr, TRUE);
    win::UpdateWindow(Handle());
}

// A BS_CHECKBOX button does not change its own mark when clicked, so every change of a state must
// be followed by this call.
void LayersWindow::RefreshRow(int layer) {
    if (layer < 1 || layer > LayerCount()) return;
    const auto n = static_cast<std::size_t>(layer - 1);
    for (int j = 0; j < 5; ++j)
        win::SendMessage(boxes_[n][static_cast<std::size_t>(j)], win::BM_SETCHECK,
                         static_cast<win::WPARAM>(rows_[n].State(j) ? win::BST_CHECKED : win::BST_UNCHECKED), 0);
}

win::RECT LayersWindow::ColorBox(int layer) const {
    if (layer < 1 || layer > LayerCount()) return win::RECT{0, 0, 0, 0};
    return colorBoxes_[static_cast<std::size_t>(layer - 1)];
}

win::LRESULT LayersWindow::WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::WM_COMMAND && win::HIWORD(wParam) == win::BN_CLICKED) {
        const int id = win::LOWORD(wParam);
        if (id >= kColumnId && id < kColumnId + 5) {
            Toggle(0, id - kColumnId);
            return 0;
        }
        // Takes kBoxId + 30 j + k apart again. Layer 30 leaves remainder 0: id 5129 has offset 90,
        // read as layer 30, and (90 - 1) / 30 gives column 2. Without the - 1 it would fall into
        // column 3.
        if (id > kBoxId && id <= kBoxId + 150) {
            const int k = (id - kBoxId) % 30 == 0 ? 30 : (id - kBoxId) % 30;
            Toggle(k, (id - kBoxId - 1) / 30);
            return 0;
        }
    }
    if (message == win::WM_VSCROLL && reinterpret_cast<win::HWND>(lParam) == bar_ && bar_) {
        Scroll(win::LOWORD(wParam), static_cast<short>(win::HIWORD(wParam)));
        return 0;
    }
    return ChildAppWindow::WindowProc(message, wParam, lParam);
}

// Layer 0 inverts the column in each row separately instead of setting one value, so a mixed
// column stays mixed.
bool LayersWindow::Toggle(int layer, int column) {
    if (layer < 0 || layer > LayerCount() || column < 0 || column > 4) return false;
    for (LayerRow& r : rows_) {
        if (layer != 0 && r.Layer() != layer) continue;
        r.Toggle(column);
        r.Store(layers_);
        RefreshRow(r.Layer());
    }
    PaintColorBoxes();
    return true;
}

int LayersWindow::Resize(ResizeEvent e) {
    Layout();
    PaintColorBoxes();
    return ChildAppWindow::Resize(e);
}

// Gets its own DC, so Toggle and Resize can call it outside a paint. Each brush is deleted and the
// DC released, or repeated painting would use up GDI handles.
void LayersWindow::PaintColorBoxes() {
    if (building_) return;
    win::HDC dc = win::GetDC(Handle());
    if (!dc) return;
    for (const LayerRow& r : rows_) {
        const win::RECT box = ColorBox(r.Layer());
        if (box.right <= box.left) continue;
        const importer::Rgb c = colors_.Color(static_cast<unsigned>(r.Layer()));
        win::HBRUSH brush = win::CreateSolidBrush(win::RGB(c.r, c.g, c.b));
        win::FillRect(dc, &box, brush);
        win::DeleteObject(brush);
    }
    win::ReleaseDC(Handle(), dc);
}

int LayersWindow::Paint(PaintEvent) {
    // The labels, boxes and headers are controls and paint themselves.
    PaintColorBoxes();
    return 1;
}

}  // namespace importer_ui
