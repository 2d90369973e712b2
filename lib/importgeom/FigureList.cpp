// Linking chains by their end points; the figure records that replace the
// links; the listings.
#include "lib/importgeom/FigureList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/importgeom/ImpTypes.h"

namespace imp {

// Joins chains whose end points meet and files them in a quadtree or octree by their boxes.
// AddFigure links a new chain first with LinkWithRecent, then with LinkInTree, and stores it in
// the node that Classify leads to; both linkers use LinkPair, which writes the link into both
// records. LinkInTree finds partners through a hash grid of free ends, which holds for one
// tolerance and is rebuilt from the records when that changes or Compact has run.
// WriteFigureRecord puts figure data in the same store, hence the isInfo tests. Levels are held to
// 0 to 15, the range of the node's four level bits.
FigureList::FigureList(const Point3d& outerMin, const Point3d& outerMax, int maxLevel, int is3d)
    : maxLevel_(maxLevel < 0 ? 0 : (maxLevel > 15 ? 15 : maxLevel)), is3d_(is3d ? 1 : 0), outerMin_(outerMin),
      outerMax_(outerMax) {}

// Null for a missing number and for a record that now holds figure data.
const FigureLink* FigureList::Link(int n) const {
    const FigureRecord* r = records_.At(n);
    return r && !r->isInfo ? &r->link : nullptr;
}

// Returns 0 when the box comes within the tolerance of a mid-plane or crosses it, and leaves the
// cell alone. Otherwise lo and hi shrink to the son's cell and the result is 1 to 4,
// counter-clockwise from the upper right, plus 4 for the lower half in z. In a flat cell from
// (0,0) to (100,100), a box from (60,10) to (90,40) gives 4 and the cell (50,0) to (100,50).
int FigureList::Classify(Point3d& lo, Point3d& hi, const Point3d& bmin, const Point3d& bmax) const {
    const Point3d m((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const double e = CoordTolerance();
    int base = 0;
    bool upperZ = true;
    if (is3d_) {
        if (bmin.z() > m.z() + e) {
            base = 0;
        } else if (bmax.z() < m.z() - e) {
            base = 4;
            upperZ = false;
        } else {
            return 0;
        }
    }
    int q = 0;
    if (bmin.y() > m.y() + e && bmin.x() > m.x() + e) q = 1;
    else if (bmin.y() > m.y() + e && bmax.x() < m.x() - e) q = 2;
    else if (bmax.y() < m.y() - e && bmax.x() < m.x() - e) q = 3;
    else if (bmax.y() < m.y() - e && bmin.x() > m.x() + e) q = 4;
    if (q == 0) return 0;
    const double x0 = (q == 1 || q == 4) ? m.x() : lo.x(), x1 = (q == 1 || q == 4) ? hi.x() : m.x();
    const double y0 = (q == 1 || q == 2) ? m.y() : lo.y(), y1 = (q == 1 || q == 2) ? hi.y() : m.y();
    const double z0 = upperZ ? m.z() : lo.z(), z1 = upperZ ? hi.z() : m.z();
    lo = Point3d(x0, y0, z0);
    hi = Point3d(x1, y1, z1);
    return q + base;
}

// Joins the free ends of two chains that coincide and returns how many did, 2 when the pair closes
// a loop. The number names the partner and its sign the partner's end, positive for S and negative
// for F: if the F of record 9 meets the S of record 4, record 9 gets f = 4 and record 4 gets s =
// -9. Testing both ends for 0 keeps an end from being linked twice.
int FigureList::LinkPair(FigureLink& r, int n, FigureLink& o, int k) {
    // Chains with different L are never joined.
    if (r.Complete() || o.L != r.L || o.Complete()) return 0;
    const double tol = CoordTolerance();
    int contacts = 0;
    if (r.f == 0 && o.s == 0 && Distance3d(r.F, o.S) < tol) r.f = k, o.s = -n, ++contacts;
    if (r.f == 0 && o.f == 0 && Distance3d(r.F, o.F) < tol) r.f = -k, o.f = -n, ++contacts;
    if (r.s == 0 && o.s == 0 && Distance3d(r.S, o.S) < tol) r.s = k, o.s = n, ++contacts;
    if (r.s == 0 && o.f == 0 && Distance3d(r.S, o.F) < tol) r.s = -k, o.f = n, ++contacts;
    return contacts;
}

void FigureList::LinkWithRecent(int n, FigureLink& r) {
    // Looks at the seven records before n, newest first, whatever node they are in: for n 10 these
    // are 9 down to 3.
    for (int k = n - 1; k >= 1 && k >= n - 7; --k) {
        FigureRecord* o = records_.At(k);
        if (o && !o->isInfo) LinkPair(r, n, o->link, k);
        if (r.Complete()) return;
    }
}

// Links r with the chains of one node and returns 1 when the node's head or tail changed, so that
// the caller knows the node has to be written back.
int FigureList::LinkInNode(TreeNode& node, int n, FigureLink& r) {
    if (r.Complete()) return 0;
    const int head = node.S, tail = node.F;
    int previous = 0;
    int k = node.S;
    while (k > 0) {
        FigureRecord* rec = records_.At(k);
        if (!rec || rec->isInfo) break;
        FigureLink& o = rec->link;
        // A negative V marks a finished chain, and those sit behind the open ones, so nothing
        // after this point can still be linked.
        if (o.V < 0) break;
        const int contacts = LinkPair(r, n, o, k);
        if (o.Complete()) {
            o.V = -o.V;
            if (o.N == 0) break;
            // Finished records move to the tail, where scans stop.
            const int next = o.N;
            if (previous) {
                records_.At(previous)->link.N = next;
            } else {
                node.S = next;
            }
            // The old tail is joined to k before F moves on to it, and k's own N is cleared last,
            // since next was taken from it. previous stays as it is because k has left its place.
            if (node.F > 0 && node.F != k) records_.At(node.F)->link.N = k;
            node.F = k;
            o.N = 0;
            k = next;
            if (contacts >= 2 || r.Complete()) break;
            continue;
        }
        if (contacts >= 2 || r.Complete()) break;
        previous = k;
        k = o.N;
    }
    return (node.S != head || node.F != tail) ? 1 : 0;
}

int FigureList::AddFigure(int adr, const Point3d& bmin, const Point3d& bmax, const Point3d& start, const Point3d& end,
                          double width, int attribute) {
    // The root is made on the first call and is node 1, where the descent below starts.
    if (nodes_.Count() == 0) {
        TreeNode root;
        root.SetEnd(1);
        nodes_.Append(root);
    }
    FigureLink r;
    r.adr = adr;
    r.S = start;
    r.F = end;
    r.W = width;
    r.L = attribute;
    // The number the record will get when it is appended at the end. Partners are given n before
    // the record exists, so nothing else may be added to records_ in between.
    const int n = records_.Count() + 1;
    LinkWithRecent(n, r);
    Point3d lo = outerMin_, hi = outerMax_;
    int node = 1;
    std::vector<int> path;  // the nodes above the one that takes the box, root first
    for (int level = 1;; ++level) {
        TreeNode current = *nodes_.At(node);
        if (level > maxLevel_) break;
        // Classify narrows lo and hi at every step, so they hold the cell of the node reached.
        const int son = Classify(lo, hi, bmin, bmax);
        if (son == 0) break;
        path.push_back(node);
        if (current.N[son - 1] > 0) {
            node = current.N[son - 1];
        } else {
            current.SetEnd(0);
            // The son's number is worked out in advance and written into the parent, so the append
            // that follows has to be the very next one.
            const int created = nodes_.Count() + 1;
            current.N[son - 1] = created;
            *nodes_.At(node) = current;
            TreeNode child;
            child.SetSon(son - 1);
            child.SetLevel(level);
            child.SetEnd(1);
            child.L = node;
            nodes_.Append(child);
            node = created;
        }
    }
    LinkInTree(n, r, path, node);
    TreeNode& holder = *nodes_.At(node);
    // Finished chains go to the tail with V negative, open ones to the head with V positive, so a
    // scan meets open chains first, newest first. Adding 5 open, 6 finished and 7 open to an empty
    // node gives the order 7, 5, 6.
    if (r.Complete()) {
        if (holder.F > 0) records_.At(holder.F)->link.N = n;
        holder.F = n;
        r.V = -node;
    } else {
        r.N = holder.S;
        holder.S = n;
        r.V = node;
    }
    // The first chain in a node is both its head and its tail, though only one of them was set
    // above.
    if (holder.S == 0) holder.S = holder.F;
    if (holder.F == 0) holder.F = holder.S;
    const double tol = CoordTolerance();
    bool boundary = Near(bmin.x(), outerMin_.x(), tol) || Near(bmin.y(), outerMin_.y(), tol) ||
                    Near(bmax.x(), outerMax_.x(), tol) || Near(bmax.y(), outerMax_.y(), tol);
    if (is3d_) boundary = boundary || Near(bmin.z(), outerMin_.z(), tol) || Near(bmax.z(), outerMax_.z(), tol);
    // A negative adr marks a chain whose box touches the outer box, so readers of adr have to
    // allow for the sign. The z sides count only in 3-D.
    if (boundary) r.adr = -r.adr;
    FigureRecord rec;
    rec.link = r;
    if (!records_.Append(rec)) return 0;
    // Comes after the append because grid entries refer to a record by number.
    GridInsert(n, r);
    return 1;
}

namespace {

// Grid cells are sixteen tolerances wide, centred on the multiples of their
// width (a flat drawing's z = 0 falls in one cell), and a query reaches one
// and a half tolerances to each side, so an end within the tolerance of the
// asked point is always in a cell asked (the division, the shift and floor
// all round monotonically) and most queries ask one cell.
constexpr double kCellTolerances = 16.0, kReachTolerances = 1.5;

// Rounds to the nearest multiple of size: with size 16, values from -8 up to but not including 8
// give 0, and 8 gives 1. The clamp keeps huge and infinite values within what the cast can
// represent; NaN would get past it, so callers test for that first.
std::int64_t CellIndex(double v, double size) {
    const double q = std::floor(v / size + 0.5), limit = 4503599627370496.0;  // 2^52
    return static_cast<std::int64_t>(std::clamp(q, -limit, limit));
}

// Mixes three cell numbers into one key, with unsigned arithmetic that wraps without harm. Two
// cells can share a key; that only brings in extra candidates, since LinkPair compares the real
// distances.
std::uint64_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29)) + static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ (h >> 31)) + static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// Rules out NaN only. Infinite coordinates pass and are limited by CellIndex.
bool Finite(const Point3d& p) { return !std::isnan(p.x()) && !std::isnan(p.y()) && !std::isnan(p.z()); }

}  // namespace

