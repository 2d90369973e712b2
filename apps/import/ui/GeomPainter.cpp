#include "apps/import/ui/GeomPainter.h"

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

Pen* GeomPainter::SelectPen(int code, int style, double width) {
    if (code != kErase && !styled_) return nullptr;
    const double worldWidth = window_->GetWorldWindow().Width();
    int pixels = worldWidth > 0 ? static_cast<int>(window_->ClientArea().Right() * std::max(0.0, width) / worldWidth) : 1;
    if (pixels < 1) pixels = 1;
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
