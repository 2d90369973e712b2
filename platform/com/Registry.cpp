// The class registry file and the Reg* calls over it.
//
// File format, one entry per line, like a .reg export:
//   [CLSID\{...}\LocalServer32]
//   @="/abs/path"              the default value
//   "AppID"="{...}"            a named REG_SZ
//   "Count"=dword:00000001     a REG_DWORD
// Inside quotes \\, \" and \n are escaped.
#include "platform/com/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/core/Ascii.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace win {

// Keeps the class registry in one text file and offers it through path-based helpers and
// Windows-style Reg* calls. A read parses the whole file into a Document; a change goes through
// Modify, which takes a lock file, loads, edits and replaces the file by rename. While a
// RegistryBatch is open, its thread reads and edits one document in memory instead, and Commit
// writes it once. A key handle holds nothing but a path, so handle calls look the key up again and
// notice when it has been deleted. Key and value names are compared without regard to case.
struct RegKey {
    std::string path;  // as written by its creator; "" for the root
};

namespace {
RegKey gRoot{""};
}
// This handle points at a static object, which is why RegCloseKey compares against it before
// deleting.
const HKEY HKEY_CLASSES_ROOT = &gRoot;

}  // namespace win

namespace plat::com {
namespace {

namespace fs = std::filesystem;

struct Value {
    std::string name;  // "" is the default value
    win::DWORD type = win::REG_SZ;
    std::string data;  // text, or the DWORD's decimal digits
};

struct Key {
    // The full path from the root. The tree exists only in these paths; there are no links between
    // parent and child.
    std::string path;
    std::vector<Value> values;
};

struct Document {
    std::deque<Key> keys;  // deque: references stay valid as keys are added

    Key* Find(std::string_view path) {
        for (Key& k : keys)
            if (EqualsNoCase(k.path, path)) return &k;
        return nullptr;
    }
    // Counts descendants at any depth. Requiring the backslash right after the prefix keeps
    // "CLSIDs" from passing as a child of "CLSID", and the size test keeps that index in range.
    bool HasChildren(std::string_view path) const {
        for (const Key& k : keys)
            if (k.path.size() > path.size() + 1 && k.path[path.size()] == '\\' &&
                EqualsNoCase(std::string_view(k.path).substr(0, path.size()), path))
                return true;
        return false;
    }
    Key& Create(std::string_view path) {
        // Parents come into being with their child, as Windows creates them.
        std::size_t pos = 0;
        Key* last = nullptr;
        // Each pass takes a longer prefix: "A\B\C" gives "A", then "A\B", then the whole path.
        // Keys that already exist are kept with their first spelling and their values.
        while (true) {
            pos = path.find('\\', pos);
            std::string_view part = path.substr(0, pos);
            last = Find(part);
            if (!last) {
                keys.push_back(Key{std::string(part), {}});
                last = &keys.back();
            }
            if (pos == std::string_view::npos) break;
            ++pos;
        }
        return *last;
    }
    // Removes the key and its descendants. Erasing from the deque invalidates Key pointers and
    // references, so look keys up again afterwards.
    void EraseTree(std::string_view path) {
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const Key& k) {
                                      if (EqualsNoCase(k.path, path)) return true;
                                      return k.path.size() > path.size() && k.path[path.size()] == '\\' &&
                                             EqualsNoCase(std::string_view(k.path).substr(0, path.size()), path);
                                  }),
                   keys.end());
    }
};

// A line break must not reach the file as it is, because Parse reads one entry per line. The text
// a"b\c becomes a\"b\\c.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Reads a quoted text starting at line[i] == '"'; i ends after the closing quote.
bool ReadQuoted(const std::string& line, std::size_t& i, std::string& out) {
    if (i >= line.size() || line[i] != '"') return false;
    ++i;
    out.clear();
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') return true;
        if (c == '\\' && i < line.size()) {
            char e = line[i++];
            // An escaped n is a line break; any other escaped character stands for itself, which
            // covers the quote and the backslash.
            out += e == 'n' ? '\n' : e;
        } else {
            out += c;
        }
    }
    // The line ended without a closing quote; Parse then drops the entry.
    return false;
}

