// The paged item store of the import geometry: VirStore keeps items of one
// size in pages of 8156 bytes, RandomList adds a cursor and the order index
// (pages of 2039 slot numbers, so an item can be overwritten in place and
// the pages never move), ImpGlist is the list the geometry lists use, with
// its page limit: beyond it a store fails (0) rather than growing without
// bound. The first pages of both are small, each twice the last, up to the
// full page: a drawing's many short lists (a block of one line) cost a few
// hundred bytes each, not whole pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace floatgeom {

// Where item i (0-based) of pages that start at 16 items and double up to
// `full` items lies.
class GrowingPages {
public:
    static constexpr int kFirst = 16;
    explicit GrowingPages(int full);
    int Full() const { return full_; }
    // Items the page holds.
    int Size(int page) const { return page < growing_ ? kFirst << page : full_; }
    void Locate(int i, int& page, int& offset) const;

private:
    int full_;
    int growing_ = 0;  // pages smaller than full
    int inGrowing_ = 0;  // the items they hold together
};

class VirStore {
public:
    static constexpr int kPageBytes = 8156;

    explicit VirStore(int itemSize);
    int ItemSize() const { return itemSize_; }
    int ItemsPerPage() const { return perPage_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Bytes the pages take.
    std::size_t HeldBytes() const { return static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(itemSize_); }
    // Slot numbers are 0-based; a new slot is taken at the end.
    char* Slot(int slot) const;
    // -1 when the items would pass `pageLimit` full pages (0: no limit).
    int NewSlot(int pageLimit);
    void Clear();

private:
    int itemSize_;
    int perPage_;
    GrowingPages layout_;
    int used_ = 0;
    int capacity_ = 0;  // items the pages hold
    std::vector<std::unique_ptr<char[]>> pages_;
};

class RandomList {
public:
    static constexpr int kIndexEntries = 2039;
    // Error codes: 3 an end of the list was read (cleared after the read),
    // 6 the store is full (kept until Clear).
    static constexpr int kEndOfList = 3;
    static constexpr int kStoreFull = 6;

    RandomList(int itemSize, int pageLimit, bool indexed);
    virtual ~RandomList() = default;
    RandomList(const RandomList&) = delete;
    RandomList& operator=(const RandomList&) = delete;

    int Append(const void* item);
    int Update(const void* item);
    int Count() const { return count_; }
    int Position() const { return position_; }
    void Rewind() { position_ = 0; }
    void SetPosition(int n) { position_ = n < 0 ? 0 : (n > count_ ? count_ : n); }
    int ReadCurrent(void* buffer);
    int ReadNext(void* buffer);
    int ReadPrevious(void* buffer);
    // Item n (1-based) without moving the cursor; null outside the list.
    const void* At(int n) const;
    void* At(int n);
    // Overwrites the item after the cursor, or appends at the end; the
    // cursor then stands on it.
    int WriteAfter(const void* item);
    void Clear();
    int Error() const { return error_; }
    int ItemSize() const { return store_.ItemSize(); }
    int ItemsPerPage() const { return store_.ItemsPerPage(); }
    int IndexPages() const { return static_cast<int>(index_.size()); }
    // Bytes the items and the index take.
    std::size_t HeldBytes() const { return store_.HeldBytes() + static_cast<std::size_t>(indexCapacity_) * sizeof(int32_t); }

private:
    int SlotOf(int n) const;
    void EndRead();

    VirStore store_;
    int pageLimit_;
    bool indexed_;
    int count_ = 0;
    int position_ = 0;
    int error_ = 0;
    GrowingPages indexLayout_{kIndexEntries};
    int indexCapacity_ = 0;
    std::vector<std::unique_ptr<int32_t[]>> index_;
};

class ImpGlist : public RandomList {
public:
    static constexpr int kLimit = 8000;
    explicit ImpGlist(int itemSize) : RandomList(itemSize, kLimit, true) {}
};

// A typed view for trivially copyable records.
template <class R>
class TypedGlist : public ImpGlist {
public:
    TypedGlist() : ImpGlist(static_cast<int>(sizeof(R))) {}
    int Append(const R& r) { return ImpGlist::Append(&r); }
    int WriteAfter(const R& r) { return ImpGlist::WriteAfter(&r); }
    int ReadNext(R& r) { return ImpGlist::ReadNext(&r); }
    const R* At(int n) const { return static_cast<const R*>(ImpGlist::At(n)); }
    R* At(int n) { return static_cast<R*>(ImpGlist::At(n)); }
};

}  // namespace floatgeom
