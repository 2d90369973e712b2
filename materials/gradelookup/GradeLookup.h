// GradeLookup: one bend value read straight from a material file of the
// library's own tree, without interpolation.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Codes: 0 found (result written), -1 no such file, -2 unknown material
// type, -4 angle not served, -5 unknown bend kind, -6 V-width not served,
// -7 no value in the file (or the cell holds none). Only 0 writes *result.
__attribute__((visibility("default"))) int GradeLookup(const char* materialType, const char* bendKind,
                                                       double thickness, int vWidth, double angle,
                                                       double* result);

#ifdef __cplusplus
}
#endif
