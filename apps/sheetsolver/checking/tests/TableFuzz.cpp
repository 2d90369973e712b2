// Fuzz entry point of the three check-table readers. The first byte picks
// the reader (situation table, procedure table, issue table), the rest is
// the file. A table is either read whole or refused with a message and no
// rows; an issue record either loads with its own code or fails with a
// reason. Anything else, a crash or a sanitizer report is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/detail/TableText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    switch (data[0] % 3) {
    case 0: {
        std::vector<SituationRow> rows;
        if (!checking_detail::ParseSituationTable(text, "pctable1.dat", &rows, &error)) {
            if (!rows.empty() || error.empty()) std::abort();
        } else {
            for (std::size_t i = 1; i < rows.size(); ++i)
                if (rows[i].key <= rows[i - 1].key) std::abort();
        }
        break;
    }
    case 1: {
        std::vector<ProcedureRow> rows;
        if (!checking_detail::ParseProcedureTable(text, "pctable2.dat", &rows, &error)) {
            if (!rows.empty() || error.empty()) std::abort();
        } else {
            for (const ProcedureRow& r : rows)
                if (r.Kind() < 0 || r.Kind() > 3 || r.Number() < 0) std::abort();
        }
        break;
    }
    default: {
        const auto path = fuzzsupport::WriteInput("pcerror.dat", data + 1, size - 1);
        CheckIssue issue(path.string());
        for (int code : {1000, 1001, 1005, 2000, 2016, 3001, 4000, 4005}) {
            int first = 0;
            if (issue.Load(code, &first)) {
                if (issue.Code() != code || first == 0 || (issue.DefaultResolutions() & ~issue.OfferedResolutions()))
                    std::abort();
            } else if (issue.LoadError().empty()) {
                std::abort();
            }
        }
        break;
    }
    }
    return 0;
}
