/*
 * PackWise (libPackWise.so), the grid nesting engine: plain C exports with
 * the prefix QX_ and the calling conventions of Tessala.h (32-bit integers,
 * doubles, 8-bit NUL-terminated texts), so a host drives both engines
 * alike. Parts are nested as rectangular arrays of one part, or of a part
 * and its half-turned copy, on the free rectangles of each sheet.
 *
 * One job:
 *   QX_InitNest                      re-reads the grid settings (LayoutAid.ini)
 *   QX_Set...                        machine, sheet and grid settings
 *   QX_AddStockSheet / QX_AddIrStockSheet ... QX_EndIrStockSheet
 *   QX_AddClamp, QX_AddTool ... QX_EndTool
 *   QX_AddPart, QX_AddLine / QX_AddArc, tool hits, lead-ins, QX_EndPart
 *   QX_StartNest                     -1, or 205 when no sheet was nested
 *   QX_GetTotalSheetNo, QX_Inq...    the layouts
 *   QX_EndNest                       clears the job
 *
 * Settings of the machine and the sheet apply when a part or irregular
 * stock is completed. Parts that cannot be completed are reported in a
 * message box and left out; the host is not told.
 *
 * Texts written back go into host buffers of TSL_TEXT_BUFFER_SIZE (300)
 * bytes, always NUL-terminated; names keep at most 255 characters. Sheet,
 * grid, kind and part numbers count from 1. Everything runs on the caller's
 * thread, one caller at a time.
 */
#ifndef NESTING_PACKWISE_PACKWISE_H
#define NESTING_PACKWISE_PACKWISE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QX_TEXT_BUFFER_SIZE 300
#define QX_NAME_MAX 255

/* ---- Job ---------------------------------------------------------------- */
int32_t QX_InitNest(int32_t, int32_t);  /* -1 */
int32_t QX_StartNest(int32_t, int32_t); /* -1, or 205 when this run nested no sheet */
int32_t QX_EndNest(void);

/* ---- Machine and sheet settings ----------------------------------------- */
int32_t QX_SetMachineType(int32_t type); /* 1 laser, 2 punch, 3 both; returns the type */
int32_t QX_SetCommonPunch(int32_t flag); /* 1 when flag is 1 */
int32_t QX_SetBeamWidth(double width);
int32_t QX_SetIncludeBeamWidth(int32_t flag); /* any non-zero value: on */
int32_t QX_SetTolerance(double tolerance);
int32_t QX_SetUtlLowLimit(double fraction);
int32_t QX_SetNestAroundClamp(int32_t flag); /* clamps are obstacles only for 1 */
int32_t QX_SetNestIrStockFirst(int32_t flag);
int32_t QX_SetMaxCuttingTravel(double x, double y);
/* corner 1..4 (lower left, lower right, upper left, upper right), direction
 * 1 along x else along y, part in part 0/1, gap, margins left, right,
 * bottom, top, two values not read, common-punch sheet 0/1. */
int32_t QX_SetSheetInfo(int32_t startCorner, int32_t direction, int32_t partInPart, double gap, double left,
                        double right, double bottom, double top, int32_t unusedInt, double unusedReal,
                        int32_t commonPunchSheet);

/* ---- Grid settings (LayoutAid.ini, section NestConfig) -------------------
 * A setter takes a value in range and always writes the current value
 * back; the host reads a refused value back through the getter. 0. */
int32_t QX_SetGridFirst(int32_t value);         /* 0 or 1, default 1 */
int32_t QX_SetArcAccuate(double value);         /* 0.001 to 10, default 0.005 */
int32_t QX_SetRotateAngleStep(double degrees);  /* 0.01 to 90, default 0.5 */
int32_t QX_SetPolySmoothRate(double value);     /* 1e-8 to 0.1, default 0.00003 */
int32_t QX_SetFillGridSpace(int32_t value);     /* 0 or 1, default 1 */
int32_t QX_SetMakePartRectangle(int32_t value); /* 0 or 1, default 0 */
int32_t QX_GetGridFirst(void);
double QX_GetArcAccuate(void);
double QX_GetRotateAngleStep(void);
double QX_GetPolySmoothRate(void);
double QX_GetFillGridSpace(void); /* the integer setting as a double */
int32_t QX_GetMakePartRectangle(void);