// Puts the free ends of a chain into the grid. Doing nothing when the grid is unset or made for
// another tolerance loses no end, because LinkInTree then rebuilds it from all records before
// asking.
void FigureList::GridInsert(int n, const FigureLink& r) {
    if (r.Complete() || !(gridTolerance_ > 0.0) || gridTolerance_ != CoordTolerance()) return;
    const double size = gridTolerance_ * kCellTolerances;
    for (int atEnd = 0; atEnd < 2; ++atEnd) {
        if ((atEnd ? r.f : r.s) != 0) continue;
        const Point3d& p = atEnd ? r.F : r.S;
        if (!Finite(p)) continue;  // never within a tolerance of anything
        std::int32_t* head =
            GridCell(CellKey(CellIndex(p.x(), size), CellIndex(p.y(), size), CellIndex(p.z(), size)), true);
        // The new entry takes the old head as its next and becomes the head, so a cell's list runs
        // from the newest end to the oldest.
        ends_.push_back({n, atEnd, *head});
        *head = static_cast<std::int32_t>(ends_.size() - 1);
    }
}

// A hash table with linear probing. A head of -2 is an unused slot, -1 a cell with an empty list,
// and 0 or more an index into ends_. Without create, an unknown key gives null. The pointer
// returned is good only until a later call with create enlarges the table.
std::int32_t* FigureList::GridCell(std::uint64_t key, bool create) {
    // Keeps at least half the slots unused, so the probe below always meets a -2 and ends. With
    // 1024 slots, the table doubles once 512 are in use. The size stays a power of two, which the
    // masks rely on.
    if (create && (cellsUsed_ + 1) * 2 > cellHeads_.size()) {
        // Grown to twice its size, every used cell moved over.
        const std::size_t size = cellHeads_.empty() ? 1024 : cellHeads_.size() * 2;
        std::vector<std::uint64_t> keys(size);
        std::vector<std::int32_t> heads(size, -2);
        for (std::size_t i = 0; i < cellHeads_.size(); ++i) {
            if (cellHeads_[i] == -2) continue;
            std::size_t j = cellKeys_[i] & (size - 1);
            while (heads[j] != -2) j = (j + 1) & (size - 1);
            keys[j] = cellKeys_[i];
            heads[j] = cellHeads_[i];
        }
        cellKeys_.swap(keys);
        cellHeads_.swap(heads);
    }
    if (cellHeads_.empty()) return nullptr;
    const std::size_t mask = cellHeads_.size() - 1;
    for (std::size_t j = key & mask;; j = (j + 1) & mask) {
        if (cellHeads_[j] == -2) {
            if (!create) return nullptr;
            cellKeys_[j] = key;
            cellHeads_[j] = -1;
            ++cellsUsed_;
            return &cellHeads_[j];
        }
        if (cellKeys_[j] == key) return &cellHeads_[j];
    }
}

