// PatRecord: the records of patterns and links, and the patterns they stand for.
#include "lib/geometry/PatRecord.h"

#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/PatternInstance2d.h"

PatRecord::PatRecord(const Pattern2d& pattern) { Assign(pattern); }

void PatRecord::Assign(const Pattern2d& pattern) {
    kind_ = pattern.Type();
    if (const auto* loop = dynamic_cast<const Loop2d*>(&pattern)) {
        SetLoop(loop->Kind(), loop->Head(), loop->Count(), loop->Direction());
    } else if (const auto* inst = dynamic_cast<const PatternInstance2d*>(&pattern)) {
        SetInstance(inst->PatternHandle(), inst->Frame());
    } else if (const auto* multi = dynamic_cast<const MultiLoop2d*>(&pattern)) {
        SetMultiLoop(multi->Head(), multi->Count());
    } else {
        // A pattern without storage of its own stands as an empty loop.
        SetLoop(0, NoHandle, 0, 1);
    }
}

std::unique_ptr<Pattern2d> PatRecord::ToPattern() const {
    switch (kind_) {
    case LoopKind:
        return std::make_unique<Loop2d>(LoopHead(), LoopCount(), LoopDirection(), LoopKindValue());
    case InstanceKind:
        return std::make_unique<PatternInstance2d>(InstancePattern(), InstanceFrame());
    case MultiLoopKind:
        return std::make_unique<MultiLoop2d>(MultiHead(), MultiCount());
    default:
        return nullptr;
    }
}

void PatRecord::SetLink(StoreHandle data, StoreHandle next, StoreHandle prev) {
    kind_ = LinkKind;
    w_[0] = data;
    w_[1] = next;
    w_[2] = prev;
}

void PatRecord::SetLoop(int loopKind, StoreHandle head, int count, int direction) {
    kind_ = LoopKind;
    w_[0] = loopKind;
    w_[1] = head;
    w_[2] = count;
    w_[3] = direction;
}

void PatRecord::SetInstance(StoreHandle pattern, const Frame2d& frame) {
    kind_ = InstanceKind;
    w_[0] = pattern;
    frame_[0] = frame.Origin().x();
    frame_[1] = frame.Origin().y();
    frame_[2] = frame.Direction().x();
    frame_[3] = frame.Direction().y();
}

Frame2d PatRecord::InstanceFrame() const {
    return Frame2d(Point2d(frame_[0], frame_[1]), Vector2d(frame_[2], frame_[3]));
}

void PatRecord::SetMultiLoop(StoreHandle head, int count) {
    kind_ = MultiLoopKind;
    w_[0] = head;
    w_[1] = count;
}
