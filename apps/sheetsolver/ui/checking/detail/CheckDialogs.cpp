/*
 * Lays out the check windows as dialog templates, registers them with their messages through
 * objects at namespace scope, and handles the clicks of the three small modal dialogs. A dialog
 * class is tied to its layout only by the id it hands to DialogWindow, so that id has to match the
 * one its registrar uses. The answer travels back as the value given to Close: 1 or 0 from the
 * confirmation, the button's own id from the change warning. The help window also switches the
 * shell's help context while it is up.
 */
#include "apps/sheetsolver/ui/checking/detail/CheckDialogs.h"

#include "apps/sheetsolver/checking/IssueTexts.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "lib/window/ResString.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace checking_detail {

namespace {

using namespace win;

// Two entries are format strings, so their arguments must keep this order and type. 2168 takes a
// string and then a long: " Flange" and 1 give "Resolve Window for  Flange - 1". 2105 takes the
// path of the table file.
const plat::StringEntry kStrings[] = {
    {2034,
     "The two geometries are not parallel or have different length and therefore are inappropriate for base "
     "flange. Select other geometries!"},
    {2044, "Processing Part. Use the Esc key to Abort the operation."},
    {2050, "Errors Dialog"},
    {2051, "Minor"},
    {2052, "Serious"},
    {2053, "Critical"},
    {2105, "Cannot find the file %s. Check the PCHECK_PATH in your WIN.INI. No Part Checking will be available!"},
    {2164, "In order to simulate a specific solution, please select one of the operation buttons."},
    {2168, "Resolve Window for %s - %ld"},
    {2249,
     "Selected geometry cannot be associated with a flange or a bend.\nUse the Undo Flanges command to unassociate "
     "the geometry with its flange or bend!"},
    {2251, "Select a geometry from the list of members!"},
    {2252, "Select a new geometry or one of the Action Buttons!"},
};
const plat::StringTableRegistrar kStringRegistrar("", kStrings);

// The Errors dialog: its width is the part window's at run time; every
// button waits off-screen until an issue places it.
const DialogTemplate kErrorsTemplate = [] {
    // The answer buttons 3066 to 3074 all share the place (4, 60), which lies below the dialog's
    // height of 52. The loop at the end also clears their visible bit, while 3061 to 3065 keep
    // theirs.
    DialogTemplate d;
    d.caption = "Errors Dialog";
    d.cx = 400;
    d.cy = 52;
    d.items = {
        DlgCheckBox("S&imulate Solution?", 3061, 4, 36, 80, 10),
        DlgPushButton("&Zoom Error", 3062, 90, 34, 50, 14),
        DlgLText("", 3063, 4, 4, 380, 9),
        DlgLText("", 3064, 4, 15, 380, 9),
        DlgScrollBar(3065, 388, 2, 8, 24, SBS_VERT),
        DlgPushButton("Co&ntinue", 3066, 4, 60, 40, 14),
        DlgPushButton("&Delete", 3067, 4, 60, 40, 14),
        DlgPushButton("&Add", 3068, 4, 60, 40, 14),
        DlgPushButton("&Replace", 3069, 4, 60, 40, 14),
        DlgPushButton("Connec&t", 3070, 4, 60, 40, 14),
        DlgPushButton("&Modify", 3071, 4, 60, 40, 14),
        DlgPushButton("&Ignore", 3072, 4, 60, 40, 14),
        DlgPushButton("&Select", 3073, 4, 60, 40, 14),
        DlgPushButton("Resol&ve", 3074, 4, 60, 40, 14),
    };
    // The answer buttons start hidden: the dialog lays out in a row the
    // ones an issue offers.
    for (DialogItemTemplate& it : d.items)
        if (it.id >= 3066 && it.id <= 3074) it.style &= ~WS_VISIBLE;
    return d;
}();

// The ids 1 and 2 are what ConfirmSelection::ControlClicked tests for, so they have to change
// together. The label has id -1 because nothing looks it up.
const DialogTemplate kConfirmTemplate = [] {
    DialogTemplate d;
    d.caption = "Confirm Selection";
    d.cx = 200;
    d.cy = 44;
    d.items = {
        DlgCText("Confirm selection of the highlighted geometry", -1, 4, 6, 192, 9),
        DlgDefPushButton("&Yes", 1, 40, 24, 50, 14),
        DlgPushButton("&No", 2, 110, 24, 50, 14),
    };
    return d;
}();

// The buttons take their ids from ChangeWarning's enum, which keeps the template in step with the
// switch in ControlClicked.
const DialogTemplate kWarningTemplate = [] {
    DialogTemplate d;
    d.caption = "Plianta Warning";
    d.cx = 300;
    d.cy = 52;
    d.items = {
        DlgLText("Recent Edit operation changed the part data! Please select one of the following buttons", -1, 6, 6,
                 288, 18),
        DlgDefPushButton("&Accept", ChangeWarning::kAccept, 40, 32, 60, 14),
        DlgPushButton("&Ignore", ChangeWarning::kIgnore, 120, 32, 60, 14),
        DlgPushButton("&Help", ChangeWarning::kHelp, 200, 32, 60, 14),
    };
    return d;
}();

// Each explanation is broken by hand over two labels, each one line high, at y 15 and 24 and at y
// 35 and 44. A longer text has to be broken again and the labels below it moved down.
const DialogTemplate kHelpTemplate = [] {
    DialogTemplate d;
    d.caption = "Changes During Dudevu Help Window";
    d.cx = 300;
    d.cy = 86;
    d.items = {
        DlgLText("Please select one of the following buttons:", -1, 6, 4, 288, 9),
        DlgLText("1) ACCEPT - To force the update. Part Checker will undo all flanges and re-start", -1, 6, 15, 288,
                 9),
        DlgLText("checking the part.", -1, 6, 24, 288, 9),
        DlgLText("2) IGNORE -  To force the update and ignore this warning. However, successful", -1, 6, 35, 288, 9),
        DlgLText("processing of all subsequent flanges cannot be guaranteed", -1, 6, 44, 288, 9),
        DlgDefPushButton("&OK", 1, 125, 62, 50, 14),
    };
    return d;
}();

// WS_GROUP opens a group that runs until the next control with that style. Thus 3341 to 3343 form
// the material group, 3344 and 3345 the surface group, and Okay carries the style to end the
// latter. The ids 3336 to 3345 repeat the enum in ResolveWindow and must agree with it.
const DialogTemplate kResolveTemplate = [] {
    DialogTemplate d;
    d.caption = "Resolve Window";
    d.cx = 230;
    d.cy = 150;
    d.items = {
        DlgLText("&Members:", -1, 6, 4, 60, 9),
        DlgListBox(3336, 6, 14, 90, 110, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
        DlgLText("", 3337, 104, 4, 120, 9),
        DlgPushButton("&Remove From Vertex", 3338, 104, 16, 120, 14),
        DlgPushButton("Disconnect &Polyline", 3339, 104, 33, 120, 14),
        DlgPushButton("&Delete From Part", 3340, 104, 50, 120, 14),
        DlgGroupBox("M&aterial:", -1, 104, 68, 58, 52),
        DlgRadioButton("&Inside", 3341, 108, 80, 50, 10, WS_GROUP),
        DlgRadioButton("O&utside", 3342, 108, 92, 50, 10),
        DlgRadioButton("&Thickness", 3343, 108, 104, 50, 10),
        DlgGroupBox("&Surface:", -1, 166, 68, 58, 52),
        DlgRadioButton("O&n", 3344, 170, 80, 50, 10, WS_GROUP),
        DlgRadioButton("Ou&tside", 3345, 170, 92, 50, 10),
        DlgDefPushButton("&Okay", 1, 30, 130, 60, 14, WS_GROUP),
        DlgPushButton("&Cancel", 2, 140, 130, 60, 14),
    };
    return d;
}();

// Each registrar is given the address of its template, so it belongs below it: objects at
// namespace scope in one source file are initialised in the order they are defined.
const plat::ResourceRegistrar kErrorsRegistrar("", plat::ResourceKind::Dialog, kErrorsDialogId, &kErrorsTemplate);
const plat::ResourceRegistrar kConfirmRegistrar("", plat::ResourceKind::Dialog, kConfirmSelectionId,
                                                &kConfirmTemplate);
const plat::ResourceRegistrar kWarningRegistrar("", plat::ResourceKind::Dialog, kChangeWarningId, &kWarningTemplate);
const plat::ResourceRegistrar kHelpRegistrar("", plat::ResourceKind::Dialog, kChangeHelpId, &kHelpTemplate);
const plat::ResourceRegistrar kResolveRegistrar("", plat::ResourceKind::Dialog, kResolveWindowId, &kResolveTemplate);

}  // namespace

// Naming one registrar is enough, since the templates and the other registrars sit in the same
// object file and are linked along with it. Text calls this before each lookup.
void RegisterCheckResources() {
    (void)kStringRegistrar;
    // The issue titles live beside the checker; touching them keeps their
    // string table in the program.
    (void)IssueText(2500);
}

std::string Text(std::uint32_t id, std::size_t max) {
    RegisterCheckResources();
    std::string t = ResString(id, 260).Text();
    // The cut only shortens: with max 6, "Errors Dialog" becomes "Errors", while "Minor" stays
    // whole. It counts bytes and ignores placeholders, so a small max can split a %s.
    if (t.size() > max) t.resize(max);
    return t;
}

ConfirmSelection::ConfirmSelection(win::CWnd* parent) : DialogWindow(parent, kConfirmSelectionId) {}

int ConfirmSelection::ControlClicked(ControlEvent e) {
    // Any other id leaves the dialog open, yet the click is still reported with 1.
    if (e.Id() == 1) Close(1);
    if (e.Id() == 2) Close(0);
    return 1;
}

int ConfirmSelection::Closing(WinEvent) {
    // Closing the box counts as No, so the caller has just two answers to handle.
    Close(0);
    return 1;
}

ChangeWarning::ChangeWarning(win::CWnd* parent) : DialogWindow(parent, kChangeWarningId) {}

int ChangeWarning::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case kAccept:
    // The id itself is the result, so the caller compares it with kAccept (3321) or kIgnore
    // (3322).
    case kIgnore: Close(static_cast<int>(e.Id())); break;
    case kHelp: {
        // The help window is modal and a child of the warning, so control comes back here once it
        // is dismissed. Its result is dropped and Close is not called, which leaves the warning
        // waiting for Accept or Ignore.
        ChangeHelp help(this);
        help.Execute(0);
        break;
    }
    default: break;
    }
    return 1;
}

// The close box answers as Ignore would: the edit stands and nothing restarts.
int ChangeWarning::Closing(WinEvent) {
    Close(kIgnore);
    return 1;
}

// Context 102 holds from construction on, before the window is executed. Both ways out set it to
// the fixed value 100, not to whatever was there before, so a new way out must do so too.
ChangeHelp::ChangeHelp(win::CWnd* parent) : DialogWindow(parent, kChangeHelpId) { shell::SetHelpContext(102); }

int ChangeHelp::ControlClicked(ControlEvent e) {
    if (e.Id() == 1) {
        shell::SetHelpContext(100);
        Close(1);
    }
    return 1;
}

int ChangeHelp::Closing(WinEvent) {
    // The close box bypasses ControlClicked, so the context has to be reset here as well.
    shell::SetHelpContext(100);
    Close(1);
    return 1;
}

}  // namespace checking_detail
