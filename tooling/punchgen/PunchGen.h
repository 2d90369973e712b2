// The punch program generator PunchGen: a GMT generator (sheet, clamps,
// used tools, work folders) and an SPO generator (a part's contour). The
// classes are abstract; a program gets its objects from the library's C
// factory, so only this header is shared. Text out-parameters hold at least
// kPathChars bytes.
#pragma once

namespace punchgen {

inline constexpr int kPathChars = 260;
inline constexpr int kClampCount = 3;  // SetClamps reads this many positions

class CGmtGenerator {
public:
    virtual ~CGmtGenerator() = default;
    virtual int Init(int mode) = 0;
    virtual void SetUnit(const char* unit) = 0;
    virtual void SetSheetSize(double x, double y) = 0;
    virtual void SetThickness(double t) = 0;
    virtual void SetClamps(const double* clamps) = 0;
    virtual void SetDate(const char* text) = 0;
    virtual void SetComment(const char* text) = 0;
    virtual void SetProgrammer(const char* text) = 0;
    virtual void SetPartNumber(const char* text) = 0;
    virtual void SetMaterial(const char* text) = 0;
    virtual int AddUsedTool(const char* name, int station, double a, double b, double c, double d, double e,
                            const char* shape, const char* die, char kind) = 0;
    virtual int CreateGmt(const char* path, const char* program) = 0;
    virtual int SetLaserParDir(const char* dir) = 0;
    virtual int SetPunchParDir(const char* dir) = 0;
    virtual int SetSptDir(const char* dir) = 0;
    virtual int SetGmtDir(const char* dir) = 0;
    virtual int SetLmtDir(const char* dir) = 0;
    virtual int GetLaserParDir(char* out) = 0;
    virtual int GetPunchParDir(char* out) = 0;
    virtual int GetSptDir(char* out) = 0;
    virtual int GetGmtDir(char* out) = 0;
    virtual int GetLmtDir(char* out) = 0;
    virtual int PutWorkDirsIntoRegistry() = 0;
    virtual const char* GetLastErrorMsg() = 0;
    virtual int GetSptFileName(const char* part, char* out) = 0;
};

class CSpoGenerator {
public:
    virtual ~CSpoGenerator() = default;
    virtual int Count() = 0;
    virtual void DeleteContents() = 0;
    virtual int AddLine(double x1, double y1, double x2, double y2) = 0;
    // From (x1, y1) to (x2, y2) around (cx, cy); dir > 0 runs
    // counter-clockwise, else clockwise.
    virtual int AddArc(double x1, double y1, double x2, double y2, double cx, double cy, double dir) = 0;
    virtual int AddCircle(double cx, double cy, double r) = 0;
    virtual int CreateSpo(const char* path, const char* part) = 0;
    virtual const char* GetLastErrorMsg() = 0;
    // The unit written into the SPO file ("ENGL" or "METR").
    virtual void SetUnitText(const char* unit) = 0;
    virtual const char* GetUnitText() = 0;
};

}  // namespace punchgen

extern "C" {
// The library's factory; objects are freed by delete through the base.
typedef punchgen::CGmtGenerator* (*PunchGenNewGmtFn)();
typedef punchgen::CSpoGenerator* (*PunchGenNewSpoFn)();
// Every call of the generators is logged as one line "Class.Method args";
// the log is for checks of the callers.
typedef const char* (*PunchGenCallLogFn)();
typedef void (*PunchGenClearLogFn)();
}
