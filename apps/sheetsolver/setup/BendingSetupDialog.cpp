// BendingSetupDialog and its template.
#include "apps/sheetsolver/setup/BendingSetupDialog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/FolderSetting.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/setup/detail/SetupDialogSupport.h"
#include "lib/geometry/VirtualDirFile.h"
#include "lib/window/MessBox.h"
#include "lib/window/ResString.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"
#include "platform/win/Message.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"

namespace {

constexpr int kPositiveDecimal = 1;
constexpr int kFieldLength = 20;
constexpr int kTextLimit = 255;
constexpr std::int32_t kBadFactor = 2059;  // "Value for nutral axis should be between 0 and 1 !"
// LB_SETHORIZONTALEXTENT: the list layer takes it as a no-op when it sizes
// its own scroll range.
constexpr unsigned kSetHorizontalExtent = 0x0194;

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    using D = BendingSetupDialog;
    DialogTemplate d;
    d.caption = "Bending Table Match Criteria Setup";
    d.cx = 420;
    d.cy = 236;
    // Each list with id kFirstList + i stands at x = 8 + 58 * i and is 56 units wide, with its
    // heading at the same x. The last one (i = 6) begins at 356 and ends at 412, inside the width
    // of 420. The order of the columns is also the order of the texts in a Row, so headings, lists
    // and Row have to change together. Columns 3 and 4 have WS_HSCROLL because merging makes their
    // texts long.
    d.items = {
        DlgLText("&Neutral Axis Factor", -1, 8, 10, 80, 8),
        DlgEditText(D::kNeutralAxis, 92, 8, 60, 12, ES_AUTOHSCROLL),
        DlgCheckBox("C&onsider", D::kConsider, 170, 9, 50, 10),
        DlgLText(" Bend  Tables?", -1, 220, 10, 60, 8),
        DlgLText("&Material Name:", -1, 8, 30, 60, 8),
        DlgEditText(D::kMaterial, 72, 28, 120, 12, ES_AUTOHSCROLL),
        DlgLText("&Punch ID:", -1, 8, 46, 60, 8),
        DlgEditText(D::kPunch, 72, 44, 120, 12, ES_AUTOHSCROLL),
        DlgLText("&Die ID:", -1, 8, 62, 60, 8),
        DlgEditText(D::kDie, 72, 60, 120, 12, ES_AUTOHSCROLL),
        DlgLText("V Open. &Width:", -1, 210, 30, 60, 8),
        DlgEditText(D::kVWidth, 274, 28, 60, 12, ES_AUTOHSCROLL),
        DlgLText("V Open. &Angle:", -1, 210, 46, 60, 8),
        DlgEditText(D::kVAngle, 274, 44, 60, 12, ES_AUTOHSCROLL),
        DlgPushButton("&Browse", D::kBrowse, 274, 60, 60, 14),
        DlgLText("Material", -1, 8, 82, 56, 8),
        DlgLText("Punch ID", -1, 66, 82, 56, 8),
        DlgLText("Die ID", -1, 124, 82, 56, 8),
        DlgLText("Thickness", -1, 182, 82, 56, 8),
        DlgLText("Inside", -1, 240, 78, 56, 8),
        DlgLText("Radius", -1, 240, 86, 56, 8),
        DlgLText("V Width", -1, 298, 82, 56, 8),
        DlgLText("V Angle", -1, 356, 82, 56, 8),
        DlgListBox(D::kFirstList, 8, 96, 56, 104, LBS_NOTIFY | WS_VSCROLL),
        DlgListBox(D::kFirstList + 1, 66, 96, 56, 104, LBS_NOTIFY | WS_VSCROLL),
        DlgListBox(D::kFirstList + 2, 124, 96, 56, 104, LBS_NOTIFY | WS_VSCROLL),
        DlgListBox(D::kFirstList + 3, 182, 96, 56, 104, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL),
        DlgListBox(D::kFirstList + 4, 240, 96, 56, 104, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL),
        DlgListBox(D::kFirstList + 5, 298, 96, 56, 104, LBS_NOTIFY | WS_VSCROLL),
        DlgListBox(D::kFirstList + 6, 356, 96, 56, 104, LBS_NOTIFY | WS_VSCROLL),
        DlgDefPushButton("&Save", IDOK, 8, 212, 60, 14, WS_GROUP),
        DlgPushButton("&Reset", D::kReset, 180, 212, 60, 14),
        DlgPushButton("&Cancel", IDCANCEL, 352, 212, 60, 14),
    };
    return d;
}();
// The registrar is handed the address of kTemplate, so the template has static storage and is
// defined above it: statics of one source file are initialised in order of definition.
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, BendingSetupDialog::kResourceId,
                                               &kTemplate);

