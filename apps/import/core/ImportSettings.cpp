/*
 * Reads and writes the importer's settings in one profile section and checks the tolerance and
 * bulge texts typed in the dialog. The number readers turn profile text into doubles, and some
 * write a default back when there is nothing usable. ImportFields starts from those values, holds
 * them while they are shown and edited, and sends accepted input back to the profile through
 * Apply. The profile is the shared state: every length goes into it in inches and every angle in
 * radians, whatever unit is on show. The functions that split and join paths work on text alone.
 */
#include "apps/import/core/ImportSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "lib/importgeom/StrokeText.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace importer {
namespace {

constexpr const char* kSection = "Morvalen";

std::string Key(const char* key) { return win::GetProfileString(kSection, key, ""); }
// A key that is present but has no value counts as missing, so ProfileCoordTolerance writes its
// fallback there.
bool HasKey(const char* key) { return !Key(key).empty(); }
// Numbers are stored with the six decimals of FieldText, so 0.0010472 goes into the profile as
// 0.001047.
void Write(const char* key, double value) { win::WriteProfileString(kSection, key, FieldText(value).c_str()); }

// A profile number as "%f" reads it: a leading number, else nothing.
std::optional<double> ProfileNumber(const char* key) {
    const std::string text = Key(key);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Only a leading number is needed, so "0.002 in" reads as 0.002. Text with no number at its
    // start gives nothing, and so do "inf", "nan" and a value too large for a double.
    if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool CoordToleranceInRange(double inches) { return inches >= kMinCoordTolerance && inches <= kMaxCoordTolerance; }

}  // namespace

int ProfileUnits() {
    const std::string u = Key("UNITS");
    return u.empty() || u[0] == '1' ? kInch : kMillimetre;
}

// Searching backwards from position 0 can match the first character only, and an empty value
// matches nothing, so a missing key means off.
bool ProfileDebug() { return Key("IMPDEBUG").rfind('1', 0) == 0; }

double ProfileAngleTolerance() {
    if (auto v = ProfileNumber("AngleTolerance")) return *v;
    Write("AngleTolerance", kDefaultAngleTolerance);
    return kDefaultAngleTolerance;
}

double ProfileCoordTolerance(double fallback) {
    // Only a missing key is filled in. A value that is present but refused stays in the profile,
    // where StoredCoordToleranceRefusal can quote it.
    if (!HasKey("CoordTolerance")) {
        Write("CoordTolerance", fallback);
        return fallback;
    }
    // The range holds for the value as written (0.00001 is below 0.00001
    // once in single precision); the dialog reads it as single precision.
    const auto v = ProfileNumber("CoordTolerance");
    if (!v || !CoordToleranceInRange(*v)) return fallback;
    return static_cast<float>(*v);
}

std::string StoredCoordToleranceRefusal(double fallback) {
    const std::string text = Key("CoordTolerance");
    if (text.empty()) return {};
    const auto v = ProfileNumber("CoordTolerance");
    // This must stay the same test as in ProfileCoordTolerance, and callers must pass the same
    // fallback to both, or the sentence would name a value that is not the one in use.
    if (v && CoordToleranceInRange(*v)) return {};
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.5f to %.1f inch; %.10g inch is used.", kMinCoordTolerance, kMaxCoordTolerance,
                  fallback);
    const std::string stored = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    // Both endings run into the text in buf: "outside 0.00001 to 0.1 inch; 0.001 inch is used." or
    // "not a number; the range is 0.00001 to 0.1 inch; ...".
    return "The coordinate tolerance \"" + stored + "\" (CoordTolerance in [" + kSection + "] of " +
           plat::WinIniPath().string() + ") is " + (v ? "outside " : "not a number; the range is ") + buf;
}

double ProfileBulgeInches() {
    if (auto v = ProfileNumber("ImpBulgeFactor")) return static_cast<float>(*v);
    Write("ImpBulgeFactor", kDefaultBulgeInches);
    return kDefaultBulgeInches;
}

std::string ProfileFontPath() {
    if (HasKey("FONTPATH")) return imp::DefaultStrokeFontPath();
    // The classic place first, then the font installed beside the program.
    const std::filesystem::path classic = plat::MapPath("\\korven3d\\morvalen\\font.txt");
    // With an error code, exists reports an unreachable path as not found instead of throwing, and
    // the default path is taken.
    std::error_code ec;
    if (std::filesystem::exists(classic, ec)) return classic.string();
    return imp::DefaultStrokeFontPath();
}

std::optional<double> ParsePlainDecimal(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    int digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    // The loop let through only digits and at most one point, so strtod needs no end check here.
    // The test below then refuses zeros such as "0.000".
    const double v = std::strtod(text.c_str(), nullptr);
    if (!(v > 0.0)) return std::nullopt;
    return v;
}

std::string AngleFieldText(double radians) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%7.3f", radians * 180.0 / std::numbers::pi);
    std::string s = buf;
    // Only the blanks in front are replaced: 12.5 degrees prints as " 12.500" and becomes
    // "012.500". The seven characters pass ParsePlainDecimal, so an unchanged field can be applied
    // again.
    for (char& c : s) {
        if (c != ' ') break;
        c = '0';
    }
    return s;
}

