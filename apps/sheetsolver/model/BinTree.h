// BinTree: the spatial index of a model's elements, an octree of bins for a
// 3D model (mode 8) and a quadtree for a flat model (mode 4). Each element
// lies in the deepest bin whose region holds its box without crossing one of
// that bin's centre planes; bin 1 holds the elements outside the root box
// and bin 2 is the root. A bin's elements form a list linked through the
// element records (binPrev, binNext), which the tree reaches only through
// its three virtual operations; the ends of a list hold -bin id. Besides the
// tree it keeps the model's extent and, around a bulk rebuild, the table of
// element boxes MaxMin. Only one bin record is in memory at a time.
//
// A root box taken from the extent (MakeTables) fits the part as it grows:
// an element that falls outside it makes the tree build itself again on a
// root at least twice as large, so a model built element by element from
// an empty extent is indexed as well as one built in bulk. Such a root goes
// as deep as the step asks (15 levels at most), past the level count given,
// so that its deepest bins keep their size as the part grows. A root box set
// by the caller stays as it is. A tree emptied by Reset takes up its two
// bins again when the next element enters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "apps/sheetsolver/model/BinRecord.h"
#include "apps/sheetsolver/model/JournalledStore.h"
#include "lib/geometry/Box2d.h"
#include "lib/geometry/Box3d.h"

class BinQuery;

// The region box of each level of one search or insertion path. A caller
// that enters or searches many times passes one to every call.
class BinWorkArray {
public:
    std::vector<Box3d> levels;
};

class BinTree {
public:
    BinTree(int mode, int maxLevels, double step);
    BinTree(const BinTree&) = delete;
    BinTree& operator=(const BinTree&) = delete;

    // pair points at {previous, next}. The tree alone knows no elements:
    // all three answer 0.
    virtual int SetBinLink(std::int32_t elementId, std::int32_t value, int which);
    virtual int SetBinLinks(std::int32_t elementId, const std::int32_t* pair);
    virtual int GetBinLinks(std::int32_t elementId, std::int32_t* pair);
    virtual ~BinTree();
    // The box an element was placed with, for a rebuild of the tree; 0 when
    // it is not known (the base knows the boxes it placed itself).
    virtual int ElementBox(std::int32_t elementId, Box3d* box);

    int Mode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    int MaxLevels() const { return maxLevels_; }
    void SetMaxLevels(int n) { maxLevels_ = levelLimit_ = n; }
    double Step() const { return step_; }
    void SetStep(double s) { step_ = s; }
    const Box3d* RootBox() const { return rootBox_.get(); }
    // True while the root box follows the part (taken from the extent).
    bool RootFollowsPart() const { return fitRoot_; }
    // How often the root box grew since the tree was built.
    std::uint32_t RootGrowths() const { return growths_; }
    const Box3d& Extent() const { return extent_; }
    BinRecord* BinBuffer() { return binBuffer_.get(); }
    std::int32_t* CurrentBinId() { return &currentBin_; }
    std::int32_t SearchStamp() const { return stamp_; }
    JournalledStore* TreeList() const { return treeList_.get(); }
    JournalledStore* MaxMin() const { return maxMin_.get(); }

    // which 0 the tree, 1 MaxMin; create 1 builds, 0 frees. The store, or
    // null after freeing.
    JournalledStore* MakeTables(int which, int create);
    void SetRootBox(const Box3d* box);
    // Before the first element of a part whose elements are known (a file
    // read whole): the boxes, in the order the elements will enter, grow a
    // root that follows the part as their entries would, but at once, so
    // that the loading part does not build the tree again each time it
    // outgrows its root. The elements then enter a tree like the one the
    // rebuilds would leave. False (nothing changed) when the tree holds an
    // element or its root box is the caller's, or no box needs more root.
    bool PlanRoot(const std::vector<Box3d>& boxes);

    // id > 0 grows the extent and records the box in MaxMin; a negative id
    // only places the element (the bulk rebuild). The bin id, 0 when not
    // entered, -id when only MaxMin took the box.
    std::int32_t EnterElement(std::int32_t id, const Box3d& box, BinWorkArray* work = nullptr);
    std::int32_t EnterElement(std::int32_t id, const Box2d& box, BinWorkArray* work = nullptr);
    // The bin it left, 0 when it was in none, 1 without a tree.
    std::int32_t RemoveElement(std::int32_t id);
    // The bin holding an element (following its previous links), 0 none.
    std::int32_t FindBin(std::int32_t id);

