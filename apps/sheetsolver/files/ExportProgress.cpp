#include "apps/sheetsolver/files/ExportProgress.h"

namespace sheetfiles {

std::string ExportProgress::Text(long percent) {
    // The number goes in by substitution: the text is never a format, so its
    // percent signs stand as written.
    std::string text = "Exporting Part: Performing stage 2 out of 3 (identifying patterns). %ld% Done...";
    const auto at = text.find("%ld");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(percent));
    return text;
}

int ExportProgress::Progress(int code, std::int32_t count) {
    if (code != 6 || total_ == 0) return 0;
    const long percent = static_cast<long>(count) * 100 / total_;
    if (status_) {
        status_("");
        status_(Text(percent));
    }
    return 1;
}

}  // namespace sheetfiles
