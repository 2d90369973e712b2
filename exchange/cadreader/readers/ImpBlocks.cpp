/*
 * Builds one group record; a null name leaves it empty, and a long one still ends in zero.
 */
#include "exchange/cadreader/readers/ImpBlocks.h"

#include <cstring>

namespace cadreader {

ImpBlockRecord::ImpBlockRecord(const char* n, floatgeom::GeomList* l, std::int32_t f, std::int32_t c, std::int32_t fl)
    : list(l), first(f), count(c), flag(fl) {
    if (n) std::strncpy(name, n, kNameLength);
    name[kNameLength] = '\0';
}

}  // namespace cadreader
