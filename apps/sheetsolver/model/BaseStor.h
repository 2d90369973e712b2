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
    // Pointer to record n in its (now locked) block; null outside. Valid
    // until another block is locked, Unlock, AddRecord, Clear or
    // destruction. The store keeps each block's address (a block moves only
    // when the store grows it), so a lock is its own bookkeeping: the one
    // block it hands records out of.
    std::uint8_t* Lock(std::uint32_t n) {
        if (!Inside(n)) return nullptr;
        // Most accesses fall in the block already locked.
        const std::uint32_t i = n - 1;
        if (lockedData_ && i - lockedFirst_ < perBlock_)
            return lockedData_ + static_cast<std::size_t>(i - lockedFirst_) * recordSize_;
        return LockBlockOf(n);
    }
    void Unlock() {
        lockedBlock_ = -1;
        lockedData_ = nullptr;
    }

    // For tests: records beyond this many cannot be added, as if memory had
    // run out.
    void LimitRecords(std::uint32_t maxRecords) { limit_ = maxRecords; }

protected:
    // Address of record n without locking its block (null outside). For an
    // access that is over before the store changes again: valid until the
    // next AddRecord, Clear or destruction. The lock state stays as it is.
    std::uint8_t* Peek(std::uint32_t n) {
        if (!Inside(n)) return nullptr;
        const std::uint32_t i = n - 1;
        if (i - peekFirst_ >= peekSpan_) {
            peekBlock_ = static_cast<std::int32_t>(BlockOf(n));
            peekFirst_ = static_cast<std::uint32_t>(peekBlock_) * perBlock_;
            peekSpan_ = perBlock_;
        }
        return data_[peekBlock_] + static_cast<std::size_t>(i - peekFirst_) * recordSize_;
    }

private:
    bool Inside(std::uint32_t n) const { return n >= 1 && n <= count_; }
    // (n - 1) / perBlock_ as a multiplication by the rounded-up reciprocal
    // 2^64 / perBlock_, exact for every 32-bit n since perBlock_ < 2^32.
    std::uint32_t BlockOf(std::uint32_t n) const {
        if (perBlock_ <= 1) return n - 1;
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(n - 1) * perBlockInverse_) >> 64);
    }
    std::uint32_t SlotOf(std::uint32_t n) const { return (n - 1) - BlockOf(n) * perBlock_; }
    // Makes room for `records` records in a block, growing its storage
    // geometrically so that filling a block copies it only a few times.
    bool Reserve(std::int32_t block, std::uint32_t records);
    bool GrowTable();
    std::uint32_t Fail(int message);
    // Block b's memory moved or was made: its address is taken again.
    void TakeAddress(std::int32_t b);
    std::uint8_t* LockBlockOf(std::uint32_t n) {
        const std::int32_t b = static_cast<std::int32_t>(BlockOf(n));
        lockedBlock_ = b;
        lockedData_ = data_[b];
        lockedFirst_ = static_cast<std::uint32_t>(b) * perBlock_;
        return lockedData_ + static_cast<std::size_t>(n - 1 - lockedFirst_) * recordSize_;
    }

    std::int32_t lastBlock_ = -1;
    win::HGLOBAL* table_ = nullptr;
    std::int32_t lockedBlock_ = -1;
    std::uint8_t* lockedData_ = nullptr;
    // The number less one of the first record of the locked block.
    std::uint32_t lockedFirst_ = 0;
    // Each block's memory, kept beside the table of handles.
    std::uint8_t** data_ = nullptr;
    // The block Peek used last, the number less one of its first record
    // and its record count (0 while there is none).
    std::int32_t peekBlock_ = 0;
    std::uint32_t peekFirst_ = 0;
    std::uint32_t peekSpan_ = 0;
    std::uint32_t perBlock_;
    std::uint64_t perBlockInverse_;
    std::uint32_t recordSize_;
    std::uint32_t count_ = 0;
    std::uint32_t tableSize_ = 0;
    std::uint32_t limit_ = 0xFFFFFFFFu;
};
