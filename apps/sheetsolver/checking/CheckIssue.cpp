/*
 * Finds the record of an issue code in a text table by computing its offset, and turns the
 * resolution list in it into bit sets. Load takes the record length from the start of the file and
 * the group sizes from the header, and only then can it seek. A failure leaves a reason and
 * message id 0. Elements are copied into a fixed array, while markers, class counts and box are
 * bare pointers whose targets the caller must keep alive.
 */
#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/CheckTableEngine.h"

#include <cstdio>

#include "apps/sheetsolver/checking/detail/TableText.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Point3d.h"

using namespace checking_detail;

CheckIssue::CheckIssue(const std::string& path) : path_(path) {}

// Bits do not follow the numbers: 1 gives 128 and 16 gives 1. Numbers without a bit, such as 9 to
// 14, give 0, which Load treats as a bad record.
int CheckIssue::ResolutionBit(int number) {
    switch (number) {
    case 1: return kIgnore;
    case 2: return kDelete;
    case 3: return kReplace;
    case 4: return kConnect;
    case 5: return kAdd;
    case 6: return kModify;
    case 7: return kSelectNearest;
    case 8: return kSelectAny;
    case 15: return kClose;
    case 16: return kContinue;
    default: return 0;
    }
}

// Whatever lies outside 1000 to 2999 is critical, so 4005 is as well as 3005.
const char* CheckIssue::Severity(int code) {
    if (code >= 1000 && code < 2000) return "Minor";
    if (code >= 2000 && code < 3000) return "Serious";
    return "Critical";
}

int CheckIssue::Load(int code, int* firstResolution) {
    code_ = code;
    messageId_ = 0;
    loadError_.clear();
    detail_.clear();
    auto fail = [&](const std::string& why) {
        loadError_ = why;
        messageId_ = 0;
        return 0;
    };
    if (path_.empty()) return fail("no issue table");
    if (code < 1000 || code >= 5000) return fail("issue code outside 1000-4999");
    // Read-only and binary: the records are located by byte offsets.
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return fail("cannot open " + path_);
    // Closes the file on each of the returns that follow.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    char head[128];
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    const int length = ErrorRecordLength(std::string(head, got));
    if (length == 0) return fail(path_ + ": records are not lines of 128 bytes with CR LF or 127 with LF");
    ErrorHeader header;
    if (!ParseErrorHeader(std::string(head, static_cast<std::size_t>(length)), &header))
        return fail(path_ + ": header record unreadable");
    // Record 0 is the header and issue records start at index 2, grouped by thousands. With n1 =
    // 40 and n2 = 25, code 2003 is at 2 + 40 + 3 = 45 and code 3002 at 2 + 40 + 25 + 2 = 69.
    // Records of 128 bytes put code 2003 at offset 5760, and reading starts at 5761.
    long index;
    if (code < 2000) index = 2 + (code - 1000);
    else if (code < 3000) index = 2 + header.n1 + (code - 2000);
    else if (code < 4000) index = 2 + header.n1 + header.n2 + (code - 3000);
    else index = 2 + header.n1 + header.n2 + header.n3 + (code - 4000);
    // The first byte of a record is not part of its fields.
    if (std::fseek(f, static_cast<long>(length) * index + 1, SEEK_SET) != 0)
        return fail(path_ + ": no record for issue " + std::to_string(code));
    char rec[128];
    const std::size_t n = std::fread(rec, 1, static_cast<std::size_t>(length - 1), f);
    // Seeking past the end of a file can succeed, so a missing record may show up only here.
    if (n == 0) return fail(path_ + ": no record for issue " + std::to_string(code));
    ErrorRecord r;
    if (!ParseErrorRecord(std::string(rec, n), &r))
        return fail(path_ + ": record of issue " + std::to_string(code) + " unreadable");
    // Catches a table whose header counts do not fit its records, where the computed index lands
    // on another code.
    if (r.code != code) return fail(path_ + ": record for issue " + std::to_string(code) + " holds " + std::to_string(r.code));
    defaults_ = 0;
    offered_ = 0;
    int first = 0;
    // A critical issue is raised where the part itself must change: Continue
    // on the unchanged part meets the same situation and raises it again, so
    // it is not offered whatever the table lists (the issue window offers it
    // once the part was edited). So it is for a disconnected vertex, whose
    // way on is the connection, and for tables that ran away, which run
    // away again.
    const bool critical = (code >= 3000 && code < 4000) || code == 2001 || code == 2002 ||
                          code == CheckTableEngine::kRunawayIssue;
    // A negative number is offered but is not a default. The list 4, -2, 16 on code 1005 offers 32
    // + 4 + 1 = 37, with defaults 33 and first resolution 32. On a critical code 16 is skipped,
    // leaving 36 and 32.
    for (std::size_t i = 0; i < r.resolutions.size(); ++i) {
        const int number = r.resolutions[i];
        const int bit = ResolutionBit(number < 0 ? -number : number);
        if (bit == 0) return fail(path_ + ": issue " + std::to_string(code) + " lists resolution " + std::to_string(number));
        if (critical && bit == kContinue) continue;
        offered_ |= bit;
        if (number > 0) defaults_ |= bit;
        if (first == 0) first = bit;
    }
    messageId_ = r.messageId;
    // An empty list, or a critical issue that lists only Continue, falls back to Close.
    if (firstResolution) *firstResolution = first ? first : kClose;
    return 1;
}

// For code 1004, "2%s Error %d" gives 2 lines and the title "Minor Error 1004".
int CheckIssue::FormatTitle(const std::string& text, int code, std::string* title, int* lines) {
    std::size_t i = 0;
    int n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
    if (lines) *lines = n;
    const std::string body = text.substr(i);
    int strings = 0, numbers = 0;
    std::string out;
    for (std::size_t k = 0; k < body.size(); ++k) {
        if (body[k] != '%') {
            out += body[k];
            continue;
        }
        // A percent sign at the very end reads as a null character and so counts as an unknown
        // conversion.
        const char c = k + 1 < body.size() ? body[k + 1] : '\0';
        if (c == '%') {
            out += '%';
        } else if (c == 's' && strings++ == 0) {
            out += Severity(code);
        } else if (c == 'd' && numbers++ == 0) {
            out += std::to_string(code);
        } else {
            *title = body;
            return 0;
        }
        ++k;
    }
    *title = out;
    return 1;
}

int CheckIssue::AddElement(EntityRef ref) {
    if (ref.IsNull()) {
        elementCount_ = 0;
        return 1;
    }
    if (elementCount_ >= kMaxElements) return 0;
    elements_[elementCount_++] = ref;
    return 1;
}

EntityRef* CheckIssue::Element(int i) {
    if (i < 1 || i > elementCount_) return nullptr;
    // Points into the array itself, so the element changes under the caller once the list is
    // emptied and filled again.
    return &elements_[i - 1];
}

const Point3d* CheckIssue::MarkerPoint(int i) const {
    if (i < 1 || i > 2 || code_ == 2016 || !markers_) return nullptr;
    return &markers_[i - 1];
}

const Box3d* CheckIssue::Box() const { return code_ == 2016 ? nullptr : box_; }
