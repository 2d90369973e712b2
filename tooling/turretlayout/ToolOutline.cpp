/*
 * Draws the outline of one tool, given by a shape code and up to three sizes, on the current view.
 * DrawTool checks the view and swaps in a wide pen, then DrawOutline picks the shape by code and
 * breaks it into lines, circles and arcs. Outline turns those from world to device coordinates and
 * issues the GDI calls. Sizes, positions and angles stay in world units and radians until that
 * last step. Rectangle corners are kept between calls in g_rect, and turned points also go through
 * the sine and cosine cache of StnPoint::Rotate.
 */
#include <algorithm>
#include <cmath>

#include "platform/win/Gdi.h"
#include "tooling/turretlayout/TurretLayout.h"
#include "tooling/turretlayout/TurretLayoutView.h"
#include "tooling/turretlayout/detail/ToolOutline.h"

namespace turret {

using win::RGB;

namespace {

constexpr double kPi = 3.14159265358979323846;

// What the rectangle outlines keep between calls.
struct RectCache {
    // The starting key is meant to match no real tool, so the zero corners are replaced before
    // their first use.
    float width = 999.99f, height = 999.99f, angle = 999.99f;
    StnPoint corners[4];
};
RectCache g_rect;

class Outline {
public:
    // Dereferences the map at once, so callers must first check that the view has a map and a
    // device context.
    explicit Outline(TurretLayoutView& v) : m_v(v), m_m(*v.Map()), m_dc(v.DC()) {}

    void MoveTo(const StnPoint& p) {
        const win::POINT d = m_m.WorldToDevice(p.x, p.y);
        win::MoveToEx(m_dc, d.x, d.y, nullptr);
    }
    void LineTo(const StnPoint& p) {
        const win::POINT d = m_m.WorldToDevice(p.x, p.y);
        win::LineTo(m_dc, d.x, d.y);
    }
    void Segment(const StnPoint& a, const StnPoint& b) {
        MoveTo(a);
        LineTo(b);
    }
    void Circle(const StnPoint& c, float r) { m_v.Circle(c.x, c.y, r); }
    static StnPoint OnCircle(const StnPoint& c, float r, double a) {
        return {c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a))};
    }

    // An arc as a GDI ellipse, a GDI arc or a polyline, whichever draws it
    // best at the present scale.
    detail::ArcKind Arc(const StnPoint& c, float r, double a0, double s) {
        // Sizes are judged in pixels: nd is the diameter and na the length along the arc.
        const StnRect& visible = m_m.GetVisibleRect();
        const StnRect box(c.x - r, c.y - r, c.x + r, c.y + r);
        const int nd = m_m.WorldToDeviceLength(2 * r);
        const int na = m_m.WorldToDeviceLength(static_cast<float>(std::fabs(r * s)));
        const win::POINT p1 = m_m.WorldToDevice(c.x - r, c.y - r);
        const win::POINT p2 = m_m.WorldToDevice(c.x + r, c.y + r);
        // World y points up and device y down, so min and max put the corners in order. The extra
        // pixel is there because GDI leaves out the right and bottom edges of a bounding box.
        const int left = std::min(p1.x, p2.x + 1), right = std::max(p1.x, p2.x + 1);
        const int top = std::min(p1.y + 1, p2.y), bottom = std::max(p1.y + 1, p2.y);
        // GDI curves are used only for arcs that are big enough, wholly visible and nearly closed,
        // with a sweep above about 342 degrees. The rest become polylines.
        if (nd > 5 && na > 4 && (box < visible) && std::fabs(s) > 5.9690260418209995) {
            if (std::fabs(std::fabs(s) - 6.28318530718) < 0.0001) {
                win::Ellipse(m_dc, left, top, right, bottom);
                return detail::ArcKind::Ellipse;
            }
            // GDI arcs run counter-clockwise by default, so the lower angle must come first even
            // when the sweep is negative.
            const double lo = std::min(a0, a0 + s), hi = std::max(a0, a0 + s);
            const StnPoint w1 = OnCircle(c, r, lo), w2 = OnCircle(c, r, hi);
            const win::POINT e1 = m_m.WorldToDevice(w1.x, w1.y), e2 = m_m.WorldToDevice(w2.x, w2.y);
            // k is the gap between the arc's ends in pixels. A 350 degree arc leaves a chord of
            // about 0.17 radii: at a radius of 100 pixels that is about 17 and GDI draws the arc,
            // at 30 it is about 5 and the polyline below takes over, and at 5 it is about 1 and a
            // closed ellipse will do.
            const long k = std::lround(std::hypot(double(e2.x - e1.x), double(e2.y - e1.y)));
            if (k < 2) {
                win::Ellipse(m_dc, left, top, right, bottom);
                return detail::ArcKind::Ellipse;
            }
            if (k > 8) {
                win::Arc(m_dc, left, top, right, bottom, e1.x, e1.y, e2.x, e2.y);
                return detail::ArcKind::GdiArc;
            }
        }
        // Arcs no more than 2 pixels across get six fixed steps, which also avoids dividing by a
        // tiny or zero r.
        int n = 6;
        if (nd > 2) {
            // t is the allowed distance between chord and arc, about 0.3 pixel, and q is the angle
            // whose chord strays by just that much. For a radius of 100 pixels q is 2 *
            // acos(0.997), about 0.155, so a quarter turn takes 1.571 / 0.155, or 10 segments.
            const double t = 0.003 * m_m.DeviceToWorldLength(100);
            const double q = 2 * std::acos(1 - t / r);
            const double steps = q > 0 ? std::fabs(s) / q : 1.0;
            // The upper limit is tested before the cast, so a huge step count never reaches the
            // int conversion.
            n = steps >= 150 ? 150 : std::max(1, static_cast<int>(steps));
        }
        MoveTo(OnCircle(c, r, a0));
        for (int i = 1; i <= n; ++i) LineTo(OnCircle(c, r, a0 + i * s / n));
        m_lastSegments = n;
        return detail::ArcKind::Polyline;
    }
    // Only the polyline branch sets this; after an ellipse or GDI arc on a new Outline it is 0.
    int LastSegments() const { return m_lastSegments; }

private:
    TurretLayoutView& m_v;
    const MapSys& m_m;
    win::HDC m_dc;
    int m_lastSegments = 0;
};

