// BinTree searches: the bins around a box and the walk over all bins, with
// the BinQuery callbacks deciding which regions to enter and what to visit.
#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/BinTree.h"

int BinQuery::TestBox2d(const Box2d*, std::uint16_t) { return 1; }
int BinQuery::TestBox(const Box3d*, std::uint16_t) { return 1; }
int BinQuery::VisitBinRecord(BinRecord*, const void*) { return 1; }
int BinQuery::VisitBinElement(std::int32_t) { return 1; }

int BinTree::Qualifies(std::int32_t stamp) const {
    if (binBuffer_->Start() == 0) return 0;
    // Only a positive stamp skips what it stamped before.
    if (stamp > 0 && binBuffer_->Step() == static_cast<std::uint32_t>(stamp)) return 0;
    return 1;
}

int BinTree::TestRegion(BinQuery* query, const Box3d& region, std::uint16_t step) const {
    if (mode_ == 4) {
        const Box2d r = region.ToBox2d();
        return query->TestBox2d(&r, step);
    }
    return query->TestBox(&region, step);
}

int BinTree::VisitBin(BinQuery* query, const Box3d& region, std::int32_t restore, std::int32_t stamp) {
    const Box2d flat = region.ToBox2d();
    const void* shown = mode_ == 4 ? static_cast<const void*>(&flat) : static_cast<const void*>(&region);
    int result = 1;
    const int qmode = query->Mode();
    bool elements = qmode == 1;
    if (qmode == 0) {
        result = query->VisitBinRecord(binBuffer_.get(), shown);
    } else if (qmode == 2) {
        result = query->VisitBinRecord(binBuffer_.get(), shown) ? 1 : 0;
        elements = result != 0;
    }
    if (elements) {
        std::int32_t e = binBuffer_->Start();
        while (e > 0) {
            if (!query->VisitBinElement(e)) {
                result = 0;
                break;
            }
            // The next link is read after the callback, which may have moved it.
            std::int32_t links[2] = {0, 0};
            if (!GetBinLinks(e, links)) break;
            e = links[1];
        }
    }
    if (currentBin_ < 0) {
        if (stamp != 0) {
            const std::int32_t s = stamp < 0 ? -stamp : stamp;
            binBuffer_->SetStep(static_cast<std::uint16_t>(s & 0xFFFF));
        }
        StoreBin(0);
    }
    if (result == 0 && restore > 0) LoadBin(restore);
    return result;
}

int BinTree::Search(const Box3d* box, std::int32_t stamp, BinQuery* query, BinWorkArray* given) {
    if (!treeList_ || !binBuffer_ || !query) return 0;
    // The tree is not rebuilt under a walk: an element that enters from a
    // callback and falls outside the root waits in bin 1.
    struct Walking {
        int& n;
        explicit Walking(int& c) : n(c) { ++n; }
        ~Walking() { --n; }
    } walking(searching_);
    StoreBin(0);
    const std::int32_t r = currentBin_;
    auto finish = [&](int result) {
        StoreBin(0);
        if (r > 0) LoadBin(r);
        return result;
    };

    // Bin 1: everything outside the root box, tested against the extent.
    if (LoadBin(1) > 0 && Qualifies(stamp) && TestRegion(query, extent_, binBuffer_->Step())) {
        if (!VisitBin(query, extent_, r, stamp)) return finish(0);
    }
    std::unique_ptr<BinWorkArray> own;
    BinWorkArray* w = BeginWork(given, own);
    if (LoadBin(2) <= 0) return finish(1);
    std::int32_t top = 2;
    if (box) {
        // Down the path of bins whose regions hold the box: their elements
        // straddle a centre plane near it and are visited without a test.
        int level = 0;
        while (level < maxLevels_) {
            const int k = SelectOctant(level, *w, *box);
            if (k == 0) break;
            if (Qualifies(stamp) && !VisitBin(query, w->levels[static_cast<std::size_t>(level)], r, stamp))
                return finish(0);
            const std::int32_t son = binBuffer_->Son(k);
            if (son == 0) return finish(1);
            LoadBin(son);
            ++level;
        }
        top = currentBin_ < 0 ? -currentBin_ : currentBin_;
    }
    // The subtree of top, depth first, each bin after its sons.
    const int sons = mode_ == 4 ? 4 : 8;
    int nextSon = 1;
    for (;;) {
        const std::int32_t here = currentBin_ < 0 ? -currentBin_ : currentBin_;
        const int level = binBuffer_->L();
        bool descended = false;
        if (binBuffer_->E() == 0 && static_cast<std::size_t>(level) + 1 < w->levels.size()) {
            const std::uint16_t step = binBuffer_->Step();
            for (int j = nextSon; j <= sons; ++j) {
                const std::int32_t son = binBuffer_->Son(j);
                if (son == 0) continue;
                ChildBox(level + 1, *w, j);
                if (TestRegion(query, w->levels[static_cast<std::size_t>(level) + 1], step)) {
                    LoadBin(son);
                    nextSon = 1;
                    descended = true;
                    break;
                }
            }
        }
        if (descended) continue;
        const std::size_t at = static_cast<std::size_t>(level) < w->levels.size() ? static_cast<std::size_t>(level) : 0;
        if (Qualifies(stamp) && !VisitBin(query, w->levels[at], r, stamp)) return finish(0);
        if (here == top) break;
        const std::int32_t parent = binBuffer_->PBin();
        const int s = binBuffer_->S();
        if (parent == 0 || LoadBin(parent) <= 0) break;
        nextSon = s + 2;
    }
    return finish(1);
}

int BinTree::SearchBox(const Box3d& box, std::int32_t stamp, BinQuery* query, BinWorkArray* work) {
    Box3d b = box;
    if (mode_ == 4) b.minZ = b.maxZ = 0;
    return Search(&b, stamp, query, work);
}

int BinTree::SearchBox(const Box2d& box, std::int32_t stamp, BinQuery* query, BinWorkArray* work) {
    Box3d b;
    b.minX = box.minX;
    b.minY = box.minY;
    b.maxX = box.maxX;
    b.maxY = box.maxY;
    b.minZ = b.maxZ = 0;
    return Search(&b, stamp, query, work);
}

int BinTree::WalkAll(std::int32_t stamp, BinQuery* query, BinWorkArray* work) {
    return Search(nullptr, stamp, query, work);
}
