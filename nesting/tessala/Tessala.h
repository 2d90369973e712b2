/*
 * Tessala: the true-shape nesting engine, as a host program sees it.
 *
 * libTessala.so exports the plain C functions below under their undecorated
 * names. A host loads the library by name (dlopen("libTessala.so") or the
 * suite's win::LoadLibrary("Tessala.dll")) and drives one job at a time:
 *
 *   NInitNest(systemDir, workDir)          -> -1 when ready
 *   NSet...(...)                            settings, any order
 *   NAdd... / NEnd...                       stock, parts with outlines, tools,
 *                                           tool hits, lead-ins, clusters
 *     (or NReadTsl(path) in place of the two steps above)
 *   NCheckSetting(), NCheckInput()          optional dumps
 *   NStartNest(callback, showProgress)      once per job
 *   NGetTotalSheetNo(), NInq...(...)        the results, any number of times
 *   NEndNest()                              frees everything
 *
 * Types: every integer is a signed 32-bit int32_t (the Windows `long` of the
 * original interface); reals are IEEE doubles passed by value; texts are
 * 8-bit NUL-terminated strings.
 *
 * Results of the job calls and of the NAdd/NEnd calls:
 *   -1  success (or, for an input call, the call was taken or ignored by the
 *       input rules); for NStartNest a completed run, also one that left
 *       parts unnested or warned otherwise (warnings go to quill.err only);
 *    0  the user stopped the run from the progress dialog;
 *   >0  the number of the fatal error that ended the call. Its text is logged
 *       to quill.err in the system directory (see the message file
 *       error.msg there). After such an error the engine has freed the job:
 *       only NEndNest and NInitNest are accepted until one of them runs;
 *       every other call returns the same number (inquiries return 0) and
 *       changes nothing.
 *
 * Ownership: the library never keeps a host pointer beyond the call and never
 * writes into a host text it was given. Texts it writes back go into buffers
 * the host owns; those must hold TSL_TEXT_BUFFER_SIZE bytes (300) and are
 * always NUL-terminated. Arrays the host passes are read (or, for the zone
 * array, written) only within the count given.
 *
 * Threads: call the library from one thread at a time. The job calls and the
 * inquiries run their work on a worker thread of the library and return when
 * it has ended; the callback of NStartNest is called on the caller's thread.
 */
#ifndef NESTING_TESSALA_TESSALA_H
#define NESTING_TESSALA_TESSALA_H

#include <stdint.h>

#if defined(TESSALA_BUILDING_LIBRARY)
#define TSL_API __attribute__((visibility("default")))
#else
#define TSL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Size of every text buffer the library writes into. */
#define TSL_TEXT_BUFFER_SIZE 300
/* Names (parts, stocks, clusters) hold at most this many characters. */
#define TSL_NAME_MAX 199
/* Directories and the replay path hold at most this many characters
 * (the directories one less, for the separator the engine appends). */
#define TSL_PATH_MAX 259
/* NGetTotalZone writes at most this many values. */
#define TSL_ZONE_MAX 100

/* Called by NStartNest, on the caller's thread, only when the run ended with
 * a fatal error; the argument is the error number. */
typedef void (*TslErrorCallback)(int32_t errorNumber);

/* ---- Job ---------------------------------------------------------------- */

/* Resets the engine (settings to their defaults, input store empty), takes
 * the system directory (control and message files; receives quill.err,
 * _quill_.sts and status.txt) and the work directory (receives setting.dat,
 * input.dat and the report files), reads the control and message files.
 * Windows paths ("c:\nest\") are mapped under the suite's root folder.
 * Directories with a ".." component are refused. */
TSL_API int32_t NInitNest(const char* systemDirectory, const char* workDirectory);
/* Runs the nest. showProgress != 0 runs it behind a modal progress dialog
 * on the calling thread (its stop button, Esc or close box end the run with
 * 0 once the first progress total is shown); without a display the dialog
 * is made offscreen. callback may be NULL. */
