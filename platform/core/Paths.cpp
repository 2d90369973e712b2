// Windows path mapping onto the root folder, with case-insensitive lookup of
// existing entries, and the small path helpers around it.
#include "platform/core/Paths.h"
#include "platform/core/RuntimeDir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/core/Ascii.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string EnvOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path HomeFolder() {
    std::string home = EnvOr("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> SplitComponents(std::string_view s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (IsSep(c)) {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

// The entry of `folder` spelled like `name` but for case; empty when none.
// Several candidates (a folder written on a case-sensitive system) resolve to
// the smallest name so the answer does not depend on directory order.
std::string FindNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) return {};
    std::string best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string entry = it->path().filename().string();
        if (plat::EqualsNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    return best;
}

bool Exists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.empty() ? "." : p.c_str(), &st) == 0;
}

// Appends components to base, taking the existing spelling where only the
// case differs when `caseBlind` (a Windows path: a drive or backslashes, as
// stored settings and old files name them). Once a component is missing the
// rest cannot exist either and keeps the caller's spelling. A Linux path is
// taken as spelt: "CASE.dxf" and "case.dxf" are two files there, and a
// case-blind match would write over the other one.
fs::path Resolve(fs::path base, const std::vector<std::string>& parts, bool caseBlind = true) {
    bool searching = caseBlind;
    for (const std::string& part : parts) {
        if (part == "." ) continue;
        fs::path next = base / part;
        if (searching && part != ".." && !Exists(next)) {
            std::string found = FindNoCase(base, part);
            if (!found.empty()) {
                next = base / found;
            } else {
                searching = false;
            }
        }
        base = std::move(next);
    }
    return base;
}

}  // namespace

fs::path RootFolder() {
    std::string root = EnvOr("KORVEN_ROOT");
    if (!root.empty()) return root;
    std::string data = EnvOr("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/') return fs::path(data) / "korven";
    return HomeFolder() / ".local" / "share" / "korven";
}

namespace {

// The runtime folder when the session gives none: /tmp/korven-<uid>, or
// ~/.cache/korven-run when someone else owns that name in the shared /tmp;
// mode 0700 either way, as a runtime folder must be.
fs::path PrivateRuntimeBase() {
    fs::path folder = "/tmp/korven-" + std::to_string(getuid());
    ::mkdir(folder.c_str(), 0700);
    // In the shared /tmp another user could have made the folder first:
    // only a real folder of ours is used for locks.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        folder = HomeFolder() / ".cache" / "korven-run";
        std::error_code ec;
        fs::create_directories(folder, ec);
        ::chmod(folder.c_str(), 0700);
    }
    return folder;
}

bool HasRuntimeDir() {
    const std::string xdg = EnvOr("XDG_RUNTIME_DIR");
    return !xdg.empty() && xdg.front() == '/';
}

}  // namespace

fs::path RuntimeFolder() {
    // The same folder whether or not EnsureRuntimeDir set the variable.
    fs::path folder = (HasRuntimeDir() ? fs::path(EnvOr("XDG_RUNTIME_DIR")) : PrivateRuntimeBase()) / "korven";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

void EnsureRuntimeDir() {
    static const bool once = [] {
        if (!HasRuntimeDir()) ::setenv("XDG_RUNTIME_DIR", PrivateRuntimeBase().c_str(), 1);
        return true;
    }();
    (void)once;
}

fs::path TempFolder() {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        std::string v = EnvOr(name);
        if (!v.empty()) return MapPath(v);
    }
    return "/tmp";
}

namespace {

// A name that ends in a separator names a folder; the mapped path keeps
// that, so a writer asked for "o.png/" refuses it instead of writing o.png.
fs::path KeepFolderMark(std::string_view given, fs::path mapped) {
    const char last = given.back();
    if ((last == '/' || last == '\\') && !mapped.empty() && !mapped.filename().empty()) mapped /= "";
    return mapped;
}

fs::path MapPathOf(std::string_view p);

// A Windows form: a drive ("c:..."), or backslashes anywhere.
bool WindowsForm(std::string_view p) {
    return p.find('\\') != std::string_view::npos ||
           (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':');
}

bool UnderRoot(std::string_view p) {
    const std::string root = RootFolder().lexically_normal().string();
    if (root.empty() || root == "/") return false;
    const std::string_view r = root.back() == '/' ? std::string_view(root).substr(0, root.size() - 1) : root;
    return p.size() > r.size() && p.substr(0, r.size()) == r && p[r.size()] == '/';
}

}  // namespace