    std::int32_t LoadBin(std::int32_t id);
    std::int32_t StoreBin(std::int32_t id);
    void MarkBinModified() { currentBin_ = currentBin_ < 0 ? currentBin_ : -currentBin_; }

    // Son number 1-8 (1-4 in a quadtree) whose region holds the box, 0 when
    // it crosses a centre plane; the son's region goes to level L + 1.
    int SelectOctant(int level, BinWorkArray& work, const Box3d& box);
    void ChildBox(int level, BinWorkArray& work, int son);

    void Reset(int code);
    std::int32_t NextSearchStamp();

    int SearchBox(const Box3d& box, std::int32_t stamp, BinQuery* query, BinWorkArray* work = nullptr);
    int SearchBox(const Box2d& box, std::int32_t stamp, BinQuery* query, BinWorkArray* work = nullptr);
    int WalkAll(std::int32_t stamp, BinQuery* query, BinWorkArray* work = nullptr);
    // Hands the current bin to the query; 1 to go on, 0 to stop.
    int VisitBin(BinQuery* query, const Box3d& region, std::int32_t restore, std::int32_t stamp);

    // 0 the tree, 1 the extent and MaxMin, 2 both.
    int Dump(int level, std::FILE* file = nullptr);

protected:
    void EmptyExtent() { extent_.Reset(); }
    // The next stamp starts again at 1 and clears the stamps the bins keep:
    // a bin reordered under an old stamp must not pass for a fresh search.
    void ClearSearchStamp() { stamp_ = 0x10000; }
    // A stored tree's settings, taken as they are (the model image).
    void LoadTreeState(int maxLevels, double step, const Box3d& root, const Box3d& extent);

private:
    BinWorkArray* BeginWork(BinWorkArray* given, std::unique_ptr<BinWorkArray>& own);
    void LevelsFromBox(const Box3d& box);
    // The level count of a root box that follows the part.
    void FitLevels(const Box3d& box);
    bool HasBins() const { return treeList_ && treeList_->Count() >= 2; }
    // Appends bins 1 and 2 to the empty TreeList; 2 becomes current.
    void MakeRootBins();
    // A root box at least twice the old one that holds the extent, the box
    // and every element in the tree, and the tree built again on it; false
    // (nothing changed) when it cannot be done.
    bool GrowRoot(const Box3d& box);
    // Down from the root to the deepest bin that holds the box; the bin.
    std::int32_t Place(std::int32_t id, const Box3d& box, BinWorkArray* work, std::int32_t previous);
    // The bin at the end of the previous links from v, 0 for a damaged
    // list (a link that cannot be read, or a loop).
    std::int32_t ListHead(std::int32_t v);
    std::int32_t Enter(std::int32_t id, const Box3d& box, BinWorkArray* work);
    // Links the element first in the bin; the bin that was current before
    // (previous, when positive) is current again afterwards.
    std::int32_t InsertAtHead(std::int32_t bin, std::int32_t id, std::int32_t previous);
    bool RootHolds(const Box3d& box) const;
    bool Holds(const Box3d& root, const Box3d& box) const;
    // The root a rebuild makes for the box need around the old root (null
    // or empty: none); false when none can be made.
    bool GrownRoot(const Box3d& need, const Box3d* old, Box3d* root) const;
    // SelectOctant with the coordinate tolerance t taken once by the caller.
    int SelectOctant(int level, BinWorkArray& work, const Box3d& box, double t);
    int Qualifies(std::int32_t stamp) const;
    int TestRegion(BinQuery* query, const Box3d& region, std::uint16_t step) const;
    int Search(const Box3d* box, std::int32_t stamp, BinQuery* query, BinWorkArray* work);

    Box3d extent_;
    int mode_;
    int maxLevels_;
    double step_;
    std::unique_ptr<Box3d> rootBox_;
    std::unique_ptr<BinRecord> binBuffer_;
    std::unique_ptr<JournalledStore> treeList_;
    std::unique_ptr<JournalledStore> maxMin_;
    std::int32_t currentBin_ = 0;
    std::int32_t stamp_ = 0;
    int levelLimit_;
    bool fitRoot_ = false;
    bool growPending_ = false;
    int searching_ = 0;
    std::uint32_t growths_ = 0;
    // The box each element was placed with, by id.
    std::vector<Box3d> placed_;
    // The region boxes of a placement made without the caller's array.
    BinWorkArray placeWork_;
};
