// The machine record's accessors. Without a machine record (the host has
// neither created nor downloaded one) setters do nothing and getters give 0.
#include "tooling/vexalink/VexaAPI40Imp.h"
#include "tooling/vexalink/detail/Holder.h"

namespace vexa {

namespace {

using M = MacInfo;

// Gives typed access to one machine record that is kept in a shared holder and addressed by byte
// offsets. The public methods are thin: each names an offset constant and hands it to a helper for
// its value type, and the helpers look the record up through Mac() and cover its absence. The
// pointer is fetched anew on each use, so a record replaced in the holder is seen by the next
// call. Array elements are reached by adding index times element size, after a range check.
MacInfo* Mac() { return detail::Holder().macInfo; }

// The offset carries no type, so the helper chosen by a caller has to match the field's type;
// nothing here would notice a float field read through I.
float F(std::size_t off) { return Mac() ? Mac()->F32(off) : 0.0f; }
int I(std::size_t off) { return Mac() ? Mac()->I32(off) : 0; }
bool B(std::size_t off) { return Mac() && Mac()->Bool(off); }
void SetF(std::size_t off, float v) {
    if (Mac()) Mac()->SetF32(off, v);
}
void SetI(std::size_t off, int v) {
    if (Mac()) Mac()->SetI32(off, v);
}
void SetB(std::size_t off, bool v) {
    if (Mac()) Mac()->SetBool(off, v);
}
// Reads four floats that lie one after another, 4 bytes apart. Without a record all four outputs
// become 0, so the caller's variables are always set.
void Get4(std::size_t off, float& a, float& b, float& c, float& d) {
    a = F(off);
    b = F(off + 4);
    c = F(off + 8);
    d = F(off + 12);
}

}  // namespace

bool VexaAPI40Imp::ZqVexaCreateMacInfo() {
    detail::Global_Object& g = detail::Holder();
    // The old record is freed first, so its values are gone and a pointer to it held elsewhere no
    // longer holds. On the first call the pointer may be null, which delete accepts.
    delete g.macInfo;
    g.macInfo = new MacInfo();
    return true;
}

void VexaAPI40Imp::GetMacName(char* name) {
    if (!name) return;
    // The buffer's size is not passed in. The caller must provide room for a name as long as the
    // record can hold.
    if (Mac()) Mac()->CopyText(M::kName, M::kNameSize, name);
    else *name = '\0';
}
void VexaAPI40Imp::SetMacName(const char* name) {
    // A null name leaves the stored one as it is; it does not clear it.
    if (Mac() && name) Mac()->SetText(M::kName, M::kNameSize, name);
}

bool VexaAPI40Imp::GetMacMacroMemoryFlag() { return B(M::kMacroMemoryFlag); }
int VexaAPI40Imp::GetMacMacroMemory() { return I(M::kMacroMemory); }
float VexaAPI40Imp::GetMacMinYForRep() { return F(M::kMinYForRep); }
float VexaAPI40Imp::GetMacMaxReposition() { return F(M::kMaxReposition); }
int VexaAPI40Imp::GetMacType() { return I(M::kMacType); }
float VexaAPI40Imp::GetClampDZX() { return F(M::kClampDZX); }
float VexaAPI40Imp::GetClampDZY() { return F(M::kClampDZY); }
float VexaAPI40Imp::GetTableSizeX() { return F(M::kTableSizeX); }
float VexaAPI40Imp::GetTableSizeY() { return F(M::kTableSizeY); }
int VexaAPI40Imp::GetClampCount() { return I(M::kClampCount); }
float VexaAPI40Imp::GetClampLocation(int index) {
    // An index outside the slots gives 0, the same answer as a missing record or a slot that holds
    // 0. The limit is the number of slots, not the value of GetClampCount.
    if (index < 0 || index >= static_cast<int>(M::kClampLocationCount)) return 0.0f;
    // Slots are 4-byte floats, so index 2 reads 8 bytes past the first.
    return F(M::kClampLocations + 4 * static_cast<std::size_t>(index));
}
float VexaAPI40Imp::GetClampMaxPos() { return F(M::kClampMaxPos); }
float VexaAPI40Imp::GetClampMinDist() { return F(M::kClampMinDist); }
float VexaAPI40Imp::GetClampSizeX() { return F(M::kClampSizeX); }
float VexaAPI40Imp::GetClampSizeY() { return F(M::kClampSizeY); }
int VexaAPI40Imp::GetHolderShape() { return I(M::kHolderShape); }
float VexaAPI40Imp::GetHolderSizeX() { return F(M::kHolderSizeX); }
float VexaAPI40Imp::GetHolderSizeY() { return F(M::kHolderSizeY); }
float VexaAPI40Imp::GetLeftHolderDis() { return F(M::kLeftHolderDis); }
float VexaAPI40Imp::GetRightHolderDis() { return F(M::kRightHolderDis); }
int VexaAPI40Imp::GetWorkChuteCount() { return I(M::kWorkChuteCount); }
void VexaAPI40Imp::GetWorkChuteRect(int index, float& a, float& b, float& c, float& d) {
    if (index < 0 || index >= static_cast<int>(M::kWorkChuteSlots)) {
        a = b = c = d = 0.0f;
        return;
    }
    // A rectangle takes 16 bytes, four floats. Index 2 starts 32 bytes in and is read at 32, 36,
    // 40 and 44.
    Get4(M::kWorkChuteRects + 16 * static_cast<std::size_t>(index), a, b, c, d);
}
int VexaAPI40Imp::GetWorkChuteDropSide() { return I(M::kWorkChuteDropSide); }
bool VexaAPI40Imp::GetPDCFlag() { return B(M::kPdcFlag); }
void VexaAPI40Imp::GetPunchOT(float& a, float& b, float& c, float& d) { Get4(M::kPunchOT, a, b, c, d); }
void VexaAPI40Imp::GetCuttingOT(float& a, float& b, float& c, float& d) { Get4(M::kCuttingOT, a, b, c, d); }

void VexaAPI40Imp::SetMacroMemoryFlag(bool flag) { SetB(M::kMacroMemoryFlag, flag); }
void VexaAPI40Imp::SetMacroMemory(int memory) { SetI(M::kMacroMemory, memory); }
void VexaAPI40Imp::SetAutoRepositionFlag(bool flag) { SetB(M::kAutoRepositionFlag, flag); }
void VexaAPI40Imp::SetMinYForRep(float y) { SetF(M::kMinYForRep, y); }
void VexaAPI40Imp::SetMaxReposition(float distance) { SetF(M::kMaxReposition, distance); }
void VexaAPI40Imp::SetMacType(int type) { SetI(M::kMacType, type); }
void VexaAPI40Imp::SetTableSize(float x, float y) {
    SetF(M::kTableSizeX, x);
    SetF(M::kTableSizeY, y);
}
// Stored as given, with no comparison to the number of location slots. Code that loops up to this
// count has to keep within kClampLocationCount itself.
void VexaAPI40Imp::SetClampCount(int count) { SetI(M::kClampCount, count); }
void VexaAPI40Imp::SetClampLocation(int index, float location) {
    // Out-of-range writes are dropped silently; otherwise they would land in whatever field
    // follows the slots.
    if (index < 0 || index >= static_cast<int>(M::kClampLocationCount)) return;
    SetF(M::kClampLocations + 4 * static_cast<std::size_t>(index), location);
}
void VexaAPI40Imp::SetClampMaxPos(float position) { SetF(M::kClampMaxPos, position); }
void VexaAPI40Imp::SetClampMinDist(float distance) { SetF(M::kClampMinDist, distance); }
void VexaAPI40Imp::SetClampSize(float x, float y) {
    SetF(M::kClampSizeX, x);
    SetF(M::kClampSizeY, y);
}
void VexaAPI40Imp::SetHolderShape(int shape) { SetI(M::kHolderShape, shape); }
void VexaAPI40Imp::SetHolderSize(float x, float y) {
    SetF(M::kHolderSizeX, x);
    SetF(M::kHolderSizeY, y);
}
void VexaAPI40Imp::SetWorkChuteCount(int count) { SetI(M::kWorkChuteCount, count); }
void VexaAPI40Imp::SetWorkChuteSize(int index, float a, float b, float c, float d) {
    if (index < 0 || index >= static_cast<int>(M::kWorkChuteSlots)) return;
    // Must stay the same layout as in GetWorkChuteRect, or rectangles would read back shifted.
    const std::size_t off = M::kWorkChuteRects + 16 * static_cast<std::size_t>(index);
    SetF(off, a);
    SetF(off + 4, b);
    SetF(off + 8, c);
    SetF(off + 12, d);
}
void VexaAPI40Imp::SetWorkChuteDropSide(int side) { SetI(M::kWorkChuteDropSide, side); }
void VexaAPI40Imp::SetPDCFlag(bool flag) { SetB(M::kPdcFlag, flag); }

}  // namespace vexa
