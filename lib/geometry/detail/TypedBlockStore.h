// TypedBlockStore: a BlockStore of one record type with what the loop
// segment store and the pattern store share: typed reads and writes, the
// free list, ring unlinking, ring walks and the ring dump. A record type
// links through Next/Previous; on a freed record Next is the free-list link.
// Once an error is recorded the store stays inert: reads give a default
// record, writes do nothing, additions give NoHandle.
#pragma once

#include <cstdint>

#include "lib/geometry/BlockStore.h"
#include "lib/geometry/DebugFile.h"

namespace geometry_detail {

template <class Record>
class TypedBlockStore : public BlockStore {
public:
    Record Get(StoreHandle h) {
        Record r;
        // NoHandle would address record 0: it stands for "none" and reads as
        // the default record.
        if (storeError_ != 0 || h == NoHandle) return r;
        storeError_ = Read(h, &r);
        return r;
    }

    void Put(StoreHandle h, const Record& record) {
        if (storeError_ != 0 || h == NoHandle) return;
        storeError_ = Write(h, &record);
    }

    // The most recently freed record is reused first; NoHandle (never the
    // valid handle 0) when the store is inert or the record could not be
    // allocated.
    StoreHandle Add(const Record& record) {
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

    std::uint32_t Used() const { return used_; }
    int Error() const { return storeError_; }

protected:
    TypedBlockStore() : BlockStore(sizeof(Record)) { storeError_ = BlockStore::Error(); }
    ~TypedBlockStore() = default;

    // Closes the ring over record h, whose links r holds; a ring of one is
    // left as it is.
    void Unlink(StoreHandle h, const Record& r) {
        const StoreHandle p = r.Previous();
        const StoreHandle n = r.Next();
        if (p != n) {
            Record prev = Get(p);
            prev.SetNext(n);
            Put(p, prev);
            Record next = Get(n);
            next.SetPrevious(p);
            Put(n, next);
        } else if (p != h) {
            Record other = Get(p);
            other.SetNext(p);
            other.SetPrevious(p);
            Put(p, other);
        }
    }

    // Stores r (already marked as freed) at h as the new head of the free list.
    void PushFree(StoreHandle h, Record r) {
        r.SetNext(freeHead_);
        Put(h, r);
        freeHead_ = h;
        if (storeError_ == 0) --used_;
    }

    // Hands every record of the ring holding h to freeOne, h last. The
    // successor is read before a record goes, as freeing rewrites its links.
    template <class FreeOne>
    void FreeRingWith(StoreHandle h, FreeOne freeOne) {
        if (storeError_ != 0 || h == NoHandle) return;
        StoreHandle n = Get(h).Next();
        while (n != h && storeError_ == 0) {
            const StoreHandle following = Get(n).Next();
            freeOne(n);
            n = following;
        }
        freeOne(h);
    }

    // A new ring of the copies that copyOne makes of each record of the ring
    // holding h, in ring order; NoHandle when a copy fails.
    template <class CopyOne>
    StoreHandle CopyRingWith(StoreHandle h, CopyOne copyOne) {
        if (storeError_ != 0 || h == NoHandle) return NoHandle;
        StoreHandle n = Get(h).Next();
        const StoreHandle newHead = copyOne(h);
        if (newHead == NoHandle) return NoHandle;
        Record r = Get(newHead);
        r.SetNext(newHead);
        Put(newHead, r);
        StoreHandle last = newHead;
        while (n != h) {
            const StoreHandle following = Get(n).Next();
            const StoreHandle c = copyOne(n);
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

    // Drops every record and the free list.
    void DropAll() {
        used_ = 0;
        storeError_ = Truncate(0);
        freeHead_ = NoHandle;
    }

    // The title line, then one line of links per record of the ring holding h.
    void DumpRingAs(const char* title, StoreHandle h) {
        if (storeError_ != 0) return;
        DebugPrintf("%s\n", title);
        if (h == NoHandle) return;
        StoreHandle c = h;
        do {
            const Record r = Get(c);
            DebugPrintf("c=%ld n=%ld p=%ld\n", static_cast<long>(c), static_cast<long>(r.Next()),
                        static_cast<long>(r.Previous()));
            c = r.Next();
        } while (c != h && storeError_ == 0);
    }

    std::uint32_t used_ = 0;
    int storeError_ = 0;
    StoreHandle freeHead_ = NoHandle;
};

}  // namespace geometry_detail
