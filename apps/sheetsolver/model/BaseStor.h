// BaseStor: a growable array of fixed-size records numbered from 1, kept in
// a chain of movable global memory blocks of at most 65535 bytes each. Every
// model table, the undo journals and the bin tree stores sit on it. It knows
// nothing of record contents: bytes go in and out, and Lock hands out a
// pointer into the one block it keeps locked.
#pragma once

#include <cstdint>

#include "platform/core/GlobalMemory.h"

class BaseStor {
public:
    // Result codes of the copy operations.
    enum : int { Ok = 0, NoRecord = 3, BadArguments = 4, NullBuffer = 5 };

    explicit BaseStor(std::uint32_t recordSize);
    virtual ~BaseStor();
    BaseStor(const BaseStor&) = delete;
    BaseStor& operator=(const BaseStor&) = delete;

    // Hook for allocation and lock failures; the base answers code.
    virtual int OnError(std::uint32_t count, int code);

    void Clear();
    std::uint32_t RecordSize() const { return recordSize_; }
    std::uint32_t Count() const { return count_; }
    std::uint32_t RecordsPerBlock() const { return perBlock_; }
    // Index of the last block in use, -1 while there is none.
    std::int32_t LastBlock() const { return lastBlock_; }
    // Room in the block table (10, 20, ...; 0 without blocks).
    std::uint32_t BlockTableSize() const { return tableSize_; }
    // Index of the block Lock keeps locked, -1 when none.
    std::int32_t LockedBlock() const { return lockedBlock_; }
    // Bytes a block holds for records in use (its records times the size).
    std::uint32_t BlockBytes(std::int32_t block) const;
    // Bytes the block's memory holds (room for records to come included).
    std::uint32_t BlockCapacity(std::int32_t block) const;

    // The new count (the new record's number), 0 on failure.
    std::uint32_t AddRecord();
    // length 0 means the whole record.
    int ReadAt(std::uint32_t n, void* buffer, std::uint32_t length = 0);
    int WriteAt(std::uint32_t n, const void* buffer, std::uint32_t length = 0);
    int CopyRecord(std::uint32_t from, std::uint32_t to, std::uint32_t length = 0);
    // Pointer to record n in its (now locked) block; null outside or when
    // the block cannot be locked. Valid until another block is locked,
    // Unlock, AddRecord, Clear or destruction.
    std::uint8_t* Lock(std::uint32_t n);
    void Unlock();

    // For tests: records beyond this many cannot be added, as if memory had
    // run out.
    void LimitRecords(std::uint32_t maxRecords) { limit_ = maxRecords; }

private:
    bool Inside(std::uint32_t n) const { return n >= 1 && n <= count_; }
    std::uint32_t BlockOf(std::uint32_t n) const { return (n - 1) / perBlock_; }
    std::uint32_t SlotOf(std::uint32_t n) const { return (n - 1) - BlockOf(n) * perBlock_; }
    // Makes room for `records` records in a block, growing its storage
    // geometrically so that filling a block copies it only a few times.
    bool Reserve(std::int32_t block, std::uint32_t records);
    bool GrowTable();
    std::uint32_t Fail(int message);

    std::int32_t lastBlock_ = -1;
    win::HGLOBAL* table_ = nullptr;
    std::int32_t lockedBlock_ = -1;
    std::uint8_t* lockedData_ = nullptr;
    std::uint32_t perBlock_;
    std::uint32_t recordSize_;
    std::uint32_t count_ = 0;
    std::uint32_t tableSize_ = 0;
    std::uint32_t limit_ = 0xFFFFFFFFu;
};
