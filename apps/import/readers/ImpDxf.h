// ImpDxf: the DXF reader. A keyword-driven scanner over the pairs of an
// ASCII DXF file (a group-code line, then a value line): each step reads one
// entity (or passes over one pair of something it does not read) and turns
// the geometric entities into lines, arcs and points of a geometry list.
// Keywords match the whole value, without regard to case; the drawing ends
// at the pair 0/EOF. A file that ends before it keeps what was read up to
// its end (an entity cut by the end is left out), with a warning; when
// the cut leaves nothing at all, the drawing is refused.
// An entity holding a number written with a decimal comma ("2,5") is left
// out with a warning naming its line; other values that are no number
// read as 0.
//
// Read here: LINE, 3DLINE, POINT, ARC, CIRCLE, TRACE, SOLID, 3DFACE,
// ELLIPSE, LWPOLYLINE, MLINE, POLYLINE (with VERTEX and SEQEND; bulges, closed
// polylines, meshes), SPLINE (rational, or its fit points), the sections,
// block definitions and INSERT (nested, arrayed, scaled, rotated,
// extruded), TEXT (a stand-alone note of the drawing container) and
// DIMENSION (its "*D" block placed as stored: geometry into the container's
// own list, notes into its notes, and a reference to both). XLINE and RAY
// produce nothing. Each placed insert or dimension is listed in the block
// list by name and record range. An insert of a block already being expanded up the chain adds nothing,
// and nesting stops at 32 levels. One budget holds for the whole drawing:
// before an insert is expanded, what it gives is counted block by block
// (each block once, its records, notes and nested placements times their
// array cells, a placement as 8 records), and a drawing whose inserts give more than 10^7 records
// is refused with the name of the block that passes the budget.
//
// An insert names its block in full; only when no block has that full
// name do the first 19 characters decide (older writers cut names there),
// so two long names never merge. The first definition of a name is the one
// used. A scale component of 0 flattens the insert along that axis (the
// arcs of a planar block stay arcs while their plane is scaled alike). An
// array repeats the whole block in every cell, its notes and nested
// inserts included. Curves are chorded within the tolerance in drawing
// units: a nested insert is chorded with the tolerance divided by the
// scales of the inserts around it. Each placed insert, nested ones
// included, is listed.
// The layer of a BLOCK header becomes the layer of every later entity that
// names none. Entities of the BLOCKS section outside a block definition are
// drawn like those of ENTITIES. Polyface meshes are left out with a warning.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/import/readers/Imptask.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/geometry/Vector3d.h"

namespace imp {

class GeomList;
class ImpLayerMap;
class ImpDrawing;
class ImpBlocks;

// Object-to-world transform of the DXF arbitrary axis algorithm; the
// identity for an extrusion of (0, 0, 0).
Transform3d ArbitraryAxisMatrix(const Vector3d& extrusion);

class ImpDxf : public Imptask {
public:
    ImpDxf(Impfile* input, int includeDimensions, int includeText);
    ~ImpDxf() override;

    int Read() override;
    void EntityName(std::string& out) const override;
    // The chord tolerance of curves (ellipses, bulges through the list);
    // a tolerance that is not positive is refused (false, nothing changes).
    bool SetTolerance(double tolerance);
    double Tolerance() const { return tolerance_; }

    // The reader keeps the layer map; the geometry list goes to the caller.
    std::unique_ptr<GeomList> TakeGeometry();
    // The annotation and the placed blocks; the caller keeps them.
    std::unique_ptr<ImpDrawing> TakeDrawing();
    std::unique_ptr<ImpBlocks> TakeBlocks();
    const ImpLayerMap* Layers() const { return layers_.get(); }
    bool Finished() const { return finished_; }

private:
    struct Pair {
        int code = 0;
        std::string value;
        long line = 0;  // of the value, 1-based
    };
    bool NextPair(Pair& p);
    int Step();
    void PushBack(const Pair& p) {
        next_ = p;
        haveNext_ = true;
    }
    double Real(const Pair& p) const;
    long Int(const Pair& p) const;
    int LayerNumber(const std::string& name);
    void Refuse(const std::string& why = std::string());
    void Warn(const std::string& what) const;
    // The block an insert names: the full name, else the first block
    // defined whose first 19 characters agree; null when none.
    struct Block;
    const Block* FindBlock(const std::string& name) const;
    void SkipEntity();
    // Nothing drawn so far: no geometry and no annotation.
    bool NothingRead() const;

    void ReadLine(const std::string& kind);
    void ReadPoint();
    void ReadArc(bool circle);
    void ReadCorners(const std::string& kind);
    void ReadEllipse();
    void ReadLwPolyline();
    void ReadPolyline();
    void ReadSpline();
    void ReadMline();
    void ReadText();
    void ReadDimension();

    struct Attr {
        int layer = 1;
        int style = 1;
        double thickness = 0.0;
        bool visible = true;
        Vector3d extrusion;
    };
    // Reads the pairs of one entity up to its code 0; handle() takes the
    // entity's own codes and returns false for codes it does not use.
    template <class F>
    void Pairs(Attr& a, F&& handle);

    void EmitLine(const Attr& a, const Transform3d* m, const Point3d& s, const Point3d& e, int mode = 3);
    // `sweep` in radians, (0, 2 pi]; the arc runs from the start point
    // about the centre, the end point only where the sweep is not given.
    void EmitArc(const Attr& a, const Transform3d* m, double cx, double cy, double sx, double sy, double ex,
                 double ey, double z, double sweep, int mode = 3);
    void EmitBulge(const Attr& a, const Transform3d* m, const Point3d& p0, const Point3d& p1, double bulge,
                   double z, int mode);

