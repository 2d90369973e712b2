// BinTree: building the tree, entering and removing elements, the bin cache,
// stamps and the dump. The searches are in BinSearch.cpp.
#include "apps/sheetsolver/model/BinTree.h"

#include <algorithm>
#include <cmath>

#include "apps/sheetsolver/model/detail/Bytes.h"
#include "apps/sheetsolver/model/detail/RecordNames.h"
#include "lib/geometry/ToleranceSet.h"

using namespace model_detail;

namespace {

double CoordTolerance() { return CurrentToleranceSet().Coord(); }

Box3d From2d(const Box2d& b) {
    Box3d r;
    r.minX = b.minX;
    r.minY = b.minY;
    r.maxX = b.maxX;
    r.maxY = b.maxY;
    r.minZ = 0;
    r.maxZ = 0;
    return r;
}

// MaxMin records: a Box3d (48 bytes) in an octree, a Box2d (32) in a quadtree.
void EncodeBox(std::uint8_t* p, const Box3d& b, int mode) {
    // The box goes in as the minimum corner then the maximum corner, and DecodeBox reads the same
    // offsets. In a quadtree z is left out, which is why the record size depends on the mode the
    // table was made with.
    if (mode == 4) {
        PutF64(p, b.minX);
        PutF64(p + 8, b.minY);
        PutF64(p + 16, b.maxX);
        PutF64(p + 24, b.maxY);
    } else {
        const double v[6] = {b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ};
        for (int i = 0; i < 6; ++i) PutF64(p + 8 * i, v[i]);
    }
}

Box3d DecodeBox(const std::uint8_t* p, int mode) {
    Box3d b;
    if (mode == 4) {
        b.minX = GetF64(p);
        b.minY = GetF64(p + 8);
        b.maxX = GetF64(p + 16);
        b.maxY = GetF64(p + 24);
        b.minZ = 0;
        b.maxZ = 0;
    } else {
        b.minX = GetF64(p);
        b.minY = GetF64(p + 8);
        b.minZ = GetF64(p + 16);
        b.maxX = GetF64(p + 24);
        b.maxY = GetF64(p + 32);
        b.maxZ = GetF64(p + 40);
    }
    return b;
}

}  // namespace

// maxLevels_ is the depth in use and changes with the root box, while levelLimit_ keeps the depth
// that was given, so that FitLevels can start from it again.
BinTree::BinTree(int mode, int maxLevels, double step)
    : mode_(mode), maxLevels_(maxLevels), step_(step), levelLimit_(maxLevels) {}

BinTree::~BinTree() {
    MakeTables(1, 0);
    MakeTables(0, 0);
}

// With these base answers Enter stops at its link check, so a tree that does not override them
// keeps an extent, MaxMin and its two bins but takes no element into a list.
int BinTree::SetBinLink(std::int32_t, std::int32_t, int) { return 0; }
int BinTree::SetBinLinks(std::int32_t, const std::int32_t*) { return 0; }
int BinTree::GetBinLinks(std::int32_t, std::int32_t*) { return 0; }

// Slots that placed_ gained only by being resized hold an empty box, whose minimum lies above its
// maximum. That is how an id that was never placed is told from one that was.
int BinTree::ElementBox(std::int32_t id, Box3d* box) {
    if (id < 1 || static_cast<std::size_t>(id) >= placed_.size() || !box) return 0;
    const Box3d& b = placed_[static_cast<std::size_t>(id)];
    if (b.minX > b.maxX) return 0;
    *box = b;
    return 1;
}

BinWorkArray* BinTree::BeginWork(BinWorkArray* given, std::unique_ptr<BinWorkArray>& own) {
    BinWorkArray* w = given;
    if (!w) {
        own = std::make_unique<BinWorkArray>();
        w = own.get();
    }
    // Levels run from 0 to maxLevels_, and SelectOctant refuses to go down without a slot for the
    // son's region. The array only grows, so one array can serve trees of different depth.
    const std::size_t need = static_cast<std::size_t>(maxLevels_ < 0 ? 0 : maxLevels_) + 2;
    if (w->levels.size() < need) w->levels.resize(need);
    // Written on every call, because the root may have grown since a shared array was last used.
    // The deeper levels are filled in on the way down.
    if (rootBox_) w->levels[0] = *rootBox_;
    return w;
}

