// The lookup lists are fixed: six material types, two bend kinds, eighteen
// thicknesses, seven angles and eighteen V-widths, in the column order of the
// library's own material files.
#include "materials/gradelookup/GradeLookup.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/Module.h"

namespace {

// Answers one lookup from a text file below the module's own folder. GradeLookup checks its
// arguments against the fixed lists, snaps the thickness to a listed one and finds the file
// through Resolve. It then reads word by word until an angle and thickness pair matches, and
// counts across to the V-width's column. The checks run in a fixed order, and the first one that
// fails decides the code.
constexpr std::array<const char*, 6> kTypes = {"AL-1", "AL-2", "Crs-1", "Crs-2", "Ss-1", "Ss-2"};
constexpr std::array<const char*, 2> kKinds = {"Air", "Coining"};
// Must stay ascending: SnapThickness takes the last entry not above t and its right neighbour as
// the two candidates.
constexpr std::array<double, 18> kThicknesses = {0.5, 0.8, 1.0, 1.2, 1.5, 2.0,  2.5,  3.0,  4.0,
                                                 5.0, 6.0, 8.0, 10.0, 12.0, 15.0, 20.0, 25.0, 30.0};
constexpr std::array<double, 7> kAngles = {30, 45, 60, 90, 120, 135, 150};
// The position in this list is the number of cells skipped after a row's thickness: 8 is at index
// 3, so three are passed over.
constexpr std::array<int, 18> kVWidths = {4, 6, 7, 8, 10, 12, 14, 16, 18, 20, 25, 32, 40, 50, 63, 80, 100, 125};
constexpr std::size_t kMaxPath = 259;

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // At least one string has ended here, so this holds only when both have: a mere prefix does
    // not match.
    return *a == *b;
}

// A name from the caller that becomes a path component: only the listed
// names get this far, but the caller's own spelling is used, so check it.
bool PlainComponent(const char* s) {
    return std::strpbrk(s, "\\/:*?\"<>|") == nullptr && std::strstr(s, "..") == nullptr;
}

// Picks the nearest listed thickness, a tie going to the thinner: 2.25 lies 0.25 from both 2.0 and
// 2.5 and gives 2.0, while 1.11 gives 1.2. Values beyond the list become 0.5 or 30.
double SnapThickness(double t) {
    int lo = -1;
    for (int i = 0; i < static_cast<int>(kThicknesses.size()); ++i)
        if (kThicknesses[static_cast<std::size_t>(i)] <= t) lo = i;
    if (lo < 0) return kThicknesses.front();
    if (lo == static_cast<int>(kThicknesses.size()) - 1) return kThicknesses.back();
    const double a = kThicknesses[static_cast<std::size_t>(lo)];
    const double b = kThicknesses[static_cast<std::size_t>(lo + 1)];
    return (t - a <= b - t) ? a : b;
}

// The folder of this library's own file, with a trailing separator.
std::string ModuleFolder() {
    char buf[4096] = {};
    const unsigned n = win::GetModuleFileName(plat::ThisModule(), buf, sizeof buf);
    std::string path(buf, n);
    const std::size_t slash = path.find_last_of("/\\");
    // The cut is made before the slash, so the result ends without a separator and the caller adds
    // one.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The file below the folder, each name matched without regard to case when
// its exact spelling is missing, as the Windows file system matches it.
std::filesystem::path Resolve(const std::filesystem::path& folder, std::initializer_list<std::string> names) {
    std::filesystem::path p = folder;
    std::error_code ec;
    for (const std::string& name : names) {
        std::filesystem::path next = p / name;
        if (!std::filesystem::exists(next, ec)) {
            // A folder that cannot be opened sets ec and yields no entries; next then keeps the
            // missing name, and GradeLookup's exists test answers -1.
            for (const auto& e : std::filesystem::directory_iterator(p, ec))
                if (SameNoCase(e.path().filename().c_str(), name.c_str())) {
                    next = e.path();
                    break;
                }
        }
        p = next;
    }
    return p;
}

double LeadingNumber(const char* word) { return std::strtod(word, nullptr); }

}  // namespace

extern "C" int GradeLookup(const char* materialType, const char* bendKind, double thickness, int vWidth,
                           double angle, double* result) {
    if (!materialType || !bendKind) return -2;
    bool typeOk = false;
    for (const char* t : kTypes) typeOk = typeOk || SameNoCase(t, materialType);
    if (!typeOk) return -2;
    bool kindOk = false;
    for (const char* k : kKinds) kindOk = kindOk || std::strcmp(k, bendKind) == 0;
    if (!kindOk) return -5;
    int column = -1;
    for (std::size_t i = 0; i < kVWidths.size(); ++i)
        if (kVWidths[i] == vWidth) column = static_cast<int>(i);
    if (column < 0) return -6;
    const double t = SnapThickness(thickness);
    bool angleOk = false;
    // Both ends are open: 90.05 passes for 90, 90.1 does not.
    for (double a : kAngles) angleOk = angleOk || (a - 0.1 < angle && angle < a + 0.1);
    if (!angleOk) return -4;

    if (!PlainComponent(materialType)) return -1;
    const std::string path =
        ModuleFolder() + "\\Material\\" + materialType + "\\" + bendKind + "\\" + materialType + ".FEL";
    // This backslash spelling is only measured; the file opened is the one Resolve finds.
    if (path.size() > kMaxPath) return -1;
    const std::filesystem::path file =
        Resolve(ModuleFolder(), {"Material", materialType, bendKind, std::string(materialType) + ".FEL"});
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return -1;
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return -7;

    enum { kAngle, kThickness, kCounting } state = kAngle;
    int skip = 0;
    std::string word;
    int code = -7;
    auto take = [&](std::string& w) -> bool {
        // A row's first word carries the opening bracket, as in (90, which strtod would read as 0.
        if (w.find('(') != std::string::npos) w.erase(0, 1);
        const double v = LeadingNumber(w.c_str());
        switch (state) {
        case kAngle:
            if (std::fabs(v - angle) < 0.1) state = kThickness;
            break;
        case kThickness:
            if (std::fabs(v - t) < 0.01) {
                state = kCounting;
                skip = column;
            } else {
                // A chance match on the angle, such as a cell value in another row, ends here; the
                // word that failed is not itself tried as an angle.
                state = kAngle;
            }
            break;
        case kCounting:
            if (skip > 0) {
                --skip;
                break;
            }
            // Two double quotes mark a cell without a value: that is no value,
            // not a deduction of 0.
            if (w.find('"') != std::string::npos || v == 0.0) {
                code = -7;
            } else {
                *result = v;
                code = 0;
            }
            // The first matching row ends the scan, even when its cell is empty.
            return true;
        }
        return false;
    };
    // An int, so that a byte of 255 stays apart from EOF.
    int c;
    bool done = false;
    while (!done && (c = std::fgetc(f)) != EOF) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            if (!word.empty()) {
                done = take(word);
                word.clear();
            }
        } else if (word.size() < 256) {
            // Bytes past 256 are dropped, but the word still counts as one, so the columns stay in
            // step.
            word += static_cast<char>(c);
        }
    }
    // The last word may end at EOF with no blank after it.
    if (!done && !word.empty()) take(word);
    std::fclose(f);
    return code;
}
