// A list of fixed records with a cursor, behaving as the kernel's record
// lists do for the importer's needs: 1-based numbers, positional reads, and
// writes that go after the cursor (overwriting the next record when there is
// one, appending otherwise). Held in one vector: walks are plain array reads.
#pragma once

#include <cstddef>
#include <vector>

namespace imp::detail {

template <class T>
class RecordStore {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Number of the record last read or written; 0 before the first.
    int Position() const { return position_; }
    void SetPosition(int p) { position_ = p < 0 ? 0 : (p > Count() ? Count() : p); }
    void Rewind() { position_ = 0; }

    bool ReadNext(T& out) {
        if (position_ >= Count()) return false;
        out = items_[static_cast<std::size_t>(position_)];
        ++position_;
        return true;
    }
    // Record n (1-based); the position becomes n.
    bool Read(int n, T& out) {
        if (n < 1 || n > Count()) return false;
        out = items_[static_cast<std::size_t>(n - 1)];
        position_ = n;
        return true;
    }
    const T* At(int n) const { return (n < 1 || n > Count()) ? nullptr : &items_[static_cast<std::size_t>(n - 1)]; }
    T* At(int n) { return (n < 1 || n > Count()) ? nullptr : &items_[static_cast<std::size_t>(n - 1)]; }

    bool WriteAfter(const T& item) {
        if (position_ < Count()) {
            items_[static_cast<std::size_t>(position_)] = item;
        } else {
            items_.push_back(item);
        }
        ++position_;
        return true;
    }
    // Record n replaced in place (n within the count), or appended (n = 0 or
    // beyond the count); the position becomes its number.
    bool Write(int n, const T& item) {
        if (n >= 1 && n <= Count()) {
            items_[static_cast<std::size_t>(n - 1)] = item;
            position_ = n;
        } else {
            items_.push_back(item);
            position_ = Count();
        }
        return true;
    }
    bool Append(const T& item) {
        items_.push_back(item);
        position_ = Count();
        return true;
    }
    // Every record after the position; returns how many went.
    int TruncateAfterPosition() {
        const int n = Count() - position_;
        items_.resize(static_cast<std::size_t>(position_));
        return n;
    }
    // Records first..last (inclusive) removed; later ones move up.
    int EraseRange(int first, int last) {
        if (first < 1 || last < first || last > Count()) return 0;
        items_.erase(items_.begin() + (first - 1), items_.begin() + last);
        if (position_ > Count()) position_ = Count();
        return last - first + 1;
    }
    // Record n removed; later ones move up.
    bool Erase(int n) {
        if (n < 1 || n > Count()) return false;
        items_.erase(items_.begin() + (n - 1));
        if (position_ > Count()) position_ = Count();
        return true;
    }
    void Clear() {
        items_.clear();
        position_ = 0;
    }
    void Reserve(std::size_t n) { items_.reserve(n); }

private:
    std::vector<T> items_;
    int position_ = 0;
};

}  // namespace imp::detail
