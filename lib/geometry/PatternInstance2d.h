// PatternInstance2d: a stored pattern placed by a Frame2d (every point of
// the pattern taken through Frame2d::ToLocal of the frame).
#pragma once

#include <memory>

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/Pattern2d.h"

class PatternInstance2d : public Pattern2d {
public:
    // Stores the pattern as a new record with use count 1.
    PatternInstance2d(const Pattern2d& pattern, const Frame2d& frame);
    // Refers to an existing pattern record without adding a reference.
    PatternInstance2d(StoreHandle pattern, const Frame2d& frame) : pattern_(pattern), frame_(frame) {}
    PatternInstance2d(const PatternInstance2d&) = default;
    PatternInstance2d& operator=(const PatternInstance2d&) = default;
    ~PatternInstance2d() override = default;

    // The box of the placed pattern, measured on a placed clone.
    Rect2d Box() const override;
    int Type() const override { return 1; }
    void Place(const Frame2d& f) override { frame_ = f.ToLocalFrame(frame_); }
    // Drops this instance's reference to the placed pattern (freeing it
    // with the last one); the handle is cleared so it cannot be dropped twice.
    void Release() override;

    StoreHandle PatternHandle() const { return pattern_; }
    Frame2d Frame() const { return frame_; }
    void SetFrame(const Frame2d& f) { frame_ = f; }
    std::unique_ptr<Pattern2d> Pattern() const;
    // Stores the pattern as a new record with use count 1; the previous
    // record is not released.
    int SetPattern(const Pattern2d& pattern);

private:
    StoreHandle pattern_ = NoHandle;
    Frame2d frame_;
};
