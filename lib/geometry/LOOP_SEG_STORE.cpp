// LOOP_SEG_STORE: freeing segments, ring copies and the store dump.
#include "lib/geometry/LOOP_SEG_STORE.h"

#include <new>

#include "lib/geometry/DebugFile.h"

// Ring operations are built from single-record ones: the ring walks get a lambda that frees or
// copies one record. CreateLoopSegStore must have succeeded before a loop uses GlobalLoopSegStore,
// and DestroyLoopSegStore sets the pointer back to null.
LOOP_SEG_STORE* GlobalLoopSegStore = nullptr;

void LOOP_SEG_STORE::Free(StoreHandle h) {
    if (storeError_ != 0 || h == NoHandle) return;
    LoopSeg r = Get(h);
    Unlink(h, r);
    // Type 0 marks the record as freed, so Dump shows it as type=0.
    r.SetType(0);
    PushFree(h, r);
}

void LOOP_SEG_STORE::FreeRing(StoreHandle h) {
    FreeRingWith(h, [this](StoreHandle n) { Free(n); });
}

StoreHandle LOOP_SEG_STORE::CopyRing(StoreHandle h) {
    return CopyRingWith(h, [this](StoreHandle n) { return Add(Get(n)); });
}

void LOOP_SEG_STORE::Clear() {
    // Unlike the pattern store, a store with nothing in use keeps its records.
    if (storeError_ != 0 || used_ == 0) return;
    DropAll();
}

void LOOP_SEG_STORE::DumpRing(StoreHandle h) { DumpRingAs("SegRing", h); }

void LOOP_SEG_STORE::Dump() {
    storeError_ = 0;
    std::uint32_t size = 0;
    Size(&size);
    DebugPrintf("****LOOP_SEG_STORE___BEGIN****\n");
    DebugPrintf("Size=%lu\n", static_cast<unsigned long>(size));
    // Steps through the whole store by record offset, not along the rings, so freed records are
    // listed too. The offset doubles as the record's handle.
    for (std::uint32_t off = 0; off < size; off += RecordSize()) {
        LoopSeg r;
        storeError_ = Read(static_cast<StoreHandle>(off), &r);
        DebugPrintf("type=%d cH=%ld nH=%ld pH=%ld px=%lf py=%lf bulge=%lf\n", r.Type(), static_cast<long>(off),
                    static_cast<long>(r.Next()), static_cast<long>(r.Previous()), r.Point().x(), r.Point().y(),
                    r.Bulge());
    }
    DebugPrintf("****LOOP_SEG_STORE___END****\n");
}

int CreateLoopSegStore() {
    // With nothrow a failed allocation leaves the pointer null and the result is 0.
    GlobalLoopSegStore = new (std::nothrow) LOOP_SEG_STORE;
    return GlobalLoopSegStore ? 1 : 0;
}

void DestroyLoopSegStore() {
    delete GlobalLoopSegStore;
    GlobalLoopSegStore = nullptr;
}
