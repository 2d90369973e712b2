// ExportProgress: the progress of the export's loop collection, shown in the
// status line as a percentage of the flat pattern's flanges.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "apps/sheetsolver/model/EscapeChecker.h"

namespace sheetfiles {

class ExportProgress : public EscapeChecker {
public:
    using StatusLine = std::function<void(const std::string&)>;
    ExportProgress(StatusLine status, std::int32_t total) : status_(std::move(status)), total_(total) {}

    // Code 6 with a total: shows the percentage and answers 1; else 0.
    int Progress(int code, std::int32_t count) override;
    // The stage-2 text with the percentage in it.
    static std::string Text(long percent);

private:
    StatusLine status_;
    std::int32_t total_;
};

}  // namespace sheetfiles
