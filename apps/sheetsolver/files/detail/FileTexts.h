// The part files' and the export's message texts, their boxes, the folder
// keys of [Morvalen] and the mapped opening of "c:\..." names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace win {
class CWnd;
}

namespace files_detail {

// The string-table text of an id (empty when missing).
std::string Text(std::uint32_t id);
// "%s" / "%d" of a text filled by substitution: the text is never a format.
std::string Fill(std::string text, const std::string& value);

// Title 2023 "Error", stop icon.
void ErrorBox(win::CWnd* owner, const std::string& text);
// Title 2021 "Plianta Warning", exclamation icon.
void WarningBox(win::CWnd* owner, const std::string& text);
// Title 2021, question icon, Yes/No or Yes/No/Cancel; the button's id.
int Question(win::CWnd* owner, const std::string& text, bool withCancel);

// A folder key of [Morvalen], or the default when it is missing or empty,
// always ending in a separator.
std::string ProfileFolder(const char* key, const char* fallback);
// The folder followed by a name, with one separator between them.
std::string JoinFolder(const std::string& folder, const std::string& name);

// Windows-style names go through the drive mapping; others pass unchanged.
std::filesystem::path Mapped(const std::string& name);
std::FILE* Open(const std::string& name, const char* mode);
// True when the file can be written: an existing file is opened for
// appending and closed (never truncated), a new one must have a folder we
// may create files in. Creates and changes nothing.
bool Writable(const std::string& name);

}  // namespace files_detail
