// The IGES entity walker and its items. ImpIConv converts the directory
// lists in a fixed order (geometry, subfigure instances, associativities,
// annotations, unused subfigure definitions), one entry per step, skipping
// entries that other entities own. Items read an entity's Parameter data
// and write into an output (a geometry list and a drawing); groups and
// subfigures collect their members privately and merge them into their
// parent's output through their placement. ImpIRefs maps a directory
// pointer to the entry it names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/import/readers/ImpItems.h"
#include "apps/import/readers/Impiges.h"
#include "apps/import/readers/Imptask.h"
#include "lib/geometry/Transform3d.h"

namespace imp {

class GeomList;
class ImpDrawing;
class ImpBlocks;
class ImpIConv;
namespace detail {
class IgesFields;
}

// One entity 124.
struct ImpIMatrix {
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double t[3] = {0, 0, 0};
    int form = 0;
    std::int32_t sequence = 0;
    std::int32_t next = 0;  // the matrix entry's own matrix pointer
};

class ImpIRefs {
public:
    void Build(ImpIDir& directory, const std::vector<ImpIMatrix>* matrices);
    // The kept entry (kinds 0, 2, 3, 4, 5) with that directory pointer.
    bool Find(std::int32_t pointer, ImpIDirEntry& out) const;
    // Overwrites the kept entry with that pointer.
    bool Update(std::int32_t pointer, const ImpIDirEntry& entry);
    // The chain of matrices from pointer m on into out (its first link and
    // appended copies); stops at the first repeated matrix. 1 when every
    // matrix of the chain was found.
    int ComposeMatrix(std::int32_t m, Transform3d& out) const;
    GeomList* topGeometry = nullptr;

private:
    struct Page {
        int kind;
        int position;  // 0-based
    };
    ImpIDir* directory_ = nullptr;
    const std::vector<ImpIMatrix>* matrices_ = nullptr;
    std::unordered_map<std::int32_t, Page> pages_;
};

// Where an item writes.
struct ImpIOutput {
    GeomList* geometry = nullptr;
    ImpDrawing* drawing = nullptr;
};

class ImpItem {
public:
    ImpItem(ImpIConv& conv, const ImpIDirEntry& entry, ImpIOutput output);
    virtual ~ImpItem();
    ImpItem(const ImpItem&) = delete;
    ImpItem& operator=(const ImpItem&) = delete;
    virtual int Process() { return 0; }

protected:
    // The entity's parameter record, the type number read; false (the file
    // marked damaged) when it cannot be read.
    bool Parameters(detail::IgesFields& f);
    void LoadMatrix();
    void BeginOutput();
    // Merges the private output into the parent's: points through the
    // private list's matrix, the scale, then the chain. With last the
    // private output is released.
    int EndOutput(const Transform3d* chain, double scale, int last);
    int ConvertReferenced(std::int32_t pointer);
    // The element attributes of the entry: the chain is always given, so
    // the model scale applies with or without a matrix.
    void Attributes(class Gbase& element) const;

    ImpIConv& conv_;
    ImpIDirEntry entry_;
    ImpIOutput output_;
    ImpIOutput parent_;
    bool private_ = false;
    std::unique_ptr<GeomList> privateGeometry_;
    std::unique_ptr<ImpDrawing> privateDrawing_;
    Transform3d transform_;
    std::string name_;  // a subfigure's own name, for the budget's message
    int blocksAtBegin_ = 0;  // the blocks listed before the private output began
};

// Geometry entities (100, 102, 104, 106, 110, 112, 116, 120, 122, 126).
class ImpIGeom : public ImpItem {
public:
    ImpIGeom(ImpIConv& conv, const ImpIDirEntry& entry, ImpIOutput output, int chainCode)
        : ImpItem(conv, entry, output), chainCode_(chainCode) {}
    int Process() override;

private:
    int chainCode_;
};
class ImpICcrv : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Process() override;
};
class ImpICups : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Process() override;
};
class ImpICyl : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Process() override;
};
// Associativity instance (402).
class ImpIAsI : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Process() override;
};
// Subfigure definition (308).
class ImpISf : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Process() override;
};
// Subfigure instances (408, 412, 414).
class ImpISfi : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Process() override;
};
// Annotation entities (202 .. 222, 106 forms 20, 21, 40).
class ImpIDim : public ImpItem {
public:
    using ImpItem::ImpItem;
    int Process() override;

private:
    // Opens the entry of a pointer and its parameters; false when none.
    bool Open(std::int32_t pointer, ImpIDirEntry& entry, detail::IgesFields& f);
    // The placement of a note, leader or witness line (t starts empty).
    void SubEntityTransform(std::int32_t pointer, Transform3d& t);
    NoteList ReadGeneralNote(std::int32_t pointer, int standAlone);
    std::unique_ptr<PlacedPolyline3d> ReadLeader(std::int32_t pointer, int standAlone);
    std::unique_ptr<Polyline3d> ReadWitnessLine(std::int32_t pointer, int standAlone);
    std::unique_ptr<ImpCentreLine> ReadCenterline();
    int level_ = 1;
};