// Local points turned by the angle about the local origin, moved to m.
StnPoint Turned(float x, float y, const StnPoint& m, double angle) {
    StnPoint p(x, y);
    p.Rotate(StnPoint(0, 0), angle);
    return p + m;
}

void DrawOutline(Outline& o, const StnPoint& m, float a, float b, float c, int code, double th) {
    switch (code) {
    case 1:
        o.Circle(m, a * 0.5f);
        break;
    case 3:
    case 103: {
        // Code 103 is a square of side a; code 3 is b wide and a high.
        const float hx = code == 103 ? a / 2 : b / 2;
        const float hy = a / 2;
        // Corners are cached about the origin and m is added only when drawing, so equal tools at
        // different places share them. The key changes only on a miss, so small differences cannot
        // add up beyond the tolerances.
        if (!(std::fabs(hx * 2 - g_rect.width) < 0.001f && std::fabs(hy * 2 - g_rect.height) < 0.001f &&
              std::fabs(static_cast<float>(th) - g_rect.angle) < 0.005f)) {
            const StnPoint local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
            for (int i = 0; i < 4; ++i) {
                g_rect.corners[i] = local[i];
                g_rect.corners[i].Rotate(StnPoint(0, 0), th);
            }
            g_rect.width = hx * 2;
            g_rect.height = hy * 2;
            g_rect.angle = static_cast<float>(th);
        }
        o.MoveTo(m + g_rect.corners[0]);
        for (int i = 1; i <= 4; ++i) o.LineTo(m + g_rect.corners[i % 4]);
        break;
    }
    case 104: {
        // A circle of diameter b with one flat, a being the height left. For a = 8 and b = 10, r
        // is 5 and d is 3, so the flat lies 3 from the centre. alpha is then 53.13 degrees and the
        // arc sweeps 360 - 2 * 53.13 = 253.74 degrees.
        const float r = b / 2, d = a - r;
        if (std::fabs(d - r) < 0.0001f) {
            o.Circle(m, r);
            break;
        }
        // The clamp keeps acos defined when a is above b or below 0.
        const double alpha = std::acos(std::clamp(static_cast<double>(d / r), -1.0, 1.0));
        const double phi = th + kPi / 2;
        const double start = phi - kPi + alpha, end = phi + kPi - alpha;
        o.Arc(m, r, start, end - start);
        o.Segment(Outline::OnCircle(m, r, start), Outline::OnCircle(m, r, end));
        break;
    }
    case 105: {
        const float r = b / 2, h = a / 2;
        // Flats at or outside the radius cut nothing off, so the whole circle is drawn. This also
        // keeps h / r below 1 for asin.
        if (std::fabs(r - h) < 0.0001f || r < h) {
            o.Circle(m, r);
            break;
        }
        // For a = 6 and b = 10, beta is asin(3 / 5) = 36.87 degrees: two arcs of 73.74 degrees
        // joined by flats 8 long, 3 either side of the centre.
        const double beta = std::asin(h / r);
        o.Arc(m, r, th - beta, 2 * beta);
        o.Arc(m, r, th - beta + kPi, 2 * beta);
        o.Segment(Outline::OnCircle(m, r, th + beta), Outline::OnCircle(m, r, th - beta + kPi));
        o.Segment(Outline::OnCircle(m, r, th + beta + kPi), Outline::OnCircle(m, r, th - beta));
        break;
    }
    case 106: {
        // A slot b long and a wide with round ends. For a = 4 and b = 10, r is 2 and s is 3: end
        // centres 3 either side of m, straight sides 6 long.
        const float r = a / 2, s = b / 2 - r;
        const StnPoint d(s * static_cast<float>(std::cos(th)), s * static_cast<float>(std::sin(th)));
        const StnPoint off(r * static_cast<float>(std::cos(th - kPi / 2)), r * static_cast<float>(std::sin(th - kPi / 2)));
        o.Segment(m - d + off, m + d + off);
        o.Arc(m + d, r, th - kPi / 2, kPi);
        o.Segment(m + d - off, m - d - off);
        o.Arc(m - d, r, th + kPi / 2, kPi);
        break;
    }
    case 107: {
        Transform2d t{m.x, m.y, static_cast<float>(std::cos(th)), static_cast<float>(std::sin(th))};
        // c is the height of m above the base. With a = 6, b = 5 and c = 2 the corners are (-3,
        // -2), (3, -2) and (0, 3).
        const StnPoint p[3] = {t.Apply(-a / 2, -c), t.Apply(a / 2, -c), t.Apply(0, b - c)};
        o.MoveTo(p[0]);
        o.LineTo(p[1]);
        o.LineTo(p[2]);
        o.LineTo(p[0]);
        break;
    }
    case 109: {
        // A cross b across, with squares of side a cut from its corners and the inner corners
        // rounded by c. For a = 3, b = 10, c = 1 the first pass runs (-5, -2) to (-3, -2), round
        // to (-2, -3), down to (-2, -5) and across to (2, -5). That is the start point turned by
        // 90 degrees, so the four passes close the outline.
        const float q = b / 2 - a + c, g = a - c;
        for (int k = 0; k < 4; ++k) {
            const double turn = th + k * kPi / 2;
            Transform2d t{m.x, m.y, static_cast<float>(std::cos(turn)), static_cast<float>(std::sin(turn))};
            o.Segment(t.Apply(-q - g, c - q), t.Apply(-q, c - q));
            o.Arc(t.Apply(-q, -q), c, turn + kPi / 2, -kPi / 2);
            o.Segment(t.Apply(c - q, -q), t.Apply(c - q, -q - g));
            o.Segment(t.Apply(c - q, -q - g), t.Apply(c - q + b - 2 * a, -q - g));
        }
        break;
    }
    case 110: {
        const float w = std::fabs(b), h = std::fabs(a), r = c;
        // ix and iy locate the corner centres. For b = 10, a = 6 and c = 1 they are 4 and 2, so
        // the lower edge runs from (-4, -3) to (4, -3) and the arcs fill the corners.
        const float ix = w / 2 - r, iy = h / 2 - r;
        o.Segment(Turned(-ix, -h / 2, m, th), Turned(ix, -h / 2, m, th));
        o.Segment(Turned(w / 2, -iy, m, th), Turned(w / 2, iy, m, th));
        o.Segment(Turned(ix, h / 2, m, th), Turned(-ix, h / 2, m, th));
        o.Segment(Turned(-w / 2, iy, m, th), Turned(-w / 2, -iy, m, th));
        o.Arc(Turned(-ix, -iy, m, th), r, th + kPi, kPi / 2);
        o.Arc(Turned(ix, -iy, m, th), r, th - kPi / 2, kPi / 2);
        o.Arc(Turned(ix, iy, m, th), r, th, kPi / 2);
        o.Arc(Turned(-ix, iy, m, th), r, th + kPi / 2, kPi / 2);
        break;
    }
    default:
        break;
    }
}

}  // namespace