// Lines that cannot be read are skipped without an error. Since Serialise writes only what is in
// the Document, such lines and any ';' comments are gone after the next write.
Document Parse(const std::string& text) {
    Document doc;
    std::istringstream in(text);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[' && line.back() == ']') {
            // A header that appears twice leads to the same Key, so its values are merged. The
            // pointer stays valid while later headers add keys, because the deque only grows here.
            current = &doc.Create(line.substr(1, line.size() - 2));
            continue;
        }
        // Entries ahead of the first header belong to no key.
        if (!current) continue;
        Value v;
        std::size_t i = 0;
        // The name stays empty, which marks the default value.
        if (line[0] == '@') {
            i = 1;
        } else if (!ReadQuoted(line, i, v.name)) {
            continue;
        }
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        if (line.compare(i, 6, "dword:") == 0) {
            v.type = win::REG_DWORD;
            // The file holds hex and memory holds decimal: dword:0000000a becomes "10". Serialise
            // converts it back.
            v.data = std::to_string(std::strtoul(line.c_str() + i + 6, nullptr, 16));
        } else if (!ReadQuoted(line, i, v.data)) {
            continue;
        }
        current->values.push_back(std::move(v));
    }
    return doc;
}

std::string Serialise(const Document& doc) {
    std::string out = "; korven class registry\n";
    for (const Key& k : doc.keys) {
        out += "[" + k.path + "]\n";
        for (const Value& v : k.values) {
            out += v.name.empty() ? std::string("@") : "\"" + Escape(v.name) + "\"";
            if (v.type == win::REG_DWORD)
                out += plat::FormatC("=dword:%08lx\n", std::strtoul(v.data.c_str(), nullptr, 10));
            else
                out += "=\"" + Escape(v.data) + "\"\n";
        }
    }
    return out;
}

// A batch of writes (a registration) works on one document under one lock
// and writes the file once at its end.
struct Batch {
    Document doc;
    // Stays -1 when the lock could not be taken; Commit then reports failure and writes nothing.
    int lockFd = -1;
    bool dirty = false;
};
// Per thread, so other threads do not see the uncommitted changes. A write from another thread
// waits for the file lock until this batch commits, so code inside a batch must not wait for such
// a thread.
thread_local Batch* tBatch = nullptr;

// Returns a copy, so edits to it do not reach an open batch. Reading takes no lock: the file is
// replaced by rename, and a reader gets either the old or the new one whole. A file that cannot be
// opened counts as an empty registry.
Document Load() {
    if (tBatch) return tBatch->doc;
    std::ifstream in(ClassRegistryFile(), std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return Parse(s.str());
}

// Runs fn on the current document under the file's lock and writes the result
// when fn returns true. Returns a Win32 error code.
int LockFile() {
    const fs::path file = ClassRegistryFile();
    std::string err;
    if (!plat::EnsureFolder(file.parent_path(), &err)) return -1;
    ::chmod(file.parent_path().c_str(), 0700);
    // The lock sits on a file of its own because WriteDocument replaces the registry file: a lock
    // on that would stay with the old inode while the next writer locked the new one.
    const fs::path lockPath = file.parent_path() / ".classes.reg.lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    return lock;
}

// The caller must hold the lock, or a change written in between would be lost.
win::LONG WriteDocument(const Document& doc) {
    const fs::path file = ClassRegistryFile();
    win::LONG rc = win::ERROR_SUCCESS_REG;
    {
        const std::string text = Serialise(doc);
        // The temporary file is made in the same folder because rename works only within one file
        // system.
        std::string tmp = (file.parent_path() / ".classes.reg.XXXXXX").string();
        const int fd = ::mkstemp(tmp.data());
        bool ok = fd >= 0;
        if (ok) {
            ::fchmod(fd, 0600);
            std::size_t done = 0;
            // write may take only part of the text, so the loop continues from what is done.
            while (ok && done < text.size()) {
                const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                if (n <= 0) ok = false;
                else done += std::size_t(n);
            }
            // The data is flushed before the rename, so that a crash does not leave the final name
            // on a file whose contents never reached the disk.
            ok = ok && ::fsync(fd) == 0;
            // close stands first so that the descriptor is released even after a failed write.
            ok = (::close(fd) == 0) && ok;
            ok = ok && ::rename(tmp.c_str(), file.c_str()) == 0;
            if (!ok) ::unlink(tmp.c_str());
        }
        if (!ok) rc = win::ERROR_REG_CANTWRITE;
    }
    return rc;
}

// fn returns true when it changed the document and may set rc to an error. Returning false with rc
// untouched means success with nothing to write, as when RegCreateKeyEx finds the key already
// there.
template <class Fn>
win::LONG Modify(Fn fn) {
    win::LONG rc = win::ERROR_SUCCESS_REG;
    if (tBatch) {
        // In a batch a change only marks the document, so a success here does not yet mean it is
        // on disk; a write error shows up in Commit.
        if (fn(tBatch->doc, rc) && rc == win::ERROR_SUCCESS_REG) tBatch->dirty = true;
        return rc;
    }
    const int lock = LockFile();
    if (lock < 0) return win::ERROR_REG_CANTWRITE;
    // Loaded only once the lock is held. Two writers that loaded first would both start from the
    // old text, and the second would overwrite the first one's change.
    Document doc = Load();
    if (fn(doc, rc) && rc == win::ERROR_SUCCESS_REG) rc = WriteDocument(doc);
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return rc;
}

// Backslashes at both ends of sub are dropped: the root with "\CLSID\" gives "CLSID". A null or
// empty sub names the parent itself, and an empty result is the root.
std::string Join(win::HKEY parent, const char* sub) {
    std::string base = parent ? parent->path : std::string();
    std::string s = sub ? sub : "";
    while (!s.empty() && s.front() == '\\') s.erase(0, 1);
    while (!s.empty() && s.back() == '\\') s.pop_back();
    if (base.empty()) return s;
    if (s.empty()) return base;
    return base + "\\" + s;
}

// Null is the only bad handle this can tell. A handle must not be used after RegCloseKey, which
// deletes the object behind it.
bool ValidKey(win::HKEY k) { return k != nullptr; }

}  // namespace

