// Maps a drawing's level (layer) numbers to small indexes 1..largest; keys
// beyond the largest index share it.
#pragma once

#include <cstdint>
#include <vector>

namespace cadreader {

// Hands out indexes in the order in which keys are first asked for, and a key keeps its index
// until Clear. keys_, indexes_ and flags_ grow together, so one position describes the same key in
// all three.
class LevelMap {
public:
    explicit LevelMap(int largest = 255) { Init(largest); }
    void Init(int largest) {
        largest_ = static_cast<std::uint8_t>(largest < 1 ? 1 : (largest > 255 ? 255 : largest));
        Clear();
    }
    int IndexOf(std::int32_t key) {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return indexes_[i];
        keys_.push_back(key);
        const std::size_t n = keys_.size();
        // n already counts the new key, so indexes start at 1. With a largest of 3, the first five
        // keys get 1, 2, 3, 3, 3.
        const std::uint8_t index = static_cast<std::uint8_t>(n < largest_ ? n : largest_);
        indexes_.push_back(index);
        flags_.push_back(255);
        // Changes when a key is added; a key found by the search above leaves it alone.
        last_ = index;
        return index;
    }
    void Clear() {
        keys_.clear();
        indexes_.clear();
        flags_.clear();
        last_ = 0;
    }
    int Count() const { return static_cast<int>(keys_.size()); }
    int Largest() const { return largest_; }
    int LastIndex() const { return last_; }
    std::int32_t Key(int i) const { return keys_[i]; }
    int Flag(int i) const { return flags_[i]; }

private:
    std::uint8_t largest_ = 255, last_ = 0;
    std::vector<std::int32_t> keys_;
    std::vector<std::uint8_t> indexes_, flags_;
};

}  // namespace cadreader
