// BlockStore: one table of records, grown a record at a time.
#include "lib/geometry/BlockStore.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/core/Assert.h"

// The limit is set for the real record size: at 40 bytes a record, 2147483647 / 40 gives 53687091
// records.
BlockStore::BlockStore(std::uint32_t recordSize)
    : recordSize_(recordSize),
      // Handles are 32-bit signed offsets: the table stops short of 2^31 bytes.
      limit_(static_cast<std::uint32_t>(std::numeric_limits<StoreHandle>::max() / recordSize)) {
    // With one-byte records the handle 1 would be a record's own offset and could not be told from
    // NoHandle.
    PLAT_ASSERT(recordSize > 1);
}

// With two records of 40 bytes, offset 79 is held and 80 is not. NoHandle also falls inside record
// 0, so callers compare with it before they ask here.
bool BlockStore::Holds(StoreHandle offset) const {
    return offset >= 0 && static_cast<std::uint32_t>(offset) / recordSize_ < blockCount_;
}

std::uint8_t* BlockStore::At(StoreHandle offset) {
    PLAT_ASSERT_MSG(Holds(offset), "record handle outside its store");
    // The division rounds down to the record's start: offset 45 with 40-byte records gives byte
    // 40. The pointer lasts only until the table is resized.
    return bytes_.data() + static_cast<std::size_t>(static_cast<std::uint32_t>(offset) / recordSize_) * recordSize_;
}

const std::uint8_t* BlockStore::At(StoreHandle offset) const {
    PLAT_ASSERT_MSG(Holds(offset), "record handle outside its store");
    return bytes_.data() + static_cast<std::size_t>(static_cast<std::uint32_t>(offset) / recordSize_) * recordSize_;
}

int BlockStore::AddBlock(StoreHandle* offset) {
    if (error_ != NoError) return error_;
    if (blockCount_ >= limit_) {
        error_ = AllocationFailed;
        return error_;
    }
    try {
        // The count goes up only after the resize succeeds, so a failed allocation leaves the
        // table and the count in step.
        bytes_.resize(bytes_.size() + recordSize_);
    } catch (const std::bad_alloc&) {
        error_ = AllocationFailed;
        return error_;
    }
    ++blockCount_;
    if (offset) *offset = static_cast<StoreHandle>((blockCount_ - 1) * recordSize_);
    error_ = NoError;
    return NoError;
}

int BlockStore::Read(StoreHandle offset, void* buffer) const {
    std::memcpy(buffer, At(offset), recordSize_);
    return NoError;
}

int BlockStore::Write(StoreHandle offset, const void* buffer) {
    std::memcpy(At(offset), buffer, recordSize_);
    return NoError;
}

int BlockStore::Truncate(std::uint32_t size) {
    // Compared in 64 bits, so the product cannot wrap. The error stays pending and blocks AddBlock
    // until ResetError or a Truncate that succeeds.
    if (size > static_cast<std::uint64_t>(blockCount_) * recordSize_) {
        error_ = OutOfRange;
        return error_;
    }
    if (size == 0) {
        FreeAll();
    } else {
        // A size between two record boundaries drops the partly covered record.
        blockCount_ = size / recordSize_;
        bytes_.resize(static_cast<std::size_t>(blockCount_) * recordSize_);
    }
    error_ = NoError;
    return NoError;
}

int BlockStore::Size(std::uint32_t* size) const {
    if (size) *size = blockCount_ * recordSize_;
    return NoError;
}

void BlockStore::FreeAll() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity. A
    // pending error is left as it is.
    std::vector<std::uint8_t>().swap(bytes_);
    blockCount_ = 0;
}
