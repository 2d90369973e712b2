// Work centres and the creation of machines of every kind.
#include "schedule/shopcore/CKVWorkCenter.h"

#include <iterator>

#include "schedule/shopcore/CKVBendingMachine.h"
#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVPartMachines.h"
#include "schedule/shopcore/CKVSheetMachines.h"
#include "schedule/shopcore/detail/TextCopy.h"

// Builds machines of the ten kinds and keeps a work centre's ordered list of pointers to them.
// AddMachine and AddMachineFromDB both go through CreateMachineSub, which fills in the new object
// and enters it here and in the global CKVMachineList; RemoveMachineByListID takes it out of both
// and deletes it. Copying or destroying a work centre neither clones nor deletes a machine, so
// copies share pointers. The single cursor starts at the end, so GetCurrentMachine gives null
// until MoveToFirstMachine is called.
CKVWorkCenter::CKVWorkCenter() : m_Cursor(m_Machines.end()) {}

CKVWorkCenter::~CKVWorkCenter() = default;

// The cursor starts at the copy's own end, because the source's iterator belongs to another list.
// This relies on m_Machines being declared before m_Cursor.
CKVWorkCenter::CKVWorkCenter(const CKVWorkCenter& o)
    : m_WCName(o.m_WCName), m_WCID(o.m_WCID), m_Machines(o.m_Machines), m_Cursor(m_Machines.end()) {}

CKVWorkCenter& CKVWorkCenter::operator=(const CKVWorkCenter& o) {
    if (this != &o) {
        m_WCName = o.m_WCName;
        m_WCID = o.m_WCID;
        m_Machines = o.m_Machines;
        // Replacing the contents may drop the node the cursor stood on, so the position is given
        // up.
        m_Cursor = m_Machines.end();
    }
    return *this;
}

void CKVWorkCenter::GetWCName(char* buffer, int size) const { shopcore::detail::CopyText(m_WCName, buffer, size); }

CKVMachine* CKVWorkCenter::CreateMachineOfKind(KV_MACHINE_TYPE type) {
    switch (type) {
    case KV_MAC_CUTTING: return new CKVCuttingMachine();
    case KV_MAC_PUNCH: return new CKVPunchMachine();
    case KV_MAC_COMBO: return new CKVComboMachine();
    case KV_MAC_PAINTING: return new CKVPaintingMachine();
    case KV_MAC_DEBURRING: return new CKVDeburringMachine();
    case KV_MAC_WELDING: return new CKVWeldingMachine();
    case KV_MAC_ASSEMBLY: return new CKVAssemblyMachine();
    case KV_MAC_BENDING: return new CKVBendingMachine();
    case KV_MAC_HARDWARE: return new CKVHardwareMachine();
    case KV_MAC_OTHER: return new CKVOtherMachine();
    default: return nullptr;
    }
}

CKVMachine* CKVWorkCenter::CreateMachineSub(KV_MACHINE_TYPE type, int id, const char* name,
                                            const char* picturePath, CTime updateTime, int toolInvId) {
    CKVMachine* m = CreateMachineOfKind(type);
    // An unknown kind leaves before either list is touched, so a failed call changes nothing.
    if (m == nullptr) return nullptr;
    m->SetWCID(m_WCID);
    m->SetMachineTypeID(type);
    m->SetMachineID(id);
    m->SetMachineName(name);
    m->SetMacPicturePath(picturePath);
    m->SetUpdateTime(updateTime);
    m->SetToolInvID(toolInvId);
    m->SetOperaState(KV_MAC_OPERA_DEFAULT);
    // Appending does not disturb the cursor: one standing at the end stays there and does not pick
    // up the new machine.
    m_Machines.push_back(m);
    CKVMachineList::Instance()->AddMachine(m);
    return m;
}

int CKVWorkCenter::AddMachine(KV_MACHINE_TYPE type, int id, const char* name, const char* picturePath,
                              CTime updateTime, int toolInvId) {
    CKVMachine* m = CreateMachineSub(type, id, name, picturePath, updateTime, toolInvId);
    if (m == nullptr) return 0;
    const KVOnTimeNode workday{CTimeSpan(0, 8, 0, 0), CTimeSpan(0, 17, 0, 0)};
    // Days 0 to 6 each get the same single 08:00-17:00 node.
    for (int day = 0; day < 7; ++day) m->SetTimeNode(workday, day);
    // The kinds' flags, switches and rates already start false or zero.
    return 1;
}

int CKVWorkCenter::AddMachineFromDB(KV_MACHINE_TYPE type, int id, const char* name, const char* picturePath,
                                    CTime updateTime, int toolInvId) {
    return CreateMachineSub(type, id, name, picturePath, updateTime, toolInvId) != nullptr ? 1 : 0;
}

// Neither the machine's work centre id nor the global list changes. The pointer must not be null,
// since the searches and Accept dereference each entry.
int CKVWorkCenter::AddTaskMachineForPMA(CKVMachine* machine) {
    m_Machines.push_back(machine);
    return 1;
}

int CKVWorkCenter::AddMachine(KV_MACHINE_TYPE, const char*) { return 1; }
int CKVWorkCenter::UpdMachineByListID(int, KV_MACHINE_TYPE, const char*) { return 1; }
int CKVWorkCenter::UpdMachineNameByListID(int, const char*) { return 1; }

int CKVWorkCenter::RemoveMachineByListID(int index) {
    if (index < 0 || index >= GetMachineCount()) return 0;
    auto it = std::next(m_Machines.begin(), index);
    CKVMachine* m = *it;
    // Erasing invalidates iterators to the node, so the cursor steps off first. With three
    // machines and the cursor on index 1, it ends on the former index 2, which is index 1 after
    // the erase.
    if (it == m_Cursor) ++m_Cursor;
    m_Machines.erase(it);
    // The global list gives up the pointer while the object still exists; the delete comes last.
    CKVMachineList::Instance()->RemvoeMachine(m);
    delete m;
    return 1;
}

CKVMachine* CKVWorkCenter::GetCurrentMachineByListID(int index) {
    if (index < 0 || index >= GetMachineCount()) return nullptr;
    return *std::next(m_Machines.begin(), index);
}

CKVMachine* CKVWorkCenter::FindMachine(const std::string& name) {
    for (CKVMachine* m : m_Machines)
        if (m->GetMachineName() == name) return m;
    return nullptr;
}

CKVMachine* CKVWorkCenter::FindMachine(int id) {
    for (CKVMachine* m : m_Machines)
        if (m->GetMachineID() == id) return m;
    return nullptr;
}

void CKVWorkCenter::Accept(CKVMachineVisitor& visitor) {
    for (CKVMachine* m : m_Machines) m->Accept(visitor);
}

void CKVWorkCenter::MoveToNextMachine() {
    // Advancing an end iterator is undefined, so stepping past the last machine is a no-op.
    if (m_Cursor != m_Machines.end()) ++m_Cursor;
}

CKVMachine* CKVWorkCenter::GetCurrentMachine() const { return m_Cursor == m_Machines.end() ? nullptr : *m_Cursor; }
