// The (id, count) pair lists a part keeps of its sheets and a sheet of its
// parts: one entry per id, the latest count last, read through an index cursor.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace shopcore::detail {

using IdCountPairs = std::vector<std::pair<int, int>>;

// Sets the count of `id`, moving its entry to the end. True when `id` is new.
inline bool AddIdCount(IdCountPairs& pairs, int id, int n) {
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& e) { return e.first == id; });
    const bool isNew = it == pairs.end();
    if (!isNew) pairs.erase(it);
    pairs.emplace_back(id, n);
    return isNew;
}

// False when `id` has no entry.
inline bool DeleteIdCount(IdCountPairs& pairs, int id) {
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& e) { return e.first == id; });
    if (it == pairs.end()) return false;
    pairs.erase(it);
    return true;
}

// A cursor at the end stays there and reads as a zero pair.
inline void StepIdCursor(const IdCountPairs& pairs, std::size_t& cursor) {
    if (cursor < pairs.size()) ++cursor;
}

inline std::pair<int, int> IdCountAt(const IdCountPairs& pairs, std::size_t cursor) {
    return cursor < pairs.size() ? pairs[cursor] : std::pair<int, int>(0, 0);
}

}  // namespace shopcore::detail
