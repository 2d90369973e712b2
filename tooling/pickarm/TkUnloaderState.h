// How the unloader picks one part instance: where each arm stands and which
// cups are on. The spacing rules consult the unloader attached to the
// manager; with none they change nothing.
#pragma once

#include <map>
#include <utility>

#include "tooling/pickarm/TkGeometry.h"

namespace pickarm {

// A part instance of the host: four identifiers (the first and the fourth
// name its set) and its bounding rectangle.
class PICKARM_API TkPartInstId {
public:
    TkPartInstId() = default;
    TkPartInstId(int first, int second, int third, int fourth) : m_ids{first, second, third, fourth} {}
    TkPartInstId(const TkPartInstId&) = default;
    TkPartInstId& operator=(const TkPartInstId&) = default;

    void SetPartRect(float left, float bottom, float right, float top) { m_rect.Set(left, bottom, right, top); }
    void GetPartRect(TkRect& out) const { out = m_rect; }
    const TkRect& PartRect() const { return m_rect; }
    int Id(int i) const { return m_ids[i]; }
    void SetId(int i, int v) { m_ids[i] = v; }

    // The four identifiers only.
    bool operator==(const TkPartInstId& o) const;
    bool operator!=(const TkPartInstId& o) const { return !(*this == o); }
    // Parts higher up and further right come first.
    bool operator<(const TkPartInstId& o) const;

private:
    int m_ids[4] = {0, 0, 0, 0};
    TkRect m_rect;
};

using TkArmLocationMap = std::map<int, TkPoint>;
using TkCupStateMap = std::map<std::pair<int, int>, bool>;

class PICKARM_API TkUnloaderState {
public:
    TkUnloaderState() = default;
    TkUnloaderState(const TkUnloaderState&) = default;
    TkUnloaderState& operator=(const TkUnloaderState&) = default;
    virtual ~TkUnloaderState();

    void SetLastHitLocation(const TkPoint& p) { m_lastHit = p; }
    const TkPoint& GetLastHitLocation() const { return m_lastHit; }

    // Inserts; an existing entry stays as it is.
    void AddArmLocation(int arm, const TkPoint& p) { m_arms.emplace(arm, p); }
    void AddCupState(int arm, int cup, bool on) { m_cups.emplace(std::make_pair(arm, cup), on); }
    // (0, 0) without an entry.
    TkPoint GetArmLocation(int arm) const;
    // False without an entry.
    bool GetCupState(int arm, int cup) const;

    // Moves an arm: arm 1 carries arm 2 along; arm 2 alone changes the arm
    // distance within the unloader's limits.
    void SetArmLocation(int arm, const TkPoint& p);
    // Places every arm at its spacing from p (arm 1's location).
    void SetArmsLocation(const TkPoint& p);
    void SetArmDist(float d);
    float GetArmDist() const { return m_armDist; }
    // Switches a cup, and every cup of its group on the same arm.
    void SetCupState(int arm, int cup, bool on);

    void HasEditTk(bool v) { m_edited = v; }
    bool HasEditTk() const { return m_edited; }
    void SetBinId(int v) { m_binId = v; }
    int GetBinId() const { return m_binId; }

    TkArmLocationMap::const_iterator GetArmsLocationBegin() const { return m_arms.begin(); }
    TkArmLocationMap::const_iterator GetArmsLocationEnd() const { return m_arms.end(); }
    TkCupStateMap::const_iterator GetCupsStateBegin() const { return m_cups.begin(); }
    TkCupStateMap::const_iterator GetCupsStateEnd() const { return m_cups.end(); }

private:
    TkPoint m_lastHit;
    TkArmLocationMap m_arms;
    TkCupStateMap m_cups;
    bool m_edited = false;
    float m_armDist = 0;
    int m_binId = 0;
};

class PICKARM_API TkUnloadOperation {
public:
    TkUnloadOperation();
    TkUnloadOperation(const TkPartInstId& part, const TkUnloaderState& state);
    TkUnloadOperation(const TkUnloadOperation& o);
    TkUnloadOperation& operator=(const TkUnloadOperation& o);
    virtual ~TkUnloadOperation();

    void SetPartInstId(const TkPartInstId& p) { m_part = p; }
    const TkPartInstId& GetPartInstId() const { return m_part; }
    void SetPartRect(float left, float bottom, float right, float top) { m_part.SetPartRect(left, bottom, right, top); }
    TkUnloaderState& GetState() { return *m_state; }
    const TkUnloaderState& GetState() const { return *m_state; }
    // Replaces the state by a copy; the caller keeps the argument.
    void SetAndAttachState(TkUnloaderState* state);
    // The id of the arm whose rectangle strictly holds p, else 0.
    int PtInArm(const TkPoint& p) const;
    // The id of the cup of that arm whose circle holds p, else 0.
    int PtInCup(const TkPoint& p) const;

private:
    TkPartInstId m_part;
    TkUnloaderState* m_state;
};

}  // namespace pickarm
