// The layer map.
#include "apps/import/readers/ImpLayerMap.h"

namespace imp {

// Keeps one entry per layer key in three parallel vectors, with a hash index from key to entry
// position. Number registers new keys, while the switch queries go through Find and leave the map
// unchanged. Keys that share the maximum number also share its switches, since Bit looks flags up
// by number. Clearing keeps the maximum.
void ImpLayerMap::Clear() {
    numbers_.clear();
    keys_.clear();
    flags_.clear();
    index_.clear();
    last_ = 0;
}

std::uint8_t ImpLayerMap::Number(std::uint32_t key) {
    const auto it = index_.find(key);
    if (it != index_.end()) return numbers_[it->second];
    const unsigned count = Count() + 1;
    const std::uint8_t n = static_cast<std::uint8_t>(count <= maximum_ ? count : maximum_);
    // Must come before the push_back of the key: Count() is the size of keys_, which is the new
    // entry's position only until then.
    index_.emplace(key, Count());
    keys_.push_back(key);
    numbers_.push_back(n);
    flags_.push_back(255);
    last_ = n;
    return n;
}

std::uint8_t ImpLayerMap::Find(std::uint32_t key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? 0 : numbers_[it->second];
}

std::uint32_t ImpLayerMap::Key(unsigned number) const {
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        if (numbers_[i] == number) return keys_[i];
    return 0;
}

void ImpLayerMap::SetOn(unsigned number, bool on) {
    if (number < 1 || number > Count()) return;
    std::uint8_t& f = flags_[number - 1];
    f = static_cast<std::uint8_t>(on ? (f | 1u) : (f & ~1u));
}

void ImpLayerMap::SetViewFlags(unsigned number, bool first, bool second, bool third) {
    if (number < 1 || number > Count()) return;
    std::uint8_t& f = flags_[number - 1];
    f = static_cast<std::uint8_t>((f & ~14u) | (first ? 2u : 0u) | (second ? 4u : 0u) | (third ? 8u : 0u));
}

int ImpLayerMap::Bit(std::uint32_t key, int bit) const {
    const unsigned n = Find(key);
    if (n == 0 || n > Count()) return 0;
    return (flags_[n - 1] >> bit) & 1;
}

}  // namespace imp
