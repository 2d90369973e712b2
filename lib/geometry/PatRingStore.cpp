// PatRingStore: additions through the free list, reference-counted
// removal, ring walks and deep copies.
#include "lib/geometry/PatRingStore.h"

#include <new>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/LOOP_SEG_STORE.h"

PatRingStore* GlobalPatRingStore = nullptr;

PatRingStore::PatRingStore() : BlockStore(sizeof(PatRecord)), recSize_(sizeof(PatRecord)) {
    storeError_ = BlockStore::Error();
}

PatRecord PatRingStore::Get(StoreHandle h) {
    PatRecord r;
    if (storeError_ != 0 || h == NoHandle) return r;
    storeError_ = Read(h, &r);
    return r;
}

void PatRingStore::Put(StoreHandle h, const PatRecord& record) {
    if (storeError_ != 0 || h == NoHandle) return;
    storeError_ = Write(h, &record);
}

StoreHandle PatRingStore::Add(const PatRecord& record) {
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

void PatRingStore::FreeRecord(StoreHandle h, PatRecord r) {
    r.SetKind(PatRecord::FreedKind);
    r.SetNext(freeHead_);
    Put(h, r);
    freeHead_ = h;
    if (storeError_ == 0) --used_;
}

void PatRingStore::Remove(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return;
    PatRecord r = Get(h);
    switch (r.Kind()) {
    case PatRecord::LinkKind: {
        Remove(r.Data());
        const StoreHandle p = r.Previous();
        const StoreHandle n = r.Next();
        if (p != n) {
            PatRecord prev = Get(p);
            prev.SetNext(n);
            Put(p, prev);
            PatRecord next = Get(n);
            next.SetPrevious(p);
            Put(n, next);
        } else if (p != h) {
            PatRecord other = Get(p);
            other.SetNext(p);
            other.SetPrevious(p);
            Put(p, other);
        }
        FreeRecord(h, r);
        return;
    }
    case PatRecord::LoopKind:
    case PatRecord::InstanceKind:
    case PatRecord::MultiLoopKind:
        if (r.Release() > 0) {
            Put(h, r);
            return;
        }
        if (r.Kind() == PatRecord::LoopKind) {
            if (GlobalLoopSegStore && r.LoopHead() != NoHandle) GlobalLoopSegStore->FreeRing(r.LoopHead());
        } else if (r.Kind() == PatRecord::InstanceKind) {
            Remove(r.InstancePattern());
        } else if (r.MultiHead() != NoHandle) {
            FreeRing(r.MultiHead());
        }
        FreeRecord(h, r);
        return;
    default:
        return;  // already free: nothing to give back
    }
}

void PatRingStore::FreeRing(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return;
    StoreHandle n = Get(h).Next();
    while (n != h && storeError_ == 0) {
        const StoreHandle following = Get(n).Next();
        Remove(n);
        n = following;
    }
    Remove(h);
}

StoreHandle PatRingStore::CopyRecord(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return NoHandle;
    PatRecord r = Get(h);
    switch (r.Kind()) {
    case PatRecord::LinkKind: {
        const StoreHandle data = CopyRecord(r.Data());
        if (data == NoHandle) return NoHandle;
        r.SetData(data);
        break;
    }
    case PatRecord::LoopKind:
        if (r.LoopHead() != NoHandle) {
            const StoreHandle head = GlobalLoopSegStore ? GlobalLoopSegStore->CopyRing(r.LoopHead()) : NoHandle;
            if (head == NoHandle) return NoHandle;
            r.SetLoopHead(head);
        }
        r.SetUseCount(1);
        break;
    case PatRecord::InstanceKind: {
        const StoreHandle placed = CopyRecord(r.InstancePattern());
        if (placed == NoHandle) return NoHandle;
        r.SetInstancePattern(placed);
        r.SetUseCount(1);
        break;
    }
    case PatRecord::MultiLoopKind:
        if (r.MultiHead() != NoHandle) {
            const StoreHandle head = CopyRing(r.MultiHead());
            if (head == NoHandle) return NoHandle;
            r.SetMultiHead(head);
        }
        r.SetUseCount(1);
        break;
    default:
        break;
    }
    return Add(r);
}

StoreHandle PatRingStore::CopyRing(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return NoHandle;
    StoreHandle n = Get(h).Next();
    const StoreHandle newHead = CopyRecord(h);
    if (newHead == NoHandle) return NoHandle;
    PatRecord r = Get(newHead);
    r.SetNext(newHead);
    Put(newHead, r);
    StoreHandle last = newHead;
    while (n != h) {
        const StoreHandle following = Get(n).Next();
        const StoreHandle c = CopyRecord(n);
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

void PatRingStore::Clear() {
    if (storeError_ != 0) return;
    used_ = 0;
    storeError_ = Truncate(0);
    freeHead_ = NoHandle;
}

void PatRingStore::DumpRing(StoreHandle h) {
    if (storeError_ != 0) return;
    DebugPrintf("PatRing\n");
    if (h == NoHandle) return;
    StoreHandle c = h;
    do {
        const PatRecord r = Get(c);
        DebugPrintf("c=%ld n=%ld p=%ld\n", static_cast<long>(c), static_cast<long>(r.Next()),
                    static_cast<long>(r.Previous()));
        c = r.Next();
    } while (c != h && storeError_ == 0);
}

int CreatePatRingStore() {
    GlobalPatRingStore = new (std::nothrow) PatRingStore;
    return GlobalPatRingStore ? 1 : 0;
}

void DestroyPatRingStore() {
    delete GlobalPatRingStore;
    GlobalPatRingStore = nullptr;
}
