// The QX_ exports over the engine's process-wide objects.
#include "nesting/packwise/PackWise.h"
#include "nesting/packwise/engine/GridSettings.h"

#define QX_EXPORT __attribute__((visibility("default")))

using packwise::CQXGridSettings;

extern "C" {

QX_EXPORT int32_t QX_SetGridFirst(int32_t v) { auto& s = CQXGridSettings::Instance(); return s.Set(s.gridFirst, v); }
QX_EXPORT int32_t QX_SetArcAccuate(double v) { auto& s = CQXGridSettings::Instance(); return s.Set(s.arcAccuate, v); }
QX_EXPORT int32_t QX_SetRotateAngleStep(double v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.rotateAngleStep, v);
}
QX_EXPORT int32_t QX_SetPolySmoothRate(double v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.polygonSmoothRate, v);
}
QX_EXPORT int32_t QX_SetFillGridSpace(int32_t v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.fillGridSpace, v);
}
QX_EXPORT int32_t QX_SetMakePartRectangle(int32_t v) {
  auto& s = CQXGridSettings::Instance();
  return s.Set(s.makePartRectangle, v);
}
QX_EXPORT int32_t QX_GetGridFirst() { return CQXGridSettings::Instance().gridFirst.value; }
QX_EXPORT double QX_GetArcAccuate() { return CQXGridSettings::Instance().arcAccuate.value; }
QX_EXPORT double QX_GetRotateAngleStep() { return CQXGridSettings::Instance().rotateAngleStep.value; }
QX_EXPORT double QX_GetPolySmoothRate() { return CQXGridSettings::Instance().polygonSmoothRate.value; }
QX_EXPORT double QX_GetFillGridSpace() { return CQXGridSettings::Instance().fillGridSpace.value; }
QX_EXPORT int32_t QX_GetMakePartRectangle() { return CQXGridSettings::Instance().makePartRectangle.value; }

}  // extern "C"
