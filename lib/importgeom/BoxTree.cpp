// The box tree: the cell rule, insertion with node and item callbacks, the
// subtree walks, the growing-circle visit of the picker, and removal.
#include "lib/importgeom/BoxTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/importgeom/ImpTypes.h"

namespace imp {

// The cell arrays hold one box for each level, from the root at 0 down to maxLevel_, and are
// overwritten as a walk descends. Only the root entry stays fixed. The root node is appended here
// because walks start at node 1; node and item numbers count from 1, and 0 stands for none.
BoxTree::BoxTree(const Point3d& rootMin, const Point3d& rootMax, int is3d, int maxLevel)
    : maxLevel_(std::clamp(maxLevel, 0, 15)), sons_(is3d ? 8 : 4) {
    cellMin_.assign(static_cast<std::size_t>(maxLevel_) + 1, rootMin);
    cellMax_.assign(static_cast<std::size_t>(maxLevel_) + 1, rootMax);
    nodes_.Append(TreeNode{});
}

// Returns the son whose cell holds the whole box, or 0 when the box must stay in this node. The
// box has to clear the middle planes by more than the tolerance. In a four-son cell from 0 to 10,
// a box from (6,6) to (8,8) gives son 1, while one from (4,6) to (6,8) crosses x = 5 and gives 0.
// A hit also stores the son's cell at level + 1, so callers must descend one level at a time.
int BoxTree::Classify(int level, const Point3d& bmin, const Point3d& bmax) {
    if (level < 0 || level >= maxLevel_) return 0;
    const Point3d lo = cellMin_[static_cast<std::size_t>(level)], hi = cellMax_[static_cast<std::size_t>(level)];
    const Point3d m((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const double e = CoordTolerance();
    int base = 0;
    if (sons_ == 8) {
        if (bmin.z() > m.z() + e) {
            base = 0;
        } else if (bmax.z() < m.z() - e) {
            base = 4;
        } else {
            return 0;
        }
    }
    int son = 0;
    if (bmin.y() > m.y() + e && bmin.x() > m.x() + e) son = 1;
    else if (bmin.y() > m.y() + e && bmax.x() < m.x() - e) son = 2;
    else if (bmax.y() < m.y() - e && bmax.x() < m.x() - e) son = 3;
    else if (bmax.y() < m.y() - e && bmin.x() > m.x() + e) son = 4;
    if (son == 0) return 0;
    son += base;
    ChildCell(level + 1, son);
    return son;
}

// Sons 1 to 4 go round the quadrants from +x+y through -x+y and -x-y to +x-y in the upper z half,
// and 5 to 8 repeat this in the lower half. For son 7, q is 3, so a cell from 0 to 10 on each axis
// becomes 0 to 5 on each. The numbering must match the one in Classify.
void BoxTree::ChildCell(int level, int son) {
    if (level < 1 || level > maxLevel_ || son < 1 || son > 8) return;
    const Point3d lo = cellMin_[static_cast<std::size_t>(level - 1)], hi = cellMax_[static_cast<std::size_t>(level - 1)];
    const Point3d m((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const int q = (son - 1) % 4 + 1;
    const bool upperZ = son <= 4;
    const double x0 = (q == 1 || q == 4) ? m.x() : lo.x(), x1 = (q == 1 || q == 4) ? hi.x() : m.x();
    const double y0 = (q == 1 || q == 2) ? m.y() : lo.y(), y1 = (q == 1 || q == 2) ? hi.y() : m.y();
    const double z0 = upperZ ? m.z() : lo.z(), z1 = upperZ ? hi.z() : m.z();
    cellMin_[static_cast<std::size_t>(level)] = Point3d(x0, y0, z0);
    cellMax_[static_cast<std::size_t>(level)] = Point3d(x1, y1, z1);
}

TreeNode BoxTree::ReadNode(int n) {
    if (n != nodeCursor_ || n == 0) {
        const TreeNode* p = nodes_.At(n);
        if (p) {
            nodeBuffer_ = *p;
            nodeCursor_ = n;
        }
    } else if (const TreeNode* p = nodes_.At(n)) {
        nodeBuffer_ = *p;
    }
    // For a number without a record this is still the node read or written last, so callers must
    // pass a number that exists.
    return nodeBuffer_;
}

// A null node writes the buffer back. Insert passes 0 to add a record at the end, which is why the
// cursor is taken from the list afterwards and not from n.
int BoxTree::WriteNode(int n, const TreeNode* node) {
    if (node) nodeBuffer_ = *node;
    nodes_.Write(n, nodeBuffer_);
    nodeCursor_ = nodes_.Position();
    return 1;
}

TopRecord BoxTree::ReadTop(int n) {
    // Number 0 steps to the next record. At the end of the list the previous item is returned
    // again, so the returned value alone does not show that the list is finished.
    if (n == 0) {
        TopRecord r;
        if (items_.ReadNext(r)) {
            itemBuffer_ = r;
            itemCursor_ = items_.Position();
        }
        return itemBuffer_;
    }
    if (const TopRecord* p = items_.At(n)) {
        itemBuffer_ = *p;
        itemCursor_ = n;
    }
    return itemBuffer_;
}

int BoxTree::WriteTop(int n, const TopRecord* item) {
    if (item) itemBuffer_ = *item;
    items_.Write(n, itemBuffer_);
    itemCursor_ = items_.Position();
    return 1;
}

int BoxTree::Rewind() {
    nodes_.Rewind();
    items_.Rewind();
    nodeCursor_ = 0;
    itemCursor_ = 0;
    return 1;
}

std::vector<int> BoxTree::Subtree(int n) const {
    std::vector<int> order;
    // Post-order without recursion: sons in order, each node after its sons.
    struct Frame {
        int node;
        int nextSon;
    };
    std::vector<Frame> stack{{n, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const TreeNode* node = nodes_.At(f.node);
        if (!node) {
            stack.pop_back();
            continue;
        }
        bool descended = false;
        while (f.nextSon < sons_) {
            // The son index moves on before the push, so the frame resumes with the next son. The
            // push may move the stack's storage and leave f dangling; the loop is therefore left
            // at once and f is not used again in this round.
            const int son = node->N[f.nextSon++];
            if (son > 0 && nodes_.At(son)) {
                stack.push_back({son, 0});
                descended = true;
                break;
            }
        }
        if (!descended) {
            order.push_back(f.node);
            stack.pop_back();
        }
    }
    return order;
}

void BoxTree::VisitSubtree(int n, const NodeCallback& nc) {
    // The numbers are collected before the first callback runs. Sons come before their parent, so
    // a callback can build a node's data from sons already updated. The callback works on a copy,
    // which is stored only when it returns nonzero.
    for (int k : Subtree(n)) {
        TreeNode node = ReadNode(k);
        if (nc(node)) WriteNode(k, &node);
    }
}

int BoxTree::Insert(int adress, int endAdress, const Point3d& bmin, const Point3d& bmax, const ItemCallback& ic,
                    const NodeCallback& nc) {
    TopRecord item{adress, endAdress, 0, 0};
    int number;
    // Numbers freed by Remove are used again first, the latest one first. The free list is chained
    // through Next.
    if (freeHead_ > 0) {
        number = freeHead_;
        freeHead_ = items_.At(number)->Next;
    } else {
        number = items_.Count() + 1;
    }
    int n = 1;
    int level = 0;
    for (;;) {
        TreeNode node = ReadNode(n);
        if (level >= maxLevel_) break;
        const int son = Classify(level, bmin, bmax);
        if (son == 0) break;
        if (node.N[son - 1] > 0) {
            if (nc && nc(node)) WriteNode(n, &node);
            n = node.N[son - 1];
        } else {
            // The callback's result is not needed here, because the node is written anyway to link
            // its new son.
            if (nc) nc(node);
            node.SetEnd(0);
            // The number is fixed before the child exists, so the child must be the next node
            // added. No other node may be appended between here and the write with number 0.
            const int created = nodes_.Count() + 1;
            node.N[son - 1] = created;
            WriteNode(n, &node);
            TreeNode child;
            child.SetSon(son - 1);
            child.SetLevel(level + 1);
            child.SetEnd(1);
            child.L = n;
            WriteNode(0, &child);
            n = created;
        }
        ++level;
    }
    if (nc) VisitSubtree(n, nc);
    // Read again, since the callbacks in the subtree walk may have changed this node.
    TreeNode node = ReadNode(n);
    // S is the first item of the node's list and F the last. A nonzero answer from the item
    // callback puts the item at the end, otherwise it goes to the front. The sign of Vertex
    // records which of the two happened, and its absolute value is the node.
    if (ic && ic(item)) {
        if (node.F > 0) items_.At(node.F)->Next = number;
        node.F = number;
        item.Vertex = -n;
    } else {
        item.Next = node.S;
        node.S = number;
        item.Vertex = n;
    }
    // When the list was empty, only one end has been set so far; these two lines make the single
    // item both first and last.
    if (node.S == 0) node.S = node.F;
    if (node.F == 0) node.F = node.S;
    WriteNode(n, &node);
    WriteTop(number <= items_.Count() ? number : 0, &item);
    return number;
}

int BoxTree::Query(const Point3d& bmin, const Point3d& bmax, const NodeCallback& nc) {
    int n = 1;
    int level = 0;
    for (;;) {
        TreeNode node = ReadNode(n);
        if (level >= maxLevel_) break;
        const int son = Classify(level, bmin, bmax);
        if (son == 0) break;
        // No son covers the box, so nothing lies deeper on its path. The callback still sees this
        // last node, but its changes are not stored.
        if (node.N[son - 1] <= 0) {
            if (nc) nc(node);
            return 1;
        }
        if (nc && nc(node)) WriteNode(n, &node);
        n = node.N[son - 1];
        ++level;
    }
    if (nc) VisitSubtree(n, nc);
    return 1;
}

// Measures the distance as seen in the view: depth along the local z axis does not count.
double BoxTree::PlaneDistance(const Space& view, const Point3d& a, const Point3d& b) {
    const Point3d la = view.ToLocal(a), lb = view.ToLocal(b);
    return std::hypot(la.x() - lb.x(), la.y() - lb.y());
}

bool BoxTree::Near(int n, int level, const Space& view, const Point3d& c, double r, const Point3d& x, double rx,
                   const NodeCallback& nc) {
    const TreeNode* node = nodes_.At(n);
    if (!node) return true;
    const TreeNode copy = *node;
    if (!copy.End() && level < maxLevel_) {
        for (int i = 0; i < sons_; ++i) {
            const int son = copy.N[i];
            if (son <= 0) continue;
            // Each level has a single cell slot, shared by all sons, so it is set again for every
            // son. Deeper calls write only to deeper levels, which leaves this node's own cell
            // intact for the test after the loop.
            ChildCell(level + 1, i + 1);
            const Point3d lo = cellMin_[static_cast<std::size_t>(level + 1)],
                          hi = cellMax_[static_cast<std::size_t>(level + 1)];
            const Point3d k((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
            const double h = Distance3d(lo, hi) / 2;
            // h is half the cell's diagonal, so a circle of that radius around the centre covers
            // the cell from any view direction. With h = 5 and r = 2, a son is entered when its
            // centre is less than 7 away.
            if (PlaneDistance(view, k, c) < r + h) {
                if (!Near(son, level + 1, view, c, r, x, rx, nc)) return false;
            }
        }
    }
    const Point3d lo = cellMin_[static_cast<std::size_t>(level)], hi = cellMax_[static_cast<std::size_t>(level)];
    const Point3d k((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const double h = Distance3d(lo, hi) / 2;
    // An excluded radius of about zero excludes nothing. Otherwise a node is visited only when its
    // circle lies wholly outside the excluded one, so a picker that passes its previous circle
    // here does not get the same sons again. The namespace is spelled out because the member
    // function Near hides the free function.
    if (imp::Near(rx, 0.0, CoordTolerance()) || rx + h < PlaneDistance(view, k, x)) {
        TreeNode visit = ReadNode(n);
        const int res = nc(visit);
        // A result of 1 stores the changed node, 2 ends the whole visit through every level of the
        // recursion, and other values go on without storing.
        if (res == 1) WriteNode(n, &visit);
        if (res == 2) return false;
    }
    return true;
}

int BoxTree::VisitNear(const Space& view, const Point3d& centre, double radius, const Point3d& excludedCentre,
                       double excludedRadius, const NodeCallback& nc) {
    if (nc) Near(1, 0, view, centre, radius, excludedCentre, excludedRadius, nc);
    return 1;
}

int BoxTree::Remove(int number) {
    TopRecord* item = items_.At(number);
    // Vertex 0 marks a freed record. Refusing it keeps a number from entering the free list twice.
    if (!item || item->Vertex == 0) return 0;
    const int n = std::abs(item->Vertex);
    TreeNode* node = nodes_.At(n);
    if (!node) return 0;
    int previous = 0;
    if (node->S == number) {
        node->S = item->Next;
    } else {
        int k = node->S;
        while (k > 0 && items_.At(k) && items_.At(k)->Next != number) k = items_.At(k)->Next;
        // The item is not in its node's list; nothing has been changed up to this point.
        if (k <= 0 || !items_.At(k)) return 0;
        previous = k;
        items_.At(previous)->Next = item->Next;
    }
    // Removing the last item makes its predecessor the new end. In a list 5, 3, 8, removing 8 sets
    // F to 3; when the only item goes, previous is 0 and both ends become 0.
    if (node->F == number) node->F = previous;
    if (node->S == 0) node->F = 0;
    if (nodeCursor_ == n) nodeBuffer_ = *node;
    // The record keeps its place so that other item numbers stay valid. Its Next now links the
    // free list, from which Insert takes its numbers.
    item->adress = 0;
    item->Vertex = 0;
    item->Next = freeHead_;
    freeHead_ = number;
    if (itemCursor_ == number) itemBuffer_ = *item;
    return 1;
}

int BoxTree::DumpTop() {
    items_.Rewind();
    std::printf("\n\n TOP->NUMBER OF ELEMENT: %ld", static_cast<long>(items_.Count()));
    // Freed records are printed too; they show adress and Vertex as 0, and their Next is the next
    // free number.
    for (int i = 1; i <= items_.Count(); ++i) {
        const TopRecord* t = items_.At(i);
        std::printf("\n%ld: adress:%ld  end_adress:%ld Vertex:%d  Next:%ld", static_cast<long>(i),
                    static_cast<long>(t->adress), static_cast<long>(t->end_adress), t->Vertex,
                    static_cast<long>(t->Next));
    }
    std::printf("\nEnd of TopList\n");
    return 1;
}

int BoxTree::DumpTree() {
    std::printf("\n\n TREE->NUMBER OF ELEMENT: %ld", static_cast<long>(nodes_.Count()));
    for (int i = 1; i <= nodes_.Count(); ++i) {
        const TreeNode* t = nodes_.At(i);
        // Son is stored from 0 and printed from 1, to match the numbering Classify uses.
        std::printf("\n%ld:  Son: %d  Level: %d  End: %d S: %ld F: %ld", static_cast<long>(i), t->Son() + 1,
                    t->Level(), t->End(), static_cast<long>(t->S), static_cast<long>(t->F));
        std::printf("\n    L: %d N 1:%d 2:%d 3:%d 4:%d", t->L, t->N[0], t->N[1], t->N[2], t->N[3]);
        if (sons_ == 8) std::printf(" 5:%d 6:%d 7:%d 8:%d", t->N[4], t->N[5], t->N[6], t->N[7]);
    }
    std::printf("\nEnd of TreeList\n");
    return 1;
}

}  // namespace imp