// Lowers the depth to what the step needs. A diagonal of 100 with step 1 gives log2(100) + 1 =
// 7.64, so n is 7: a depth of 10 becomes 7, while a depth of 5 stays 5. A depth below 3 that n
// does not replace is raised to 3.
void BinTree::LevelsFromBox(const Box3d& box) {
    const double d = 2.0 * box.HalfDiagonal();
    const double v = (step_ > 0 && d > 0) ? std::log2(d / step_) + 1.0 : 0.0;
    // The range is checked before the cast because converting an infinite or too large double to
    // int is undefined. Such a value counts as 0 and leaves the depth to the limits below.
    const int n = std::isfinite(v) && v < 1e9 && v > -1e9 ? static_cast<int>(v) : 0;
    if (n > 3 && n < maxLevels_)
        maxLevels_ = n;
    else if (maxLevels_ < 3)
        maxLevels_ = 3;
}

void BinTree::FitLevels(const Box3d& box) {
    // Starting from the given depth keeps an earlier root's result from carrying over. With 5
    // given, a diagonal of 1000 and step 1, n is 10 and the depth becomes 10; a diagonal of 100000
    // gives 17, which is cut to 15.
    maxLevels_ = levelLimit_;
    LevelsFromBox(box);
    // A root that follows the part goes as deep as the step asks (the bins
    // of the deepest level about a step across), so that a bin holds about
    // as many elements on a long part as on a short one; the level field
    // of a bin record holds 15 at most.
    const double d = 2.0 * box.HalfDiagonal();
    const double v = (step_ > 0 && d > 0) ? std::log2(d / step_) + 1.0 : 0.0;
    const int n = std::isfinite(v) && v < 1e9 && v > -1e9 ? static_cast<int>(v) : 0;
    if (n > maxLevels_) maxLevels_ = std::min(n, 15);
}

void BinTree::LoadTreeState(int maxLevels, double step, const Box3d& root, const Box3d& extent) {
    maxLevels_ = levelLimit_ = maxLevels;
    // A stored tree goes on growing with its part.
    fitRoot_ = true;
    step_ = step;
    if (!rootBox_)
        rootBox_ = std::make_unique<Box3d>(root);
    else
        *rootBox_ = root;
    extent_ = extent;
}

void BinTree::SetRootBox(const Box3d* box) {
    Box3d r;
    // A null box hands the root over to the tree, which may then grow it; a caller's box fixes it.
    // Only the caller's box sets the depth here, since MakeTables calls FitLevels itself for the
    // other case.
    fitRoot_ = box == nullptr;
    if (box) {
        r = *box;
        LevelsFromBox(r);
    } else {
        // The margin keeps elements that touch the extent's faces inside the root, since Holds
        // tests with no tolerance.
        const double t2 = 2.0 * CoordTolerance();
        r.Set(Point3d(extent_.minX - t2, extent_.minY - t2, extent_.minZ - t2),
              Point3d(extent_.maxX + t2, extent_.maxY + t2, extent_.maxZ + t2));
    }
    if (!rootBox_)
        rootBox_ = std::make_unique<Box3d>(r);
    else
        *rootBox_ = r;
}

// A bulk build makes MaxMin first, enters the elements with positive ids so that only their boxes
// are recorded, and then makes the tree, which places them from those records. Freeing the tree
// leaves the extent and MaxMin as they are.
JournalledStore* BinTree::MakeTables(int which, int create) {
    if (which == 1) {
        if (create) {
            if (!maxMin_) maxMin_ = std::make_unique<JournalledStore>(mode_ == 4 ? 32u : 48u, nullptr);
            return maxMin_.get();
        }
        maxMin_.reset();
        return nullptr;
    }
    if (which != 0) return nullptr;
    if (!create) {
        rootBox_.reset();
        binBuffer_.reset();
        treeList_.reset();
        currentBin_ = 0;
        fitRoot_ = growPending_ = false;
        placed_.clear();
        growths_ = 0;
        return nullptr;
    }
    // A built tree stays as it is; one emptied by Reset is built again.
    if (HasBins()) return treeList_.get();
    if (!treeList_) treeList_ = std::make_unique<JournalledStore>(BinRecord::SizeFor(mode_), nullptr);
    treeList_->Clear();
    binBuffer_ = std::make_unique<BinRecord>();
    currentBin_ = 0;
    placed_.clear();
    growPending_ = false;
    growths_ = 0;
    // A root the caller set before the build is replaced here by one taken from the extent, so a
    // fixed root must be set after the build. The same happens when the tree is built again after
    // Reset.
    SetRootBox(nullptr);
    // The two bins must exist before the first EnterElement below, because Enter calls MakeTables
    // again for a tree without bins.
    MakeRootBins();
    if (extent_.minX <= extent_.maxX) FitLevels(*rootBox_);
    if (maxMin_) {
        BinWorkArray work;
        std::vector<std::uint8_t> rec(maxMin_->PayloadSize());
        const std::int32_t n = static_cast<std::int32_t>(maxMin_->Count());
        for (std::int32_t i = 1; i <= n; ++i) {
            if (maxMin_->Read(rec.data(), i) <= 0) break;
            const Box3d b = DecodeBox(rec.data(), mode_);
            if (b.minX > b.maxX) continue;  // an id that never entered
            // The negative id keeps Enter from growing the extent and from rewriting the MaxMin
            // record that was just read.
            EnterElement(-i, b, &work);
        }
    }
    return treeList_.get();
}

