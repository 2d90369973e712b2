// The export and hidden-line setup dialogs and their templates.
#include "apps/sheetsolver/setup/ExportSetupDialog.h"

#include "apps/sheetsolver/setup/AppSettings.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

// Builds a dialog from a list of check boxes with Save, Reset and Cancel in a row beneath, and
// takes the height from the number of boxes. Four boxes sit at y 8, 22, 36 and 50, which puts the
// buttons at 70 and makes the dialog 92 high. With three boxes the buttons are at 56 and the
// height is 78.
win::DialogTemplate OptionTemplate(const char* caption, std::initializer_list<std::pair<const char*, int>> boxes) {
    using namespace win;
    DialogTemplate d;
    d.caption = caption;
    d.cx = 210;
    short y = 8;
    for (const auto& [text, id] : boxes) {
        // Only the first box is at y 8, so it alone opens the group. The others join it until Save
        // starts the next one.
        d.items.push_back(DlgCheckBox(text, id, 12, y, 186, 10, y == 8 ? WS_GROUP | WS_TABSTOP : 0));
        y = static_cast<short>(y + 14);
    }
    y = static_cast<short>(y + 6);
    d.items.push_back(DlgDefPushButton("&Save", IDOK, 7, y, 60, 14, WS_GROUP));
    d.items.push_back(DlgPushButton("&Reset", setup_detail::OptionDialog::kReset, 75, y, 60, 14));
    d.items.push_back(DlgPushButton("&Cancel", IDCANCEL, 143, y, 60, 14));
    d.cy = static_cast<short>(y + 22);
    return d;
}

const win::DialogTemplate kExportTemplate =
    OptionTemplate("Export to CAD/CAM Setup", {{"&Group VORDA CAD/CAM Patterns?", ExportSetupDialog::kGroupPatterns},
                                               {"Export &Mold Lines (bend deduction)?", ExportSetupDialog::kMoldLines},
                                               {"Export &Bend Lines (bend allowance)?", ExportSetupDialog::kBendLines},
                                               {"Export Mi&ddle Line?", ExportSetupDialog::kMiddleLine}});
const win::DialogTemplate kHiddenTemplate =
    OptionTemplate("Hidden lines Removal Setup", {{"Display &Thickness?", HiddenLineSetupDialog::kThickness},
                                                  {"Display C&ut Outs?", HiddenLineSetupDialog::kCutOuts},
                                                  {"Display C&olors?", HiddenLineSetupDialog::kColors}});
// The registrars stay below both templates, because objects in one file are initialized in order
// of definition and these take the templates' addresses.
const plat::ResourceRegistrar kExportRegistrar("", plat::ResourceKind::Dialog, ExportSetupDialog::kResourceId,
                                               &kExportTemplate);
const plat::ResourceRegistrar kHiddenRegistrar("", plat::ResourceKind::Dialog, HiddenLineSetupDialog::kResourceId,
                                               &kHiddenTemplate);

}  // namespace

// Each row ties a check box id to the getter and setter of its setting, and OptionDialog works
// from these rows. A new option needs an id, a box in kExportTemplate and a row here.
ExportSetupDialog::ExportSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings)
    : OptionDialog(frame, resourceId, settings,
                   {{kGroupPatterns, &AppSettings::GroupPatterns, &AppSettings::SetGroupPatterns},
                    {kMoldLines, &AppSettings::ExportMoldLines, &AppSettings::SetExportMoldLines},
                    {kBendLines, &AppSettings::ExportBendLines, &AppSettings::SetExportBendLines},
                    {kMiddleLine, &AppSettings::ExportMiddleLine, &AppSettings::SetExportMiddleLine}}) {}

// Works like the export dialog, with its ids matching the boxes of kHiddenTemplate.
HiddenLineSetupDialog::HiddenLineSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings)
    : OptionDialog(frame, resourceId, settings,
                   {{kThickness, &AppSettings::DisplayThickness, &AppSettings::SetDisplayThickness},
                    {kCutOuts, &AppSettings::DisplayCutOuts, &AppSettings::SetDisplayCutOuts},
                    {kColors, &AppSettings::DisplayColors, &AppSettings::SetDisplayColors}}) {}
