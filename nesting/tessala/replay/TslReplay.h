// The TSL replay file read into calls of a nesting interface. Both engines
// and the host read it: a Sink turns each record into the engine's own
// calls (Tessala's stores, PackWise's QX_ exports).
//
// Format: the first line is a title and is ignored; every further line
// starts with an integer record code and its values, separated by white
// space, at most 198 characters a line. Records 6 tool, 7 part,
// 8 stock sheet, 9 clamp, 10 settings, 13 irregular stock, 14 cluster; the
// member lines 1 line, 2 arc, 5 tool location, 6 tool hit, 11/12 lead-in,
// 15/16 cluster member follow their record. Code 255 (or the end of the
// file) ends the reading.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tslreplay {

inline constexpr int kLineChars = 198;
inline constexpr int32_t kMaxAngles = 750;
inline constexpr double kNoGrain = -999.0;

// The values of a settings record; a record keeps the values of the
// defaults or of an earlier settings record for whatever it does not hold.
struct Settings {
    int32_t startCorner = 1, direction = 3, partInPart = 1;
    double spacing = 0;
    int32_t commonPunch = 1;
    double beamWidth = 0;
    double left = 0, right = 0, bottom = 0, top = 0;
    int32_t machineType = 1, commonCut = 0, leadinType = 0;
    double leadinX = 0, leadinY = 0;
    int32_t flatEnd = 1;
    double tolerance = 0.0001;
    int32_t pair = 1;
    double pairRatio = 0.95;
    double travelX = -1.0, travelY = -1.0;
    int32_t nestAroundClamp = 0;
    double utlLowLimit = 0;
    int32_t gridOption = 1, irStockFirst = 1;
    double edgeAllowance = 0, minHoleSize = 0;
    int32_t nestExtension = 0;

    bool Finite() const;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void ApplySettings(const Settings& s) = 0;
    virtual void AddStockSheet(int32_t quantity, double ySize, double xSize, int32_t priority, double grain) = 0;
    virtual void AddIrStockSheet(const char* name, int32_t quantity, int32_t priority, double grain) = 0;
    virtual void EndIrStockSheet() = 0;
    virtual void AddClamp(double xmin, double ymin, double xmax, double ymax, double xstk) = 0;
    virtual void AddTool(int32_t number) = 0;
    virtual void EndTool() = 0;
    virtual void AddPart(const char* name, int32_t quantity, int32_t filler, int32_t angleCount,
                         const double* angles, int32_t commonCut, int32_t priority, double grain,
                         int32_t mirror) = 0;
    virtual void EndPart() = 0;
    virtual void AddToolhit(int32_t number) = 0;
    virtual void AddToolLocation(double x, double y, double angle) = 0;
    virtual void EndToolhit() = 0;
    virtual void AddLeadin() = 0;
    virtual void EndLeadin() = 0;
    virtual void AddLine(double x, double y, double dx, double dy, int32_t code) = 0;
    virtual void AddArc(double cx, double cy, double r, double start, double sweep, int32_t code) = 0;
    virtual void AddCluster(const char* name, int32_t type, int32_t quantity) = 0;
    virtual void AddPartToCluster(const char* cluster, const char* part, int32_t count, double x, double y,
                                  double angle) = 0;
    virtual void EndCluster() = 0;
    // A malformed line (its text), and a part with more angles than
    // kMaxAngles: the reading must not go on, so these never return.
    [[noreturn]] virtual void WrongFormat(const char* line) = 0;
    [[noreturn]] virtual void TooManyAngles() = 0;
};

// Reads one line (at most length-1 characters) into buf and yields its
// code: 255 at the end of the file, -999 when the line does not begin with
// a number. Leading and trailing white space is removed.
void ReadTslLineCode(std::FILE* file, int32_t& code, char* buf, int length);

// Replays the whole file into the sink. `tolerance` is the chaining
// tolerance a settings record keeps when it does not give one.
void ReplayTsl(std::FILE* file, Sink& sink, double tolerance);

}  // namespace tslreplay
