/*
 * Keeps segment records in a circular doubly linked list with one cursor. Nodes are built in place
 * in blocks of 4096 slots, and slots of removed nodes are used again before a block is filled
 * further. The cursor is three fields that must change together: current_, its 1-based index_, and
 * restart_, which means the next Next() yields the head. Moving the cursor and editing under it do
 * nothing while the ring is empty or error_ is set.
 */
#include "lib/viewkit/Seg2dRing.h"

#include <new>

namespace viewkit {

namespace {
bool HoldsSegment(const Seg2dRecord& r) { return r.Type() == Seg2d::ArcType || r.Type() == Seg2d::LineType; }
}  // namespace

Seg2dRing::Seg2dRing() : nodeSize_(static_cast<std::int32_t>(sizeof(Node))) {}

Seg2dRing::Seg2dRing(const Seg2dRing& source) : Seg2dRing() {
    // The source's cursor is not moved at all, which leaves it exactly where
    // a walk and a GoTo back to its index would.
    if (!source.Usable()) return;
    const Node* n = source.head_;
    do {
        // MakeSeg2d gives nullptr for any other kind and Append(*s) would dereference it, so the
        // copy ends at the first such record.
        if (!HoldsSegment(n->record)) break;
        Seg2d* s = n->record.MakeSeg2d();
        Append(*s);
        delete s;
        n = n->next;
    } while (n != source.head_);
}

Seg2dRing::~Seg2dRing() {
    // RemoveAll does nothing while error_ is set, so it is cleared first for the nodes to be
    // destroyed.
    error_ = 0;
    RemoveAll();
}

void Seg2dRing::RemoveAll() {
    if (!Usable()) return;
    Node* n = head_;
    for (std::int32_t i = 0; i < count_; ++i) {
        Node* next = n->next;
        n->~Node();
        n = next;
    }
    // The free list points into these blocks and must be emptied with them. Setting blockUsed_ to
    // a full block makes the next NewNode allocate one.
    blocks_.clear();
    blockUsed_ = kBlockNodes;
    freeNodes_.clear();
    count_ = 0;
    head_ = current_ = nullptr;
    index_ = 0;
    restart_ = 1;
}

int Seg2dRing::First() {
    if (!Usable()) return 0;
    current_ = head_;
    index_ = 1;
    restart_ = 1;
    return 1;
}

// With three segments the calls after First() give 1, 2, 3, nullptr, then 1 again. The cursor
// advances only once the new object exists, so a record that yields none leaves it where it was.
Seg2d* Seg2dRing::Next() {
    if (!Usable()) return nullptr;
    if (restart_) {
        Seg2d* s = head_->record.MakeSeg2d();
        if (s) {
            current_ = head_;
            restart_ = 0;
            index_ = 1;
        }
        return s;
    }
    Node* after = current_->next;
    if (after != head_) {
        Seg2d* s = after->record.MakeSeg2d();
        if (s) {
            current_ = after;
            ++index_;
        }
        return s;
    }
    current_ = head_;
    restart_ = 1;
    index_ = 1;
    return nullptr;
}

Seg2d* Seg2dRing::Prev() {
    if (!Usable()) return nullptr;
    if (restart_) {
        // A restarted cursor is on the head, so its predecessor is the tail and the backward walk
        // begins at index count_.
        Seg2d* s = current_->prev->record.MakeSeg2d();
        if (s) {
            current_ = current_->prev;
            index_ = count_;
            restart_ = 0;
        }
        return s;
    }
    if (current_ != head_) {
        Seg2d* s = current_->prev->record.MakeSeg2d();
        if (s) {
            current_ = current_->prev;
            --index_;
        }
        return s;
    }
    restart_ = 1;
    index_ = 1;
    return nullptr;
}

Seg2d* Seg2dRing::GetCurrent() const {
    if (!Usable() || restart_ || current_ == nullptr) return nullptr;
    return current_->record.MakeSeg2d();
}

const Seg2dRecord* Seg2dRing::CurrentRecord() const {
    if (!Usable() || restart_ || current_ == nullptr) return nullptr;
    return &current_->record;
}

std::int32_t Seg2dRing::GetIndex() const {
    if (!Usable() || restart_) return 0;
    return index_;
}

int Seg2dRing::GoTo(std::uint32_t n) {
    if (!Usable()) return 0;
    if (n == 0) return First();
    restart_ = 0;
    current_ = head_;
    const auto count = static_cast<std::uint32_t>(count_);
    // Beyond the count, n wraps: with 3 nodes, n = 5 takes 4 % 3 = 1 step to index 2. Within it
    // the shorter way is taken: of 10 nodes, n = 5 goes 4 forward from the head and n = 6 goes 5
    // back.
    if (n > count) {
        // Round the circle: the node reached after n - 1 steps, and its
        // real position as the index.
        const std::uint32_t steps = (n - 1) % count;
        for (std::uint32_t i = 0; i < steps; ++i) current_ = current_->next;
        index_ = static_cast<std::int32_t>(steps + 1);
    } else if (n <= count - n + 1) {
        for (std::uint32_t i = 0; i < n - 1; ++i) current_ = current_->next;
        index_ = static_cast<std::int32_t>(n);
    } else {
        for (std::uint32_t i = 0; i < count - n + 1; ++i) current_ = current_->prev;
        index_ = static_cast<std::int32_t>(n);
    }
    return 1;
}

Seg2dRing::Node* Seg2dRing::NewNode(const Seg2d& segment) {
    void* at = nullptr;
    if (!freeNodes_.empty()) {
        at = freeNodes_.back();
        freeNodes_.pop_back();
    } else {
        if (blockUsed_ == kBlockNodes) {
            blocks_.push_back(std::make_unique<Slot[]>(kBlockNodes));
            blockUsed_ = 0;
        }
        at = &blocks_.back()[blockUsed_++];
    }
    return new (at) Node{Seg2dRecord(segment), nullptr, nullptr};
}

void Seg2dRing::FreeNode(Node* node) {
    node->~Node();
    freeNodes_.push_back(node);
}

int Seg2dRing::Append(const Seg2d& segment) {
    if (error_) return 0;
    Node* node = NewNode(segment);
    if (head_ == nullptr) {
        node->next = node->prev = node;
        head_ = node;
    } else {
        Node* tail = head_->prev;
        node->prev = tail;
        node->next = head_;
        tail->next = node;
        head_->prev = node;
    }
    ++count_;
    current_ = node;
    index_ = count_;
    restart_ = 0;
    return 1;
}

void Seg2dRing::ReplaceCurrent(const Seg2d& segment) {
    if (!Usable() || restart_ || current_ == nullptr) return;
    current_->record.Set(segment);
}

void Seg2dRing::RemoveCurrent() {
    if (!Usable() || restart_ || current_ == nullptr) return;
    Node* node = current_;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // Removing the head restarts the walk, so Next() yields the new head. Otherwise the cursor
    // steps back, so Next() yields the node after the removed one.
    if (node == head_) {
        head_ = node->next;
        current_ = head_;
        restart_ = 1;
        index_ = 1;
    } else {
        current_ = node->prev;
        --index_;
    }
    FreeNode(node);
    --count_;
    // A lone node is its own neighbour, so head_ and current_ still point at the freed slot here.
    if (count_ == 0) {
        head_ = current_ = nullptr;
        index_ = 0;
    }
}

Rect2d Seg2dRing::Box() {
    Rect2d box;
    if (!First()) return box;
    bool any = false;
    while (Seg2d* s = Next()) {
        const Rect2d b = s->Box();
        delete s;
        // The first box is taken as it is; extending the zero rectangle would pull the origin into
        // the union.
        if (!any) {
            box = b;
            any = true;
        } else {
            ExtendRect2d(box, b);
        }
    }
    return box;
}

}  // namespace viewkit
