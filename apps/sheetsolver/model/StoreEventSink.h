// StoreEventSink: the receiver of a JournalledStore's change notices, and
// NoticeFlags, the word that says which notices a store sends. A sink may
// refuse a normal change (Changing answers 0) and may edit the new payload
// before it is stored.
#pragma once

#include <cstdint>

class JournalledStore;

class NoticeFlags {
public:
    enum : std::uint32_t { Changing = 1, Undone = 2, Redone = 4, All = 7 };

    void Set(std::uint32_t v) { value_ = v; }
    std::uint32_t Test(std::uint32_t mask) const { return value_ & mask; }
    void Add(std::uint32_t mask) { value_ |= mask; }
    void Remove(std::uint32_t mask) { value_ &= ~mask; }
    std::uint32_t Value() const { return value_; }

private:
    std::uint32_t value_ = 0;
};

class StoreEventSink {
public:
    // kind: 1 append, 2 update, 3 delete. record and other point at payloads
    // (for updates and deletions the store's copy with its trailer).
    virtual int Changing(JournalledStore* store, int kind, std::int32_t id, void* record, void* other);
    virtual int Undone(JournalledStore* store, int kind, std::int32_t id, void* record, void* other);
    virtual int Redone(JournalledStore* store, int kind, std::int32_t id, void* record, void* other);
    virtual ~StoreEventSink() = default;
};
