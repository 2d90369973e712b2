/*
 * Writes text to a C stream; the first failure clears ok_, after which Put writes nothing and
 * Finish returns false.
 */
#include "apps/outwriter/detail/TextOut.h"

#include "platform/core/Crt.h"

namespace outwriter::detail {

bool TextOut::Put(std::string_view s) {
    if (!ok_) return false;
    if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) ok_ = false;
    return ok_;
}

std::string TextOut::Num(double v, int precision) { return plat::FormatC("%.*f", precision, v); }

bool TextOut::Finish() {
    // Buffered bytes may fail to reach the file only at this flush.
    if (ok_ && (std::fflush(f_) != 0 || std::ferror(f_))) ok_ = false;
    return ok_;
}

}  // namespace outwriter::detail
