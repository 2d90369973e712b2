/*
 * Copies, shifts and frees imported dimensions and the lists that own them. Each dimension holds
 * its own heap copy of its text, and each list deletes the dimensions it points to, so copying
 * either one duplicates everything below it. A caller that takes a pointer out of a list also
 * takes over deleting it.
 */
#include "exchange/cadreader/CDim.h"

#include <cstring>

namespace {

// Texts the library hands out fit a 256-byte buffer.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    // A text of 300 characters is cut to 255, which with the terminator fills 256 bytes.
    size_t n = std::min<size_t>(std::strlen(text), 255);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n);
    copy[n] = 0;
    return copy;
}

}  // namespace

CDim::CDim(const CDim& o)
    : type_(o.type_), pt1_(o.pt1_), pt2_(o.pt2_), pt3_(o.pt3_), textPt_(o.textPt_), distance_(o.distance_),
      flags_(o.flags_), textHeight_(o.textHeight_), colour_(o.colour_), textAspect_(o.textAspect_),
      tolPlus_(o.tolPlus_), tolMinus_(o.tolMinus_), text_(CopyText(o.text_)) {}

CDim& CDim::operator=(const CDim& o) {
    if (this == &o) return *this;
    // Copied before the old text is freed, so a failed allocation leaves this object as it was.
    char* text = CopyText(o.text_);
    delete[] text_;
    type_ = o.type_, pt1_ = o.pt1_, pt2_ = o.pt2_, pt3_ = o.pt3_, textPt_ = o.textPt_;
    distance_ = o.distance_, flags_ = o.flags_, textHeight_ = o.textHeight_, colour_ = o.colour_;
    textAspect_ = o.textAspect_, tolPlus_ = o.tolPlus_, tolMinus_ = o.tolMinus_;
    text_ = text;
    return *this;
}

CDim::~CDim() { delete[] text_; }

void CDim::SetText(const char* text) {
    // The argument may be this object's own GetText(), so it must be copied before the delete.
    char* copy = CopyText(text);
    delete[] text_;
    text_ = copy;
}

void CDim::Transform(Vector2 v) {
    auto move = [&](Point2d& p) { p = Point2d(p.x + v.x, p.y + v.y); };
    // Only points move; distance, heights and tolerances do not depend on position. A type not
    // listed stays where it is.
    switch (type_) {
    case 1: case 2: case 3: case 11: case 12:
        move(pt1_), move(pt2_), move(textPt_);
        break;
    case 4:
        move(pt1_), move(pt2_), move(pt3_), move(textPt_);
        break;
    case 9: case 15: case 16: case 17:
        move(textPt_);
        break;
    case 13: case 14:
        move(pt1_), move(textPt_);
        break;
    default:
        break;
    }
}

CDimList::CDimList(const CDimList& o) {
    for (const CDim* d : o.list_) list_.push_back(new CDim(*d));
}

CDimList& CDimList::operator=(const CDimList& o) {
    if (this == &o) return *this;
    std::list<CDim*> copies;
    for (const CDim* d : o.list_) copies.push_back(new CDim(*d));
    // Clear leaves list_ empty, so after the swap the local list holds nothing and each copy has
    // one owner.
    Clear();
    list_.swap(copies);
    return *this;
}

CDimList::~CDimList() { Clear(); }

void CDimList::Clear() {
    for (CDim* d : list_) delete d;
    list_.clear();
}

void CDimList::Transform(Vector2 v) {
    for (CDim* d : list_) d->Transform(v);
}
