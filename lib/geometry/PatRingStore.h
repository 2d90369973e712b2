// PatRingStore: the process-wide store of pattern records (PatRecord) on a
// BlockStore: stored loops, instances and multi-loops, and the link records
// of the rings (PatRing) that chain them. Removing a link drops one
// reference to its pattern record; a pattern record whose last reference
// goes is freed with what it owns (its SegRing, its placed pattern, its
// nested ring). Once an error is recorded the store stays inert.
#pragma once

#include <cstdint>

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/PatRecord.h"
#include "lib/geometry/detail/TypedBlockStore.h"

class PatRingStore : public geometry_detail::TypedBlockStore<PatRecord> {
public:
    PatRingStore() = default;
    ~PatRingStore() = default;

    // PatRecord Get(StoreHandle), Put(StoreHandle, const PatRecord&) and
    // StoreHandle Add(const PatRecord&): NoHandle when the store is inert or
    // the record could not be allocated.
    using TypedBlockStore::Get;
    using TypedBlockStore::Put;
    using TypedBlockStore::Add;
    void Remove(StoreHandle h);
    void FreeRing(StoreHandle h);
    // Deep copies; NoHandle on failure. A copied pattern record starts with
    // the single reference of the copy that holds it, so a copied ring
    // frees completely however its source was shared.
    StoreHandle CopyRing(StoreHandle h);
    StoreHandle CopyRecord(StoreHandle h);
    void Clear();
    // std::uint32_t Used() const, int Error() const.
    using TypedBlockStore::Used;
    using TypedBlockStore::Error;
    void DumpRing(StoreHandle h);

private:
    void FreeRecord(StoreHandle h, PatRecord r);
};

extern PatRingStore* GlobalPatRingStore;
int CreatePatRingStore();
void DestroyPatRingStore();
