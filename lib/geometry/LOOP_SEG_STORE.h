// LOOP_SEG_STORE: the process-wide store of loop segment records (LoopSeg)
// on a BlockStore. Freed records go onto a free list and are reused, most
// recently freed first; the records of one loop form a ring (SegRing)
// linked through next and prev. Once an error is recorded the store stays
// inert: reads give a default record, additions give NoHandle.
#pragma once

#include <cstdint>

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/LoopSeg.h"
#include "lib/geometry/detail/TypedBlockStore.h"

class LOOP_SEG_STORE : public geometry_detail::TypedBlockStore<LoopSeg> {
public:
    LOOP_SEG_STORE() = default;
    ~LOOP_SEG_STORE() = default;

    // LoopSeg Get(StoreHandle), Put(StoreHandle, const LoopSeg&) and
    // StoreHandle Add(const LoopSeg&): the new record's handle, NoHandle
    // (never the valid handle 0) when the store is inert or the record could
    // not be allocated.
    using TypedBlockStore::Get;
    using TypedBlockStore::Put;
    using TypedBlockStore::Add;
    // Unlinks record h from its ring and puts it on the free list.
    void Free(StoreHandle h);
    void FreeRing(StoreHandle h);
    // A copy of the ring holding h with new handles; NoHandle on failure.
    StoreHandle CopyRing(StoreHandle h);
    void Clear();
    // std::uint32_t Used() const, int Error() const.
    using TypedBlockStore::Used;
    using TypedBlockStore::Error;
    void DumpRing(StoreHandle h);
    void Dump();
};

extern LOOP_SEG_STORE* GlobalLoopSegStore;
// 1 when the store exists afterwards.
int CreateLoopSegStore();
void DestroyLoopSegStore();
