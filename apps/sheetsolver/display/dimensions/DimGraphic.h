// The dimension items: a linear (DimGraphic), angular (AngleDimGraphic) and
// radial (RadiusDimGraphic) dimension, each a small bundle of owned drawing
// pieces: extension and leader lines (Polyline3d), arrows placed in the view
// plane (PlacedPolyline3d) and the list of its texts. Items own what they
// hold and are moved, never shared.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/display/dimensions/DimText.h"
#include "lib/geometry/PlacedPolyline3d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Polyline3d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/geometry/Vector3d.h"

namespace sheetdisplay {

// A linear dimension. As BuildLinear fills it, the two lines rise from the measured points and the
// two outlines are the arrows at the ends of the dimension line. A piece may be null: an extension
// line is missing when its measured point already lies on the dimension line, so test each pointer
// before use.
class DimGraphic {
public:
    DimGraphic() = default;
    DimGraphic(std::unique_ptr<DimTextList> texts, std::unique_ptr<Polyline3d> line1,
               std::unique_ptr<Polyline3d> line2, std::unique_ptr<PlacedPolyline3d> outline1,
               std::unique_ptr<PlacedPolyline3d> outline2, std::uint32_t kind);
    // A move hands the pieces over and leaves the source with null pointers. The unique_ptr
    // members rule out copying.
    DimGraphic(DimGraphic&&) noexcept = default;
    DimGraphic& operator=(DimGraphic&&) noexcept = default;

    std::uint32_t Kind() const { return kind_; }
    // This and the other pointer getters lend the piece. The pointer is good until that piece is
    // replaced, released or destroyed with its owner.
    DimTextList* List() const { return texts_.get(); }
    Polyline3d* Line1() const { return line1_.get(); }
    Polyline3d* Line2() const { return line2_.get(); }
    PlacedPolyline3d* Outline1() const { return outline1_.get(); }
    PlacedPolyline3d* Outline2() const { return outline2_.get(); }
    // The number of texts at the last SetList. Adding to the list through List() does not change
    // it.
    std::uint32_t ListCount() const { return textCount_; }
    // Replaces the list and takes its count in one step; a null list counts as 0. Assigning texts_
    // directly would leave the old count behind.
    void SetList(std::unique_ptr<DimTextList> t) {
        texts_ = std::move(t);
        textCount_ = texts_ ? static_cast<std::uint32_t>(texts_->size()) : 0;
    }
    void SetLine1(std::unique_ptr<Polyline3d> p) { line1_ = std::move(p); }
    void SetLine2(std::unique_ptr<Polyline3d> p) { line2_ = std::move(p); }
    void SetOutline1(std::unique_ptr<PlacedPolyline3d> p) { outline1_ = std::move(p); }
    // Returns the item, so that a further call can be chained to it.
    DimGraphic& SetOutline2(std::unique_ptr<PlacedPolyline3d> p) {
        outline2_ = std::move(p);
        return *this;
    }
    // Drops every piece; the item stays usable as an empty buffer.
    void Release();

private:
    std::uint32_t kind_ = 1;
    std::unique_ptr<DimTextList> texts_;
    std::unique_ptr<Polyline3d> line1_, line2_;
    std::unique_ptr<PlacedPolyline3d> outline1_, outline2_;
    std::uint32_t textCount_ = 0;
};

// An angular dimension: two extension lines, two arrows and a text around a centre, with the
// circle they lie on given by centre, radius and normal. The circle is held apart from the pieces,
// so changing one does not move the other.
class AngleDimGraphic {
public:
    AngleDimGraphic() = default;
    // With a placement the centre is transformed and the normal is the
    // transform of (0, 0, 1); then centre and radius are scaled.
    AngleDimGraphic(const Point3d& centre, std::unique_ptr<DimTextList> texts, std::unique_ptr<Polyline3d> line1,
                    std::unique_ptr<Polyline3d> line2, double radius, std::unique_ptr<PlacedPolyline3d> outline1,
                    std::unique_ptr<PlacedPolyline3d> outline2, double scale, const Transform3d* placement,
                    std::uint32_t kind);
    AngleDimGraphic(AngleDimGraphic&&) noexcept = default;
    AngleDimGraphic& operator=(AngleDimGraphic&&) noexcept = default;

