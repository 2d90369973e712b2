// What a flange record that collects pieces joined one at a time (the
// export outline) keeps beside its records, so that each join costs the
// size of the piece joined and not that of everything collected so far:
// every edge of the record's loops with its neighbours along its loop and
// the element that holds it, the record's lines by their ends, and its bend
// lines that are still open (the ones the pieces to come may share).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "apps/sheetsolver/fold/detail/FlatPieces.h"

namespace fold_detail {

class JoinIndex {
public:
    struct Node {
        Edge edge;
        // Where a join of all pieces at once lists the edge: the pieces in
        // the order they came, each with its outlines and then its cut-outs;
        // the parts of a cut edge follow one another.
        std::int64_t order = 0;
        int prev = -1, next = -1;
        int loop = -1;
        std::int32_t element = 0;  // in the record, 0 while not written
        int owner = 0;             // the piece it came from
        bool alive = true;
    };
    struct LoopState {
        int head = -1;
        // The record's figure that holds the loop's elements: an outline
        // (BOR_OT) or a cut-out (CONTUR); 0 while the loop is not written.
        std::int32_t figure = 0;
        bool outline = true;  // in a BOR_OT (else in a CONTUR)
        int size = 0;
        bool alive = true;
    };

    std::vector<Node> nodes;
    std::vector<LoopState> loops;
    // The pieces as they were read, for their thickness points and kept
    // figures, and the lines the joins removed.
    std::vector<Piece> pieces;
    std::vector<Edge> removed;
    int shared = 0;  // lines removed by all joins
    std::unordered_multimap<std::int64_t, int> lines;
    std::vector<int> open;  // bend lines of the record, dead ones dropped as met
    // The record's first outline with its CUT_OT (cut-outs of their own go
    // there), and the record.
    std::int32_t firstBorder = 0;
    std::int32_t firstCuts = 0;
    std::int32_t record = 0;
    std::int64_t nextOrder = 0;
};

}  // namespace fold_detail
