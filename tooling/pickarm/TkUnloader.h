// The unloader model: an unloader owns its arms, an arm owns its suction
// cups; copies are deep. Each can write and read its binary record in the
// host's own file (little-endian, field by field, no padding).
#pragma once

#include <cstdio>
#include <list>

#include "tooling/pickarm/TkGeometry.h"

namespace pickarm {

class TkArm;
class TkUnloaderState;

class PICKARM_API TkEntity {
public:
    TkEntity() = default;
    explicit TkEntity(int id) : m_id(id) {}
    TkEntity(const TkEntity&) = default;
    TkEntity& operator=(const TkEntity&) = default;
    virtual ~TkEntity();
    // A heap copy of the most derived object, owned by the caller.
    virtual TkEntity* Clone() const = 0;

    void SetId(const int& id) { m_id = id; }
    const int& GetId() const { return m_id; }

protected:
    int m_id = 0;
};

enum TkCupModelType : int { TkCupModel0 = 0, TkCupModel1 = 1 };

class PICKARM_API TkCup : public TkEntity {
public:
    explicit TkCup(int id = 0);
    TkCup(const TkCup& o);
    TkCup& operator=(const TkCup& o);
    ~TkCup() override;
    TkEntity* Clone() const override;

    void SetGroupId(int v) { m_groupId = v; }
    int GetGroupId() const { return m_groupId; }
    void SetLinkId(int v) { m_linkId = v; }
    int GetLinkId() const { return m_linkId; }
    void SetPlcCode(int v) { m_plcCode = v; }
    int GetPlcCode() const { return m_plcCode; }
    void SetShape(const TkCircle& c) { m_shape = c; }
    const TkCircle& GetShape() const { return m_shape; }
    void SetRadius(float r) { m_shape.SetRadius(r); }
    void SetCenter(const TkPoint& p) { m_shape.SetCenter(p); }
    void SetModelType(TkCupModelType t) { m_modelType = t; }
    TkCupModelType GetModelType() const { return m_modelType; }
    void SetArm(TkArm* arm) { m_arm = arm; }
    TkArm* GetArm() const { return m_arm; }

    // 28 bytes: group, link, model, PLC code, radius, centre x, centre y.
    bool Save(std::FILE* f) const;
    bool Load(std::FILE* f);

private:
    int m_groupId = 0;
    int m_linkId = 1;
    int m_plcCode = 1;
    TkCircle m_shape{TkPoint(0, 0), 1.0f};
    TkCupModelType m_modelType = TkCupModel1;
    TkArm* m_arm = nullptr;
};

using TkCupList = std::list<TkCup*>;
class TkUnloader;
using TkArmList = std::list<TkArm*>;

class PICKARM_API TkArm : public TkEntity {
public:
    explicit TkArm(int id = 0);
    TkArm(const TkArm& o);
    TkArm& operator=(const TkArm& o);
    ~TkArm() override;
    TkEntity* Clone() const override;

    void SetLength(float v) { m_length = v; }
    float GetLength() const { return m_length; }
    void SetWidth(float v) { m_width = v; }
    float GetWidth() const { return m_width; }

    int GetNumberOfCups() const { return static_cast<int>(m_cups.size()); }
    TkCupList::iterator GetCupsBegin() { return m_cups.begin(); }
    TkCupList::iterator GetCupsEnd() { return m_cups.end(); }
    TkCupList::const_iterator GetCupsBegin() const { return m_cups.begin(); }
    TkCupList::const_iterator GetCupsEnd() const { return m_cups.end(); }
    TkCupList::iterator GetCupWithId(const int& id);
    TkCupList::const_iterator GetCupWithId(const int& id) const;
    // Appends a copy and attaches it to this arm.
    void AddCup(const TkCup& cup);
    // Takes ownership; null is ignored.
    void AddAndAttachCup(TkCup* cup);
    void DeleteCup(TkCupList::iterator pos);
    void DeleteAllCups();

    // length, width, cup count, then the cup records.
    bool Save(std::FILE* f) const;
    bool Load(std::FILE* f);

private:
    float m_length = 0;
    float m_width = 0;
    TkCupList m_cups;
};

class PICKARM_API TkUnloader : public TkEntity {
public:
    explicit TkUnloader(int id = 0);
    TkUnloader(const TkUnloader& o);
    TkUnloader& operator=(const TkUnloader& o);
    ~TkUnloader() override;
    TkEntity* Clone() const override;

