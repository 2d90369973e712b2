// GraphicObject family: the inert defaults every class of it shares.
#include "lib/window/GraphicObject.h"

// Gives the drawing objects neutral behaviour: Draw and Notify do nothing, Bounds is all zeros and
// Query answers 1. Only SetMode changes state, and the old mode it returns lets a caller put it
// back.
void GraphicObject::Draw(ChildAppWindow*) {}

std::int32_t GraphicObject::SetMode(std::int32_t mode) {
    const std::int32_t previous = mode_;
    mode_ = mode;
    return previous;
}

IntRect GraphicObject::Bounds() const { return {}; }

int GraphicObject::Query(std::int32_t, std::int32_t) { return 1; }

void GraphicObject::Notify(std::int32_t, std::int32_t) {}

void BoxObject::Draw(ChildAppWindow*) {}

IntRect BoxObject::Bounds() const { return {}; }

void LineObject::Draw(ChildAppWindow*) {}

IntRect LineObject::Bounds() const { return {}; }
