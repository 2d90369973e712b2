// The designer's settings file (FDSysInfo.dat in the designer's folder
// beside the program): the default font of new labels and data controls.
#pragma once

#include <string>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {

class FDB_API CFDConfigIOTool {
public:
    CFDConfigIOTool() { SetDefaultFont(); }
    virtual ~CFDConfigIOTool();

    // Reads <designer folder>/<fileName>; any trouble gives the default
    // font. Always 1.
    int LoadFromFile(const std::string& fileName);
    // Writes the file (through a temporary); false when it cannot.
    bool SaveToFile(const std::string& fileName);
    // The same, for a full path (tests, the host).
    int LoadFromPath(const std::string& path);
    bool SaveToPath(const std::string& path);

    LOGFONT InqFont() const { return m_font; }
    void SetFont(const LOGFONT& f) { m_font = f; }
    void SetDefaultFont();

    static std::string PathOf(const std::string& fileName);

private:
    LOGFONT m_font;
};

}  // namespace fdb

namespace FileSystemTool {

class FDB_API CFileSystemTool {
public:
    // The running program's folder, without a trailing separator.
    static std::string GetCurAppDir();
    // The designer's own folder (its templates and settings), without a
    // trailing separator: FormDesigner in the user's data folder (the root),
    // where the program may write; the program's own folder may be shared
    // or not writable.
    static std::string GetDesignerDir();
    // The characters after the last separator at index 1 or later; with
    // none, all but the first character.
    static std::string GetFileNameByPath(const std::string& path);
};

}  // namespace FileSystemTool
