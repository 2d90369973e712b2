// The importer's settings in [Morvalen] of WIN.INI: the values read at
// start-up, the checks of the import dialog's tolerance and bulge fields,
// the default output folders and the duplicate-removal switch. Lengths are
// kept in inches in the profile (angles in radians); the bulge factor stays
// in inches in memory too and is converted once, where it is shown or
// handed to the DXF reader.
#pragma once

#include <optional>
#include <string>

namespace importer {

inline constexpr int kInch = 0;
inline constexpr int kMillimetre = 1;
inline constexpr int kFile3d = 0;
inline constexpr int kFile2d = 1;

inline constexpr double kDefaultAngleTolerance = 0.001047;
inline constexpr double kDefaultCoordTolerance = 0.001;
inline constexpr double kDefaultBulgeInches = 0.05;
inline constexpr double kMmPerInch = 25.4;
// The coordinate tolerances taken, in inches: a wider one merges the
// edges of a part (99999999 left nothing of a drawing), a finer one can no
// longer tell stored coordinates apart.
inline constexpr double kMinCoordTolerance = 0.00001;
inline constexpr double kMaxCoordTolerance = 0.1;

// UNITS: "1..." inches, any other value millimetres, missing inches.
int ProfileUnits();
// IMPDEBUG starting with "1".
bool ProfileDebug();
// AngleTolerance in radians; a missing key is written with the default.
double ProfileAngleTolerance();
// CoordTolerance in inches; a missing key is written with `fallback`. A
// stored value that is no number or lies outside kMinCoordTolerance..
// kMaxCoordTolerance is not taken: `fallback` is used and the key is left
// as it is (StoredCoordToleranceRefusal says why).
double ProfileCoordTolerance(double fallback);
// The sentence for a stored CoordTolerance that is not taken, naming the
// key, its file, the range and `fallback`, the value used; empty when the
// stored value is taken or the key is missing.
std::string StoredCoordToleranceRefusal(double fallback);
// ImpBulgeFactor in inches; a missing key is written with the default.
double ProfileBulgeInches();
// The stroke font: FONTPATH + "font.txt", or the installed default path.
std::string ProfileFontPath();

// A plain positive decimal number: digits with at most one point and at
// least one digit ("0.001", ".5", "12"), at most 10 characters, above 0.
// Exponents, commas, signs and letters are refused; nothing is rewritten.
std::optional<double> ParsePlainDecimal(const std::string& text);

// The angle tolerance as the dialog shows it: degrees "%7.3f" with the
// leading blanks written as zeros (0.001047 rad reads "000.060").
std::string AngleFieldText(double radians);
// "%f" of a value.
std::string FieldText(double value);

// The bulge factor in a drawing's unit (inches × 25.4 for millimetres).
double BulgeInUnits(double inches, int units);

// The three fields of the import dialog in the unit they are shown in.
// Apply validates the texts the user typed; each bad field gives its
// message and keeps its value, the good ones are stored and written to the
// profile (in inches and radians).
class ImportFields {
public:
    // Reads CoordTolerance, ImpBulgeFactor and UNITS (shown unit).
    ImportFields(double angleTolerance, double defaultCoordTolerance);

    int ShownUnits() const { return shownUnits_; }
    // Switches the shown unit; the values follow (0.001 in shows 0.025400 mm).
    void ShowUnits(int units);
    double AngleTolerance() const { return angle_; }
    // In the shown unit.
    double CoordTolerance() const { return coord_; }
    double BulgeShown() const { return bulgeInches_ * (shownUnits_ == kMillimetre ? kMmPerInch : 1.0); }
    double BulgeInches() const { return bulgeInches_; }
    std::string AngleText() const { return AngleFieldText(angle_); }
    std::string CoordText() const { return FieldText(coord_); }
    std::string BulgeText() const { return FieldText(BulgeShown()); }

    // Texts not given are unchanged. True when every given field is valid;
    // *messages gets the string ids of the refused ones (1831, 1832, 1865).
    bool Apply(const std::optional<std::string>& angle, const std::optional<std::string>& coord,
               const std::optional<std::string>& bulge, std::string* messages = nullptr);

private:
    int shownUnits_;
    double angle_;
    double coord_;
    double bulgeInches_;
};

// A file name in a folder: a separator is added when the folder lacks
// one (the folder's own style, "\" by default); an empty folder gives the
// name alone.
std::string JoinFolder(const std::string& folder, const std::string& name);
// Drive and folder of a path with its separator ("" when none).
std::string FolderOf(const std::string& path);
// The name with extension, and without it.
std::string NameOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// The default output folder: 3-D the TMP key (missing: "C:\KORVEN3D\MORVALEN\",
// written); 2-D the remembered part folder, else QXZ_DEFAULT_PART_PATH
// (missing: "C:\MORVALEN\", written).
std::string DefaultFolder(int fileType, const std::string& rememberedPartFolder);
// Whether to remove duplicates after an import: REMOVE_DUPLICATES "1..."
// on, other values off; without the key, on for 2-D only.
bool RemoveDuplicatesWanted(int fileType);

}  // namespace importer
