// MultiLoop2d: the ring of stored patterns and the walks over its members.
#include "lib/geometry/MultiLoop2d.h"

#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/Seg2d.h"
#include "platform/core/Assert.h"

namespace {

// Member functions that touch records come through here, so an empty MultiLoop2d can exist before
// the store does, but nothing can be added to it.
PatRingStore& Store() {
    PLAT_ASSERT_MSG(GlobalPatRingStore, "the pattern store has not been created");
    return *GlobalPatRingStore;
}

// A pattern stored by value with one reference, its record's handle.
StoreHandle StorePattern(const Pattern2d& pattern) {
    PatRecord d(pattern);
    // Counted before Add, because the store keeps the record by value and a later change to d
    // would not reach it.
    d.AddRef();
    return Store().Add(d);
}

}  // namespace

StoreHandle MultiLoop2d::Next(StoreHandle link) const { return Store().Get(link).Next(); }
StoreHandle MultiLoop2d::Previous(StoreHandle link) const { return Store().Get(link).Previous(); }

// The ring is circular, so the last member is the one before head_, and the new link goes between
// the two. Neighbours and count_ change only once both new records exist.
StoreHandle MultiLoop2d::Add(const Pattern2d& pattern) {
    PatRingStore& s = Store();
    const StoreHandle d = StorePattern(pattern);
    if (d == NoHandle) return NoHandle;
    StoreHandle l;
    if (count_ != 0) {
        const StoreHandle last = Previous(head_);
        l = s.Add(PatRecord(d, head_, last));
        if (l == NoHandle) return NoHandle;
        PatRecord hr = s.Get(head_);
        hr.SetPrevious(l);
        // Written back before the last link is read: with one member, head_ and last are the same
        // record, and reading both first would lose one of the two changes.
        s.Put(head_, hr);
        PatRecord lr = s.Get(last);
        lr.SetNext(l);
        s.Put(last, lr);
    } else {
        // A lone link must point to itself, but its handle is known only after Add, so it is
        // stored with empty links and then rewritten.
        l = s.Add(PatRecord(d, NoHandle, NoHandle));
        if (l == NoHandle) return NoHandle;
        s.Put(l, PatRecord(d, l, l));
        head_ = l;
    }
    ++count_;
    return l;
}

// The link must already be in the ring. head_ stays put, so inserting after the last member
// appends.
StoreHandle MultiLoop2d::InsertAfter(StoreHandle link, const Pattern2d& pattern) {
    PatRingStore& s = Store();
    const StoreHandle n = Next(link);
    const StoreHandle d = StorePattern(pattern);
    if (d == NoHandle) return NoHandle;
    const StoreHandle k = s.Add(PatRecord(d, n, link));
    if (k == NoHandle) return NoHandle;
    PatRecord lr = s.Get(link);
    lr.SetNext(k);
    s.Put(link, lr);
    PatRecord nr = s.Get(n);
    nr.SetPrevious(k);
    s.Put(n, nr);
    ++count_;
    return k;
}

int MultiLoop2d::Remove(StoreHandle link) {
    PatRingStore& s = Store();
    // Done while the link can still be read. For a sole member Next is the link itself, and the
    // count test below then clears head_.
    if (link == head_) head_ = Next(link);
    s.Remove(link);
    --count_;
    if (count_ <= 0) {
        count_ = 0;
        head_ = NoHandle;
    }
    return s.Error() == 0 ? 1 : 0;
}

std::unique_ptr<Pattern2d> MultiLoop2d::At(StoreHandle link) const {
    PatRingStore& s = Store();
    const PatRecord l = s.Get(link);
    if (l.Kind() != PatRecord::LinkKind) return nullptr;
    return s.Get(l.Data()).ToPattern();
}

int MultiLoop2d::Replace(StoreHandle link, const Pattern2d& pattern) {
    PatRingStore& s = Store();
    const PatRecord l = s.Get(link);
    PatRecord d(pattern);
    // The link keeps its data handle, and the one count stands for that link.
    d.SetUseCount(1);
    s.Put(l.Data(), d);
    return s.Error() == 0 ? 1 : 0;
}

Rect2d MultiLoop2d::Box() const {
    if (count_ == 0) return Rect2d(0, 0, 0, 0);
    PatRingStore& s = Store();
    Rect2d box;
    // The first member's box is taken whole, so the default box never enters the union.
    bool any = false;
    StoreHandle l = head_;
    do {
        if (std::unique_ptr<Pattern2d> member = At(l)) {
            const Rect2d b = member->Box();
            if (any) {
                ExtendRect2d(box, b);
            } else {
                box = b;
                any = true;
            }
        }
        // Back at head_ the turn is complete; a store error also ends it, since a failed read may
        // not lead back there.
        l = s.Get(l).Next();
    } while (l != head_ && s.Error() == 0);
    return box;
}

void MultiLoop2d::Place(const Frame2d& f) {
    if (count_ == 0) return;
    PatRingStore& s = Store();
    StoreHandle l = head_;
    do {
        const PatRecord link = s.Get(l);
        if (std::unique_ptr<Pattern2d> member = At(l)) {
            member->Place(f);
            // Loops and rings keep their geometry in the stores; an
            // instance keeps its frame in its record, which is written back.
            if (member->Type() == 1) {
                PatRecord d = s.Get(link.Data());
                d.Assign(*member);
                s.Put(link.Data(), d);
            }
        }
        l = link.Next();
    } while (l != head_ && s.Error() == 0);
}

void MultiLoop2d::Transform(const Matrix3d& m) {
    if (count_ == 0) return;
    PatRingStore& s = Store();
    StoreHandle l = head_;
    do {
        if (std::unique_ptr<Pattern2d> member = At(l)) member->Transform(m);
        l = s.Get(l).Next();
    } while (l != head_ && s.Error() == 0);
}

void MultiLoop2d::Release() {
    if (count_ >= 1) Store().FreeRing(head_);
    // Clearing both makes a second Release do nothing. A copy of this object holds the same head
    // handle, so only one of them may release the ring.
    head_ = NoHandle;
    count_ = 0;
}
