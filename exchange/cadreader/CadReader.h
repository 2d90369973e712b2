// libCadReader.so as the host sees it: plain functions and data exported
// by name, and the classes of CDim.h and ImpXLay.h.
#pragma once

#include <cstdint>

#include "exchange/cadreader/CDim.h"
#include "exchange/cadreader/Export.h"
#include "exchange/cadreader/ImpXLay.h"
#include "exchange/drawport/DrawPort.h"

extern "C" {
// A DXF drawing to a part file (version word 80): `destination` may be
// null or empty (the default part folder), `preview` writes "preview.prt"
// in the temporary folder. 1 when the part file was written completely.
CADREADER_API int ConvertDXFToPart(const char* path, const char* destination, int preview);
// Writes `collection` and the dimensions of `dimensions` back through the
// drawing library; the three texts pass through (path, format, unused).
CADREADER_API bool ConvertAndExport(CPatternCollection* collection, CDimList* dimensions, char* text1, char* text2,
                                    char* text3);
// The drawing as the drawing library delivers it (no layer filter, no
// shift); 0 when an argument is null, else the library's result.
CADREADER_API int ImportPatCol(CPatternCollection* collection, const char* path);
// Hands out the first dimension of the last conversion (the caller deletes
// it); false when none is left.
CADREADER_API bool GetDimFromList(CDim** out);
// Copies a text this library allocated and handed out into `destination`
// (256 bytes are always enough) and frees it.
CADREADER_API void GetTextString(char* source, char* destination);
// Replaces the coordinate, angle and curve tolerances of the imports.
CADREADER_API void SetDxfImportTol(float coordinate, float angle, float curve);
// Exercises an import geometry list in memory and returns 1; it writes,
// shows and changes nothing else.
CADREADER_API int TestFunc();
// A drawing through the own readers by type (0 IGES, 1 DXF through the
// drawing library instead, 2 CADL) to `destination`, or to the default
// part folder when it is null or empty. 1 when the part file was written.
CADREADER_API int ConvertIGSDXFToPart(int type, const char* path, const char* destination);
// The same into "preview.prt" of the temporary folder (`destination` is not
// used); a refused drawing's text is shown in a message box.
CADREADER_API int PreviewCADREADER(int type, const char* path, const char* destination);
// Every type (DXF included) through the own readers into the default part
// folder.
CADREADER_API int Load3DToZentrova(int type, const char* path);

CADREADER_API extern int32_t ImpUnit;
CADREADER_API extern int32_t bInventor;
}
