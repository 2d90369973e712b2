// The profile functions over IniDocument: Win32 buffer rules on the way out,
// locked read-modify-write with an atomic rename on the way in.
#include "platform/core/Profile.h"

#include <cstring>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Ascii.h"
#include "platform/core/detail/IniDocument.h"

namespace fs = std::filesystem;
using plat::detail::IniDocument;

namespace plat {
namespace {

// Settings files hold some hundred lines: 8 MB is far past any.
constexpr std::uint64_t kMaxProfileBytes = std::uint64_t{8} << 20;

// A file that is missing, unreadable or over the size limit reads as an empty document, so the
// readers fall back to their defaults. EditFile does not use this, because it must tell those
// cases apart before it writes.
IniDocument Load(const fs::path& file) {
    std::string text;
    if (!ReadFileText(file, text, nullptr, kMaxProfileBytes)) return {};
    return IniDocument::Parse(text);
}

// A value written in matching quotes is read without them.
std::string Unquote(std::string v) {
    // The size test keeps a lone quote from matching itself. Just one pair comes off, and "" in
    // quotes becomes an empty value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A null default counts as empty. Trailing spaces are dropped from the default only; stored values
// do not pass through here.
std::string DefaultText(const char* def) {
    std::string d = def ? def : "";
    while (!d.empty() && d.back() == ' ') d.pop_back();
    return d;
}

// Returns the characters copied without the NUL. "hello" into 4 bytes stores "hel" and returns 3;
// into 5 bytes it returns 4, since the NUL needs its place.
std::uint32_t CopyString(const std::string& s, char* buf, std::uint32_t size) {
    if (!buf || size == 0) return 0;
    const std::uint32_t n = s.size() < size ? static_cast<std::uint32_t>(s.size()) : size - 1;
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return n;
}

// A list of NUL-terminated strings and a closing NUL; when it does not fit
// the last string is cut and the result is size-2, as Win32 reports it.
std::uint32_t CopyList(const std::vector<std::string>& items, char* buf, std::uint32_t size) {
    if (!buf || size == 0) return 0;
    std::string all;
    for (const std::string& s : items) {
        all += s;
        all += '\0';
    }
    // The extra byte is the closing NUL, which the result leaves out. "ab" and "cd" make 6 bytes,
    // so they need a buffer of 7 and return 6.
    if (all.size() + 1 <= size) {
        std::memcpy(buf, all.data(), all.size());
        buf[all.size()] = '\0';
        // An empty list still ends in two NULs where there is room, so a caller that walks the
        // strings stops at once.
        if (all.empty() && size > 1) buf[1] = '\0';
        return static_cast<std::uint32_t>(all.size());
    }
    // With a size of 1, size - 2 would wrap to a huge unsigned count in the copy below.
    if (size < 2) {
        buf[0] = '\0';
        return 0;
    }
    // "ab" and "cd" in a buffer of 6: four bytes are copied, "ab", its NUL and "c", then two NULs
    // close the list and the result is 4.
    std::memcpy(buf, all.data(), size - 2);
    buf[size - 2] = '\0';
    buf[size - 1] = '\0';
    return size - 2;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Readers never lock: a write replaces the file in one rename, so they see
// the old file or the new one whole.
std::string LockName(const fs::path& file) {
    // The name is a hash of the path, since a path itself holds separators and may be too long for
    // a file name.
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a: stable across runs and builds
    std::error_code ec;
    // Made absolute so that a relative name and its full form take the same lock. If that fails,
    // the path is hashed as given.
    fs::path abs = fs::absolute(file, ec);
    for (unsigned char c : (ec ? file : abs).string()) h = (h ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "profile-%016llx", static_cast<unsigned long long>(h));
    return name;
}

// The edit returns whether it changed the document; false skips the write and still counts as
// success. The result is false when locking, reading an existing file, making the folder or
// writing fails.
template <class Edit>
bool EditFile(const fs::path& file, Edit edit) {
    // Held until the function returns, so reading, editing and renaming form one step and two
    // writers cannot lose each other's change. The edit must not write to the same file itself:
    // its second lock would wait for this one forever.
    NamedMutex lock(LockName(file));
    if (!lock.Lock()) return false;
    std::string text;
    const bool existed = ReadFileText(file, text, nullptr, kMaxProfileBytes);
    // A file that is there but cannot be read (too large, unreadable) is
    // never replaced by the one edit: what it held would be lost.
    std::error_code ec;
    if (!existed && fs::exists(file, ec)) return false;
    // A missing file starts as an empty document, so the first write creates it.
    IniDocument doc = IniDocument::Parse(existed ? text : std::string());
    if (!edit(doc)) return true;  // nothing to change
    if (!EnsureParentFolder(file)) return false;
    return WriteFileAtomic(file, doc.Serialize());
}

}  // namespace

// Goes through MapPath for its case-blind lookup under the root, so an existing "WIN.INI" is
// found.
fs::path WinIniPath() { return MapPath((RootFolder() / "win.ini").string()); }

// A rooted or drive path is mapped as it stands. A bare name such as "app.ini" belongs to the root
// folder, not to the current one, so the result does not depend on where the program was started.
fs::path PrivateProfilePath(std::string_view fileName) {
    const bool rooted = !fileName.empty() && (fileName[0] == '/' || fileName[0] == '\\');
    const bool drive = fileName.size() >= 2 && fileName[1] == ':';
    if (rooted || drive) return MapPath(fileName);
    std::string inRoot = RootFolder().string();
    inRoot += '/';
    inRoot += fileName;
    return MapPath(inRoot);
}

std::vector<std::string> ListProfileSections(const fs::path& file) { return Load(file).Sections(); }

std::string ProfileCutLine(const fs::path& file) { return Load(file).CutLine(); }

std::vector<std::string> ListProfileKeys(const fs::path& file, std::string_view section) {
    return Load(file).Keys(section);
}

namespace {

// A null section lists the sections, even when a key is given; a null key lists that section's
// keys. The default serves only when the key is absent: a key with an empty value gives an empty
// string.
std::uint32_t GetString(const char* section, const char* key, const char* def, char* buf,
                        std::uint32_t size, const fs::path& file) {
    if (!buf || size == 0) return 0;
    IniDocument doc = Load(file);
    if (!section) return CopyList(doc.Sections(), buf, size);
    if (!key) return CopyList(doc.Keys(section), buf, size);
    std::optional<std::string> v = doc.Get(section, key);
    return CopyString(v ? Unquote(*v) : DefaultText(def), buf, size);
}

// Reads an optional sign and then digits up to the first other character: "-12abc" gives -12. Text
// without leading digits gives 0, not the default, which is kept for a missing key or an empty
// value.
int GetInt(const char* section, const char* key, int def, const fs::path& file) {
    if (!section || !key) return def;
    std::optional<std::string> v = Load(file).Get(section, key);
    if (!v) return def;
    std::string s = Unquote(*v);
    if (s.empty()) return def;
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
    // Wraps like the 32-bit conversion it stands in for.
    std::uint32_t n = 0;
    // Unsigned arithmetic makes overflow well defined: "4294967295" comes out as -1.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10u + static_cast<std::uint32_t>(s[i] - '0');
    if (negative) n = 0u - n;
    return static_cast<int>(n);
}

// Null arguments choose the action: a null key removes the section, whatever the value, and a null
// value removes the key. Bad names are refused before the lock is taken or the file read.
bool WriteString(const char* section, const char* key, const char* value, const fs::path& file) {
    if (!section && !key && !value) return true;  // the "flush the cache" call: nothing is cached
    // A ']' would end the section header early, and a line break would split it in two.
    if (!section || HasLineBreak(section) || std::strchr(section, ']')) return false;
    if (key) {
        // Checked after trimming, in the same form in which it is stored below. A key with '='
        // would be split at the wrong place, and one starting with '[' or ';' would read back as a
        // header or a comment.
        std::string_view k = plat::TrimBlanks(key);
        if (k.empty() || HasLineBreak(k) || k.find('=') != std::string_view::npos || k.front() == '[' ||
            k.front() == ';')
            return false;
    }
    if (value && HasLineBreak(value)) return false;
    // Capturing by reference is fine, as EditFile runs the edit before it returns.
    return EditFile(file, [&](IniDocument& doc) {
        if (!key) return doc.RemoveSection(section);
        if (!value) return doc.RemoveKey(section, plat::TrimBlanks(key));
        doc.Set(section, plat::TrimBlanks(key), value);
        return true;
    });
}

}  // namespace
}  // namespace plat

namespace win {

std::uint32_t GetProfileString(const char* section, const char* key, const char* def, char* buf,
                               std::uint32_t size) {
    return plat::GetString(section, key, def, buf, size, plat::WinIniPath());
}

// The std::string path selects the string_view overload, which returns the whole value with no
// buffer to cut it.
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def) {
    return GetPrivateProfileString(section, key, def, plat::WinIniPath().string());
}

int GetProfileInt(const char* section, const char* key, int def) {
    return plat::GetInt(section, key, def, plat::WinIniPath());
}

bool WriteProfileString(const char* section, const char* key, const char* value) {
    return plat::WriteString(section, key, value, plat::WinIniPath());
}

// A null file name means win.ini, here and in the other private calls that take a C string.
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                                      std::uint32_t size, const char* fileName) {
    if (!fileName) return plat::GetString(section, key, def, buf, size, plat::WinIniPath());
    return plat::GetString(section, key, def, buf, size, plat::PrivateProfilePath(fileName));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::string_view fileName) {
    std::optional<std::string> v = plat::Load(plat::PrivateProfilePath(fileName)).Get(section, key);
    // The default is copied into a string first because a string_view need not end in a NUL, which
    // DefaultText relies on.
    return v ? plat::Unquote(*v) : plat::DefaultText(std::string(def).c_str());
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* fileName) {
    if (!fileName) return plat::GetInt(section, key, def, plat::WinIniPath());
    return plat::GetInt(section, key, def, plat::PrivateProfilePath(fileName));
}

std::uint32_t GetPrivateProfileSection(const char* section, char* buf, std::uint32_t size,
                                       const char* fileName) {
    if (!buf || size == 0) return 0;
    // Without a section the caller gets an empty list, properly closed, and 0; the file is not
    // read.
    if (!section) return plat::CopyList({}, buf, size);
    const fs::path file = fileName ? plat::PrivateProfilePath(fileName) : plat::WinIniPath();
    return plat::CopyList(plat::Load(file).Entries(section), buf, size);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    if (!fileName) return plat::WriteString(section, key, value, plat::WinIniPath());
    return plat::WriteString(section, key, value, plat::PrivateProfilePath(fileName));
}

}  // namespace win