// The cell width follows from the tolerance, so old keys mean nothing under a new one and the
// whole grid is made again.
void FigureList::GridRebuild(double tolerance) {
    cellKeys_.clear();
    cellHeads_.clear();
    ends_.clear();
    cellsUsed_ = 0;
    gridTolerance_ = tolerance;
    for (int k = 1; k <= records_.Count(); ++k) {
        const FigureRecord* rec = records_.At(k);
        if (rec && !rec->isInfo) GridInsert(k, rec->link);
    }
}

// Links r, which is not stored yet, to chains in the nodes on path, in holder and below holder.
// The grid supplies the candidates; the tree decides which of them count and in what order.
void FigureList::LinkInTree(int n, FigureLink& r, const std::vector<int>& path, int holder) {
    if (r.Complete()) return;
    const double tol = CoordTolerance();
    if (!(tol > 0.0)) return;  // no distance is below it
    if (tol != gridTolerance_) GridRebuild(tol);
    const double size = tol * kCellTolerances, reach = tol * kReachTolerances;
    // Every partner with a free end near a free end of r; stale entries
    // (ends linked since, chains complete) leave the grid as they are met.
    std::vector<int> found;
    for (int atEnd = 0; atEnd < 2; ++atEnd) {
        if ((atEnd ? r.f : r.s) != 0) continue;
        const Point3d& p = atEnd ? r.F : r.S;
        if (!Finite(p)) continue;
        // Asks two cells along an axis only near a border: with tolerance 1 the cells are 16 wide
        // and the reach is 1.5, so x = 3 asks cell 0 alone and x = 7 asks cells 0 and 1.
        const std::int64_t x0 = CellIndex(p.x() - reach, size), x1 = CellIndex(p.x() + reach, size);
        const std::int64_t y0 = CellIndex(p.y() - reach, size), y1 = CellIndex(p.y() + reach, size);
        const std::int64_t z0 = CellIndex(p.z() - reach, size), z1 = CellIndex(p.z() + reach, size);
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                for (std::int64_t z = z0; z <= z1; ++z) {
                    std::int32_t* link = GridCell(CellKey(x, y, z), false);
                    // link points at the place that holds the current index, be it the cell's head
                    // or the next of the entry before, so an entry is removed by overwriting that
                    // place.
                    while (link && *link >= 0) {
                        const EndRef& e = ends_[static_cast<std::size_t>(*link)];
                        const FigureRecord* rec = records_.At(e.record);
                        const bool live = rec && !rec->isInfo && !rec->link.Complete() &&
                                          (e.atEnd ? rec->link.f : rec->link.s) == 0;
                        if (!live) {
                            *link = e.next;  // unthreaded for good
                            continue;
                        }
                        if (rec->link.L == r.L && rec->link.V > 0) found.push_back(e.record);
                        link = &ends_[static_cast<std::size_t>(*link)].next;
                    }
                }
    }
    if (found.empty()) return;
    std::sort(found.begin(), found.end());
    // A chain can turn up through both its ends or from more than one cell, but should be tried
    // once.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // The scan's order: the nodes above the holder from the root down, then
    // the holder's subtree with each node after its sons (sons in their
    // order), and within a node the newer chains first. Chains in other
    // nodes are not reached.
    struct Candidate {
        int record;
        int group;                // 0 above the holder, 1 in its subtree
        int depth;                // group 0: place on the path
        std::vector<int> route;   // group 1: son indices from the holder down
    };
    std::vector<Candidate> order;
    for (int k : found) {
        const int v = records_.At(k)->link.V;
        Candidate c{k, -1, 0, {}};
        std::vector<int> sons;
        // Climbs from the chain's node towards the root. Meeting the holder puts the chain in
        // group 1, with the sons passed on the way reversed to read from the top down; a chain in
        // the holder itself has an empty route. If the holder is not met, only a node on the path
        // will do. The guard ends the climb should parent numbers form a circle.
        for (int t = v, guard = 0; t > 0 && guard < 64; ++guard) {
            if (t == holder) {
                c.group = 1;
                c.route.assign(sons.rbegin(), sons.rend());
                break;
            }
            const TreeNode* node = nodes_.At(t);
            if (!node) break;
            sons.push_back(node->Son());
            t = node->L;
        }
        if (c.group < 0) {
            const auto at = std::find(path.begin(), path.end(), v);
            if (at == path.end()) continue;
            c.group = 0;
            c.depth = static_cast<int>(at - path.begin());
        }
        order.push_back(std::move(c));
    }
    // Routes {3}, {2}, {} and {2,5} sort as {2,5}, {2}, {3}, {}, so the holder's own chains come
    // last.
    std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.group == 0) {
            if (a.depth != b.depth) return a.depth < b.depth;
        } else if (a.route != b.route) {
            const std::size_t common = std::min(a.route.size(), b.route.size());
            for (std::size_t i = 0; i < common; ++i)
                if (a.route[i] != b.route[i]) return a.route[i] < b.route[i];
            return a.route.size() > b.route.size();  // a node's sons before the node
        }
        return a.record > b.record;
    });
    // The order decides the result: where several ends meet in one point, the first candidate
    // takes the free end of r and the later ones find it used.
    for (const Candidate& c : order) {
        LinkPair(r, n, records_.At(c.record)->link, c.record);
        if (r.Complete()) return;
    }
}

