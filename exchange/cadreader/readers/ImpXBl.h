// The DXF block table: every block definition (BLOCK ... ENDBLK) with its
// geometry, annotation and nested inserts, and the expansion of an INSERT
// into plain geometry of the reader output (arrays, nesting, scale,
// rotation, extrusion). No block structure reaches the part file.
//
// Blocks are found by their full name through an index (the first
// definition of a name wins); only when no block has the full name do
// the first 19 characters decide (older writers cut names there), so that
// two long names never merge. An expansion refuses, with the text
// "dxf file format erro!", an undefined block, a block that inserts itself
// directly or through others, nesting beyond 32 levels, and inserts that
// would add more than 2 * 10^6 elements (or take as many expansions);
// the import then fails as a whole. What a block gives (its elements and
// expansions, nested inserts and arrays included) is counted once per
// block and remembered, and an insert is weighed before it is expanded, so
// a tree of blocks that multiply is refused at once, naming the block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/floatgeom/GeomList.h"

namespace cadreader {

// What a failed expansion throws out of a reader step.
struct DxfFormatError {
    const char* text = "dxf file format erro!";
};

// The marker base point of a BLOCK item: anonymous dimension blocks
// ("*D...") keep it and are placed where they were drawn.
inline constexpr float kBaseMarker[3] = {1234.5f, 8765.4f, 5678.1f};

struct DxfInsertRecord {
    static constexpr int32_t kUnresolved = 64000;
    int32_t blockIndex = kUnresolved;
    int32_t layer = 1;
    float x = 0, y = 0, z = 0;
    float rotation = 0;  // radians
    std::string name;    // kept while the index is unresolved
    float ex = 0, ey = 0, ez = 0;
    float sx = 1, sy = 1, sz = 1;
    float columnSpacing = 0, rowSpacing = 0;
    int32_t columns = 0, rows = 0;  // 0 places the block once, like 1
};

// The nested inserts of a block.
class ImpXIDl : public std::vector<DxfInsertRecord> {};

struct DxfBlockRecord {
    int32_t layer = 1;
    int32_t flags = 0;
    float bx = 0, by = 0, bz = 0;
    std::string name;
    std::unique_ptr<floatgeom::GeomList> geometry = std::make_unique<floatgeom::GeomList>();
    std::unique_ptr<ImpDrawing> drawing = std::make_unique<ImpDrawing>();
    ImpXIDl inserts;
    int32_t elementCount = 0;  // set when stored
};

// An affine map p -> L p + t and whether it keeps circles (all scales of
// equal magnitude along the way).
struct DxfPlacement {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float t[3] = {0, 0, 0};
    bool uniform = true;
    float maxScale = 1;  // the largest stretch, for chord tolerances

    floatgeom::Point3d Apply(float x, float y, float z) const {
        return {m[0] * x + m[1] * y + m[2] * z + t[0], m[3] * x + m[4] * y + m[5] * z + t[1],
                m[6] * x + m[7] * y + m[8] * z + t[2]};
    }
    floatgeom::Vector3d ApplyVector(float x, float y, float z) const {
        return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z, m[6] * x + m[7] * y + m[8] * z};
    }
    // this after o.
    DxfPlacement Then(const DxfPlacement& o) const;
    float Determinant() const;
    floatgeom::Transform3d AsTransform() const;
};

class ImpXBl {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr long long kMaxElements = 2'000'000;

    // Stores a finished block and returns its index (1-based).
    int AddBlock(std::unique_ptr<DxfBlockRecord> block);
    // The block an insert names: its full name, else the first block
    // whose first 19 characters agree; 0 when none.
    int FindBlock(const std::string& name) const;
    // The full name only.
    int FindExactBlock(const std::string& name) const;
    const DxfBlockRecord* Block(int index) const;
    int Count() const { return static_cast<int>(blocks_.size()); }

    // Appends an insert to the block being read, resolved by name when the
    // block is already known.
    void AddNestedInsert(DxfInsertRecord insert, DxfBlockRecord& block) const;

    // Expands one insert (and everything nested in it) into the target
    // list and store, placed by `parent` (the identity at the top); `tolerance`
    // is the chord tolerance of arcs that unequal scaling distorts.
    void ExpandInsert(const DxfInsertRecord& insert, floatgeom::GeomList& target, ImpDrawing& store,
                      const DxfPlacement& parent, float tolerance);

    long long ElementsAdded() const { return elementsAdded_; }

private:
    // What one placement of a block gives: elements and expansions (its
    // own included), each stopped just past kMaxElements.
    struct Yield {
        long long elements = 0, expansions = 0;
    };
    const Yield& YieldOf(int index, int depth);
    int Resolve(const DxfInsertRecord& insert) const;
    [[noreturn]] void Refuse(const std::string& block);

    void Expand(const DxfInsertRecord& insert, floatgeom::GeomList& target, ImpDrawing& store,
                const DxfPlacement& parent, float tolerance, int depth);

    std::vector<std::unique_ptr<DxfBlockRecord>> blocks_;
    static constexpr std::size_t kShortName = 19;
    std::unordered_map<std::string, int> index_;       // by name in lower case
    std::unordered_map<std::string, int> shortIndex_;  // first 19 characters -> the first such block
    std::vector<int> expanding_;  // block indexes up the current chain
    long long elementsAdded_ = 0;
    long long expansions_ = 0;
    // Per block (by index - 1); expansions < 0: not counted yet, or being
    // counted (a block met again up its own chain).
    std::vector<Yield> yields_;
    std::vector<char> counting_;
    std::string overBudget_;  // the first (deepest) block found past the budget
    std::string refusal_;     // the text thrown, kept while it is read
};

// The elements of `source` appended to `target` through the placement;
// arcs that a non-uniform placement distorts become chords within
// `tolerance`. Returns the number of elements added.
int AppendPlaced(floatgeom::GeomList& source, floatgeom::GeomList& target, const DxfPlacement& placement,
                 float tolerance);
// The number of elements (lines, arcs, lone points) of a list.
int CountElements(const floatgeom::GeomList& list);

}  // namespace cadreader
