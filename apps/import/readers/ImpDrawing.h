// ImpDrawing: the annotation of a drawing in one form for all readers:
// fifteen lists of flat records. An item's parts (notes, leaders, witness
// lines, points, characters) are stored in the container's shared lists and
// referred to by 1-based numbers, so every record is plain values and a
// list can be copied or dropped without a walk. Records are numbered from 1
// in the order appended; a run is its first number and its length.
//
// Each item list Appends an item (storing its parts first), Reads record n
// back into a new item with new parts, and ReadNext walks the list after a
// Rewind. CopyTransformed merges a drawing into another through an
// instance's transform and scale (block inserts, subfigures).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/import/readers/ImpItems.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"

namespace imp {

class GeomList;
class ImpDrawing;

// A list of fixed records with a current position (0 = before the first).
// Add and Next move records; the item lists add Append and Read of items.
template <class R>
class ImpRecordList {
public:
    int Add(const R& r) {
        records_.push_back(r);
        position_ = Count();
        return Count();
    }
    int Count() const { return static_cast<int>(records_.size()); }
    int Position() const { return position_; }
    void Rewind() { position_ = 0; }
    int SetPosition(int n) {
        if (n < 1 || n > Count()) return 0;
        position_ = n;
        return 1;
    }
    // Record n (1-based), null outside the list.
    const R* At(int n) const { return n >= 1 && n <= Count() ? &records_[static_cast<std::size_t>(n - 1)] : nullptr; }
    int Update(int n, const R& r) {
        if (n < 1 || n > Count()) return 0;
        records_[static_cast<std::size_t>(n - 1)] = r;
        return 1;
    }
    // The record after the current one; 0 at the end.
    int Next(R& out) {
        if (position_ >= Count()) return 0;
        out = records_[static_cast<std::size_t>(position_++)];
        return 1;
    }

protected:
    std::vector<R> records_;
    int position_ = 0;
};

// Stored records.
struct PointRecord {
    double x = 0, y = 0, z = 0;
};
struct NoteRecord {
    std::int32_t chars = 0;
    double width = 0, height = 0;
    double direction[3] = {1, 0, 0};
    double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    double start[3] = {0, 0, 0};
    double angle = 0;
    std::int32_t mirror = 0, rotateInternal = 0, font = 1, level = 0;
    std::int32_t text = 0;  // number of the first character in the text store
    std::int32_t standAlone = 0;
};
struct WitnessRecord {
    std::int32_t firstPoint = 0, count = 0, kind = 0, standAlone = 0;
};
struct LeaderRecord {
    std::int32_t kind = 0;
    double width = 0, height = 0;
    double head[3] = {0, 0, 0};
    std::int32_t firstPoint = 0, count = 0, level = 0, standAlone = 0;
};
struct CentreLineRecord {
    std::int32_t kind = 0, firstPoint = 0, count = 0;
};
struct LabelRecord {
    std::int32_t kind = 0, firstNote = 0, firstLeader = 0, noteCount = 0, leaderCount = 0;
};
struct FlagNoteRecord {
    std::int32_t kind = 0;
    double point[3] = {0, 0, 0};
    double rotation = 0;
    std::int32_t firstNote = 0, firstLeader = 0, noteCount = 0, leaderCount = 0;
};
struct LinearRecord {
    std::int32_t kind = 0, firstNote = 0, firstWitness = 0, secondWitness = 0, firstLeader = 0, secondLeader = 0,
                 noteCount = 0;
};
struct RadialRecord {
    std::int32_t kind = 0, firstNote = 0, firstLeader = 0, secondLeader = 0;
    double centre[3] = {0, 0, 0};
    std::int32_t noteCount = 0;
};
struct OrdinateRecord {
    std::int32_t kind = 0, firstNote = 0, witness = 0, leader = 0, noteCount = 0;
};
struct PointDimRecord {
    std::int32_t kind = 0, noteCount = 0, firstNote = 0, leader = 0;
};
struct AngularRecord {
    std::int32_t kind = 0, firstNote = 0, firstWitness = 0, secondWitness = 0;
    double vertex[3] = {0, 0, 0};
    double radius = 0;
    std::int32_t firstLeader = 0, secondLeader = 0, noteCount = 0;
    double normal[3] = {0, 0, 1};
};
// Where one expanded DXF dimension lies in the drawing's own geometry list
// and in its notes.
struct ImpXDRef {
    std::uint32_t Glist_beg = 0, Glist_num = 0, Text_beg = 0, Text_num = 0;
};

class ImpIPl : public ImpRecordList<PointRecord> {
public:
    // Appends the points; the number of the first (the next free number for
    // none).
    int AppendPoints(const std::vector<Point3d>& points);
    std::vector<Point3d> ReadPoints(int first, int count) const;
};
class ImpITl : public ImpRecordList<char> {
public:
    int AppendText(const std::string& text);
    std::string ReadText(int first, int count) const;
};

class ImpINlst : public ImpRecordList<NoteRecord> {
public:
    // Every note with its characters; the number of the first note appended.
    static int AppendNotes(const NoteList& notes, ImpDrawing& drawing);
    static NoteList ReadNotes(int first, int count, ImpDrawing& drawing);
    static std::unique_ptr<DimFrame> Read(int n, ImpDrawing& drawing);
    static std::unique_ptr<DimFrame> ReadNext(ImpDrawing& drawing);
};
class ImpILl : public ImpRecordList<LeaderRecord> {
public:
    static int Append(const PlacedPolyline3d& leader, ImpDrawing& drawing);
    static int AppendAll(const LeaderList& leaders, ImpDrawing& drawing);
    static std::unique_ptr<PlacedPolyline3d> Read(int n, ImpDrawing& drawing);
    static LeaderList ReadRun(int first, int count, ImpDrawing& drawing);
};
class ImpIWl : public ImpRecordList<WitnessRecord> {
public:
    static int Append(const Polyline3d& witness, ImpDrawing& drawing);
    static std::unique_ptr<Polyline3d> Read(int n, ImpDrawing& drawing);
};

// The item lists. Append returns the item's number; Read null for a number
// outside the list.
#define IMP_ITEM_LIST(List, Item, Record)                                  \
    class List : public ImpRecordList<Record> {                            \
    public:                                                                \
        static int Append(const Item& item, ImpDrawing& drawing);          \
        static std::unique_ptr<Item> Read(int n, ImpDrawing& drawing);     \
        static std::unique_ptr<Item> ReadNext(ImpDrawing& drawing);        \
    };
IMP_ITEM_LIST(ImpIAlst, ImpAngularDim, AngularRecord)
IMP_ITEM_LIST(ImpIClst, ImpCentreLine, CentreLineRecord)
IMP_ITEM_LIST(ImpIlstD, ImpRadialDim, RadialRecord)
IMP_ITEM_LIST(ImpIlstL, DimGraphic, LinearRecord)
IMP_ITEM_LIST(ImpIOlst, ImpOrdinateDim, OrdinateRecord)
IMP_ITEM_LIST(ImpIPlst, ImpPointDim, PointDimRecord)
IMP_ITEM_LIST(ImpIRlst, ImpRadialDim, RadialRecord)
IMP_ITEM_LIST(ImpIFlst, ImpFlagNote, FlagNoteRecord)
IMP_ITEM_LIST(ImpIlstG, ImpLabel, LabelRecord)
#undef IMP_ITEM_LIST
class ImpXDlx : public ImpRecordList<ImpXDRef> {};

class ImpDrawing {
public:
    ImpDrawing();
    ~ImpDrawing();
    ImpDrawing(const ImpDrawing&) = delete;
    ImpDrawing& operator=(const ImpDrawing&) = delete;