// The field size counts a terminator, so a field of 21 keeps at most 20 characters and one of 30
// keeps 29.
std::string Cut(std::string s, std::size_t field) {
    if (s.size() > field - 1) s.resize(field - 1);
    return s;
}

// One heading line: up to the line end, which is dropped (a CR before it
// too), cut to its field.
bool ReadLine(std::FILE* f, std::size_t field, std::string* out) {
    // The whole line is consumed even when it is longer than its field; otherwise the rest of it
    // would be read as the next heading line.
    std::string line;
    // An int rather than a char, so that EOF stays distinct from every byte value.
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // Only the end of the file with nothing before it fails. An empty line is a valid, empty
    // heading, and a last line without a line end still counts.
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *out = Cut(line, field);
    return true;
}

// strtod stops at the first character that does not fit, and text with no number at the start
// gives 0.
double Number(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

}  // namespace

// The controls are bound by id to the template's child windows. Reset comes last because it writes
// into the fields and disables the lists, so all of them have to exist by then.
BendingSetupDialog::BendingSetupDialog(win::CWnd* frame, std::uint32_t resourceId, AppSettings* settings)
    : DialogWindow(frame, resourceId), frame_(frame), settings_(settings) {
    save_ = std::make_unique<PushButton>(this, win::IDOK);
    cancel_ = std::make_unique<PushButton>(this, win::IDCANCEL);
    reset_ = std::make_unique<PushButton>(this, kReset);
    browse_ = std::make_unique<PushButton>(this, kBrowse);
    considerBox_ = std::make_unique<CheckBox>(this, kConsider);
    naField_ = new ValueEdit(this, kNeutralAxis, kPositiveDecimal, kFieldLength);
    materialEdit_ = std::make_unique<SingleLineEdit>(this, kMaterial);
    punchEdit_ = std::make_unique<SingleLineEdit>(this, kPunch);
    dieEdit_ = std::make_unique<SingleLineEdit>(this, kDie);
    vWidthField_ = new ValueEdit(this, kVWidth, kPositiveDecimal, kFieldLength);
    vAngleField_ = new ValueEdit(this, kVAngle, kPositiveDecimal, kFieldLength);
    for (int i = 0; i < kLists; ++i) lists_[static_cast<std::size_t>(i)] = std::make_unique<ListBox>(this, kFirstList + i);
    // Columns in the fixed system font; the thickness and radius columns
    // scroll sideways over long merged texts.
    for (int i = 0; i < kLists; ++i) {
        // A list without a window is skipped, since the messages below need a handle.
        win::HWND h = lists_[static_cast<std::size_t>(i)]->Handle();
        if (!h) continue;
        win::SendMessage(h, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(win::GetStockObject(win::SYSTEM_FIXED_FONT)), 0);
        if (i == 3 || i == 4) win::SendMessage(h, kSetHorizontalExtent, 1000, 0);
    }
    Reset();
}

// The three ValueEdit fields are owned through raw pointers and go here, while the dialog they
// belong to still exists. The other controls are released by their unique_ptr members after this
// body.
BendingSetupDialog::~BendingSetupDialog() {
    delete naField_;
    delete vWidthField_;
    delete vAngleField_;
}

