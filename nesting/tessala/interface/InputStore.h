// The input store: what the host describes through the NAdd/NEnd calls,
// kept as plain linked records in input order, exactly as given. Outline
// elements join whichever record is open. Nothing is converted here; the
// run's input preparation closes what is still open, dumps the store as
// input.dat and turns it into engine records.
#pragma once

#include <cstdint>
#include <string>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct InputStore {
    StockSheet* stockSheets = nullptr;
    IrStockInput* irStocks = nullptr;
    NestClamp* clamps = nullptr;
    NestTool* tools = nullptr;
    InputPart* parts = nullptr;
    InputCluster* clusters = nullptr;

    IrStockInput* openIrStock = nullptr;
    NestTool* openTool = nullptr;
    InputPart* openPart = nullptr;
    InputCluster* openCluster = nullptr;
    Toolhit* openToolhit = nullptr;
    ProfileSet* openLeadin = nullptr;
    // The element most recently placed; tool-hit blocks attach to it.
    ProfileElement* lastElement = nullptr;
};

InputStore& Input();
// Empties the lists and forgets the open records without freeing them (the
// pool is returned as a whole by the engine reset).
void ResetInputStore();
// Closes irregular stock, tool, tool-hit block, lead-in and part, in this
// order (an open cluster stays open and takes no part in the job).
void CloseOpenRecords();

// The input operations. Names longer than 199 characters, more than 750
// angles, or a missing angle array are error 116 (fatal).
void AddStockSheet(int32_t quantity, double ySize, double xSize, int32_t priority, double grain);
void AddIrStockSheet(const char* name, int32_t quantity, int32_t priority, double grain);
void EndIrStockSheet();
void AddClamp(double xmin, double ymin, double xmax, double ymax, double xstk);
void AddTool(int32_t toolNumber);
void EndTool();
void AddPart(const char* name, int32_t quantity, int32_t fillerQuantity, int32_t angleCount,
             const double* angles, int32_t commonCutType, int32_t priority, double grain,
             int32_t mirror);
void EndPart();
void AddCluster(const char* name, int32_t clusterType, int32_t quantity);
void AddPartToCluster(const char* clusterName, const char* partName, int32_t count, double x,
                      double y, double angle);
void EndCluster();
void AddToolhit(int32_t toolNumber);
void AddToolLocation(double x, double y, double angle);
void EndToolhit();
void AddLeadin();
void EndLeadin();
void AddLine(double startX, double startY, double offsetX, double offsetY, int32_t boundaryCode);
void AddArc(double centreX, double centreY, double radius, double startAngle, double sweepAngle,
            int32_t boundaryCode);

inline constexpr int32_t kMaxAngles = 750;  // 8-byte angles in one 6000-byte pool block

// The text of input.dat.
std::string InputDumpText();
// Writes work directory + "input.dat" (through a temporary); `path` gets the
// path text. False when the file could not be written.
bool WriteInputDump(std::string& path);

}  // namespace tsl