// Works only on an empty table, where the two appends get the ids 1 and 2. E is 0 in both, which
// lets a search look for sons; a bin made by Place starts with E 1 and gets 0 with its first son.
void BinTree::MakeRootBins() {
    binBuffer_->Clear();
    binBuffer_->SetE(0);
    treeList_->Write(binBuffer_->Data(), 0);  // bin 1, outside the root box
    binBuffer_->SetPBin(1);
    treeList_->Write(binBuffer_->Data(), 0);  // bin 2, the root
    currentBin_ = 2;
}

bool BinTree::RootHolds(const Box3d& box) const { return rootBox_ && Holds(*rootBox_, box); }

// A quadtree compares flat boxes, so z cannot put an element outside the root.
bool BinTree::Holds(const Box3d& root, const Box3d& box) const {
    if (mode_ == 4) {
        const Box2d r = root.ToBox2d();
        const Box2d b = box.ToBox2d();
        return r.ContainsBox(&b, 0.0) != 0;
    }
    return root.ContainsBox(&box, 0.0) != 0;
}

std::int32_t BinTree::EnterElement(std::int32_t id, const Box3d& box, BinWorkArray* work) {
    Box3d b = box;
    if (mode_ == 4) b.minZ = b.maxZ = 0;
    return Enter(id, b, work);
}

std::int32_t BinTree::EnterElement(std::int32_t id, const Box2d& box, BinWorkArray* work) {
    return Enter(id, From2d(box), work);
}

// The extent and MaxMin take the box before the links are looked at, so an element refused further
// down has still been counted in both.
std::int32_t BinTree::Enter(std::int32_t id, const Box3d& box, BinWorkArray* work) {
    if (id > 0) {
        if (extent_.IncludeBox(&box) && GlobalToleranceSet)
            GlobalToleranceSet->AdjustForScale(2.0 * extent_.HalfDiagonal());
        if (maxMin_) {
            std::vector<std::uint8_t> rec(maxMin_->PayloadSize());
            EncodeBox(rec.data(), box, mode_);
            // With 2 records and id 5, the loop writes empty boxes for 3 and 4 and the element's
            // own box is then appended as record 5. An id already in the table has its record
            // overwritten.
            if (maxMin_->Count() < static_cast<std::uint32_t>(id)) {
                // Ids below this one that never entered get an empty box, so
                // that the bulk build does not place them with this box.
                std::vector<std::uint8_t> none(maxMin_->PayloadSize());
                EncodeBox(none.data(), Box3d(), mode_);
                while (maxMin_->Count() + 1 < static_cast<std::uint32_t>(id))
                    if (maxMin_->Write(none.data(), 0) == 0) return 0;
                if (maxMin_->Write(rec.data(), 0) == 0) return 0;
            } else if (maxMin_->Write(rec.data(), id) == 0) {
                return 0;
            }
            if (!treeList_) return -id;
        }
    } else {
        id = -id;
    }
    if (!treeList_ || id == 0) return 0;
    // Emptied by Reset: the tree takes up its bins again, its root box
    // following the part from here on.
    if (!HasBins()) MakeTables(0, 1);
    // Storing first makes currentBin_ positive, and InsertAtHead brings back only a positive
    // previous bin.
    StoreBin(0);
    std::int32_t previous = currentBin_;
    std::int32_t links[2] = {0, 0};
    // Links other than zero mean the element already lies in a bin. Entering it again would break
    // the list it is in, so it has to be removed first.
    if (!GetBinLinks(id, links) || links[0] != 0 || links[1] != 0) return 0;
    // The bound limits how far one large id can stretch placed_. An element above it is still
    // placed, but the base ElementBox does not know it, and GrowRoot gives up on an element
    // without a box.
    if (id < (1 << 26)) {
        if (placed_.size() <= static_cast<std::size_t>(id)) placed_.resize(static_cast<std::size_t>(id) + 1);
        placed_[static_cast<std::size_t>(id)] = box;
    }
    // Takes up growth that a search held back. The rebuild numbers the bins anew, so the previous
    // bin id means nothing afterwards and is set to 0.
    if (growPending_ && searching_ == 0 && GrowRoot(box)) previous = 0;
    if (!RootHolds(box)) {
        // Not while a search walks the tree: after it, at the next entry.
        if (!fitRoot_ || searching_ > 0 || !GrowRoot(box)) {
            if (fitRoot_ && searching_ > 0) growPending_ = true;
            return InsertAtHead(1, id, previous);
        }
        previous = 0;
    }
    return Place(id, box, work, previous);
}

