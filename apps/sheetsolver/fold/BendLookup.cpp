/*
 * Finds the neutral-axis factor for a bend from its thickness, outside radius and angle. Lookup
 * takes material, tooling and units from the settings and first compares them with the inputs of
 * the last success; if they differ, SearchTables reads the directory file record by record and
 * asks each usable table for a match. A success is stored in the members, which serve both as the
 * result and as the memory for the next call. A search without a match leaves the former result in
 * place.
 */
#include "apps/sheetsolver/fold/BendLookup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "apps/sheetsolver/fold/BendTable.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/FolderSetting.h"
#include "lib/geometry/VirtualDirFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Absolute margin for the angle, radius and thickness of a remembered bend; the other criteria
// must be exactly equal.
constexpr double kSame = 0.001;
constexpr const char* kDefaultFolder = "C:\\KORVEN3D\\BENDING\\";

// A field of a directory record: its text up to the NUL; false when the
// field holds no NUL.
bool FieldText(const unsigned char* field, std::size_t size, std::string& out) {
    // The search stays inside the fixed-size field, so a field without a terminator is refused
    // instead of being read into the next one.
    const void* nul = std::memchr(field, '\0', size);
    if (!nul) return false;
    out.assign(reinterpret_cast<const char*>(field), static_cast<const unsigned char*>(nul) - field);
    return true;
}

}  // namespace

BendLookup::BendLookup(const AppSettings* settings) : Settings(settings) {}

std::filesystem::path BendLookup::BendingFolder() {
    return plat::MapPath(FolderSetting("QXZ_DEFAULT_BENDING_PATH", kDefaultFolder));
}

int BendLookup::Lookup(double thickness, double outsideRadius, double angle, double* factor) {
    if (!Settings) return 0;
    const char* material = Settings->MaterialName();
    const char* punch = Settings->PunchId();
    const char* die = Settings->DieId();
    const double vWidth = Settings->VOpeningWidth();
    const double vAngle = Settings->VOpeningAngle();
    const double units = Settings->UnitsFactor();
    // An outside radius below the thickness would mean a negative inside radius.
    if (outsideRadius < thickness) return 0;
    // The remembered_ flag keeps the zero-initialised members from passing as a result before the
    // first success.
    const bool same = remembered_ && std::fabs(angle - LastAngle) < kSame &&
                      std::fabs(outsideRadius - LastOutsideRadius) < kSame &&
                      std::fabs(thickness - LastThickness) < kSame && lastMaterial_ == material &&
                      lastPunch_ == punch && lastDie_ == die && lastVWidth_ == vWidth && lastVAngle_ == vAngle &&
                      lastUnits_ == units;
    if (!same && !SearchTables(material, punch, die, vWidth, vAngle, thickness, angle, outsideRadius, units))
        return 0;
    if (factor) *factor = Factor;
    return 1;
}

std::filesystem::path BendLookup::DirectoryFile(const std::filesystem::path& folder) {
    return plat::JoinInside(folder, "VIRTUAL.DIR");
}

int BendLookup::SearchTables(const char* material, const char* punch, const char* die, double vOpeningWidth,
                             double vOpeningAngle, double thickness, double angle, double outsideRadius,
                             double unitFactor) {
    const double sweep = std::fabs(angle);
    const double degrees = 180.0 * sweep / kPi;
    const std::filesystem::path folder = BendingFolder();
    // Read only: a lookup never creates the directory file. Its name is
    // found in any letter case, as the table names it lists are.
    std::FILE* dir = std::fopen(DirectoryFile(folder).c_str(), "rb");
    if (!dir) return 0;
    unsigned char record[VirtualDirRecord::Size];
    std::string name, fileName;
    int found = 0;
    // A short last record ends the search like the end of the file.
    while (!found && std::fread(record, 1, sizeof record, dir) == sizeof record) {
        if (!FieldText(record, VirtualDirRecord::NameField, name) ||
            !FieldText(record + VirtualDirRecord::NameField, VirtualDirRecord::FileNameField, fileName) ||
            !IsShortFileName(fileName))
            continue;
        const std::filesystem::path path = plat::JoinInside(folder, fileName);
        if (path.empty()) continue;
        // Counted before the match is tried, so tables that do not match count too.
        ++tablesRead_;
        BendTable table(path.c_str(), 0.001);
        if (!table.Match(thickness, outsideRadius, degrees, vOpeningWidth, vOpeningAngle, unitFactor, material,
                         punch, die))
            continue;
        const double allowance = table.BendAllowance();
        // Solves allowance = sweep * (inside radius + f * thickness) for f. With thickness 2,
        // outside radius 5, a quarter turn and an allowance of 6.2832, the neutral radius is 4 and
        // the inside radius 3, so f = (4 - 3) / 2 = 0.5.
        const double f = (allowance / sweep - (outsideRadius - thickness)) / thickness;
        // Written as a negated range so that NaN is refused as well; a zero sweep or thickness
        // ends here instead of being stored.
        if (!(f > 0.0 && f < 1.0)) continue;
        Factor = f;
        LastAngle = angle;
        LastOutsideRadius = outsideRadius;
        LastThickness = thickness;
        // The buffer holds 20 characters and the terminator; a longer name is cut.
        std::snprintf(TableNameText, sizeof TableNameText, "%s", name.c_str());
        lastMaterial_ = material ? material : "";
        lastPunch_ = punch ? punch : "";
        lastDie_ = die ? die : "";
        lastVWidth_ = vOpeningWidth;
        lastVAngle_ = vOpeningAngle;
        lastUnits_ = unitFactor;
        remembered_ = true;
        found = 1;
    }
    std::fclose(dir);
    return found;
}
