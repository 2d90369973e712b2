// BlockStore: a growable store of fixed-size records addressed by handle,
// the byte offset of a record (record q, counted from 0 in order of
// creation, has the handle q * recordSize; any offset inside a record
// addresses it). Records never move between handles. The value 1,
// NoHandle, marks "no record" (an empty loop or ring, the end of a free
// list) and is never read or written as a record.
//
// The records sit in one indexable table, so reaching a record costs the
// same whatever its age: every loop walk goes through here.
#pragma once

#include <cstdint>
#include <vector>

using StoreHandle = std::int32_t;
inline constexpr StoreHandle NoHandle = 1;

class BlockStore {
public:
    // Error codes: 0 none, 1 the record could not be allocated, 3 a
    // truncation beyond the stored size.
    enum : int { NoError = 0, AllocationFailed = 1, OutOfRange = 3 };

    explicit BlockStore(std::uint32_t recordSize);
    ~BlockStore() { FreeAll(); }
    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;

    // Adds one record (contents unset) and gives its offset. While an error
    // is pending it adds nothing and returns that error.
    int AddBlock(StoreHandle* offset);
    int Read(StoreHandle offset, void* buffer) const;
    int Write(StoreHandle offset, const void* buffer);
    // Drops the newest records until size / recordSize remain; 3 when size
    // is beyond the stored size (nothing changes then).
    int Truncate(std::uint32_t size);
    int Size(std::uint32_t* size) const;
    int Error() const { return error_; }
    void ResetError() { error_ = NoError; }
    void FreeAll();

    std::uint32_t BlockCount() const { return blockCount_; }
    std::uint32_t RecordSize() const { return recordSize_; }
    // Whether an offset addresses a stored record.
    bool Holds(StoreHandle offset) const;
    // For tests: allocations beyond this many records fail as if memory
    // had run out.
    void LimitRecords(std::uint32_t maxRecords) { limit_ = maxRecords; }

private:
    std::uint8_t* At(StoreHandle offset);
    const std::uint8_t* At(StoreHandle offset) const;

    std::vector<std::uint8_t> bytes_;
    std::uint32_t blockCount_ = 0;
    std::uint32_t recordSize_;
    int error_ = NoError;
    std::uint32_t limit_;
};