class ImpIConv {
public:
    // source names the drawing in warnings.
    ImpIConv(const ImpIGlobal& global, ImpIDir& directory, const std::vector<std::string>& parameterLines,
             std::string source = std::string());
    ~ImpIConv();

    // One entry; non-zero while something was processed, 0 at the end.
    int Step();
    const ImpIDirEntry& Current() const { return current_; }
    ImpResult Result() const;
    // The file was found damaged: nothing it produced counts.
    bool Damaged() const { return damaged_; }
    void MarkDamaged() { damaged_ = true; }
    // Drops everything produced (a damaged file).
    void Clear();
    void Finish() {}

    std::unique_ptr<GeomList> TakeGeometry();
    std::unique_ptr<ImpDrawing> TakeDrawing();
    std::unique_ptr<ImpBlocks> TakeBlocks();

    // For the items.
    const ImpIGlobal& Global() const { return global_; }
    ImpIRefs& Refs() { return refs_; }
    ImpBlocks* Blocks() { return blocks_.get(); }
    ImpIDir& Directory() { return directory_; }
    // The parameter record of an entry. A record whose pointer lies outside
    // the Parameter section is not read (false); one without its record
    // delimiter is read from its own lines, unreadable fields as 0. Both are
    // reported as warnings naming the entity; the rest of the drawing stays.
    bool Record(const ImpIDirEntry& entry, detail::IgesFields& out, bool quiet = false);
    // A warning about one entity of the drawing.
    void Warn(const ImpIDirEntry& entry, const std::string& what) const;
    // Entities being converted up the chain (cycle and depth guard).
    bool Enter(std::int32_t sequence);
    void Leave() { active_.pop_back(); }
    bool HasAnnotation() const { return directory_.List(kIgesAnnotation) != nullptr; }
    double Bulge() const { return bulge_; }
    void SetBulge(double b) { bulge_ = b; }
    // One budget for the whole drawing: every merge of a group's or an
    // instance's output into its parent counts its records (and one for the
    // merge, and one for each listed block it moves), copies through
    // nesting levels included. Past it the file is
    // refused (Damaged) with a message naming the entity; false then.
    bool Spend(double records, const ImpIDirEntry& by, const std::string& name);
    bool OverBudget() const { return !refusal_.empty(); }
    // Why the drawing is refused; empty when it is not over the budget.
    const std::string& Refusal() const { return refusal_; }

private:
    // What converting an entity costs the budget (the records its merges
    // make, nested subfigures, groups and arrays included) and the records
    // and listed blocks it leaves in its parent's output. Counted once per
    // entity and remembered, before anything is converted, so that a tree
    // that multiplies is weighed in time proportional to its file.
    struct Weight {
        double work = 0, records = 0, blocks = 0;
    };
    Weight Weigh(std::int32_t pointer, std::size_t depth);
    // False (the drawing refused, naming the subfigure) when converting
    // every entry the steps will convert would pass the budget.
    bool DrawingWithinBudget();
    void RefuseOver(const ImpIDirEntry& by, const std::string& name);
    ImpIMatrix ReadMatrix(const ImpIDirEntry& entry);
    bool NextOfKind(int kind);

    const ImpIGlobal& global_;
    ImpIDir& directory_;
    const std::vector<std::string>& parameter_;
    ImpIRefs refs_;
    std::vector<ImpIMatrix> matrices_;
    std::unique_ptr<GeomList> geometry_;
    std::unique_ptr<ImpDrawing> drawing_;
    std::unique_ptr<ImpBlocks> blocks_;
    int state_ = 0;
    std::size_t position_ = 0;
    ImpIDirEntry current_;
    std::vector<std::int32_t> active_;
    bool damaged_ = false;
    double bulge_ = 0.05;
    std::string source_;
    double spent_ = 0.0;
    std::string refusal_;
    std::vector<Weight> weights_;
    std::vector<char> weighed_;    // 0 not yet, 1 being weighed, 2 done
    std::vector<char> instanced_;  // definitions an instance converts
    bool overFound_ = false;       // the first (deepest) subfigure past the budget
    ImpIDirEntry overEntry_;
    std::string overName_;
};

}  // namespace imp