// Expects a box the root holds, and does not check it. Each round loads a bin and asks
// SelectOctant for a son; the element stays where the box crosses a centre plane or the depth is
// used up. Missing sons are made on the way, so bins exist only where elements led.
std::int32_t BinTree::Place(std::int32_t id, const Box3d& box, BinWorkArray* work, std::int32_t previous) {
    // Without the caller's array the tree's own serves: nothing on the way
    // down calls back into a placement.
    std::unique_ptr<BinWorkArray> own;
    BinWorkArray* w = BeginWork(work ? work : &placeWork_, own);
    std::int32_t bin = 2;
    int level = 0;
    // Nothing on the way down changes the tolerance.
    const double t = CoordTolerance();
    for (;;) {
        LoadBin(bin);
        if (level >= maxLevels_) break;
        const int son = SelectOctant(level, *w, box, t);
        if (son == 0) break;
        const std::int32_t next = binBuffer_->Son(son);
        if (next != 0) {
            bin = next;
        } else {
            // The new bin's id is known before it is written, because an append takes the next
            // number. The parent must be stored with its son link first, since the only buffer is
            // then reused for the son. With 2 bins and a box in son 3 of the root, the root gets
            // Son(3) = 3, and bin 3 is appended with S 2, level 1 and parent 2.
            const std::int32_t made = static_cast<std::int32_t>(treeList_->Count()) + 1;
            binBuffer_->SetE(0);
            binBuffer_->SetSon(son, made);
            MarkBinModified();
            StoreBin(bin);
            binBuffer_->SetAll(son - 1, level + 1, 1, 0, 0, -1, bin);
            // The negative id marks the buffer as unsaved. StoreBin finds the id beyond the
            // table's end and appends the record, after which currentBin_ is the new bin and the
            // next LoadBin reads nothing.
            currentBin_ = -made;
            StoreBin(made);
            bin = made;
        }
        ++level;
    }
    return InsertAtHead(bin, id, previous);
}

