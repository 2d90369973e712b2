// PartFileDialog: the load and save dialog of SheetSolver's part files. Its
// type list chooses the format (imported wireframe, model image, .3d text
// part); changing the type moves the dialog to that format's folder. A name
// is accepted only with the format's extension, never as a .3d save, and
// only when the file can be read (load) or written (save); testing a save
// name creates and truncates nothing.
#pragma once

#include <string>

#include "platform/win/AfxDialog.h"

namespace sheetfiles {

class PartFileDialog : public win::CFileDialog {
public:
    enum : int { kAny = 0, kImported = 1, kPartText = 2, kModelImage = 3 };

    // mode 1 loads, anything else saves.
    PartFileDialog(win::CWnd* owner, int format, int mode);

    int Format() const { return format_; }
    // The chosen file into a 260-character buffer.
    void GetFileName(char* buffer) const;

    static const char* Extension(int format);
    // The format's folder: [Morvalen] TMP or 3DPARTS, ending in a separator.
    static std::string Folder(int format);

protected:
    BOOL OnFileNameOK() override;
    void OnTypeChange() override;
    void OnFolderChange() override;

private:
    void UseFormat(int format);

    int mode_;
    int format_;
    int typeIndex_ = 0;
    std::string folder_;
    std::string title_;
};

// The save dialog of the CAD/CAM part file.
class PrtFileDialog : public win::CFileDialog {
public:
    PrtFileDialog(win::CWnd* owner, const char* title, const char* initialFolder, int open);

private:
    std::string title_;
    std::string folder_;
};

}  // namespace sheetfiles
