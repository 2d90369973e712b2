// The buffer form of ShopCore's text getters: the buffer is zero-filled,
// at most `size` characters are copied and the last byte is forced to zero,
// so at most size - 1 characters arrive.
#pragma once

#include <cstring>
#include <string>

namespace shopcore::detail {

inline void CopyText(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    std::size_t n = text.size() < static_cast<std::size_t>(size) ? text.size() : static_cast<std::size_t>(size);
    std::memcpy(buffer, text.data(), n);
    buffer[size - 1] = '\0';
}

}  // namespace shopcore::detail