TSL_API int32_t NStartNest(TslErrorCallback callback, int32_t showProgress);
/* Frees everything and resets the engine; -1 unless the end itself failed. */
TSL_API int32_t NEndNest(void);
/* Replays a .tsl file (".tsl" is appended when the path lacks it) into the
 * settings and the input store, adding to what they hold. */
TSL_API int32_t NReadTsl(const char* path);
/* Writes the version text, "d.d.d.d" and a NUL (8 bytes), into buffer,
 * which must hold at least 8 bytes. */
TSL_API void NGetVersion(char* buffer);

/* ---- Settings: stored only, applied at NStartNest ----------------------- */

TSL_API void NSetFlatEnd(int32_t flag);
TSL_API void NSetCommonPunch(int32_t flag);
/* leadinType 1..13 is stored; any other value keeps the previous type. */
TSL_API void NSetCommonCut(int32_t flag, int32_t leadinType, double leadinX, double leadinY);
/* 1 cutting, 2 punching, 3 combo. */
TSL_API void NSetMachineType(int32_t machineType);
/* startCorner 1 lower-left, 2 lower-right, 3 upper-left, 4 upper-right (other
 * values keep the previous corner); direction 1 vertical packing,
 * 2 horizontal, other values system control. */
TSL_API void NSetSheetInfo(int32_t startCorner, int32_t direction, int32_t partInPart,
                           double partSpacing, double leftBorder, double rightBorder,
                           double bottomBorder, double topBorder, int32_t pair, double pairRatio,
                           int32_t gridOption);
TSL_API void NSetTolerance(double tolerance);
TSL_API void NSetBeamWidth(double beamWidth);
TSL_API void NSetIntermediateFileFlag(int32_t flag);
TSL_API void NSetMaxCuttingTravel(double travelX, double travelY);
TSL_API void NSetNestAroundClamp(int32_t flag);
TSL_API void NSetUtlLowLimit(double limit);
TSL_API void NSetNestIrStockFirst(int32_t flag);
TSL_API void NSetIrStockEdgeAllowance(double allowance);
TSL_API void NSetMinPartInPartHoleSize(double size);
TSL_API void NSetNestExtension(int32_t flag);
TSL_API void NSetDebugMode(int32_t flag);

/* ---- Input -------------------------------------------------------------- */
/* Lengths in the host's drawing unit, angles in radians counter-clockwise,
 * grain directions in radians with -999 for none. Names: 1..199 characters
 * (TSL_NAME_MAX); a longer name is error 116. Outline elements (NAddLine,
 * NAddArc) join the open irregular stock, else the open tool, else the open
 * lead-in, else the open part; with nothing open they are dropped.
 * boundaryCode: 1 outside boundary, 0 inside boundary (hole), -1 open cut. */

TSL_API int32_t NAddStockSheet(int32_t quantity, double ySize, double xSize, int32_t priority,
                               double grainDirection);
TSL_API int32_t NAddIrStockSheet(const char* name, int32_t quantity, int32_t priority,
                                 double grainDirection);
TSL_API int32_t NEndIrStockSheet(void);
TSL_API int32_t NAddClamp(double xmin, double ymin, double xmax, double ymax, double xstk);
TSL_API int32_t NAddTool(int32_t toolNumber);
TSL_API int32_t NEndTool(void);
/* angles: angleCount doubles, read during the call only; may be NULL when
 * angleCount <= 0. At most 750 angles. */
TSL_API int32_t NAddPart(const char* name, int32_t quantity, int32_t fillerQuantity,
                         int32_t angleCount, const double* angles, int32_t commonCutType,
                         int32_t priority, double grainDirection, int32_t mirror);
TSL_API int32_t NEndPart(void);
TSL_API int32_t NAddCluster(const char* name, int32_t clusterType, int32_t quantity);
/* A part name "_M<name> ..." adds a mirrored member <name> (up to the first
 * white space). The host's text is not changed. */