/* ---- Input -------------------------------------------------------------- */
/* Grain angles in radians, -999 for none; the result is the grain code
 * (0 none, 1 along x, 2 along y). A quantity outside 1..32767 is 32767. */
int32_t QX_AddStockSheet(int32_t quantity, double sizeY, double sizeX, int32_t unused, double grainAngle);
int32_t QX_AddIrStockSheet(const char* name, int32_t quantity, int32_t unused, double grainAngle);
int32_t QX_EndIrStockSheet(void);
int32_t QX_AddClamp(double x1, double y1, double x2, double y2);
int32_t QX_AddTool(int32_t toolNumber);
int32_t QX_EndTool(void);
/* angleCount 0: free rotation by the RotateAngleStep setting; > 0: the
 * given angles (radians). */
int32_t QX_AddPart(const char* name, int32_t quantity, int32_t secondQuantity, int32_t angleCount,
                   const double* angles, int32_t commonCutType, int32_t priority, double grainAngle,
                   int32_t mirror);
int32_t QX_EndPart(void);
void QX_AddToolhit(int32_t toolNumber);
void QX_AddToolLocation(double x, double y, double angle);
int32_t QX_EndToolhit(void);
int32_t QX_AddLeadin(void);
int32_t QX_EndLeadin(void);
/* 0 when the segment was not taken. type > 1: a lead-in segment. */
int32_t QX_AddLine(double x, double y, double dx, double dy, int32_t type);
int32_t QX_AddArc(double centreX, double centreY, double radius, double startAngle, double sweepAngle,
                  int32_t type);

/* ---- Results ------------------------------------------------------------ */
int32_t QX_GetTotalSheetNo(void);
int32_t QX_GetSheetRepeatNo(int32_t sheet);
/* Writes the stock's size x; 1 (0 for an unknown sheet). */
int32_t QX_GetTotalZone(int32_t sheet, double* size, int32_t unused);
int32_t QX_GetTotalGridNo(int32_t sheet);
/* "name x y angleDeg pitchX pitchY columns rows 0\n"; copy (i, j) is the
 * part turned about its own origin by the angle and moved by
 * (x + i * pitchX, y + j * pitchY). 1 (0 for unknown numbers). */
int32_t QX_GetGridData(int32_t sheet, int32_t grid, char* line);
/* 0; -1 for an unknown sheet, outputs untouched. */
int32_t QX_InqNestedSheet(int32_t sheet, char* stockName, double* sizeX, double* sizeY, int32_t* partKinds,
                          double* partArea, double* netArea, double* usedX, double* usedY);
int32_t QX_InqNestedPart(int32_t sheet, int32_t kind, int32_t* nested, int32_t* ordered, char* name);
int32_t QX_InqTotalPartNoInJob(void);
int32_t QX_InqTotalNestedPartNoInJob(int32_t part, int32_t* nested, int32_t* ordered, char* name);
/* capacity -1: the point count; too small: -1; unknown name: -2. */
int32_t QX_GetExpandedPartBoundary(const char* name, int32_t capacity, double* xs, double* ys);

/* ---- Accepted and ignored (the host calls both engines alike) ----------- */
int32_t QX_GetVersion(int32_t);
int32_t QX_SetDebugMode(int32_t);
int32_t QX_SetFlatEnd(int32_t);
int32_t QX_SetIntermediateFileFlag(int32_t);
int32_t QX_SetCommonCut(int32_t flag, int32_t leadinType, double leadinX, double leadinY);
int32_t QX_SetIrStockEdgeAllowance(double);
void QX_AddCluster(const char* name, int32_t clusterType, int32_t quantity);
void QX_AddClusterToCluster(const char* cluster, const char* member, int32_t count, double x, double y,
                            double angle);
void QX_EndCluster(void);
void QX_SetMinPartInPartHoleSize(double);
void QX_SetNestExtension(int32_t);
int32_t QX_AddPartToCluster(const char* cluster, const char* part, int32_t count, double x, double y,
                            double angle);
int32_t QX_CheckInput(void);
int32_t QX_CheckSetting(void);
int32_t QX_EndPartToCluster(void);
int32_t QX_ReadTsl(int32_t); /* 1; reads nothing */

#ifdef __cplusplus
}
#endif

#endif /* NESTING_PACKWISE_PACKWISE_H */
