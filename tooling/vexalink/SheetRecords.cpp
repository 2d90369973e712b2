// The setting plan, the sheet and the sheet's punch tool uses, repeated
// part grids and single parts. The texts of the plan and the sheet are the
// caller's pointers, stored as given. Without the record an accessor works
// on, setters do nothing and getters give 0 or a null text.
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "tooling/vexalink/VexaAPI40Imp.h"
#include "tooling/vexalink/detail/Holder.h"

namespace vexa {

namespace {

// Builds up the job data in one shared holder: a setting plan, a sheet, and one current record for
// each of three kinds that the sheet lists. The cycle for a listed record is create, fill through
// setters, then attach, which appends it to the sheet's list. A flag beside each current record
// says whether it is still loose, that is, owned by the holder and not by a list. A sheet must
// exist before anything can be attached, and ReleaseSheetInfoList has to run before the sheet is
// replaced, since the lists hold only pointers.
detail::Global_Object& G() { return detail::Holder(); }
SettingPlanData* Plan() { return G().settingPlan; }
SheetInfo* Sheet() { return G().sheet; }
SPmPncInfo5* Punch() { return G().currentPunchInfo; }
RepeatPartInfo* Repeat() { return G().currentRepeatPart; }
CmpPartInfo* Cmp() { return G().currentCmpPart; }

// A null text comes out as an empty string, so a caller cannot tell an unset text from an empty
// one. A null output is ignored.
void CopyReferred(const char* text, char* out) {
    if (!out) return;
    if (!text) {
        *out = '\0';
        return;
    }
    // Copies up to the terminator with no limit, so the caller's buffer must have room for the
    // whole text.
    std::strcpy(out, text);
}

// Makes a new record current; the one it replaces is freed when no list
// holds it.
template <class R>
void Renew(R*& current, bool& loose) {
    // Deleting an attached record here would leave a dangling pointer in the sheet's list, so in
    // that case the pointer is only overwritten and the list keeps the record.
    if (loose) delete current;
    current = new R();
    loose = true;
}

// Hands the current record to a list of the sheet. It also stays current, so later setters still
// change the attached record until a new one is created. Attaching it twice puts the same pointer
// in the list twice, which FreeList allows for.
template <class R>
bool Attach(VexaList<R*> SheetInfo::*list, R* current, bool& loose) {
    // On refusal the flag is left alone: a loose record remains current and can be attached once a
    // sheet exists.
    if (!Sheet() || !current) return false;
    (Sheet()->*list).Append(current);
    // From here on the list owns the record, and Renew must no longer free it.
    loose = false;
    return true;
}

// Frees each record of a list once and empties it; a current record that
// was attached is forgotten with it.
template <class R>
void FreeList(VexaList<R*>& list, R*& current, bool loose) {
    // Remembers the pointers already freed, because a record attached twice appears twice and
    // would otherwise be deleted twice.
    std::unordered_set<R*> seen;
    list.ForEach([&](R* record) {
        if (!record || !seen.insert(record).second) return;
        // Once this is null the setters do nothing instead of writing into freed memory. The flag
        // is already false for an attached record, so the next Renew does not try to delete it.
        if (record == current && !loose) current = nullptr;
        delete record;
    });
    // Until this runs the nodes still point at freed records, so nothing may read the list between
    // the loop and here.
    list.Clear();
}

}  // namespace

// ------------------------------------------------------------- setting plan

bool VexaAPI40Imp::ZqVexaCreateSettingPlanData() {
    // The texts are not freed with the plan, since it holds only pointers to them.
    delete G().settingPlan;
    G().settingPlan = new SettingPlanData();
    return true;
}
void VexaAPI40Imp::SetSettingPlan_MachineType(int type) {
    if (Plan()) Plan()->machineType = type;
}
void VexaAPI40Imp::SetSettingPlan_MachineCode(int code) {
    if (Plan()) Plan()->machineCode = code;
}
void VexaAPI40Imp::SetSettingPlan_Thickness(float thickness) {
    if (Plan()) Plan()->thickness = thickness;
}
void VexaAPI40Imp::SetSettingPlan_MachineName(const char* name) {
    // The pointer must stay valid for as long as the plan may be read. A null is accepted and
    // makes the getter return an empty string.
    if (Plan()) Plan()->machineName = name;
}
void VexaAPI40Imp::SetSettingPlan_MaterialName(const char* name) {
    if (Plan()) Plan()->materialName = name;
}
void VexaAPI40Imp::SetSettingPlan_LasMatName(const char* name) {
    if (Plan()) Plan()->laserMaterialName = name;
}
int VexaAPI40Imp::GetSettingPlan_MachineType() { return Plan() ? Plan()->machineType : 0; }
int VexaAPI40Imp::GetSettingPlan_MachineCode() { return Plan() ? Plan()->machineCode : 0; }
float VexaAPI40Imp::GetSettingPlan_Thickness() { return Plan() ? static_cast<float>(Plan()->thickness) : 0.0f; }
void VexaAPI40Imp::GetSettingPlan_MachineName(char* name) {
    CopyReferred(Plan() ? Plan()->machineName : nullptr, name);
}
void VexaAPI40Imp::GetSettingPlan_MaterialName(char* name) {
    CopyReferred(Plan() ? Plan()->materialName : nullptr, name);
}
void VexaAPI40Imp::GetSettingPlan_LasMatName(char* name) {
    CopyReferred(Plan() ? Plan()->laserMaterialName : nullptr, name);
}

// ---------------------------------------------------------------------- sheet

// The old sheet's list nodes go with it; the records they point to belong
// to ReleaseSheetInfoList.
bool VexaAPI40Imp::ZqVexaCreateSheetInfo() {
    delete G().sheet;
    // The current records and their flags are not touched, so a record created before the sheet
    // can still be attached to the new one.
    G().sheet = new SheetInfo();
    return true;
}

namespace {
// Takes the field as a pointer to member, so one function serves all the sheet's texts. A null
// text is stored too and clears the field.
void SetText(const char* SheetInfo::*field, const char* text) {
    if (Sheet()) Sheet()->*field = text;
}
// Returns the stored pointer itself, not a copy. Null means either that there is no sheet or that
// the text was not set.
const char* GetText(const char* SheetInfo::*field) { return Sheet() ? Sheet()->*field : nullptr; }
}  // namespace

void VexaAPI40Imp::SetSheetInfo_MachineType(int type) {
    if (Sheet()) Sheet()->machineType = type;
}
void VexaAPI40Imp::SetSheetInfo_TempFolder(const char* folder) { SetText(&SheetInfo::tempFolder, folder); }
void VexaAPI40Imp::SetSheetInfo_SheetName(const char* name) { SetText(&SheetInfo::sheetName, name); }
void VexaAPI40Imp::SetSheetInfo_SheetComment(const char* comment) { SetText(&SheetInfo::sheetComment, comment); }
void VexaAPI40Imp::SetSheetInfo_FolderName(const char* name) { SetText(&SheetInfo::folderName, name); }
void VexaAPI40Imp::SetSheetInfo_MachineName(const char* name) { SetText(&SheetInfo::machineName, name); }
void VexaAPI40Imp::SetSheetInfo_MaterialName(const char* name) { SetText(&SheetInfo::materialName, name); }
void VexaAPI40Imp::SetSheetInfo_MatThinkness(double thickness) {
    if (Sheet()) Sheet()->materialThickness = thickness;
}
void VexaAPI40Imp::SetSheetInfo_SheetSize(double x, double y) {
    if (!Sheet()) return;
    Sheet()->sheetSizeX = x;
    Sheet()->sheetSizeY = y;
}
// Stored truncated toward zero; a time beyond the int range (or not a
// number) is clamped rather than converted with undefined behaviour.
void VexaAPI40Imp::SetSheetInfo_ProcessTime(double time) {
    if (!Sheet()) return;
    // For example 3.9 becomes 3, -3.9 becomes -3 and 1e12 ends as 2147483647.
    double t = std::trunc(time);
    // The test is written negated because comparisons with a NaN are false: this way a NaN enters
    // the branch and becomes 0, while a plain "less than" would let it through to the cast. Both
    // int limits are exact as doubles.
    if (!(t >= -2147483648.0)) t = std::isnan(t) ? 0.0 : -2147483648.0;
    if (t > 2147483647.0) t = 2147483647.0;
    Sheet()->processTime = static_cast<std::int32_t>(t);
}
void VexaAPI40Imp::SetSheetInfo_LasMatName(const char* name) { SetText(&SheetInfo::laserMaterialName, name); }
void VexaAPI40Imp::SetSheetInfo_ToolLayoutName(const char* name) { SetText(&SheetInfo::toolLayoutName, name); }
void VexaAPI40Imp::SetSheetInfo_ClampCount(int count) {
    // The count is stored unchecked and does not limit the locations, which are checked against
    // kClampSlots alone.
    if (Sheet()) Sheet()->clampCount = count;
}
void VexaAPI40Imp::SetSheetInfo_ClampLocation(int index, double location) {
    if (Sheet() && index >= 0 && index < SheetInfo::kClampSlots) Sheet()->clampLocations[index] = location;
}
// Zeroes the blocks numbered 1, 2, 3, 4 and 6. The attached punch records in punchInfos are left
// out and stay as they are. Each sizeof takes the whole member, so the blocks have to remain
// arrays for this to clear them fully.
void VexaAPI40Imp::SetSheetInfo_InitSPmPncInfo12346() {
    SheetInfo* s = Sheet();
    if (!s) return;
    std::memset(s->punchBlock1, 0, sizeof s->punchBlock1);
    std::memset(s->punchBlock2, 0, sizeof s->punchBlock2);
    std::memset(s->punchBlock3, 0, sizeof s->punchBlock3);
    s->punchBlock4 = 0;
    std::memset(s->punchBlock6, 0, sizeof s->punchBlock6);
}

const char* VexaAPI40Imp::GetVexSheetComment() { return GetText(&SheetInfo::sheetComment); }
const char* VexaAPI40Imp::GetVexFolderName() { return GetText(&SheetInfo::folderName); }
const char* VexaAPI40Imp::GetVexMaterialName() { return GetText(&SheetInfo::materialName); }
const char* VexaAPI40Imp::GetVexMachineName() { return GetText(&SheetInfo::machineName); }
const char* VexaAPI40Imp::GetVexLasMaterialName() { return GetText(&SheetInfo::laserMaterialName); }
const char* VexaAPI40Imp::GetVexTurretName() { return GetText(&SheetInfo::toolLayoutName); }
double VexaAPI40Imp::GetVexMaterialThickness() { return Sheet() ? Sheet()->materialThickness : 0.0; }
// The time was stored as a whole number, so 12.7 set earlier reads back as 12.0.
double VexaAPI40Imp::GetVexProcessTime() { return Sheet() ? Sheet()->processTime : 0.0; }

// ------------------------------------------------------------ punch tool uses

bool VexaAPI40Imp::CreateSheetInfo_SPmPncInfo5() {
    // A record that was created but not attached is freed here and its values are lost, so attach
    // has to come before the next create.
    Renew(G().currentPunchInfo, G().loosePunchInfo);
    return true;
}

namespace {
using P = SPmPncInfo5;
// This helper and the three after it differ only in the width they write. The offset does not
// carry a type, so a setter must pick the helper that fits its field, or it would write into the
// neighbouring bytes or leave some unset.
void PI(std::size_t off, int v) {
    if (Punch()) Punch()->SetI32(off, v);
}
void PD(std::size_t off, double v) {
    if (Punch()) Punch()->SetF64(off, v);
}
void PC(std::size_t off, char v) {
    if (Punch()) Punch()->SetChar(off, v);
}
void PS(std::size_t off, short v) {
    if (Punch()) Punch()->SetI16(off, v);
}
}  // namespace

void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_AtcHolder(int holder) { PI(P::kAtcHolder, holder); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_FlgAtcZone(char flag) { PC(P::kFlgAtcZone, flag); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_StationID(int id) { PI(P::kStationID, id); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_StationRange(int range) { PI(P::kStationRange, range); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_ToolShape(int shape) { PI(P::kToolShape, shape); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_ToolDimension(double a, double b, double c) {
    // Three doubles in a row, at 0, 8 and 16 bytes from the field's start.
    PD(P::kToolDimension, a);
    PD(P::kToolDimension + 8, b);
    PD(P::kToolDimension + 16, c);
}
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_Angle(double angle) { PD(P::kAngle, angle); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_ShapeSubCode(int code) { PI(P::kShapeSubCode, code); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_AirBlowFlg(int flag) { PI(P::kAirBlowFlg, flag); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_MCode(int first, int second) {
    // Two 4-byte integers side by side; the second follows directly.
    PI(P::kMCode, first);
    PI(P::kMCode + 4, second);
}
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_FlgUses(char flag) { PC(P::kFlgUses, flag); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_angTool(double angle) { PD(P::kAngTool, angle); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_AiFlag(int flag) { PI(P::kAiFlag, flag); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_EcTool(int tool) { PI(P::kEcTool, tool); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_AxisSpeed(int speed) { PI(P::kAxisSpeed, speed); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_ToolType(int type) { PI(P::kToolType, type); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_VexToolName(const char* name) {
    // Unlike the sheet's texts, the name goes into a field of fixed size inside the record. A null
    // name leaves the earlier one in place.
    if (Punch() && name) Punch()->SetText(P::kVexToolName, P::kVexToolNameSize, name);
}
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_UpDownMcode(int code) { PI(P::kUpDownMcode, code); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_MnfPattern(int pattern) { PI(P::kMnfPattern, pattern); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_LengthStroke(double length) { PD(P::kLengthStroke, length); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_FlagStay(short flag) { PS(P::kFlagStay, flag); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_StorageNo(int number) { PI(P::kStorageNo, number); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_FlagStation(short flag) { PS(P::kFlagStation, flag); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_StationNo(int number) { PI(P::kStationNo, number); }
void VexaAPI40Imp::SetSheetInfo_SPmPncInfo5_DieClearance(double clearance) { PD(P::kDieClearance, clearance); }
bool VexaAPI40Imp::AttachSPmPncInfo5() {
    // Returns false without a sheet or without a created record. Setters called after this still
    // reach the attached record.
    return Attach(&SheetInfo::punchInfos, G().currentPunchInfo, G().loosePunchInfo);
}

// ------------------------------------------------------------------ the parts

bool VexaAPI40Imp::CreateRepeatPartInfo() {
    Renew(G().currentRepeatPart, G().looseRepeatPart);
    return true;
}

namespace {
using R = RepeatPartInfo;
// Writes to the current grid record whether or not it is attached yet, and does nothing when none
// has been created.
void RD(std::size_t off, double v) {
    if (Repeat()) Repeat()->SetF64(off, v);
}
}  // namespace

void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_PartName(const char* name) {
    if (Repeat() && name) Repeat()->SetText(R::kPartName, R::kPartNameSize, name);
}
void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_LeftBottomX(double x) { RD(R::kLeftBottomX, x); }
void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_LeftBottomY(double y) { RD(R::kLeftBottomY, y); }
void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_RightTopX(double x) { RD(R::kRightTopX, x); }
void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_RightTopY(double y) { RD(R::kRightTopY, y); }
void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_NumXY(int x, int y) {
    if (!Repeat()) return;
    // The two counts are integers, while the corners, pitch and base go through RD as doubles.
    Repeat()->SetI32(R::kNumX, x);
    Repeat()->SetI32(R::kNumY, y);
}
void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_PitchXY(double x, double y) {
    RD(R::kPitchX, x);
    RD(R::kPitchY, y);
}
void VexaAPI40Imp::SetSheetInfo_RepeatPartInfo_BaseXY(double x, double y) {
    RD(R::kBaseX, x);
    RD(R::kBaseY, y);
}
bool VexaAPI40Imp::AttachRepeatPartInfo() {
    // The flag passed must be the one that belongs to this kind of record. With another kind's
    // flag, ownership would be recorded wrongly for both.
    return Attach(&SheetInfo::repeatParts, G().currentRepeatPart, G().looseRepeatPart);
}

bool VexaAPI40Imp::CreateCmpPartInfo() {
    Renew(G().currentCmpPart, G().looseCmpPart);
    return true;
}
void VexaAPI40Imp::SetSheetInfo_CmpPartInfo_PartName(const char* name) {
    // Cut to no special length here; the field's size is passed on and SetText deals with it.
    if (Cmp() && name) Cmp()->SetText(CmpPartInfo::kPartName, CmpPartInfo::kPartNameSize, name);
}
void VexaAPI40Imp::SetSheetInfo_CmpPartInfo_Size(double x, double y) {
    if (!Cmp()) return;
    Cmp()->SetF64(CmpPartInfo::kSizeX, x);
    Cmp()->SetF64(CmpPartInfo::kSizeY, y);
}
void VexaAPI40Imp::SetSheetInfo_CmpPartInfo_numParts(int count) {
    if (Cmp()) Cmp()->SetI32(CmpPartInfo::kNumParts, count);
}
bool VexaAPI40Imp::AttachCmpPartInfo() { return Attach(&SheetInfo::cmpParts, G().currentCmpPart, G().looseCmpPart); }

// Frees the attached records of all three kinds but keeps the sheet, whose other fields stay and
// whose lists can be filled again. A current record that is still loose survives and can be
// attached afterwards. Without a sheet there are no lists to free and nothing happens.
void VexaAPI40Imp::ReleaseSheetInfoList() {
    SheetInfo* s = Sheet();
    if (!s) return;
    detail::Global_Object& g = G();
    FreeList(s->punchInfos, g.currentPunchInfo, g.loosePunchInfo);
    FreeList(s->repeatParts, g.currentRepeatPart, g.looseRepeatPart);
    FreeList(s->cmpParts, g.currentCmpPart, g.looseCmpPart);
}

}  // namespace vexa
