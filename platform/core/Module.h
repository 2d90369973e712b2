// Loading libraries of the suite by their Windows name: "Tessala.dll" is
// found as libTessala.so beside the library that asks (its copy of this
// code), then beside the running program, then along the library search
// path (dlopen's own rules), never in the current folder. The table of
// modules is one per process, so a handle means the same everywhere.
#pragma once

#include <string>
#include <string_view>

namespace plat {
struct Module;  // opaque: a loaded library or a module known by name
}

namespace win {

using HMODULE = plat::Module*;
using HINSTANCE = HMODULE;

// "X.dll", "X" or "libX.so" all name libX.so; a name with a folder is
// dlopened from that (mapped) folder only. The same name loaded twice gives
// the same handle, counted. nullptr on failure (see plat::LastModuleError).
HMODULE LoadLibrary(std::string_view name);
// nullptr when the symbol is missing.
void* GetProcAddress(HMODULE module, const char* symbol);
bool FreeLibrary(HMODULE module);
// nullptr name: the running program. Otherwise a library already loaded, or
// a module that registered resources under that name; nullptr if neither.
HMODULE GetModuleHandle(const char* name);
// Full path of the module's file (the program for nullptr). 0 on failure,
// else the length copied, cut to size-1 with a NUL.
unsigned GetModuleFileName(HMODULE module, char* buf, unsigned size);

}  // namespace win

namespace plat {

// Why the last LoadLibrary on this thread failed (dlerror text and the paths tried).
std::string LastModuleError();
// "Tessala.dll" -> "libTessala.so".
std::string LibraryFileName(std::string_view windowsName);
// The name a module is known by ("tessala" for "Tessala.dll"): resource
// tables are keyed by it. The program itself is "".
std::string ModuleKey(std::string_view windowsName);
std::string ModuleKeyOf(win::HMODULE module);

// The module whose code or data holds the address (the program, or a library
// by the file it was loaded from); nullptr for an address in no module.
win::HMODULE ModuleContaining(const void* address);

namespace detail {
static const char thisModuleAnchor = 0;
}
// The handle of the module this call is compiled into, as DllMain's instance
// handle tells a Windows library: each library's copy of this header has its
// own anchor, so it is right from static initialisers too.
[[maybe_unused]] static win::HMODULE ThisModule() { return ModuleContaining(&detail::thisModuleAnchor); }

// Typed symbol lookup: auto f = plat::GetProc<int (*)(int)>(h, "NInitNest");
template <class F>
F GetProc(win::HMODULE module, const char* symbol) {
    return reinterpret_cast<F>(win::GetProcAddress(module, symbol));
}

}  // namespace plat
