// ImageIdMap: old ids to new ids of a squeezed model image.
#include "apps/sheetsolver/model/ImageIdMap.h"

#include "apps/sheetsolver/model/detail/Bytes.h"

using namespace model_detail;

// Keeps a table of new ids for each kind of record and answers lookups from it. Set fills the
// entries, SetThreshold names the first id that needs a lookup, and Translate uses both. An
// unknown kind has slot -1 and translates to 0.
bool ImageIdTable::Set(std::int32_t i, std::int32_t newId) {
    std::uint8_t b[4];
    PutI32(b, newId);
    // Skipped entries become 0: Set(5, 3) on an empty table appends four zeros and then 3 as entry
    // 5.
    while (static_cast<std::int32_t>(Count()) < i - 1) {
        const std::uint8_t zero[4] = {};
        if (Write(const_cast<std::uint8_t*>(zero), 0) == 0) return false;
    }
    return Write(b, static_cast<std::int32_t>(Count()) >= i ? i : 0) != 0;
}

std::int32_t ImageIdTable::Get(std::int32_t i) {
    std::uint8_t b[4] = {};
    if (Read(b, i) <= 0) return 0;
    return GetI32(b);
}

ImageIdMap::ImageIdMap() {
    for (auto& t : tables_) t = std::make_unique<ImageIdTable>();
}

int ImageIdMap::Slot(int kind) {
    switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4: return 3;
    default: return -1;
    }
}

ImageIdTable* ImageIdMap::Table(int kind) {
    const int s = Slot(kind);
    return s < 0 ? nullptr : tables_[s].get();
}

std::int32_t ImageIdMap::Threshold(int kind) const {
    const int s = Slot(kind);
    return s < 0 ? 0 : thresholds_[s];
}

void ImageIdMap::SetThreshold(int kind, std::int32_t id) {
    const int s = Slot(kind);
    if (s >= 0) thresholds_[s] = id;
}

std::int32_t ImageIdMap::Translate(int kind, std::int32_t id) {
    const int s = Slot(kind);
    if (id == 0 || s < 0) return 0;
    // A threshold of 0 keeps every id. With threshold 5, id 4 stays 4 and id 6 is looked up.
    if (thresholds_[s] == 0 || id < thresholds_[s]) return id;
    return tables_[s]->Get(id);
}

EntityRef ImageIdMap::TranslateRef(EntityRef ref) {
    return EntityRef(ref.Table(), Translate(ref.Table(), static_cast<std::int32_t>(ref.Index())), 0);
}

void ImageIdMap::Unlock() {
    for (auto& t : tables_) t->Unlock();
}
