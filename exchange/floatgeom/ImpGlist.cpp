/*
 * Stores items of one size in pages and hands them out through a cursor and 1-based item numbers.
 * An append takes a slot from the store, records it in the order index if there is one, then
 * copies the bytes in; reads go back through the index to the slot. Both sets of pages share one
 * layout rule, which turns a running number into a page and an offset.
 */
#include "exchange/floatgeom/ImpGlist.h"

#include <bit>
#include <cstring>

namespace floatgeom {

// With full = 2039 the doubling pages hold 16 to 1024 items, 7 pages and 2032 items in all; each
// later page holds 2039. A full size of 16 or less leaves no doubling pages.
GrowingPages::GrowingPages(int full) : full_(full < 1 ? 1 : full) {
    while ((kFirst << growing_) < full_) {
        inGrowing_ += kFirst << growing_;
        ++growing_;
    }
}

void GrowingPages::Locate(int i, int& page, int& offset) const {
    if (i >= inGrowing_) {
        const int j = i - inGrowing_;
        page = growing_ + j / full_;
        offset = j % full_;
        return;
    }
    // Growing page k starts at kFirst * (2^k - 1).
    const unsigned j = static_cast<unsigned>(i + kFirst);
    // Item 50 gives j = 66, whose width is 7 bits, so page 2; the offset is 66 - 64 = 2, as page 2
    // starts at item 48.
    page = std::bit_width(j) - 1 - std::bit_width(static_cast<unsigned>(kFirst)) + 1;
    offset = static_cast<int>(j - (static_cast<unsigned>(kFirst) << page));
}

// The clamp keeps at least one item on a page, so the layout never divides by zero. The members
// initialise in declaration order, each from the one before.
VirStore::VirStore(int itemSize)
    : itemSize_(itemSize < 1 ? 1 : (itemSize > kPageBytes ? kPageBytes : itemSize)),
      perPage_(kPageBytes / itemSize_),
      layout_(perPage_) {}

char* VirStore::Slot(int slot) const {
    int page = 0, offset = 0;
    layout_.Locate(slot, page, offset);
    return pages_[static_cast<size_t>(page)].get() + static_cast<size_t>(offset) * itemSize_;
}

int VirStore::NewSlot(int pageLimit) {
    // The limit counts items, not pages held, so the small first pages don't lower it: 16-byte
    // items fit 509 to a page, and 8000 pages allow 4,072,000.
    if (pageLimit > 0 && static_cast<long long>(used_) >= static_cast<long long>(pageLimit) * perPage_) return -1;
    if (used_ == capacity_) {
        const int size = layout_.Size(PageCount());
        // Only the vector of pointers may move here; item addresses hold until Clear.
        pages_.push_back(std::make_unique<char[]>(static_cast<size_t>(size) * itemSize_));
        capacity_ += size;
    }
    return used_++;
}

void VirStore::Clear() {
    pages_.clear();
    used_ = 0;
    capacity_ = 0;
}

RandomList::RandomList(int itemSize, int pageLimit, bool indexed)
    : store_(itemSize), pageLimit_(pageLimit), indexed_(indexed) {}

int RandomList::SlotOf(int n) const {
    if (!indexed_) return n - 1;
    int page = 0, offset = 0;
    indexLayout_.Locate(n - 1, page, offset);
    return index_[static_cast<size_t>(page)][offset];
}

const void* RandomList::At(int n) const {
    if (n < 1 || n > count_) return nullptr;
    return store_.Slot(SlotOf(n));
}

void* RandomList::At(int n) {
    if (n < 1 || n > count_) return nullptr;
    return store_.Slot(SlotOf(n));
}

int RandomList::Append(const void* item) {
    if (error_ == kStoreFull) return 0;
    const int slot = store_.NewSlot(pageLimit_);
    if (slot < 0) {
        error_ = kStoreFull;
        return 0;
    }
    if (indexed_) {
        if (count_ == indexCapacity_) {
            const int size = indexLayout_.Size(static_cast<int>(index_.size()));
            index_.push_back(std::make_unique<int32_t[]>(static_cast<size_t>(size)));
            indexCapacity_ += size;
        }
        int page = 0, offset = 0;
        indexLayout_.Locate(count_, page, offset);
        index_[static_cast<size_t>(page)][offset] = slot;
    }
    std::memcpy(store_.Slot(slot), item, static_cast<size_t>(store_.ItemSize()));
    ++count_;
    position_ = count_;
    return 1;
}

int RandomList::Update(const void* item) {
    void* p = At(position_);
    if (!p) return 0;
    std::memcpy(p, item, static_cast<size_t>(store_.ItemSize()));
    return 1;
}

// Overwriting needs no new slot, so it still works on a full store.
int RandomList::WriteAfter(const void* item) {
    if (position_ < count_) {
        ++position_;
        return Update(item);
    }
    return Append(item);
}

void RandomList::EndRead() {
    // An end of the list is only the answer to this read.
    if (error_ != kStoreFull) error_ = 0;
}

int RandomList::ReadCurrent(void* buffer) {
    const void* p = At(position_);
    if (!p) {
        EndRead();
        return 0;
    }
    std::memcpy(buffer, p, static_cast<size_t>(store_.ItemSize()));
    return 1;
}

// At the end the cursor stays on the last item and the buffer is untouched, so a following
// WriteAfter appends.
int RandomList::ReadNext(void* buffer) {
    if (position_ >= count_) {
        EndRead();
        return 0;
    }
    ++position_;
    return ReadCurrent(buffer);
}

int RandomList::ReadPrevious(void* buffer) {
    if (position_ <= 1) {
        EndRead();
        return 0;
    }
    --position_;
    return ReadCurrent(buffer);
}

void RandomList::Clear() {
    store_.Clear();
    index_.clear();
    indexCapacity_ = 0;
    count_ = 0;
    position_ = 0;
    error_ = 0;
}

}  // namespace floatgeom