std::string FieldText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", value);
    return buf;
}

double BulgeInUnits(double inches, int units) { return units == kMillimetre ? inches * kMmPerInch : inches; }

ImportFields::ImportFields(double angleTolerance, double defaultCoordTolerance)
    : shownUnits_(ProfileUnits()),
      angle_(angleTolerance),
      coord_(ProfileCoordTolerance(defaultCoordTolerance)),
      bulgeInches_(ProfileBulgeInches()) {
    // The profile value is in inches but coord_ is kept in the shown unit. The bulge factor needs
    // no such step because BulgeShown converts it on each call.
    if (shownUnits_ == kMillimetre) coord_ *= kMmPerInch;
}

void ImportFields::ShowUnits(int units) {
    units = units == kMillimetre ? kMillimetre : kInch;
    // Leaving early keeps coord_ from being converted a second time when the unit is already
    // shown.
    if (units == shownUnits_) return;
    coord_ = units == kMillimetre ? coord_ * kMmPerInch : coord_ / kMmPerInch;
    shownUnits_ = units;
}

bool ImportFields::Apply(const std::optional<std::string>& angle, const std::optional<std::string>& coord,
                         const std::optional<std::string>& bulge, std::string* messages) {
    bool ok = true;
    // A refused field only adds its id and a blank, for example "1831 1865 ", and the fields after
    // it are still checked and stored. The ids are appended, so text already in *messages stays.
    auto refuse = [&](int id) {
        ok = false;
        if (messages) messages->append(std::to_string(id) + " ");
    };
    const double toInches = shownUnits_ == kMillimetre ? 1.0 / kMmPerInch : 1.0;
    if (angle) {
        if (auto v = ParsePlainDecimal(*angle)) {
            angle_ = *v * std::numbers::pi / 180.0;
            Write("AngleTolerance", angle_);
        } else {
            refuse(1831);
        }
    }
    if (coord) {
        // Refused outside the range that a stored value must keep too.
        const auto v = ParsePlainDecimal(*coord);
        const double inches = v ? *v * toInches : 0.0;
        // The small margin lets the limits themselves pass after conversion: 2.54 mm times 1/25.4
        // may land a rounding step above 0.1 inch.
        if (v && inches >= kMinCoordTolerance - 1e-15 && inches <= kMaxCoordTolerance + 1e-15) {
            coord_ = *v;
            Write("CoordTolerance", *v * toInches);
        } else {
            refuse(1832);
        }
    }
    if (bulge) {
        const auto v = ParsePlainDecimal(*bulge);
        // The range is in inches: 25.4 mm is the largest factor.
        const double inches = v ? *v * toInches : 0.0;
        if (v && inches >= 0.0001 - 1e-12 && inches <= 1.0 + 1e-12) {
            // Unlike coord_, this member takes the converted value: 1.27 typed in millimetres is
            // kept as 0.05.
            bulgeInches_ = inches;
            Write("ImpBulgeFactor", inches);
        } else {
            refuse(1865);
        }
    }
    return ok;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '\\' || last == '/') return folder + name;
    // Forward slashes are used only for a folder that has them and no backslash: "C:/parts" gives
    // "C:/parts/a.dxf", while a mixed path or a bare "parts" gets a backslash.
    const bool posix = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    return folder + (posix ? "/" : "\\") + name;
}

std::string FolderOf(const std::string& path) {
    // The separator stays with the folder, so FolderOf and NameOf of one path join back to exactly
    // that path.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BaseNameOf(const std::string& path) {
    std::string n = NameOf(path);
    const std::size_t dot = n.find_last_of('.');
    // Only the last extension goes, so "part.v2.dxf" becomes "part.v2". A dot in first place is
    // part of the name, and ".dxf" stays whole.
    if (dot != std::string::npos && dot > 0) n.resize(dot);
    return n;
}

std::string DefaultFolder(int fileType, const std::string& rememberedPartFolder) {
    if (fileType == kFile2d) {
        // The remembered folder is used as it is and not written to the profile. It plays no part
        // for 3-D files.
        if (!rememberedPartFolder.empty()) return rememberedPartFolder;
        std::string f = Key("QXZ_DEFAULT_PART_PATH");
        if (f.empty()) {
            f = "C:\\MORVALEN\\";
            win::WriteProfileString(kSection, "QXZ_DEFAULT_PART_PATH", f.c_str());
        }
        return f;
    }
    std::string f = Key("TMP");
    if (f.empty()) {
        f = "C:\\KORVEN3D\\MORVALEN\\";
        win::WriteProfileString(kSection, "TMP", f.c_str());
    }
    return f;
}

bool RemoveDuplicatesWanted(int fileType) {
    const std::string v = Key("REMOVE_DUPLICATES");
    if (v.empty()) return fileType == kFile2d;
    return v[0] == '1';
}

}  // namespace importer
