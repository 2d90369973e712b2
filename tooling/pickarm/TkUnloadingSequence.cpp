/*
 * Keeps three lists that are tied together only by the part's four identifiers: owned operations,
 * the order, and the stack locations. Adding to one list does not check the others, while
 * DeleteOperation cleans up in all three. Operations are held by raw pointer, so copying
 * duplicates them and the destructor deletes them. A single cursor, shared by GetFirstStackLoc and
 * GetNextStackLocs, walks the stack locations, and changes to that list end the walk.
 */
#include "tooling/pickarm/TkUnloadingSequence.h"

#include <algorithm>
#include <vector>

#include "tooling/pickarm/TkManager.h"

namespace pickarm {
namespace {

bool SameSet(const TkPartInstId& p, int first, int fourth) { return p.Id(0) == first && p.Id(3) == fourth; }

}  // namespace

TkUnloadingSequence::TkUnloadingSequence(const TkUnloadingSequence& o) { CopyFrom(o); }

TkUnloadingSequence& TkUnloadingSequence::operator=(const TkUnloadingSequence& o) {
    // Without this test, assigning a sequence to itself would destroy the operations before they
    // could be copied.
    if (this != &o) {
        DestroyOperations();
        CopyFrom(o);
    }
    return *this;
}

TkUnloadingSequence::~TkUnloadingSequence() { DestroyOperations(); }

void TkUnloadingSequence::CopyFrom(const TkUnloadingSequence& o) {
    m_stack = o.m_stack;
    m_order = o.m_order;
    // The other object's cursor points into its own list, so it cannot be taken over. The
    // operations are appended below, which is why the list must be empty on entry.
    m_cursorValid = false;
    for (const TkUnloadOperation* op : o.m_operations) m_operations.push_back(new TkUnloadOperation(*op));
}

void TkUnloadingSequence::DestroyOperations() {
    for (TkUnloadOperation* op : m_operations) delete op;
    m_operations.clear();
}

void TkUnloadingSequence::AddOperation(const TkUnloadOperation& op) {
    AddAndAttachOperation(new TkUnloadOperation(op));
}

void TkUnloadingSequence::AddAndAttachOperation(TkUnloadOperation* op) {
    if (op == nullptr) return;
    // An operation for the same part is replaced, not updated, and its order entry and stack
    // locations stay. Attaching the very pointer already held must change nothing, since deleting
    // it would leave a dangling entry.
    auto it = FindOperationByPartInstId(op->GetPartInstId());
    if (it != m_operations.end()) {
        if (*it == op) return;  // already held
        delete *it;
        m_operations.erase(it);
    }
    m_operations.push_back(op);
}

void TkUnloadingSequence::DeleteOperation(TkUnloadOperation* op) {
    // The search compares addresses only, so a pointer that is not held is never dereferenced.
    auto it = std::find(m_operations.begin(), m_operations.end(), op);
    if (it == m_operations.end()) return;
    const TkPartInstId part = op->GetPartInstId();
    DelStackLocation(part);
    DelOrder(part);
    m_operations.erase(it);
    delete op;
}

void TkUnloadingSequence::UpdateOperation(const TkUnloadOperation& op) {
    auto it = FindOperationByPartInstId(op.GetPartInstId());
    // Without a held operation for the part nothing is added. Parts compare by identifiers alone,
    // so copying the part below can still bring in a new rectangle.
    if (it == m_operations.end() || *it == &op) return;
    (*it)->SetPartInstId(op.GetPartInstId());
    (*it)->GetState() = op.GetState();
}

TkOperationList::iterator TkUnloadingSequence::FindOperationByPartInstId(const TkPartInstId& part) {
    return std::find_if(m_operations.begin(), m_operations.end(),
                        [&](const TkUnloadOperation* o) { return o->GetPartInstId() == part; });
}

TkOperationList::const_iterator TkUnloadingSequence::FindOperationByPartInstId(const TkPartInstId& part) const {
    return std::find_if(m_operations.begin(), m_operations.end(),
                        [&](const TkUnloadOperation* o) { return o->GetPartInstId() == part; });
}

int TkUnloadingSequence::DeleteSamePTSetOp(int first, int fourth) {
    if (m_operations.empty()) return 0;
    // DeleteOperation erases from m_operations, which would invalidate the iterator of a loop
    // running over that list, so the matches are collected first.
    std::vector<TkUnloadOperation*> doomed;
    for (TkUnloadOperation* op : m_operations)
        if (SameSet(op->GetPartInstId(), first, fourth)) doomed.push_back(op);
    for (TkUnloadOperation* op : doomed) DeleteOperation(op);
    return 1;
}

// Arm 1's location is taken from the sheet into the part's own coordinates, then back to the sheet
// for each instance of the set. If the host's conversion is a plain shift, a part at (100, 50)
// with arm 1 at (130, 60) gives (30, 10), and an instance at (300, 50) gets (330, 60). Without a
// client the location is used unconverted. The method can be const because only the pointed-to
// operations change.
int TkUnloadingSequence::UpdateStateSamePTSetOp(const TkUnloadOperation& op) const {
    TkClient* client = TkManager::Exists() ? TkManager::GetSingleton()->GetClient() : nullptr;
    TkPoint p = op.GetState().GetArmLocation(1);
    if (client) client->SheetToPart(op.GetPartInstId(), p);
    const TkPartInstId& part = op.GetPartInstId();
    // A copy of op's state first: op may be one of the held operations.
    const TkUnloaderState pick = op.GetState();
    for (TkUnloadOperation* o : m_operations) {
        if (!SameSet(o->GetPartInstId(), part.Id(0), part.Id(3))) continue;
        TkUnloaderState copy = pick;
        TkPoint q = p;
        if (client) client->PartToSheet(o->GetPartInstId(), q);
        copy.SetArmsLocation(q);
        o->GetState() = copy;
    }
    return 1;
}

int TkUnloadingSequence::SetOrder(const TkPartInstId& part) {
    if (IsPartInOrder(part)) return -1;
    m_order.push_back(part);
    return 0;
}

int TkUnloadingSequence::DelOrder(const TkPartInstId& part) {
    auto it = std::find(m_order.begin(), m_order.end(), part);
    if (it == m_order.end()) return 0;
    m_order.erase(it);
    return 1;
}

bool TkUnloadingSequence::IsPartInOrder(const TkPartInstId& part) const { return FindPartInOrder(part) != m_order.end(); }

TkOrderList::const_iterator TkUnloadingSequence::FindPartInOrder(const TkPartInstId& part) const {
    return std::find(m_order.begin(), m_order.end(), part);
}

// A part may be added more than once; lookup and deletion then act on its first entry.
void TkUnloadingSequence::AddStackLoc(const TkPartInstId& part, const TkPoint& p) {
    m_stack.emplace_back(part, p);
    m_cursorValid = false;
}

int TkUnloadingSequence::DelStackLocation(const TkPartInstId& part) {
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](const TkStackLoc& s) { return s.first == part; });
    if (it == m_stack.end()) return 0;
    m_stack.erase(it);
    // The cursor may point at the erased entry, so a walk in progress ends here and has to restart
    // with GetFirstStackLoc.
    m_cursorValid = false;
    return 1;
}

void TkUnloadingSequence::ClearStackLocs() {
    m_stack.clear();
    m_cursorValid = false;
}

TkStackLocList::const_iterator TkUnloadingSequence::FindStackLocByPartInstId(const TkPartInstId& part) const {
    return std::find_if(m_stack.begin(), m_stack.end(), [&](const TkStackLoc& s) { return s.first == part; });
}

int TkUnloadingSequence::GetFirstStackLoc(TkPartInstId& part, TkPoint& p) {
    if (m_stack.empty()) return 0;
    m_cursor = m_stack.begin();
    m_cursorValid = true;
    part = m_cursor->first;
    p = m_cursor->second;
    return 1;
}

// Returns 0 until GetFirstStackLoc has started a walk, and again from the end onwards. The output
// arguments are written only when 1 is returned.
int TkUnloadingSequence::GetNextStackLocs(TkPartInstId& part, TkPoint& p) {
    if (!m_cursorValid) return 0;
    ++m_cursor;
    if (m_cursor == m_stack.end()) {
        m_cursorValid = false;
        return 0;
    }
    part = m_cursor->first;
    p = m_cursor->second;
    return 1;
}

}  // namespace pickarm