std::string BendingSetupDialog::FormatValue(double value, int decimals) {
    std::string s = plat::FormatC("%.*lf", decimals, value);
    // Without a point the zeros belong to the number: with 0 decimals 10 prints as "10", and
    // trimming it would leave "1".
    if (s.find('.') == std::string::npos) return s;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string BendingSetupDialog::BendingFolder() {
    return FolderSetting("QXZ_DEFAULT_BENDING_PATH", "C:\\KORVEN3D\\BENDING\\");
}

// Switches the five fields that make up the criteria. The neutral axis field is not among them, so
// it can be edited whether or not bend tables are considered.
void BendingSetupDialog::EnableCriteria(bool on) {
    for (Edit* e : {static_cast<Edit*>(materialEdit_.get()), static_cast<Edit*>(punchEdit_.get()),
                    static_cast<Edit*>(dieEdit_.get()), static_cast<Edit*>(vWidthField_),
                    static_cast<Edit*>(vAngleField_)})
        on ? e->Enable() : e->Disable();
}

// Puts the stored settings back into the controls and discards what was typed. It does not empty
// the lists, so the Reset button calls ClearLists first. Only the V width is a length and is
// multiplied by the units factor: 0.5 inch is shown as 12.7 with a factor of 25.4. The neutral
// axis factor has no unit and the angle is kept in degrees.
void BendingSetupDialog::Reset() {
    const double units = settings_->UnitsFactor();
    setup_detail::ShowSelected(*naField_, setup_detail::FormatLength(settings_->NeutralAxisFactor()));
    considerBox_->SetCheck(settings_->ConsiderBendTables() ? 1 : 0);
    materialEdit_->LimitText(kTextLimit);
    punchEdit_->LimitText(kTextLimit);
    dieEdit_->LimitText(kTextLimit);
    setup_detail::ShowSelected(*materialEdit_, settings_->MaterialName());
    setup_detail::ShowSelected(*punchEdit_, settings_->PunchId());
    setup_detail::ShowSelected(*dieEdit_, settings_->DieId());
    setup_detail::ShowSelected(*vWidthField_, setup_detail::FormatLength(settings_->VOpeningWidth() * units));
    setup_detail::ShowSelected(*vAngleField_, setup_detail::FormatLength(settings_->VOpeningAngle()));
    const bool consider = considerBox_->IsChecked() != 0;
    EnableCriteria(consider);
    consider ? browse_->Enable() : browse_->Disable();
    // The lists start disabled even when bend tables are considered; Browse or a click on the
    // check box enables them.
    for (auto& list : lists_) {
        list->SetSelection(-1);
        list->Disable();
    }
    rowPicked_ = false;
}

void BendingSetupDialog::ClearLists() {
    for (auto& list : lists_) {
        // Hidden while it is emptied, so that the list is not redrawn for each deleted string.
        list->Hide();
        while (list->Count() > 0) list->DeleteString(0);
        list->Show();
    }
    rows_.clear();
}

// Keeps the seven lists and rows_ in step: index n is the same row in all of them. This relies on
// AddString appending, so the templates of the lists must not get LBS_SORT. Changes go through
// AddRow, DeleteRow and ClearLists for the same reason.
void BendingSetupDialog::AddRow(const Row& row) {
    for (int i = 0; i < kLists; ++i) lists_[static_cast<std::size_t>(i)]->AddString(row[static_cast<std::size_t>(i)].c_str());
    rows_.push_back(row);
}

void BendingSetupDialog::DeleteRow(std::size_t index) {
    for (auto& list : lists_) list->DeleteString(static_cast<std::int32_t>(index));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

// An index of -1 takes the selection away in all seven lists.
void BendingSetupDialog::SelectRow(std::int32_t index) {
    for (auto& list : lists_) list->SetSelection(index);
}

// Copies the selected row into the criteria fields without storing anything in the settings. Any
// list could be asked for the selection, since SelectRow gives all of them the same one.
void BendingSetupDialog::TransferRow() {
    const std::int32_t row = lists_[0]->GetSelection();
    // Without a selected row the fields keep their texts.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    // Columns 3 and 4, thickness and inside radius, have no field: they may hold several values
    // joined by commas. The V width in column 5 is already in display units, which is what its
    // field holds.
    const std::pair<Edit*, std::size_t> targets[] = {{materialEdit_.get(), 0}, {punchEdit_.get(), 1},
                                                     {dieEdit_.get(), 2},      {vWidthField_, 5},
                                                     {vAngleField_, 6}};
    for (const auto& [field, column] : targets) {
        field->Enable();
        field->SetText(r[column].c_str());
    }
}

// Walks the records of VIRTUAL.DIR, reads the heading of each named table and adds one row per
// distinct set of criteria. It appends to what the lists already hold, so they have to be empty on
// entry: a second run would find each row again and merge it with itself.
void BendingSetupDialog::FillLists() {
    const double units = settings_->UnitsFactor();
    const std::string folder = BendingFolder();
    const std::filesystem::path mappedFolder = plat::MapPath(folder);
    // The name is appended directly, which needs the separator at the end of the folder.
    VirtualDirFile directory((folder + "VIRTUAL.DIR").c_str());
    // If the directory does not open, the lists simply stay empty.
    if (directory.Open() != 1) return;
    for (;;) {
        std::string name, fileName;
        const int got = directory.ReadRecord(&name, &fileName);
        // 0 ends the directory. A negative result or a record without a file name costs only that
        // record, and the loop goes on to the next.
        if (got == 0) break;
        if (got < 0 || fileName.empty()) continue;
        // A name that would leave the folder is neither opened nor listed.
        const std::filesystem::path tablePath = plat::JoinInside(mappedFolder, fileName);
        if (tablePath.empty()) continue;
        std::FILE* f = std::fopen(tablePath.c_str(), "r");
        if (!f) continue;
        std::array<std::string, 8> h;
        // A bend table has to start with '@'; the title follows it on the same line. The first
        // failure stops the reading, and a file without all eight heading lines gives no row.
        bool complete = std::fgetc(f) == '@';
        const std::size_t sizes[8] = {21, 30, 30, 30, 30, 30, 30, 30};
        for (std::size_t i = 0; complete && i < 8; ++i) complete = ReadLine(f, sizes[i], &h[i]);
        std::fclose(f);
        if (!complete) continue;
        // h: 0 title, 1 punch, 2 radius, 3 die, 4 V width, 5 V angle, 6 material, 7 thickness.
        const double thickness = Number(h[7]);
        // The inside radius is the radius in the file less the thickness. With radius 0.35,
        // thickness 0.1 and a factor of 25.4 the row shows 6.35 and a thickness of 2.54. An empty
        // heading stays empty instead of turning into 0.
        std::string radius = h[2];
        if (!radius.empty()) radius = FormatValue((Number(radius) - thickness) * units, 2);
        std::string width = h[4];
        if (!width.empty()) width = FormatValue(Number(width) * units, 2);
        std::string thick = h[7];
        if (!thick.empty()) thick = FormatValue(thickness * units, 2);
        Row row = {h[6], h[1], h[3], thick, radius, width, h[5]};
        // Two tables match when material, punch, die, V width and V angle have the same texts. The
        // widths are compared after rounding to two decimals in display units. One match at most
        // can exist, because every earlier match was merged as well, hence the break.
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            if (r[0] == row[0] && r[1] == row[1] && r[2] == row[2] && r[5] == row[5] && r[6] == row[6]) {
                // The older values come first: a row with "0.06" and a new table of 0.09 give
                // "0.06, 0.09". Both texts must be taken before DeleteRow, which erases the
                // element r refers to. The merged row is then added at the end of the lists.
                row[3] = r[3] + ", " + row[3];
                row[4] = r[4] + ", " + row[4];
                DeleteRow(i);
                break;
            }
        }
        AddRow(row);
    }
    directory.Close();
    SelectRow(-1);
}

int BendingSetupDialog::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case kConsider: {
        // The handler sets the mark itself, to the opposite of the state it reads. Browse is
        // offered only while the lists are empty, because FillLists appends; once they are filled,
        // switching the box off and on just disables and enables them.
        const bool on = considerBox_->IsChecked() == 0;
        considerBox_->SetCheck(on ? 1 : 0);
        EnableCriteria(on);
        (on && lists_[0]->Count() == 0) ? browse_->Enable() : browse_->Disable();
        for (auto& list : lists_) on ? list->Enable() : list->Disable();
        break;
    }
    case kBrowse:
        for (auto& list : lists_) list->Hide();
        FillLists();
        for (auto& list : lists_) {
            list->Enable();
            list->Show();
        }
        browse_->Disable();
        break;
    case kReset:
        // The lists have to be emptied before Reset, which can enable Browse again.
        ClearLists();
        Reset();
        break;
    case win::IDOK: {
        // The first Save after a row was picked only copies the row into the fields and leaves the
        // dialog open, so that the values can be seen and changed. The next Save stores them.
        if (rowPicked_) {
            TransferRow();
            rowPicked_ = false;
            break;
        }
        // An empty field stores 0; text that is no number keeps the value.
        auto value = [](ValueEdit& field, double current) {
            char text[kFieldLength + 1] = {};
            field.GetText(text, sizeof text);
            if (text[0] == '\0') return 0.0;
            const auto v = setup_detail::ReadReal(field, kFieldLength);
            return v ? *v : current;
        };
        // The fields show display units and the settings hold inches. The value passed as current
        // must therefore be in display units too, and the result is divided again: 12.7 typed with
        // a factor of 25.4 is stored as 0.5.
        const double units = settings_->UnitsFactor();
        // A factor places the neutral axis inside the material: one outside
        // 0..1 would fold the flat pattern away. Nothing is stored then, and
        // the field is ready to be corrected.
        const double factor = value(*naField_, settings_->NeutralAxisFactor());
        // Written as a negated range so that a NaN, which fails both comparisons, is refused as
        // well. Both 0 and 1 are accepted, and so is an empty field, which counts as 0.
        if (!(factor >= 0.0 && factor <= 1.0)) {
            const ResString text(kBadFactor, 260);
            ErrorBox box(text.Text(), this);
            box.Show();
            naField_->SetFocus();
            naField_->SetSelection(TextRange(0, -1));
            break;
        }
        settings_->SetNeutralAxisFactor(factor);
        settings_->SetConsiderBendTables(considerBox_->IsChecked());
        settings_->SetVOpeningWidth(value(*vWidthField_, settings_->VOpeningWidth() * units) / units);
        settings_->SetVOpeningAngle(value(*vAngleField_, settings_->VOpeningAngle()));
        // One buffer serves the three texts in turn. That works because each setter copies its
        // text before the next call overwrites the buffer.
        char text[kTextLimit + 1];
        auto stored = [&](SingleLineEdit& edit) {
            text[0] = '\0';
            edit.GetText(text, kTextLimit);  // the first 254 characters
            return text;
        };
        settings_->SetMaterialName(stored(*materialEdit_));
        settings_->SetPunchId(stored(*punchEdit_));
        settings_->SetDieId(stored(*dieEdit_));
        setup_detail::SaveSettings(*settings_, frame_);
        Close(1);
        break;
    }
    case win::IDCANCEL: Close(0); break;
    default: break;
    }
    return 1;
}

