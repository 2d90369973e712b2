// libinventor.so: has a running Inventor write the flat pattern of its
// active sheet-metal part as a DXF in the temporary folder, through
// automation ("Inventor.Application" in the running-object table).
#pragma once

extern "C" {
// 0 with the DXF's full path in `buffer` (which must hold a path: 260
// characters), 1 on any failure. The integer is not used.
__attribute__((visibility("default"))) int Inventor_Capture(int unused, char* buffer);
}
