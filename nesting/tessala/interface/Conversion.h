// The conversion of the input store into the engine's model at the start of
// a run: clamps into clamp groups, stock sheets into the engine's sheet list
// with their usable sizes, irregular stocks into IrStock records with their
// obstacles, parts into PartType records with their angles, grain lock and
// machine turn, clusters into NestCluster records; then the sheets on which
// no part fits are dropped. Limits: at most 500 stock sheets (203), at most
// 1000 parts (202), at least one part that fits (201), no part ordered
// fewer times than its clusters need (115).
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The steps before the control files: tools, grain checks, loops of parts
// and irregular stocks, and the intermediate files of the input.
void PrepareInputOutlines();
// The conversion proper, after the control files were read.
void ConvertInput();

void GroupClamps();
void ConvertStockSheets();
void ConvertIrStocks();
void ConvertParts();
void ConvertClusters();
void FilterUsableSheets();

// Free the input records and empty the input lists.
void ReleaseInput();

// The box-fit rule of the sheet filter (w x h on a sheet X x Y, either way).
bool BoxFitsSheet(double w, double h, double x, double y);

// Non-finite host numbers in a part or stock: error 306 with its name.
void CheckFiniteInput();

}  // namespace tsl
