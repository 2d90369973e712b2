/*
 * Maps world coordinates to device pixels and draws pens, circles and lines through that mapping.
 * TurretLayoutView holds the device context and a MapSys; MapSys fits a world rectangle into the
 * window or print area and leaves the flip of the y axis to its converter. A view has to be
 * attached to a window or printer before it draws, and SetWorldRect must have run before
 * coordinates are converted. Window contexts are fetched and released here, while a printer's
 * context stays with its CDC.
 */
#include "tooling/turretlayout/TurretLayoutView.h"

#include <algorithm>
#include <cmath>

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "tooling/turretlayout/TurretLayout.h"

namespace turret {
namespace {

constexpr float kDeviceLimit = 16383.0f;

}  // namespace

// ---- converters ------------------------------------------------------------------

ConvertPoint::ConvertPoint(win::HWND window, win::CDC* printer) : m_window(window), m_printer(printer) {}
ConvertPoint::~ConvertPoint() = default;

// The client area is read anew on each call, so the flip follows a resized window even before
// SetWorldRect runs again.
win::RECT ConvertPoint::Frame() const {
    if (m_printer) return m_rect;
    win::RECT r{0, 0, 0, 0};
    if (m_window) win::GetClientRect(m_window, &r);
    return r;
}

// Turns y upward: in a client area 400 high, y = 100 becomes 300. The formula is its own inverse,
// which is why LogicalToDevice has the same body.
win::POINT ConvertPointRelativeLeftBottom::DeviceToLogical(win::POINT p) const {
    const win::RECT r = Frame();
    return {p.x, r.bottom - p.y - r.top};
}

win::POINT ConvertPointRelativeLeftBottom::LogicalToDevice(win::POINT p) const {
    const win::RECT r = Frame();
    return {p.x, r.bottom - p.y - r.top};
}

// ---- mapping ---------------------------------------------------------------------------

MapSys::MapSys(win::HWND window) : m_window(window), m_converter(new ConvertPointRelativeLeftBottom(window, nullptr)) {}
MapSys::~MapSys() { delete m_converter; }

// Finds the world units per pixel, then widens the visible rectangle to the shape of the device. A
// window of 800 by 400 showing 40 by 40 at equal densities gets scale 0.1 and a visible rectangle
// of 80 by 40. Without both printer and deviceRect the window is measured instead.
void MapSys::SetWorldRect(const StnRect& r, win::CDC* printer, const win::RECT* deviceRect) {
    m_requested = r;
    m_visible = r;
    float dw = 0, dh = 0, densX = 96, densY = 96;
    win::RECT dr{0, 0, 0, 0};
    if (printer && deviceRect) {
        dr = *deviceRect;
        dw = static_cast<float>(std::abs(dr.right - dr.left));
        dh = static_cast<float>(std::abs(dr.bottom - dr.top));
        if (printer->GetSafeHdc()) {
            densX = static_cast<float>(win::GetDeviceCaps(printer->GetSafeHdc(), win::LOGPIXELSX));
            densY = static_cast<float>(win::GetDeviceCaps(printer->GetSafeHdc(), win::LOGPIXELSY));
        }
    } else {
        printer = nullptr;
        win::RECT cr{0, 0, 0, 0};
        if (m_window) win::GetClientRect(m_window, &cr);
        dw = static_cast<float>(cr.right - cr.left);
        dh = static_cast<float>(cr.bottom - cr.top);
        if (m_window) {
            win::HDC dc = win::GetDC(m_window);
            if (dc) {
                densX = static_cast<float>(win::GetDeviceCaps(dc, win::LOGPIXELSX));
                densY = static_cast<float>(win::GetDeviceCaps(dc, win::LOGPIXELSY));
                win::ReleaseDC(m_window, dc);
            }
        }
    }
    if (densX <= 0 || densY <= 0) densX = densY = 96;
    m_printer = printer;
    m_deviceRect = dr;
    // The converter must flip within the same area that was measured above, so it is given the
    // same printer and rectangle; a null printer returns it to the window.
    m_converter->SetPrinter(printer, dr);
    // A device not laid out yet maps as one pixel, never a division by zero.
    dw = std::max(dw, 1.0f);
    dh = std::max(dh, 1.0f);
    // With unequal densities the finer axis is counted in pixels of the coarser one. At 300 by 600
    // per inch, 3000 by 6000 pixels count as 3000 by 3000, so circles stay round on paper.
    if (densX <= densY) dh = dh * densX / densY;
    else dw = dw * densY / densX;
    // The larger scale of the absolute extents: the whole rectangle shows.
    const float s = std::max(std::fabs(r.Right() - r.Left()) / dw, std::fabs(r.Top() - r.Bottom()) / dh);
    // An empty rectangle would give scale 0 and a division by zero in WorldToDevice.
    m_sx = m_sy = s > 0 ? s : 1.0f;
    const float vw = dw * m_sx;
    const float vh = dh * m_sy;
    // Only now is the finer axis turned back to real pixels; vw and vh above need the common scale
    // because dw and dh are in adjusted pixels.
    if (densX <= densY) m_sy = m_sx * densX / densY;
    else m_sx = m_sx * densY / densX;
    m_visible.Size(vw, vh, m_anchor);
    if (m_mode == 1) m_requested = m_visible;
    m_ox = m_visible.Left();
    m_oy = m_visible.Bottom();
}

// The half makes the later truncation round to the nearest pixel. Points beyond the limit are
// pulled in along the line to the logical origin: (32766, 1000) becomes (16383, 500). The second
// clamp can only shrink u further, so both end within the limit.
win::POINT MapSys::WorldToDevice(float x, float y) const {
    float u = (x - m_ox) / m_sx + 0.5f;
    float v = (y - m_oy) / m_sy + 0.5f;
    if (u < -kDeviceLimit) {
        v = v * -kDeviceLimit / u;
        u = -kDeviceLimit;
    } else if (u > kDeviceLimit) {
        v = v * kDeviceLimit / u;
        u = kDeviceLimit;
    }
    if (v < -kDeviceLimit) {
        u = u * -kDeviceLimit / v;
        v = -kDeviceLimit;
    } else if (v > kDeviceLimit) {
        u = u * kDeviceLimit / v;
        v = kDeviceLimit;
    }
    // Converting NaN to an integer is undefined, so it becomes 0 first.
    if (std::isnan(u)) u = 0;
    if (std::isnan(v)) v = 0;
    return m_converter->LogicalToDevice(win::POINT{static_cast<::LONG>(u), static_cast<::LONG>(v)});
}

// No half is taken off: at scale 0.1, pixel 5 gives origin + 0.5, which WorldToDevice turns back
// into pixel 5.
void MapSys::DeviceToWorld(win::POINT p, float& x, float& y) const {
    const win::POINT l = m_converter->DeviceToLogical(p);
    x = m_sx * static_cast<float>(l.x) + m_ox;
    y = static_cast<float>(l.y) * m_sy + m_oy;
}

int MapSys::WorldToDeviceLength(float length) const {
    // Written as a negation so that NaN also ends here.
    if (!(length <= m_sx * kDeviceLimit)) return 16383;
    const int n = static_cast<int>(std::max(length / m_sx, -kDeviceLimit));
    // Lengths under one pixel become 1, so small shapes stay visible.
    return n == 0 ? 1 : n;
}

float MapSys::DeviceToWorldLength(int n) const { return m_sx * static_cast<float>(n); }

// ---- view ---------------------------------------------------------------------------------

TurretLayoutView::TurretLayoutView() {
    if (CTurretLayout::IsPrint == 0 && CTurretLayout::trtType == kRound) {
        win::Gdiplus::GdiplusStartupInput input;
        // Remembered per view because IsPrint and trtType may change before the destructor runs.
        m_gdiplusStarted = win::Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) == win::Gdiplus::Ok;
    }
}

