// The search measures a sheet by its width and length; a stock sheet of the
// run carries its full size there and its nesting area (less the borders,
// plus the part gap, in the gap-outline frame) in usableX and usableY,
// which the strip refill narrows for its strips. For the true-shape search
// the nesting area stands in for the call; grid mode and group packing hand
// over sheets of their own sizes and are left as they are.
#pragma once

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Records.h"

namespace tsl::place_detail {

class UsableSheetSizes {
public:
    explicit UsableSheetSizes(StockSheet* s) : sheet_(s), width_(s->width), length_(s->length) {
        const EngineState& e = Engine();
        if (e.gridNesting || e.groupPacking || s->usableX <= 0 || s->usableY <= 0) return;
        s->width = s->usableX;
        s->length = s->usableY;
    }
    ~UsableSheetSizes() {
        sheet_->width = width_;
        sheet_->length = length_;
    }
    UsableSheetSizes(const UsableSheetSizes&) = delete;
    UsableSheetSizes& operator=(const UsableSheetSizes&) = delete;

private:
    StockSheet* sheet_;
    double width_, length_;
};

}  // namespace tsl::place_detail
