// Cursor helpers for the classes that keep a position into a std::list they
// own. A copied object must point into its own list, never into the source's,
// so cursors are carried over by their 0-based index.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <list>

namespace shopcore::detail {

// The iterator into `dst` at the index `cur` has in `src` (end stays end).
template <class T>
typename std::list<T>::iterator MapCursor(const std::list<T>& src, typename std::list<T>::const_iterator cur,
                                          std::list<T>& dst) {
    auto out = dst.begin();
    for (auto it = src.begin(); it != src.end() && out != dst.end(); ++it, ++out) {
        if (it == cur) return out;
    }
    return dst.end();
}

// The iterator at `index` in `list`, or its end when the list is shorter: a
// cursor kept by position across new contents.
template <class T>
typename std::list<T>::iterator CursorAtIndex(std::list<T>& list, std::ptrdiff_t index) {
    auto it = list.begin();
    std::advance(it, std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(list.size())));
    return it;
}

// Erases `it` from `list`, moving `cursor` on when it stood there, so a
// cursor never refers to a removed node.
template <class T>
typename std::list<T>::iterator EraseKeepingCursor(std::list<T>& list, typename std::list<T>::iterator it,
                                                   typename std::list<T>::iterator& cursor) {
    auto next = list.erase(it == cursor ? cursor++ : it);
    return next;
}

// Erases every node holding `value`, moving `cursor` on past any it stood on.
template <class T>
void RemoveKeepingCursor(std::list<T>& list, const T& value, typename std::list<T>::iterator& cursor) {
    for (auto it = list.begin(); it != list.end();) {
        if (*it != value) {
            ++it;
            continue;
        }
        if (it == cursor) ++cursor;
        it = list.erase(it);
    }
}

}  // namespace shopcore::detail