// Starts from the node already stored, if there is one, so the other sons survive. A sonIndex
// outside 1 to 8 changes no son. son itself counts from 0, unlike sonIndex.
int FigureList::SetNode(int n, int son, int level, int end, int parent, int s, int tail, int sonIndex, int sonValue) {
    TreeNode node;
    if (n > 0 && nodes_.At(n)) node = *nodes_.At(n);
    node.SetSon(son);
    node.SetLevel(level);
    node.SetEnd(end);
    node.L = parent;
    node.S = s;
    node.F = tail;
    if (sonIndex >= 1 && sonIndex <= 8) node.N[sonIndex - 1] = sonValue;
    return WriteNode(n, node);
}

int FigureList::WriteNode(int n, const TreeNode& node) { return nodes_.Write(n, node) ? 1 : 0; }

// A missing number gives a blank node, with all links 0.
TreeNode FigureList::ReadNode(int n) {
    const TreeNode* p = nodes_.At(n);
    return p ? *p : TreeNode{};
}

int FigureList::SetAdress(int n, int value) {
    FigureRecord* r = records_.At(n);
    if (!r) return 0;
    if (r->isInfo) {
        r->info.adress = value;
    } else {
        r->link.adr = value;
    }
    // Keeps the read buffer in step, as it holds a copy of the record and not the record itself.
    if (cursor_ == n) buffer_ = *r;
    return 1;
}

