#include "exchange/floatgeom/ImpGlist.h"

#include <cstring>

namespace floatgeom {

VirStore::VirStore(int itemSize)
    : itemSize_(itemSize < 1 ? 1 : (itemSize > kPageBytes ? kPageBytes : itemSize)),
      perPage_(kPageBytes / itemSize_) {}

char* VirStore::Slot(int slot) const {
    return pages_[static_cast<size_t>(slot / perPage_)].get() + static_cast<size_t>(slot % perPage_) * itemSize_;
}

int VirStore::NewSlot(int pageLimit) {
    if (used_ == PageCount() * perPage_) {
        if (pageLimit > 0 && PageCount() >= pageLimit) return -1;
        pages_.push_back(std::make_unique<char[]>(kPageBytes));
    }
    return used_++;
}

void VirStore::Clear() {
    pages_.clear();
    used_ = 0;
}

RandomList::RandomList(int itemSize, int pageLimit, bool indexed)
    : store_(itemSize), pageLimit_(pageLimit), indexed_(indexed) {}

int RandomList::SlotOf(int n) const {
    if (!indexed_) return n - 1;
    const int i = n - 1;
    return index_[static_cast<size_t>(i / kIndexEntries)][i % kIndexEntries];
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
        if (count_ % kIndexEntries == 0) index_.push_back(std::make_unique<int32_t[]>(kIndexEntries));
        index_.back()[count_ % kIndexEntries] = slot;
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
    count_ = 0;
    position_ = 0;
    error_ = 0;
}

}  // namespace floatgeom
