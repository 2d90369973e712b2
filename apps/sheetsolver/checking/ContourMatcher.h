// ContourMatcher: tells whether one side of a wireframe (an element or a
// figure of elements) is another side moved by one vector, the way the two
// faces of a sheet show up as two copies of one outline. It holds the
// reference side, compares another side with it element by element while
// walking both contours in step, and leaves the shift behind (the vector
// that moves the reference side onto the other one).
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class ContourMatcher : public ModelVisitor {
public:
    ContourMatcher(::ModelDb* db, EntityRef reference);
    void SetReference(EntityRef reference) { reference_ = reference; }

    // 0 no match, else the order (1 or 2 same, -1 or -2 reversed), negated
    // when the two references carry different direction flags. With
    // perpendicular the shift must stand across the elements.
    int Match(EntityRef other, int perpendicular);
    // Match without the perpendicular requirement when the shift is 0.
    int IsCoincident(EntityRef other);
    // The reference's direction: an element's unit direction as the
    // reference runs; a figure's chord (not made unit).
    Vector3d SideDirection();
    // How the two chords meet (the end-match codes of entities).
    int ChordsMeet(EntityRef other);
    const Vector3d& Shift() const { return shift_; }
    double ShiftLength() const { return shift_.Length(); }

    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;

private:
    bool ReadElement(EntityRef ref, Entity3d* out, bool asRuns = false);
    // The first (last) element of a figure's contour in its running direction.
    bool FigureEnd(std::int32_t figure, bool last, std::int32_t* id, int* dir, Entity3d* out, ModelCursor* c);
    // order (1, -1, 0), the other element and its direction, and the shift
    // from side X (first/last) to the figure.
    int FirstMatchingEnd(const Entity3d& first, const Entity3d& last, std::int32_t figure, Vector3d* shift);
    bool Advance();
    bool Chord(EntityRef ref, Entity3d* out);

    ::ModelDb* db_;
    EntityRef reference_;
    Vector3d shift_;
    EntityRef otherFigure_;
    int otherDirection_ = 0;
    std::int32_t otherElement_ = 0;
    Entity3d otherGeometry_;
    ModelCursor cursor_{1};
    Point3d lastPoint_;
    int step_ = 0;
    int order_ = 1;
    // The walk compares the walked side moved by this onto the other side.
    Vector3d walkShift_;
    bool otherIsElement_ = false;
    std::uint32_t comparisons_ = 0;
    std::uint32_t maxComparisons_ = 0;
};
