// Profile (.ini) files with the Win32 semantics the suite relies on:
// WIN.INI for the user's settings ([Morvalen], [colors]) and private profile
// files for the libraries' own settings.
//
// Rules kept from Win32: section and key names compare without regard to
// case; a missing key gives the default (trailing blanks of the default are
// dropped); a value in matching quotes loses them; a null section lists the
// section names and a null key lists the keys, each NUL-terminated with a
// second NUL at the end. Buffers are never overrun: a cut string returns
// size-1, a cut list returns size-2 (and still ends with two NULs).
//
// Writes keep every other line and comment as written, go through a
// temporary file and a rename (a crash leaves the old file), and take a lock
// so two processes writing at once do not lose each other's keys. Files with
// CRLF or LF lines are both read; a write keeps CRLF when the file already
// uses it and writes LF otherwise (a new file gets LF).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// <root>/win.ini (see Paths.h for the root).
std::filesystem::path WinIniPath();

// Where a private profile file name lives: a bare or relative name goes to
// the root folder (the Windows folder of this system), a drive or absolute
// path goes through MapPath.
std::filesystem::path PrivateProfilePath(std::string_view fileName);

// Section names of WIN.INI used across the suite.
inline constexpr const char* kMorvalenSection = "Morvalen";
inline constexpr const char* kColorsSection = "colors";

// Convenience lists in file order (empty when the file or section is missing).
std::vector<std::string> ListProfileSections(const std::filesystem::path& file);
std::vector<std::string> ListProfileKeys(const std::filesystem::path& file, std::string_view section);
// The last line of the file when the file was cut off inside it (no line end,
// a section header without ']' or a key without '='); such a line is read as
// nothing. Empty when the file ends whole or cannot be read.
std::string ProfileCutLine(const std::filesystem::path& file);

}  // namespace plat

namespace win {

// WIN.INI.
std::uint32_t GetProfileString(const char* section, const char* key, const char* def, char* buf,
                               std::uint32_t size);
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def);
int GetProfileInt(const char* section, const char* key, int def);
// value == nullptr deletes the key, key == nullptr deletes the section.
bool WriteProfileString(const char* section, const char* key, const char* value);

// Private profile files (fileName resolved by plat::PrivateProfilePath).
std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                      char* buf, std::uint32_t size, const char* fileName);
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, std::string_view fileName);
// Decimal with optional sign; a value that is not a number gives 0, a
// missing key or an empty value the default.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* fileName);
// "key=value" entries of a section, each NUL-terminated, a second NUL at the
// end; comment lines are left out. A cut list returns size-2.
std::uint32_t GetPrivateProfileSection(const char* section, char* buf, std::uint32_t size,
                                       const char* fileName);
// False, and nothing written, for a section or key with a line break, a key
// with '=' or a leading '[' or ';', or a value with a line break: each would
// change other lines of the file when read back.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

}  // namespace win
