// Message texts of the part files and the export, and their helpers.
#include "apps/sheetsolver/files/detail/FileTexts.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "apps/sheetsolver/setup/FolderSetting.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinDefs.h"

namespace {

// Keeps the user-visible texts of the part files and the export in one table, found by numeric id,
// and offers the small steps that use them. A text is looked up with Text, given its value by Fill
// and shown in one of the three boxes, whose captions come from the same table. The file helpers
// map a Windows-style name to a real path before they touch the disk, and Open and Writable turn
// an empty name away first.
const plat::StringEntry kStrings[] = {
    {2021, "Plianta Warning"},
    {2023, "Error"},
    {2024, "Failed to aceess file: %s. Please check the problem."},
    {2026, "Load A File"},
    {2027, "Save A File"},
    {2028, "Loading part. Use the Esc key to Abort the operation."},
    {2029, "Saving part. Please wait..."},
    {2030, "Loaded file is in wrong format. File cannot be loaded!"},
    {2031, "Invalid file name. Please check the problem."},
    {2035,
     "Failed to save the current part. Please check your disk space!\nIn order to save the part please iconize "
     "Plianta, use File Manager in order to free space and try again."},
    {2041, "Plianta Message"},
    {2077, "Operation failed due internal software error!"},
    {2082,
     "Part Checking had not been completed for the current part.\n Some of the flanges will not be saved.\n Do you "
     "want to save the part?"},
    {2083, "Part data had been changed since the last Part Checking had been completed.\n Do you want to save the part?"},
    {2160, "CAD/CAM Window"},
    {2161, "Exporting Part: Performing stage 1 out of 3 (unfolding the part). Please Wait..."},
    {2167, "Failed to write data into VORDA CAD/CAM file.\n Please check the disk space on the selected drive!"},
    {2176, "Current part was not saved!!\nDo you want to save your part?"},
    {2180, "Exporting Part: Performing stage 2 out of 3 (identifying patterns). Please Wait..."},
    {2181, "Exporting Part: Performing stage 3 out of 3 (saving patterns). Please Wait..."},
    {2191, "No automatic save had been performed. Model cannot be loaded!"},
    {2198, "Loaded model version is no longer supported by Plianta.\n File cannot be loaded!"},
    {2250, "Exporting Part: Performing stage 2 out of 3 (identifying patterns). %ld% Done..."},
    {2253,
     "The loaded file contains %d geometries that were ignored!\n In order to consider these segments you need to "
     "decrease value for Coordinate Tolerance and load the file again!"},
    {3005, "Imported Files (*.imp)|*.imp|3D Model Files (*.mdl)|*.mdl|3D Files (*.3d)|*.3d||"},
};
// A namespace-scope object, so the table is handed over during static initialisation with no call
// needed. It must stay below kStrings, which it reads.
const plat::StringTableRegistrar kRegistrar("", kStrings);

}  // namespace

namespace files_detail {

namespace {
// Only the window's handle is read: the undefined-behaviour checker's test of
// the object's dynamic type would need the window classes' type data, and so
// the window system, in a run that has no window and passes none.
[[gnu::no_sanitize("vptr")]] win::HWND Handle(win::CWnd* owner) { return owner ? owner->m_hWnd : nullptr; }
}  // namespace

std::string Text(std::uint32_t id) { return win::LoadString(nullptr, id); }

// Replaces at most one field, the first kind found in the order of the list, and stops, so a "%s"
// inside the value is never searched. Text 2250 holds "%ld% Done...": with "33" it becomes "33%
// Done...", the lone percent sign staying because nothing here is treated as a printf format.
std::string Fill(std::string text, const std::string& value) {
    for (const char* field : {"%ld", "%d", "%s"}) {
        const auto at = text.find(field);
        if (at != std::string::npos) {
            text.replace(at, std::char_traits<char>::length(field), value);
            break;
        }
    }
    return text;
}

void ErrorBox(win::CWnd* owner, const std::string& text) {
    win::MessageBox(Handle(owner), text.c_str(), Text(2023).c_str(), win::MB_OK | win::MB_ICONSTOP);
}

void WarningBox(win::CWnd* owner, const std::string& text) {
    win::MessageBox(Handle(owner), text.c_str(), Text(2021).c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
}

// The Win32 button ids are all nonzero, so a caller has to compare the result with the id it
// wants; a plain truth test would take No for Yes.
int Question(win::CWnd* owner, const std::string& text, bool withCancel) {
    return win::MessageBox(Handle(owner), text.c_str(), Text(2021).c_str(),
                           (withCancel ? win::MB_YESNOCANCEL : win::MB_YESNO) | win::MB_ICONQUESTION);
}

std::string ProfileFolder(const char* key, const char* fallback) {
    return FolderSetting(key, fallback);
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    return FolderWithSeparator(folder) + name;
}

std::filesystem::path Mapped(const std::string& name) { return plat::MapPath(name); }

// Null stands for an empty name as well as for a failed fopen. The caller owns the stream and
// closes it.
std::FILE* Open(const std::string& name, const char* mode) {
    if (name.empty()) return nullptr;
    return std::fopen(Mapped(name).c_str(), mode);
}

bool Writable(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) return false;
    const fs::path p = Mapped(name);
    // The error_code overloads report instead of throwing; a path that cannot be examined counts
    // as absent and is judged by its folder.
    std::error_code ec;
    if (fs::exists(p, ec)) {
        if (fs::is_directory(p, ec)) return false;
        // Append mode would create a missing file, which is why this is tried only after exists()
        // has said yes.
        std::FILE* f = std::fopen(p.c_str(), "ab");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    // A bare name such as "a.prt" has no parent path, so the current folder is the one tested.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::current_path(ec);
    return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace files_detail
