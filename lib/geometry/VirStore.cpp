// VirStore: data pages, read codes, deletes and the paged order index.
#include "lib/geometry/VirStore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/Assert.h"

namespace {

// Stores fixed-size items in physical order of arrival and, in indexed mode, maps logical
// positions to those physical numbers through a list of partly filled index pages. An insert
// appends the bytes to the last data page and then enters the new number in the index; a read
// resolves its code to a logical position, maps it and copies the slot. A delete fills the hole
// with the physically last item and corrects the index to match. Most calls share position_, the
// current item, and error_, which a successful read does not clear.
const char* const kErrorTexts[] = {
    "VirStore Err. : NO ERROR.",
    "VirStore Err. : Allocation fail.",
    "VirStore Err. : Memory Lock fail.",
    "VirStore Err. : Index out of range.",
    "VirStore Err. : Write limitation reached.",
    "VirStore Err. : Set link fail.",
    "VirStore Err. : Expanded memory initialization fail.",
    "VirStore Err. : Attempt to read deleted item.",
    "VirStore Err. : Invalid read code.",
    "VirStore Err. : End of list encountered.",
    "VirStore Err. : List is empty.",
    "VirStore Err. : Delete a deleted node.",
    "VirStore Err. : No match found.",
};
const char kUnknownError[] = "VirStore Err. : Unknown error code.";

// Two neighbouring index pages are merged once they fit in half a page
// together, which keeps the page count below 2 n / 1019 + 1 however the
// entries came and went.
constexpr std::uint32_t kMergeLimit = VirStore::IndexEntriesPerPage / 2;

}  // namespace

// Changes the error of this copy only; 2 is the value of VirStore::MemoryLockFail.
int VirStoreState::CheckIndex() {
    error = hasFirstIndexPage ? 0 : 2;
    return error;
}

// Items do not span pages: at 100 bytes each a page takes 8156 / 100 = 81 items and leaves 56
// bytes unused. The zero test guards the division, which runs before the assertion in the body. An
// index page that cannot be had here is tried for again by the next insert.
VirStore::VirStore(unsigned itemSize, unsigned /*limit*/, int indexed)
    : itemSize_(itemSize), itemsPerPage_(itemSize ? PageBytes / itemSize : 0), indexed_(indexed == 1 ? 1 : 0) {
    PLAT_ASSERT(itemSize >= 1 && itemSize <= PageBytes);
    if (indexed_ && !EnsureIndexReady()) error_ = AllocationFail;
}

VirStore::~VirStore() { Clear(); }

const char* VirStore::ErrorText(int code) {
    // NoMatch is the last code and the last text, so a new code needs its text at the same index
    // and this bound moved.
    if (code < 0 || code > NoMatch) return kUnknownError;
    return kErrorTexts[code];
}

const char* VirStore::ErrorText() const { return ErrorText(error_); }

void VirStore::ResetError() {
    if (error_ != ExpandedMemoryFail) error_ = NoError;
}

int VirStore::CheckIndex() {
    // Overwrites whatever error was pending. A store without an index reports MemoryLockFail, and
    // so does an indexed one after Clear until the next insert builds the first page again.
    error_ = indexReady_ ? NoError : MemoryLockFail;
    return error_;
}

VirStoreState VirStore::State() const {
    VirStoreState s;
    s.noCurrent = noCurrent_;
    s.lastIndexPage = lastIndexPage_;
    s.orderChanged = orderChanged_;
    s.itemSize = itemSize_;
    s.itemsPerPage = itemsPerPage_;
    s.position = position_;
    s.count = count_;
    s.lastDataPage = lastDataPage_;
    s.error = error_;
    s.indexed = indexed_;
    s.lastPageUsed = lastPageUsed_;
    s.hasFirstIndexPage = indexReady_;
    return s;
}

// ---------------------------------------------------------------- inserts

int VirStore::Insert(const void* item, unsigned place) {
    // The two named places are tested before the comparison with the count,
    // so a store of exactly 65535 items still inserts at the front.
    if (place == 0 || place == PlaceFront) return InsertItem(item, Where::Front, 0);
    // With 5 items, place 5 appends and place 3 puts the item before the one now at logical
    // position 3.
    if (place == PlaceEnd || place == static_cast<unsigned>(count_)) return InsertItem(item, Where::End, 0);
    return InsertItem(item, Where::At, place);
}

