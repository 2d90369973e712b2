/*
 * Finds the suite's folders from the environment and the profile settings, and passes the current
 * part's name between programs through a small file. WriteCurrentFile and CurrentPartPath both
 * reach that file through GetSetupFolder, so writer and reader meet only when they resolve the
 * same folder. That folder alone is cached; the other settings are read again on each call.
 */
#include "apps/partbridge/PartStore.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace partbridge {
namespace {

// Empty means not yet resolved. GetSetupFolder always ends with a non-empty text, so one call
// fills it until ForgetSetupFolder.
std::string g_setupFolder;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithSeparator(std::string s) {
    if (s.empty() || !IsSeparator(s.back())) s += '\\';
    return s;
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    // The error_code form makes a failed lookup count as no file instead of throwing.
    return std::filesystem::is_regular_file(plat::MapPath(path), ec);
}

}  // namespace

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    std::string p = path;
    if (p.back() == ':') p += '\\';
    std::error_code ec;
    return std::filesystem::exists(plat::MapPath(p), ec);
}

std::string GetSetupFolder() {
    if (!g_setupFolder.empty()) return g_setupFolder;
    std::string folder;
    if (const char* env = std::getenv("PARMDIR"); env && *env) {
        std::string v = env;
        // One separator is dropped and one put back below, so "C:\PARM" and "C:\PARM\" give the
        // same folder. A lone "\" becomes empty and is passed over.
        if (IsSeparator(v.back())) v.pop_back();
        if (!v.empty() && DirectoryExists(v)) folder = v + "\\";
    }
    if (folder.empty()) {
        std::string setup = win::GetProfileString("Morvalen", "QXZ_DEFAULT_SETUP_PATH", "");
        if (setup.size() > 255) setup.resize(255);
        // Taken as it stands, without a test that it exists. The setting must end with a
        // separator, since CurrentFilePath appends the file name directly.
        if (!setup.empty()) folder = setup;
    }
    if (folder.empty()) {
        const std::string root = win::GetProfileString("Morvalen", "MRVPATH", "");
        if (!root.empty()) folder = root + "PARM\\";
    }
    if (folder.empty()) folder = "\\MORVALEN\\PARM\\";
    g_setupFolder = folder;
    return g_setupFolder;
}

void ForgetSetupFolder() { g_setupFolder.clear(); }

std::string PartFolder() {
    const std::string v = win::GetProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "");
    return v.empty() ? std::string("\\ZENTROVA\\PARTS") : v;
}

std::string BaseName(const std::string& path) {
    std::string name = path;
    const auto slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // Only the last extension goes: "a.b.prt" gives "a.b". A name whose only dot comes first, such
    // as ".prt", stays whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string CurrentFilePath() { return GetSetupFolder() + "CURRENTF.ILE"; }

bool WriteCurrentFile(const std::string& name) {
    const auto target = plat::MapPath(CurrentFilePath());
    plat::AtomicFile f(target);
    if (!f.Open() || !f.Write(name) || !f.Commit()) {
        f.Abandon();
        return false;
    }
    return true;
}

std::string CurrentPartPath() {
    // Binary mode keeps the carriage return of a CR LF line end, so it is trimmed below with
    // trailing blanks.
    std::ifstream in(plat::MapPath(CurrentFilePath()), std::ios::binary);
    if (!in) return {};
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (line.size() > 260) return {};
    // Tested before the branch for full paths, so ".." rules those out as well.
    if (line.empty() || line.find("..") != std::string::npos) return {};
    if (line.find_first_of("\\/:") != std::string::npos) {
        // A full path is taken as it stands when it names a file; any other
        // name with a folder in it is not looked up in the part store.
        return IsFile(line) ? line : std::string();
    }
    const std::string root = WithSeparator(win::GetProfileString("Morvalen", "MRVPATH", "C:\\MORVALEN\\"));
    // With the default root, the line BRACKET leads to C:\MORVALEN\PARTS\BRACKET.prt.
    const std::string path = root + "PARTS\\" + line + ".prt";
    return IsFile(path) ? path : std::string();
}

bool ReadSysType() {
    const std::string v = win::GetProfileString("Morvalen", "SysType", "");
    const auto b = v.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    // A comma ends the word too: " Designer,2" counts as designer, while "Designer2" does not.
    const auto e = v.find_first_of(" \t,", b);
    std::string word = v.substr(b, e == std::string::npos ? std::string::npos : e - b);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "designer";
}

}  // namespace partbridge
