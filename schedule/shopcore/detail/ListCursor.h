// Cursor helpers for the classes that keep a position into a std::list they
// own. A copied object must point into its own list, never into the source's,
// so cursors are carried over by their 0-based index.
#pragma once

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

// Erases `it` from `list`, moving `cursor` on when it stood there, so a
// cursor never refers to a removed node.
template <class T>
typename std::list<T>::iterator EraseKeepingCursor(std::list<T>& list, typename std::list<T>::iterator it,
                                                   typename std::list<T>::iterator& cursor) {
    auto next = list.erase(it == cursor ? cursor++ : it);
    return next;
}

}  // namespace shopcore::detail
