// A growing sequence kept in fixed-size blocks: appending never moves what
// is stored, so a list of millions of records is written once, not copied
// at every doubling, and touches no more memory than it holds.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace patternfeed::detail {

template <class T, std::size_t kBlockBits = 14>
class BlockStore {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;

public:
    BlockStore() = default;
    BlockStore(BlockStore&& o) noexcept : blocks_(std::move(o.blocks_)), size_(std::exchange(o.size_, 0)) {}
    BlockStore& operator=(BlockStore&& o) noexcept {
        blocks_ = std::move(o.blocks_);
        size_ = std::exchange(o.size_, 0);
        o.blocks_.clear();
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return *std::launder(reinterpret_cast<T*>(Raw(i))); }
    const T& operator[](std::size_t i) const { return *std::launder(reinterpret_cast<const T*>(Raw(i))); }

    void push_back(const T& v) {
        if ((size_ & (kBlock - 1)) == 0 && (size_ >> kBlockBits) == blocks_.size())
            // Left unconstructed: pages are touched only as records arrive.
            blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kBlock));
        ::new (static_cast<void*>(Raw(size_))) T(v);
        ++size_;
    }

    // Drops everything and gives the memory back.
    void clear() {
        std::vector<std::unique_ptr<Slot[]>>().swap(blocks_);
        size_ = 0;
    }

private:
    // Raw storage of one T, so a block is not constructed ahead of use.
    struct Slot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    unsigned char* Raw(std::size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)].bytes; }

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace patternfeed::detail
