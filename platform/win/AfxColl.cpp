/*
 * Implements the pointer list as separately allocated nodes joined both ways, with the node's
 * address serving as its POSITION. The head, the tail and the count must change together: an empty
 * list has both ends null and a count of 0. Adding or removing a node leaves the positions of the
 * others valid, while the position of a removed node dangles. Reading or removing at an end, or at
 * a null position, is a caller's error caught by an assertion, but the two inserts accept null.
 */
#include "platform/win/AfxColl.h"

#include "platform/core/Assert.h"

namespace win {

CObject*& CObList::GetHead() {
    PLAT_ASSERT(m_head != nullptr);
    return m_head->data;
}
CObject* CObList::GetHead() const {
    PLAT_ASSERT(m_head != nullptr);
    return m_head->data;
}
CObject*& CObList::GetTail() {
    PLAT_ASSERT(m_tail != nullptr);
    return m_tail->data;
}
CObject* CObList::GetTail() const {
    PLAT_ASSERT(m_tail != nullptr);
    return m_tail->data;
}

CObject* CObList::RemoveHead() {
    PLAT_ASSERT(m_head != nullptr);
    // The pointer is read first because RemoveAt frees the node that holds it.
    CObject* p = m_head->data;
    RemoveAt(Pos(m_head));
    return p;
}

CObject* CObList::RemoveTail() {
    PLAT_ASSERT(m_tail != nullptr);
    CObject* p = m_tail->data;
    RemoveAt(Pos(m_tail));
    return p;
}

POSITION CObList::AddHead(CObject* p) {
    Node* n = new Node{nullptr, m_head, p};
    // In an empty list the new node becomes the tail as well.
    if (m_head) m_head->prev = n;
    else m_tail = n;
    m_head = n;
    ++m_count;
    return Pos(n);
}

POSITION CObList::AddTail(CObject* p) {
    Node* n = new Node{m_tail, nullptr, p};
    if (m_tail) m_tail->next = n;
    else m_head = n;
    m_tail = n;
    ++m_count;
    return Pos(n);
}

void CObList::RemoveAll() {
    for (Node* n = m_head; n;) {
        // The link is read before the delete, since the node is gone afterwards.
        Node* next = n->next;
        delete n;
        n = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
}

CObject*& CObList::GetNext(POSITION& pos) {
    Node* n = N(pos);
    PLAT_ASSERT(n != nullptr);
    // The position moves on before the element is returned, so the caller may remove that element
    // and still continue the walk.
    pos = Pos(n->next);
    return n->data;
}
CObject* CObList::GetNext(POSITION& pos) const {
    Node* n = N(pos);
    PLAT_ASSERT(n != nullptr);
    pos = Pos(n->next);
    return n->data;
}
CObject*& CObList::GetPrev(POSITION& pos) {
    Node* n = N(pos);
    PLAT_ASSERT(n != nullptr);
    pos = Pos(n->prev);
    return n->data;
}
CObject* CObList::GetPrev(POSITION& pos) const {
    Node* n = N(pos);
    PLAT_ASSERT(n != nullptr);
    pos = Pos(n->prev);
    return n->data;
}
CObject*& CObList::GetAt(POSITION pos) {
    PLAT_ASSERT(pos != nullptr);
    return N(pos)->data;
}
CObject* CObList::GetAt(POSITION pos) const {
    PLAT_ASSERT(pos != nullptr);
    return N(pos)->data;
}
void CObList::SetAt(POSITION pos, CObject* p) {
    PLAT_ASSERT(pos != nullptr);
    N(pos)->data = p;
}

void CObList::RemoveAt(POSITION pos) {
    Node* n = N(pos);
    PLAT_ASSERT(n != nullptr);
    // A missing neighbour means the node was at that end, so the head or tail moves instead of a
    // link.
    if (n->prev) n->prev->next = n->next;
    else m_head = n->next;
    if (n->next) n->next->prev = n->prev;
    else m_tail = n->prev;
    delete n;
    --m_count;
}

POSITION CObList::InsertBefore(POSITION pos, CObject* p) {
    Node* at = N(pos);
    // With no position to insert before, the element goes to the front; InsertAfter likewise
    // appends.
    if (!at) return AddHead(p);
    Node* n = new Node{at->prev, at, p};
    if (at->prev) at->prev->next = n;
    else m_head = n;
    // This link changes last, because the lines above still need the old predecessor.
    at->prev = n;
    ++m_count;
    return Pos(n);
}

POSITION CObList::InsertAfter(POSITION pos, CObject* p) {
    Node* at = N(pos);
    if (!at) return AddTail(p);
    Node* n = new Node{at, at->next, p};
    if (at->next) at->next->prev = n;
    else m_tail = n;
    at->next = n;
    ++m_count;
    return Pos(n);
}

POSITION CObList::Find(CObject* p, POSITION after) const {
    // The search starts past the given position, so passing each result back in steps through
    // duplicates.
    for (Node* n = after ? N(after)->next : m_head; n; n = n->next)
        if (n->data == p) return Pos(n);
    return nullptr;
}

POSITION CObList::FindIndex(int index) const {
    // Once the index is in range the walk can't run off the end; index 2 takes two steps from the
    // head.
    if (index < 0 || index >= m_count) return nullptr;
    Node* n = m_head;
    while (index-- > 0) n = n->next;
    return Pos(n);
}

}  // namespace win
