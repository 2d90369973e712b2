// FileSelectDialog: the extension check of the chosen name.
#include "lib/window/FileSelectDialog.h"

#include <cctype>

#include "lib/window/MessBox.h"

// Lets the user pick a file and can refuse a name with the wrong extension. The constructor keeps
// the check flag and the default extension, a null one as empty. When the user confirms, the
// dialog calls OnFileNameOK, which tests the path with HasExtension and reports a mismatch in an
// ErrorBox.
FileSelectDialog::FileSelectDialog(int open, const char* defaultExtension, const char* filter, win::CWnd* parent,
                                   int check)
    : CFileDialog(open ? TRUE : FALSE, defaultExtension, nullptr, win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                  filter, parent),
      check_(check),
      extension_(defaultExtension ? defaultExtension : "") {}

// Compares what follows the last dot: "plot.old.TXT" against ".txt" compares "TXT" with "txt" and
// matches.
bool FileSelectDialog::HasExtension(const std::string& fileName, const std::string& extension) {
    std::string want = extension;
    if (!want.empty() && want.front() == '.') want.erase(want.begin());
    // The directories go first, or the dot in "a.b/plot" would count as an extension.
    const auto slash = fileName.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = base.find_last_of('.');
    const std::string have = dot == std::string::npos ? std::string() : base.substr(dot + 1);
    if (have.size() != want.size()) return false;
    // tolower needs an unsigned char value; a negative char would be undefined.
    for (std::size_t i = 0; i < have.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(have[i])) != std::tolower(static_cast<unsigned char>(want[i])))
            return false;
    return true;
}

BOOL FileSelectDialog::OnFileNameOK() {
    if (!check_) return FALSE;
    if (HasExtension(GetPathName().GetString(), extension_)) return FALSE;
    const std::string text = "The file name must have the extension \"." + extension_ + "\".";
    ErrorBox box(text.c_str(), win::CWnd::FromHandle(FrameHwnd() ? FrameHwnd() : m_hWnd));
    box.Show();
    return TRUE;
}