int VirStore::InsertAtPosition(const void* item, unsigned position) {
    if (position == 0) return InsertItem(item, Where::Front, 0);
    if (position == static_cast<unsigned>(count_)) return InsertItem(item, Where::End, 0);
    return InsertItem(item, Where::At, position);
}

// Appends the bytes physically in every case; where and q only steer the order index, so a store
// without one ignores them and adds at the end. A null item changes nothing but a pending
// EndOfList.
int VirStore::InsertItem(const void* item, Where where, unsigned q) {
    if (error_ == EndOfList) error_ = NoError;
    if (!item) return error_;
    if (indexed_ && where == Where::At && q > static_cast<unsigned>(count_)) {
        error_ = IndexOutOfRange;
        return error_;
    }
    // Everything that can fail is got before anything changes, so a failed
    // insert leaves the store as it was.
    if (indexed_ && (!EnsureIndexReady() || !ReserveIndexSpace())) {
        error_ = AllocationFail;
        return error_;
    }
    // A negative value means no data page exists yet; otherwise the last page is full.
    if (lastPageUsed_ < 0 || static_cast<std::uint32_t>(lastPageUsed_) >= itemsPerPage_) {
        std::unique_ptr<std::uint8_t[]> page(new (std::nothrow) std::uint8_t[PageBytes]);
        if (!page) {
            error_ = AllocationFail;
            return error_;
        }
        try {
            dataPages_.push_back(std::move(page));
        } catch (const std::bad_alloc&) {
            error_ = AllocationFail;
            return error_;
        }
        // Advanced only after the push has succeeded, so lastDataPage_ keeps naming the last
        // element of dataPages_.
        ++lastDataPage_;
        lastPageUsed_ = 0;
    }
    std::memcpy(dataPages_[lastDataPage_].get() + static_cast<std::size_t>(lastPageUsed_) * itemSize_, item,
                itemSize_);
    ++lastPageUsed_;
    ++count_;
    // The position goes to the last logical item wherever the new one was placed: after a front
    // insert into 3 items it is 3.
    position_ = count_ - 1;
    if (error_ == ListEmpty) error_ = NoError;
    if (!indexed_) return error_;

    const std::uint32_t physical = static_cast<std::uint32_t>(count_ - 1);
    switch (where) {
    case Where::End:
        // An append keeps logical and physical numbers equal, so orderChanged_ stays as it is. The
        // entry is still made, because a later insert in the middle needs a complete index.
        IndexInsertEntry(physical, physical);
        break;
    case Where::Front:
        IndexInsertEntry(0, physical);
        orderChanged_ = 1;
        break;
    case Where::At:
        IndexInsertEntry(q, physical);
        orderChanged_ = 1;
        break;
    }
    error_ = NoError;
    return error_;
}

// ------------------------------------------------------------------ reads

int VirStore::Resolve(unsigned code, std::int32_t& pos) const {
    // Works on the caller's copy of the position, so a refused code leaves the store's own
    // untouched. The store must not be empty. A negative position stands before the first item and
    // also after the last: with 3 items, CodeNext from -4 gives 0, then 1, 2 and EndOfList, while
    // CodePrevious from -4 gives 2.
    switch (code) {
    case CodeCurrent:
        if (pos < 0) return EndOfList;
        if (pos >= count_) return IndexOutOfRange;
        return NoError;
    case CodeNext:
        if (pos < 0) {
            pos = 0;
            return NoError;
        }
        if (pos == count_ - 1) return EndOfList;
        if (pos >= count_) return IndexOutOfRange;
        ++pos;
        return NoError;
    case CodePrevious:
        if (pos == 0) return InvalidReadCode;
        if (pos < 0) {
            pos = count_ - 1;
            return NoError;
        }
        if (pos >= count_) return IndexOutOfRange;
        --pos;
        return NoError;
    default:
        // Absolute positions beyond the store are refused instead of read.
        if (code >= static_cast<unsigned>(count_)) return IndexOutOfRange;
        pos = static_cast<std::int32_t>(code);
        return NoError;
    }
}