    // 1 when any of the fifteen lists holds a record (the geometry list is
    // not looked at).
    int HasData() const;
    // The list of expanded dimension geometry (made on first use).
    GeomList* CreateGeometry();
    GeomList* Geometry() const { return geometry_.get(); }

    ImpIAlst& Angular() { return angular_; }
    ImpINlst& Notes() { return notes_; }
    ImpIClst& CentreLines() { return centreLines_; }
    ImpIlstD& Diameters() { return diameters_; }
    ImpIlstL& Linears() { return linears_; }
    ImpIOlst& Ordinates() { return ordinates_; }
    ImpIPlst& PointDims() { return pointDims_; }
    ImpIRlst& Radii() { return radii_; }
    ImpIFlst& FlagNotes() { return flagNotes_; }
    ImpIlstG& Labels() { return labels_; }
    ImpIPl& Points() { return points_; }
    ImpILl& Leaders() { return leaders_; }
    ImpIWl& Witnesses() { return witnesses_; }
    ImpITl& Text() { return text_; }
    ImpXDlx& DimensionRefs() { return dimensionRefs_; }

    // Appends every item of this drawing to the destination as a copy
    // mapped through the chain (null: the identity) and then scaled. This
    // drawing's content stays as it was (its list positions move); the
    // dimension references and the geometry list are not copied.
    void CopyTransformed(ImpDrawing& destination, const Transform3d* chain, double scale);

private:
    ImpIAlst angular_;
    ImpINlst notes_;
    ImpIClst centreLines_;
    ImpIlstD diameters_;
    ImpIlstL linears_;
    ImpIOlst ordinates_;
    ImpIPlst pointDims_;
    ImpIRlst radii_;
    ImpIFlst flagNotes_;
    ImpIlstG labels_;
    ImpIPl points_;
    ImpILl leaders_;
    ImpIWl witnesses_;
    ImpITl text_;
    ImpXDlx dimensionRefs_;
    std::unique_ptr<GeomList> geometry_;
};

}  // namespace imp
