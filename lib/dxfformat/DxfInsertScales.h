// The largest scale each block of an ASCII DXF drawing is drawn at, found in
// one pass over its pairs before the drawing is read: every INSERT with the
// block it names, the block it lies in (none in the drawing itself) and the
// largest of its scales. A chain of inserts multiplies its scales; a block
// reached by several chains takes the largest. The drawing readers chord the
// curves of a block finer (or coarser) by it, so that every instance keeps
// the chord tolerance in drawing units.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/dxfformat/DxfFormat.h"

namespace dxfformat {

// Block names in lower case (ASCII), as DXF readers match them.
inline std::string FoldedName(std::string_view name) {
    std::string s(TrimBlanks(name));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// next(line) gives the next line of the file into line (a std::string),
// false at its end. Blocks no insert reaches are not in the result.
template <class NextLine>
std::unordered_map<std::string, double> InsertScales(NextLine&& next) {
    struct Edge {
        std::string parent, child;
        double scale;
    };
    std::vector<Edge> edges;
    std::string section, block, entity, name, code, value;
    double scale[3] = {1, 1, 1};
    bool inInsert = false;
    auto close = [&] {
        if (inInsert && !name.empty())
            edges.push_back({section == "blocks" ? block : std::string(), name,
                             std::max({std::fabs(scale[0]), std::fabs(scale[1]), std::fabs(scale[2])})});
        inInsert = false;
    };
    while (next(code) && next(value)) {
        std::int64_t c = 0;
        if (!ParseGroupCode(code, c)) break;
        const std::string_view v = TrimBlanks(value);
        if (c == 0) {
            close();
            entity = FoldedName(v);
            if (entity == "insert") {
                inInsert = true;
                name.clear();
                scale[0] = scale[1] = scale[2] = 1;
            }
            if (entity == "endblk") block.clear();
            if (entity == "eof") break;
            continue;
        }
        if (entity == "section" && c == 2) section = FoldedName(v);
        if (entity == "block" && c == 2) block = FoldedName(v);
        if (inInsert && c == 2) name = FoldedName(v);
        if (inInsert && c >= 41 && c <= 43) {
            double s = 1;
            const auto r = std::from_chars(v.data() + (!v.empty() && v.front() == '+'), v.data() + v.size(), s);
            if (r.ec == std::errc() && std::isfinite(s)) scale[c - 41] = s;
        }
    }
    close();
    // Down the chains from the drawing, as deep as inserts are expanded.
    constexpr double kMostScale = 1e6;
    std::unordered_map<std::string, double> at{{std::string(), 1.0}};
    for (int depth = 0; depth < 33; ++depth) {
        bool changed = false;
        for (const Edge& e : edges) {
            const auto from = at.find(e.parent);
            if (from == at.end() || e.parent == e.child) continue;
            const double s = std::min(kMostScale, from->second * e.scale);
            auto [it, fresh] = at.try_emplace(e.child, s);
            if (!fresh && !(s > it->second)) continue;
            it->second = s;
            changed = true;
        }
        if (!changed) break;
    }
    at.erase(std::string());
    return at;
}

}  // namespace dxfformat
