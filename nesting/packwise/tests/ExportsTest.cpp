// libPackWise.so loaded by name, as a host loads it: every QX_ export is
// there, and a small job runs through them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

namespace {

// Loads the library at run time and drives it purely through looked-up symbols, with no header of
// its interface included. The names below are first checked for presence, then one job goes from
// settings through stock, part and nesting to the results and the final reset. The steps share the
// library's process-wide state, so their order matters. A new export is checked only once its name
// is added here.
const char* const kExports[] = {
    "QX_InitNest", "QX_StartNest", "QX_EndNest", "QX_SetMachineType", "QX_SetCommonPunch", "QX_SetBeamWidth",
    "QX_SetIncludeBeamWidth", "QX_SetTolerance", "QX_SetUtlLowLimit", "QX_SetNestAroundClamp",
    "QX_SetNestIrStockFirst", "QX_SetMaxCuttingTravel", "QX_SetSheetInfo", "QX_SetGridFirst", "QX_SetArcAccuate",
    "QX_SetRotateAngleStep", "QX_SetPolySmoothRate", "QX_SetFillGridSpace", "QX_SetMakePartRectangle",
    "QX_GetGridFirst", "QX_GetArcAccuate", "QX_GetRotateAngleStep", "QX_GetPolySmoothRate",
    "QX_GetFillGridSpace", "QX_GetMakePartRectangle", "QX_AddStockSheet", "QX_AddIrStockSheet",
    "QX_EndIrStockSheet", "QX_AddClamp", "QX_AddTool", "QX_EndTool", "QX_AddPart", "QX_EndPart",
    "QX_AddToolhit", "QX_AddToolLocation", "QX_EndToolhit", "QX_AddLeadin", "QX_EndLeadin", "QX_AddLine",
    "QX_AddArc", "QX_GetTotalSheetNo", "QX_GetSheetRepeatNo", "QX_GetTotalZone", "QX_GetTotalGridNo",
    "QX_GetGridData", "QX_InqNestedSheet", "QX_InqNestedPart", "QX_InqTotalPartNoInJob",
    "QX_InqTotalNestedPartNoInJob", "QX_GetExpandedPartBoundary", "QX_GetVersion", "QX_SetDebugMode",
    "QX_SetFlatEnd", "QX_SetIntermediateFileFlag", "QX_SetCommonCut", "QX_SetIrStockEdgeAllowance",
    "QX_AddCluster", "QX_AddClusterToCluster", "QX_EndCluster", "QX_SetMinPartInPartHoleSize",
    "QX_SetNestExtension", "QX_AddPartToCluster", "QX_CheckInput", "QX_CheckSetting", "QX_EndPartToCluster",
    "QX_ReadTsl"};

// F must repeat the export's exact signature by hand: the cast is unchecked, and a wrong parameter
// list would compile and misbehave at the call.
template <class F>
F Get(void* h, const char* name) {
  return reinterpret_cast<F>(dlsym(h, name));
}

TEST(PackWiseLibrary, EveryExportAndASmallJob) {
  void* h = dlopen("libPackWise.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  for (const char* name : kExports) EXPECT_NE(dlsym(h, name), nullptr) << name;
  using I = int32_t (*)(int32_t);
  // The value 2 tells the two flag rules apart: here any nonzero value counts as on, while the
  // clamp flag below accepts only 1.
  EXPECT_EQ(Get<I>(h, "QX_SetIncludeBeamWidth")(2), 1);
  EXPECT_EQ(Get<I>(h, "QX_SetNestAroundClamp")(2), 0);
  EXPECT_EQ(Get<I>(h, "QX_SetCommonPunch")(1), 1);
  EXPECT_EQ(Get<I>(h, "QX_SetMachineType")(1), 1);
  EXPECT_EQ(Get<I>(h, "QX_ReadTsl")(12345), 1);
  EXPECT_EQ(Get<int32_t (*)(int32_t, int32_t)>(h, "QX_InitNest")(0, 0), -1);
  Get<int32_t (*)(int32_t, int32_t, int32_t, double, double, double, double, double, int32_t, double, int32_t)>(
      h, "QX_SetSheetInfo")(1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0);
  // Two sheets 100 wide and 50 high, height passed first.
  EXPECT_EQ(Get<int32_t (*)(int32_t, double, double, int32_t, double)>(h, "QX_AddStockSheet")(2, 50, 100, 1, 0), 1);
  const double angles[] = {0};
  Get<int32_t (*)(const char*, int32_t, int32_t, int32_t, const double*, int32_t, int32_t, double, int32_t)>(
      h, "QX_AddPart")("CARD.prt", 6, 0, 1, angles, 0, 1, -999, 0);
  auto line = Get<int32_t (*)(double, double, double, double, int32_t)>(h, "QX_AddLine");
  // Each line starts where the previous one ended, closing a 20 by 10 rectangle.
  EXPECT_NE(line(0, 0, 20, 0, 1), 0);
  EXPECT_NE(line(20, 0, 0, 10, 1), 0);
  EXPECT_NE(line(20, 10, -20, 0, 1), 0);
  EXPECT_NE(line(0, 10, 0, -10, 1), 0);
  Get<int32_t (*)()>(h, "QX_EndPart")();
  EXPECT_EQ(Get<int32_t (*)(int32_t, int32_t)>(h, "QX_StartNest")(0, 0), -1);
  // With a gap of 1, four columns take 83 of 100 and four rows 43 of 50, so all six cards fit on
  // one sheet and the second stays unused.
  EXPECT_EQ(Get<int32_t (*)()>(h, "QX_GetTotalSheetNo")(), 1);
  int32_t nested = 0, ordered = 0;
  char name[300];
  EXPECT_EQ(Get<int32_t (*)(int32_t, int32_t*, int32_t*, char*)>(h, "QX_InqTotalNestedPartNoInJob")(1, &nested,
                                                                                                    &ordered, name),
            0);
  EXPECT_EQ(nested, 6);
  EXPECT_STREQ(name, "CARD.prt");
  Get<int32_t (*)()>(h, "QX_EndNest")();
  // Ending the job must empty the layout list, as a later job in the same process would otherwise
  // find old results.
  EXPECT_EQ(Get<int32_t (*)()>(h, "QX_GetTotalSheetNo")(), 0);
  dlclose(h);
}

}  // namespace