    std::uint32_t Kind() const { return kind_; }
    Point3d Centre() const { return centre_; }
    // Can be negative: BuildAngle uses the sign for the sense in which the arc runs about the
    // normal. Take the absolute value where a length is needed.
    double Radius() const { return radius_; }
    Vector3d Normal() const { return normal_; }
    std::uint32_t TextCount() const { return textCount_; }
    DimTextList* List() const { return texts_.get(); }
    Polyline3d* Line1() const { return line1_.get(); }
    Polyline3d* Line2() const { return line2_.get(); }
    PlacedPolyline3d* Outline1() const { return outline1_.get(); }
    PlacedPolyline3d* Outline2() const { return outline2_.get(); }
    // Keeps list and count in step, as in DimGraphic.
    void SetList(std::unique_ptr<DimTextList> t) {
        texts_ = std::move(t);
        textCount_ = texts_ ? static_cast<std::uint32_t>(texts_->size()) : 0;
    }
    void SetLine1(std::unique_ptr<Polyline3d> p) { line1_ = std::move(p); }
    void SetLine2(std::unique_ptr<Polyline3d> p) { line2_ = std::move(p); }
    void SetOutline1(std::unique_ptr<PlacedPolyline3d> p) { outline1_ = std::move(p); }
    void SetOutline2(std::unique_ptr<PlacedPolyline3d> p) { outline2_ = std::move(p); }
    // Stores the three values as given. Unlike the constructor it applies no placement or scale,
    // so pass final coordinates.
    void SetGeometry(const Point3d& centre, double radius, const Vector3d& normal) {
        centre_ = centre;
        radius_ = radius;
        normal_ = normal;
    }
    void Release();

private:
    std::uint32_t kind_ = 1;
    std::unique_ptr<DimTextList> texts_;
    std::unique_ptr<Polyline3d> line1_, line2_;
    Point3d centre_;
    double radius_ = 0.0;
    std::unique_ptr<PlacedPolyline3d> outline1_, outline2_;
    std::uint32_t textCount_ = 0;
    Vector3d normal_{0.0, 0.0, 1.0};
};

// A radial dimension. It has no extension lines, and BuildRadius fills only the first outline, so
// the second is null there. The anchor is then the centre of the measured circle, not the arrow
// tip.
class RadiusDimGraphic {
public:
    RadiusDimGraphic() = default;
    RadiusDimGraphic(const Point3d& anchor, std::unique_ptr<DimTextList> texts,
                     std::unique_ptr<PlacedPolyline3d> outline1, std::unique_ptr<PlacedPolyline3d> outline2,
                     double scale, const Transform3d* placement, std::uint32_t kind);
    RadiusDimGraphic(RadiusDimGraphic&&) noexcept = default;
    RadiusDimGraphic& operator=(RadiusDimGraphic&&) noexcept = default;

    std::uint32_t Kind() const { return kind_; }
    Point3d Anchor() const { return anchor_; }
    // Taken as is, without the placement and scale of the constructor.
    void SetAnchor(const Point3d& a) { anchor_ = a; }
    std::uint32_t TextCount() const { return textCount_; }
    DimTextList* List() const { return texts_.get(); }
    PlacedPolyline3d* Outline1() const { return outline1_.get(); }
    PlacedPolyline3d* Outline2() const { return outline2_.get(); }
    // Keeps list and count in step, as in DimGraphic.
    void SetList(std::unique_ptr<DimTextList> t) {
        texts_ = std::move(t);
        textCount_ = texts_ ? static_cast<std::uint32_t>(texts_->size()) : 0;
    }
    void SetOutline1(std::unique_ptr<PlacedPolyline3d> p) { outline1_ = std::move(p); }
    void SetOutline2(std::unique_ptr<PlacedPolyline3d> p) { outline2_ = std::move(p); }
    void Release();

private:
    std::uint32_t kind_ = 1;
    std::unique_ptr<DimTextList> texts_;
    std::unique_ptr<PlacedPolyline3d> outline1_, outline2_;
    Point3d anchor_;
    std::uint32_t textCount_ = 0;
};

}  // namespace sheetdisplay