std::uint32_t VirStore::MapPosition(std::int32_t logical) const {
    PLAT_ASSERT(logical >= 0 && logical < count_);
    // Until the order first departs from the order of arrival, both numbers are equal and the
    // index search is skipped.
    if (!indexed_ || !orderChanged_) return static_cast<std::uint32_t>(logical);
    std::uint32_t slot = 0;
    const std::size_t page = FindIndexPage(static_cast<std::uint32_t>(logical), slot);
    return indexPages_[page]->entries[slot];
}

std::uint8_t* VirStore::SlotOf(std::int32_t logical) {
    const std::uint32_t physical = MapPosition(logical);
    // With 81 items of 100 bytes to a page, physical item 200 lies in page 2 at slot 38, byte
    // 3800.
    return dataPages_[physical / itemsPerPage_].get() + static_cast<std::size_t>(physical % itemsPerPage_) * itemSize_;
}

int VirStore::Read(void* buffer, unsigned code) {
    if (count_ == 0) {
        error_ = ListEmpty;
        return error_;
    }
    if (!buffer) return error_;
    std::int32_t pos = position_;
    if (int r = Resolve(code, pos)) {
        error_ = r;
        return error_;
    }
    position_ = pos;
    std::memcpy(buffer, SlotOf(pos), itemSize_);
    // A success returns error_ as it stood, so an earlier code still comes back here until
    // something resets it.
    return error_;
}

int VirStore::ReadAtPosition(void* buffer, unsigned position) {
    if (count_ == 0) {
        error_ = ListEmpty;
        return error_;
    }
    if (!buffer) return error_;
    if (position >= static_cast<unsigned>(count_)) {
        error_ = IndexOutOfRange;
        return error_;
    }
    position_ = static_cast<std::int32_t>(position);
    std::memcpy(buffer, SlotOf(position_), itemSize_);
    return error_;
}

// The pointer leads into the data page itself. Inserts do not move pages, but a delete can put
// another item in the slot or free the page. Failure gives null and leaves error_ alone.
void* VirStore::Locate(unsigned code) {
    if (count_ == 0) return nullptr;
    std::int32_t pos = position_;
    if (Resolve(code, pos) != NoError) return nullptr;
    position_ = pos;
    return SlotOf(pos);
}

void* VirStore::LocateAtPosition(unsigned position) {
    if (position >= static_cast<unsigned>(count_)) return nullptr;
    position_ = static_cast<std::int32_t>(position);
    return SlotOf(position_);
}

int VirStore::Update(const void* item) {
    if (!item) return error_;
    if (!HasCurrent()) {
        error_ = EndOfList;
        return error_;
    }
    std::memcpy(SlotOf(position_), item, itemSize_);
    return error_;
}

// ---------------------------------------------------------------- deletes

int VirStore::DeleteCurrent() {
    if (count_ == 0) {
        error_ = ListEmpty;
        return error_;
    }
    if (!HasCurrent()) return error_;
    // Clear also releases the pages and the index, and below this line at least one item is left
    // after the delete.
    if (count_ == 1) {
        Clear();
        return error_;
    }
    const std::int32_t q = position_;
    const std::uint32_t slot = MapPosition(q);
    const std::uint32_t last = static_cast<std::uint32_t>(count_ - 1);
    // With items A B C D E, deleting B copies E into slot 1. Without an index the list then reads
    // A E C D; with one, the entries 0 1 2 3 4 become 0 2 3 4 and then 0 2 3 1, so it reads A C D
    // E.
    if (slot != last) {
        std::uint8_t* to = dataPages_[slot / itemsPerPage_].get() + static_cast<std::size_t>(slot % itemsPerPage_) * itemSize_;
        const std::uint8_t* from =
            dataPages_[last / itemsPerPage_].get() + static_cast<std::size_t>(last % itemsPerPage_) * itemSize_;
        std::memcpy(to, from, itemSize_);
    }
    if (indexed_) {
        const std::uint32_t removed = IndexRemoveEntry(static_cast<std::uint32_t>(q));
        PLAT_ASSERT(removed == slot);
        // The entry that named the physically last item now names its new slot.
        if (slot != last) IndexRelabel(last, slot);
        // Must follow IndexRelabel, which still looks up the page of the old last number.
        pageOfItem_.pop_back();
        orderChanged_ = 1;
        error_ = NoError;
    }
    --count_;
    --lastPageUsed_;
    if (lastPageUsed_ == 0) {
        dataPages_.pop_back();
        --lastDataPage_;
        // Items remain, so the page before the freed one exists and is full; the next insert will
        // allocate again.
        lastPageUsed_ = static_cast<std::int32_t>(itemsPerPage_);
    }
    // Steps back by one so that CodeNext reads the item now at position q; from noCurrent_ it goes
    // to 0.
    position_ = q == 0 ? noCurrent_ : q - 1;
    return error_;
}

