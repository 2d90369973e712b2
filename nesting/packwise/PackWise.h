// PackWise (libPackWise.so), the grid nesting engine: plain C exports with
// the prefix QX_, the same calling conventions as Tessala.h (32-bit
// integers, doubles). Everything runs on the caller's thread, one caller at
// a time.
//
// So far: the grid settings, kept in LayoutAid.ini (section NestConfig). A
// setter takes a value in range and always writes the current value back;
// the host reads a refused value back through the getter. All setters
// return 0.
#pragma once

#include <cstdint>

extern "C" {

int32_t QX_SetGridFirst(int32_t value);            // 0 or 1, default 1
int32_t QX_SetArcAccuate(double value);            // 0.001 to 10, default 0.005
int32_t QX_SetRotateAngleStep(double degrees);     // 0.01 to 90, default 0.5
int32_t QX_SetPolySmoothRate(double value);        // 1e-8 to 0.1, default 0.00003
int32_t QX_SetFillGridSpace(int32_t value);        // 0 or 1, default 1
int32_t QX_SetMakePartRectangle(int32_t value);    // 0 or 1, default 0
int32_t QX_GetGridFirst();
double QX_GetArcAccuate();
double QX_GetRotateAngleStep();
double QX_GetPolySmoothRate();
double QX_GetFillGridSpace();  // the integer setting as a double
int32_t QX_GetMakePartRectangle();

}  // extern "C"
