// Everything known about unloading one sheet: an operation per part
// instance (owned), the unloading order and the stack locations where the
// parts are put down.
#pragma once

#include <list>
#include <utility>
#include <vector>

#include "tooling/pickarm/TkUnloaderState.h"

namespace pickarm {

using TkStackLoc = std::pair<TkPartInstId, TkPoint>;
using TkStackLocList = std::list<TkStackLoc>;
using TkOperationList = std::list<TkUnloadOperation*>;
using TkOrderList = std::list<TkPartInstId>;

class PICKARM_API TkUnloadingSequence {
public:
    TkUnloadingSequence() = default;
    TkUnloadingSequence(const TkUnloadingSequence& o);
    TkUnloadingSequence& operator=(const TkUnloadingSequence& o);
    virtual ~TkUnloadingSequence();

    // A copy; the part's earlier operation is destroyed and the new one
    // goes to the end.
    void AddOperation(const TkUnloadOperation& op);
    // The same, taking ownership; null is ignored.
    void AddAndAttachOperation(TkUnloadOperation* op);
    // Removes and destroys a held operation with its order entry and first
    // stack location; a pointer not held is left alone.
    void DeleteOperation(TkUnloadOperation* op);
    void UpdateOperation(const TkUnloadOperation& op);
    TkOperationList::iterator FindOperationByPartInstId(const TkPartInstId& part);
    TkOperationList::const_iterator FindOperationByPartInstId(const TkPartInstId& part) const;
    TkOperationList::iterator GetOperationsBegin() { return m_operations.begin(); }
    TkOperationList::iterator GetOperationsEnd() { return m_operations.end(); }
    TkOperationList::const_iterator GetOperationsBegin() const { return m_operations.begin(); }
    TkOperationList::const_iterator GetOperationsEnd() const { return m_operations.end(); }
    int GetNumberOfOperations() const { return static_cast<int>(m_operations.size()); }
    bool IsSequenceEmpty() const { return m_operations.empty(); }
    // 0 when nothing is held; else deletes every operation of the set and returns 1.
    int DeleteSamePTSetOp(int first, int fourth);
    // Gives every operation of op's set op's pick, placed through the host
    // for each instance; returns 1.
    int UpdateStateSamePTSetOp(const TkUnloadOperation& op) const;

    // 0 when appended, -1 when already there.
    int SetOrder(const TkPartInstId& part);
    int DelOrder(const TkPartInstId& part);
    bool IsPartInOrder(const TkPartInstId& part) const;
    TkOrderList::const_iterator FindPartInOrder(const TkPartInstId& part) const;
    TkOrderList::const_iterator GetOrderBegin() const { return m_order.begin(); }
    TkOrderList::const_iterator GetOrderEnd() const { return m_order.end(); }
    int GetNumberOfSequence() const { return static_cast<int>(m_order.size()); }
    int GetNumberOfOrderedOperations() const { return static_cast<int>(m_order.size()); }

    void AddStackLoc(const TkPartInstId& part, const TkPoint& p);
    int DelStackLocation(const TkPartInstId& part);
    void ClearStackLocs();
    bool IsStackEmpty() const { return m_stack.empty(); }
    TkStackLocList::const_iterator FindStackLocByPartInstId(const TkPartInstId& part) const;
    TkStackLocList::const_iterator GetStackLocBegin() const { return m_stack.begin(); }
    TkStackLocList::const_iterator GetstackLocEnd() const { return m_stack.end(); }
    int GetFirstStackLoc(TkPartInstId& part, TkPoint& p);
    int GetNextStackLocs(TkPartInstId& part, TkPoint& p);

private:
    void CopyFrom(const TkUnloadingSequence& o);
    void DestroyOperations();

    TkStackLocList::const_iterator m_cursor;
    bool m_cursorValid = false;
    TkStackLocList m_stack;
    TkOperationList m_operations;
    TkOrderList m_order;
};

}  // namespace pickarm
