/*
 * Builds the three dimension items from finished drawing pieces and empties them again. Each
 * constructor takes ownership of its pieces, which it stores as they come. A placement and a
 * scale, where the constructor has them, act on the centre, radius or anchor alone, so the caller
 * must have placed the lines, arrows and texts already.
 */
#include "apps/sheetsolver/display/dimensions/DimGraphic.h"

namespace sheetdisplay {

DimGraphic::DimGraphic(std::unique_ptr<DimTextList> texts, std::unique_ptr<Polyline3d> line1,
                       std::unique_ptr<Polyline3d> line2, std::unique_ptr<PlacedPolyline3d> outline1,
                       std::unique_ptr<PlacedPolyline3d> outline2, std::uint32_t kind)
    : kind_(kind), line1_(std::move(line1)), line2_(std::move(line2)), outline1_(std::move(outline1)),
      outline2_(std::move(outline2)) {
    // Going through the setter, not the initializer list, fills the text count together with the
    // list.
    SetList(std::move(texts));
}

void DimGraphic::Release() {
    texts_.reset();
    line1_.reset();
    line2_.reset();
    outline1_.reset();
    outline2_.reset();
}

AngleDimGraphic::AngleDimGraphic(const Point3d& centre, std::unique_ptr<DimTextList> texts,
                                 std::unique_ptr<Polyline3d> line1, std::unique_ptr<Polyline3d> line2, double radius,
                                 std::unique_ptr<PlacedPolyline3d> outline1,
                                 std::unique_ptr<PlacedPolyline3d> outline2, double scale,
                                 const Transform3d* placement, std::uint32_t kind)
    : kind_(kind), line1_(std::move(line1)), line2_(std::move(line2)), centre_(centre), radius_(radius),
      outline1_(std::move(outline1)), outline2_(std::move(outline2)) {
    SetList(std::move(texts));
    if (placement) {
        centre_ = placement->TransformPoint(centre_);
        // Without a placement the normal keeps its default of (0, 0, 1).
        normal_ = placement->TransformVector(Vector3d(0, 0, 1));
    }
    // Scaling comes after the placement, so the placement's shift is scaled too: x = 1 shifted by
    // 2 and scaled by 10 gives 30, not 12.
    centre_ = centre_ * scale;
    radius_ *= scale;
}

void AngleDimGraphic::Release() {
    texts_.reset();
    line1_.reset();
    line2_.reset();
    outline1_.reset();
    outline2_.reset();
}

RadiusDimGraphic::RadiusDimGraphic(const Point3d& anchor, std::unique_ptr<DimTextList> texts,
                                   std::unique_ptr<PlacedPolyline3d> outline1,
                                   std::unique_ptr<PlacedPolyline3d> outline2, double scale,
                                   const Transform3d* placement, std::uint32_t kind)
    : kind_(kind), outline1_(std::move(outline1)), outline2_(std::move(outline2)), anchor_(anchor) {
    SetList(std::move(texts));
    if (placement) anchor_ = placement->TransformPoint(anchor_);
    // Same order as for the angular item: placement first, then scale.
    anchor_ = anchor_ * scale;
}

void RadiusDimGraphic::Release() {
    texts_.reset();
    outline1_.reset();
    outline2_.reset();
}

}  // namespace sheetdisplay
