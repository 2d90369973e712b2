// An independent check of a model's bin tree: read straight from the bin
// records and the ELEMENT records, without the tree's own walks. Every bin
// list must run from the bin's Start through next links whose previous
// links point back, end in -bin, and hold each live element at most once;
// every live element with links must be in the list its links name. A
// walk is bounded by the element count, so a loop is reported, not run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/sheetsolver/model/BinRecord.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/JournalledStore.h"
#include "apps/sheetsolver/model/ModelDb.h"

namespace bintree_judge {

// The faults found, empty for a sound tree (or a model without one).
inline std::vector<std::string> TreeFaults(ModelDb& db) {
    std::vector<std::string> faults;
    JournalledStore* elements = db.Table(1);
    JournalledStore* tree = db.TreeList();
    const std::uint32_t n = elements ? elements->Count() : 0;
    std::vector<ElementRecord> rec(n + 1);
    std::vector<bool> live(n + 1, false);
    for (std::uint32_t i = 1; i <= n; ++i) {
        const std::int32_t got = elements->Read(rec[i].Data(), static_cast<std::int32_t>(i));
        live[i] = got == static_cast<std::int32_t>(i) || got == JournalledStore::kFreshRead;
    }
    // The cursor's buffer is the newest form of its element.
    const std::int32_t current = db.Cursor()->ElementId();
    const std::uint32_t cur = static_cast<std::uint32_t>(current < 0 ? -current : current);
    if (cur >= 1 && cur <= n && db.Cursor()->HasBuffer(1)) {
        const ElementRecord* b = db.Cursor()->GetElementBuffer();
        rec[cur].SetBinLinks(b->BinPrev(), b->BinNext());
    }
    auto add = [&](const std::string& s) {
        if (faults.size() < 20) faults.push_back(s);
    };
    const std::uint32_t bins = tree ? tree->Count() : 0;
    if (tree && bins < 2) {
        for (std::uint32_t i = 1; i <= n; ++i)
            if (live[i] && (rec[i].BinPrev() != 0 || rec[i].BinNext() != 0))
                add("element " + std::to_string(i) + " links into a tree without bins");
        return faults;
    }
    if (!tree) return faults;
    db.StoreBin(0);
    std::vector<std::int32_t> inBin(n + 1, 0);
    for (std::uint32_t b = 1; b <= bins; ++b) {
        BinRecord r;
        if (tree->Read(r.Data(), static_cast<std::int32_t>(b)) <= 0) continue;
        const std::int32_t bin = static_cast<std::int32_t>(b);
        std::int32_t prev = -bin;
        std::int32_t e = r.Start();
        std::uint32_t steps = 0;
        while (e > 0) {
            const std::string at = "bin " + std::to_string(b) + ", element " + std::to_string(e);
            if (static_cast<std::uint32_t>(e) > n || !live[static_cast<std::size_t>(e)]) {
                add(at + ": no live element");
                break;
            }
            if (++steps > n) {
                add("bin " + std::to_string(b) + ": its list runs in a loop");
                break;
            }
            const ElementRecord& x = rec[static_cast<std::size_t>(e)];
            if (inBin[static_cast<std::size_t>(e)] != 0) {
                add(at + ": already in bin " + std::to_string(inBin[static_cast<std::size_t>(e)]));
                break;
            }
            inBin[static_cast<std::size_t>(e)] = bin;
            if (x.BinPrev() != prev) add(at + ": previous link " + std::to_string(x.BinPrev()) + ", expected " +
                                         std::to_string(prev));
            prev = e;
            e = x.BinNext();
            if (e == 0) add(at + ": next link 0 inside a list");
            else if (e < 0 && e != -bin) add(at + ": the list ends in " + std::to_string(e));
        }
    }
    for (std::uint32_t i = 1; i <= n; ++i)
        if (live[i] && inBin[i] == 0 && (rec[i].BinPrev() != 0 || rec[i].BinNext() != 0))
            add("element " + std::to_string(i) + " has links but is in no bin list");
    return faults;
}

}  // namespace bintree_judge
