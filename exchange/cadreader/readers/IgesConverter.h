// The step machine of the IGES reader: one entry per step, in the order
// independent geometry, subfigure instances, associativities, annotations,
// then the subfigure definitions nothing instanced.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/cadreader/readers/IgesIndex.h"
#include "exchange/cadreader/readers/ImpBlocks.h"
#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/floatgeom/GeomList.h"

namespace cadreader {

class ImpDrawing;

class IgesConverter {
public:
    // Reads the matrices, builds the index and the stores.
    IgesConverter(const IgesGlobal& global, IgesDirectory& directory, IgesParams& reader);
    ~IgesConverter();
    IgesConverter(const IgesConverter&) = delete;
    IgesConverter& operator=(const IgesConverter&) = delete;

    // 1 when an entry was converted, 0 when all steps are done.
    int Step();
    // An entity tripped a math guard of the geometry (a conic whose end is
    // its centre): the drawing is refused, the entity named in a warning.
    bool GuardRefused() const { return guardRefused_; }
    const IgesEntry& Current() const { return current_; }
    ImpStores& Stores() { return stores_; }
    IgesIndex& Index() { return index_; }
    std::vector<IgesMatrix>& Matrices() { return matrices_; }
    ImpBlocks* TakeBlocks() { return blocks_.release(); }

private:
    // What converting an entity costs (the budget's work: conversions,
    // groups and the records merged on their way up) and the records and
    // named blocks it leaves, nested subfigures and arrays included.
    // Counted once per entity and remembered, before anything is converted.
    struct Weight {
        double work = 0, records = 0, blocks = 0;
    };
    Weight Weigh(std::int32_t pointer, int depth);
    // False (and the index refused, naming the subfigure) when converting
    // the current entry would pass the drawing's budget.
    bool WithinBudget();
    // The same for the whole drawing, before its first entry: every entry
    // the steps will convert, weighed together.
    bool DrawingWithinBudget();
    void RefuseOver(const std::string& entity);
    void LoadMatrices();
    // The next entry of the step's list that is not subordinate; false at
    // the end of the list.
    bool NextEntry(std::vector<IgesEntry>* list);

    const IgesGlobal& global_;
    IgesDirectory& directory_;
    IgesParams& reader_;
    IgesIndex index_;
    IgesEntry current_;
    bool guardRefused_ = false;
    std::vector<IgesMatrix> matrices_;
    int step_ = 0;
    std::size_t position_ = 1;
    // Made here and handed out with the stores: whoever takes the stores
    // frees them (the import driver).
    floatgeom::GeomList* list_ = nullptr;
    ImpDrawing* drawing_ = nullptr;
    std::unique_ptr<ImpBlocks> blocks_;
    ImpStores stores_;
    std::vector<Weight> weights_;
    std::vector<char> weighed_;  // 0 not yet, 1 being weighed, 2 done
    std::vector<char> instanced_;  // definitions an instance converts
    std::string overBudget_;     // the first (deepest) subfigure past the budget
};

}  // namespace cadreader