// With m 0.01, no old root and a part from 0 to 10, the side is 1.25 * 10 + 0.04 = 12.54 and the
// root runs from -0.01 to 12.53. If the part then reaches 13, the side doubles to 25.08 and the
// lower end stays. If it reaches -3 instead, the upper end becomes 12.54 and the root runs down to
// -12.54.
bool BinTree::GrownRoot(const Box3d& need, const Box3d* old, Box3d* root) const {
    const bool flat = mode_ == 4;
    const int axes = flat ? 2 : 3;
    const double lo[3] = {need.minX, need.minY, need.minZ};
    const double hi[3] = {need.maxX, need.maxY, need.maxZ};
    // Written as a negation so that a NaN fails the test along with an empty box.
    for (int a = 0; a < axes; ++a)
        if (!(lo[a] <= hi[a]) || !std::isfinite(lo[a]) || !std::isfinite(hi[a])) return false;
    const double olo[3] = {old ? old->minX : 0, old ? old->minY : 0, old ? old->minZ : 0};
    const double ohi[3] = {old ? old->maxX : 0, old ? old->maxY : 0, old ? old->maxZ : 0};
    bool hadRoot = old != nullptr;
    // An old root that is empty or infinite counts as none, and the new root then starts at the
    // part's lower corner.
    for (int a = 0; a < axes && hadRoot; ++a) hadRoot = olo[a] <= ohi[a] && std::isfinite(ohi[a] - olo[a]);
    const double m = 2.0 * CoordTolerance();
    // A cube whose side at least doubles: the part must grow by the old
    // size again before the next rebuild, so rebuilding costs a constant
    // share of the entries. The part keeps to the side of the cube it
    // started from, away from the centre planes, so that a thin part (a
    // sheet's width) does not straddle them.
    double side = 64.0 * m, oldSide = 0, size = 0;
    for (int a = 0; a < axes; ++a) {
        size = std::max(size, hi[a] - lo[a]);
        if (hadRoot) oldSide = std::max(oldSide, ohi[a] - olo[a]);
    }
    // The first term gives even a single point a root many tolerances wide, the second doubles the
    // old one, and the third leaves a quarter of the part's size as room.
    side = std::max({side, 2.0 * oldSide, 1.25 * size + 4.0 * m});
    double start[3] = {0, 0, 0};
    bool downward[3] = {false, false, false};
    for (int a = 0; a < axes; ++a) {
        if (!hadRoot) {
            start[a] = lo[a] - m;
            side = std::max(side, hi[a] - start[a] + m);
        } else if (lo[a] < olo[a]) {
            // Grown below the old root: the room goes below.
            downward[a] = true;
            side = std::max(side, std::max(hi[a], ohi[a]) + m - (lo[a] - m));
        } else {
            start[a] = olo[a];
            side = std::max(side, std::max(hi[a], ohi[a]) + m - start[a]);
        }
    }
    if (!std::isfinite(side) || side > 1e300) return false;
    // Has to wait for the final side: one side serves all axes, and a later axis can still enlarge
    // it after an earlier one was looked at.
    for (int a = 0; a < axes; ++a)
        if (downward[a]) start[a] = std::max(hi[a], ohi[a]) + m - side;
    root->Set(Point3d(start[0], start[1], flat ? 0.0 : start[2]),
              Point3d(start[0] + side, start[1] + side, flat ? 0.0 : start[2] + side));
    return true;
}

bool BinTree::PlanRoot(const std::vector<Box3d>& boxes) {
    // More than two bins means that elements have already led to sons. With exactly two, either
    // may still hold a list, so both start links are read below.
    if (!fitRoot_ || !HasBins() || treeList_->Count() != 2 || !rootBox_) return false;
    StoreBin(0);
    BinRecord r;
    for (std::int32_t b = 1; b <= 2; ++b)
        if (treeList_->Read(r.Data(), b) <= 0 || r.Start() != 0) return false;
    // The entries replayed on boxes alone: the extent grows by each, and a
    // box the root does not hold grows the root as the rebuild would.
    Box3d extent = extent_, root = *rootBox_;
    std::uint32_t grown = 0;
    for (Box3d b : boxes) {
        if (mode_ == 4) b.minZ = b.maxZ = 0;
        // Only the local copy grows. The real extent follows as the elements enter.
        extent.IncludeBox(&b);
        if (Holds(root, b)) continue;
        Box3d next;
        if (!GrownRoot(extent, &root, &next)) continue;  // it would wait outside
        root = next;
        ++grown;
    }
    if (grown == 0) return false;
    *rootBox_ = root;
    FitLevels(root);
    growths_ += grown;
    return true;
}

