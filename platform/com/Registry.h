// HKEY_CLASSES_ROOT for the suite's COM servers: a per-user file
// <root>/com/classes.reg (mode 0600). Keys are matched without regard to case,
// as in the Windows registry; values are REG_SZ or REG_DWORD. Every write
// takes the file's lock, re-reads it and replaces it through a temporary and
// a rename, so two programs registering at once never lose each other's keys.
// Texts are UTF-8 (the narrow Win32 calls).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComTypes.h"

namespace win {

struct RegKey;
using HKEY = RegKey*;
extern const HKEY HKEY_CLASSES_ROOT;

inline constexpr LONG ERROR_SUCCESS_REG = 0;
inline constexpr LONG ERROR_REG_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_REG_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_REG_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_REG_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_REG_MORE_DATA = 234;
inline constexpr LONG ERROR_REG_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_REG_CANTWRITE = 1013;

inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

LONG RegCreateKey(HKEY parent, const char* subKey, HKEY* result);
LONG RegCreateKeyEx(HKEY parent, const char* subKey, DWORD reserved, char* cls, DWORD options, DWORD sam,
                    void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKey(HKEY parent, const char* subKey, HKEY* result);
LONG RegOpenKeyEx(HKEY parent, const char* subKey, DWORD options, DWORD sam, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValue(HKEY key, const char* name);
// Fails with ERROR_FILE_NOT_FOUND for a missing key, ERROR_ACCESS_DENIED for a key with subkeys.
LONG RegDeleteKey(HKEY parent, const char* subKey);
LONG RegDeleteTree(HKEY parent, const char* subKey);
LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD size);

}  // namespace win

namespace plat::com {

std::filesystem::path ClassRegistryFile();

// Whole-key helpers for the layer and the registration code (paths below
// HKEY_CLASSES_ROOT with '\' separators).
std::optional<std::string> RegText(std::string_view keyPath, std::string_view valueName = "");
bool RegKeyExists(std::string_view keyPath);
std::vector<std::string> RegSubkeys(std::string_view keyPath);  // direct children, their names
// Sets a REG_SZ value, creating the key; false with a message on failure.
bool RegSetText(std::string_view keyPath, std::string_view valueName, std::string_view value,
                std::string* error = nullptr);
bool RegDeleteTreeAt(std::string_view keyPath);  // false when missing

// Groups the writes of this thread (a whole registration) under one lock and
// one write of the file, at Commit or at the end of the scope.
class RegistryBatch {
public:
    RegistryBatch();
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    bool Commit();  // false when the file could not be written

private:
    bool owner_ = false;
};

// Runs a server's registration entry (DllRegisterServer, DllUnregisterServer)
// as one change of the registry: a program reading it meanwhile sees the
// classes as they were or wholly registered, never a key without its values.
// A failed write of the file fails the call.
win::HRESULT RunRegistration(const std::function<win::HRESULT()>& entry);
// The same, run only when keyPath is missing. The test and the registration
// hold the registry's lock together, so of programs starting at once one
// registers and the others find its keys whole. S_FALSE when present.
win::HRESULT RegisterUnlessPresent(std::string_view keyPath, const std::function<win::HRESULT()>& entry);

}  // namespace plat::com