    struct Insert {
        std::string name;
        Point3d at;
        Vector3d scale{1, 1, 1};
        double rotation = 0.0;  // radians
        int columns = 1, rows = 1;
        double columnSpacing = 0.0, rowSpacing = 0.0;
        Vector3d extrusion;
        int type = 0;  // 0 INSERT, 1 DIMENSION
    };
    struct Block {
        std::string name;  // in full
        Point3d base;
        std::unique_ptr<GeomList> geometry;
        std::unique_ptr<ImpDrawing> drawing;  // its TEXT notes and nested dimensions
        std::vector<Insert> inserts;
    };
    // What an insert adds, in its parent's coordinates: its block's own
    // geometry (every cell), the inserts nested in it (every cell, each
    // kept apart so that it can be listed), and the notes of all of them.
    struct Placed {
        std::string name;  // of the block, for the instance list
        std::unique_ptr<GeomList> geometry;
        std::vector<Placed> nested;
        std::unique_ptr<ImpDrawing> drawing;
    };
    void ReadBlock();
    void ReadInsert();
    // The content of an insert in its parent's coordinates, curves chorded
    // within `tolerance` in those coordinates; null parts when it adds
    // nothing.
    Placed Instance(const Insert& ins, int depth, std::vector<std::string>& expanding, double tolerance);
    // A dimension's block as stored (through its extrusion only).
    Placed DimensionContent(const Insert& dim, int depth, std::vector<std::string>& expanding, double tolerance);
    // What an insert of the block gives, in records: its own records and
    // notes, and each nested insert's (times its cells) with its
    // placement (as 8); each block counted once. cut: a chain was cut (a cycle or
    // the nesting limit), so the count is not kept.
    double Expansion(const Block& block, int depth, std::vector<const Block*>& chain, bool& cut);
    // Counts a top-level insert or dimension against the drawing's budget;
    // false (the drawing refused) when it passes.
    bool WithinBudget(const Insert& ins);
    // The records of a placed insert's geometry, nested parts included.
    static double Records(const GeomList* geometry, const std::vector<Placed>& nested);
    // A placed insert's geometry appended to a list, nested parts after
    // its own, none listed.
    static void AppendAll(Placed& placed, GeomList& to);
    // Appends a placed insert's geometry to a list, nested parts after
    // its own, and lists every part that adds records, the nested ones
    // first; the number of records added.
    int AppendListed(Placed& placed, GeomList& to);
    // Adds a placed dimension to a drawing: geometry into its own list,
    // notes, and the reference to both.
    static void AddDimension(Placed& dim, ImpDrawing& to);
    // Merges one drawing into another with the dimension references moved
    // to their new places; the geometry of dimensions goes through place().
    template <class F>
    static void MergeDrawing(ImpDrawing& from, ImpDrawing& to, const Transform3d* chain, F&& place);
    ImpDrawing* TargetDrawing();
    // The block being defined (a discarded later definition included).
    Block& OpenBlock();
    void ListInstance(const std::string& name, GeomList* list, int start, int count);

    std::unique_ptr<GeomList> geometry_;
    std::unique_ptr<ImpDrawing> drawing_;
    std::unique_ptr<ImpBlocks> instanceList_;
    GeomList* target_ = nullptr;  // where entities go: the drawing or the open block
    // Block names are matched without regard to case, as DXF readers do.
    std::unordered_map<std::string, Block> blocks_;  // by full name, in lower case
    std::unordered_map<std::string, std::string> byShortName_;  // 19 characters -> the first full name (lower case)
    // The largest scale each block (by name, lower case) is drawn at through
    // the inserts of the drawing, nested ones multiplied: the curves read
    // inside a block are chorded finer (or coarser) by it, so that every
    // instance keeps the tolerance in drawing units.
    std::unordered_map<std::string, double> blockScale_;
    void ScanInsertScales();
    // The chord tolerance of a curve read now, in the coordinates it is
    // read in.
    double CurveTolerance() const;
    std::string openBlock_;
    bool blockOpen_ = false;
    int instances_ = 0;
    std::unordered_map<const Block*, double> expansion_;  // what one insert of a block gives
    double budgetUsed_ = 0.0;  // records the drawing's inserts give so far
    std::string overBudget_;  // the first block that alone passes the budget
    bool tooDeep_ = false;    // a block nested past the depth bound was left out (said once)

public:
    int BlockCount() const { return static_cast<int>(blocks_.size()); }
    int InstanceCount() const { return instances_; }

private:
    std::unique_ptr<ImpLayerMap> layers_;
    std::unordered_map<std::string, int> layerNumbers_;
    int section_ = 0;  // 0 outside, 88 BLOCKS, 89 ENTITIES
    Pair next_;  // a pair read ahead (the code 0 that ended an entity)
    bool haveNext_ = false;
    bool finished_ = false;
    bool sawEof_ = false;
    long lineNo_ = 0;          // lines read so far
    long entityLine_ = 0;      // line of the keyword of the entity being read
    bool cut_ = false;         // the file ended inside an entity
    int defaultLayer_ = 1;     // of an entity without group 8 (the last BLOCK header's)
    mutable std::string badNumber_;  // the decimal comma met in the entity being read
    // The entities that draw geometry, by their lower-case keyword.
    void ReadGeometryEntity(const std::string& k);
    Block discarded_;          // a later definition of a name already defined
    std::string lastKeyword_;
    double tolerance_ = 0.05;
};

}  // namespace imp
