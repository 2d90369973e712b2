#include "apps/sheetsolver/files/PartDocument.h"

#include <cstdio>

#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/files/detail/FileTexts.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/display/StrokeFont.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinDefs.h"

namespace sheetfiles {

namespace fd = files_detail;

namespace {

const plat::StringEntry kStrings[] = {
    {2048,
     "Cannot find the file font.txt. Check the FONTPATH in your WIN.INI. Text will not be displayed!"},
};
const plat::StringTableRegistrar kRegistrar("", kStrings);

std::int64_t g_lastAutoSave = 0;

}  // namespace

std::int64_t PartDocument::LastAutoSave() { return g_lastAutoSave; }
void PartDocument::SetLastAutoSave(std::int64_t seconds) { g_lastAutoSave = seconds; }

PartDocument::PartDocument(PartModel* model, AppSettings* settings, PromptWind* statusLine)
    : settings_(settings), statusLine_(statusLine), model_(model) {
    selection_ = EntityRef();
    // FONTPATH is taken as a prefix: "font.txt" follows it directly.
    const std::string fontPath = win::GetProfileString(plat::kMorvalenSection, "FONTPATH", "");
    const std::string file = fontPath.empty() ? "\\korven3d\\morvalen\\font.txt" : fontPath + "font.txt";
    if (std::FILE* f = fd::Open(file, "r")) {
        // The loader reads the file to its end and closes it.
        font_ = std::make_unique<StrokeFont>(f, 2, 25.0, 50.0, 0.0, 0, 0, 0, 0, file.c_str());
        if (!font_->Loaded()) font_.reset();
    } else {
        win::MessageBox(nullptr, fd::Text(2048).c_str(), fd::Text(2021).c_str(), win::MB_OK | win::MB_ICONSTOP);
    }
}

PartDocument::~PartDocument() = default;

int PartDocument::SetViewMode(int mode, int activeDisplayMode) {
    const int previous = viewMode_;
    viewMode_ = mode;
    Reset(mode == 0 ? 192 : activeDisplayMode != 0 ? 64 : 128);
    return previous;
}

void PartDocument::ShowMessage(win::CWnd* owner, std::int32_t stringId, const char* text) {
    std::string shown = text ? std::string(text) : fd::Text(static_cast<std::uint32_t>(stringId));
    if (shown.size() > 300) shown.resize(300);
    win::MessageBox(owner ? owner->m_hWnd : nullptr, shown.c_str(), fd::Text(2041).c_str(),
                    win::MB_OK | win::MB_ICONEXCLAMATION);
}

std::string PartDocument::AutoSaveFile() {
    return fd::JoinFolder(fd::ProfileFolder("PCHECK_PATH", "C:\\KORVEN3D\\SYS\\"), "AUTOSAVE.MDL");
}

int PartDocument::VisitEntity3d(ModelDb* db, std::int32_t id, const Entity3d* entity, int code) {
    if (db && db->Mode() == 4 && entity) {
        const Entity2d flat = entity->ToEntity2d(nullptr);
        return VisitEntity2d(db, id, &flat, code);
    }
    notice_ = Notice{db, id, code, 8};
    return 1;
}

int PartDocument::VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d*, int code) {
    notice_ = Notice{db, id, code, 4};
    if (id == 0) AutoSave();
    return 1;
}

void PartDocument::AutoSave() {
    if (!settings_ || !model_) return;
    const std::int32_t every = settings_->AutoSave();
    if (every == 0) return;
    if (every > 0) {
        const std::int64_t now = plat::NowSeconds();
        if (g_lastAutoSave == 0) {
            g_lastAutoSave = now;
            return;
        }
        if (now - g_lastAutoSave <= static_cast<std::int64_t>(every) * 60) return;
        g_lastAutoSave = now;
    }
    // A failed save shows its own message; the notification goes on.
    PartFiles files(autoWindow_, settings_, statusLine_, model_, autoChecker_);
    files.SaveModel(AutoSaveFile());
}

}  // namespace sheetfiles
