// PartCommit's resources: its string table, menu 128 with accelerator F1,
// icon 1000 and the About box 600.
#include "apps/partbridge/CommitText.h"
#include "apps/partcommit/ui/CommitFrame.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace partcommit_ui {
namespace {

using namespace win;

const plat::StringTableRegistrar kStringRegistrar("", partbridge::CommitTexts());

const MenuTemplate kMenuTemplate{{
    MenuPopup(" ", {MenuItem("&About PartCommit...\tF1", kCmdAbout)}),
}};

// F1 sends the same command id as the menu item, so both arrive in CommitFrame::OnCommand. The
// table is registered under kMenu because the frame loads it by that number.
const AccelTemplate kAccelTemplate{{
    {FVIRTKEY, VK_F1, static_cast<WORD>(kCmdAbout)},
}};

const IconTemplate kIconTemplate{};

const DialogTemplate kAboutTemplate = [] {
    DialogTemplate d;
    d.caption = "About PartCommit";
    d.cx = 180;
    d.cy = 70;
    // "#1000" is kIcon written as text; a new icon number has to be changed in both places.
    d.items = {DlgControl("#1000", -1, "STATIC", SS_ICON | WS_CHILD | WS_VISIBLE, 10, 10, 20, 20),
               DlgLText("PartCommit", -1, 40, 10, 120, 10), DlgLText("Version 4.2", -1, 40, 24, 120, 10),
               DlgDefPushButton("Okay", IDOK, 65, 48, 50, 14)};
    return d;
}();

// kRegistrar's constructor registers pointers to the templates during static initialisation. It
// has to stay below them, as objects in one file are constructed in the order they are defined.
struct Registrar {
    Registrar() {
        RegisterMenu("", kMenu, &kMenuTemplate);
        RegisterAccelerators("", kMenu, &kAccelTemplate);
        RegisterIcon("", kIcon, &kIconTemplate);
        RegisterDialog("", kAboutDialog, &kAboutTemplate);
    }
} const kRegistrar;

}  // namespace

int CommitResourcesLinked() { return 1; }

}  // namespace partcommit_ui
