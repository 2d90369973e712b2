// The sheet loop of a run: one stock sheet per turn is nested, the result
// moves to the smallest stock that holds it and is recorded there with its
// repeats, until no stock or no part quantity is left. Irregular stocks get
// a pass of their own, before or after the sheets; in grid mode each sheet
// is a trial undone when its utilisation is below the low limit. A job of
// one part type with several stock sizes and no clusters uses the
// best-sheet strategy instead, which tries every usable size each turn.
#pragma once

#include <cstdint>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void NestSheetLoop();
void NestBestSheetSingle();

int AnyStockLeft(const StockSheet* list);
StockSheet* ChooseSmallestStock(StockSheet* stock, const SheetNest* nest);

// Grid-mode sheet trials over the whole job.
void SnapshotSheetState();
void RestoreSheetState();
void CommitSheetState();
double SheetUtilisation(const StockSheet* stock);
// The host's sheet area of a stock (the conversion took the borders off
// and added the part gap).
double FullSheetArea(const StockSheet* stock);

// The nests filled into the holes of placed items live on the shapes'
// holes, beside the sheets' nests, and are handed to the items of the final
// layouts by their counts: a trial that is undone must give them back with
// its quantities, or the copies in them come out unbooked.
// Every hole of every shape of the run's part types, each once.
std::vector<NestHole*> ShapeHoles();
// The hole nests as they stand at Take: the nests made since can be
// detached (and freed or put back), the repeat counts of the older ones
// read and set back.
class HoleNestMarks {
public:
    struct Newer {
        NestHole* hole;
        SheetNest* nests;  // newest first, as the hole keeps them
    };
    void Take();
    // The nests made since Take, taken off their holes.
    std::vector<Newer> DetachNewer();
    // Nests detached before go back in front of their holes' lists.
    static void Reattach(const std::vector<Newer>& newer);
    static void Free(const std::vector<Newer>& newer);
    // The repeat counts of the nests that were there at Take.
    std::vector<int32_t> Repeats() const;
    void SetRepeats(const std::vector<int32_t>& repeats) const;
    void PutRepeats() const { SetRepeats(taken_); }

private:
    struct Mark {
        NestHole* hole;
        SheetNest* head;
    };
    std::vector<Mark> marks_;
    std::vector<int32_t> taken_;
};

// Number of the next sheet nest (from 1 in every run).
int32_t& NextSheetNumber();
void ResetSheetLoop();

}  // namespace tsl
