// One sheet size in stock of a material type: its measures, quantities,
// grain and clamps, with the values of the last commit kept beside the
// current ones so an edit can be reverted.
#pragma once

class CKVMaterialType;

class CKVMaterialSize {
public:
    CKVMaterialSize() = default;
    // Takes every value as committed; state 0.
    CKVMaterialSize(int sizeId, float width, float height, int qtyAvailable, int qtyCommitted, int grainDirection,
                    int groupId, int typeId, int skeletonSheetId, float clamp1, float clamp2);
    virtual ~CKVMaterialSize();
    CKVMaterialSize(const CKVMaterialSize&) = default;
    CKVMaterialSize& operator=(const CKVMaterialSize&) = default;

    int GetSizeID() const { return m_SizeID; }
    int GetTypeID() const { return m_TypeID; }
    int GetGroupID() const { return m_GroupID; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    int GetQtyAvailable() const { return m_QtyAvailable; }
    int GetQtyCommitted() const { return m_QtyCommitted; }
    int GetGrainDirection() const { return m_GrainDirection; }
    int GetSkeletonSheetID() const { return m_SkeletonSheetID; }
    float GetClamp1() const { return m_Clamp1; }
    float GetClamp2() const { return m_Clamp2; }
    int GetOPState() const { return m_OPState; }

    // Each setter marks the size modified (an added size stays added).
    void SetWidth(float v);
    void SetHeight(float v);
    void SetQtyAvailable(int v);
    void SetQtyCommitted(int v);
    void SetGrainDirection(int v);
    void SetSkeletonSheetID(int v);
    void SetClamp1(float v);
    void SetClamp2(float v);

    // Sets the ten values without touching the state.
    void SetMaterialSize(int sizeId, float width, float height, int qtyAvailable, int qtyCommitted,
                         int grainDirection, int typeId, int skeletonSheetId, float clamp1, float clamp2);
    // Copies the same ten values from another size and marks this one modified.
    void SetMaterialSize(const CKVMaterialSize& other);
    void GetMaterialSize(int& sizeId, float& width, float& height, int& qtyAvailable, int& qtyCommitted,
                         int& grainDirection, int& typeId, int& skeletonSheetId, float& clamp1,
                         float& clamp2) const;

    // 1 commits the current values, 0 restores the committed ones; returns 1.
    int EnsureData(int commit);
    void ResetOPState();

    bool operator==(const CKVMaterialSize& other) const;
    bool operator==(int sizeId) const { return m_SizeID == sizeId; }

protected:
    friend class CKVMaterialType;
    void SetSizeID(int v) { m_SizeID = v; }
    void SetTypeID(int v) { m_TypeID = v; }
    void SetGroupID(int v) { m_GroupID = v; }
    void SetOPState(int v) { m_OPState = v; }

private:
    void Modified();
    void TakeAsCommitted();

    int m_SizeID = 0;
    int m_TypeID = 0;
    int m_GroupID = 0;
    float m_Width = 0;
    float m_Height = 0;
    int m_QtyAvailable = 0;
    int m_QtyCommitted = 0;
    int m_GrainDirection = 0;
    int m_SkeletonSheetID = -1;
    float m_Clamp1 = 0;
    float m_Clamp2 = 0;

    // The committed copy of the eight editable fields.
    float m_CWidth = 0;
    float m_CHeight = 0;
    int m_CQtyAvailable = 0;
    int m_CQtyCommitted = 0;
    int m_CGrainDirection = 0;
    int m_CSkeletonSheetID = -1;
    float m_CClamp1 = 0;
    float m_CClamp2 = 0;

    int m_OPState = 0;
};