// Works in two passes: the first collects and checks every list and plans the root without
// changing anything, the second empties the table and places the elements again. No search may be
// running, since every bin id and the buffered record are replaced; Enter sees to that.
bool BinTree::GrowRoot(const Box3d& box) {
    if (!fitRoot_ || !HasBins()) return false;
    // Cleared before the attempt, so that a failed one is not repeated for each later element the
    // root already holds.
    growPending_ = false;
    StoreBin(0);
    // Every element in the tree, with the box it was placed with.
    std::vector<std::int32_t> ids;
    std::vector<Box3d> boxes;
    BinRecord r;
    const std::int32_t bins = static_cast<std::int32_t>(treeList_->Count());
    for (std::int32_t b = 1; b <= bins; ++b) {
        if (treeList_->Read(r.Data(), b) <= 0) continue;
        // The first element's previous link holds -bin and each later one names its predecessor.
        // The list ends at a negative next link, so a 0 there also counts as damage.
        std::int32_t prev = -b;
        for (std::int32_t e = r.Start(); e > 0;) {
            std::int32_t l[2] = {0, 0};
            // A damaged list (a loop, a link that does not lead back) is
            // left as it is.
            if (ids.size() > 0x7FFFFFF || !GetBinLinks(e, l) || l[0] != prev) return false;
            Box3d eb;
            if (!ElementBox(e, &eb)) return false;
            ids.push_back(e);
            boxes.push_back(eb);
            prev = e;
            e = l[1];
            if (e == 0) return false;
        }
    }
    Box3d need = extent_;
    need.IncludeBox(&box);
    for (const Box3d& eb : boxes) need.IncludeBox(&eb);
    Box3d root;
    if (!GrownRoot(need, rootBox_.get(), &root)) return false;

    for (std::int32_t e : ids) {
        const std::int32_t none[2] = {0, 0};
        SetBinLinks(e, none);
    }
    // currentBin_ goes to 0 with the table, or the next StoreBin could write an old record into
    // the new tree. The depth is fitted before anything is placed because Place stops at
    // maxLevels_.
    treeList_->Clear();
    currentBin_ = 0;
    *rootBox_ = root;
    FitLevels(root);
    MakeRootBins();
    ++growths_;
    // In the order of the ids, as the elements first came.
    std::vector<std::size_t> order(ids.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return ids[x] < ids[y]; });
    BinWorkArray work;
    for (std::size_t i : order) {
        const std::int32_t e = ids[i];
        if (RootHolds(boxes[i]))
            Place(e, boxes[i], &work, 0);
        else
            InsertAtHead(1, e, 0);
    }
    return true;
}

// In bin 3 holding only element 7, whose links are {-3, -3}, entering 9 sets the previous link of
// 7 to 9, gives 9 the links {-3, 7} and makes 9 the start. The newest element is thus visited
// first.
std::int32_t BinTree::InsertAtHead(std::int32_t bin, std::int32_t id, std::int32_t previous) {
    LoadBin(bin);
    const std::int32_t start = binBuffer_->Start();
    if (start > 0) {
        SetBinLink(start, id, 0);
        const std::int32_t links[2] = {-bin, start};
        SetBinLinks(id, links);
    } else {
        const std::int32_t links[2] = {-bin, -bin};
        SetBinLinks(id, links);
    }
    binBuffer_->SetStart(id);
    binBuffer_->SetWork(-1);
    MarkBinModified();
    StoreBin(0);
    if (previous > 0 && previous != bin) LoadBin(previous);
    return bin;
}

// The neighbours are joined first, then the bin record is corrected. At either end of the list the
// link itself names the bin; in the middle it must be looked up. Removing 9 from 5, 9, 7 in bin 3
// joins 5 and 7, and ListHead(5) then finds 3. A bin left empty stays in the tree with start 0.
std::int32_t BinTree::RemoveElement(std::int32_t id) {
    if (!treeList_) return 1;
    std::int32_t links[2] = {0, 0};
    if (!GetBinLinks(id, links)) return 0;
    const std::int32_t p = links[0], n = links[1];
    if (p == 0 || n == 0) return 0;  // in no bin
    std::int32_t bin = 0;
    if (p > 0)
        SetBinLink(p, n, 1);
    else
        bin = -p;
    if (n > 0)
        SetBinLink(n, p, 0);
    else
        bin = -n;
    StoreBin(0);
    const std::int32_t remembered = currentBin_;
    if (bin == 0) bin = ListHead(p);
    if (bin > 0 && LoadBin(bin) != 0) {
        if (binBuffer_->Start() == id) {
            binBuffer_->SetStart(n > 0 ? n : 0);
            MarkBinModified();
        }
        // Work may point at an element of the list too, so it moves on to the next one, or to 0 at
        // the end.
        if (binBuffer_->Work() == id) {
            binBuffer_->SetWork(n > 0 ? n : 0);
            MarkBinModified();
        }
        StoreBin(0);
        if (remembered > 0 && remembered != bin) LoadBin(remembered);
    }
    const std::int32_t none[2] = {0, 0};
    SetBinLinks(id, none);
    return bin;
}

std::int32_t BinTree::FindBin(std::int32_t id) {
    std::int32_t l[2] = {0, 0};
    if (!GetBinLinks(id, l) || l[0] == 0) return 0;
    return ListHead(l[0]);
}

std::int32_t BinTree::ListHead(std::int32_t v) {
    // Brent's cycle test: a loop in a damaged list ends the walk instead of
    // running on.
    std::int32_t mark = v;
    // The mark moves up to the current element after 1, 2, 4 and so on steps. Once the stretch
    // between moves is as long as the loop, the walk meets the mark again and returns 0.
    std::uint32_t run = 0, power = 1;
    while (v >= 1) {
        std::int32_t l[2] = {0, 0};
        if (!GetBinLinks(v, l)) return 0;
        v = l[0];
        if (v == mark) return 0;
        if (++run == power) {
            mark = v;
            power *= 2;
            run = 0;
        }
    }
    return -v;
}

