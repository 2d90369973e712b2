// PatRingStore: reference-counted removal and deep copies.
#include "lib/geometry/PatRingStore.h"

#include <new>

#include "lib/geometry/LOOP_SEG_STORE.h"

PatRingStore* GlobalPatRingStore = nullptr;

void PatRingStore::FreeRecord(StoreHandle h, PatRecord r) {
    r.SetKind(PatRecord::FreedKind);
    PushFree(h, r);
}

void PatRingStore::Remove(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return;
    PatRecord r = Get(h);
    switch (r.Kind()) {
    case PatRecord::LinkKind: {
        Remove(r.Data());
        Unlink(h, r);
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
    FreeRingWith(h, [this](StoreHandle n) { Remove(n); });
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
    return CopyRingWith(h, [this](StoreHandle n) { return CopyRecord(n); });
}

void PatRingStore::Clear() {
    if (storeError_ != 0) return;
    DropAll();
}

void PatRingStore::DumpRing(StoreHandle h) { DumpRingAs("PatRing", h); }

int CreatePatRingStore() {
    GlobalPatRingStore = new (std::nothrow) PatRingStore;
    return GlobalPatRingStore ? 1 : 0;
}

void DestroyPatRingStore() {
    delete GlobalPatRingStore;
    GlobalPatRingStore = nullptr;
}
