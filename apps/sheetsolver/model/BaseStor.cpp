// BaseStor: records in movable blocks of at most 65535 bytes.
#include "apps/sheetsolver/model/BaseStor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lib/geometry/DebugFile.h"
#include "platform/core/Process.h"

// Stores fixed-size records in movable memory blocks, so that a record number maps to a block and
// a slot by plain arithmetic. This works because every block but the last is full: 47-byte records
// go 1394 to a block, and record 1395 opens the second. Appending goes through AddRecord, which
// grows the last block or starts another; WriteAt and CopyRecord fall back on it for numbers out
// of range. The handle table and the address table run in parallel, and an address must be retaken
// whenever its block is allocated or moved.
BaseStor::BaseStor(std::uint32_t recordSize)
    : perBlock_(recordSize ? 65535u / recordSize : 0),
      perBlockInverse_(perBlock_ > 1 ? ~std::uint64_t{0} / perBlock_ + 1 : 0),
      recordSize_(recordSize) {}

BaseStor::~BaseStor() { Clear(); }

int BaseStor::OnError(std::uint32_t /*count*/, int code) { return code; }

// Returns the store to its state before the first AddRecord, which then builds the tables anew;
// the record size and the test limit stay.
void BaseStor::Clear() {
    Unlock();
    if (table_) {
        for (std::int32_t b = 0; b <= lastBlock_; ++b)
            if (table_[b]) win::GlobalFree(table_[b]);
        delete[] table_;
    }
    delete[] data_;
    data_ = nullptr;
    peekSpan_ = 0;
    table_ = nullptr;
    tableSize_ = 0;
    lastBlock_ = -1;
    count_ = 0;
}

std::uint32_t BaseStor::BlockBytes(std::int32_t block) const {
    if (block < 0 || block > lastBlock_) return 0;
    if (block < lastBlock_) return perBlock_ * recordSize_;
    // The last block holds what the full ones leave over: with 1400 records at 1394 per block,
    // block 1 has 6.
    return (count_ - static_cast<std::uint32_t>(lastBlock_) * perBlock_) * recordSize_;
}

std::uint32_t BaseStor::BlockCapacity(std::int32_t block) const {
    if (block < 0 || block > lastBlock_) return 0;
    return static_cast<std::uint32_t>(win::GlobalSize(table_[block]));
}

bool BaseStor::Reserve(std::int32_t block, std::uint32_t records) {
    win::HGLOBAL h = table_[block];
    const std::uint32_t have = static_cast<std::uint32_t>(win::GlobalSize(h) / recordSize_);
    if (have >= records) return true;
    // Doubling keeps appends linear; a full block gets exactly its size.
    const std::uint32_t want = std::min(perBlock_, std::max({records, have * 2, 4u}));
    win::HGLOBAL moved = win::GlobalReAlloc(h, static_cast<std::size_t>(want) * recordSize_, win::GMEM_MOVEABLE);
    // A failed reallocation leaves the old block valid, so handle and address stay as they were.
    if (!moved) return false;
    table_[block] = moved;
    TakeAddress(block);
    return true;
}

void BaseStor::TakeAddress(std::int32_t b) {
    data_[b] = static_cast<std::uint8_t*>(win::GlobalLock(table_[b]));
    win::GlobalUnlock(table_[b]);
    // A moved block that is also the locked one would otherwise leave Lock handing out pointers
    // into its old memory.
    if (lockedBlock_ == b) lockedData_ = data_[b];
}

bool BaseStor::GrowTable() {
    // Works from lastBlock_, which the caller has already raised: index 9 still fits in 10
    // entries, index 10 asks for 20.
    const std::uint32_t want = (static_cast<std::uint32_t>(lastBlock_) / 10 + 1) * 10;
    if (want <= tableSize_) return true;
    // Both new arrays must exist before either old one is released, so a failure leaves the store
    // usable.
    auto* grown = new (std::nothrow) win::HGLOBAL[want]();
    auto* addresses = grown ? new (std::nothrow) std::uint8_t*[want]() : nullptr;
    if (!addresses) {
        delete[] grown;
        return false;
    }
    if (table_) std::copy(table_, table_ + tableSize_, grown);
    if (data_) std::copy(data_, data_ + tableSize_, addresses);
    delete[] table_;
    delete[] data_;
    table_ = grown;
    data_ = addresses;
    tableSize_ = want;
    return true;
}