// The sign of currentBin_ tells whether the buffer has unsaved changes, so a bin that is already
// loaded and modified comes back as a negative id. Callers that test for a positive result store
// first. Id 0 prepares a blank record that joins the table at the next store.
std::int32_t BinTree::LoadBin(std::int32_t id) {
    if (!binBuffer_ || !treeList_) return 0;
    if (id != 0 && (currentBin_ == id || currentBin_ == -id)) return currentBin_;
    StoreBin(0);
    if (id != 0) {
        currentBin_ = treeList_->Read(binBuffer_->Data(), id);
        return currentBin_;
    }
    binBuffer_->SetAll(0, 0, 1, 0, 0, -1, 0);
    const std::int32_t made = static_cast<std::int32_t>(treeList_->Count()) + 1;
    currentBin_ = -made;
    return made;
}

// Id 0 writes only a modified buffer, while any other id always writes. Code that reads TreeList
// directly must call StoreBin(0) first, or it misses the changes still in the buffer.
std::int32_t BinTree::StoreBin(std::int32_t id) {
    if (!binBuffer_ || !treeList_) return 0;
    if (id != 0) {
        const std::int32_t target = id <= static_cast<std::int32_t>(treeList_->Count()) ? id : 0;
        currentBin_ = treeList_->Write(binBuffer_->Data(), target);
    } else if (currentBin_ < 0) {
        const std::int32_t target = -currentBin_ <= static_cast<std::int32_t>(treeList_->Count()) ? -currentBin_ : 0;
        currentBin_ = treeList_->Write(binBuffer_->Data(), target);
    }
    return currentBin_;
}

int BinTree::SelectOctant(int level, BinWorkArray& work, const Box3d& e) {
    return SelectOctant(level, work, e, CoordTolerance());
}

// A box must clear the centre by more than t. In a region from 0 to 8 on each axis with t 0.01, a
// box with x 5 to 6, y 1 to 2 and z 5 to 6 gives son 4, whose region is x 4 to 8, y 0 to 4, z 4 to
// 8. A box starting at x 4.005 counts as crossing and stays in the parent.
int BinTree::SelectOctant(int level, BinWorkArray& work, const Box3d& e, double t) {
    if (level < 0 || static_cast<std::size_t>(level) + 1 >= work.levels.size()) return 0;
    const Box3d& p = work.levels[static_cast<std::size_t>(level)];
    // The centre as Box3d::Center makes it, one axis at a time.
    const double cx = (p.minX + p.maxX) / 2, cy = (p.minY + p.maxY) / 2, cz = (p.minZ + p.maxZ) / 2;
    // +1 upper half, -1 lower half, 0 crossing.
    auto side = [t](double centre, double lo, double hi) {
        if (centre + t < lo) return 1;
        if (centre - t > hi) return -1;
        return 0;
    };
    int sz = 1;
    if (mode_ != 4) {
        sz = side(cz, e.minZ, e.maxZ);
        if (sz == 0) return 0;
    }
    const int sy = side(cy, e.minY, e.maxY);
    if (sy == 0) return 0;
    const int sx = side(cx, e.minX, e.maxX);
    if (sx == 0) return 0;
    int son = sy > 0 ? (sx > 0 ? 1 : 2) : (sx > 0 ? 4 : 3);
    if (sz < 0) son += 4;
    Box3d& r = work.levels[static_cast<std::size_t>(level) + 1];
    r = p;
    if (sx > 0) r.minX = cx; else r.maxX = cx;
    if (sy > 0) r.minY = cy; else r.maxY = cy;
    if (mode_ != 4) {
        if (sz > 0) r.minZ = cz; else r.maxZ = cz;
    }
    return son;
}

