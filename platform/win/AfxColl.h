// The class library's list of object pointers (CObList): a doubly linked
// list walked by POSITION values. The list holds the pointers only; it never
// deletes the objects.
#pragma once

#include "platform/win/AfxTypes.h"
#include "platform/win/AfxWnd.h"

namespace win {

class CObList {
public:
    CObList() = default;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;
    ~CObList() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;
    CObject* RemoveHead();
    CObject* RemoveTail();
    POSITION AddHead(CObject* p);
    POSITION AddTail(CObject* p);
    void RemoveAll();

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }
    // The element at pos; pos moves to the next (null after the last).
    CObject*& GetNext(POSITION& pos);
    CObject* GetNext(POSITION& pos) const;
    CObject*& GetPrev(POSITION& pos);
    CObject* GetPrev(POSITION& pos) const;
    CObject*& GetAt(POSITION pos);
    CObject* GetAt(POSITION pos) const;
    void SetAt(POSITION pos, CObject* p);
    void RemoveAt(POSITION pos);
    POSITION InsertBefore(POSITION pos, CObject* p);
    POSITION InsertAfter(POSITION pos, CObject* p);
    // The first position holding p after `after` (from the head for null).
    POSITION Find(CObject* p, POSITION after = nullptr) const;
    // The position of the 0-based index, null when out of range.
    POSITION FindIndex(int index) const;

private:
    struct Node {
        Node* prev;
        Node* next;
        CObject* data;
    };
    static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* N(POSITION p) { return reinterpret_cast<Node*>(p); }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

}  // namespace win
