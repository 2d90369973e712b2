/*
 * Looks a layer name up in a hash map and appends it to the inherited list when new, its position
 * being the index.
 */
#include "exchange/cadreader/readers/ImpXLayl.h"

#include <cstring>

namespace cadreader {

int ImpXLayl::LayerIndex(const char* name) {
    char key[kRecord] = {};
    if (name) std::strncpy(key, name, kRecord - 1);
    std::string name_(key);
    if (auto it = index_.find(name_); it != index_.end()) return it->second;
    if (!Append(key)) return 0;
    index_.emplace(std::move(name_), Count());
    return Count();
}

}  // namespace cadreader