int VirStore::Delete(unsigned number) {
    if (count_ == 0) {
        error_ = ListEmpty;
        return error_;
    }
    if (number < 1 || number > static_cast<unsigned>(count_)) {
        error_ = IndexOutOfRange;
        return error_;
    }
    position_ = static_cast<std::int32_t>(number) - 1;
    return DeleteCurrent();
}

int VirStore::SetPosition(int number) {
    // Takes any number without a check; reads, Update and DeleteCurrent test the position when
    // they use it. 0 stands before the first item.
    position_ = number - 1;
    if (error_ == EndOfList) error_ = NoError;
    return 1;
}

int VirStore::Rewind() {
    position_ = noCurrent_;
    if (count_ == 0) Clear();
    if (error_ == EndOfList) error_ = NoError;
    return error_;
}

// The store can be used again afterwards. orderChanged_ is kept, which only means that an indexed
// store goes on mapping through its index.
void VirStore::Clear() {
    dataPages_.clear();
    FreeIndex();
    lastIndexPage_ = -1;
    lastPageUsed_ = -1;
    lastDataPage_ = -1;
    position_ = noCurrent_;
    count_ = 0;
    error_ = NoError;
}

// ------------------------------------------------------------ order index

bool VirStore::EnsureIndexReady() {
    if (indexReady_) return true;
    std::unique_ptr<IndexPage> first(new (std::nothrow) IndexPage);
    if (!first) return false;
    try {
        indexPages_.push_back(std::move(first));
        indexStart_.push_back(0);
    } catch (const std::bad_alloc&) {
        // Both vectors are emptied together, since they must keep the same length.
        indexPages_.clear();
        indexStart_.clear();
        return false;
    }
    lastIndexPage_ = 0;
    indexReady_ = true;
    return true;
}

