// Windows path mapping. Every "c:\..." path the suite names lands under one
// root folder, so a user's files never scatter over the Linux tree; POSIX
// absolute paths and relative paths pass through unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// The folder that stands for the Windows drives: $KORVEN_ROOT, else
// $XDG_DATA_HOME/korven, else ~/.local/share/korven. Read on every call so
// tests can point it elsewhere with setenv.
std::filesystem::path RootFolder();

// Per-user folder for lock files: $XDG_RUNTIME_DIR, else /tmp/korven-<uid>
// (created with mode 0700 on demand).
std::filesystem::path RuntimeFolder();

// Temporary folder: $TEMP, $TMP, $TMPDIR (each mapped), else /tmp.
std::filesystem::path TempFolder();

// "c:\x\y.dat" -> <root>/c/x/y.dat; "\x\y.dat" (no drive) -> <root>/c/x/y.dat;
// "/abs/p" stays; "rel\p" -> "rel/p" relative to the cwd. Both separators are
// accepted. For a Windows form (a drive, or backslashes) and for a path
// inside the root folder, when the exact spelling does not exist each
// component is looked up case-insensitively among the existing entries; the
// missing tail keeps the caller's spelling (with the drive letter
// lower-cased). Any other Linux path ("/abs/p", "rel/p") is taken exactly as
// spelt. A Linux name's trailing separator is kept (the name is a folder's).
// Creates nothing.
std::filesystem::path MapPath(std::string_view windowsOrPosixPath);

// Creates the folder and its parents (mkdir -p). False with a message on failure.
bool EnsureFolder(const std::filesystem::path& folder, std::string* error = nullptr);
// Creates the parent folder of a file path; false for a name that ends in a
// separator (a folder, not a file).
bool EnsureParentFolder(const std::filesystem::path& file, std::string* error = nullptr);

// True when `name` is a bare file name: not empty, no '/', '\\' or ':', no
// control byte (a newline or an escape sequence in a name garbles every
// listing and terminal that shows it), not "." or "..". Names that come from
// outside must pass this before they are joined to a folder.
bool IsPlainFileName(std::string_view name);

// `text` fit for a message: control bytes (an escape sequence, a newline from
// inside a file) shown as \xNN, so that what a file holds cannot drive the
// terminal that shows the message.
std::string Printable(std::string_view text);

// Joins a name read from outside to a folder, refusing anything that is not
// a plain file name (no escape from the folder). Empty path on refusal.
std::filesystem::path JoinInside(const std::filesystem::path& folder, std::string_view name);

// _splitpath: drive ("c:"), dir (with its trailing separator), file name,
// extension (with its dot). Separators are kept as written.
struct PathParts {
    std::string drive;
    std::string dir;
    std::string fname;
    std::string ext;
};
PathParts SplitPath(std::string_view path);
// _makepath: adds the separator after dir and the dot before ext when missing
// (a backslash, unless dir already uses '/').
std::string JoinPath(std::string_view drive, std::string_view dir, std::string_view fname,
                     std::string_view ext);
inline std::string JoinPath(const PathParts& p) { return JoinPath(p.drive, p.dir, p.fname, p.ext); }

// Directory of the running program (/proc/self/exe) and its full path.
std::filesystem::path ExecutablePath();
std::filesystem::path ExecutableFolder();

}  // namespace plat
