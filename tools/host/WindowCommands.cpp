// The window commands as help shows them. Their own entries come with
// libhost_commands.so, which brings the window layer in; listed here, help
// names and describes them without it, and a run of one loads that library
// first. Each entry is the command's own text (detail/WindowCommandText.h);
// the table still warns when a command registers other than it is listed.
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"

namespace {

using namespace host::detail;

struct WindowCommandList {
    WindowCommandList() {
        for (const host::CommandInfo& c : kCommands) host::ListWindowCommand(c);
    }

    static constexpr host::CommandInfo kCommands[] = {
#if defined(HOST_HAS_DISPLAY) && defined(HOST_HAS_MODEL_IMAGE)
        kDrawText,
        kPickText,
#endif
        kFamilyMemberText,
#ifdef HOST_HAS_GLYPHTRACE
        kGlyphsText,
#endif
#ifdef HOST_HAS_GRADEBOOK
        kMaterialSheetText,
        kMaterialCheckText,
#endif
#ifdef HOST_HAS_FORMDESIGNERBASE
        kReportPrintText,
#endif
#ifdef HOST_HAS_TOOLROSTER
        kToolSetupText,
        kToolMergeText,
#endif
#ifdef HOST_HAS_TURRETLAYOUT
        kTurretLayoutText,
#endif
    };
};

const WindowCommandList kWindowCommandList;

}  // namespace
