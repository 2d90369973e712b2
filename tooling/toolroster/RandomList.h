// The owning record lists of a tool inventory. Records are held by value in
// one growable array and never move when a record is inserted in the middle:
// an ordered list keeps a position index of int pages instead, so inserting
// shifts only ints. The host program is built against this header, so the
// layout and the error codes are part of its contract.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace toolroster {

class memory_error : public std::runtime_error {
public:
    memory_error() : std::runtime_error("memory not enough!") {}
};

// Error codes of a list.
enum ListError : int {
    kListOk = 0,
    kListNoFirstPage = 1,  // the first index page cannot be allocated
    kListPageMissing = 2,  // an index page is missing
    kListSticky = 6,       // never set here; survives ResetError
    kListNoPrevious = 8,   // no record before the current one
    kListNoNext = 9,       // no record after the current one, or none current
    kListEmpty = 10,
};

template <class T>
class RandomList {
public:
    static constexpr int kPageEntries = 4079;
    static constexpr int kNoCurrent = -3;

    // Called with 1 before a record is added and after a non-empty list is
    // cleared; one hook per record type, null unless the host sets it.
    static inline void (*s_changeHook)(int) = nullptr;

    explicit RandomList(int mode = 0) {
        core = new (std::nothrow) Core;
        if (!core) throw memory_error();
        core->mode = mode;
        if (mode == 1) AddPage();
    }
    RandomList(const RandomList&) = delete;
    RandomList& operator=(const RandomList&) = delete;
    virtual ~RandomList() {
        Clear();
        for (int* p : core->pages) delete[] p;
        delete core;
    }

    int Count() const { return core->count; }
    int Error() const { return core->error; }
    void ResetError() {
        if (core->error != kListSticky) core->error = kListOk;
    }
    bool Modified() const { return core->modified != 0; }

    void Clear() {
        if (core->count == 0) return;
        core->records.clear();
        for (int* p : core->pages) delete[] p;
        core->pages.clear();
        core->lastPage = -1;
        core->count = 0;
        core->current = kNoCurrent;
        core->reordered = 0;
        core->error = kListOk;
        core->modified = 1;
        if (notify && s_changeHook) s_changeHook(1);
    }

    int Rewind() {
        core->current = kNoCurrent;
        if (core->count == 0) Clear();
        if (core->error == kListNoNext) core->error = kListOk;
        return core->error;
    }

    bool ReadNext(T& out) { return Finish(Read(Move::Next, 0, &out)); }
    bool ReadPrevious(T& out) { return Finish(Read(Move::Previous, 0, &out)); }
    bool ReadCurrent(T& out) { return Finish(Read(Move::Current, 0, &out)); }
    // n is 1-based; 0 and n above Count fail.
    bool ReadAt(int n, T* out) {
        if (!out || n == 0) return false;
        return Finish(Read(Move::At, n, out));
    }
    bool ReadAt(int n, T& out) { return ReadAt(n, &out); }

    void Append(const T& record) { Add(record, -1); }

protected:
    // Makes the copy the record at 1-based position n (n == Count+1 appends).
    void InsertAtPosition(const T& record, int n) {
        if (n < 1 || n > core->count + 1 || core->mode != 1) {
            Add(record, -1);
            return;
        }
        Add(record, n - 1);
    }

    int notify = 1;

private:
    struct Core {
        std::vector<T> records;
        int mode = 0;
        std::vector<int*> pages;  // position index, kPageEntries ints each
        int lastPage = -1;
        int count = 0;
        int current = kNoCurrent;
        int reordered = 0;
        int error = kListOk;
        int modified = 0;
    };
    enum class Move { Next, Previous, Current, At };

    bool AddPage() {
        int* page = new (std::nothrow) int[kPageEntries];
        if (!page) {
            if (core->pages.empty()) core->error = kListNoFirstPage;
            return false;
        }
        core->pages.push_back(page);
        core->lastPage = static_cast<int>(core->pages.size()) - 1;
        return true;
    }
    int* Slot(int position) {
        const std::size_t page = static_cast<std::size_t>(position / kPageEntries);
        if (page >= core->pages.size() || !core->pages[page]) return nullptr;
        return &core->pages[page][position % kPageEntries];
    }

    bool Read(Move move, int n, T* out) {
        Core& c = *core;
        if (c.count == 0) {
            c.error = kListEmpty;
            return false;
        }
        int pos = c.current;
        switch (move) {
        case Move::Next:
            if (pos == kNoCurrent) pos = 0;
            else if (pos >= c.count - 1) {
                c.error = kListNoNext;
                return false;
            } else ++pos;
            break;
        case Move::Previous:
            if (pos == 0) {
                c.error = kListNoPrevious;
                return false;
            }
            pos = pos == kNoCurrent ? c.count - 1 : pos - 1;
            break;
        case Move::Current:
            if (pos == kNoCurrent) {
                c.error = kListNoNext;
                return false;
            }
            break;
        case Move::At:
            if (n < 1 || n > c.count) {
                c.error = kListNoNext;
                return false;
            }
            pos = n - 1;
            break;
        }
        int record = pos;
        if (c.mode == 1 && c.reordered) {
            const int* slot = Slot(pos);
            if (!slot) {
                c.error = kListPageMissing;
                return false;
            }
            record = *slot;
        }
        *out = c.records[static_cast<std::size_t>(record)];
        c.current = pos;
        return true;
    }
    bool Finish(bool read) {
        const bool ok = read && core->error == kListOk;
        ResetError();
        return ok;
    }

    // position: 0-based place in an ordered list, -1 for the end.
    void Add(const T& record, int position) {
        if (notify && s_changeHook) s_changeHook(1);
        Core& c = *core;
        c.records.push_back(record);
        const int number = c.count;
        ++c.count;
        c.current = number;
        c.modified = 1;
        if (c.error == kListEmpty) c.error = kListOk;
        if (c.mode != 1) return;
        // Make room for one more index entry.
        if (static_cast<std::size_t>(number) >= c.pages.size() * kPageEntries && !AddPage()) return;
        if (position < 0 || position >= number) {
            *Slot(number) = number;
            return;
        }
        for (int p = number; p > position; --p) *Slot(p) = *Slot(p - 1);
        *Slot(position) = number;
        c.reordered = 1;
    }

    Core* core = nullptr;
};

template <class T>
class OrderedList : public RandomList<T> {
public:
    OrderedList() : RandomList<T>(1) {}
    void InsertAt(const T& record, int n) { this->InsertAtPosition(record, n); }
};

}  // namespace toolroster
