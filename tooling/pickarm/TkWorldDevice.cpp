/*
 * Maps a world rectangle with y pointing up onto a window's client area and draws lines, circles
 * and arcs there through GDI. SetWindow only stores the window and context; SetWorld then measures
 * them and computes the scale and origin that the conversions rely on. WorldToDevice yields pixels
 * counted up from the client's bottom edge, and the drawing methods turn them over with
 * m_clientHeight. The pen and brush made by SetPen belong to the device until they are replaced or
 * it is destroyed.
 */
#include "tooling/pickarm/TkWorldDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/win/AfxWnd.h"
#include "platform/win/Gdi.h"

namespace pickarm {
namespace {

constexpr float kClamp = 16383.0f;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

TkWorldDevice::TkWorldDevice() = default;
TkWorldDevice::TkWorldDevice(win::CWnd* window, win::HDC dc) : m_window(window), m_dc(dc) {}

TkWorldDevice::~TkWorldDevice() {
    // Objects still selected into the context cannot be deleted.
    if (m_dc && (m_pen || m_brush)) {
        win::SelectObject(m_dc, win::GetStockObject(win::BLACK_PEN));
        win::SelectObject(m_dc, win::GetStockObject(win::NULL_BRUSH));
    }
    if (m_pen) win::DeleteObject(m_pen);
    if (m_brush) win::DeleteObject(m_brush);
}

TkRect TkWorldDevice::GetWorld() const { return m_fitted; }

void TkWorldDevice::SetWorld(const TkRect& r) {
    m_requested = r;
    m_fitted = r;
    UpdateMapping();
}

void TkWorldDevice::SetWindow(win::CWnd* window, win::HDC dc) {
    m_window = window;
    m_dc = dc;
}

void TkWorldDevice::UpdateMapping() {
    const float w = m_requested.Width();
    const float h = m_requested.Height();
    win::RECT rc{0, 0, 0, 0};
    if (m_window && m_window->GetSafeHwnd()) m_window->GetClientRect(&rc);
    float pw = static_cast<float>(rc.right - rc.left);
    float ph = static_cast<float>(rc.bottom - rc.top);
    m_clientHeight = rc.bottom - rc.top;
    // A window not laid out yet maps as one pixel, never a division by zero.
    pw = std::max(pw, 1.0f);
    ph = std::max(ph, 1.0f);
    float dx = m_dc ? static_cast<float>(win::GetDeviceCaps(m_dc, win::LOGPIXELSX)) : 96.0f;
    float dy = m_dc ? static_cast<float>(win::GetDeviceCaps(m_dc, win::LOGPIXELSY)) : 96.0f;
    if (dx <= 0 || dy <= 0) dx = dy = 96.0f;
    // With unequal resolutions, one pixel count is rescaled so that both directions use the same
    // pixel size. The scale is converted back to real pixels further down.
    if (dy < dx) pw = dy * pw / dx;
    else ph = dx * ph / dy;
    float sx = w / pw;
    float sy = h / ph;
    // The larger scale makes the whole requested world fit. A 100 by 100 world in an 800 by 600
    // client at equal resolutions gives 0.125 and 0.167; 0.167 wins, and the fitted world becomes
    // about 133 by 100.
    const float s = std::max(sx, sy);
    sx = sy = s;
    const float worldW = sx * pw;
    const float worldH = sy * ph;
    if (dy < dx) sx = dy * sx / dx;
    else sy = sy * dx / dy;
    m_sx = sx;
    m_sy = sy;
    TkRect fitted = m_requested;
    fitted.Size(worldW, worldH, m_gravity);
    m_fitted = fitted;
    if (m_follow == 1) m_requested = fitted;
    m_ox = m_fitted.Left();
    m_oy = m_fitted.Bottom();
}

win::POINT TkWorldDevice::WorldToDevice(const TkPoint& p) const {
    float u = (p.x - m_ox) / m_sx + 0.5f;
    float v = (p.y - m_oy) / m_sy + 0.5f;
    // Both coordinates shrink by the same factor, so a far point keeps its direction from the
    // origin: (32766, 100) becomes (16383, 50).
    if (u < -kClamp) {
        v = v * -kClamp / u;
        u = -kClamp;
    } else if (u > kClamp) {
        v = v * kClamp / u;
        u = kClamp;
    }
    if (v < -kClamp) {
        u = u * -kClamp / v;
        v = -kClamp;
    } else if (v > kClamp) {
        u = u * kClamp / v;
        v = kClamp;
    }
    // NaN (a degenerate mapping) lands on the origin rather than in UB.
    if (std::isnan(u)) u = 0;
    if (std::isnan(v)) v = 0;
    return win::POINT{static_cast<::LONG>(u), static_cast<::LONG>(v)};
}

// Undoes WorldToDevice up to rounding, so p.y must count up from the client's bottom edge; a
// window coordinate has to be turned over first.
TkPoint TkWorldDevice::DeviceToWorld(const win::POINT& p) const {
    return TkPoint(static_cast<float>(p.x) * m_sx + m_ox, static_cast<float>(p.y) * m_sy + m_oy);
}

int TkWorldDevice::WorldToPixels(float length) const {
    const float n = length / m_sx;
    // Written as a negated test so that NaN is caught too and never reaches the cast.
    if (!(n <= kClamp)) return 16383;
    return static_cast<int>(std::max(n, -kClamp));
}

float TkWorldDevice::PixelsToWorld(int count) const { return static_cast<float>(count) * m_sx; }

void TkWorldDevice::MoveToWorld(const TkPoint& p) {
    m_current = p;
    const win::POINT d = WorldToDevice(p);
    if (m_dc) win::MoveToEx(m_dc, d.x, m_clientHeight - d.y, nullptr);
}

void TkWorldDevice::LineToWorld(const TkPoint& p) {
    m_current = p;
    const win::POINT d = WorldToDevice(p);
    if (m_dc) win::LineTo(m_dc, d.x, m_clientHeight - d.y);
}

void TkWorldDevice::DrawRect(const TkRect& r) {
    MoveToWorld(TkPoint(r.Left(), r.Bottom()));
    LineToWorld(TkPoint(r.Right(), r.Bottom()));
    LineToWorld(TkPoint(r.Right(), r.Top()));
    LineToWorld(TkPoint(r.Left(), r.Top()));
    LineToWorld(TkPoint(r.Left(), r.Bottom()));
}

void TkWorldDevice::DrawCircle(const TkPoint& centre, float radius, bool filled) {
    if (!m_dc) return;
    win::HBRUSH red = filled ? win::CreateSolidBrush(win::RGB(255, 0, 0)) : nullptr;
    win::HGDIOBJ old =
        win::SelectObject(m_dc, filled ? static_cast<win::HGDIOBJ>(red) : win::GetStockObject(win::NULL_BRUSH));
    const win::POINT a = WorldToDevice(centre - TkPoint(radius, radius));
    const win::POINT b = WorldToDevice(centre + TkPoint(radius, radius));
    const int h = m_clientHeight;
    // Ellipse leaves out the right and bottom edges of its box, hence the added ones. With h = 100
    // and corners (10, 10) and (30, 30) it covers columns 10 to 30 and rows 70 to 90.
    win::Ellipse(m_dc, a.x, h - a.y + 1, b.x + 1, h - b.y);
    // The red brush must be out of the context before it can be deleted.
    win::SelectObject(m_dc, old);
    if (red) win::DeleteObject(red);
}

int TkWorldDevice::SetPen(win::COLORREF pen, win::COLORREF brush, bool filled) {
    if (!m_dc) return 0;
    win::HPEN newPen = win::CreatePen(win::PS_SOLID, 1, pen);
    win::HBRUSH newBrush = win::CreateSolidBrush(brush);
    // The new objects are selected before the old ones are deleted, because GDI does not delete an
    // object that is still selected. An unfilled pen still creates and keeps the brush, but
    // selects the null brush.
    win::SelectObject(m_dc, newPen);
    win::SelectObject(m_dc, filled ? static_cast<win::HGDIOBJ>(newBrush) : win::GetStockObject(win::NULL_BRUSH));
    if (m_pen) win::DeleteObject(m_pen);
    if (m_brush) win::DeleteObject(m_brush);
    m_pen = newPen;
    m_brush = newBrush;
    return 0;
}

// Draws from angle a over the signed sweep s, both in radians. GDI's own curves are tried only for
// sweeps above about 342 degrees that also pass the size and box tests; the rest becomes a chain
// of line segments.
void TkWorldDevice::DrawArc(const TkPoint& c, float r, float a, float s) {
    if (!m_dc) return;
    const int d = WorldToPixels(2 * r);
    const int l = WorldToPixels(std::fabs(r * s));
    const TkRect box(c.x - r, c.y - r, c.x + r, c.y + r);
    const int h = m_clientHeight;
    const win::POINT p1 = WorldToDevice(c - TkPoint(r, r));
    const win::POINT p2 = WorldToDevice(c + TkPoint(r, r));
    if (d > 5 && l > 4 && (box < m_fitted) && std::fabs(s) > 5.96902604f) {
        if (std::fabs(std::fabs(s) - 2 * kPi) < 0.0001) {
            win::Ellipse(m_dc, p1.x, h - p1.y + 1, p2.x + 1, h - p2.y);
            return;
        }
        // Arc runs counterclockwise by default, so the smaller angle has to come first whatever
        // the sign of s.
        const float lo = std::min(a, a + s);
        const float hi = std::max(a, a + s);
        const win::POINT e1 = WorldToDevice(c + TkPoint(r * std::cos(lo), r * std::sin(lo)));
        const win::POINT e2 = WorldToDevice(c + TkPoint(r * std::cos(hi), r * std::sin(hi)));
        // Measures the opening left between the two ends in pixels. A sweep of 5.98 leaves about
        // 30 pixels at a radius of 100 pixels, so Arc is used; at a radius of 10 it leaves about 3
        // and falls through to the segments.
        const long n = std::lround(std::hypot(double(e2.x - e1.x), double(e2.y - e1.y)));
        if (n < 2) {
            win::Ellipse(m_dc, p1.x, h - p1.y + 1, p2.x + 1, h - p2.y);
            return;
        }
        if (n > 8) {
            win::Arc(m_dc, p1.x, h - p1.y + 1, p2.x + 1, h - p2.y, e1.x, h - e1.y, e2.x, h - e2.y);
            return;
        }
    }
    int k = 6;
    if (d > 2) {
        // Here t is the world length of 0.3 pixel, the furthest a segment may stray from the
        // curve, and q is half the angle such a segment spans. For a radius of 30 pixels q is
        // about 0.1415, so a half circle takes 11 segments. Since d > 2, t / r stays well below 1
        // and acos stays in its domain.
        const double t = PixelsToWorld(100) * 0.003;
        const double q = std::acos(1 - t / r);
        const double steps = q > 0 ? std::fabs(s) / (2 * q) : 1.0;
        k = steps >= 150 ? 150 : std::max(1, static_cast<int>(steps));
    }
    MoveToWorld(c + TkPoint(r * std::cos(a), r * std::sin(a)));
    for (int i = 1; i <= k; ++i) {
        const float t = a + static_cast<float>(i) * s / static_cast<float>(k);
        LineToWorld(c + TkPoint(r * std::cos(t), r * std::sin(t)));
    }
}

void TkWorldDevice::ClipToClient() {
    if (!m_dc || !m_window) return;
    win::RECT rc{};
    m_window->GetClientRect(&rc);
    win::HRGN rgn = win::CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
    win::SelectClipRgn(m_dc, rgn);
    // SelectClipRgn works with a copy of the region, so this one can be deleted at once.
    win::DeleteObject(rgn);
}

}  // namespace pickarm
