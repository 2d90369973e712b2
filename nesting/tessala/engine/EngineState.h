// The engine's process-wide state: directories, texts, counters, the working
// copies of the settings and the heads of every engine list. ResetEngine
// puts all of it back to its start values; the records the lists point to
// belong to the pool and are returned by FreeHeapList, never walked.
//
// One thread runs engine code at a time (the host's thread during the input
// calls, one worker otherwise), so the state carries no lock.
#pragma once

#include <cstdint>
#include <string>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

class ProgressSink;

// The engine's working copies of the settings, filled by ApplySettings at
// the start of a run.
struct NestParameters {
    int32_t flatEnd = 1;
    int32_t commonPunch = 1;
    int32_t commonCut = 0;
    int32_t leadinType = 0;
    double leadinX = 0;
    double leadinY = 0;
    int32_t machineType = 2;
    int32_t startCorner = 1;       // 1 lower-left, 2 upper-left, 3 upper-right, 4 lower-right
    int32_t packingDirection = 3;  // 1 horizontal, 2 vertical, 3 system control
    int32_t partInPart = 1;
    double minHoleSize = 0;
    double partSpacing = 0;
    double borderLeft = 0, borderRight = 0, borderBottom = 0, borderTop = 0;
    int32_t pair = 1;
    double pairRatio = 0.95;
    int32_t gridOption = 1;
    double tolerance = 0.0001;
    double beamWidth = 0;
    int32_t intermediateFiles = 0;
    double travelX = -1.0, travelY = -1.0;
    int32_t nestAroundClamp = 0;
    double utlLowLimit = 0;
    int32_t regularSheetsFirst = 0;
    double edgeAllowance = 0;
    int32_t nestExtension = 0;
    double partGap = 0;
    // Remnants: the width of the remnant strip, above 0.0001 the layout file
    // lists the free rectangles of every sheet layout; and the sheet sizes
    // remnants are cut to, along x and y of the nesting frame until the
    // results are turned back into the host's.
    double remnantStrip = 0;
    double remnantSheetX = 0, remnantSheetY = 0;
    // Strategy variant counts of the single-part-type trials.
    int32_t searchStage = 3;
    int32_t strategyCount = 3;
    int32_t stageSwitch = 0;
};

// Two texts of 20 characters each (and their terminators): the reset fills
// all 20 with blanks, which the layout files print as they stand.
struct TimingEntry {
    char minutes[21];
    char seconds[21];
};

// Eleven text tables of the message files.
enum MessageTable : int {
    kTableA, kTableF, kTableI, kTableL, kTableS, kTableD, kTableV, kTableJ,  // filefmt.msg
    kTableCM, kTableCS, kTableEngine,                                        // quillor.msg
    kMessageTableCount
};

struct TextTable {
    char** entries = nullptr;  // pool array of pool text blocks (400 bytes each)
    int32_t count = 0;
};

struct EngineState {
    // Directories end in a separator; texts as the host gave them (Windows
    // or POSIX), mapped when a file is opened.
    std::string systemDirectory;
    std::string workDirectory;
    std::string jobName;
    std::string jobNameFallback;
    std::string statusText;
    std::string programName;
    std::string versionText;
    std::string language;      // current language
    std::string fileLanguage;  // language of quill.arg
    std::string engineFileName;

    int32_t resultCode = -1;
    int32_t warningResult = -1;
    int32_t debugMode = 0;
    int32_t decimals = 4;
    int32_t unitType = 0;
    int32_t summaryDecimals = 0;
    int32_t shapeFormat = 2;
    int32_t vectorCompression = 0;
    TimingEntry timing[6];
    int32_t timingCount = 0;

    // Run mode flags of the nest driver.
    int32_t gridMode = 0;
    int32_t singlePartType = 0;
    int32_t groupPacking = 0;
    int32_t orderByGroupArea = 0;
    int32_t grainFlag = 0;
    // GridMode of the nest control: the run nests in grid mode (the
    // gridMode flag above marks the engine outside its nesting core).
    int32_t gridNesting = 0;
    int32_t useSecondQuantity = 0;  // a filler pass counts the second quantities
    int32_t identicalPartsMerged = 0;  // congruent part types were merged
    // The run's single part type is nested as often as the stock holds it:
    // the summary gives no required quantity for it.
    int32_t nestToMaximum = 0;
    // The finished results give every part type's two quantities (and what
    // is left of them) back exchanged.
    int32_t quantityExchange = 0;
    int32_t groupProgress = 0;         // group packing counts the progress itself
    NestBox usedExtent;                // extent used on the current sheet
    int32_t activeDirection = 1;       // 1 rows along x, 2 along y
    StockSheet* currentSheet = nullptr;  // the sheet being nested
    NestPolygon* freeArea = nullptr;   // free region of the current sheet (clockwise)
    int32_t sweepCutMode = 1;          // placed outlines leave the free area by the sweep (1) or the merge (0)
    int32_t initialised = 0;  // set by the initialisation, cleared by the reset


    // Progress.
    int32_t progressTotal = 0;
    int32_t progressCount = 0;
    int32_t progressStage = 0;
    ProgressSink* progressWindow = nullptr;

    NestParameters params;
    TextTable tables[kMessageTableCount];

    // Engine lists.
    PartRef* allParts = nullptr;
    PartRef* runPartList = nullptr;
    PartRef* runPartListCopy = nullptr;
    StockSheet* stockSheets = nullptr;
    IrStock* irStocks = nullptr;
    NestCluster* clusters = nullptr;
    ClampGroup* clampGroups = nullptr;

    // Job-wide values of the input conversion.
    double largestStockArea = 0;     // usable area of the largest stock
    double smallestBoxSide = 0;      // least smaller box side of the part types
    double smallestCutBoxSide = 0;   // the same on the cut outlines
    double smallestConvertedArea = 0;  // least outline area of the run list
    // The clamp-side border (ClampSideBorder) before the clamps raised it.
    double bottomBorderBeforeClamps = 0;

    EngineState();
};

EngineState& Engine();

// The border of the nesting frame that lies along the host's lower sheet
// edge, where the clamps stand: the bottom border from start corner 1, the
// right one from 2, the top one from 3 and the left one from 4 (the frame
// is the host's sheet turned so that the start corner is its lower left).
double& ClampSideBorder(NestParameters& p);

// Every engine value back to its start value, the geometry code's settings
// and limits included (ResetGeometryState). The pool is not touched: the
// callers return its blocks first (FreeHeapList) and then forget the work
// lists of the geometry modules (ResetNestModules).
void ResetEngine();
// Empties the pool's free lists.
void SetEngineDefaults();

}  // namespace tsl
