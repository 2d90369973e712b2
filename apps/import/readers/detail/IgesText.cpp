/*
 * Turns IGES text into sections of 80-column lines and reads typed values out of delimited
 * records. Load gathers the lines first and sorts them by the letter in column 73, after which
 * Section hands them out. Split cuts one record into fields and sets the cursor to the first; Int,
 * Real and String then each take the next field, so callers must read in the record's own order.
 */
#include "apps/import/readers/detail/IgesText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "apps/import/readers/Impfile.h"
#include "lib/igesformat/IgesFormat.h"

namespace imp::detail {

bool IgesLines::Load(Impfile& file) {
    if (file.Status() != Impfile::kOk) return false;
    file.SetLength(0, 300);
    file.Seek(0);
    std::vector<std::string> lines;
    for (;;) {
        file.ReadLine();
        if (file.Status() != Impfile::kOk) break;
        const std::string& l = file.Line();
        // The limit of 160 tells a merely long line from joined records: 100 characters are cut to
        // 80 below, while 240 become three records.
        if (l.size() > 160) {
            // A file without line breaks: 80-byte records.
            for (std::size_t i = 0; i < l.size(); i += 80) lines.push_back(l.substr(i, 80));
        } else {
            lines.push_back(l);
        }
    }
    // Sections are filled only after this check, so a read error adds nothing to them.
    if (file.Status() != Impfile::kEndOfFile) return false;
    for (std::string& l : lines) {
        if (l.size() > 80) l.resize(80);
        // The padding must come before the switch, since a shorter line has no l[72] to look at.
        if (l.size() < 80) l.append(80 - l.size(), ' ');
        switch (l[72]) {
            case 'S': start_.push_back(std::move(l)); break;
            case 'G': global_.push_back(std::move(l)); break;
            case 'D': directory_.push_back(std::move(l)); break;
            case 'P': parameter_.push_back(std::move(l)); break;
            case 'T': terminate_.push_back(std::move(l)); break;
            default: break;  // blank lines and trash between sections
        }
    }
    return true;
}

const std::vector<std::string>& IgesLines::Section(char letter) const {
    switch (letter) {
        case 'S': return start_;
        case 'G': return global_;
        case 'D': return directory_;
        case 'P': return parameter_;
        case 'T': return terminate_;
        default: return none_;
    }
}

bool IgesFields::Split(const std::string& text, std::size_t from, char field, char record) {
    next_ = 0;
    std::vector<igesformat::Field> fields;
    const bool complete = igesformat::SplitRecord(text, from, field, record, fields) == igesformat::SplitResult::kComplete;
    // Old fields go even when the split fails, which leaves AtEnd() true and the getters on their
    // defaults.
    fields_.clear();
    hollerith_.clear();
    if (!complete) return false;
    for (auto& f : fields) {
        fields_.push_back(std::move(f.text));
        hollerith_.push_back(f.hollerith);
    }
    return true;
}

long IgesFields::Int(long fallback) {
    if (AtEnd()) return fallback;
    // The cursor moves on even if the field then gives the fallback, so later fields keep their
    // places.
    const std::string& s = fields_[next_++];
    if (s.empty()) return fallback;
    const char* b = s.c_str();
    // from_chars does not accept a leading plus sign.
    if (*b == '+') ++b;
    long long v = 0;
    const auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec == std::errc() && r.ptr == s.c_str() + s.size()) {
        // long may have 64 bits, so the 32-bit range is checked by hand: 2147483648 gives the
        // fallback.
        if (v > 2147483647LL || v < -2147483648LL) return fallback;
        return static_cast<long>(v);
    }
    // A real where an integer stands ("3." ): its whole part.
    double d = 0.0;
    std::string t = s;
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    const char* tb = t.c_str();
    if (*tb == '+') ++tb;
    const auto q = std::from_chars(tb, t.c_str() + t.size(), d, std::chars_format::general);
    if (q.ec != std::errc() || !std::isfinite(d) || std::fabs(d) > 2147483647.0) return fallback;
    return static_cast<long>(d);
}

double IgesFields::Real(double fallback) {
    if (AtEnd()) return fallback;
    std::string s = fields_[next_++];
    if (s.empty()) return fallback;
    // from_chars knows only E as exponent letter: 1.5D2 becomes 1.5E2, which is 150.
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    const char* b = s.c_str();
    if (*b == '+') ++b;
    // "1." and ".5" are numbers in IGES.
    double v = 0.0;
    const auto r = std::from_chars(b, s.c_str() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return fallback;
    return v;
}

std::string IgesFields::String() {
    if (AtEnd()) return {};
    const bool h = hollerith_[next_];
    std::string s = fields_[next_++];
    // A field without a Hollerith count is used up but gives an empty string.
    return h ? s : std::string();
}

}  // namespace imp::detail
