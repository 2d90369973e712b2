/*
 * Builds, copies and fills a single text whose characters lie in an owned byte vector without a
 * terminator. Append and SetChars bring the stored count into line with that vector, while
 * NewString and CopyTo add the final zero on the way out. A text may have no vector at all, which
 * differs from an empty one: NewString then gives null instead of an empty string.
 */
#include "apps/sheetsolver/display/dimensions/DimText.h"

#include <cstring>

namespace sheetdisplay {

DimText::DimText() : chars_(std::make_unique<std::vector<char>>()) {}

DimText::DimText(const Point3d& position, double width, double height, double angle, std::uint32_t word1,
                 std::uint32_t word2, std::uint32_t word3, double scale, const Transform3d* transform,
                 std::uint32_t spare)
    : spare_(spare), angle_(angle), word1_(word1), word2_(word2), word3_(word3),
      chars_(std::make_unique<std::vector<char>>()) {
    // Type 0 is the identity. Only a real placement can carry the scale; without one it has to go
    // into the position and the size.
    if (transform && transform->Type() != 0) {
        placement_ = Transform3d(transform->Matrix().Scaled(scale), transform->Form());
        position_ = position;
        width_ = width;
        height_ = height;
    } else {
        position_ = position * scale;
        width_ = width * scale;
        height_ = height * scale;
    }
}

DimText::DimText(const DimText& o)
    : count_(o.count_), spare_(o.spare_), width_(o.width_), height_(o.height_), angle_(o.angle_), word1_(o.word1_),
      word2_(o.word2_), word3_(o.word3_), position_(o.position_),
      chars_(o.chars_ ? std::make_unique<std::vector<char>>(*o.chars_) : nullptr), noteFlag_(o.noteFlag_),
      placement_(o.placement_) {}

DimText& DimText::operator=(const DimText& o) {
    if (this != &o) {
        // The copy is made first and then moved in, so a failed allocation leaves this text
        // unchanged.
        DimText copy(o);
        *this = std::move(copy);
    }
    return *this;
}

void DimText::Append(const char* text) {
    if (!text) return;
    // The list is missing after ReleaseChars or a move, so it is created again on demand.
    if (!chars_) chars_ = std::make_unique<std::vector<char>>();
    const std::size_t n = std::strlen(text);
    chars_->insert(chars_->end(), text, text + n);
    count_ = static_cast<std::uint32_t>(chars_->size());
}

std::unique_ptr<char[]> DimText::NewString() const {
    if (!chars_) return nullptr;
    auto s = std::make_unique<char[]>(chars_->size() + 1);
    if (!chars_->empty()) std::memcpy(s.get(), chars_->data(), chars_->size());
    s[chars_->size()] = 0;
    return s;
}

int DimText::CopyTo(char* buffer, std::size_t size) const {
    // The limit is strict: three characters need a size of at least 5, although 4 bytes are
    // written.
    if (!chars_ || !buffer || size <= static_cast<std::size_t>(count_) + 1) return 0;
    if (count_) std::memcpy(buffer, chars_->data(), count_);
    buffer[count_] = 0;
    return 1;
}

DimText& DimText::SetChars(std::unique_ptr<std::vector<char>> chars) {
    chars_ = std::move(chars);
    count_ = chars_ ? static_cast<std::uint32_t>(chars_->size()) : 0;
    return *this;
}

}  // namespace sheetdisplay
