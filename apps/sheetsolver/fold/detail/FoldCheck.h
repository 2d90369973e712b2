// The check of a fold result: the pieces a cut, a join or a strip resize
// leaves must be closed loops holding the material they were made from.
// An edit that breaks this is a fault of the engine, never of the part: it
// must stop rather than hand on a flat pattern that is silently wrong.
#pragma once

#include <string>
#include <vector>

#include "apps/sheetsolver/fold/detail/FlatPieces.h"

namespace fold_detail {

// What is wrong with the pieces, empty when nothing is: a loop without
// edges or one whose edge ends away from where the next begins (further
// than the coordinate tolerance), or a total area other than expected by
// more than the tolerance over the pieces' boundary (every edge moved by
// the tolerance at most). `what` names the operation in the message. The
// loops are let off when the material came with an open loop already (a
// fault of the step that made it, not of this one): only the area counts.
std::string FoldResultFault(const std::vector<const Piece*>& pieces, double expectedArea, const char* what,
                            bool loopsClosed = true);

// Whether every loop of the pieces closes.
bool LoopsClose(const std::vector<const Piece*>& pieces);

// The check where the operation ends: a broken result stops the program
// with its message in the builds that check invariants (debug, sanitizer);
// elsewhere the fault is returned (in *fault when given) and the operation
// reports failure, leaving the flat pattern as it was. True when sound.
bool FoldResultHolds(const std::vector<const Piece*>& pieces, double expectedArea, const char* what,
                     bool loopsClosed = true, std::string* fault = nullptr);

// The area of the piece on the left of the line (positive side), and the
// length of the line inside the piece's material.
double AreaLeftOf(const Piece& p, const CutLine& line);
double ChordLength(const Piece& p, const CutLine& line);

}  // namespace fold_detail
