// VirStore: the paged store of fixed-size byte items under every list of the
// library. Items live in 8156-byte data pages and never move once written
// (except that a delete moves the physically last item into the freed slot);
// in indexed mode an order index of 32-bit physical item numbers gives the
// logical order, so items can be inserted at the front or in the middle.
// Failures are small error codes with fixed texts; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A copy of a store's fields for inspection (ImpGlist::StoreState). It owns
// nothing; CheckIndex on it reports what the store's CheckIndex would.
struct VirStoreState {
    std::int32_t noCurrent = -4;
    std::int32_t lastIndexPage = -1;
    std::int32_t orderChanged = 0;
    std::uint32_t itemSize = 0;
    std::uint32_t itemsPerPage = 0;
    std::int32_t position = -4;
    std::int32_t count = 0;
    std::int32_t lastDataPage = -1;
    std::int32_t error = 0;
    std::int32_t indexed = 0;
    std::int32_t lastPageUsed = -1;
    bool hasFirstIndexPage = false;

    int CheckIndex();
};

class VirStore {
public:
    static constexpr unsigned PageBytes = 8156;
    static constexpr unsigned IndexEntriesPerPage = PageBytes / 4;  // 2039

    // Read codes and insert places.
    static constexpr unsigned CodeCurrent = 65100;
    static constexpr unsigned CodeNext = 65101;
    static constexpr unsigned CodePrevious = 65102;
    static constexpr unsigned PlaceEnd = 65534;
    static constexpr unsigned PlaceFront = 65535;

    // Error codes; ErrorText gives their fixed texts.
    enum : int {
        NoError = 0,
        AllocationFail = 1,
        MemoryLockFail = 2,
        IndexOutOfRange = 3,
        WriteLimitation = 4,
        SetLinkFail = 5,
        ExpandedMemoryFail = 6,
        ReadDeletedItem = 7,
        InvalidReadCode = 8,
        EndOfList = 9,
        ListEmpty = 10,
        DeleteDeletedNode = 11,
        NoMatch = 12,
    };

    // itemSize 1 to 8156; `limit` is kept for the callers' sake and bounds
    // nothing; indexed 1 keeps the order index.
    VirStore(unsigned itemSize, unsigned limit, int indexed);
    ~VirStore();
    VirStore(const VirStore&) = delete;
    VirStore& operator=(const VirStore&) = delete;

    int Insert(const void* item, unsigned place);
    int Read(void* buffer, unsigned code);
    void* Locate(unsigned code);
    int Update(const void* item);
    int DeleteCurrent();
    int Delete(unsigned number);  // 1-based
    int Position() const { return position_ + 1; }
    int SetPosition(int number);  // 1-based; always 1
    int Rewind();
    void Clear();
    int Count() const { return count_; }
    int Error() const { return error_; }
    void ResetError();
    const char* ErrorText() const;
    static const char* ErrorText(int code);
    int CheckIndex();

    // Position-addressed forms for the lists: logical positions from 0, with
    // no clash with the read codes or the insert places above 65099.
    int InsertAtPosition(const void* item, unsigned position);  // 0..Count()
    int ReadAtPosition(void* buffer, unsigned position);
    void* LocateAtPosition(unsigned position);

    unsigned ItemSize() const { return itemSize_; }
    int Indexed() const { return indexed_; }
    int OrderChanged() const { return orderChanged_; }
    int DataPageCount() const { return lastDataPage_ + 1; }
    int IndexPageCount() const { return static_cast<int>(indexPages_.size()); }
    VirStoreState State() const;

private:
    struct IndexPage {
        std::uint32_t used = 0;
        std::uint32_t entries[IndexEntriesPerPage];
    };
    enum class Where { End, Front, At };

    int InsertItem(const void* item, Where where, unsigned q);
    // Moves the position for a read code; 0 or the code that stops the read.
    int Resolve(unsigned code, std::int32_t& pos) const;
    std::uint8_t* SlotOf(std::int32_t logical);
    std::uint32_t MapPosition(std::int32_t logical) const;
    bool HasCurrent() const { return position_ >= 0 && position_ < count_; }

    // Order index: pages in logical order, each partly filled, so that an
    // insert or delete moves at most one page's entries (a long run of
    // front deletes stays linear), plus the page holding each physical
    // item's entry, so the entry that names the moved last item is found
    // without a scan of the whole index.
    bool EnsureIndexReady();
    bool ReserveIndexSpace();
    void IndexInsertEntry(std::uint32_t q, std::uint32_t physical);
    std::uint32_t IndexRemoveEntry(std::uint32_t q);
    void IndexRelabel(std::uint32_t from, std::uint32_t to);
    std::size_t FindIndexPage(std::uint32_t q, std::uint32_t& slot) const;
    void RenumberFrom(std::size_t page);
    void FreeIndex();

    std::int32_t noCurrent_ = -4;
    std::int32_t lastIndexPage_ = -1;
    std::int32_t orderChanged_ = 0;
    std::uint32_t itemSize_;
    std::uint32_t itemsPerPage_;
    std::int32_t position_ = -4;
    std::int32_t count_ = 0;
    std::int32_t lastDataPage_ = -1;
    std::int32_t error_ = 0;
    std::int32_t indexed_;
    std::int32_t lastPageUsed_ = -1;

    std::vector<std::unique_ptr<std::uint8_t[]>> dataPages_;
    std::vector<std::unique_ptr<IndexPage>> indexPages_;
    std::vector<std::uint32_t> indexStart_;      // first logical position of each page
    std::vector<IndexPage*> pageOfItem_;         // physical item -> its entry's page
    std::unique_ptr<IndexPage> sparePage_;       // taken by a split; allocated up front
    bool indexReady_ = false;                    // the first index page exists
};