fs::path MapPath(std::string_view p) {
    if (p.empty()) return {};
    // A Windows form ("c:\x\", from a stored folder setting) names its
    // folder either way; only a Linux name keeps its mark.
    return WindowsForm(p) ? MapPathOf(p) : KeepFolderMark(p, MapPathOf(p));
}

namespace {

fs::path MapPathOf(std::string_view p) {
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        // A drive: "c:\x" and the drive-relative "c:x" both start at the drive's top.
        std::vector<std::string> parts{std::string(1, plat::ToLowerAscii(p[0]))};
        std::vector<std::string> rest = SplitComponents(p.substr(2));
        parts.insert(parts.end(), rest.begin(), rest.end());
        // ".." stops at the top of the drive, as it does on Windows, so a
        // path never climbs out of the root folder.
        std::vector<std::string> clean;
        for (std::string& part : parts) {
            if (part == ".") continue;
            if (part == "..") {
                if (clean.size() > 1) clean.pop_back();
                continue;
            }
            clean.push_back(std::move(part));
        }
        return Resolve(RootFolder(), clean);
    }
    const bool backslashRooted = p[0] == '\\' || (p[0] == '/' && p.find('\\') != std::string_view::npos);
    if (backslashRooted) {
        std::string withDrive = "c:";
        withDrive += p;
        return MapPathOf(withDrive);
    }
    // The root folder holds the Windows drives: names there are looked up
    // as Windows looks them up. Elsewhere a Linux path is taken as spelt.
    // (A drive was taken above: only backslashes can mark the form here.)
    const bool windowsForm = WindowsForm(p);
    if (p[0] == '/') return Resolve("/", SplitComponents(p), windowsForm || UnderRoot(p));
    return Resolve({}, SplitComponents(p), windowsForm);
}

}  // namespace

bool EnsureFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        if (error) *error = "cannot create folder " + folder.string() + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}

bool EnsureParentFolder(const fs::path& file, std::string* error) {
    // "o.pdf/" names a folder, not a file in one: making o.pdf would leave
    // an empty folder where the user asked for a file.
    if (!file.empty() && !file.has_filename()) {
        if (error) *error = file.string() + ": a name ending in '/' is a folder, not a file";
        return false;
    }
    fs::path parent = file.parent_path();
    return parent.empty() || EnsureFolder(parent, error);
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return name.find_first_of(std::string_view("/\\:", 3)) == std::string_view::npos;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

fs::path JoinInside(const fs::path& folder, std::string_view name) {
    if (!IsPlainFileName(name)) return {};
    return Resolve(folder, {std::string(name)});
}

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const std::size_t lastSep = path.find_last_of("/\\");
    if (lastSep != std::string_view::npos) {
        parts.dir = std::string(path.substr(0, lastSep + 1));
        path.remove_prefix(lastSep + 1);
    }
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        parts.ext = std::string(path.substr(dot));
        path = path.substr(0, dot);
    }
    parts.fname = std::string(path);
    return parts;
}

std::string JoinPath(std::string_view drive, std::string_view dir, std::string_view fname,
                     std::string_view ext) {
    std::string out;
    if (!drive.empty()) {
        out += drive[0];
        out += ':';
    }
    if (!dir.empty()) {
        out += dir;
        if (!IsSep(dir.back())) out += (dir.find('/') != std::string_view::npos ? '/' : '\\');
    }
    out += fname;
    if (!ext.empty()) {
        if (ext.front() != '.') out += '.';
        out += ext;
    }
    return out;
}

fs::path ExecutablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path ExecutableFolder() { return ExecutablePath().parent_path(); }

}  // namespace plat
