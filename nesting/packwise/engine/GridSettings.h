// The grid nester's seven tuning values, kept in LayoutAid.ini, section
// NestConfig, beside the host program or in the folder that WIN.INI's
// [Morvalen] QXZ_DEFAULT_SETUP_PATH names. A value missing or out of range
// in the file takes its default, which is written back, so the file always
// ends up complete; every change is written straight back.
#pragma once

#include <cstdint>
#include <string>

namespace packwise {

struct CQXIntSetting {
  int32_t value;
  std::string section, key;
  int32_t def, minimum, maximum;
};

struct CQXRealSetting {
  double value;
  std::string section, key;
  double def, minimum, maximum;
};

// The settings file: its full path, fixed when built.
class CQXNestConfig {
 public:
  CQXNestConfig();  // beside the host program or in QXZ_DEFAULT_SETUP_PATH
  explicit CQXNestConfig(std::string path) : path_(std::move(path)) {}
  virtual ~CQXNestConfig() = default;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class CQXGridSettings {
 public:
  // The process-wide settings, built (and read) on first use.
  static CQXGridSettings& Instance();
  // Settings kept in the given file (read at once).
  explicit CQXGridSettings(CQXNestConfig config = CQXNestConfig());

  // Reads all seven keys in member order.
  void ReadAll();
  // True when the file's value was taken; else the default is set and written.
  bool Read(CQXIntSetting& s);
  bool Read(CQXRealSetting& s);
  // "%d" and "%f"; failed writes are ignored. Both return 0.
  int Write(const CQXIntSetting& s);
  int Write(const CQXRealSetting& s);
  // The setters: a value in range replaces the current one; the current
  // value is written either way; 0.
  int Set(CQXIntSetting& s, int32_t v);
  int Set(CQXRealSetting& s, double v);

  CQXIntSetting gridFirst;
  CQXRealSetting arcAccuate;
  CQXRealSetting rotateAngleStep;
  CQXRealSetting polygonSmoothRate;
  CQXIntSetting fillGridSpace;
  CQXIntSetting makePartRectangle;
  CQXIntSetting comCutInDiffPart;
  CQXNestConfig config;
};

}  // namespace packwise