int FigureList::WriteFigure(int n, int adress, int type, const Point3d* centre, const Vector3d* normal, double p1,
                            double p2, int w1, int w2) {
    FigureInfo info;
    info.adress = adress;
    info.type = type;
    info.CenterPoint = centre ? *centre : Point3d();
    info.NormalVector = normal ? *normal : Vector3d();
    info.param1 = p1;
    info.param2 = p2;
    info.word1 = w1;
    info.word2 = w2;
    return WriteFigureRecord(n, info);
}

// Replaces the whole record, so a link stored under that number is gone. The buffer and cursor
// move along, and a following ReadRecord(0) reads the record after it.
int FigureList::WriteFigureRecord(int n, const FigureInfo& info) {
    FigureRecord rec;
    rec.isInfo = true;
    rec.info = info;
    records_.Write(n, rec);
    buffer_ = rec;
    cursor_ = records_.Position();
    return 1;
}

// 0 asks for the record after the last one read. If there is none, the buffer and cursor stay put
// and the previous record is returned again. The result refers to the shared buffer, so the next
// read overwrites it.
FigureRecord& FigureList::ReadRecord(int n) {
    if (n == 0) n = cursor_ + 1;
    if (const FigureRecord* r = records_.At(n)) {
        buffer_ = *r;
        cursor_ = n;
    }
    return buffer_;
}

// Reads through ReadRecord and therefore moves the cursor. Figure data has no links, so 1 and 2
// give 0 there; a which outside 0 to 2 gives 1 for either sort.
int FigureList::GetLink(int which, int n) {
    const FigureRecord& r = ReadRecord(n);
    if (r.isInfo) return which == 0 ? r.info.adress : (which == 1 || which == 2 ? 0 : 1);
    switch (which) {
        case 0: return r.link.adr;
        case 1: return r.link.s;
        case 2: return r.link.f;
        default: return 1;
    }
}