fs::path ClassRegistryFile() { return plat::RootFolder() / "com" / "classes.reg"; }

RegistryBatch::RegistryBatch() {
    if (tBatch) return;  // nested: the outer batch writes
    auto* b = new Batch();
    b->lockFd = LockFile();
    // The order matters: the lock comes before the load, and tBatch is set after it, because Load
    // would otherwise return the new batch's empty document.
    b->doc = Load();
    tBatch = b;
    owner_ = true;
}

bool RegistryBatch::Commit() {
    // A nested batch, or a second call, has nothing to write and returns true; only the outermost
    // Commit can report a failed write.
    if (!owner_ || !tBatch) return true;
    Batch* b = tBatch;
    // From here on this thread's calls go to the file again, and with owner_ cleared the
    // destructor's Commit does nothing.
    tBatch = nullptr;
    owner_ = false;
    const bool ok = b->lockFd >= 0 && (!b->dirty || WriteDocument(b->doc) == win::ERROR_SUCCESS_REG);
    if (b->lockFd >= 0) {
        ::flock(b->lockFd, LOCK_UN);
        ::close(b->lockFd);
    }
    delete b;
    return ok;
}

// Leaving the scope early still writes the changes made so far; there is no rollback. The result
// is lost here, so callers that need it call Commit themselves.
RegistryBatch::~RegistryBatch() { Commit(); }

win::HRESULT RunRegistration(const std::function<win::HRESULT()>& entry) {
    RegistryBatch batch;
    const win::HRESULT hr = entry();
    // Commit runs whatever hr is, so the changes of a failed entry are written too. The entry's
    // own error takes precedence over a write error.
    if (!batch.Commit() && SUCCEEDED(hr)) return win::REGDB_E_WRITEREGDB;
    return hr;
}

win::HRESULT RegisterUnlessPresent(std::string_view keyPath, const std::function<win::HRESULT()>& entry) {
    RegistryBatch batch;  // the test below reads the document taken under the lock
    // S_FALSE means that entry was not run. Within an outer batch the test also sees that batch's
    // unwritten keys.
    if (RegKeyExists(keyPath)) return win::S_FALSE;
    const win::HRESULT hr = entry();
    if (!batch.Commit() && SUCCEEDED(hr)) return win::REGDB_E_WRITEREGDB;
    return hr;
}

// A missing key or value gives nullopt, while an empty text gives an empty string. A DWORD comes
// back as its decimal digits.
std::optional<std::string> RegText(std::string_view keyPath, std::string_view valueName) {
    Document doc = Load();
    Key* k = doc.Find(keyPath);
    if (!k) return std::nullopt;
    for (const Value& v : k->values)
        if (EqualsNoCase(v.name, valueName)) return v.data;
    return std::nullopt;
}

bool RegKeyExists(std::string_view keyPath) {
    Document doc = Load();
    return doc.Find(keyPath) != nullptr;
}

// Lists direct children only. For "CLSID", the key "CLSID\{a}\LocalServer32" leaves
// "{a}\LocalServer32" and is passed over for its backslash; "{a}" is still listed, since Create
// adds parents as keys. An empty keyPath lists the top level.
std::vector<std::string> RegSubkeys(std::string_view keyPath) {
    Document doc = Load();
    std::vector<std::string> out;
    for (const Key& k : doc.keys) {
        std::string_view p = k.path;
        if (!keyPath.empty()) {
            if (p.size() <= keyPath.size() + 1 || p[keyPath.size()] != '\\' ||
                !EqualsNoCase(p.substr(0, keyPath.size()), keyPath))
                continue;
            p.remove_prefix(keyPath.size() + 1);
        }
        if (p.find('\\') == std::string_view::npos && !p.empty()) out.emplace_back(p);
    }
    return out;
}

