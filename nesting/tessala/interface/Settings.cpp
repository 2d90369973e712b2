// Settings store, its application to a run and setting.dat (see Settings.h).
#include "nesting/tessala/interface/Settings.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/TextUtil.h"

namespace tsl {
namespace {

// Keeps the host's nesting options in one process-wide store and turns them into engine parameters
// for a run. The setters translate host codes and flags into stored values, where on/off flags
// become exactly 0 or 1. ApplySettings then copies the store into the engine, clamping values and
// turning the lead-in choice to suit the start corner, so a setter called afterwards has no effect
// on the parameters until it runs again. The dump is written from the store, so it shows values
// before that adjustment.
int32_t Flag(int32_t v) { return v != 0 ? 1 : 0; }

}  // namespace

NestSettings& Settings() {
    static NestSettings settings;
    return settings;
}

// Assigns defaults into the existing object, so references from Settings() stay valid. Debug mode
// survives, because it is kept in the engine state.
void ResetSettings() { Settings() = NestSettings{}; }

// Reads the store, not the engine parameters, so the answer is current even before ApplySettings.
bool IntermediateFilesRequested() { return Settings().intermediateFiles != 0; }

void SetFlatEnd(int32_t flag) { Settings().flatEnd = Flag(flag); }
void SetCommonPunch(int32_t flag) { Settings().commonPunch = Flag(flag); }

void SetCommonCut(int32_t flag, int32_t leadinType, double leadinX, double leadinY) {
    NestSettings& s = Settings();
    s.commonCut = Flag(flag);
    // A type outside 1 to 13 keeps the previously stored one, while the flag and both distances
    // are still replaced.
    if (leadinType >= 1 && leadinType <= 13) s.leadinType = leadinType;
    s.leadinX = leadinX;
    s.leadinY = leadinY;
}

void SetMachineType(int32_t machineType) { Settings().machineType = machineType; }

void SetSheetInfo(int32_t startCorner, int32_t direction, int32_t partInPart, double spacing,
                  double left, double right, double bottom, double top, int32_t pair,
                  double pairRatio, int32_t gridOption) {
    NestSettings& s = Settings();
    // The host counts the corners lower-left, lower-right, upper-left,
    // upper-right; the engine goes round the sheet counter-clockwise.
    switch (startCorner) {
        case 1: s.startCorner = 1; break;
        case 2: s.startCorner = 4; break;
        case 3: s.startCorner = 2; break;
        case 4: s.startCorner = 3; break;
        // An unknown corner code leaves the stored corner as it was; the remaining arguments are
        // still taken.
        default: break;
    }
    // Host codes 1 and 2 trade places and everything else becomes 3, system control. Host 1 is
    // stored as 2, which the dump names vertical packing.
    s.packingDirection = direction == 1 ? 2 : direction == 2 ? 1 : 3;
    s.partInPart = Flag(partInPart);
    s.partSpacing = spacing;
    s.borderLeft = left;
    s.borderRight = right;
    s.borderBottom = bottom;
    s.borderTop = top;
    s.pair = Flag(pair);
    s.pairRatio = pairRatio;
    s.gridOption = gridOption;
}

void SetTolerance(double tolerance) { Settings().tolerance = tolerance; }
void SetBeamWidth(double width) { Settings().beamWidth = width; }
void SetIntermediateFileFlag(int32_t flag) { Settings().intermediateFiles = Flag(flag); }

void SetMaxCuttingTravel(double x, double y) {
    Settings().travelX = x;
    Settings().travelY = y;
}

void SetNestAroundClamp(int32_t flag) { Settings().nestAroundClamp = Flag(flag); }
void SetUtlLowLimit(double limit) { Settings().utlLowLimit = limit; }
void SetNestIrStockFirst(int32_t flag) { Settings().irStockFirst = Flag(flag); }
void SetIrStockEdgeAllowance(double allowance) { Settings().edgeAllowance = allowance; }
void SetMinPartInPartHoleSize(double size) { Settings().minHoleSize = size; }
void SetNestExtension(int32_t flag) { Settings().nestExtension = Flag(flag); }
// Goes straight to the engine state, so it takes effect without ApplySettings.
void SetDebugMode(int32_t flag) { Engine().debugMode = Flag(flag); }

// Inverse of the corner switch in SetSheetInfo: host 2 is stored as 4 and comes back as 2. Stored
// 1 and unknown values both give 1.
int32_t StartCornerArgument(int32_t stored) {
    switch (stored) {
        case 4: return 2;
        case 2: return 3;
        case 3: return 4;
        default: return 1;
    }
}

// Undoes the direction swap of SetSheetInfo; values other than 1 and 2 read back as 3.
int32_t DirectionArgument(int32_t stored) {
    switch (stored) {
        case 2: return 1;
        case 1: return 2;
        default: return 3;
    }
}

// Derives every adjusted value from the store and never writes back to it, so a second call does
// not turn the lead-in or swap the distances twice.
void ApplySettings() {
    const NestSettings& s = Settings();
    NestParameters& p = Engine().params;
    p.flatEnd = s.flatEnd;
    p.commonPunch = s.commonPunch;
    p.commonCut = s.commonCut;
    p.leadinType = s.leadinType;
    p.leadinX = s.leadinX;
    p.leadinY = s.leadinY;
    p.machineType = s.machineType;
    p.startCorner = s.startCorner;
    p.packingDirection = s.packingDirection;
    p.partInPart = s.partInPart;
    p.minHoleSize = s.minHoleSize;
    p.partSpacing = s.partSpacing;
    p.borderLeft = s.borderLeft;
    p.borderRight = s.borderRight;
    p.borderBottom = s.borderBottom;
    p.borderTop = s.borderTop;
    p.pair = s.pair;
    p.pairRatio = s.pairRatio;
    p.gridOption = s.gridOption;
    p.tolerance = s.tolerance;
    p.beamWidth = s.beamWidth;
    p.intermediateFiles = s.intermediateFiles;
    p.travelX = s.travelX;
    p.travelY = s.travelY;
    p.nestAroundClamp = s.nestAroundClamp;

    // Limits the value to 0 through 1: 1.5 becomes 1 and -0.2 becomes 0.
    p.utlLowLimit = s.utlLowLimit > 1 ? 1 : s.utlLowLimit < 0 ? 0 : s.utlLowLimit;
    // The engine's flag has the opposite sense, so irregular stock first (1) gives 0 here.
    p.regularSheetsFirst = s.irStockFirst == 0 ? 1 : 0;
    // The small margin lets a rounding-sized negative such as -0.00005 pass unchanged; anything
    // below -0.0001 is replaced by -999.
    p.edgeAllowance = s.edgeAllowance < -0.0001 ? -999.0 : s.edgeAllowance;
    // Neither lead-in distance may be smaller than the beam width. This comes before the axis swap
    // below: with a beam of 0.2, distances 0.1 and 0.5 become 0.2 and 0.5, then 0.5 and 0.2 for
    // start corner 2.
    if (s.leadinX < s.beamWidth) p.leadinX = s.beamWidth;
    if (s.leadinY < s.beamWidth) p.leadinY = s.beamWidth;

    // Lead-in corners and sides as seen from the start corner.
    auto remap = [&p](std::initializer_list<std::pair<int, int>> map) {
        for (const auto& [from, to] : map) {
            if (p.leadinType == from) {
                p.leadinType = to;
                // Stops at the first match, since a result can be the source of a later pair.
                // Without it, type 3 under corner 2 would run on through 5 and 6 to 4 instead of
                // ending at 5. Types not in the map stay unchanged.
                return;
            }
        }
    };
    // Each turn brings the start corner to lower-left: for corner 2, upper-left, lead-in type 4
    // (upper-left) becomes 3 (lower-left).
    switch (s.startCorner) {
        case 2:  // a quarter turn counter-clockwise
            remap({{3, 5}, {4, 3}, {5, 6}, {6, 4}, {7, 10}, {8, 9}, {11, 12}, {12, 11}});
            // A quarter turn exchanges the sheet's axes, so X and Y distances change places; the
            // half turn needs no swap.
            std::swap(p.leadinX, p.leadinY);
            std::swap(p.travelX, p.travelY);
            break;
        case 3:  // a half turn
            remap({{3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 8}, {8, 7}});
            break;
        case 4:  // a quarter turn clockwise
            remap({{3, 4}, {4, 6}, {5, 3}, {6, 5}, {7, 9}, {8, 10}, {11, 12}, {12, 11}});
            std::swap(p.leadinX, p.leadinY);
            std::swap(p.travelX, p.travelY);
            break;
        default:
            break;
    }
    // With any other grid option the gap keeps whatever the parameters already held.
    if (p.gridOption == 0) p.partGap = p.partSpacing;
    // Without the extension, both search values are left as they were in the parameters.
    if (s.nestExtension == 1) {
        p.searchStage = 8;
        p.strategyCount = 8;
    }
    p.nestExtension = s.nestExtension;
}

// Builds the text in memory with a rule of 70 dashes before, between and after the entries. Values
// are the stored ones, so a low limit of 1.5 is shown unclamped.
std::string SettingDumpText() {
    const NestSettings& s = Settings();
    const std::string sep(70, '-');
    std::string out;
    auto plain = [&](const char* text) {
        out += text;
        out += '\n';
    };
    auto line = [&](const char* fmt, auto... args) {
        out += FormatText(fmt, args...);
        out += '\n';
    };
    auto separator = [&]() { out += sep + "\n"; };
    auto truth = [](int32_t v) { return v ? "TRUE" : "FALSE"; };

    separator();
    line("Flat end = %s", truth(s.flatEnd));
    separator();
    line("Common punch = %s (Obsolete)", truth(s.commonPunch));
    separator();
    switch (s.machineType) {
        case 1: plain("Machine type = Cutting machine"); break;
        case 2: plain("Machine type = Punching machine"); break;
        case 3: plain("Machine type = Combo machine"); break;
        // SetMachineType stores its argument unchecked, so unknown codes end up here.
        default: plain("Machine is undefined"); break;
    }
    separator();
    switch (s.startCorner) {
        case 1: plain("Nesting start corner is lower-left"); break;
        case 2: plain("Nesting start corner is upper-left"); break;
        case 3: plain("Nesting start corner is upper-right"); break;
        case 4: plain("Nesting start corner is lower-right"); break;
        default: plain("Nesting start corner is undefined"); break;
    }
    separator();
    switch (s.packingDirection) {
        case 1: plain("Nesting direction is HORIZONTAL_PACKING_CONTROL"); break;
        case 2: plain("Nesting direction is VERTICAL_PACKING_CONTROL"); break;
        default: plain("Nesting direction is SYSTEM_CONTROL"); break;
    }
    separator();
    line("Common cut = %s (Obsolete)", truth(s.commonCut));
    separator();
    static const char* const kLeadinTexts[] = {
        "Automatically select the leadin corner", "Automatically select left or right side leadin",
        "Select lower-left leadin corner",        "Select upper-left leadin corner",
        "Select lower-right leadin corner",       "Select upper-right leadin corner",
        "Select left side leadin",                "Select right side leadin"};
    // The table has eight entries indexed by type minus one; the test keeps types 9 to 13, which
    // SetCommonCut also accepts, from reading past its end.
    if (s.leadinType >= 1 && s.leadinType <= 8)
        line("%s", kLeadinTexts[s.leadinType - 1]);
    else
        plain("Leadin type is not defined");
    separator();
    line("Leadin X = %lf", s.leadinX);
    line("Leadin Y = %lf", s.leadinY);
    separator();
    line("Part in part = %s", truth(s.partInPart));
    separator();
    line("Minimum part in part hole size = %lf", s.minHoleSize);
    separator();
    line("Part spacing = %lf", s.partSpacing);
    separator();
    plain("Nesting border :");
    line("left = %lf, right = %lf, bottom = %lf, top = %lf", s.borderLeft, s.borderRight,
         s.borderBottom, s.borderTop);
    separator();
    line("Pair = %s", truth(s.pair));
    separator();
    line("Pair ratio = %lf", s.pairRatio);
    separator();
    line("Tolerance = %lf", s.tolerance);
    separator();
    line("Beam width = %lf", s.beamWidth);
    separator();
    line("Common cut travel X = %lf", s.travelX);
    line("Common cut travel Y = %lf", s.travelY);
    separator();
    line("Nest around clamp = %d", s.nestAroundClamp);
    separator();
    line("Utl low limit = %lf", s.utlLowLimit);
    separator();
    line("Grid option = %d", s.gridOption);
    separator();
    line("Nest ir-stock/skeleton-stock first = %d", s.irStockFirst);
    separator();
    line("Ir-stock/skeleton-stock edge allowance = %lf", s.edgeAllowance);
    separator();
    line("Nest extension = %d", s.nestExtension);
    separator();
    line("Debug mode = %d", Engine().debugMode);
    separator();
    return out;
}

bool WriteSettingDump(std::string& path) {
    // The path is set before writing, so the caller has the file name even when the result is
    // false.
    path = WorkFilePath("setting.dat");
    return WriteEngineFileAtomic(path, SettingDumpText());
}

}  // namespace tsl