int FigureList::Rewind() {
    records_.Rewind();
    nodes_.Rewind();
    cursor_ = 0;
    return 1;
}

int FigureList::Compact() {
    gridTolerance_ = 0.0;  // numbers change; rebuilt when next asked
    // Goes backwards so that an erasure shifts only records already looked at: with 2 and 3 to go,
    // erasing 2 first would move 3 into its place and the loop would step over it.
    for (int i = records_.Count(); i >= 1; --i)
        if (records_.At(i)->First() == 0) records_.Erase(i);
    return Rewind();
}

int FigureList::DumpLinks() {
    Rewind();
    std::printf("\n\n NUMBER OF ELEMENT: %ld", static_cast<long>(records_.Count()));
    std::printf("\n\n\n       X              Y              Z\n");
    for (int i = 1; i <= records_.Count(); ++i) {
        const FigureRecord* r = records_.At(i);
        // The listing stops at the first record that is not a link, so links behind figure data
        // are not shown.
        if (r->First() == 0 || r->isInfo) break;
        const FigureLink& l = r->link;
        std::printf("\n%ld: adr:%ld  s:%ld  f:%ld W:%e L:%d V:%ld N:%ld", static_cast<long>(i),
                    static_cast<long>(l.adr), static_cast<long>(l.s), static_cast<long>(l.f), l.W, l.L,
                    static_cast<long>(l.V), static_cast<long>(l.N));
        std::printf("\n    S: %e  %e  %e ", l.S.x(), l.S.y(), l.S.z());
        std::printf("\n    F: %e  %e  %e", l.F.x(), l.F.y(), l.F.z());
    }
    return 1;
}

int FigureList::DumpNodes() {
    std::printf("\n\n NUMBER OF ELEMENT: %ld", static_cast<long>(nodes_.Count()));
    for (int i = 1; i <= nodes_.Count(); ++i) {
        const TreeNode* t = nodes_.At(i);
        // Sons are stored from 0 but printed from 1, to match the numbering of the N columns.
        std::printf("\n%ld:  son: %d  level: %d  end: %d S: %ld T: %ld", static_cast<long>(i), t->Son() + 1,
                    t->Level(), t->End(), static_cast<long>(t->S), static_cast<long>(t->F));
        std::printf("\n    L: %ld N 1:%ld 2:%ld 3:%ld 4:%ld", static_cast<long>(t->L), static_cast<long>(t->N[0]),
                    static_cast<long>(t->N[1]), static_cast<long>(t->N[2]), static_cast<long>(t->N[3]));
        std::printf(" 5:%ld 6:%ld 7:%ld 8:%ld", static_cast<long>(t->N[4]), static_cast<long>(t->N[5]),
                    static_cast<long>(t->N[6]), static_cast<long>(t->N[7]));
    }
    return 1;
}

int FigureList::DumpFigures() {
    static const char* kNames[] = {"DONE",      "SINGLE_POINT", "SINGLE_ELEMENT", "POLY_LINE",   "CIRCLE",
                                   "SINGLE_D",  "DOUBLE_D",     "RECTANGLE",      "OBROUND_SLOT", "RADIUS_SLOT"};
    std::printf("\n\n NUMBER OF FIGURE: %ld", static_cast<long>(records_.Count()));
    std::printf("\n\n\n       X              Y              Z\n");
    for (int i = 1; i <= records_.Count(); ++i) {
        const FigureRecord* r = records_.At(i);
        if (r->First() == 0 || !r->isInfo) break;
        const FigureInfo& f = r->info;
        std::printf("\n%ld:  adress: %ld  type: ", static_cast<long>(i), static_cast<long>(f.adress));
        // kNames is indexed by type, so its order is fixed and a new name needs this bound raised.
        // Other types are printed less 65000: 65003 appears as 3.
        if (f.type >= 0 && f.type <= 9) {
            std::printf("%s", kNames[f.type]);
        } else {
            std::printf("%d", f.type - 65000);
        }
        std::printf("\n    CenterPoint : %e  %e  %e ", f.CenterPoint.x(), f.CenterPoint.y(), f.CenterPoint.z());
        std::printf("\n    NormalVector: %e  %e  %e", f.NormalVector.x(), f.NormalVector.y(), f.NormalVector.z());
        std::printf("\n    Parametrs   : %e  %e  ", f.param1, f.param2);
    }
    return 1;
}

}  // namespace imp
