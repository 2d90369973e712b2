// MultiLoop2d: an ordered ring of patterns (an outer loop and its inner
// loops, or nested rings and instances) held as link records in
// GlobalPatRingStore. Each member is stored by value as its own pattern
// record, referenced by its link.
#pragma once

#include <memory>

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/Pattern2d.h"

class MultiLoop2d : public Pattern2d {
public:
    MultiLoop2d() = default;
    MultiLoop2d(StoreHandle head, int count) : head_(head), count_(count) {}
    MultiLoop2d(const MultiLoop2d&) = default;
    MultiLoop2d& operator=(const MultiLoop2d&) = default;
    // Leaves the ring in the store.
    ~MultiLoop2d() override {
        head_ = NoHandle;
        count_ = 0;
    }

    Rect2d Box() const override;
    int Type() const override { return 2; }
    void Transform(const Matrix3d& m) override;
    // Places every member; a member that is an instance has its stored
    // frame moved too, so the whole ring moves as one.
    void Place(const Frame2d& f) override;
    void Release() override;

    int Count() const { return count_; }
    StoreHandle Head() const { return head_; }
    StoreHandle Next(StoreHandle link) const;
    StoreHandle Previous(StoreHandle link) const;

    // Stores the pattern by value (use count 1) and links it after the last
    // member; the link's handle (NoHandle when the store failed). The store
    // takes over the pattern's storage: do not Release the object afterwards.
    StoreHandle Add(const Pattern2d& pattern);
    StoreHandle InsertAfter(StoreHandle link, const Pattern2d& pattern);
    // Unlinks the member and drops its pattern's reference.
    int Remove(StoreHandle link);
    std::unique_ptr<Pattern2d> At(StoreHandle link) const;
    // Overwrites the member's pattern record (use count 1); the displaced
    // pattern's storage is not given back.
    int Replace(StoreHandle link, const Pattern2d& pattern);

private:
    StoreHandle head_ = NoHandle;
    int count_ = 0;
};
