// A material type: a named material of one thickness within a material
// group, holding the sheet sizes in stock. It is an editing buffer: deleted
// sizes are kept until the next commit so a revert can bring them back.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "schedule/shopcore/CKVMaterialSize.h"

class CKVMaterialGroup;

class CKVMaterialType {
public:
    CKVMaterialType();
    virtual ~CKVMaterialType();
    CKVMaterialType(const CKVMaterialType& other);
    CKVMaterialType& operator=(const CKVMaterialType& other);

    int GetGroupID() const { return m_GroupID; }
    int GetTypeID() const { return m_TypeID; }
    int GetDefaultMatSizeID() const { return m_DefaultMatSizeID; }
    void SetDefaultMatSizeID(int id);
    void GetTypeName(std::string& name) const { name = m_TypeName; }
    void SetTypeName(std::string name);
    float GetThickness() const { return m_Thickness; }
    void SetThickness(float thickness);
    int GetOPState() const { return m_OPState; }

    // Appends a new size in state 1 (added). The first size of a type
    // without a default becomes its default.
    CKVMaterialSize* AddNewMatSize(int sizeId);
    // 0 when no size has that id; 1 otherwise. A committed size is kept in
    // the deleted list; an added one is simply dropped.
    int DeleteMatSize(int sizeId);
    // Appends the ids of the deleted sizes, in the order of deletion.
    void GetDelIDList(std::list<int>& ids) const;
    int EnsureData(int commit);
    void ResetOPState();

    void MoveFirst();
    void MoveNext();
    CKVMaterialSize* GetCurrentSize();
    CKVMaterialSize* GetMatSizeByIndex(int index);
    CKVMaterialSize* FindSize(int sizeId);
    // Exact comparison of both measures.
    CKVMaterialSize* FindSize(float width, float height);
    // Removes sizes whose width or height is 0 or less without recording them
    // as deleted; appends their ids.
    void RemoveUnUsedSize(std::vector<int>& removedIds);

    std::list<CKVMaterialSize>& GetMaterialSizeList() { return m_Sizes; }
    int GetMatSizeCount() const { return static_cast<int>(m_Sizes.size()); }

    bool operator==(const CKVMaterialType& other) const;
    bool operator==(const std::string& name) const { return m_TypeName == name; }
    bool operator==(int typeId) const { return m_TypeID == typeId; }

protected:
    friend class CKVMaterialGroup;
    void SetGroupID(int v) { m_GroupID = v; }
    void SetTypeID(int v) { m_TypeID = v; }
    void SetOPState(int v) { m_OPState = v; }

private:
    int m_GroupID = 0;
    int m_TypeID = 0;
    int m_DefaultMatSizeID = -1;
    std::string m_TypeName;
    float m_Thickness = 0;
    std::string m_CTypeName;
    float m_CThickness = 0;
    std::list<CKVMaterialSize> m_Sizes;
    std::list<CKVMaterialSize> m_DeletedSizes;
    std::list<CKVMaterialSize>::iterator m_Cursor;
    int m_OPState = 0;
};
