// ResString and TextItem.
#include "lib/window/ResString.h"

#include <algorithm>

#include "platform/core/Resources.h"

namespace {

// Work buffers of 260 and 120 characters, the terminator included.
constexpr int kResBuffer = 260;
constexpr std::size_t kItemLimit = 119;

}  // namespace

ResString::ResString(std::uint32_t id, int size) {
    // A size of 1 has room for the terminator alone. Leaving here also keeps the subtraction below
    // from going negative and becoming a huge count.
    if (id == 0 || size <= 1) return;
    const char* found = plat::FindStringAnywhere(id);
    if (!found) return;
    text_ = found;
    // A size of 130 keeps 129 characters, a size of 1000 keeps 259.
    const std::size_t keep = static_cast<std::size_t>(std::min(size, kResBuffer) - 1);
    if (text_.size() > keep) text_.resize(keep);
}

TextItem::TextItem(const IntPoint& position, const char* text, const Color& color, std::uint32_t)
    : position_(position), text_(text ? text : ""), color_(color) {
    // Null text has become an empty string by now.
    if (text_.size() > kItemLimit) text_.resize(kItemLimit);
}

TextItem::TextItem(const IntPoint& position, const char* text, std::uint32_t word)
    : TextItem(position, text, Color(), word) {}
