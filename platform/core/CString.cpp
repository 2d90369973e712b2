// CString members. Indexes are clamped rather than trusted: callers pass
// lengths computed from Find() results, which may be -1.
#include "platform/core/CString.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Assert.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/core/Ascii.h"

using plat::IsBlank;

namespace {

// Implements string searching, slicing, editing and formatting on one std::string, with int
// indexes at the interface and -1 for "not found". Slices go through Clamp, and Left and Right
// reduce to Mid, so a bad index or count gives a shorter or empty result. Edits work in place and
// return the string itself, the new length or the number of changes. GetBuffer hands out the
// string's own storage, and ReleaseBuffer must follow to set the real length.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

CString::CString(const char* s, int length) {
    // Copies exactly length bytes, including any NUL among them, so s must have that many readable
    // bytes. A null s or a length of 0 or less gives an empty string.
    if (s && length > 0) s_.assign(s, static_cast<std::size_t>(length));
}

CString::CString(char ch, int repeat) {
    if (repeat > 0) s_.assign(static_cast<std::size_t>(repeat), ch);
}

char CString::GetAt(int index) const {
    PLAT_ASSERT(index >= 0 && index < GetLength());
    return s_[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    PLAT_ASSERT(index >= 0 && index < GetLength());
    s_[static_cast<std::size_t>(index)] = ch;
}

void CString::FormatV(const char* fmt, std::va_list args) { s_ = plat::VFormatC(fmt, args); }

void CString::Format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    // Formatting into a temporary lets a CString be one of its own arguments.
    std::string r = plat::VFormatC(fmt, args);
    va_end(args);
    s_ = std::move(r);
}

void CString::AppendFormat(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    // Built in full before s_ changes, so an argument may point into this string's own text.
    std::string r = plat::VFormatC(fmt, args);
    va_end(args);
    s_ += r;
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    const std::size_t p = s_.find(ch, static_cast<std::size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
    // Unlike the char search, start may equal the length, where an empty sub still matches:
    // Find("", 3) in "abc" returns 3.
    if (!sub || start < 0 || start > GetLength()) return -1;
    const std::size_t p = s_.find(sub, static_cast<std::size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
    const std::size_t p = s_.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* chars) const {
    if (!chars) return -1;
    const std::size_t p = s_.find_first_of(chars);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// The full length is a deliberate overestimate that the other overload cuts back: for "hello",
// Mid(3) asks for 5 characters, is clamped to 2 and gives "lo".
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    // first must be clamped before count, whose upper limit depends on it. Mid(-2, 3) of "hello"
    // starts at 0 and gives "hel".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

// A count of -1 from a failed Find gives an empty string.
CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* chars) const {
    if (!chars) return CString();
    const std::size_t n = s_.find_first_not_of(chars);
    // When each character is in the set, n is npos and substr returns the whole string.
    return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const char* chars) const {
    // With no set nothing can stop the span, so the whole string comes back, whereas SpanIncluding
    // gives an empty one.
    if (!chars) return *this;
    const std::size_t n = s_.find_first_of(chars);
    return CString(s_.substr(0, n));
}

CString CString::Tokenize(const char* delims, int& start) const {
    if (start < 0 || !delims) {
        start = -1;
        return CString();
    }
    // With "a,,b" and ",": start 0 gives "a" and sets start to 2; the next call skips the second
    // comma, gives "b" and sets start to 4; the third finds nothing and sets -1.
    const std::size_t from = s_.find_first_not_of(delims, static_cast<std::size_t>(start));
    if (from == std::string::npos || start > GetLength()) {
        start = -1;
        return CString();
    }
    std::size_t to = s_.find_first_of(delims, from);
    if (to == std::string::npos) to = s_.size();
    // Steps past the one delimiter that ended the token. After the last token start is the length,
    // not -1, so callers must handle the token before testing for the end.
    start = static_cast<int>(to == s_.size() ? to : to + 1);
    return CString(s_.substr(from, to - from));
}

CString& CString::MakeUpper() {
    for (char& c : s_) c = plat::ToUpperAscii(c);
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : s_) c = plat::ToLowerAscii(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < s_.size() && IsBlank(s_[i])) ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch) {
    // A string made up only of ch gives npos, which min turns into the full length, so everything
    // is erased.
    s_.erase(0, std::min(s_.find_first_not_of(ch), s_.size()));
    return *this;
}

CString& CString::TrimLeft(const char* chars) {
    if (chars) s_.erase(0, std::min(s_.find_first_not_of(chars), s_.size()));
    return *this;
}

CString& CString::TrimRight() {
    while (!s_.empty() && IsBlank(s_.back())) s_.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch) {
    while (!s_.empty() && s_.back() == ch) s_.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* chars) {
    // strchr also matches the terminator of chars, so the loop tests for NUL separately; a NUL at
    // the end of the string therefore stops the trimming.
    if (!chars) return *this;
    while (!s_.empty() && std::strchr(chars, s_.back()) && s_.back() != '\0') s_.pop_back();
    return *this;
}

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to) {
    if (!from || !*from) return 0;
    const std::string f(from), t(to ? to : "");
    std::string out;
    int n = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = s_.find(f, pos);
        if (hit == std::string::npos) break;
        out.append(s_, pos, hit - pos);
        out += t;
        // Continues after the match in the source text, so inserted text is never searched again:
        // replacing "aa" by "a" in "aaa" gives "aa" and returns 1.
        pos = hit + f.size();
        ++n;
    }
    if (n) {
        // Adds the text after the last match; with no match the string is left untouched.
        out.append(s_, pos, std::string::npos);
        s_ = std::move(out);
    }
    return n;
}

int CString::Remove(char ch) {
    const std::size_t before = s_.size();
    // std::remove only moves the kept characters forward; erase then cuts off the leftover tail.
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char ch) {
    // A negative index inserts at the front, one past the end appends.
    index = Clamp(index, 0, GetLength());
    s_.insert(s_.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    index = Clamp(index, 0, GetLength());
    if (s) s_.insert(static_cast<std::size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    index = Clamp(index, 0, GetLength());
    // Limits count to what follows index: Delete(3, 10) on "hello" removes 2 characters and
    // returns 3.
    count = Clamp(count, 0, GetLength() - index);
    s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

int CString::Compare(const char* s) const {
    // Stops at the first NUL and treats null as "", so text after an embedded NUL is ignored here,
    // though operator== between two CStrings does compare it.
    const int r = std::strcmp(s_.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
    // Up to the first NUL on both sides, as the C comparison does.
    return plat::CompareNoCase(std::string_view(s_.c_str()), s ? s : "");
}

char* CString::GetBuffer(int minLength) {
    // Only ever grows, so the current text stays in front. The pointer holds until the string is
    // next changed in a way that may reallocate.
    if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength), '\0');
    bufferOut_ = true;
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    // Sets the length exactly, cutting longer text, where GetBuffer would keep it; a negative
    // length counts as 0.
    s_.resize(static_cast<std::size_t>(std::max(length, 0)), '\0');
    bufferOut_ = true;
    return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        // After GetBuffer(10) and writing "abc", the padding NUL at index 3 ends the text and the
        // length becomes 3.
        s_.resize(std::strlen(s_.c_str()));
    } else {
        // Can only shorten: a newLength beyond the buffer keeps the current length.
        s_.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
    }
    bufferOut_ = false;
}

bool CString::LoadString(std::uint32_t id) {
    const char* s = plat::FindStringAnywhere(id);
    s_ = s ? s : "";
    // Tests the lookup, not the text, so an entry that exists but is empty still returns true.
    return s != nullptr;
}
