// LOOP_SEG_STORE: additions through the free list, ring unlinking, ring
// copies and the store dump.
#include "lib/geometry/LOOP_SEG_STORE.h"

#include <new>

#include "lib/geometry/DebugFile.h"

LOOP_SEG_STORE* GlobalLoopSegStore = nullptr;

LOOP_SEG_STORE::LOOP_SEG_STORE() : BlockStore(sizeof(LoopSeg)), recSize_(sizeof(LoopSeg)) {
    storeError_ = BlockStore::Error();
}

LoopSeg LOOP_SEG_STORE::Get(StoreHandle h) {
    LoopSeg r;
    // NoHandle would address record 0: it stands for "none" and reads as
    // the default record.
    if (storeError_ != 0 || h == NoHandle) return r;
    storeError_ = Read(h, &r);
    return r;
}

void LOOP_SEG_STORE::Put(StoreHandle h, const LoopSeg& record) {
    if (storeError_ != 0 || h == NoHandle) return;
    storeError_ = Write(h, &record);
}

StoreHandle LOOP_SEG_STORE::Add(const LoopSeg& record) {
    if (storeError_ != 0) return NoHandle;
    StoreHandle h = NoHandle;
    if (freeHead_ == NoHandle) {
        storeError_ = AddBlock(&h);
        if (storeError_ != 0) return NoHandle;
    } else {
        h = freeHead_;
        freeHead_ = Get(h).Next();
    }
    Put(h, record);
    if (storeError_ != 0) return NoHandle;
    ++used_;
    return h;
}

void LOOP_SEG_STORE::Free(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return;
    LoopSeg r = Get(h);
    const StoreHandle p = r.Previous();
    const StoreHandle n = r.Next();
    if (p != n) {
        LoopSeg next = Get(n);
        LoopSeg prev = Get(p);
        next.SetPrevious(p);
        Put(n, next);
        prev.SetNext(n);
        Put(p, prev);
    } else if (p != h) {
        LoopSeg other = Get(p);
        other.SetNext(p);
        other.SetPrevious(p);
        Put(p, other);
    }
    r.SetType(0);
    r.SetNext(freeHead_);
    Put(h, r);
    freeHead_ = h;
    if (storeError_ == 0) --used_;
}

void LOOP_SEG_STORE::FreeRing(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return;
    StoreHandle n = Get(h).Next();
    while (n != h && storeError_ == 0) {
        const StoreHandle following = Get(n).Next();
        Free(n);
        n = following;
    }
    Free(h);
}

StoreHandle LOOP_SEG_STORE::CopyRing(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return NoHandle;
    const LoopSeg first = Get(h);
    StoreHandle n = first.Next();
    const StoreHandle newHead = Add(first);
    if (newHead == NoHandle) return NoHandle;
    LoopSeg r = Get(newHead);
    r.SetNext(newHead);
    Put(newHead, r);
    StoreHandle last = newHead;
    while (n != h) {
        const LoopSeg x = Get(n);
        const StoreHandle following = x.Next();
        const StoreHandle c = Add(x);
        if (c == NoHandle) return NoHandle;
        r = Get(c);
        r.SetNext(newHead);
        r.SetPrevious(last);
        Put(c, r);
        r = Get(last);
        r.SetNext(c);
        Put(last, r);
        last = c;
        n = following;
    }
    r = Get(newHead);
    r.SetPrevious(last);
    Put(newHead, r);
    return storeError_ == 0 ? newHead : NoHandle;
}

void LOOP_SEG_STORE::Clear() {
    if (storeError_ != 0 || used_ == 0) return;
    used_ = 0;
    storeError_ = Truncate(0);
    freeHead_ = NoHandle;
}

void LOOP_SEG_STORE::DumpRing(StoreHandle h) {
    if (storeError_ != 0) return;
    DebugPrintf("SegRing\n");
    if (h == NoHandle) return;
    StoreHandle c = h;
    do {
        const LoopSeg r = Get(c);
        DebugPrintf("c=%ld n=%ld p=%ld\n", static_cast<long>(c), static_cast<long>(r.Next()),
                    static_cast<long>(r.Previous()));
        c = r.Next();
    } while (c != h && storeError_ == 0);
}

void LOOP_SEG_STORE::Dump() {
    storeError_ = 0;
    std::uint32_t size = 0;
    Size(&size);
    DebugPrintf("****LOOP_SEG_STORE___BEGIN****\n");
    DebugPrintf("Size=%lu\n", static_cast<unsigned long>(size));
    for (std::uint32_t off = 0; off < size; off += recSize_) {
        LoopSeg r;
        storeError_ = Read(static_cast<StoreHandle>(off), &r);
        DebugPrintf("type=%d cH=%ld nH=%ld pH=%ld px=%lf py=%lf bulge=%lf\n", r.Type(), static_cast<long>(off),
                    static_cast<long>(r.Next()), static_cast<long>(r.Previous()), r.Point().x(), r.Point().y(),
                    r.Bulge());
    }
    DebugPrintf("****LOOP_SEG_STORE___END****\n");
}

int CreateLoopSegStore() {
    GlobalLoopSegStore = new (std::nothrow) LOOP_SEG_STORE;
    return GlobalLoopSegStore ? 1 : 0;
}

void DestroyLoopSegStore() {
    delete GlobalLoopSegStore;
    GlobalLoopSegStore = nullptr;
}
