// The per-module resource registry.
#include "platform/core/Resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/detail/ModuleRegistry.h"
#include "platform/core/shared/ProcessState.h"

namespace plat {
namespace {

// Keeps a table of resource pointers for each module and answers lookups by module, kind and id.
// Registrations name the module by text and most lookups by handle; both are turned into the same
// sort of key string, under which the module's entries are stored. The tables are read and changed
// under the registry's mutex, while the current module is an atomic that needs no lock. The
// LoadString functions sit on top and copy the text out, whereas the Find functions hand back the
// registered pointer itself.
struct ModuleResources {
    // Sorted by kind, then id, so the entries of one kind lie together with rising ids;
    // ListResources gets its order from this.
    std::map<std::pair<ResourceKind, std::uint32_t>, const void*> entries;
};

// One registry per process: a resource-only library registers its tables
// from its own copy of the platform, and the library that loaded it finds
// them by its handle.
struct ResourceRegistry {
    std::mutex mutex;
    std::map<std::string, ModuleResources> modules;
    std::vector<std::string> order;  // keys in first-registration order
    std::atomic<win::HMODULE> current{nullptr};
};

ResourceRegistry& TheRegistry() {
    // Copies of this code that use this name share one object, so they must agree on the layout of
    // ResourceRegistry.
    static ResourceRegistry& r = ProcessWide<ResourceRegistry>("plat.resources.1");
    return r;
}

// The caller must hold r.mutex. A key joins the order list only when its map entry is made, so it
// appears there once however many resources follow.
ModuleResources& ModuleFor(ResourceRegistry& r, const std::string& key) {
    auto it = r.modules.find(key);
    if (it == r.modules.end()) {
        it = r.modules.emplace(key, ModuleResources{}).first;
        r.order.push_back(key);
    }
    return it->second;
}

// Null stands alike for an unknown module, a missing entry and an entry registered with null data.
// The pointer is used after the lock is gone, so it is good only as long as the registered table
// lives.
const void* Lookup(const std::string& key, ResourceKind kind, std::uint32_t id) {
    ResourceRegistry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto m = r.modules.find(key);
    if (m == r.modules.end()) return nullptr;
    auto e = m->second.entries.find({kind, id});
    return e == m->second.entries.end() ? nullptr : e->second;
}

// The module holding this copy of the platform (a library's, or the
// program's): its own tables come right after the current resource module's,
// as when every library kept a registry of its own.
const std::string& OwnKey() {
    static const char anchor = 0;
    // The address of a static variable lies inside the module this copy is linked into, which is
    // how that module is found. The key is worked out on the first call and kept.
    static const std::string key = ModuleKeyOf(ModuleContaining(&anchor));
    return key;
}

const void* LookupAnywhere(ResourceKind kind, std::uint32_t id) {
    const std::string& own = OwnKey();
    // No current module: this copy's own tables first.
    const win::HMODULE current = TheRegistry().current.load();
    const std::string first = current ? ModuleKeyOf(current) : own;
    if (const void* p = Lookup(first, kind, id)) return p;
    if (own != first)
        if (const void* p = Lookup(own, kind, id)) return p;
    // The list is copied and the lock released before the loop, because Lookup takes the same
    // mutex and a std::mutex must not be locked twice by one thread.
    std::vector<std::string> order;
    {
        ResourceRegistry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.mutex);
        order = r.order;
    }
    for (const std::string& key : order)
        if (key != first && key != own)
            if (const void* p = Lookup(key, kind, id)) return p;
    return nullptr;
}

}  // namespace

void RegisterResource(std::string_view module, ResourceKind kind, std::uint32_t id, const void* data) {
    const std::string key = ModuleKey(module);
    detail::ModuleForKey(key, true);  // the module now has a handle by name
    ResourceRegistry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    ModuleFor(r, key).entries[{kind, id}] = data;
}

// The module keeps its place in the order list even when its last entry goes, so registering it
// again does not move it to the end.
void UnregisterResource(std::string_view module, ResourceKind kind, std::uint32_t id, const void* data) {
    ResourceRegistry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto m = r.modules.find(ModuleKey(module));
    if (m == r.modules.end()) return;
    auto e = m->second.entries.find({kind, id});
    // Only our own entry: a later registration may have replaced it.
    if (e != m->second.entries.end() && e->second == data) m->second.entries.erase(e);
}

void RegisterStringTable(std::string_view module, std::span<const StringEntry> table) {
    for (const StringEntry& e : table) RegisterResource(module, ResourceKind::String, e.id, e.text);
}

void UnregisterStringTable(std::string_view module, std::span<const StringEntry> table) {
    for (const StringEntry& e : table) UnregisterResource(module, ResourceKind::String, e.id, e.text);
}

const char* FindString(win::HMODULE module, std::uint32_t id) {
    return static_cast<const char*>(Lookup(ModuleKeyOf(module), ResourceKind::String, id));
}

const void* FindResource(win::HMODULE module, ResourceKind kind, std::uint32_t id) {
    return Lookup(ModuleKeyOf(module), kind, id);
}

const char* FindStringAnywhere(std::uint32_t id) {
    return static_cast<const char*>(LookupAnywhere(ResourceKind::String, id));
}

const void* FindResourceAnywhere(ResourceKind kind, std::uint32_t id) { return LookupAnywhere(kind, id); }

std::vector<std::pair<std::uint32_t, const void*>> ListResources(std::string_view module, ResourceKind kind) {
    std::vector<std::pair<std::uint32_t, const void*>> ids;
    ResourceRegistry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto m = r.modules.find(ModuleKey(module));
    if (m == r.modules.end()) return ids;
    for (const auto& [key, data] : m->second.entries)
        if (key.first == kind && data) ids.emplace_back(key.second, data);
    return ids;
}

void SetResourceModule(win::HMODULE module) { TheRegistry().current.store(module); }
win::HMODULE ResourceModule() { return TheRegistry().current.load(); }

}  // namespace plat

namespace win {

int LoadString(HMODULE module, std::uint32_t id, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    const char* s = plat::FindString(module, id);
    if (!s) {
        buf[0] = '\0';
        return 0;
    }
    const std::size_t len = std::strlen(s);
    // One byte is kept for the NUL. With size 5, "Out of memory" (13 characters) gives n = 4 and
    // "Out " is copied; a text of 4 characters still fits whole.
    const int n = len < static_cast<std::size_t>(size) ? static_cast<int>(len) : size - 1;
    std::memcpy(buf, s, static_cast<std::size_t>(n));
    buf[n] = '\0';
    return n;
}

std::string LoadString(HMODULE module, std::uint32_t id, bool* found) {
    const char* s = plat::FindString(module, id);
    if (found) *found = s != nullptr;
    return s ? std::string(s) : std::string();
}

}  // namespace win
