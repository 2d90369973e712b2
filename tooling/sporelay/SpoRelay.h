// SpoRelay: plain functions over the punch program generator PunchGen, one
// GMT and one SPO generator for the whole process. PunchGen is loaded from
// this library's own folder at the first call; without it every function
// answers 0 or an empty text and punchGenGetLastErrorMsg says so.
#pragma once

#include "platform/core/CString.h"

#define SPORELAY_API __attribute__((visibility("default")))

SPORELAY_API int punchGenInit(int mode);
SPORELAY_API void punchGenSetSheetSize(double x, double y);
SPORELAY_API void punchGenSetThickness(double t);
SPORELAY_API void punchGenSetClamps(double* clamps);
SPORELAY_API void punchGenSetDate(const char* text);
SPORELAY_API void punchGenSetComment(const char* text);
SPORELAY_API void punchGenSetProgrammer(const char* text);
SPORELAY_API void punchGenSetPartNumber(const char* text);
SPORELAY_API void punchGenSetMaterial(const char* text);
SPORELAY_API int punchGenAddUsedTool(const char* name, int station, double a, double b, double c, double d, double e,
                                     const char* shape, const char* die, char kind);
SPORELAY_API int punchGenCreateGmt(const char* path, const char* program);
SPORELAY_API int punchGenSetLaserParDir(const char* dir);
SPORELAY_API int punchGenSetPunchParDir(const char* dir);
SPORELAY_API int punchGenSetSptDir(const char* dir);
SPORELAY_API int punchGenSetGmtDir(const char* dir);
SPORELAY_API int punchGenSetLmtDir(const char* dir);
// out holds at least 260 bytes.
SPORELAY_API int punchGenGetLaserParDir(char* out);
SPORELAY_API int punchGenGetPunchParDir(char* out);
SPORELAY_API int punchGenGetSptDir(char* out);
SPORELAY_API int punchGenGetGmtDir(char* out);
SPORELAY_API int punchGenGetLmtDir(char* out);
SPORELAY_API int punchGenPutWorkDirsIntoRegistry();
SPORELAY_API CString punchGenGetLastErrorMsg();
SPORELAY_API int punchGenGetSptFileName(const char* part, char* out);
SPORELAY_API int punchGenCount();
SPORELAY_API void punchGenDeleteContents();
SPORELAY_API int punchGenAddLine(double x1, double y1, double x2, double y2);
SPORELAY_API int punchGenAddArc(double x1, double y1, double x2, double y2, double cx, double cy, double dir);
SPORELAY_API int punchGenAddCircle(double cx, double cy, double r);
SPORELAY_API int punchGenCreateSpo(const char* path, const char* part);
SPORELAY_API CString punchGenSptGetLastErrorMsg();
// "SENGL" anywhere sets the SPO unit to "ENGL", else "SMETR" to "METR";
// any other text is the GMT generator's unit.
SPORELAY_API void punchGenSetUnit(const char* unit);