// The reverse of SelectOctant's numbering. Here level is the son's, and the parent's region must
// already be in the slot above it. Son 6 gives k = 5 and k & 3 = 1: lower x, upper y, lower z.
void BinTree::ChildBox(int level, BinWorkArray& work, int son) {
    if (level < 1 || static_cast<std::size_t>(level) >= work.levels.size()) return;
    const Box3d& p = work.levels[static_cast<std::size_t>(level) - 1];
    const double cx = (p.minX + p.maxX) / 2, cy = (p.minY + p.maxY) / 2, cz = (p.minZ + p.maxZ) / 2;
    Box3d& r = work.levels[static_cast<std::size_t>(level)];
    r = p;
    const int k = son - 1;
    const bool upperX = (k & 3) == 0 || (k & 3) == 3;
    const bool upperY = (k & 3) < 2;
    const bool upperZ = k < 4;
    if (upperX) r.minX = cx; else r.maxX = cx;
    if (upperY) r.minY = cy; else r.maxY = cy;
    if (mode_ != 4) {
        if (upperZ) r.minZ = cz; else r.maxZ = cz;
    }
}

void BinTree::Reset(int code) {
    // With no current bin, a later StoreBin(0) cannot write the old record into an emptied table.
    // The stores themselves remain, and Enter sees from the missing bins that the tree must be
    // built again.
    currentBin_ = 0;
    switch (code) {
    case 0:
        if (treeList_) treeList_->Clear();
        if (binBuffer_) binBuffer_->Clear();
        placed_.clear();
        stamp_ = 0;
        break;
    case 1:
        if (maxMin_) maxMin_->Clear();
        break;
    case 2:
        extent_.Reset();
        if (maxMin_) maxMin_->Clear();
        if (treeList_) treeList_->Clear();
        if (binBuffer_) binBuffer_->Clear();
        placed_.clear();
        stamp_ = 0;
        break;
    default:
        break;
    }
}

// Stamps run from 1 to 65535, and 0 in a bin means not visited. ClearSearchStamp relies on the
// restart here by setting the counter past the end.
std::int32_t BinTree::NextSearchStamp() {
    ++stamp_;
    // Step keeps 16 bits: restart before a stamp could no longer match.
    if (stamp_ < 1 || stamp_ > 0xFFFF) {
        stamp_ = 1;
        if (treeList_) {
            StoreBin(0);
            BinRecord r;
            const std::int32_t n = static_cast<std::int32_t>(treeList_->Count());
            // Without this pass a bin last stamped 1 long ago would be skipped by the new search
            // with stamp 1.
            for (std::int32_t i = 1; i <= n; ++i) {
                if (treeList_->Read(r.Data(), i) == 0) continue;
                r.SetStep(0);
                treeList_->Write(r.Data(), i);
            }
        }
        // The buffer holds its own copy of the current bin, and its old stamp would otherwise
        // remain in use and could be written back.
        if (binBuffer_ && currentBin_ != 0) binBuffer_->SetStep(0);
    }
    return stamp_;
}

int BinTree::Dump(int level, std::FILE* file) {
    if (level < 0 || level > 2) return 1;
    DumpTarget t(file);
    std::FILE* f = t.File();
    if (level >= 1) {
        if (f) {
            std::fprintf(f, " \n  Min: % .6e  % .6e  % .6e", extent_.minX, extent_.minY, extent_.minZ);
            std::fprintf(f, " \n  Max: % .6e  % .6e  % .6e", extent_.maxX, extent_.maxY, extent_.maxZ);
        }
        if (maxMin_ && f) {
            std::fprintf(f, " \n\n  MaxMin  Number of element: %ld\n\n", static_cast<long>(maxMin_->Count()));
            std::vector<std::uint8_t> rec(maxMin_->PayloadSize());
            const std::int32_t n = static_cast<std::int32_t>(maxMin_->Count());
            for (std::int32_t i = 1; i <= n; ++i) {
                maxMin_->Read(rec.data(), i);
                const Box3d b = DecodeBox(rec.data(), mode_);
                if (mode_ == 4)
                    b.ToBox2d().Dump(f, i);
                else
                    b.Dump(f, i);
            }
            std::fprintf(f, "End of MaxMin\n");
        }
    }
    if (level == 0 || level == 2) {
        if (!treeList_) return 0;
        if (f) {
            // The loop reads the table and not the buffer, so pending changes have to be written
            // first.
            StoreBin(0);
            std::fprintf(f, "\n\n  Tree  Number of element: %ld\n\n", static_cast<long>(treeList_->Count()));
            BinRecord r;
            const std::int32_t n = static_cast<std::int32_t>(treeList_->Count());
            for (std::int32_t i = 1; i <= n; ++i) {
                treeList_->Read(r.Data(), i);
                r.Dump(f, i, mode_);
            }
            std::fprintf(f, "End of TreeList\n");
        }
    }
    return 1;
}
