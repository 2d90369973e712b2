// A list of fixed records with a cursor, behaving as the kernel's record
// lists do for the importer's needs: 1-based numbers, positional reads, and
// writes that go after the cursor (overwriting the next record when there is
// one, appending otherwise). Records live in fixed pages, so a growing list
// never copies what it holds and references stay valid while it grows.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace imp::detail {

template <class T>
class RecordStore {
public:
    static constexpr int kPageBits = 12;
    static constexpr int kPageSize = 1 << kPageBits;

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
        count_ = 0;
        position_ = 0;
    }
    void Reserve(std::size_t n) { pages_.reserve((n + kPageSize - 1) / kPageSize); }

private:
    T& Slot(int i) { return pages_[static_cast<std::size_t>(i >> kPageBits)][static_cast<std::size_t>(i & (kPageSize - 1))]; }
    const T& Slot(int i) const {
        return pages_[static_cast<std::size_t>(i >> kPageBits)][static_cast<std::size_t>(i & (kPageSize - 1))];
    }
    void PushBack(const T& item) {
        if ((count_ >> kPageBits) >= static_cast<int>(pages_.size()))
            pages_.push_back(std::unique_ptr<T[]>(new T[kPageSize]));
        Slot(count_) = item;
        ++count_;
    }
    void Resize(int n) {
        count_ = n;
        const std::size_t keep = static_cast<std::size_t>((n + kPageSize - 1) >> kPageBits);
        if (pages_.size() > keep) pages_.resize(keep);
    }

    std::vector<std::unique_ptr<T[]>> pages_;
    int count_ = 0;
    int position_ = 0;
};

}  // namespace imp::detail
