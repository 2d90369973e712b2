// FileSelectDialog: the platform's file-open or file-save dialog with an
// optional check that the chosen name has the default extension.
#pragma once

#include <string>

#include "platform/win/AfxDialog.h"

class FileSelectDialog : public win::CFileDialog {
public:
    // open: non-zero for an open dialog, else a save dialog. filter in the
    // class library's "Text (*.txt)|*.txt||" form. check: non-zero refuses
    // a name whose extension differs (ignoring case) from defaultExtension.
    FileSelectDialog(int open, const char* defaultExtension, const char* filter, win::CWnd* parent, int check);

    // TRUE refuses the name and keeps the dialog open.
    BOOL OnFileNameOK() override;

    // Whether a file name has the extension (ignoring case); the extension
    // may be given with or without its dot.
    static bool HasExtension(const std::string& fileName, const std::string& extension);

private:
    int check_;
    std::string extension_;
};
