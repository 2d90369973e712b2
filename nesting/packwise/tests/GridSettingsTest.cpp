// The grid settings in LayoutAid.ini.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "nesting/packwise/engine/GridSettings.h"
#include "platform/core/Profile.h"

namespace packwise {
namespace {

namespace fs = std::filesystem;

// Gives each test a settings file path in a temporary directory named by process id and test name,
// so that tests running side by side don't share one. SetUp clears what an earlier run left and
// creates only the root directory, not the ini file, so a test starts without settings. Key
// returns "?" for a key that is missing.
class GridSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("packwise_settings_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "root");
    ::setenv("KORVEN_ROOT", (dir_ / "root").c_str(), 1);
    file_ = (dir_ / "LayoutAid.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Text() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Key(const char* key) const { return win::GetPrivateProfileString("NestConfig", key, "?", file_); }
  fs::path dir_;
  std::string file_;
};

TEST_F(GridSettings, MissingFileGivesDefaultsWrittenBack) {
  // The braces matter: with parentheses the line would declare a function taking a CQXNestConfig
  // named file_, not an object.
  CQXGridSettings s{CQXNestConfig(file_)};
  EXPECT_EQ(s.gridFirst.value, 1);
  EXPECT_EQ(s.arcAccuate.value, 0.005);
  EXPECT_EQ(s.rotateAngleStep.value, 0.5);
  EXPECT_EQ(s.polygonSmoothRate.value, 0.00003);
  EXPECT_EQ(s.fillGridSpace.value, 1);
  EXPECT_EQ(s.makePartRectangle.value, 0);
  EXPECT_EQ(s.comCutInDiffPart.value, 0);
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {{"GridFirst", "1"},         {"ArcAccuate", "0.005000"},      {"RotateAngleStep", "0.500000"},
               {"PolygonSmoothRate", "0.000030"}, {"FillGridSpace", "1"}, {"MakePartRectangle", "0"},
               {"ComCutInDiffPart", "0"}};
  // Constructing the object is enough to fill the file. Whole numbers are stored plain and
  // fractions with six decimals, so 0.00003 reads back as 0.000030.
  for (const Case& c : cases) EXPECT_EQ(Key(c.key), c.text) << c.key;
}

TEST_F(GridSettings, FileValuesAndRanges) {
  // 20 is out of range for this key, so the default 0.005 replaces it both in the object and in
  // the file, as the checks after the read show.
  win::WritePrivateProfileString("NestConfig", "ArcAccuate", "20", file_.c_str());
  win::WritePrivateProfileString("NestConfig", "RotateAngleStep", "30", file_.c_str());
  win::WritePrivateProfileString("NestConfig", "GridFirst", "abc", file_.c_str());  // atoi: 0, in range
  win::WritePrivateProfileString("NestConfig", "PolygonSmoothRate", "0.1000000005", file_.c_str());
  CQXGridSettings s{CQXNestConfig(file_)};
  EXPECT_EQ(s.arcAccuate.value, 0.005);
  EXPECT_EQ(Key("ArcAccuate"), "0.005000");
  EXPECT_EQ(s.rotateAngleStep.value, 30);
  EXPECT_EQ(s.gridFirst.value, 0);
  EXPECT_DOUBLE_EQ(s.polygonSmoothRate.value, 0.1000000005);  // within the widened bound

  struct Case {
    double v;
    double expected;
  } steps[] = {{0, 30}, {90, 90}, {90.0000000005, 90.0000000005}, {91, 90.0000000005}, {0.01, 0.01}};
  // The rows build on each other, since a refused value leaves the previous one in place: 0 keeps
  // the 30 from the file, and 91 keeps the 90.0000000005 accepted just before it. Set returns 0
  // whether or not it takes the value, so only the stored value shows a refusal.
  for (const Case& c : steps) {
    EXPECT_EQ(s.Set(s.rotateAngleStep, c.v), 0);
    EXPECT_EQ(s.rotateAngleStep.value, c.expected) << c.v;
  }
  s.Set(s.gridFirst, 2);  // out of range: kept, written anyway
  EXPECT_EQ(s.gridFirst.value, 0);
  EXPECT_EQ(Key("GridFirst"), "0");
  s.Set(s.fillGridSpace, 0);
  EXPECT_EQ(Key("FillGridSpace"), "0");
  // Edits in the file take effect at the next read.
  win::WritePrivateProfileString("NestConfig", "MakePartRectangle", "1", file_.c_str());
  // The object keeps its own copy of the values, so an edit made behind its back needs this call
  // to show.
  s.ReadAll();
  EXPECT_EQ(s.makePartRectangle.value, 1);
}

TEST_F(GridSettings, FileLocation) {
  // QXZ_DEFAULT_SETUP_PATH with and without its last backslash names the same file.
  for (const char* setup : {"D:\\setup\\", "D:\\setup"}) {
    win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", setup);
    EXPECT_EQ(CQXNestConfig().Path(), "D:\\setup\\LayoutAid.ini") << setup;
  }
  // Empty or missing: beside the program.
  win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "");
  const std::string beside = CQXNestConfig().Path();
  EXPECT_EQ(fs::path(beside).filename(), "LayoutAid.ini");
  // A null value removes the key, as in the Windows call of this name, while the empty string
  // above keeps it with no text. Both must lead to the same path.
  win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", nullptr);
  EXPECT_EQ(CQXNestConfig().Path(), beside);
  // A mapped drive path works as a settings file.
  win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "D:\\setup");
  CQXGridSettings s;
  EXPECT_EQ(s.gridFirst.value, 1);
  EXPECT_EQ(win::GetPrivateProfileString("NestConfig", "GridFirst", "?", "D:\\setup\\LayoutAid.ini"), "1");
}

TEST_F(GridSettings, ExportsAsAHostCallsThem) {
  // Sends the library to the same LayoutAid.ini that Key reads, which the check on RotateAngleStep
  // below relies on. It is set before the library is loaded.
  win::WriteProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", dir_.c_str());
  void* h = dlopen("libPackWise.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto setStep = reinterpret_cast<int32_t (*)(double)>(dlsym(h, "QX_SetRotateAngleStep"));
  auto getStep = reinterpret_cast<double (*)()>(dlsym(h, "QX_GetRotateAngleStep"));
  // This getter returns a double although the setting is stored as a whole number, so the pointer
  // type has to differ from that of getFirst.
  auto getFill = reinterpret_cast<double (*)()>(dlsym(h, "QX_GetFillGridSpace"));
  auto setFirst = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(h, "QX_SetGridFirst"));
  auto getFirst = reinterpret_cast<int32_t (*)()>(dlsym(h, "QX_GetGridFirst"));
  ASSERT_TRUE(setStep && getStep && getFill && setFirst && getFirst);
  EXPECT_EQ(setStep(0), 0);  // refused: below 0.01
  EXPECT_EQ(getStep(), 0.5);
  EXPECT_EQ(setStep(90), 0);
  EXPECT_EQ(getStep(), 90);
  EXPECT_EQ(getFill(), 1.0);
  // As with Set, the return value is 0 even though 2 is refused and the default 1 stays.
  EXPECT_EQ(setFirst(2), 0);
  EXPECT_EQ(getFirst(), 1);
  EXPECT_EQ(Key("RotateAngleStep"), "90.000000");
  EXPECT_EQ(dlsym(h, "_ZN8packwise15CQXGridSettings8InstanceEv"), nullptr);  // the engine stays inside
  dlclose(h);
}

}  // namespace
}  // namespace packwise
