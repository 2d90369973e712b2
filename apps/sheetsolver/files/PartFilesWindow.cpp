// PartFiles' part that needs the window system: the constructor for the
// part window with its status line, and the part file dialog. Apart from
// the loads and saves, so that a run that opens no window pulls none of it.
#include "apps/sheetsolver/files/PartFiles.h"

#include <cstddef>
#include <cstdint>

#include "apps/sheetsolver/files/PartFileDialog.h"
#include "apps/sheetsolver/files/PartFileWindow.h"
#include "apps/sheetsolver/files/detail/FileTexts.h"
#include "lib/window/PromptWind.h"

namespace sheetfiles {
namespace {

constexpr std::size_t kDialogPathSize = 260;  // as the paths PartFiles keeps

void ShowOnStatusLine(PromptWind* line, std::uint32_t id) {
    if (id == 0) {
        line->Clear();
        return;
    }
    line->ShowText(files_detail::Text(id).c_str());
}

}  // namespace

PartFiles::PartFiles(PartFileWindow* window, AppSettings* settings, PromptWind* statusLine, PartModel* model,
                     PartCheckState* checker)
    : window_(window),
      settings_(settings),
      statusLine_(statusLine),
      showStatus_(&ShowOnStatusLine),
      model_(model),
      checker_(checker) {}

int PartFiles::LoadFileDialog(int mode) {
    int format;
    if (mode == 0) {
        if (path_.empty()) return 0;
        format = kModelImage;
    } else if (mode == 1) {
        format = format_ != kNone ? format_ : kImported;
    } else if (mode == 2) {
        format = kImported;
    } else {
        return 0;
    }
    PartFileDialog dialog(window_ ? window_->Owner() : nullptr, format, mode == 1 ? 1 : 0);
    if (dialog.DoModal() != win::IDOK) return 0;
    char chosen[kDialogPathSize] = {};
    dialog.GetFileName(chosen);
    format_ = dialog.Format();
    if (mode == 1)
        path_ = chosen;
    else
        savePath_ = chosen;
    return 1;
}

}  // namespace sheetfiles
