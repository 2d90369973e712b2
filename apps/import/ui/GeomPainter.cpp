#include "apps/import/ui/GeomPainter.h"

#include <algorithm>
#include <cmath>

#include "apps/import/readers/ImpLayerMap.h"
#include "lib/viewkit/ViewDraw.h"

namespace importer_ui {

GeomPainter::GeomPainter(View3dWindow* window, imp::ImpLayerMap* layers, int styled)
    : window_(window), layers_(layers), styled_(styled) {}

GeomPainter::~GeomPainter() {
    if (selected_ && window_) window_->ChangePen(previous_);
}

importer::Rgb GeomPainter::ColorOf(int code) const {
    if (code == kHighlight) return {0, 0, 0};
    if (code == kErase) return {255, 255, 255};
    const unsigned n = layers_ && code >= 0 ? layers_->Find(static_cast<std::uint32_t>(code)) : 0;
    return colors_.Color(n);
}

int GeomPainter::PenPixels(double width, int clientWidth, int clientHeight, double worldWidth) {
    // A width of 1 or less is what the readers give an element that carries
    // no width of its own (every DXF element): the thinnest pen.
    if (!(width > 1.0) || !(worldWidth > 0.0) || clientWidth <= 0) return 1;
    // Otherwise the element's width at the view's scale, rounded down, but
    // never so wide that the drawing turns into blobs.
    const double scaled = clientWidth * width / worldWidth;
    const int readable = std::max(1, std::min(clientWidth, clientHeight) / 150);
    if (!(scaled < readable)) return readable;
    return std::max(1, static_cast<int>(scaled));
}

Pen* GeomPainter::SelectPen(int code, int style, double width) {
    if (code != kErase && !styled_) return nullptr;
    const IntRect client = window_->ClientArea();
    const int pixels = PenPixels(width, client.Right(), client.Top(), window_->GetWorldWindow().Width());
    const importer::Rgb c = ColorOf(code);
    auto pen = std::make_unique<Pen>(style == 1 ? 0 : 2, pixels, Color(c.r, c.g, c.b));
    Pen* old = window_->ChangePen(pen.get());
    if (!selected_) previous_ = old;
    selected_ = true;
    pen_ = std::move(pen);
    return pen_.get();
}

void GeomPainter::RestorePen(int code) {
    if (code != kErase && !styled_) return;
    if (!selected_) return;
    window_->ChangePen(previous_);
    pen_.reset();
    previous_ = nullptr;
    selected_ = false;
}

void GeomPainter::DrawLine(const Line3d& line) { viewkit::DrawLine3d(*window_, line.StartPoint(), line.EndPoint()); }

void GeomPainter::DrawArc(const Arc3d& arc) {
    viewkit::DrawArc3d(*window_, arc.Loc(), arc.StartPoint(), arc.Normal(), arc.Angle());
}

void GeomPainter::DrawPoint(const Point3d& p) { viewkit::DrawPoint3d(*window_, p); }

}  // namespace importer_ui
