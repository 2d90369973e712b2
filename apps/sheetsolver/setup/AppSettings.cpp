// AppSettings: the profile at construction, datai.cfg packed field by field
// (little-endian, no padding; the last doubles sit at odd offsets) and the
// colour lines of colors.cfg. Both files are written to a temporary and
// renamed, so a failed save leaves the previous file.
#include "apps/sheetsolver/setup/AppSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/setup/detail/ColorLine.h"
#include "apps/sheetsolver/setup/detail/SettingsPath.h"
#include "lib/geometry/DebugFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BinaryIO.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

constexpr const char* kDataFile = "datai.cfg";
constexpr const char* kColorFile = "colors.cfg";

std::string Profile(const char* key, std::uint32_t size) {
    std::string value(size, '\0');
    const std::uint32_t n = win::GetProfileString(plat::kMorvalenSection, key, "", value.data(), size);
    value.resize(n);
    return value;
}

// A tolerance from the profile: a positive finite number, else the default.
// Zero or less would make every comparison fail (and a bulge factor of zero
// would never end the curve subdivisions).
double ProfileTolerance(const char* key, double fallback) {
    const std::string text = Profile(key, 100);
    double v = 0.0;
    if (text.empty() || !plat::ParseDouble(text, v) || !std::isfinite(v) || v <= 0.0) return fallback;
    return v;
}

bool CoordToleranceInRange(double v) {
    return v >= AppSettings::kMinCoordTolerance && v <= AppSettings::kMaxCoordTolerance;
}

// The sentence for a coordinate tolerance that was not taken.
std::string RefusedCoordTolerance(const std::string& where, double v, double kept) {
    return plat::FormatC("The Coordinates tolerance %.10g in %s is outside %.5f to %.1f inch; %.10g inch is used.", v,
                         where.c_str(), AppSettings::kMinCoordTolerance, AppSettings::kMaxCoordTolerance, kept);
}

void CopyText(char (&member)[AppSettings::kTextSize], const char* text) {
    if (!text || std::strlen(text) >= static_cast<std::size_t>(AppSettings::kTextSize)) return;
    std::strcpy(member, text);
}

}  // namespace

AppSettings::AppSettings() : colors_(new ::ColorTable()) {
    const std::string units = Profile("UNITS", 100);
    // A first start without UNITS shows inches.
    if (!units.empty()) unitsFactor_ = units[0] == '1' ? 1.0 : 25.4;
    coordTolerance_ = ProfileTolerance("CoordTolerance", 0.001);
    if (!CoordToleranceInRange(coordTolerance_)) {
        const double refused = coordTolerance_;
        coordTolerance_ = 0.001;
        refusals_ += RefusedCoordTolerance("the profile's CoordTolerance", refused, coordTolerance_) + "\n";
    }
    angleTolerance_ = ProfileTolerance("AngleTolerance", 0.001047);
    bulgeFactor_ = ProfileTolerance("IMPBULGEFACTOR", 0.05);
    const std::string debug = Profile("IMPDEBUG", 100);
    if (!debug.empty() && debug[0] == '1') EnableDebugOutput();
}

AppSettings::~AppSettings() { delete colors_; }

std::string AppSettings::TakeRefusals() {
    std::string taken;
    taken.swap(refusals_);
    return taken;
}

std::int32_t AppSettings::ReportErrors(std::int32_t severity) const {
    switch (severity) {
    case 0: return reportMinorErrors_;
    case 1: return reportSeriousErrors_;
    case 2: return reportCriticalErrors_;
    default: return 1;
    }
}

void AppSettings::SetReportErrors(std::int32_t severity, std::int32_t value) {
    switch (severity) {
    case 0: reportMinorErrors_ = value; break;
    case 1: reportSeriousErrors_ = value; break;
    case 2: reportCriticalErrors_ = value; break;
    default: break;
    }
}

void AppSettings::SetMaterialName(const char* text) { CopyText(materialName_, text); }
void AppSettings::SetPunchId(const char* text) { CopyText(punchId_, text); }
void AppSettings::SetDieId(const char* text) { CopyText(dieId_, text); }

// ---- datai.cfg --------------------------------------------------------------------