// Creates the key and its parents when needed. An existing value keeps the spelling of its name
// but becomes REG_SZ, whatever type it had.
bool RegSetText(std::string_view keyPath, std::string_view valueName, std::string_view value, std::string* error) {
    const win::LONG rc = Modify([&](Document& doc, win::LONG&) {
        Key& k = doc.Create(keyPath);
        for (Value& v : k.values)
            if (EqualsNoCase(v.name, valueName)) {
                v.type = win::REG_SZ;
                v.data = std::string(value);
                return true;
            }
        k.values.push_back(Value{std::string(valueName), win::REG_SZ, std::string(value)});
        return true;
    });
    if (rc != win::ERROR_SUCCESS_REG && error)
        *error = "cannot write the class registry " + ClassRegistryFile().string();
    return rc == win::ERROR_SUCCESS_REG;
}

// False covers both a key that was not there and a failed write.
bool RegDeleteTreeAt(std::string_view keyPath) {
    return Modify([&](Document& doc, win::LONG& rc) {
               if (!doc.Find(keyPath)) {
                   rc = win::ERROR_REG_FILE_NOT_FOUND;
                   return false;
               }
               doc.EraseTree(keyPath);
               return true;
           }) == win::ERROR_SUCCESS_REG;
}

}  // namespace plat::com

