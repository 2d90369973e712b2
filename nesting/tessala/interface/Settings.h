// The settings block that the NSet calls fill: stored normalised, copied
// into the engine's working parameters (NestParameters) at the start of a
// run by ApplySettings, and dumped as setting.dat.
#pragma once

#include <cstdint>
#include <string>

namespace tsl {

struct NestSettings {
    int32_t flatEnd = 1;
    int32_t commonPunch = 1;
    int32_t commonCut = 0;
    int32_t leadinType = 0;
    double leadinX = 0;
    double leadinY = 0;
    int32_t machineType = 2;
    int32_t startCorner = 1;       // internal codes: 1 LL, 2 UL, 3 UR, 4 LR
    int32_t packingDirection = 3;  // 1 horizontal, 2 vertical, 3 system control
    int32_t partInPart = 1;
    double partSpacing = 0;
    double borderLeft = 0, borderRight = 0, borderBottom = 0, borderTop = 0;
    int32_t pair = 1;
    double pairRatio = 0.95;
    int32_t gridOption = 1;
    double minHoleSize = 0;
    double tolerance = 0.0001;
    double beamWidth = 0;
    int32_t intermediateFiles = 0;
    double travelX = -1.0;
    double travelY = -1.0;
    int32_t nestAroundClamp = 0;
    double utlLowLimit = 0;
    int32_t irStockFirst = 1;
    double edgeAllowance = 0;
    int32_t nestExtension = 0;
};

NestSettings& Settings();
void ResetSettings();
void ApplySettings();
// True when the host asked for the intermediate files (the stored flag).
bool IntermediateFilesRequested();

// The setters' bodies (the exports clear the worker flag and call these).
void SetFlatEnd(int32_t flag);
void SetCommonPunch(int32_t flag);
void SetCommonCut(int32_t flag, int32_t leadinType, double leadinX, double leadinY);
void SetMachineType(int32_t machineType);
void SetSheetInfo(int32_t startCorner, int32_t direction, int32_t partInPart, double spacing,
                  double left, double right, double bottom, double top, int32_t pair,
                  double pairRatio, int32_t gridOption);
void SetTolerance(double tolerance);
void SetBeamWidth(double width);
void SetIntermediateFileFlag(int32_t flag);
void SetMaxCuttingTravel(double x, double y);
void SetNestAroundClamp(int32_t flag);
void SetUtlLowLimit(double limit);
void SetNestIrStockFirst(int32_t flag);
void SetIrStockEdgeAllowance(double allowance);
void SetMinPartInPartHoleSize(double size);
void SetNestExtension(int32_t flag);
void SetDebugMode(int32_t flag);

// The setter argument that stores a given internal code (the inverse maps,
// used by the replay writer).
int32_t StartCornerArgument(int32_t storedCorner);
int32_t DirectionArgument(int32_t storedDirection);

// The text of setting.dat.
std::string SettingDumpText();
// Writes work directory + "setting.dat" (through a temporary); `path`
// receives the path text. False when the file could not be written.
bool WriteSettingDump(std::string& path);

}  // namespace tsl
