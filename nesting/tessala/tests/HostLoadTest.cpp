// A host's view: libTessala.so loaded by name with dlopen, every export
// looked up by its undecorated name, and one job run through all of them.
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/tests/TestSupport.h"

// The progress dialog's font caches (fontconfig and the libraries under it)
// live as long as the process. The leak checker reads its list of such
// allocations from the program only, not from a library loaded later, so
// this host names them itself.
extern "C" const char* __lsan_default_suppressions();
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}

namespace {

// By name, as a host with the library on its search path (CTest sets
// LD_LIBRARY_PATH); run by hand, the binary finds it beside itself.
void* OpenByName() {
    if (void* h = dlopen("libTessala.so", RTLD_NOW | RTLD_LOCAL)) return h;
    const std::filesystem::path beside =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libTessala.so";
    return dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
}

class Library {
public:
    Library() : handle_(OpenByName()) {}
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    bool Loaded() const { return handle_ != nullptr; }
    template <class F>
    F Get(const char* name) {
        void* p = dlsym(handle_, name);
        if (!p) missing.push_back(name);
        return reinterpret_cast<F>(p);
    }
    std::vector<std::string> missing;

private:
    void* handle_;
};

#define TSL_GET(lib, name) auto name = lib.Get<decltype(&::name)>(#name)

std::vector<int32_t> g_errors;
void OnError(int32_t code) { g_errors.push_back(code); }

TEST(HostLoad, EveryExportRunsAJob) {
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << dlerror();
    TSL_GET(lib, NInitNest);
    TSL_GET(lib, NStartNest);
    TSL_GET(lib, NEndNest);
    TSL_GET(lib, NReadTsl);
    TSL_GET(lib, NGetVersion);
    TSL_GET(lib, NSetFlatEnd);
    TSL_GET(lib, NSetCommonPunch);
    TSL_GET(lib, NSetCommonCut);
    TSL_GET(lib, NSetMachineType);
    TSL_GET(lib, NSetSheetInfo);
    TSL_GET(lib, NSetTolerance);
    TSL_GET(lib, NSetBeamWidth);
    TSL_GET(lib, NSetIntermediateFileFlag);
    TSL_GET(lib, NSetMaxCuttingTravel);
    TSL_GET(lib, NSetNestAroundClamp);
    TSL_GET(lib, NSetUtlLowLimit);
    TSL_GET(lib, NSetNestIrStockFirst);
    TSL_GET(lib, NSetIrStockEdgeAllowance);
    TSL_GET(lib, NSetMinPartInPartHoleSize);
    TSL_GET(lib, NSetNestExtension);
    TSL_GET(lib, NSetDebugMode);
    TSL_GET(lib, NAddStockSheet);
    TSL_GET(lib, NAddIrStockSheet);
    TSL_GET(lib, NEndIrStockSheet);
    TSL_GET(lib, NAddClamp);
    TSL_GET(lib, NAddTool);
    TSL_GET(lib, NEndTool);
    TSL_GET(lib, NAddPart);
    TSL_GET(lib, NEndPart);
    TSL_GET(lib, NAddCluster);
    TSL_GET(lib, NAddPartToCluster);
    TSL_GET(lib, NAddClusterToCluster);
    TSL_GET(lib, NEndCluster);
    TSL_GET(lib, NAddToolhit);
    TSL_GET(lib, NAddToolLocation);
    TSL_GET(lib, NEndToolhit);
    TSL_GET(lib, NAddLeadin);
    TSL_GET(lib, NEndLeadin);
    TSL_GET(lib, NAddLine);
    TSL_GET(lib, NAddArc);
    TSL_GET(lib, NCheckSetting);
    TSL_GET(lib, NCheckInput);
    TSL_GET(lib, NGetTotalSheetNo);
    TSL_GET(lib, NGetSheetRepeatNo);
    TSL_GET(lib, NGetTotalZone);
    TSL_GET(lib, NGetTotalGridNo);
    TSL_GET(lib, NGetGridData);
    TSL_GET(lib, NInqNestedSheet);
    TSL_GET(lib, NInqNestedPart);
    TSL_GET(lib, NInqTotalPartNoInJob);
    TSL_GET(lib, NInqTotalNestedPartNoInJob);
    ASSERT_TRUE(lib.missing.empty()) << lib.missing.front();

    tsltest::TempJob job;
    char version[8] = {};
    NGetVersion(version);
    EXPECT_EQ(std::strlen(version), 7u);

    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    NSetFlatEnd(1);
    NSetCommonPunch(0);
    NSetCommonCut(0, 1, 0, 0);
    NSetMachineType(1);
    NSetSheetInfo(1, 3, 1, 2, 5, 5, 5, 5, 1, 0.95, 1);
    NSetTolerance(0.0001);
    NSetBeamWidth(0.3);
    NSetIntermediateFileFlag(1);
    NSetMaxCuttingTravel(-1, -1);
    NSetNestAroundClamp(0);
    NSetUtlLowLimit(0);
    NSetNestIrStockFirst(1);
    NSetIrStockEdgeAllowance(0);
    NSetMinPartInPartHoleSize(10);
    NSetNestExtension(0);
    NSetDebugMode(0);
    EXPECT_EQ(NAddStockSheet(2, 5, 5, 1, -999), -1);  // too small for every part
    EXPECT_EQ(NAddIrStockSheet("SKEL", 1, 1, -999), -1);
    EXPECT_EQ(NAddLine(0, 0, 5, 0, 1), -1);
    EXPECT_EQ(NAddLine(5, 0, 0, 5, 1), -1);
    EXPECT_EQ(NAddLine(5, 5, -5, -5, 1), -1);
    EXPECT_EQ(NEndIrStockSheet(), -1);
    EXPECT_EQ(NAddClamp(0, 0, 40, 30, 100), -1);
    EXPECT_EQ(NAddTool(4), -1);
    EXPECT_EQ(NAddArc(0, 0, 3, 0, 6.283185307179586, 0), -1);
    EXPECT_EQ(NEndTool(), -1);
    const double angles[] = {0, 3.141592653589793};
    EXPECT_EQ(NAddPart("DISC", 8, 2, 2, angles, 0, 1, -999, 0), -1);
    EXPECT_EQ(NAddArc(50, 50, 50, 0, 6.283185307179586, 1), -1);
    EXPECT_EQ(NAddToolhit(4), -1);
    EXPECT_EQ(NAddToolLocation(50, 50, 0), -1);
    EXPECT_EQ(NEndToolhit(), -1);
    EXPECT_EQ(NAddLeadin(), -1);
    EXPECT_EQ(NAddLine(0, 50, -5, 0, 1), -1);
    EXPECT_EQ(NEndLeadin(), -1);
    EXPECT_EQ(NEndPart(), -1);
    EXPECT_EQ(NAddCluster("TWO", 1, 1), -1);
    EXPECT_EQ(NAddPartToCluster("TWO", "DISC", 2, 0, 0, 0), -1);
    EXPECT_EQ(NAddClusterToCluster("TWO", "TWO", 1, 0, 0, 0), -1);
    EXPECT_EQ(NEndCluster(), -1);
    const auto tsl = job.Root() / "more.tsl";
    tsltest::WriteFile(tsl, "more input\n8 1 5 5 2\n7 3 SQUARE\n1 1 0 0 10 0\n1 1 10 0 0 10\n1 1 10 10 -10 0\n1 1 0 10 0 -10\n");
    EXPECT_EQ(NReadTsl(tsl.string().c_str()), -1);
    EXPECT_LE(NCheckSetting(), 31) << "no editor on this machine";
    EXPECT_LE(NCheckInput(), 31);
    const std::string input = tsltest::ReadFile(job.Work() / "input.dat");
    EXPECT_NE(input.find("NAME = DISC"), std::string::npos);
    EXPECT_NE(input.find("NAME = SQUARE"), std::string::npos);

    // Nothing fits the stocks: no layout, error 201 to the callback, and
    // every inquiry answers "nothing" without touching the host's variables.
    EXPECT_EQ(NStartNest(OnError, 0), 201);
    EXPECT_EQ(g_errors, std::vector<int32_t>{201});
    EXPECT_NE(tsltest::ReadFile(job.Sys() / "quill.err").find("201"), std::string::npos);
    EXPECT_EQ(NGetTotalSheetNo(), 0);
    EXPECT_EQ(NGetSheetRepeatNo(1), 0);
    double zones[4] = {-1, -1, -1, -1};
    EXPECT_EQ(NGetTotalZone(1, zones, 4), 0);
    EXPECT_EQ(zones[0], -1);
    EXPECT_EQ(NGetTotalGridNo(1), 0);
    char text[TSL_TEXT_BUFFER_SIZE] = "host";
    EXPECT_EQ(NGetGridData(1, 1, text), 0);
    double d[6] = {-1, -1, -1, -1, -1, -1};
    int32_t i1 = -1, i2 = -1;
    EXPECT_EQ(NInqNestedSheet(1, text, &d[0], &d[1], &i1, &d[2], &d[3], &d[4], &d[5]), 0);
    EXPECT_EQ(NInqNestedPart(1, 1, &i1, &i2, text), 0);
    EXPECT_EQ(NInqTotalPartNoInJob(), 0);
    EXPECT_EQ(NInqTotalNestedPartNoInJob(1, &i1, &i2, text), 0);
    EXPECT_STREQ(text, "host");
    EXPECT_EQ(i1, -1);
    EXPECT_EQ(d[0], -1);
    EXPECT_EQ(NEndNest(), -1);

    // A second job in the same process starts clean.
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    EXPECT_EQ(NCheckInput(), NCheckInput());
    EXPECT_EQ(tsltest::ReadFile(job.Work() / "input.dat").find("DISC"), std::string::npos);
    // With the progress dialog (the library's own, on the offscreen display):
    // the run's failure closes it and reaches the callback the same way.
    EXPECT_EQ(NAddStockSheet(1, 1000, 2000, 1, -999), -1);
    EXPECT_EQ(NStartNest(OnError, 1), 201);
    EXPECT_EQ(g_errors, (std::vector<int32_t>{201, 201}));
    EXPECT_EQ(NEndNest(), -1);
}

}  // namespace