// An insert splits at most one page, so one spare page and one free place in each vector are
// enough to keep the index changes from failing halfway.
bool VirStore::ReserveIndexSpace() {
    if (!sparePage_) {
        sparePage_.reset(new (std::nothrow) IndexPage);
        if (!sparePage_) return false;
    }
    // Room for one more entry and one more page, grown geometrically (an
    // exact reserve would copy the whole table on every insert).
    auto roomForOne = [](auto& v) {
        if (v.size() == v.capacity()) v.reserve(v.capacity() < 16 ? 16 : 2 * v.capacity());
    };
    try {
        roomForOne(pageOfItem_);
        roomForOne(indexPages_);
        roomForOne(indexStart_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void VirStore::FreeIndex() {
    indexPages_.clear();
    indexStart_.clear();
    pageOfItem_.clear();
    sparePage_.reset();
    indexReady_ = false;
}

std::size_t VirStore::FindIndexPage(std::uint32_t q, std::uint32_t& slot) const {
    PLAT_ASSERT(!indexStart_.empty());
    // Finds the first page that starts beyond q and steps back one. With starts 0, 1019 and 2039,
    // q = 1019 gives page 1, slot 0. This relies on there being no empty page among several.
    auto it = std::upper_bound(indexStart_.begin(), indexStart_.end(), q);
    const std::size_t page = static_cast<std::size_t>(it - indexStart_.begin()) - 1;
    slot = q - indexStart_[page];
    PLAT_ASSERT(slot < indexPages_[page]->used);
    return page;
}

// Each start is the previous start plus the previous page's count, so the starts before page must
// already be right. Pages of 1019, 1020 and 5 entries start at 0, 1019 and 2039.
void VirStore::RenumberFrom(std::size_t page) {
    indexStart_.resize(indexPages_.size());
    for (std::size_t j = page; j < indexPages_.size(); ++j)
        indexStart_[j] = j == 0 ? 0 : indexStart_[j - 1] + indexPages_[j - 1]->used;
    lastIndexPage_ = static_cast<std::int32_t>(indexPages_.size()) - 1;
}

void VirStore::IndexInsertEntry(std::uint32_t q, std::uint32_t physical) {
    const std::uint32_t total = static_cast<std::uint32_t>(pageOfItem_.size());
    PLAT_ASSERT(physical == total && q <= total);
    std::size_t page;
    std::uint32_t slot;
    // The end position belongs to no existing entry, so FindIndexPage cannot be asked for it.
    if (q == total) {
        page = indexPages_.size() - 1;
        slot = indexPages_[page]->used;
    } else {
        page = FindIndexPage(q, slot);
    }
    IndexPage* target = indexPages_[page].get();
    if (target->used == IndexEntriesPerPage) {
        // Split the full page in two halves; the spare page was allocated
        // before the insert began, so this cannot fail.
        PLAT_ASSERT(sparePage_);
        IndexPage* upper = sparePage_.get();
        // A full page of 2039 entries keeps 1019 and hands 1020 to the upper page, so either half
        // has room for the new entry.
        const std::uint32_t half = target->used / 2;
        upper->used = target->used - half;
        std::memcpy(upper->entries, target->entries + half, upper->used * sizeof(std::uint32_t));
        target->used = half;
        for (std::uint32_t k = 0; k < upper->used; ++k) pageOfItem_[upper->entries[k]] = upper;
        indexPages_.insert(indexPages_.begin() + static_cast<std::ptrdiff_t>(page) + 1, std::move(sparePage_));
        // Slot 1500 becomes slot 481 of the upper page; slot 1019 stays below and is added at the
        // end of the lower page.
        if (slot > half) {
            ++page;
            slot -= half;
            target = upper;
        }
    }
    std::memmove(target->entries + slot + 1, target->entries + slot, (target->used - slot) * sizeof(std::uint32_t));
    target->entries[slot] = physical;
    ++target->used;
    // The new physical number equals the old size, so push_back files the page under the right
    // item.
    pageOfItem_.push_back(target);
    RenumberFrom(page == 0 ? 0 : page - 1);
}

// Returns the physical number taken out. Its place in pageOfItem_ is left to the caller, which
// either relabels over it or pops it.
std::uint32_t VirStore::IndexRemoveEntry(std::uint32_t q) {
    std::uint32_t slot = 0;
    std::size_t page = FindIndexPage(q, slot);
    IndexPage* target = indexPages_[page].get();
    const std::uint32_t value = target->entries[slot];
    std::memmove(target->entries + slot, target->entries + slot + 1, (target->used - slot - 1) * sizeof(std::uint32_t));
    --target->used;

    auto erasePage = [this](std::size_t k) {
        std::unique_ptr<IndexPage> gone = std::move(indexPages_[k]);
        indexPages_.erase(indexPages_.begin() + static_cast<std::ptrdiff_t>(k));
        // A page given up here serves the next split without a new allocation.
        if (!sparePage_) sparePage_ = std::move(gone);
    };
    auto mergeInto = [this, &erasePage](std::size_t into) {
        IndexPage* a = indexPages_[into].get();
        IndexPage* b = indexPages_[into + 1].get();
        std::memcpy(a->entries + a->used, b->entries, b->used * sizeof(std::uint32_t));
        for (std::uint32_t k = 0; k < b->used; ++k) pageOfItem_[b->entries[k]] = a;
        a->used += b->used;
        erasePage(into + 1);
    };

    if (target->used == 0 && indexPages_.size() > 1) {
        erasePage(page);
    } else if (page + 1 < indexPages_.size() && target->used + indexPages_[page + 1]->used <= kMergeLimit) {
        // The limit is 1019 entries: pages of 500 and 519 merge, 500 and 520 do not. A merged page
        // is thus at most half full and does not split again at the next insert.
        mergeInto(page);
    } else if (page > 0 && indexPages_[page - 1]->used + target->used <= kMergeLimit) {
        mergeInto(page - 1);
    }
    RenumberFrom(page == 0 ? 0 : page - 1);
    return value;
}

void VirStore::IndexRelabel(std::uint32_t from, std::uint32_t to) {
    // The page table narrows the search to one page of at most 2039 entries. Merges keep the table
    // current, so it is right even just after a removal.
    IndexPage* page = pageOfItem_[from];
    std::uint32_t* end = page->entries + page->used;
    std::uint32_t* hit = std::find(page->entries, end, from);
    PLAT_ASSERT(hit != end);
    *hit = to;
    pageOfItem_[to] = page;
}
