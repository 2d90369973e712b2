// Resources declared as data beside the code that uses them, registered per
// module (a program or a library) by a static registrar:
//
//   static const plat::StringEntry kStrings[] = {{101, "Out of memory"}, ...};
//   static const plat::StringTableRegistrar kReg("Tessala", kStrings);
//
// Strings come back with LoadString semantics (cut to the buffer). The same
// registry carries the window layer's menus, accelerators and dialog
// templates: it stores them as opaque pointers under a kind and an id, and
// platform/win defines their types. The registry is one per process,
// although each shared library links its own copy of this code: the tables
// a resource-only library registers are found by its handle from the
// library that loaded it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Module.h"

namespace plat {

struct StringEntry {
    std::uint32_t id;
    const char* text;
};

enum class ResourceKind : std::uint8_t {
    String,
    Menu,
    Accelerator,
    Dialog,
    Icon,
    Cursor,
    Bitmap,
    Toolbar,
};

// module: "" for the program, else its Windows name ("Tessala.dll" and
// "Tessala" are the same module, see ModuleKey). A later entry with the same
// kind and id replaces an earlier one. The data must outlive the process
// (static tables).
void RegisterStringTable(std::string_view module, std::span<const StringEntry> table);
void RegisterResource(std::string_view module, ResourceKind kind, std::uint32_t id, const void* data);
// Drops what a table or entry registered (a library being unloaded).
void UnregisterStringTable(std::string_view module, std::span<const StringEntry> table);
void UnregisterResource(std::string_view module, ResourceKind kind, std::uint32_t id, const void* data);

// Looks up the module's own table; nullptr when missing.
const char* FindString(win::HMODULE module, std::uint32_t id);
const void* FindResource(win::HMODULE module, ResourceKind kind, std::uint32_t id);
// Looks up the current resource module first (without one, the module
// holding the caller's copy of this code), then every other module in
// registration order (the way a class library searches its chain of modules).
const char* FindStringAnywhere(std::uint32_t id);
const void* FindResourceAnywhere(ResourceKind kind, std::uint32_t id);
// The resources of one kind a module registered, by increasing id (for tools
// that look at every resource, as a resource editor lists a module's dialogs).
std::vector<std::pair<std::uint32_t, const void*>> ListResources(std::string_view module, ResourceKind kind);

// The module searched first by FindStringAnywhere (and CString::LoadString).
void SetResourceModule(win::HMODULE module);
win::HMODULE ResourceModule();

// Registers at static initialisation and unregisters when the module goes
// away, so no table of an unloaded library stays reachable.
class StringTableRegistrar {
public:
    StringTableRegistrar(std::string_view module, std::span<const StringEntry> table)
        : module_(module), table_(table) {
        RegisterStringTable(module_, table_);
    }
    ~StringTableRegistrar() { UnregisterStringTable(module_, table_); }
    StringTableRegistrar(const StringTableRegistrar&) = delete;
    StringTableRegistrar& operator=(const StringTableRegistrar&) = delete;

private:
    std::string module_;
    std::span<const StringEntry> table_;
};

class ResourceRegistrar {
public:
    ResourceRegistrar(std::string_view module, ResourceKind kind, std::uint32_t id, const void* data)
        : module_(module), kind_(kind), id_(id), data_(data) {
        RegisterResource(module_, kind_, id_, data_);
    }
    ~ResourceRegistrar() { UnregisterResource(module_, kind_, id_, data_); }
    ResourceRegistrar(const ResourceRegistrar&) = delete;
    ResourceRegistrar& operator=(const ResourceRegistrar&) = delete;

private:
    std::string module_;
    ResourceKind kind_;
    std::uint32_t id_;
    const void* data_;
};

}  // namespace plat

namespace win {

// Copies the string into buf, cut to size-1 characters and NUL-terminated,
// and returns the number of characters copied; 0 (buf[0] = NUL when size > 0)
// when the id is missing.
int LoadString(HMODULE module, std::uint32_t id, char* buf, int size);
// The whole string; empty when missing (found tells the two apart).
std::string LoadString(HMODULE module, std::uint32_t id, bool* found = nullptr);

}  // namespace win
