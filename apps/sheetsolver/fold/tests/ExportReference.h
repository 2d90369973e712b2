// The export outline as the export made it when it joined every piece of
// the flat pattern at once, in memory, after its walk (the per-bend joins
// must give the same record), and a record as text for comparing two.
#pragma once

#include <cstdint>
#include <string>

class ModelDb;
class PartModel;

namespace foldtest {

// Every piece of the flange tree read, joined at once, written into a new
// record of the flat model, fitted when asked and its collinear pieces
// merged: its id, 0 when the pieces share no line or the part has none.
std::int32_t ExportAllAtOnce(PartModel& part, int groupPatterns);

// The figures (type, flag, mark, reversal) and elements (type, point mode,
// style, layer and the exact coordinates of their points) of a flange
// record in walk order, one a line; the ids are left out.
std::string RecordText(ModelDb& db, std::int32_t flange);

// Empty when the export (OperationVisitor::CollectFlatLoops, no export
// lines asked) writes the outline record that the join of all pieces at
// once writes, else the first lines where the two differ. Both records are
// taken out of the flat model again.
std::string ExportDiffersFromAllAtOnce(PartModel& part, int groupPatterns);

}  // namespace foldtest
