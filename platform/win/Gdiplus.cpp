// GDI+ fills computed pixel by pixel: the inside of a path is the set of
// pixel centres inside it (as for GDI paths), each pixel gets the brush's
// colour there and is blended over the DC's surface by the colour's alpha.
#include "platform/win/Gdiplus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>
#include <QPainterPath>

#include "platform/win/detail/Objects.h"
#include "platform/win/detail/PrintJob.h"
#include "platform/win/detail/State.h"

namespace win::Gdiplus {

namespace {
// Source of startup tokens. It is incremented before use, so the first token is 1, and shutdown
// leaves it alone, so it counts startups rather than open sessions.
int g_startups = 0;

// Turns each figure into a closed subpath under the path's own fill mode. Empty figures are
// skipped because the first point is read unconditionally.
QPainterPath ToQPath(const GraphicsPath& path) {
    QPainterPath q;
    q.setFillRule(path.GetFillMode() == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& fig : path.Figures()) {
        if (fig.empty()) continue;
        q.moveTo(fig[0].X, fig[0].Y);
        for (std::size_t i = 1; i < fig.size(); ++i) q.lineTo(fig[i].X, fig[i].Y);
        q.closeSubpath();
    }
    return q;
}

// Blends the four 8-bit channels separately, alpha included and without premultiplying. The clamp
// on t keeps each result within 0 to 255, so no channel spills into its neighbour: 0 to 255 at t =
// 0.5 gives 127.5, stored as 128.
ARGB Lerp(ARGB a, ARGB b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [&](int shift) {
        const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        return static_cast<ARGB>(std::lround(x + (y - x) * t)) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}
}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
    if (!token || !input) return InvalidParameter;
    detail::EnsureUi();
    *token = static_cast<ULONG_PTR>(++g_startups);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) {
    if (w <= 0 || h <= 0) return InvalidParameter;
    const double a = w / 2.0, b = h / 2.0, cx = x + a, cy = y + b;
    // About one point per unit of outline: a 100 by 100 ellipse gives ceil(314.16) = 315 points,
    // while a 4 by 4 one gives 13 and is raised to 32.
    const int n = std::clamp(static_cast<int>(std::ceil(M_PI * (a + b))), 32, 4096);
    std::vector<PointF> fig;
    fig.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        // The start point is not repeated at the end; ToQPath closes the figure and ColorAt wraps
        // from the last point to the first.
        fig.emplace_back(static_cast<REAL>(cx + a * std::cos(t)), static_cast<REAL>(cy + b * std::sin(t)));
    }
    figures_.push_back(std::move(fig));
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& r) {
    if (r.Width <= 0 || r.Height <= 0) return InvalidParameter;
    figures_.push_back({PointF(r.X, r.Y), PointF(r.X + r.Width, r.Y), PointF(r.X + r.Width, r.Y + r.Height),
                        PointF(r.X, r.Y + r.Height)});
    return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count) {
    if (!points || count < 3) return InvalidParameter;
    figures_.emplace_back(points, points + count);
    return Ok;
}

INT GraphicsPath::GetPointCount() const {
    INT n = 0;
    for (const auto& f : figures_) n += static_cast<INT>(f.size());
    return n;
}

// The default centre is the middle of the path's bounding box, not the average of its points.
PathGradientBrush::PathGradientBrush(const GraphicsPath* path) {
    if (path) path_ = *path;
    const QRectF box = ToQPath(path_).boundingRect();
    centerPoint_ = PointF(static_cast<REAL>(box.center().x()), static_cast<REAL>(box.center().y()));
}

INT PathGradientBrush::GetPointCount() const { return path_.GetPointCount(); }

Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count) {
    // An empty path still accepts one colour. Refusing a count of zero keeps this call from
    // emptying the list, whose first entry ColorAt reads without a check.
    if (!colors || !count || *count <= 0 || *count > std::max(1, GetPointCount())) return InvalidParameter;
    surround_.assign(colors, colors + *count);
    return Ok;
}

