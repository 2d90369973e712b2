// SituationRow: one row of the situation table: the key built from the
// member counts round a vertex and a matrix of six lines (the checker's side
// state) by eight columns (from its stage). An entry is a procedure row to
// start at (positive), nothing to do (0) or an issue code to report
// (negative).
#pragma once

#include <cstdint>

struct SituationRow {
    static constexpr int kLines = 6;
    static constexpr int kColumns = 8;
    std::int32_t key = 0;
    std::int32_t entries[kLines * kColumns] = {};
};