TurretLayoutView::~TurretLayoutView() {
    // A window destroyed before its view took its device context along.
    if (m_window && !win::IsWindow(m_window)) m_dc = nullptr;
    if (m_dc) {
        // A pen or brush can't be deleted properly while selected, so stock objects replace them
        // first. This also touches a printer's context, which must therefore still exist when the
        // view is destroyed.
        win::SelectObject(m_dc, win::GetStockObject(win::BLACK_PEN));
        win::SelectObject(m_dc, win::GetStockObject(win::NULL_BRUSH));
    }
    if (m_pen) win::DeleteObject(m_pen);
    if (m_brush) win::DeleteObject(m_brush);
    if (m_window && m_dc) win::ReleaseDC(m_window, m_dc);
    delete m_map;
    delete m_transform;
    // Shut down exactly what was started, whatever the turret kind is now.
    if (m_gdiplusStarted) win::Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

void TurretLayoutView::AttachWindow(win::HWND window, const StnRect& world) {
    delete m_map;
    m_map = nullptr;
    if (m_window && m_dc && win::IsWindow(m_window)) win::ReleaseDC(m_window, m_dc);
    m_window = window;
    m_dc = window ? win::GetDC(window) : nullptr;
    if (m_dc) {
        win::RECT rc{};
        win::GetClientRect(window, &rc);
        win::HRGN rgn = win::CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
        // SelectClipRgn works on a copy, so the region can be deleted at once. The clip keeps the
        // client size of this moment.
        win::SelectClipRgn(m_dc, rgn);
        win::DeleteObject(rgn);
    }
    m_map = new MapSys(window);
    m_map->SetWorldRect(world);
}

void TurretLayoutView::AttachPrinter(win::CDC* printer, const win::RECT& deviceRect, const StnRect& world) {
    delete m_map;
    if (m_window && m_dc && win::IsWindow(m_window)) win::ReleaseDC(m_window, m_dc);
    // A null window marks the context as not ours, which keeps ReleaseDC away from it.
    m_window = nullptr;
    m_dc = printer ? printer->GetSafeHdc() : nullptr;
    m_map = new MapSys(nullptr);
    m_map->SetWorldRect(world, printer, &deviceRect);
}

void TurretLayoutView::SetPenBrush(int style, win::COLORREF outline, win::COLORREF fill, bool filled) {
    if (!m_dc) return;
    win::HPEN pen = win::CreatePen(style, 1, outline);
    win::HBRUSH brush = win::CreateSolidBrush(fill);
    // The new objects are selected before the old ones are deleted, so the context never holds a
    // deleted one. The brush is kept even when unfilled, so that it gets deleted later.
    win::SelectObject(m_dc, pen);
    win::SelectObject(m_dc, filled ? static_cast<win::HGDIOBJ>(brush) : win::GetStockObject(win::NULL_BRUSH));
    if (m_pen) win::DeleteObject(m_pen);
    if (m_brush) win::DeleteObject(m_brush);
    m_pen = pen;
    m_brush = brush;
}

void TurretLayoutView::Circle(float x, float y, float r) {
    if (!m_dc || !m_map) return;
    const win::POINT c = m_map->WorldToDevice(x, y);
    const int d = m_map->WorldToDeviceLength(r);
    win::Ellipse(m_dc, c.x - d, c.y - d, c.x + d, c.y + d);
}

void TurretLayoutView::Line(float x1, float y1, float x2, float y2) {
    if (!m_dc || !m_map) return;
    const win::POINT a = m_map->WorldToDevice(x1, y1);
    const win::POINT b = m_map->WorldToDevice(x2, y2);
    win::MoveToEx(m_dc, a.x, a.y, nullptr);
    win::LineTo(m_dc, b.x, b.y);
}

// One transform per view, made on first use and overwritten by the next call; the reference lasts
// as long as the view.
const Transform2d& TurretLayoutView::SetTransform(float x, float y, float angle) {
    if (!m_transform) m_transform = new Transform2d;
    m_transform->tx = x;
    m_transform->ty = y;
    m_transform->cosA = std::cos(angle);
    m_transform->sinA = std::sin(angle);
    return *m_transform;
}

}  // namespace turret
