// ExportToCadCam: the body of the graphics window's "Export to VORDA
// CAD/CAM" command, headless. The questions, the file dialog, the status
// line, the side windows and the fold engine's loop collection are steps the
// caller gives, so the graphics window and the host command run the same
// export. The CAD/CAM view database belongs to the caller (the graphics
// window) and is made on the first export that has a pattern to show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AppSettings;
class EscapeChecker;
class ModelDb;
class ModelVisitor;
class PartModel;

namespace sheetfiles {

struct CadCamExport {
    CadCamExport();
    ~CadCamExport();
    CadCamExport(const CadCamExport&) = delete;
    CadCamExport& operator=(const CadCamExport&) = delete;

    PartModel* model = nullptr;
    AppSettings* settings = nullptr;
    // The part document: the listener detached during the export and given
    // to the CAD/CAM view database afterwards (may be null).
    ModelVisitor* document = nullptr;
    // Null when no check driver is registered; else 1 when the check is complete.
    std::function<int()> checkCompleted;
    // A Yes/No question of message id 2082 or 2083: true for Yes.
    std::function<bool(std::uint32_t message)> ask;
    // The file dialog over the initial folder: the full name, empty on Cancel.
    std::function<std::string(const std::string& folder)> chooseFile;
    // The status line: a text, or empty to clear it.
    std::function<void(const std::string&)> status;
    // The fold engine's loop collection over the flat pattern with the four
    // export settings; the export flange's id, 0 on failure.
    std::function<std::int32_t(EscapeChecker* progress, int moldLines, int bendLines, int middleLine,
                               int groupPatterns)>
        collectLoops;
    // The side window steps: close the CAD/CAM window before, open it over
    // the view database after a pattern was exported.
    std::function<void()> closeCamWindow;
    std::function<void(ModelDb* view)> openCamWindow;
    // The message shown at the end (an id), through the part document.
    std::function<void(std::uint32_t message)> showMessage;

    // The CAD/CAM view database, kept between exports.
    std::unique_ptr<ModelDb> camView;
    // Records written by the last export (0 when none).
    std::uint32_t records = 0;
};

// 1 when the file was written without error, 0 when the user declined or
// cancelled or the export failed (its message shown).
int ExportToCadCam(CadCamExport& x);

// Steps 3 and 4 of the export's folder keys: the initial folder from
// [Morvalen] QXZ_DEFAULT_PART_PATH, rewritten from MRVPATH when that is set.
std::string ExportFolder();

}  // namespace sheetfiles
