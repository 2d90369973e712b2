// GeometryRecord: the stored doubles.
#include "apps/sheetsolver/model/GeometryRecord.h"

#include "apps/sheetsolver/model/detail/Bytes.h"

using namespace model_detail;

void GeometryRecord::Encode(std::uint8_t* b, int mode) const {
    PutF64(b, x);
    PutF64(b + 8, y);
    if (mode != 4) PutF64(b + 16, z);
}

GeometryRecord GeometryRecord::Decode(const std::uint8_t* b, int mode) {
    return GeometryRecord(GetF64(b), GetF64(b + 8), mode != 4 ? GetF64(b + 16) : 0.0);
}
