// The string-table texts of the inquiry, data, dimension and print windows.
#pragma once

#include <cstdint>
#include <string>

namespace inquire_detail {

// The text of the id, at most max characters.
std::string Text(std::uint32_t id, int max = 260);

}  // namespace inquire_detail