TSL_API int32_t NAddPartToCluster(const char* clusterName, const char* partName, int32_t count,
                                  double x, double y, double angle);
/* Accepted and ignored. */
TSL_API int32_t NAddClusterToCluster(const char* clusterName, const char* memberName,
                                     int32_t count, double x, double y, double angle);
TSL_API int32_t NEndCluster(void);
TSL_API int32_t NAddToolhit(int32_t toolNumber);
TSL_API int32_t NAddToolLocation(double x, double y, double angle);
TSL_API int32_t NEndToolhit(void);
TSL_API int32_t NAddLeadin(void);
TSL_API int32_t NEndLeadin(void);
/* A line from (startX, startY) to (startX + offsetX, startY + offsetY). */
TSL_API int32_t NAddLine(double startX, double startY, double offsetX, double offsetY,
                         int32_t boundaryCode);
/* sweepAngle is signed, positive counter-clockwise; |sweep| = 2*pi is a circle. */
TSL_API int32_t NAddArc(double centreX, double centreY, double radius, double startAngle,
                        double sweepAngle, int32_t boundaryCode);

/* ---- Dumps -------------------------------------------------------------- */
/* Write setting.dat / input.dat into the work directory (through a temporary
 * and a rename) and start the text editor on it ("NOTEPAD.EXE" as a program
 * name, no shell). Result: above 31 when the editor started, else the
 * start's error code (2: editor not found). */
TSL_API int32_t NCheckSetting(void);
TSL_API int32_t NCheckInput(void);

/* ---- Result inquiries ---------------------------------------------------- */
/* Placements (x, y, a) of the inquiries and the layout files are in the host's
 * frame: every point p of a part's outline as the host gave it lies at
 * R(a) p + (x, y), with R(a) the turn by a counter-clockwise, on a sheet whose
 * lower-left corner is (0, 0); a mirrored copy (a name with "_M" before it)
 * mirrors p about x = 0 first. */
/* Nested sheets (layouts) are numbered from 1: the rectangular stock sheets'
 * layouts first, then those of the irregular stocks. Out-of-range numbers
 * give 0 and leave the host's variables untouched. */

TSL_API int32_t NGetTotalSheetNo(void);
TSL_API int32_t NGetSheetRepeatNo(int32_t sheet);
/* Writes up to min(maximum, TSL_ZONE_MAX) doubles into zones; returns the
 * number written. maximum < 1 writes nothing. */
TSL_API int32_t NGetTotalZone(int32_t sheet, double* zones, int32_t maximum);
TSL_API int32_t NGetTotalGridNo(int32_t sheet);
/* text: TSL_TEXT_BUFFER_SIZE bytes; one line
 * "name x y angleDeg stepX stepY countX countY itemNo mark minX minY maxX maxY level". */
TSL_API int32_t NGetGridData(int32_t sheet, int32_t grid, char* text);
/* stockName: TSL_TEXT_BUFFER_SIZE bytes (empty for a rectangular sheet). */
TSL_API int32_t NInqNestedSheet(int32_t sheet, char* stockName, double* xExtent, double* yExtent,
                                int32_t* partCount, double* contourArea, double* netContourArea,
                                double* usedWidth, double* usedHeight);
/* partName: TSL_TEXT_BUFFER_SIZE bytes. */
TSL_API int32_t NInqNestedPart(int32_t sheet, int32_t part, int32_t* placementCount,
                               int32_t* requiredQuantity, char* partName);
TSL_API int32_t NInqTotalPartNoInJob(void);
/* partName: TSL_TEXT_BUFFER_SIZE bytes. */
TSL_API int32_t NInqTotalNestedPartNoInJob(int32_t part, int32_t* nestedCount,
                                           int32_t* requiredQuantity, char* partName);

#ifdef __cplusplus
}
#endif

#endif /* NESTING_TESSALA_TESSALA_H */
