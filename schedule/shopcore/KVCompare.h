// The probe functors by which ShopCore finds and orders its elements, and the
// ordering rule every sorted list follows: a new element goes in front of the
// first element the functor built from it accepts, else at the end.
#pragma once

#include <list>

// True when the probe equals *p (each element class says what "equal" means).
template <class T>
class CKVEqual {
public:
    explicit CKVEqual(const T& ref) : m_Ref(ref) {}
    CKVEqual(const CKVEqual&) = default;
    CKVEqual& operator=(const CKVEqual&) = default;
    virtual ~CKVEqual() = default;
    bool operator()(const T* p) const { return m_Ref == *p; }

private:
    T m_Ref;
};

// True when the probe orders before *p.
template <class T>
class CKVLess {
public:
    explicit CKVLess(const T& ref) : m_Ref(ref) {}
    CKVLess(const CKVLess&) = default;
    CKVLess& operator=(const CKVLess&) = default;
    virtual ~CKVLess() = default;
    bool operator()(const T* p) const { return m_Ref < *p; }

private:
    T m_Ref;
};

// True when the probe's sort time is not later than p's: inserting before
// the first such element keeps a list ascending and puts a newcomer in front
// of the elements with the same time.
template <class T>
class CKVEarlier {
public:
    explicit CKVEarlier(const T& ref) : m_Ref(ref) {}
    CKVEarlier(const CKVEarlier&) = default;
    CKVEarlier& operator=(const CKVEarlier&) = default;
    virtual ~CKVEarlier() = default;
    bool operator()(const T* p) const { return !(m_Ref.GetSortTime() > p->GetSortTime()); }

private:
    T m_Ref;
};

namespace shopcore {

// Inserts `elem` before the first element `accept` answers true for.
template <class T, class F>
typename std::list<T*>::iterator InsertBefore(std::list<T*>& list, T* elem, const F& accept) {
    auto it = list.begin();
    while (it != list.end() && !accept(*it)) ++it;
    return list.insert(it, elem);
}

}  // namespace shopcore
