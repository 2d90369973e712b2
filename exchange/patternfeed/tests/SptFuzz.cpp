// The SPT reader and the expansion on arbitrary bytes: every input is read
// or refused, and whatever is read expands within the limits, with no
// record delivered that could not be handed out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "exchange/patternfeed/PatternExpansion.h"
#include "exchange/patternfeed/SptFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    patternfeed::PatternList list;
    if (!patternfeed::ReadSpt(std::span(data, size), list)) return 0;
    if (!patternfeed::ExpandPatterns(list)) return 0;
    if (list.Count() > patternfeed::kMostRecords + 4 * 180) std::abort();
    patternfeed::SptPatternRecord r;
    for (std::size_t i = 1; i <= list.Count(); ++i)
        if (!list.Read(i, r)) std::abort();
    return 0;
}