namespace win {

using namespace plat::com;

// The caller owns the returned handle and frees it with RegCloseKey. On an error *result is left
// untouched.
LONG RegCreateKeyEx(HKEY parent, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* result,
                    DWORD* disposition) {
    if (!ValidKey(parent) || !result) return ERROR_REG_INVALID_PARAMETER;
    const std::string path = Join(parent, subKey);
    if (path.empty()) {
        *result = new RegKey{""};
        return ERROR_SUCCESS_REG;
    }
    bool existed = false;
    const LONG rc = Modify([&](Document& doc, LONG&) {
        // Tested inside Modify, under the lock, so that the disposition is right even when two
        // processes create the same key at once.
        existed = doc.Find(path) != nullptr;
        if (existed) return false;
        doc.Create(path);
        return true;
    });
    if (rc != ERROR_SUCCESS_REG) return rc;
    if (disposition) *disposition = existed ? 2 : 1;  // REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY
    *result = new RegKey{path};
    return ERROR_SUCCESS_REG;
}

LONG RegCreateKey(HKEY parent, const char* subKey, HKEY* result) {
    return RegCreateKeyEx(parent, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegOpenKeyEx(HKEY parent, const char* subKey, DWORD, DWORD, HKEY* result) {
    if (!ValidKey(parent) || !result) return ERROR_REG_INVALID_PARAMETER;
    const std::string path = Join(parent, subKey);
    // The root has no entry in the document and can be opened even when the registry is empty. The
    // key may be deleted after this test; later calls on the handle then return
    // ERROR_REG_FILE_NOT_FOUND.
    if (!path.empty() && !RegKeyExists(path)) return ERROR_REG_FILE_NOT_FOUND;
    *result = new RegKey{path};
    return ERROR_SUCCESS_REG;
}

LONG RegOpenKey(HKEY parent, const char* subKey, HKEY* result) {
    return RegOpenKeyEx(parent, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCloseKey(HKEY key) {
    if (!key || key == HKEY_CLASSES_ROOT) return key ? ERROR_SUCCESS_REG : ERROR_REG_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS_REG;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    // The root cannot hold values.
    if (!ValidKey(key) || key->path.empty()) return ERROR_REG_INVALID_HANDLE;
    std::string value;
    if (type == REG_SZ) {
        if (!data && size) return ERROR_REG_INVALID_PARAMETER;
        value.assign(reinterpret_cast<const char*>(data), size);
        const std::size_t nul = value.find('\0');
        // The text ends at the first NUL, so "abc" gives the same value with size 3 or 4.
        if (nul != std::string::npos) value.resize(nul);
    } else if (type == REG_DWORD) {
        if (!data || size != 4) return ERROR_REG_INVALID_PARAMETER;
        DWORD d;
        std::memcpy(&d, data, 4);
        value = std::to_string(d);
    } else {
        return ERROR_REG_INVALID_PARAMETER;
    }
    const std::string vname = name ? name : "";
    return Modify([&](Document& doc, LONG& rc) {
        // Find rather than Create, so that a stale handle does not bring a deleted key back.
        Key* k = doc.Find(key->path);
        if (!k) {
            rc = ERROR_REG_FILE_NOT_FOUND;  // deleted meanwhile
            return false;
        }
        for (auto& v : k->values)
            if (plat::EqualsNoCase(v.name, vname)) {
                v.type = type;
                v.data = value;
                return true;
            }
        k->values.push_back({vname, type, value});
        return true;
    });
}

// *size is the buffer's size in bytes on entry and the size needed on return. Callers can pass
// null data to learn the size, or neither data nor size to test for the value or read its type.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (!ValidKey(key)) return ERROR_REG_INVALID_HANDLE;
    Document doc = Load();
    Key* k = doc.Find(key->path);
    if (!k) return ERROR_REG_FILE_NOT_FOUND;
    const std::string vname = name ? name : "";
    for (const auto& v : k->values) {
        if (!plat::EqualsNoCase(v.name, vname)) continue;
        if (type) *type = v.type;
        // A text counts its closing NUL: "abc" needs 4 bytes.
        DWORD need = v.type == REG_DWORD ? 4 : DWORD(v.data.size() + 1);
        if (!size) return data ? ERROR_REG_INVALID_PARAMETER : ERROR_SUCCESS_REG;
        if (!data) {
            *size = need;
            return ERROR_SUCCESS_REG;
        }
        // Nothing is copied into a buffer that is too small; the caller can retry with the size
        // returned.
        if (*size < need) {
            *size = need;
            return ERROR_REG_MORE_DATA;
        }
        if (v.type == REG_DWORD) {
            const DWORD d = DWORD(std::strtoul(v.data.c_str(), nullptr, 10));
            std::memcpy(data, &d, 4);
        } else {
            std::memcpy(data, v.data.c_str(), v.data.size() + 1);
        }
        *size = need;
        return ERROR_SUCCESS_REG;
    }
    return ERROR_REG_FILE_NOT_FOUND;
}

// A null or empty name removes the default value. A missing key and a missing value give the same
// error.
LONG RegDeleteValue(HKEY key, const char* name) {
    if (!ValidKey(key)) return ERROR_REG_INVALID_HANDLE;
    const std::string vname = name ? name : "";
    return Modify([&](Document& doc, LONG& rc) {
        Key* k = doc.Find(key->path);
        if (k) {
            for (auto it = k->values.begin(); it != k->values.end(); ++it)
                if (plat::EqualsNoCase(it->name, vname)) {
                    k->values.erase(it);
                    return true;
                }
        }
        rc = ERROR_REG_FILE_NOT_FOUND;
        return false;
    });
}

LONG RegDeleteKey(HKEY parent, const char* subKey) {
    if (!ValidKey(parent)) return ERROR_REG_INVALID_HANDLE;
    const std::string path = Join(parent, subKey);
    if (path.empty()) return ERROR_REG_ACCESS_DENIED;
    return Modify([&](Document& doc, LONG& rc) {
        if (!doc.Find(path)) {
            rc = ERROR_REG_FILE_NOT_FOUND;
            return false;
        }
        // A key with subkeys is refused, as on Windows; RegDeleteTree removes those. With no
        // descendants left, EraseTree below takes out just this key.
        if (doc.HasChildren(path)) {
            rc = ERROR_REG_ACCESS_DENIED;
            return false;
        }
        doc.EraseTree(path);
        return true;
    });
}

LONG RegDeleteTree(HKEY parent, const char* subKey) {
    if (!ValidKey(parent)) return ERROR_REG_INVALID_HANDLE;
    const std::string path = Join(parent, subKey);
    // An empty path would mean the whole registry, which is refused. With a null subKey the parent
    // key itself is removed along with its subkeys.
    if (path.empty()) return ERROR_REG_ACCESS_DENIED;
    return RegDeleteTreeAt(path) ? ERROR_SUCCESS_REG : ERROR_REG_FILE_NOT_FOUND;
}

// Each call reads the registry afresh, so deleting while enumerating shifts the indexes: with two
// subkeys, after deleting the one at index 0, index 1 is already past the end. The size includes
// the closing NUL, so a 38-character GUID name needs 39.
LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD size) {
    if (!ValidKey(key) || !name) return ERROR_REG_INVALID_PARAMETER;
    const auto subs = RegSubkeys(key->path);
    if (index >= subs.size()) return ERROR_REG_NO_MORE_ITEMS;
    if (subs[index].size() + 1 > size) return ERROR_REG_MORE_DATA;
    std::memcpy(name, subs[index].c_str(), subs[index].size() + 1);
    return ERROR_SUCCESS_REG;
}

}  // namespace win
