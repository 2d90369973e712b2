// ImpGlist: base of the typed lists (points, integers, dimensions, font
// strokes): a RandomList that always keeps the order index, so items can be
// inserted at any place.
#pragma once

#include "lib/geometry/RandomList.h"

class ImpGlist : public RandomList {
public:
    explicit ImpGlist(unsigned itemSize) : RandomList(itemSize, 8000, 1) {}
    ~ImpGlist() override = default;

    // The item becomes item `number` (1 to Count() + 1); the store's code.
    int InsertAt(const void* item, int number);
    VirStore* Store() { return &store_; }
    VirStoreState StoreState() const { return store_.State(); }
    // Writes "ERROR = [...]" to the standard output when the order index
    // has lost its first page.
    void PrintError() const;
};