    void IsLeftUnloader(bool v) { m_left = v; }
    bool IsLeftUnloader() const { return m_left; }
    void SetCutDiv(bool v) { m_cutDiv = v; }
    bool IsCutDiv() const { return m_cutDiv; }
    void SetAutoDetect(bool v) { m_autoDetect = v; }
    bool IsAutoDetect() const { return m_autoDetect; }
    void SetTableLength(float v) { m_tableLength = v; }
    float GetTableLength() const { return m_tableLength; }
    void SetTableHeight(float v) { m_tableHeight = v; }
    float GetTableHeight() const { return m_tableHeight; }
    void SetMaxStroageHeight(float v) { m_maxStorageHeight = v; }
    float GetMaxStroageHeight() const { return m_maxStorageHeight; }
    void SetMinDist(float v) { m_minDist = v; }
    float GetMinDist() const { return m_minDist; }
    void SetMaxDist(float v) { m_maxDist = v; }
    float GetMaxDist() const { return m_maxDist; }
    void SetDist(float v) { m_dist = v; }
    float GetDist() const { return m_dist; }
    void SetXDirection(float v) { m_xDir = v; }
    // 1: the M383 x offset, 2: the M384 one, else the plain x offset.
    float GetXDirection(int i = 0) const;
    void SetYDirectionOuter(float v) { m_yOuter = v; }
    float GetYDirectionOuter() const { return m_yOuter; }
    void SetYDirectionCenter(float v) { m_yCenter = v; }
    float GetYDirectionCenter() const { return m_yCenter; }
    void SetYDirectionInner(float v) { m_yInner = v; }
    float GetYDirectionInner() const { return m_yInner; }
    void SetXDirectionM383(float v) { m_xM383 = v; }
    float GetXDirectionM383() const { return m_xM383; }
    void SetYDirectionM383(float v) { m_yM383 = v; }
    float GetYDirectionM383() const { return m_yM383; }
    void SetXDirectionM384(float v) { m_xM384 = v; }
    float GetXDirectionM384() const { return m_xM384; }
    void SetYDirectionM384(float v) { m_yM384 = v; }
    float GetYDirectionM384() const { return m_yM384; }
    // Model 0 picks by track (1 inner, 2 centre, else outer); model 1 the
    // M383 offset; any other model the M384 one.
    float GetYDirection(int track, int model) const;
    void SetSpeed(int v) { m_speed = v; }
    // The stored value, or 1 for a stored 0.
    int GetSpeed() const { return m_speed == 0 ? 1 : m_speed; }
    void SetMovedSpeed(int v) { m_movedSpeed = v; }
    int GetMovedSpeed() const { return m_movedSpeed == 0 ? 1 : m_movedSpeed; }
    // The values as stored, for the record and the file.
    int GetStoredSpeed() const { return m_speed; }
    int GetStoredMovedSpeed() const { return m_movedSpeed; }

    int GetNumberOfArms() const { return static_cast<int>(m_arms.size()); }
    bool HasArm() const { return !m_arms.empty(); }
    TkArmList::iterator GetArmsBegin() { return m_arms.begin(); }
    TkArmList::iterator GetArmsEnd() { return m_arms.end(); }
    TkArmList::const_iterator GetArmsBegin() const { return m_arms.begin(); }
    TkArmList::const_iterator GetArmsEnd() const { return m_arms.end(); }
    TkArmList::iterator GetArmWithId(const int& id);
    TkArmList::const_iterator GetArmWithId(const int& id) const;
    // The arm with that id, or null.
    const TkArm* FindArm(int id) const;
    void AddArm(const TkArm& arm);
    void AddAndAttachArm(TkArm* arm);
    void DeleteAllArms();

    // A new state with the arms at their spacing from (x, y) and every cup
    // off; owned by the caller.
    TkUnloaderState* CreateState(float x, float y) const;

    bool Save(std::FILE* f) const;
    // The offsets and the moved speed exist from version 121 on.
    bool Load(std::FILE* f, short version);

private:
    bool m_left = false;
    bool m_cutDiv = true;
    bool m_autoDetect = true;
    float m_tableLength = 0;
    float m_tableHeight = 0;
    float m_maxStorageHeight = 0;
    float m_minDist = 0;
    float m_maxDist = 0;
    float m_dist = 0;
    float m_xDir = 0;
    float m_yOuter = 0;
    float m_yCenter = 0;
    float m_yInner = 0;
    float m_xM383 = 0;
    float m_yM383 = 0;
    float m_xM384 = 0;
    float m_yM384 = 0;
    int m_speed = 1;
    int m_movedSpeed = 1;
    TkArmList m_arms;
};

}  // namespace pickarm
