// The work centre list singleton and its dummies.
#include "schedule/shopcore/CKVWorkCenterList.h"

#include <iterator>
#include <unordered_set>

namespace {
// Set by Instance and cleared by Release or by the destructor of the list it points to; while it
// is null, the next Instance call builds a new, empty list.
CKVWorkCenterList* g_WCList = nullptr;
}

CKVWorkCenterList* CKVWorkCenterList::Instance() {
    if (g_WCList == nullptr) g_WCList = new CKVWorkCenterList();
    return g_WCList;
}

void CKVWorkCenterList::Release() {
    delete g_WCList;
    g_WCList = nullptr;
}

CKVWorkCenterList::CKVWorkCenterList() : m_Cursor(m_WCs.end()) {}

CKVWorkCenterList::~CKVWorkCenterList() {
    // Copies are built with m_Owning false, so destroying one leaves the shared work centres
    // alive.
    if (m_Owning) RemoveAllWC();
    // Destroying a copy must not clear the pointer to the real singleton.
    if (g_WCList == this) g_WCList = nullptr;
}

CKVWorkCenterList::CKVWorkCenterList(const CKVWorkCenterList& o)
    : m_WCs(o.m_WCs),
      m_Cursor(m_WCs.end()),
      m_InitFlag(o.m_InitFlag),
      m_DummyMachine(o.m_DummyMachine),
      m_DummyWC(o.m_DummyWC),
      m_Owning(false) {}

CKVWorkCenterList& CKVWorkCenterList::operator=(const CKVWorkCenterList& o) {
    if (this != &o) {
        m_WCs = o.m_WCs;
        m_Cursor = m_WCs.end();
        m_InitFlag = o.m_InitFlag;
    }
    return *this;
}

// Ids are not checked for duplicates; FindWorkCenter returns the earliest entry with a given id.
int CKVWorkCenterList::AddWC(int id, const char* name) {
    CKVWorkCenter* wc = new CKVWorkCenter();
    wc->SetWCID(id);
    wc->SetWCName(name);
    m_WCs.push_back(wc);
    return 1;
}

int CKVWorkCenterList::AddWC(CKVWorkCenter* wc) {
    m_WCs.push_back(wc);
    return 1;
}

int CKVWorkCenterList::AddWC(const char*) { return 1; }

bool CKVWorkCenterList::UpdWCByListID(int index, const char* name) {
    if (index < 0 || index >= GetWCCount()) return false;
    (*std::next(m_WCs.begin(), index))->SetWCName(name);
    return true;
}

int CKVWorkCenterList::RemoveWCByListID(int index) {
    if (index < 0 || index >= GetWCCount()) return 0;
    auto it = std::next(m_WCs.begin(), index);
    CKVWorkCenter* wc = *it;
    // The cursor moves to the following work centre before its node disappears.
    if (it == m_Cursor) ++m_Cursor;
    m_WCs.erase(it);
    delete wc;
    return 1;
}

bool CKVWorkCenterList::RemoveAllWC() {
    WCList wcs;
    // The member list is emptied before the first delete, so it never holds a pointer to a deleted
    // work centre.
    wcs.swap(m_WCs);
    // After the swap, an iterator to an element would follow its node into the local list, hence
    // the reset.
    m_Cursor = m_WCs.end();
    // The same pointer can be added twice through AddWC, and the set makes sure it is deleted
    // once: for A, B, A the third insert fails and is skipped.
    std::unordered_set<CKVWorkCenter*> deleted;
    for (CKVWorkCenter* wc : wcs)
        if (deleted.insert(wc).second) delete wc;
    return true;
}

CKVWorkCenter* CKVWorkCenterList::FindWorkCenter(int id) {
    for (CKVWorkCenter* wc : m_WCs)
        if (wc->GetWCID() == id) return wc;
    return nullptr;
}

// Work centres are searched in list order, so the first one holding the id decides. The dummy
// machine is not searched.
CKVMachine* CKVWorkCenterList::FindMachine(int id) {
    for (CKVWorkCenter* wc : m_WCs)
        if (CKVMachine* m = wc->FindMachine(id)) return m;
    return nullptr;
}

CKVMachine* CKVWorkCenterList::FindMachine(const std::string& name) {
    for (CKVWorkCenter* wc : m_WCs)
        if (CKVMachine* m = wc->FindMachine(name)) return m;
    return nullptr;
}

CKVWorkCenter* CKVWorkCenterList::GetCurrentWCByListID(int index) {
    if (index < 0 || index >= GetWCCount()) return nullptr;
    return *std::next(m_WCs.begin(), index);
}

void CKVWorkCenterList::Accept(CKVMachineVisitor& visitor) {
    for (CKVWorkCenter* wc : m_WCs) wc->Accept(visitor);
}

void CKVWorkCenterList::MoveToNextWC() {
    if (m_Cursor != m_WCs.end()) ++m_Cursor;
}

CKVWorkCenter* CKVWorkCenterList::GetCurrentWC() const { return m_Cursor == m_WCs.end() ? nullptr : *m_Cursor; }

CKVWorkCenter* CKVWorkCenterList::CreateDummyWC(const char* name, int id) {
    m_DummyWC = new CKVWorkCenter();
    m_DummyWC->SetWCName(name);
    m_DummyWC->SetWCID(id);
    return m_DummyWC;
}

CKVMachine* CKVWorkCenterList::CreateDummyMachine(KV_MACHINE_TYPE type, int id) {
    // CreateMachineOfKind is called directly, because CreateMachineSub would enter the dummy in
    // the global machine list.
    CKVMachine* m = CKVWorkCenter::CreateMachineOfKind(type);
    if (m != nullptr) m_DummyMachine = m;
    // A kind outside 0..9 creates nothing: the existing dummy, if any,
    // takes the type and id.
    if (m_DummyMachine != nullptr) {
        // With a cutting dummy present and type 12 requested, the object stays a CKVCuttingMachine
        // but reports type 12. With no dummy present, the result is null.
        m_DummyMachine->SetMachineTypeID(type);
        m_DummyMachine->SetMachineID(id);
    }
    return m_DummyMachine;
}

void CKVWorkCenterList::ReleaseDummyWC() {
    delete m_DummyWC;
    // Clearing the pointer makes a second release harmless and lets GetDummyWC report that there
    // is none.
    m_DummyWC = nullptr;
}

void CKVWorkCenterList::ReleaseDummyMachine() {
    delete m_DummyMachine;
    m_DummyMachine = nullptr;
}
