// Tool inventories, turrets and stations: the lists of the holder, their
// reading positions and the accessors of the current tool and station.
// Without a current record setters do nothing and getters give 0 (or an
// empty text); Reset and Next on a list that does not exist give false.
#include <unordered_set>

#include "tooling/vexalink/VexaAPI40Imp.h"
#include "tooling/vexalink/detail/Holder.h"

namespace vexa {

namespace {

using T = VexaToolInfo;
// The holder is one static object, so the records, lists and positions used below are shared by
// all VexaAPI40Imp objects; the methods here keep nothing in the object they are called on.
detail::Global_Object& G() { return detail::Holder(); }

// --- one tool record, the current one or a station's ---

bool InSlot(int index) { return index >= 0 && index < static_cast<int>(T::kSlots); }

// These helpers take care of the null record, so the accessors can pass Tool() or StationTool()
// straight through. off is a byte offset into the record.
void SetI(T* t, std::size_t off, int v) {
    if (t) t->SetI32(off, v);
}
void SetF(T* t, std::size_t off, float v) {
    if (t) t->SetF32(off, v);
}
// A null text leaves the field as it was, just as a missing record does.
void SetText(T* t, std::size_t off, std::size_t size, const char* text) {
    if (t && text) t->SetText(off, size, text);
}
int GetI(const T* t, std::size_t off) { return t ? t->I32(off) : 0; }
float GetF(const T* t, std::size_t off) { return t ? t->F32(off) : 0.0f; }
// Without a record the terminator is still written, so the caller's buffer does not keep an older
// text.
void GetText(const T* t, std::size_t off, std::size_t size, char* out) {
    if (!out) return;
    if (t) t->CopyText(off, size, out);
    else *out = '\0';
}
// The three values are consecutive 4-byte floats starting at kToolDimension, hence the steps of 4
// and 8.
void SetDimension(T* t, float a, float b, float c) {
    SetF(t, T::kToolDimension, a);
    SetF(t, T::kToolDimension + 4, b);
    SetF(t, T::kToolDimension + 8, c);
}
// All three references are written even without a record, since GetF then gives 0, so the caller
// may pass uninitialized variables.
void GetDimension(const T* t, float& a, float& b, float& c) {
    a = GetF(t, T::kToolDimension);
    b = GetF(t, T::kToolDimension + 4);
    c = GetF(t, T::kToolDimension + 8);
}
// Slot i lies 4 * i bytes after off, so index 2 writes at off + 8. The range is checked before the
// cast to size_t, because a negative index would become a huge offset outside the record; an index
// out of range changes nothing.
void SetSlot(T* t, std::size_t off, int index, float v) {
    if (InSlot(index)) SetF(t, off + 4 * static_cast<std::size_t>(index), v);
}
// An index out of range gives 0, the same result as a missing record or a stored 0.
float GetSlot(const T* t, std::size_t off, int index) {
    return InSlot(index) ? GetF(t, off + 4 * static_cast<std::size_t>(index)) : 0.0f;
}

// Read from the holder at each call, so the accessors follow the latest Create, Reset or Next and
// do not keep hold of a record that has been replaced.
T* Tool() { return G().currentToolInfo; }
VexaStation* Station() { return G().currentStation; }
// This tool is a member inside the station, not a record of its own, so the pointer is good only
// as long as the station lives.
T* StationTool() { return Station() ? &Station()->tool : nullptr; }

// --- current records and positions ---

// Makes a record current; a previous current record no list holds is freed
// (nothing else could reach it again).
void MakeCurrentTool(T* record, bool loose) {
    detail::Global_Object& g = G();
    // Loose means that only the current pointer knows the record. Creating A and then B without
    // attaching A deletes A here; had A been attached, the flag would be false and A would stay
    // with its list. The comparison keeps a record from being freed when it is made current again.
    if (g.looseToolInfo && g.currentToolInfo != record) delete g.currentToolInfo;
    g.currentToolInfo = record;
    g.looseToolInfo = loose;
}
void MakeCurrentStation(VexaStation* record, bool loose) {
    detail::Global_Object& g = G();
    // The ownership rule is the same as for tools: a loose station is freed when another takes its
    // place, together with the tool embedded in it, and an attached one is left alone.
    if (g.looseStation && g.currentStation != record) delete g.currentStation;
    g.currentStation = record;
    g.looseStation = loose;
}

// Puts the position on the first node and hands out its value. The position is cleared before the
// checks, so after a failed Reset a following Next also gives false instead of walking on from an
// older place. On failure out is not written.
template <class V>
bool Reset(VexaList<V>* list, detail::ListPosition<V>& pos, V& out) {
    pos = {};
    if (!list || !list->First()) return false;
    pos = {list, list->First()};
    out = pos.node->value;
    return true;
}
// Moves on from the node last handed out, so a successful Reset has to come first. At the end the
// position stays on the last node and out is untouched: with two records, Reset and one Next
// succeed, and the second Next gives false.
template <class V>
bool Next(detail::ListPosition<V>& pos, V& out) {
    if (!pos.list || !pos.node) return false;
    VexaListNode<V>* next = pos.list->After(pos.node);
    if (!next) return false;
    pos.node = next;
    out = next->value;
    return true;
}

// Frees every record of the lists once (a record attached to both lists,
// or twice to one, is freed once) and empties them.
template <class V, class OnFree>
void FreeRecords(std::initializer_list<VexaList<V*>*> lists, OnFree onFree) {
    std::unordered_set<V*> seen;
    for (VexaList<V*>* list : lists) {
        if (!list) continue;
        list->ForEach([&](V* record) {
            // insert reports true only for a pointer not met before, which limits the delete to
            // once per record; null entries are skipped.
            if (record && seen.insert(record).second) {
                // The callback runs before the delete, so it still sees a live record and can drop
                // other pointers to it.
                onFree(record);
                delete record;
            }
        });
        // The nodes still hold the pointers just freed, so the list has to be emptied before it is
        // read again. The list object itself stays and can take new records.
        list->Clear();
    }
}

}  // namespace

// ---------------------------------------------------------------- inventories

bool VexaAPI40Imp::ZqVexaCreateZqToolInv() {
    detail::Global_Object& g = G();
    // Only the list is replaced. The current tool and its loose flag stay as they are, so a loose
    // record created earlier can still be attached to the new list.
    delete g.zqToolInv;
    g.zqToolInv = new VexaToolList();
    // The position points to the old list and one of its nodes, both gone now; once cleared,
    // NextZqToolInfo gives false until a reset succeeds.
    g.zqToolPos = {};
    return true;
}

// The inventory and layout calls hand the address of this list pointer to a module, so the list
// created here can be filled or replaced there.
bool VexaAPI40Imp::ZqVexaCreateResToolInv() {
    detail::Global_Object& g = G();
    delete g.resToolInv;
    g.resToolInv = new VexaToolList();
    g.resToolPos = {};
    return true;
}

// Starts a loose record that the SetToolInfo_ methods then fill. The order is create, set, attach;
// creating again before attaching discards the unattached record.
bool VexaAPI40Imp::ZqVexaCreateToolInfo() {
    MakeCurrentTool(new VexaToolInfo(), true);
    return true;
}

bool VexaAPI40Imp::AttachToolInfoToZqInv() {
    detail::Global_Object& g = G();
    if (!g.zqToolInv || !g.currentToolInfo) return false;
    // The list stores the pointer, not a copy. The record also stays current, so setters called
    // after attaching still change what the list holds.
    g.zqToolInv->Append(g.currentToolInfo);
    // With the flag left true, the next MakeCurrentTool would delete the record while the list
    // still points to it.
    g.looseToolInfo = false;
    return true;
}

void VexaAPI40Imp::ReleaseToolInv() {
    detail::Global_Object& g = G();
    FreeRecords<VexaToolInfo>({g.resToolInv, g.zqToolInv}, [&](VexaToolInfo* record) {
        // Clears the current pointer if its record is about to be freed. If A is attached and B is
        // then created, A is freed here, while B is in no list and stays current, ready to be
        // attached.
        if (record == g.currentToolInfo && !g.looseToolInfo) g.currentToolInfo = nullptr;
    });
    // The nodes these positions refer to do not outlive the emptied lists, so both walks must
    // start again with a reset.
    g.resToolPos = {};
    g.zqToolPos = {};
}

// The current tool changes only on success; with an empty or missing list the previous one stays.
// On success a loose record that was not attached is freed as the first list record takes over.
bool VexaAPI40Imp::ResetZqToolItrator() {
    VexaToolInfo* r = nullptr;
    if (!Reset(G().zqToolInv, G().zqToolPos, r)) return false;
    MakeCurrentTool(r, false);
    return true;
}
bool VexaAPI40Imp::ResetResToolItrator() {
    VexaToolInfo* r = nullptr;
    if (!Reset(G().resToolInv, G().resToolPos, r)) return false;
    MakeCurrentTool(r, false);
    return true;
}
// Passing false marks the record as held by a list, so the next step does not free the record it
// leaves behind.
bool VexaAPI40Imp::NextZqToolInfo() {
    VexaToolInfo* r = nullptr;
    if (!Next(G().zqToolPos, r)) return false;
    MakeCurrentTool(r, false);
    return true;
}
// The two inventories have separate positions but share one current tool, so walking them in turn
// switches the record the getters read.
bool VexaAPI40Imp::NextResToolInfo() {
    VexaToolInfo* r = nullptr;
    if (!Next(G().resToolPos, r)) return false;
    MakeCurrentTool(r, false);
    return true;
}

// The SetToolInfo_ and GetToolInfo_ methods only pair the current tool with a field's offset; null
// and range checks are left to the helpers above.
void VexaAPI40Imp::SetToolInfo_ToolID(int id) { SetI(Tool(), T::kToolID, id); }
void VexaAPI40Imp::SetToolInfo_OldToolID(int id) { SetI(Tool(), T::kOldToolID, id); }
void VexaAPI40Imp::SetToolInfo_ToolName(const char* name) { SetText(Tool(), T::kToolName, T::kToolNameSize, name); }
void VexaAPI40Imp::SetToolInfo_ToolComment(const char* comment) {
    SetText(Tool(), T::kComment, T::kCommentSize, comment);
}
void VexaAPI40Imp::SetToolInfo_ToolSize(float size) { SetF(Tool(), T::kToolSize, size); }
void VexaAPI40Imp::SetToolInfo_ToolType(int type) { SetI(Tool(), T::kToolType, type); }
void VexaAPI40Imp::SetToolInfo_ToolDimension(float a, float b, float c) { SetDimension(Tool(), a, b, c); }
void VexaAPI40Imp::SetToolInfo_ShapeID(int id) { SetI(Tool(), T::kShapeID, id); }
void VexaAPI40Imp::SetToolInfo_SPTFilePath(const char* path) {
    SetText(Tool(), T::kSptFilePath, T::kSptFilePathSize, path);
}
// The count is stored as given. Setting an angle does not change it, so the caller keeps it in
// step with the slots it fills.
void VexaAPI40Imp::SetToolInfo_ToolAngleCount(int count) { SetI(Tool(), T::kAngleCount, count); }
void VexaAPI40Imp::SetToolInfo_ToolAngle(int index, float angle) { SetSlot(Tool(), T::kAngles, index, angle); }
void VexaAPI40Imp::SetToolInfo_ToolClearenceCnt(int count) { SetI(Tool(), T::kClearanceCount, count); }
void VexaAPI40Imp::SetToolInfo_ToolClearence(int index, float clearance) {
    SetSlot(Tool(), T::kClearances, index, clearance);
}
int VexaAPI40Imp::GetToolInfo_ToolID() { return GetI(Tool(), T::kToolID); }
int VexaAPI40Imp::GetToolInfo_OldToolID() { return GetI(Tool(), T::kOldToolID); }
void VexaAPI40Imp::GetToolInfo_ToolName(char* name) { GetText(Tool(), T::kToolName, T::kToolNameSize, name); }
void VexaAPI40Imp::GetToolInfo_ToolComment(char* comment) { GetText(Tool(), T::kComment, T::kCommentSize, comment); }
float VexaAPI40Imp::GetToolInfo_ToolSize() { return GetF(Tool(), T::kToolSize); }
int VexaAPI40Imp::GetToolInfo_ToolType() { return GetI(Tool(), T::kToolType); }
void VexaAPI40Imp::GetToolInfo_ToolDimension(float& a, float& b, float& c) { GetDimension(Tool(), a, b, c); }
int VexaAPI40Imp::GetToolInfo_ShapeID() { return GetI(Tool(), T::kShapeID); }
void VexaAPI40Imp::GetToolInfo_SPTFilePath(char* path) {
    GetText(Tool(), T::kSptFilePath, T::kSptFilePathSize, path);
}
int VexaAPI40Imp::GetToolInfo_ToolAngleCount() { return GetI(Tool(), T::kAngleCount); }
// The index is checked against kSlots, not against the stored angle count, so slots beyond that
// count can be read too.
float VexaAPI40Imp::GetToolInfo_ToolAngle(int index) { return GetSlot(Tool(), T::kAngles, index); }
int VexaAPI40Imp::GetToolInfo_ToolClearenceCnt() { return GetI(Tool(), T::kClearanceCount); }
float VexaAPI40Imp::GetToolInfo_ToolClearence(int index) { return GetSlot(Tool(), T::kClearances, index); }

// -------------------------------------------------------------------- turrets

namespace {
// Copies at most kNameSize - 1 characters, cutting a longer name, so the last byte stays 0. The
// field is zeroed first because a shorter name would otherwise leave the tail of the old one: "XY"
// over "ABCD" must not become "XYCD". A null name keeps the old one.
void SetTurretName(VexaTurret* t, const char* name) {
    if (!t || !name) return;
    std::size_t n = std::strlen(name);
    if (n > VexaTurret::kNameSize - 1) n = VexaTurret::kNameSize - 1;
    std::memset(t->name, 0, sizeof t->name);
    std::memcpy(t->name, name, n);
}
void GetTurretName(const VexaTurret* t, char* out) {
    if (!out) return;
    if (!t) {
        *out = '\0';
        return;
    }
    // strnlen stops at the end of the field, so a name that fills it without a terminator is still
    // read within bounds. In that case out needs kNameSize + 1 bytes.
    const std::size_t n = strnlen(t->name, VexaTurret::kNameSize);
    std::memcpy(out, t->name, n);
    out[n] = '\0';
}
}  // namespace

bool VexaAPI40Imp::ZqVexaCreateZqTurret() {
    detail::Global_Object& g = G();
    delete g.zqTurret;
    g.zqTurret = new VexaTurret();
    // The station position points into the list inside the old turret, which went with it.
    g.zqStationPos = {};
    return true;
}
bool VexaAPI40Imp::ZqVexaCreateResTurret() {
    detail::Global_Object& g = G();
    delete g.resTurret;
    g.resTurret = new VexaTurret();
    g.resStationPos = {};
    return true;
}
// The count is a plain field: attaching a station does not raise it, and setting it adds no
// stations.
void VexaAPI40Imp::SetOrgZqStationCount(int count) {
    if (G().zqTurret) G().zqTurret->stationCount = count;
}
void VexaAPI40Imp::SetOrgZqTurretName(const char* name) { SetTurretName(G().zqTurret, name); }
int VexaAPI40Imp::GetOrgZqStationCount() { return G().zqTurret ? G().zqTurret->stationCount : 0; }
void VexaAPI40Imp::GetOrgZqTurretName(char* name) { GetTurretName(G().zqTurret, name); }
void VexaAPI40Imp::SetResStationCount(int count) {
    if (G().resTurret) G().resTurret->stationCount = count;
}
void VexaAPI40Imp::SetResTurretName(const char* name) { SetTurretName(G().resTurret, name); }
int VexaAPI40Imp::GetResStationCount() { return G().resTurret ? G().resTurret->stationCount : 0; }
void VexaAPI40Imp::GetResTurretName(char* name) { GetTurretName(G().resTurret, name); }

// The new station becomes the target of the SetStation_ methods, including those for its embedded
// tool, and stays loose until it is attached to a turret.
bool VexaAPI40Imp::ZqVexaCreateStation() {
    MakeCurrentStation(new VexaStation(), true);
    return true;
}
bool VexaAPI40Imp::AttachStationToOrgZqTurret() {
    detail::Global_Object& g = G();
    if (!g.zqTurret || !g.currentStation) return false;
    g.zqTurret->stations.Append(g.currentStation);
    g.looseStation = false;
    return true;
}
// A station stays current after being attached, so it can be attached to both turrets in turn.
// Both lists then hold the same record, and ReleaseTurret frees it once.
bool VexaAPI40Imp::AttachStationToResTurret() {
    detail::Global_Object& g = G();
    if (!g.resTurret || !g.currentStation) return false;
    g.resTurret->stations.Append(g.currentStation);
    g.looseStation = false;
    return true;
}
void VexaAPI40Imp::ReleaseTurret() {
    detail::Global_Object& g = G();
    // A missing turret gives a null list, which FreeRecords skips. The turrets themselves, with
    // their names and station counts, are kept.
    FreeRecords<VexaStation>({g.resTurret ? &g.resTurret->stations : nullptr,
                              g.zqTurret ? &g.zqTurret->stations : nullptr},
                             [&](VexaStation* record) {
                                 if (record == g.currentStation && !g.looseStation) g.currentStation = nullptr;
                             });
    g.resStationPos = {};
    g.zqStationPos = {};
}
// Without a turret Reset gets a null list, clears the position and gives false, and the current
// station stays as it was.
bool VexaAPI40Imp::ResetZqStationItrator() {
    VexaStation* r = nullptr;
    if (!Reset(G().zqTurret ? &G().zqTurret->stations : nullptr, G().zqStationPos, r)) return false;
    MakeCurrentStation(r, false);
    return true;
}
bool VexaAPI40Imp::ResetResStationItrator() {
    VexaStation* r = nullptr;
    if (!Reset(G().resTurret ? &G().resTurret->stations : nullptr, G().resStationPos, r)) return false;
    MakeCurrentStation(r, false);
    return true;
}
// The position carries its own list pointer, so the turret is not looked up here. This relies on
// the position being cleared whenever the turret is replaced or its stations are released.
bool VexaAPI40Imp::NextZqStationInfo() {
    VexaStation* r = nullptr;
    if (!Next(G().zqStationPos, r)) return false;
    MakeCurrentStation(r, false);
    return true;
}
bool VexaAPI40Imp::NextResStationInfo() {
    VexaStation* r = nullptr;
    if (!Next(G().resStationPos, r)) return false;
    MakeCurrentStation(r, false);
    return true;
}

// The station's entry for a multi-tool: only for a station number the
// host's turret holds, and the number found is what the entry records.
bool VexaAPI40Imp::AttachStationMultiToolStationNo(int stationNo) {
    detail::Global_Object& g = G();
    if (!g.zqTurret || !g.currentStation) return false;
    bool found = false;
    // A match stays true whatever stations follow. With stations 3 and 7 in the turret, 7 is
    // accepted and 5 gives false, so the stations must be attached and numbered before this call.
    // Stations held only by resTurret do not count.
    g.zqTurret->stations.ForEach([&](VexaStation* s) { found = found || (s && s->stationID == stationNo); });
    if (!found) return false;
    g.currentStation->multiToolStations.Append(stationNo);
    return true;
}

namespace {
// Key angle indices run from 0 to 5, a limit separate from the kSlots of the tool records.
bool InKeySlot(int index) { return index >= 0 && index < 6; }
}  // namespace

void VexaAPI40Imp::SetStation_StationID(int id) {
    if (Station()) Station()->stationID = id;
}
void VexaAPI40Imp::SetStation_Size(float size) {
    if (Station()) Station()->size = size;
}
void VexaAPI40Imp::SetStation_Type(int type) {
    if (Station()) Station()->type = type;
}
// Independent of the key angles: SetStation_KeyAngle accepts indices 0 to 5 whatever count is
// stored here.
void VexaAPI40Imp::SetStation_KeyedCount(int count) {
    if (Station()) Station()->keyedCount = count;
}
void VexaAPI40Imp::SetStation_KeyAngle(int index, float angle) {
    if (Station() && InKeySlot(index)) Station()->keyAngles[index] = angle;
}
// This is the station's own field, while SetStation_VKToolToolID writes the ID inside the embedded
// tool. Neither updates the other, so a caller that needs them equal sets both.
void VexaAPI40Imp::SetStation_ToolID(int id) {
    if (Station()) Station()->toolID = id;
}
void VexaAPI40Imp::SetStation_ToolAngle(float angle) {
    if (Station()) Station()->toolAngle = angle;
}
void VexaAPI40Imp::SetStation_StationOT(float a, float b, float c, float d) {
    if (!Station()) return;
    float* ot = Station()->stationOT;
    ot[0] = a;
    ot[1] = b;
    ot[2] = c;
    ot[3] = d;
}
void VexaAPI40Imp::SetStation_MultiToolType(int type) {
    if (Station()) Station()->multiToolType = type;
}
void VexaAPI40Imp::SetStation_MultiToolParentToolNum(int number) {
    if (Station()) Station()->multiToolParentToolNum = number;
}
int VexaAPI40Imp::GetStation_StationID() { return Station() ? Station()->stationID : 0; }
float VexaAPI40Imp::GetStation_Size() { return Station() ? Station()->size : 0.0f; }
int VexaAPI40Imp::GetStation_Type() { return Station() ? Station()->type : 0; }
int VexaAPI40Imp::GetStation_KeyedCount() { return Station() ? Station()->keyedCount : 0; }
// && binds tighter than ?:, so both the station and the index are checked before the array is
// read.
float VexaAPI40Imp::GetStation_KeyAngle(int index) {
    return Station() && InKeySlot(index) ? Station()->keyAngles[index] : 0.0f;
}
int VexaAPI40Imp::GetStation_ToolID() { return Station() ? Station()->toolID : 0; }
float VexaAPI40Imp::GetStation_ToolAngle() { return Station() ? Station()->toolAngle : 0.0f; }
void VexaAPI40Imp::GetStation_StationOT(float& a, float& b, float& c, float& d) {
    // One check up front serves all four outputs, which are written with or without a station.
    const float* ot = Station() ? Station()->stationOT : nullptr;
    a = ot ? ot[0] : 0.0f;
    b = ot ? ot[1] : 0.0f;
    c = ot ? ot[2] : 0.0f;
    d = ot ? ot[3] : 0.0f;
}
int VexaAPI40Imp::GetStation_MultiToolType() { return Station() ? Station()->multiToolType : 0; }
int VexaAPI40Imp::GetStation_MultiToolParentToolNum() { return Station() ? Station()->multiToolParentToolNum : 0; }

// The VKTool methods work like the SetToolInfo_ and GetToolInfo_ ones, but on the tool inside the
// current station. Without a station StationTool() gives null, which the helpers turn into no
// action, 0 or an empty text.
void VexaAPI40Imp::SetStation_VKToolToolID(int id) { SetI(StationTool(), T::kToolID, id); }
void VexaAPI40Imp::SetStation_VKToolOldToolD(int id) { SetI(StationTool(), T::kOldToolID, id); }
void VexaAPI40Imp::SetStation_VKToolToolName(const char* name) {
    SetText(StationTool(), T::kToolName, T::kToolNameSize, name);
}
void VexaAPI40Imp::SetStation_VKToolToolComment(const char* comment) {
    SetText(StationTool(), T::kComment, T::kCommentSize, comment);
}
void VexaAPI40Imp::SetStation_VKToolToolSize(float size) { SetF(StationTool(), T::kToolSize, size); }
void VexaAPI40Imp::SetStation_VKToolToolType(int type) { SetI(StationTool(), T::kToolType, type); }
void VexaAPI40Imp::SetStation_VKToolShapeID(int id) { SetI(StationTool(), T::kShapeID, id); }
void VexaAPI40Imp::SetStation_VKToolToolDimension(float a, float b, float c) { SetDimension(StationTool(), a, b, c); }
void VexaAPI40Imp::SetStation_VKToolSPTFilePath(const char* path) {
    SetText(StationTool(), T::kSptFilePath, T::kSptFilePathSize, path);
}
void VexaAPI40Imp::SetStation_VKToolToolAngleCount(int count) { SetI(StationTool(), T::kAngleCount, count); }
// An index outside the slots is dropped without an error, and the angle count is not adjusted.
void VexaAPI40Imp::SetStation_VKToolToolAngle(int index, float angle) {
    SetSlot(StationTool(), T::kAngles, index, angle);
}
void VexaAPI40Imp::SetStation_VKToolToolClearenceCnt(int count) { SetI(StationTool(), T::kClearanceCount, count); }
void VexaAPI40Imp::SetStation_VKToolToolClearence(int index, float clearance) {
    SetSlot(StationTool(), T::kClearances, index, clearance);
}
int VexaAPI40Imp::GetStation_VKToolToolID() { return GetI(StationTool(), T::kToolID); }
int VexaAPI40Imp::GetStation_VKToolOldToolD() { return GetI(StationTool(), T::kOldToolID); }
void VexaAPI40Imp::GetStation_VKToolToolName(char* name) {
    GetText(StationTool(), T::kToolName, T::kToolNameSize, name);
}
void VexaAPI40Imp::GetStation_VKToolToolComment(char* comment) {
    GetText(StationTool(), T::kComment, T::kCommentSize, comment);
}
float VexaAPI40Imp::GetStation_VKToolToolSize() { return GetF(StationTool(), T::kToolSize); }
int VexaAPI40Imp::GetStation_VKToolToolType() { return GetI(StationTool(), T::kToolType); }
int VexaAPI40Imp::GetStation_VKToolShapeID() { return GetI(StationTool(), T::kShapeID); }
void VexaAPI40Imp::GetStation_VKToolToolDimension(float& a, float& b, float& c) {
    GetDimension(StationTool(), a, b, c);
}
void VexaAPI40Imp::GetStation_VKToolSPTFilePath(char* path) {
    GetText(StationTool(), T::kSptFilePath, T::kSptFilePathSize, path);
}
int VexaAPI40Imp::GetStation_VKToolToolAngleCount() { return GetI(StationTool(), T::kAngleCount); }
// A result of 0 can mean a stored angle of 0, an index out of range or no current station.
float VexaAPI40Imp::GetStation_VKToolToolAngle(int index) { return GetSlot(StationTool(), T::kAngles, index); }
int VexaAPI40Imp::GetStation_VKToolToolClearenceCnt() { return GetI(StationTool(), T::kClearanceCount); }
float VexaAPI40Imp::GetStation_VKToolToolClearence(int index) {
    return GetSlot(StationTool(), T::kClearances, index);
}

}  // namespace vexa
