// Sheet sizes with their committed copy and edit state.
#include "schedule/shopcore/CKVMaterialSize.h"

#include "schedule/shopcore/CKVOPHelp.h"

// Keeps a sheet size's current values beside a committed set, so that edits can be accepted or
// undone. The single-value setters and the copying SetMaterialSize go through Modified, which
// updates the edit state, while the ten-value form writes the fields alone. EnsureData then copies
// in one direction or the other and clears the state. The full constructor ends by taking its
// values as committed, so a revert straight after it changes nothing.
CKVMaterialSize::CKVMaterialSize(int sizeId, float width, float height, int qtyAvailable, int qtyCommitted,
                                 int grainDirection, int groupId, int typeId, int skeletonSheetId, float clamp1,
                                 float clamp2)
    : m_SizeID(sizeId),
      m_TypeID(typeId),
      m_GroupID(groupId),
      m_Width(width),
      m_Height(height),
      m_QtyAvailable(qtyAvailable),
      m_QtyCommitted(qtyCommitted),
      m_GrainDirection(grainDirection),
      m_SkeletonSheetID(skeletonSheetId),
      m_Clamp1(clamp1),
      m_Clamp2(clamp2) {
    TakeAsCommitted();
}

CKVMaterialSize::~CKVMaterialSize() = default;

// The result depends on the old state: 0 becomes 3, but 1 stays 1, so a revert of the owning type
// still recognises the size as added and drops it.
void CKVMaterialSize::Modified() { m_OPState = CKVOPHelp::CalcOPState(m_OPState, KV_OP_MODIFY); }

void CKVMaterialSize::SetWidth(float v) { m_Width = v; Modified(); }
void CKVMaterialSize::SetHeight(float v) { m_Height = v; Modified(); }
void CKVMaterialSize::SetQtyAvailable(int v) { m_QtyAvailable = v; Modified(); }
void CKVMaterialSize::SetQtyCommitted(int v) { m_QtyCommitted = v; Modified(); }
void CKVMaterialSize::SetGrainDirection(int v) { m_GrainDirection = v; Modified(); }
void CKVMaterialSize::SetSkeletonSheetID(int v) { m_SkeletonSheetID = v; Modified(); }
void CKVMaterialSize::SetClamp1(float v) { m_Clamp1 = v; Modified(); }
void CKVMaterialSize::SetClamp2(float v) { m_Clamp2 = v; Modified(); }

// The group id is not among these values and stays as it was. The committed copies stay too, so
// EnsureData(0) still returns the fields they cover to the last commit.
void CKVMaterialSize::SetMaterialSize(int sizeId, float width, float height, int qtyAvailable, int qtyCommitted,
                                      int grainDirection, int typeId, int skeletonSheetId, float clamp1,
                                      float clamp2) {
    m_SizeID = sizeId;
    m_Width = width;
    m_Height = height;
    m_QtyAvailable = qtyAvailable;
    m_QtyCommitted = qtyCommitted;
    m_GrainDirection = grainDirection;
    m_TypeID = typeId;
    m_SkeletonSheetID = skeletonSheetId;
    m_Clamp1 = clamp1;
    m_Clamp2 = clamp2;
}

// The edit rule runs on this size's own state; the source's state and committed copies are not
// taken over.
void CKVMaterialSize::SetMaterialSize(const CKVMaterialSize& other) {
    SetMaterialSize(other.m_SizeID, other.m_Width, other.m_Height, other.m_QtyAvailable, other.m_QtyCommitted,
                    other.m_GrainDirection, other.m_TypeID, other.m_SkeletonSheetID, other.m_Clamp1,
                    other.m_Clamp2);
    Modified();
}

void CKVMaterialSize::GetMaterialSize(int& sizeId, float& width, float& height, int& qtyAvailable,
                                      int& qtyCommitted, int& grainDirection, int& typeId, int& skeletonSheetId,
                                      float& clamp1, float& clamp2) const {
    sizeId = m_SizeID;
    width = m_Width;
    height = m_Height;
    qtyAvailable = m_QtyAvailable;
    qtyCommitted = m_QtyCommitted;
    grainDirection = m_GrainDirection;
    typeId = m_TypeID;
    skeletonSheetId = m_SkeletonSheetID;
    clamp1 = m_Clamp1;
    clamp2 = m_Clamp2;
}

// The size, type and group ids have no committed copy, so neither a commit nor a revert affects
// them.
void CKVMaterialSize::TakeAsCommitted() {
    m_CWidth = m_Width;
    m_CHeight = m_Height;
    m_CQtyAvailable = m_QtyAvailable;
    m_CQtyCommitted = m_QtyCommitted;
    m_CGrainDirection = m_GrainDirection;
    m_CSkeletonSheetID = m_SkeletonSheetID;
    m_CClamp1 = m_Clamp1;
    m_CClamp2 = m_Clamp2;
}

// With a committed width of 1000, SetWidth(1200) on an unchanged size gives state 3. EnsureData(0)
// then puts 1000 back, while EnsureData(1) makes 1200 the value a later revert returns to; both
// end in state 0.
int CKVMaterialSize::EnsureData(int commit) {
    if (commit) {
        TakeAsCommitted();
    } else {
        m_Width = m_CWidth;
        m_Height = m_CHeight;
        m_QtyAvailable = m_CQtyAvailable;
        m_QtyCommitted = m_CQtyCommitted;
        m_GrainDirection = m_CGrainDirection;
        m_SkeletonSheetID = m_CSkeletonSheetID;
        m_Clamp1 = m_CClamp1;
        m_Clamp2 = m_CClamp2;
    }
    m_OPState = KV_OP_NONE;
    return 1;
}

void CKVMaterialSize::ResetOPState() {
    TakeAsCommitted();
    m_OPState = KV_OP_NONE;
}

// The type id, group id, edit state and committed copies are left out of the comparison.
bool CKVMaterialSize::operator==(const CKVMaterialSize& o) const {
    // Exact float comparison: sizes are keyed by the values the host stored.
    return m_SizeID == o.m_SizeID && m_Width == o.m_Width && m_Height == o.m_Height &&
           m_QtyAvailable == o.m_QtyAvailable && m_QtyCommitted == o.m_QtyCommitted &&
           m_GrainDirection == o.m_GrainDirection && m_SkeletonSheetID == o.m_SkeletonSheetID &&
           m_Clamp1 == o.m_Clamp1 && m_Clamp2 == o.m_Clamp2;
}