// The pointers are null until the constructor has made the fields, so a change notified before
// that is ignored.
int BendingSetupDialog::TextChanged(ControlEvent e) {
    switch (e.Id()) {
    case kNeutralAxis:
        if (naField_) naField_->ValidateChange();
        break;
    case kVWidth:
        if (vWidthField_) vWidthField_->ValidateChange();
        break;
    case kVAngle:
        if (vAngleField_) vAngleField_->ValidateChange();
        break;
    default: break;
    }
    return 1;
}

int BendingSetupDialog::SelectionChanged(ControlEvent e) {
    if (e.Id() < kFirstList || e.Id() > kLastList) return 1;
    // The list that was clicked gives its selection to the other six, so the whole row is marked.
    // rowPicked_ then makes the next Save transfer that row.
    SelectRow(lists_[static_cast<std::size_t>(e.Id() - kFirstList)]->GetSelection());
    rowPicked_ = true;
    return 1;
}

// Transfers the row at once, without waiting for Save.
int BendingSetupDialog::DoubleClicked(ControlEvent e) {
    if (e.Id() < kFirstList || e.Id() > kLastList) return 1;
    SelectRow(lists_[static_cast<std::size_t>(e.Id() - kFirstList)]->GetSelection());
    TransferRow();
    return 1;
}
