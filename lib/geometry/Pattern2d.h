// Pattern2d: the abstract flat-part pattern. Pattern objects are light
// handles into the two global record stores (GlobalLoopSegStore,
// GlobalPatRingStore): copying one copies handles, destroying one releases
// nothing; storage goes back only through Release, the removal of a ring
// member, or the last reference to a stored pattern going. Type codes:
// Loop2d 0, PatternInstance2d 1, MultiLoop2d 2 (also the kinds of the
// pattern records that store them).
#pragma once

#include <memory>

#include "lib/geometry/Frame2d.h"
#include "lib/geometry/Matrix3d.h"
#include "lib/geometry/Rect2d.h"

class Pattern2d {
public:
    virtual ~Pattern2d() = default;

    virtual Rect2d Box() const { return Rect2d(0, 0, 0, 0); }
    virtual int Type() const { return 0; }
    virtual void Transform(const Matrix3d&) {}
    virtual void Place(const Frame2d&) {}
    virtual void Release() {}

    // A deep copy with storage of its own; null for a type without storage.
    std::unique_ptr<Pattern2d> ClonePattern2d() const;
};
