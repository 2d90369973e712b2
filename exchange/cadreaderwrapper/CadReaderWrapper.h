// CadReaderWrapper (libCadReaderWrapper.so): the converter library the
// exporter hands a CAD/CAM part to when it is exported as DXF. Plain C
// exports, narrow zero-terminated paths; non-zero on success.
#pragma once

extern "C" {

// Writes the part file `part` as the ASCII DXF drawing `out`. `option` is
// "pd" or "pdd" (any case), `version` "ACAD2000" or "ACAD2004"; `metric` 1 writes
// millimetres (lengths times 25.4). A DWG output cannot be written here and
// returns 0. Every failure says why on stderr; an existing `out` is then
// left as it was.
int ConvertPrtDxfDwg(const char* part, const char* out, const char* option, const char* version, int metric);

// ".iga" files to and from DXF ("id", "di") and ".sht" sheet files to DXF:
// formats this system has no description of. Both say so on stderr and
// return 0; nothing is written.
int ConvertDxfIga(const char* in, const char* out, const char* option);
int ConvertSheetDxfDwg(const char* in, const char* out, const char* version);

}
