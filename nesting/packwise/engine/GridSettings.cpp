/*
 * Loads the tuning values through the Windows profile calls and keeps memory and file in step.
 * Building the settings fixes the path first and then reads every key. Each read is range checked,
 * and a failed one falls through to a write of the default; the setters end in the same write.
 * Section, key, default and limits travel inside each setting, so one Read, Write and Set per
 * number type serves all members.
 */
#include "nesting/packwise/engine/GridSettings.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Module.h"
#include "platform/core/Profile.h"

namespace packwise {

namespace {
const char* kSection = "NestConfig";
}

CQXNestConfig::CQXNestConfig() {
  char exe[1024] = "";
  win::GetModuleFileName(nullptr, exe, sizeof exe);
  std::string folder(exe);
  const size_t cut = folder.find_last_of("\\/");
  // Cutting before the last slash or backslash leaves the folder; a name without either gives an
  // empty one.
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
  // A missing key counts as an empty one: the file stays beside the program.
  char setup[261] = "";
  win::GetProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "", setup, sizeof setup);
  const std::string dir = setup;
  // Joined with a backslash, unless the folder is written with slashes.
  const char sep = dir.find('/') != std::string::npos && dir.find('\\') == std::string::npos ? '/' : '\\';
  // Only a missing separator is added: D:/jobs becomes D:/jobs/LayoutAid.ini, while a folder
  // already ending in one is used as it is.
  if (!dir.empty())
    path_ = dir + (dir.back() == '\\' || dir.back() == '/' ? std::string() : std::string(1, sep)) + "LayoutAid.ini";
  else
    path_ = folder + "/LayoutAid.ini";
}

CQXGridSettings& CQXGridSettings::Instance() {
  static CQXGridSettings settings;
  return settings;
}

CQXGridSettings::CQXGridSettings(CQXNestConfig cfg)
    : gridFirst{1, kSection, "GridFirst", 1, 0, 1},
      arcAccuate{0.005, kSection, "ArcAccuate", 0.005, 0.001, 10},
      rotateAngleStep{0.5, kSection, "RotateAngleStep", 0.5, 0.01, 90},
      polygonSmoothRate{0.00003, kSection, "PolygonSmoothRate", 0.00003, 0.00000001, 0.1},
      fillGridSpace{1, kSection, "FillGridSpace", 1, 0, 1},
      makePartRectangle{0, kSection, "MakePartRectangle", 0, 0, 1},
      comCutInDiffPart{0, kSection, "ComCutInDiffPart", 0, 0, 1},
      config(std::move(cfg)) {
  // Reading needs the path, and config is declared last and so initialised last; the body is the
  // first place where it is ready.
  ReadAll();
}

void CQXGridSettings::ReadAll() {
  Read(gridFirst);
  Read(arcAccuate);
  Read(rotateAngleStep);
  Read(polygonSmoothRate);
  Read(fillGridSpace);
  Read(makePartRectangle);
  Read(comCutInDiffPart);
}

bool CQXGridSettings::Read(CQXIntSetting& s) {
  char text[1025] = "";
  win::GetPrivateProfileString(s.section.c_str(), s.key.c_str(), "-999999", text, sizeof text, config.Path().c_str());
  // A missing key comes back as -999999, which lies below every minimum, so it fails the range
  // test like any bad number.
  const int v = std::atoi(text);
  // An empty entry would convert to 0, which the 0 to 1 ranges accept, so the text itself is
  // tested as well.
  if (text[0] != 0 && s.minimum <= v && v <= s.maximum) {
    s.value = v;
    return true;
  }
  s.value = s.def;
  Write(s);
  return false;
}

bool CQXGridSettings::Read(CQXRealSetting& s) {
  char text[1025] = "";
  win::GetPrivateProfileString(s.section.c_str(), s.key.c_str(), "-999999", text, sizeof text, config.Path().c_str());
  const double v = std::atof(text);
  // The small allowance lets a value equal to a limit pass despite rounding in the conversion from
  // text.
  if (text[0] != 0 && s.minimum - 0.000000001 < v && v < s.maximum + 0.000000001) {
    s.value = v;
    return true;
  }
  s.value = s.def;
  Write(s);
  return false;
}

int CQXGridSettings::Write(const CQXIntSetting& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", s.value);
  win::WritePrivateProfileString(s.section.c_str(), s.key.c_str(), text, config.Path().c_str());
  return 0;
}

int CQXGridSettings::Write(const CQXRealSetting& s) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", s.value);
  win::WritePrivateProfileString(s.section.c_str(), s.key.c_str(), text, config.Path().c_str());
  return 0;
}

int CQXGridSettings::Set(CQXIntSetting& s, int32_t v) {
  // A refused value still leads to a write, which puts the value in memory back into the file.
  if (s.minimum <= v && v <= s.maximum) s.value = v;
  Write(s);
  return 0;
}

int CQXGridSettings::Set(CQXRealSetting& s, double v) {
  if (s.maximum + 1e-9 > v && v > s.minimum - 1e-9) s.value = v;
  Write(s);
  return 0;
}

}  // namespace packwise
