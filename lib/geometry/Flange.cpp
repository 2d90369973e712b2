// Flange node: pattern ownership and the bulk setters.
#include "lib/geometry/Flange.h"

// Keeps a flange's three owned patterns and copies its other fields by value. The setters and the
// destructor free patterns through Discard, which releases a pattern's records, deletes it and
// nulls the slot, so a slot already empty can be discarded again without effect.
Flange::~Flange() {
    Discard(outline_);
    Discard(second_);
    Discard(third_);
}

void Flange::Discard(Pattern2d*& slot) {
    if (!slot) return;
    // The pattern's records live in the global pattern stores: give them
    // back before the handle object goes.
    slot->Release();
    delete slot;
    slot = nullptr;
}

// The pattern already held must survive being set again, so that case returns before Discard. A
// null p just empties the slot.
void Flange::Replace(Pattern2d*& slot, Pattern2d* p) {
    if (slot == p) return;
    Discard(slot);
    slot = p;
}

void Flange::SetOutline(Pattern2d* p) {
    Replace(outline_, p);
    // Runs even when the outline is unchanged, so a replacement pattern has to be set after the
    // outline.
    Discard(second_);
}

void Flange::SetSecondPattern(Pattern2d* p) { Replace(second_, p); }

void Flange::SetThirdPattern(Pattern2d* p) { Replace(third_, p); }

void Flange::Set(const PlaneFrame3d& frame, const ::Bend& bend, const Point2d& point1, const Vector2d& vector1,
                 const Point2d& point2, const Vector2d& vector2, int state) {
    frame_ = frame;
    bend_ = bend;
    point1_ = point1;
    vector1_ = vector1;
    point2_ = point2;
    vector2_ = vector2;
    state_ = state;
}

void Flange::Get(PlaneFrame3d* frame, ::Bend* bend, Point2d* point1, Vector2d* vector1, Point2d* point2,
                 Vector2d* vector2, int* state) const {
    if (frame) *frame = frame_;
    if (bend) *bend = bend_;
    if (point1) *point1 = point1_;
    if (vector1) *vector1 = vector1_;
    if (point2) *point2 = point2_;
    if (vector2) *vector2 = vector2_;
    if (state) *state = state_;
}
