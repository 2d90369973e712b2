// The readers' list of named groups: each record names the list a group's
// geometry was merged into, the number of its first element there and how
// many it has.
#pragma once

#include <cstdint>

#include "exchange/floatgeom/GeomList.h"
#include "exchange/floatgeom/ImpGlist.h"

namespace cadreader {

struct ImpBlockRecord {
    static constexpr int kNameLength = 19;
    char name[kNameLength + 1] = {};
    floatgeom::GeomList* list = nullptr;
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::int32_t flag = 0;

    ImpBlockRecord() = default;
    // Copies up to 19 characters of the name.
    ImpBlockRecord(const char* n, floatgeom::GeomList* l, std::int32_t f, std::int32_t c, std::int32_t fl);
};

class ImpBlocks : public floatgeom::TypedGlist<ImpBlockRecord> {
public:
    ~ImpBlocks() override = default;
};

}  // namespace cadreader
