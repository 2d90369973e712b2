// The intermediate files of a run (written only with the intermediate-file
// flag): the profile files of parts (.vec, with the cut profile "_T" and the
// mirrored copies "_M" / "_T_M") and of irregular stocks (.stk), the
// mirrored lead-in file, and the task file (.job) that describes the job.
// Every file goes into the work directory under a name that passed the
// input checks, through a temporary and a rename.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The contour lines of one contour ("x y", "x y A bulge", "x y C radius").
void WriteContour(std::string& out, const NestContour* contour);
// The whole text of a profile file: header naming `prefix`+`base`, the
// outside contour and the holes (numbered in list order from `firstHole`,
// or by the NestHole ids when `holes` is given).
std::string ProfileFileText(const std::string& prefix, const std::string& base,
                            const NestContour* outside, const NestHole* holes, bool cutContours);

void WriteVecFile(const PartType* pt);     // error 150
void WriteCutVecFile(const PartType* pt);  // error 150
void WriteStkFile(const IrStock* stock);   // error 150
// The "_M" copy of the .vec file, the "_T_M" copy of the "_T" file and the
// "_M" copy of the lead-in file (when a lead-in joined the outline); each
// point reflected about the line through (px, py) at `mirrorAngle` (pi/2:
// the vertical line). 142 when the source cannot be opened, 150 when the
// copy cannot be written.
void MirrorVecFile(PartType* pt, double mirrorAngle);
void MirrorCutVecFile(const PartType* pt, double mirrorAngle);
void MirrorVclFile(const PartType* pt);
// The mirrored text of a profile file (the transformation above).
std::string MirrorProfileText(const std::string& text, double px, double py, double mirrorAngle,
                              bool loopsFile);
// Reflection of one point about the line through (px, py) at angle a.
void MirrorPoint(double* x, double* y, double px, double py, double a);

// Contour lines read back up to an "@ Leadin" line or the end of the file;
// "@ Hole" starts the next contour. A closing line that repeats the first
// vertex of its contour is not taken as a vertex of its own.
NestContour* ReadVecContours(std::FILE* f);
// Reads a whole profile file (header skipped); none when it cannot be opened.
NestContour* ReadProfileFile(const std::string& path);

// What the task file lists, filled from the input store.
struct TaskRecord {
    std::string jobName;
    std::string partCount, sheetCount, irStockCount;
    double numbers[6] = {};  // part gap, four borders, edge allowance
    int32_t packingEntry = 1;  // lang.tbl CTRL_PMR entry
    int32_t stockEntry = 1;    // lang.tbl STK_TYPE entry
    int32_t orientation = 1, mode1 = 0, mode2 = 0;
    struct Stock {
        double ySize = 0, xSize = 0;
        bool open = false;
        std::string quantity, priority, grain;
    };
    struct Irregular {
        std::string name, quantity, priority, grain;
    };
    struct Part {
        std::string text, name, orientation;
        int32_t mirror = 0;
        int32_t quantity = 0;
        std::string grain, first;
        int32_t priority = 0;
    };
    struct Clamp {
        std::string xstk, xmin;
    };
    std::vector<Stock> stocks;
    std::vector<Irregular> irregulars;
    std::vector<Part> parts;
    std::string clampCount, clampWidth, clampHeight;
    std::vector<Clamp> clamps;
};

// Writes work directory + job name + ".job" (error 140 when it cannot be
// written, 153 when a lang.tbl entry it prints is missing).
void WriteTaskFile(const TaskRecord& record);
std::string TaskFileText(const TaskRecord& record);

}  // namespace tsl
