// A list of fixed records with a cursor, behaving as the kernel's record
// lists do for the importer's needs: 1-based numbers, positional reads, and
// writes that go after the cursor (overwriting the next record when there is
// one, appending otherwise). Records live in fixed pages, so a growing list
// never copies what it holds and references stay valid while it grows. The
// first pages are small and each doubles the last up to the full page size,
// so the many short lists of a drawing (a block of one line) cost little.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

namespace imp::detail {

template <class T>
class RecordStore {
public:
    static constexpr int kPageBits = 12;
    static constexpr int kPageSize = 1 << kPageBits;
    static constexpr int kFirstBits = 4;  // the first page holds 16 records
    static constexpr int kGrowingPages = kPageBits - kFirstBits + 1;
    // Records held by the growing pages together.
    static constexpr int kGrowing = (1 << kFirstBits) * ((1 << kGrowingPages) - 1);

    int Count() const { return count_; }
    // Number of the record last read or written; 0 before the first.
    int Position() const { return position_; }
    void SetPosition(int p) { position_ = p < 0 ? 0 : (p > count_ ? count_ : p); }
    void Rewind() { position_ = 0; }

    bool ReadNext(T& out) {
        if (position_ >= count_) return false;
        out = Slot(position_);
        ++position_;
        return true;
    }
    // Record n (1-based); the position becomes n.
    bool Read(int n, T& out) {
        if (n < 1 || n > count_) return false;
        out = Slot(n - 1);
        position_ = n;
        return true;
    }
    const T* At(int n) const { return (n < 1 || n > count_) ? nullptr : &Slot(n - 1); }
    T* At(int n) { return (n < 1 || n > count_) ? nullptr : &Slot(n - 1); }

    bool WriteAfter(const T& item) {
        if (position_ < count_) {
            Slot(position_) = item;
        } else {
            PushBack(item);
        }
        ++position_;
        return true;
    }
    // Record n replaced in place (n within the count), or appended (n = 0 or
    // beyond the count); the position becomes its number.
    bool Write(int n, const T& item) {
        if (n >= 1 && n <= count_) {
            Slot(n - 1) = item;
            position_ = n;
        } else {
            PushBack(item);
            position_ = count_;
        }
        return true;
    }
    bool Append(const T& item) {
        PushBack(item);
        position_ = count_;
        return true;
    }
    // Every record after the position; returns how many went.
    int TruncateAfterPosition() {
        const int n = count_ - position_;
        Resize(position_);
        return n;
    }
    // Records first..last (inclusive) removed; later ones move up.
    int EraseRange(int first, int last) {
        if (first < 1 || last < first || last > count_) return 0;
        const int gone = last - first + 1;
        for (int i = first - 1; i + gone < count_; ++i) Slot(i) = Slot(i + gone);
        Resize(count_ - gone);
        if (position_ > count_) position_ = count_;
        return gone;
    }
    bool Erase(int n) { return EraseRange(n, n) == 1; }
    void Clear() {
        pages_.clear();
        capacity_ = 0;
        count_ = 0;
        position_ = 0;
    }
    void Reserve(std::size_t n) {
        if (n > 0) pages_.reserve(static_cast<std::size_t>(PageOf(static_cast<int>(std::min<std::size_t>(n, 0x7FFFFFFF)) - 1)) + 1);
    }

private:
    // The page of record i (0-based) and its place there.
    static int PageOf(int i) {
        if (i < kGrowing) return std::bit_width(static_cast<unsigned>(i + (1 << kFirstBits))) - 1 - kFirstBits;
        return kGrowingPages + ((i - kGrowing) >> kPageBits);
    }
    static int PageSizeOf(int page) { return page < kGrowingPages ? (1 << (kFirstBits + page)) : kPageSize; }
    T& Slot(int i) { return const_cast<T&>(static_cast<const RecordStore&>(*this).Slot(i)); }
    const T& Slot(int i) const {
        if (i >= kGrowing) {
            const int j = i - kGrowing;
            return pages_[static_cast<std::size_t>(kGrowingPages + (j >> kPageBits))][static_cast<std::size_t>(j & (kPageSize - 1))];
        }
        const unsigned j = static_cast<unsigned>(i + (1 << kFirstBits));
        const int page = std::bit_width(j) - 1 - kFirstBits;
        return pages_[static_cast<std::size_t>(page)][static_cast<std::size_t>(j - (1u << (kFirstBits + page)))];
    }
    void PushBack(const T& item) {
        if (count_ >= capacity_) {
            const int size = PageSizeOf(static_cast<int>(pages_.size()));
            pages_.push_back(std::unique_ptr<T[]>(new T[static_cast<std::size_t>(size)]));
            capacity_ += size;
        }
        Slot(count_) = item;
        ++count_;
    }
    void Resize(int n) {
        count_ = n;
        const std::size_t keep = n > 0 ? static_cast<std::size_t>(PageOf(n - 1)) + 1 : 0;
        while (pages_.size() > keep) {
            capacity_ -= PageSizeOf(static_cast<int>(pages_.size()) - 1);
            pages_.pop_back();
        }
    }

    std::vector<std::unique_ptr<T[]>> pages_;
    int capacity_ = 0;  // records the pages hold
    int count_ = 0;
    int position_ = 0;
};

}  // namespace imp::detail