// Casts a ray from the centre through the pixel and blends from the centre colour to the rim
// colour by how far along the pixel lies. With centre (0,0), pixel (5,0) and an edge from (10,-10)
// to (10,10), den is 100, s is 2 and u is 0.5: the rim colour is midway between the edge's end
// colours, and the result is half centre, half rim.
ARGB PathGradientBrush::ColorAt(REAL px, REAL py) const {
    const double cx = centerPoint_.X, cy = centerPoint_.Y;
    const double dx = px - cx, dy = py - cy;
    const double dist = std::hypot(dx, dy);
    // At the centre the ray has no direction, so no edge could be chosen.
    if (dist < 1e-9) return center_.GetValue();
    // The boundary where the ray from the centre through the point leaves
    // the path: the nearest edge crossing at or beyond the point.
    double best = std::numeric_limits<double>::infinity();
    ARGB rim = surround_.front().GetValue();
    int vertex = 0;
    for (const auto& fig : path_.Figures()) {
        const std::size_t n = fig.size();
        for (std::size_t i = 0; i < n; ++i, ++vertex) {
            const PointF& a = fig[i];
            const PointF& b = fig[(i + 1) % n];
            const double ex = b.X - a.X, ey = b.Y - a.Y;
            const double den = dx * ey - dy * ex;
            // An edge parallel to the ray would make the divisions below divide by zero.
            if (std::fabs(den) < 1e-12) continue;
            const double ax = a.X - cx, ay = a.Y - cy;
            const double s = (ax * ey - ay * ex) / den;  // along the ray, 1 = the point
            const double u = (ax * dy - ay * dx) / den;  // along the edge
            // Drops crossings short of the point, off the ends of the edge, or no nearer than the
            // best so far. The tolerances keep a point lying on the outline from missing its own
            // edge.
            if (s < 1.0 - 1e-6 || u < -1e-9 || u > 1 + 1e-9 || s >= best) continue;
            best = s;
            if (surround_.size() > 1) {
                // The vertex number runs on across figures, and fewer colours than vertices repeat
                // in turn: with 3 colours, vertex 4 blends colour 1 into colour 2.
                const std::size_t k = static_cast<std::size_t>(vertex) % surround_.size();
                const std::size_t k1 = (k + 1) % surround_.size();
                rim = Lerp(surround_[k].GetValue(), surround_[k1].GetValue(), u);
            }
        }
    }
    // With no edge at or beyond the point, the first surround colour is used unblended.
    if (!std::isfinite(best)) return rim;
    return Lerp(center_.GetValue(), rim, 1.0 / best);
}

namespace {

// Works in three steps: a mask of covered pixels, a tile holding the brush colour of each, then
// one blend of the tile onto the printer page or the DC's image.
Status FillQPath(HDC hdc, const Brush* brush, const QPainterPath& shape) {
    auto* dc = dynamic_cast<detail::DCObject*>(hdc);
    if (!dc || !brush) return InvalidParameter;
    // A path gradient paints inside its own path only, whatever is filled.
    QPainterPath path = shape;
    if (const auto* gradient = dynamic_cast<const PathGradientBrush*>(brush))
        path = shape.intersected(ToQPath(gradient->Path()));
    const QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty()) return Ok;
    QImage mask(box.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter pm(&mask);
        // Without antialiasing a pixel is either in or out, so partial transparency comes only
        // from the brush colour.
        pm.setRenderHint(QPainter::Antialiasing, false);
        pm.translate(-box.topLeft());
        pm.fillPath(path, Qt::white);
    }
    QImage tile(box.size(), QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    for (int y = 0; y < tile.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            if (!m[x]) continue;
            // Samples at the pixel centre, the same spot the mask tests: column 3 of a box
            // starting at 10 is sampled at 13.5.
            out[x] = brush->ColorAt(static_cast<REAL>(box.left() + x + 0.5), static_cast<REAL>(box.top() + y + 0.5));
        }
    }
    bool restricted = false;
    const QRegion clip = detail::EffectiveClip(dc, &restricted);
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
    if (dc->kind == detail::SurfaceKind::Printer) {
        painter = dc->job ? dc->job->Painter() : nullptr;
        if (!painter) return GenericError;
        // The job's painter outlives this call, so its state is saved here and restored below;
        // otherwise the clip would carry over into later drawing.
        painter->save();
    } else {
        QImage* img = detail::SurfaceImage(dc);
        if (!img) return GenericError;
        own = std::make_unique<QPainter>(img);
        painter = own.get();
    }
    painter->setClipRegion(clip);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(box.topLeft(), tile);
    if (own) {
        // Painting on the image is finished before its window, if there is one, is marked dirty.
        own->end();
        if (detail::WindowRec* w = detail::DCWindow(dc)) detail::MarkImageDirty(w);
    } else {
        painter->restore();
    }
    return Ok;
}

}  // namespace

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
    if (!path) return InvalidParameter;
    return FillQPath(dc_, brush, ToQPath(*path));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
    GraphicsPath p;
    // A width or height of zero or less is refused by the path, so nothing is drawn.
    if (p.AddRectangle(RectF(x, y, w, h)) != Ok) return InvalidParameter;
    return FillPath(brush, &p);
}
Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
    // The casts select the REAL overload; passing the integers on unchanged would call this
    // function again without end.
    return FillRectangle(brush, REAL(x), REAL(y), REAL(w), REAL(h));
}
Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h) {
    GraphicsPath p;
    if (p.AddEllipse(x, y, w, h) != Ok) return InvalidParameter;
    return FillPath(brush, &p);
}
Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h) {
    return FillEllipse(brush, REAL(x), REAL(y), REAL(w), REAL(h));
}

}  // namespace win::Gdiplus
