#include "exchange/cadreader/readers/ImpXLayl.h"

#include <cstring>

namespace cadreader {

int ImpXLayl::LayerIndex(const char* name) {
    char key[kRecord] = {};
    if (name) std::strncpy(key, name, kRecord - 1);
    const size_t length = std::strlen(key);
    char record[kRecord];
    Rewind();
    for (int n = 1; ReadNext(record); ++n)
        if (std::strlen(record) == length && std::memcmp(record, key, length) == 0) return n;
    return Append(key) ? Count() : 0;
}

}  // namespace cadreader
