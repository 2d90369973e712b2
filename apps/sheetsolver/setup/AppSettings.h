// AppSettings: SheetSolver's user settings, from the profile (WIN.INI
// [Morvalen] and [colors]), the binary settings file datai.cfg and the
// colour file colors.cfg, both in the settings folder named by
// [Morvalen] PCHECK_PATH (default C:\KORVEN3D\SYS\).
//
// Lengths are held in inches; unitsFactor turns them into the display unit
// (1.0 inch, 25.4 millimetre). Angles are radians except vOpeningAngle,
// kept in degrees as typed. Flags hold 0 or 1.
#pragma once

#include <cstdint>
#include <string>

class ColorTable;

class AppSettings {
public:
    // Size of each string member, its terminator included.
    static constexpr int kTextSize = 255;
    // Size of datai.cfg.
    static constexpr int kFileSize = 849;
    // The coordinate tolerance a part can be built with, in inches: above
    // it the edges of an ordinary part fall together and a load drops them
    // all; below it the rounding of the stored coordinates already differs.
    static constexpr double kMinCoordTolerance = 0.00001;
    static constexpr double kMaxCoordTolerance = 0.1;

    // Reads the profile; the colour table starts with its defaults.
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // datai.cfg: 1 when every field was read (the fields before a short
    // read keep their new values), 0 otherwise. A coordinate tolerance
    // outside kMinCoordTolerance..kMaxCoordTolerance is not taken: the
    // value before stays and Refusals() says so.
    std::int32_t Load();
    // What the profile or datai.cfg held that was not taken, one sentence a
    // line (empty when all was taken); TakeRefusals empties it.
    const std::string& Refusals() const { return refusals_; }
    std::string TakeRefusals();
    // Writes datai.cfg, then colors.cfg; 1 when both were written. A failed
    // write leaves the previous file in place.
    std::int32_t Save();
    // colors.cfg into the colour table: 1 when all fifteen lines gave three
    // numbers; a missing or short line leaves its entry and gives 0.
    std::int32_t LoadColors();
    std::int32_t SaveColors();

    ::ColorTable* ColorTable() const { return colors_; }

    double CoordTolerance() const { return coordTolerance_; }
    void SetCoordTolerance(double v) { coordTolerance_ = v; }
    double AngleTolerance() const { return angleTolerance_; }
    void SetAngleTolerance(double v) { angleTolerance_ = v; }
    double UnitsFactor() const { return unitsFactor_; }
    void SetUnitsFactor(double v) { unitsFactor_ = v; }
    double BulgeFactor() const { return bulgeFactor_; }
    void SetBulgeFactor(double v) { bulgeFactor_ = v; }
    double NeutralAxisFactor() const { return neutralAxisFactor_; }
    void SetNeutralAxisFactor(double v) { neutralAxisFactor_ = v; }

    // severity 0 minor, 1 serious, 2 critical; another severity reads as 1
    // and is not stored.
    std::int32_t ReportErrors(std::int32_t severity) const;
    void SetReportErrors(std::int32_t severity, std::int32_t value);

    std::int32_t ProcessCutOuts() const { return processCutOuts_; }
    void SetProcessCutOuts(std::int32_t v) { processCutOuts_ = v; }
    std::int32_t CutOutsIncludeThickness() const { return cutOutsIncludeThickness_; }
    void SetCutOutsIncludeThickness(std::int32_t v) { cutOutsIncludeThickness_ = v; }
    // 0 never, -1 after every flange, N > 0 every N minutes.
    std::int32_t AutoSave() const { return autoSave_; }
    void SetAutoSave(std::int32_t v) { autoSave_ = v; }
    std::int32_t GroupPatterns() const { return groupPatterns_; }
    void SetGroupPatterns(std::int32_t v) { groupPatterns_ = v; }
    std::int32_t ExportMoldLines() const { return exportMoldLines_; }
    void SetExportMoldLines(std::int32_t v) { exportMoldLines_ = v; }
    std::int32_t ExportBendLines() const { return exportBendLines_; }
    void SetExportBendLines(std::int32_t v) { exportBendLines_ = v; }
    std::int32_t ExportMiddleLine() const { return exportMiddleLine_; }
    void SetExportMiddleLine(std::int32_t v) { exportMiddleLine_ = v; }
    std::int32_t DisplayThickness() const { return displayThickness_; }
    void SetDisplayThickness(std::int32_t v) { displayThickness_ = v; }
    std::int32_t DisplayCutOuts() const { return displayCutOuts_; }
    void SetDisplayCutOuts(std::int32_t v) { displayCutOuts_ = v; }
    std::int32_t DisplayColors() const { return displayColors_; }
    void SetDisplayColors(std::int32_t v) { displayColors_ = v; }
    std::int32_t ConsiderBendTables() const { return considerBendTables_; }
    void SetConsiderBendTables(std::int32_t v) { considerBendTables_ = v; }

    // The string setters copy a text that is not null and shorter than 255
    // characters; any other leaves the member as it was.
    const char* MaterialName() const { return materialName_; }
    void SetMaterialName(const char* text);
    const char* PunchId() const { return punchId_; }
    void SetPunchId(const char* text);
    const char* DieId() const { return dieId_; }
    void SetDieId(const char* text);

    double VOpeningWidth() const { return vOpeningWidth_; }
    void SetVOpeningWidth(double v) { vOpeningWidth_ = v; }
    // Degrees.
    double VOpeningAngle() const { return vOpeningAngle_; }
    void SetVOpeningAngle(double v) { vOpeningAngle_ = v; }

private:
    double coordTolerance_ = 0.001;
    double angleTolerance_ = 0.001047;
    double unitsFactor_ = 1.0;
    double bulgeFactor_ = 0.05;
    double neutralAxisFactor_ = 0.44;
    std::int32_t reportMinorErrors_ = 1;
    std::int32_t reportSeriousErrors_ = 1;
    std::int32_t reportCriticalErrors_ = 1;
    std::int32_t processCutOuts_ = 1;
    std::int32_t cutOutsIncludeThickness_ = 1;
    std::int32_t autoSave_ = 0;
    std::int32_t groupPatterns_ = 1;
    std::int32_t exportMoldLines_ = 1;
    std::int32_t exportBendLines_ = 1;
    std::int32_t exportMiddleLine_ = 1;
    std::int32_t displayThickness_ = 1;
    std::int32_t displayCutOuts_ = 1;
    std::int32_t displayColors_ = 1;
    std::int32_t considerBendTables_ = 0;
    char materialName_[kTextSize] = {};
    char punchId_[kTextSize] = {};
    char dieId_[kTextSize] = {};
    double vOpeningWidth_ = 0.0;
    double vOpeningAngle_ = 0.0;
    ::ColorTable* colors_;
    std::string refusals_;
};
