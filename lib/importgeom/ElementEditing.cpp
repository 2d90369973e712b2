// Deletion, undo and duplicate removal. Nothing moves in the drawing list: a
// deleted element is made unreachable by rewriting the chain-position bits S
// of its records in place, so the tree's record ranges stay valid and undo
// writes the saved records back over the same places.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/importgeom/ElementPicker.h"

namespace imp {

namespace detail {
// Retires chains, single elements or runs of records in the drawing list, restores them, and weeds
// out repeated geometry. When asked to save, DeleteElements first copies the chain into undoList_
// with CopyChain and notes both positions in undoRecords_; Undo plays those pairs back newest
// first. RemoveDuplicates collects the elements, marks the later of two equal ones and passes the
// marked ones to DeleteElements. Record numbers must not change between a save and its undo, since
// the saved chain returns to the numbers it came from.
void SetCurrentPicker(ElementPicker* p);
}  // namespace detail

namespace {

void SetS(GeomList& list, int n, int s) {
    const GeomRecord* r = list.RecordAt(n);
    if (!r) return;
    GeomRecord w = *r;
    w.SetS(s);
    list.RewriteRecord(n, w);
}

}  // namespace

// Copies from n up to the first record with S of 2 or more, which closes the chain, and leaves the
// source just after it. Returns 0 when n is below 1, a record is missing or a store fails; records
// copied by then stay in dest.
int ElementPicker::CopyChain(GeomList& source, GeomList& dest, int n) {
    if (n < 1) return 0;
    for (int i = n;; ++i) {
        const GeomRecord* r = source.RecordAt(i);
        if (!r) return 0;
        if (!dest.StoreRaw(*r)) return 0;
        // A record with T 0 and S below 2 is followed by a vector record. That one is copied
        // without looking at its S, which must not be taken for the end of the chain.
        if (r->T() == 0 && r->S() < 2) {
            const GeomRecord* v = source.RecordAt(++i);
            if (!v || !dest.StoreRaw(*v)) return 0;
            continue;
        }
        if (r->S() >= 2) {
            source.Seek(i + 1);
            return 1;
        }
    }
}

// Working upwards suits a move towards the front: with from 5 and to 3, record 5 goes to 3, 6 to 4
// and 7 to 5, and each is read before it is overwritten.
void ElementPicker::MoveRecords(GeomList& list, int from, int to) {
    const int count = list.GetCount();
    for (int i = from; i <= count; ++i) {
        const GeomRecord* r = list.RecordAt(i);
        if (!r) return;
        const GeomRecord copy = *r;
        list.Seek(to + (i - from));
        list.StoreRaw(copy);
    }
}

int ElementPicker::DeleteElements(int n, int m, int save) {
    detail::SetCurrentPicker(this);
    GeomList& l = *list_;
    if (n < 1 || n > l.GetCount()) return 0;
    if (save && m >= 0) {
        if (!undoList_) undoList_ = std::make_unique<GeomList>();
        ++undoCount_;
        // The start in undoList_ is noted before the copy, while the count plus one is still the
        // number its first record will get. The whole chain is saved even for one element, because
        // the deletion changes the records around it too.
        undoRecords_.emplace_back(n, undoList_->GetCount() + 1);
        undoList_->Seek(undoList_->GetCount() + 1);
        CopyChain(l, *undoList_, n);
    }
    if (m < 0) {
        // With m negative, n - m lies past n: n 20 and m -3 cover records 20 to 22, cut short at
        // the end of the list.
        for (int i = n; i < n - m && i <= l.GetCount(); ++i)
            if (l.RecordAt(i)->S() != 2) SetS(l, i, 2);
        return 1;
    }
    if (m == 0) {
        for (int i = n;; ++i) {
            const GeomRecord* r = l.RecordAt(i);
            if (!r) return 0;
            // The closing record already has S 2, so the walk stops there without writing. A lone
            // point has S 3 and is changed to 2 first.
            if (r->S() == 2) return 1;
            const bool point = r->S() == 3;
            SetS(l, i, 2);
            if (point) return 1;
        }
    }
    int kind = l.NextElement(n);
    int count = 0;
    while (kind != GDONE) {
        if (kind != GSINGLE_ELEMENT) {
            ++count;
            const int first = l.CurrentRecordNumber();
            if (kind == GARC) {
                l.ArcAxis();
                if (count == m) {
                    SetS(l, first, 2);
                    // The start record now has S 2 and no longer announces a vector after it, so
                    // the vector record is turned into a point record with the same coordinates.
                    const GeomRecord* v = l.RecordAt(first + 1);
                    GeomRecord asPoint;
                    asPoint.AssignP(v->Vector(), 2, 0, 0);
                    l.RewriteRecord(first + 1, asPoint);
                    const int centre = l.SecondRecordNumber();
                    const GeomRecord* c = l.RecordAt(centre);
                    // This record holds the arc's centre. If the chain goes on, its next element
                    // must start where the arc ended, so the end that ArcAxis worked out replaces
                    // the centre and S 0 opens a new chain. With S 2 the arc was the last element
                    // and nothing follows.
                    if (c->S() != 2) {
                        GeomRecord end = *c;
                        end.SetPoint(l.GetSecondPointLocal());
                        end.SetS(0);
                        l.RewriteRecord(centre, end);
                    }
                    return 1;
                }
            } else if (count == m) {
                // Closing the first record and opening the second splits the chain: deleting
                // element 2 of a line chain in records 10 to 13 leaves chains 10-11 and 12-13.
                SetS(l, first, 2);
                if (kind == GLINE) {
                    const int end = l.SecondRecordNumber();
                    if (l.RecordAt(end)->S() != 2) SetS(l, end, 0);
                }
                return 1;
            }
            // The chain ended before its m-th element. Without this test the count would run on
            // into the next chain.
            const int pos = l.ChainPosition();
            if (kind == GSINGLE_POINT || pos == CHAIN_LAST || pos == CHAIN_SINGLE) return 0;
        } else if (count > 0) {
            return 0;
        }
        kind = l.NextElement(0);
    }
    return 0;
}

// Zero, a negative number or more steps than were saved undoes everything. Returns the restored
// chain's first record for one step, the negated step count for several, and 0 when nothing is
// saved.
int ElementPicker::Undo(int steps) {
    if (undoCount_ < 1 || undoRecords_.empty() || !undoList_) return 0;
    if (steps <= 0 || steps > undoCount_) steps = undoCount_;
    int restored = 0, lastU = 0;
    for (int i = 0; i < steps && undoCount_ > 0 && !undoRecords_.empty(); ++i) {
        // Newest first matters: a later save may hold a chain as an earlier deletion left it, so
        // the older copy has to be written last.
        const auto [a, u] = undoRecords_.back();
        undoRecords_.pop_back();
        list_->Seek(a);
        CopyChain(*undoList_, *list_, u);
        --undoCount_;
        restored = a;
        lastU = u;
    }
    undoList_->Seek(lastU);
    undoList_->DeleteChain(0);
    return steps > 1 ? -steps : restored;
}

int ElementPicker::BuildIndex(int maxLevel) {
    detail::SetCurrentPicker(this);
    MakeTree(maxLevel);
    IndexAll(false);
    return 1;
}

namespace {

struct Element {
    int kind;
    Point3d a, b, c;  // point; segment start and end; arc start, end and centre
    Vector3d axis;
    double key;
    int chainStart;
    int index;  // within the chain, from 1
    int order;  // in the list
};

bool Same(const Point3d& p, const Point3d& q) { return Distance3d(p, q) < CoordTolerance(); }
bool SameVector(const Vector3d& p, const Vector3d& q) {
    return Vector3d(p.x() - q.x(), p.y() - q.y(), p.z() - q.z()).Length() < AngleTolerance();
}

// A line matches in either direction. The length of an arc's axis is its sweep, so arcs need equal
// sweeps and centres, and then either the same axis and start, or opposite axes with d ending
// where e starts.
bool Duplicates(const Element& e, const Element& d) {
    if (e.kind != d.kind) return false;
    if (e.kind == GSINGLE_POINT) return Same(e.a, d.a);
    if (e.kind == GLINE) return (Same(d.a, e.a) && Same(d.b, e.b)) || (Same(d.a, e.b) && Same(d.b, e.a));
    if (!Near(e.axis.Length(), d.axis.Length(), AngleTolerance()) || !Same(d.c, e.c)) return false;
    if (SameVector(d.axis, e.axis) && Same(d.a, e.a)) return true;
    return SameVector(d.axis, -e.axis) && Same(d.b, e.a);
}

}  // namespace

int ElementPicker::RemoveDuplicates(int maxLevel, int* removed) {
    if (removed) *removed = 0;
    if (!tree_) BuildIndex(maxLevel);
    GeomList& l = *list_;
    // Every element of the drawing, in list order.
    std::vector<Element> all;
    all.reserve(static_cast<std::size_t>(l.GetCount() / 2 + 1));
    l.Rewind();
    int start = 0, index = 0;
    for (int kind = l.NextElement(0); kind != GDONE; kind = l.NextElement(0)) {
        if (kind == GSINGLE_ELEMENT) {
            start = l.ChainStartNumber();
            index = 0;
            continue;
        }
        Element e{};
        e.kind = kind;
        e.chainStart = start;
        e.index = ++index;
        e.order = static_cast<int>(all.size());
        e.a = l.GetPoint();
        if (kind == GARC) {
            // GetSecondPoint gives the centre before ArcAxis runs and the arc's end after it, so
            // these three reads cannot change places.
            e.c = l.GetSecondPoint();
            e.axis = l.ArcAxis();
            e.b = l.GetSecondPoint();
            e.key = e.c.x();
        } else if (kind == GLINE) {
            e.b = l.GetSecondPoint();
            // The smaller x is the same for a line and its reverse, so both land close together in
            // the sort.
            e.key = std::min(e.a.x(), e.b.x());
        } else {
            e.key = e.a.x();
        }
        all.push_back(e);
    }
    // Duplicates agree within the tolerance in every coordinate, so their
    // keys do too: a sweep over the elements sorted by key finds every pair,
    // whatever tree nodes their chains landed in.
    // Sorted by kind and key, so that a sweep reads an element's neighbours
    // from consecutive memory.
    std::sort(all.begin(), all.end(), [](const Element& a, const Element& b) {
        return a.kind != b.kind ? a.kind < b.kind : (a.key != b.key ? a.key < b.key : a.order < b.order);
    });
    std::vector<int> rank(all.size());
    for (std::size_t j = 0; j < all.size(); ++j) rank[static_cast<std::size_t>(all[j].order)] = static_cast<int>(j);
    const std::vector<Element>& byKey = all;
    std::vector<char> gone(all.size(), 0);
    const double tol = CoordTolerance();
    const int total = static_cast<int>(byKey.size());
    // Goes in list order and skips marked elements, so a marked one marks no others. Closeness
    // does not carry over: of points at 0, 0.8 and 1.6 tolerances only the second goes, since the
    // third is too far from the first.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (gone[i]) continue;
        const int at = rank[i];
        const Element& e = byKey[static_cast<std::size_t>(at)];
        for (int dir : {1, -1}) {
            for (int j = at + dir; j >= 0 && j < total; j += dir) {
                const Element& d = byKey[static_cast<std::size_t>(j)];
                if (d.kind != e.kind || std::fabs(d.key - e.key) >= tol) break;
                const std::size_t k = static_cast<std::size_t>(d.order);
                // Of two equal elements the later one in list order goes.
                if (k > i && !gone[k] && Duplicates(e, d)) gone[k] = 1;
            }
        }
    }
    // Within a chain, later elements first: deleting element k splits the
    // chain after element k - 1 and leaves the earlier ones where they were.
    std::vector<int> doomed;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (gone[static_cast<std::size_t>(all[i].order)]) doomed.push_back(static_cast<int>(i));
    std::sort(doomed.begin(), doomed.end(), [&](int x, int y) {
        if (all[x].chainStart != all[y].chainStart) return all[x].chainStart < all[y].chainStart;
        return all[x].index > all[y].index;
    });
    int count = 0;
    for (int i : doomed) count += DeleteElements(all[i].chainStart, all[i].index, 0) ? 1 : 0;
    if (removed) *removed = count;
    return 1;
}

}  // namespace imp
