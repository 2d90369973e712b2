// Library loading by Windows name onto dlopen, and the handles of modules
// known by name (the program, libraries that registered resources).
#include "platform/core/Module.h"

#include <algorithm>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Ascii.h"
#include "platform/core/detail/ModuleRegistry.h"
#include "platform/core/shared/ProcessState.h"

namespace fs = std::filesystem;

namespace plat {

struct Module {
    std::string key;   // ModuleKey of the name
    std::string path;  // the file dlopened; empty for a module known only by name
    void* dl = nullptr;
    int loads = 0;
};

namespace {

// One table of modules per process, whichever library's copy of the
// platform asks, so a handle means the same module everywhere. Handles live
// until the process ends, so a stale handle never points at freed memory;
// only the dlopen reference is dropped on the last FreeLibrary. The mutex is
// recursive: dlopen runs the library's static initialisers, which register
// its resources through this same table while LoadLibrary holds the lock.
struct ModuleTable {
    std::recursive_mutex mutex;
    std::map<std::string, std::unique_ptr<Module>> modules;
    Module program{"", "", nullptr, 1};
};

ModuleTable& Table() {
    static ModuleTable& t = ProcessWide<ModuleTable>("plat.modules.1");
    return t;
}

std::recursive_mutex& RegistryMutex() { return Table().mutex; }
std::map<std::string, std::unique_ptr<Module>>& Registry() { return Table().modules; }
Module* ProgramModule() { return &Table().program; }

// The last load error of this thread. A fixed buffer, not a string: a
// thread_local with a destructor in a library that is freed again (every
// library that links this layer keeps a copy) leaves the thread's dynamic
// TLS pointing into the unloaded library, which the leak checker then
// walks into at exit.
struct LoadError {
    char text[1024];
    void Clear() { text[0] = '\0'; }
    void Set(const std::string& s) {
        const std::size_t n = std::min(s.size(), sizeof text - 1);
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
};
thread_local LoadError lastError{};

std::string BaseName(std::string_view name) {
    const std::size_t sep = name.find_last_of("/\\");
    return std::string(sep == std::string_view::npos ? name : name.substr(sep + 1));
}

std::string StripSuffixNoCase(std::string s, std::string_view suffix) {
    if (s.size() > suffix.size() && plat::EqualsNoCase(std::string_view(s).substr(s.size() - suffix.size()), suffix))
        s.resize(s.size() - suffix.size());
    return s;
}

// "Tessala.dll", "Tessala", "libTessala.so" -> "Tessala".
std::string StemOf(std::string_view name) {
    std::string base = BaseName(name);
    base = StripSuffixNoCase(base, ".dll");
    if (base.size() > 3 && base.ends_with(".so")) {
        base.resize(base.size() - 3);
        if (base.starts_with("lib")) base.erase(0, 3);
    }
    return base;
}

}  // namespace

std::string LibraryFileName(std::string_view windowsName) { return "lib" + StemOf(windowsName) + ".so"; }

std::string ModuleKey(std::string_view windowsName) { return plat::LowerAscii(StemOf(windowsName)); }

std::string ModuleKeyOf(win::HMODULE module) { return module ? module->key : std::string(); }

std::string LastModuleError() { return lastError.text; }

namespace detail {

win::HMODULE ModuleForKey(const std::string& key, bool create) {
    if (key.empty()) return ProgramModule();
    std::lock_guard<std::recursive_mutex> guard(RegistryMutex());
    auto it = Registry().find(key);
    if (it != Registry().end()) return it->second.get();
    if (!create) return nullptr;
    auto m = std::make_unique<Module>();
    m->key = key;
    Module* raw = m.get();
    Registry().emplace(key, std::move(m));
    return raw;
}

}  // namespace detail

win::HMODULE ModuleContaining(const void* address) {
    Dl_info info{};
    struct link_map* map = nullptr;
    if (!address || !::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
    // The program's own entry in the link map has no name.
    if (!map->l_name || !map->l_name[0]) return ProgramModule();
    std::error_code ec;
    fs::path file = fs::canonical(map->l_name, ec);
    if (ec) file = map->l_name;
    std::lock_guard<std::recursive_mutex> guard(RegistryMutex());
    win::HMODULE m = detail::ModuleForKey(ModuleKey(file.filename().string()), true);
    if (m->path.empty()) m->path = file.string();
    return m;
}

namespace {
// The folder of the library holding this copy of the loader (empty in the
// program): a library loaded by bare name is looked for beside the one that
// asks first.
fs::path CallerFolder() {
    static const char anchor = 0;
    Dl_info info{};
    struct link_map* map = nullptr;
    if (!::dladdr1(&anchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map || !map->l_name ||
        !map->l_name[0])
        return {};
    std::error_code ec;
    const fs::path file = fs::canonical(map->l_name, ec);
    return ec ? fs::path() : file.parent_path();
}
}  // namespace

}  // namespace plat

namespace win {

HMODULE LoadLibrary(std::string_view name) {
    using plat::Module;
    plat::lastError.Clear();
    if (name.empty()) {
        plat::lastError.Set("no library named");
        return nullptr;
    }
    const std::string key = plat::ModuleKey(name);
    const std::string file = plat::LibraryFileName(name);
    const bool hasFolder = name.find_first_of("/\\") != std::string_view::npos;

    std::vector<std::string> tries;
    if (hasFolder) {
        const std::string folder(name.substr(0, name.find_last_of("/\\") + 1));
        tries.push_back((plat::MapPath(folder) / file).string());
    } else {
        const fs::path caller = plat::CallerFolder();
        if (!caller.empty() && caller != plat::ExecutableFolder()) tries.push_back((caller / file).string());
        tries.push_back((plat::ExecutableFolder() / file).string());
        tries.push_back(file);  // no slash: dlopen searches the library path
    }

    std::lock_guard<std::recursive_mutex> guard(plat::RegistryMutex());
    auto& registry = plat::Registry();
    auto it = registry.find(key);
    if (it != registry.end() && it->second->dl) {
        ++it->second->loads;
        return it->second.get();
    }
    std::string errors;
    for (const std::string& path : tries) {
        void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl) {
            const char* e = ::dlerror();
            errors += (errors.empty() ? "" : "; ") + std::string(e ? e : path.c_str());
            continue;
        }
        if (it == registry.end()) {
            // A library that registered resources from a static initialiser
            // made its entry during dlopen.
            it = registry.find(key);
            if (it == registry.end()) {
                auto m = std::make_unique<Module>();
                m->key = key;
                it = registry.emplace(key, std::move(m)).first;
            }
        }
        it->second->dl = dl;
        it->second->path = path;
        it->second->loads = 1;
        return it->second.get();
    }
    plat::lastError.Set("cannot load " + std::string(name) + ": " + errors);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

void* GetProcAddress(HMODULE module, const char* symbol) {
    if (!symbol) return nullptr;
    // The program's own handle looks through everything already loaded.
    void* dl = (!module || module->key.empty()) ? RTLD_DEFAULT : module->dl;
    if (!dl) return nullptr;
    ::dlerror();
    return ::dlsym(dl, symbol);
}

bool FreeLibrary(HMODULE module) {
    if (!module || module->key.empty()) return false;
    std::lock_guard<std::recursive_mutex> guard(plat::RegistryMutex());
    if (!module->dl || module->loads <= 0) return false;
    if (--module->loads == 0) {
        ::dlclose(module->dl);
        module->dl = nullptr;
    }
    return true;
}

HMODULE GetModuleHandle(const char* name) {
    if (!name) return plat::detail::ModuleForKey("", false);
    return plat::detail::ModuleForKey(plat::ModuleKey(name), false);
}

unsigned GetModuleFileName(HMODULE module, char* buf, unsigned size) {
    if (!buf || size == 0) return 0;
    std::string path = (module && !module->key.empty()) ? module->path : plat::ExecutablePath().string();
    if (path.empty()) return 0;
    const unsigned n = path.size() < size ? static_cast<unsigned>(path.size()) : size - 1;
    std::memcpy(buf, path.data(), n);
    buf[n] = '\0';
    return n;
}

}  // namespace win