namespace detail {

void ResetToolOutlineCache() { g_rect = RectCache(); }

ArcKind DrawToolArc(float cx, float cy, float r, double start, double sweep, int* segments) {
    TurretLayoutView* v = CTurretLayout::GetView();
    // Returns before segments is written, so the caller's value stays as it was.
    if (!v || !v->DC() || !v->Map()) return ArcKind::None;
    Outline o(*v);
    const ArcKind k = o.Arc(StnPoint(cx, cy), r, start, sweep);
    if (segments) *segments = o.LastSegments();
    return k;
}

}  // namespace detail

void CTurretLayout::DrawTool(float x, float y, float a, float b, float c, int code, int&, float& angle) {
    TurretLayoutView* v = CTurretLayout::GetView();
    if (!v || !v->DC() || !v->Map()) return;
    v->SetPenBrush(win::PS_SOLID, RGB(0, 255, 0), RGB(255, 255, 255), false);
    // A wide pen for the outline only; the view's own pen comes back after.
    win::HPEN wide = win::CreatePen(win::PS_SOLID, 2, IsPrint == 1 ? RGB(0, 0, 0) : RGB(0, 255, 0));
    win::HGDIOBJ old = win::SelectObject(v->DC(), wide);
    Outline o(*v);
    DrawOutline(o, StnPoint(x, y), a, b, c, code, angle);
    // The wide pen must be out of the device context before it is deleted, as GDI does not delete
    // a selected pen.
    win::SelectObject(v->DC(), old);
    win::DeleteObject(wide);
}

}  // namespace turret
