// ImageIdMap: the renumbering of a model image. The writer squeezes removed
// records out, so the k-th live record of a table becomes record k; entry i
// of a table's ImageIdTable is the new id of old record i (0 when it is not
// written). Ids below a table's threshold (its first record not written)
// keep their numbers and are not looked up. The map outlives the writer so
// that the sections the file commands append can renumber their own ids.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/JournalledStore.h"

class ImageIdTable : public JournalledStore {
public:
    ImageIdTable() : JournalledStore(4, nullptr) {}
    // Sets entry i (appending up to it).
    bool Set(std::int32_t i, std::int32_t newId);
    std::int32_t Get(std::int32_t i);
};

class ImageIdMap {
public:
    ImageIdMap();

    // GEOMETRY (0), ELEMENT (1), FIGURE (2, also 3) or FLANGE (4); null else.
    ImageIdTable* Table(int kind);
    std::int32_t Translate(int kind, std::int32_t id);
    // Same kind, translated index, flag clear.
    EntityRef TranslateRef(EntityRef ref);
    std::int32_t Threshold(int kind) const;
    void SetThreshold(int kind, std::int32_t id);
    void Unlock();

private:
    static int Slot(int kind);
    std::unique_ptr<ImageIdTable> tables_[4];
    std::int32_t thresholds_[4] = {0, 0, 0, 0};
};
