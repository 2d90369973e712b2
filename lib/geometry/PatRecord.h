// PatRecord: the record of the global pattern store. A use count, a kind,
// and a payload by kind:
//   0 a Loop2d: loop kind, head (its SegRing), count, direction flag;
//   1 a PatternInstance2d: the placed pattern's record, the frame's origin
//     and direction;
//   2 a MultiLoop2d: head (its PatRing), count;
//   3 a ring link: data (the pattern record it stands for), next, prev;
//   4 a freed record: next (the free-list link, where a link keeps next).
// The use count counts the links and instances that stand for a pattern
// record (kinds 0-2); a link's count means nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/Frame2d.h"

class Pattern2d;

class PatRecord {
public:
    enum : int { LoopKind = 0, InstanceKind = 1, MultiLoopKind = 2, LinkKind = 3, FreedKind = 4, NoKind = -1 };

    PatRecord() = default;
    PatRecord(StoreHandle data, StoreHandle next, StoreHandle prev) { SetLink(data, next, prev); }
    // A record of the pattern (use count 0); only handles are copied, so the
    // record and the object share the storage.
    explicit PatRecord(const Pattern2d& pattern);
    // The same, keeping the use count.
    void Assign(const Pattern2d& pattern);
    // A new pattern object for kinds 0-2; null for links, freed records and
    // anything else. The caller deletes it.
    std::unique_ptr<Pattern2d> ToPattern() const;

    void SetLink(StoreHandle data, StoreHandle next, StoreHandle prev);
    int Kind() const { return kind_; }
    int SetKind(int k) { return kind_ = k; }
    StoreHandle Data() const { return w_[0]; }
    StoreHandle SetData(StoreHandle h) { return w_[0] = h; }
    StoreHandle Next() const { return w_[1]; }
    StoreHandle SetNext(StoreHandle h) { return w_[1] = h; }
    StoreHandle Previous() const { return w_[2]; }
    StoreHandle SetPrevious(StoreHandle h) { return w_[2] = h; }
    int UseCount() const { return useCount_; }
    void SetUseCount(int n) { useCount_ = n; }
    int AddRef() { return ++useCount_; }
    int Release() { return --useCount_; }

    // Kind 0.
    void SetLoop(int loopKind, StoreHandle head, int count, int direction);
    int LoopKindValue() const { return w_[0]; }
    StoreHandle LoopHead() const { return w_[1]; }
    int LoopCount() const { return w_[2]; }
    int LoopDirection() const { return w_[3]; }
    void SetLoopHead(StoreHandle h) { w_[1] = h; }
    // Kind 1.
    void SetInstance(StoreHandle pattern, const Frame2d& frame);
    StoreHandle InstancePattern() const { return w_[0]; }
    void SetInstancePattern(StoreHandle h) { w_[0] = h; }
    Frame2d InstanceFrame() const;
    // Kind 2.
    void SetMultiLoop(StoreHandle head, int count);
    StoreHandle MultiHead() const { return w_[0]; }
    int MultiCount() const { return w_[1]; }
    void SetMultiHead(StoreHandle h) { w_[0] = h; }

private:
    std::int32_t useCount_ = 0;
    std::int32_t kind_ = NoKind;
    std::int32_t w_[4] = {0, 0, 0, 0};
    double frame_[4] = {0.0, 0.0, 1.0, 0.0};  // origin x, y, direction x, y
};