std::int32_t AppSettings::Load() {
    std::FILE* f = std::fopen(setup_detail::SettingsFile(kDataFile).c_str(), "rb");
    if (!f) return 0;
    std::uint8_t bytes[kFileSize];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    plat::ByteReader r(std::span<const std::uint8_t>(bytes, n));

    // Each field is taken whole or not at all; the first short one ends the
    // load with the fields before it already in place.
    auto real = [&r](double& member) {
        if (r.Remaining() < 8) return false;
        member = r.ReadF64();
        return true;
    };
    auto flag = [&r](std::int32_t& member) {
        if (r.Remaining() < 2) return false;
        member = r.ReadI16();  // widened with its sign: -1 stays -1
        return true;
    };
    auto text = [&r](char (&member)[kTextSize]) {
        if (r.Remaining() < static_cast<std::size_t>(kTextSize)) return false;
        r.ReadBytes(member, kTextSize);
        // A block without a zero byte ends at 254 characters.
        member[kTextSize - 1] = '\0';
        return true;
    };
    const double coordBefore = coordTolerance_;
    const bool all = real(coordTolerance_) && real(angleTolerance_) && real(bulgeFactor_) &&
                     real(neutralAxisFactor_) && real(unitsFactor_) && flag(reportMinorErrors_) &&
                     flag(reportSeriousErrors_) && flag(reportCriticalErrors_) && flag(displayThickness_) &&
                     flag(displayCutOuts_) && flag(displayColors_) && flag(processCutOuts_) &&
                     flag(cutOutsIncludeThickness_) && flag(autoSave_) && flag(groupPatterns_) &&
                     flag(considerBendTables_) && text(materialName_) && text(punchId_) && text(dieId_) &&
                     real(vOpeningWidth_) && real(vOpeningAngle_) && flag(exportMoldLines_) &&
                     flag(exportBendLines_) && flag(exportMiddleLine_);
    // Taken as it is, a tolerance as wide as the part would merge every
    // edge and the next load would drop all of them.
    if (!CoordToleranceInRange(coordTolerance_)) {
        const double refused = coordTolerance_;
        coordTolerance_ = coordBefore;
        refusals_ += RefusedCoordTolerance(setup_detail::SettingsFile(kDataFile).string(), refused, coordTolerance_) +
                     "\n";
    }
    return all ? 1 : 0;
}

std::int32_t AppSettings::Save() {
    plat::ByteWriter w;
    for (double v : {coordTolerance_, angleTolerance_, bulgeFactor_, neutralAxisFactor_, unitsFactor_})
        w.WriteF64(v);
    for (std::int32_t v : {reportMinorErrors_, reportSeriousErrors_, reportCriticalErrors_, displayThickness_,
                           displayCutOuts_, displayColors_, processCutOuts_, cutOutsIncludeThickness_, autoSave_,
                           groupPatterns_, considerBendTables_})
        w.WriteI16(static_cast<std::int16_t>(v));  // the low 16 bits
    for (const char* s : {materialName_, punchId_, dieId_})
        w.WriteFixedString(std::string_view(s, strnlen(s, kTextSize)), kTextSize);
    w.WriteF64(vOpeningWidth_);
    w.WriteF64(vOpeningAngle_);
    for (std::int32_t v : {exportMoldLines_, exportBendLines_, exportMiddleLine_})
        w.WriteI16(static_cast<std::int16_t>(v));

    const std::filesystem::path path = setup_detail::SettingsFile(kDataFile);
    // The installation made the settings folder on Windows; here the first
    // save does.
    if (!plat::EnsureParentFolder(path)) return 0;
    if (!plat::WriteFileAtomic(path, std::span<const std::uint8_t>(w.Bytes()))) return 0;
    return SaveColors();
}

// ---- colors.cfg -------------------------------------------------------------------

std::int32_t AppSettings::LoadColors() {
    std::FILE* f = std::fopen(setup_detail::SettingsFile(kColorFile).c_str(), "rb");
    if (!f) return 0;
    std::int32_t result = 1;
    for (int entry = 0; entry < ColorTable::kElements; ++entry) {
        // One line; only its first 255 characters can matter.
        std::string line;
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            if (line.size() < 255) line += static_cast<char>(c);
        std::uint8_t rgb[3];
        if (setup_detail::ParseColorLine(line, rgb) == 3)
            colors_->SetColor(3 * entry, rgb[0], rgb[1], rgb[2]);
        else
            result = 0;  // the entry stays as it was; the start-up writes the file again
    }
    if (std::ferror(f)) result = 0;
    std::fclose(f);
    return result;
}

std::int32_t AppSettings::SaveColors() {
    std::string text;
    for (int entry = 0; entry < ColorTable::kElements; ++entry) {
        const Color c = colors_->GetColor(3 * entry);
        text += plat::FormatC("%d %d %d\n", c.Red(), c.Green(), c.Blue());
    }
    const std::filesystem::path path = setup_detail::SettingsFile(kColorFile);
    if (!plat::EnsureParentFolder(path)) return 0;
    return plat::WriteFileAtomic(path, text) ? 1 : 0;
}
