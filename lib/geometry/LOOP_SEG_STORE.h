// LOOP_SEG_STORE: the process-wide store of loop segment records (LoopSeg)
// on a BlockStore. Freed records go onto a free list and are reused, most
// recently freed first; the records of one loop form a ring (SegRing)
// linked through next and prev. Once an error is recorded the store stays
// inert: reads give a default record, additions give NoHandle.
#pragma once

#include <cstdint>

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/LoopSeg.h"

class LOOP_SEG_STORE : public BlockStore {
public:
    LOOP_SEG_STORE();
    ~LOOP_SEG_STORE() = default;

    LoopSeg Get(StoreHandle h);
    void Put(StoreHandle h, const LoopSeg& record);
    // The new record's handle; NoHandle (never the valid handle 0) when the
    // store is inert or the record could not be allocated.
    StoreHandle Add(const LoopSeg& record);
    // Unlinks record h from its ring and puts it on the free list.
    void Free(StoreHandle h);
    void FreeRing(StoreHandle h);
    // A copy of the ring holding h with new handles; NoHandle on failure.
    StoreHandle CopyRing(StoreHandle h);
    void Clear();
    std::uint32_t Used() const { return used_; }
    int Error() const { return storeError_; }
    void DumpRing(StoreHandle h);
    void Dump();

private:
    std::uint32_t recSize_;
    std::uint32_t used_ = 0;
    int storeError_ = 0;
    StoreHandle freeHead_ = NoHandle;
};

extern LOOP_SEG_STORE* GlobalLoopSegStore;
// 1 when the store exists afterwards.
int CreateLoopSegStore();
void DestroyLoopSegStore();