std::uint32_t BaseStor::Fail(int message) {
    // Takes back the increment AddRecord made at its start, so the count again matches the stored
    // records.
    --count_;
    OnError(count_, 3);
    DebugPrintf("%d. BaseStor::errorW = %ld\n", message, static_cast<long>(win::GetLastError()));
    return 0;
}

std::uint32_t BaseStor::AddRecord() {
    if (recordSize_ == 0 || perBlock_ == 0) return 0;
    ++count_;
    const std::uint32_t c = count_;
    const bool refused = c > limit_;
    if (lastBlock_ == -1) {
        win::HGLOBAL h = refused ? nullptr : win::GlobalAlloc(win::GMEM_MOVEABLE, recordSize_);
        if (!h) return Fail(1);
        table_ = new (std::nothrow) win::HGLOBAL[10]();
        data_ = table_ ? new (std::nothrow) std::uint8_t*[10]() : nullptr;
        if (!data_) {
            delete[] table_;
            table_ = nullptr;
            win::GlobalFree(h);
            return Fail(1);
        }
        tableSize_ = 10;
        lastBlock_ = 0;
        table_[0] = h;
        TakeAddress(0);
        return c;
    }
    // Position of the new record counted from the start of the last block; perBlock_ + 1 means
    // that block is full.
    const std::uint32_t inLast = c - static_cast<std::uint32_t>(lastBlock_) * perBlock_;
    if (inLast > perBlock_) {
        // The new record starts a new block.
        win::HGLOBAL h = refused ? nullptr : win::GlobalAlloc(win::GMEM_MOVEABLE, recordSize_);
        if (!h) return Fail(3);
        ++lastBlock_;
        if (!GrowTable()) {
            --lastBlock_;
            win::GlobalFree(h);
            return Fail(3);
        }
        table_[lastBlock_] = h;
        TakeAddress(lastBlock_);
        return c;
    }
    // The new record extends (or fills) the last block.
    if (lockedBlock_ == lastBlock_) Unlock();
    if (refused || !Reserve(lastBlock_, inLast)) return Fail(inLast == perBlock_ ? 2 : 4);
    return c;
}

int BaseStor::ReadAt(std::uint32_t n, void* buffer, std::uint32_t length) {
    if (!buffer || !Inside(n)) return BadArguments;
    if (length == 0 || length > recordSize_) length = recordSize_;
    const std::uint8_t* data = Peek(n);
    if (!data) return OnError(count_, 4);
    std::memcpy(buffer, data, length);
    return Ok;
}

// A number out of range appends instead of writing at n: with 5 records, writing to 9 creates
// record 6.
int BaseStor::WriteAt(std::uint32_t n, const void* buffer, std::uint32_t length) {
    if (!buffer) return NullBuffer;
    if (!Inside(n)) {
        n = AddRecord();
        if (n == 0) return NoRecord;
    }
    if (length == 0 || length > recordSize_) length = recordSize_;
    std::uint8_t* data = Peek(n);
    if (!data) return OnError(count_, 5);
    std::memmove(data, buffer, length);
    return Ok;
}

int BaseStor::CopyRecord(std::uint32_t from, std::uint32_t to, std::uint32_t length) {
    if (!Inside(from)) return BadArguments;
    // The destination first: adding a record may move the last block.
    if (!Inside(to)) {
        to = AddRecord();
        if (to == 0) return NoRecord;
    }
    if (length == 0 || length > recordSize_) length = recordSize_;
    const std::uint8_t* src = Peek(from);
    if (!src) return OnError(count_, 4);
    std::uint8_t* dst = Peek(to);
    if (!dst) return OnError(count_, 5);
    // Source and destination may be the same record, which memcpy would not allow.
    std::memmove(dst, src, length);
    return Ok;
}
