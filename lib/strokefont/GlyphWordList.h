// GlyphWordList: a list of 16-bit words on the paged list store, the two
// glyph tables of the stroke font (the glyph index and the stroke words).
#pragma once

#include <cstdint>

#include "lib/geometry/ImpGlist.h"

class GlyphWordList : public ImpGlist {
public:
    GlyphWordList() : ImpGlist(2) {}
    ~GlyphWordList() override = default;
    // 1 when added as the last word.
    int Add(std::int16_t word) { return Append(&word); }
    // Word n (1 to Count()); 0 outside.
    std::int16_t Get(int n) {
        std::int16_t w = 0;
        if (n < 1 || n > Count()) return 0;
        return Read(&w, n) ? w : 0;
    }
};
