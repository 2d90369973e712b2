// JournalledStore: the store of one model table. Each record carries an
// 8-byte trailer (state, link) behind its payload that tells fresh, live,
// shared and deleted records apart and threads the deleted records into a
// reusable chain and a chain held for undo. Every change is announced to a
// StoreEventSink first and, while journalling is on, entered in a Journal.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "apps/sheetsolver/model/BaseStor.h"
#include "apps/sheetsolver/model/Journal.h"
#include "apps/sheetsolver/model/StoreEventSink.h"

class JournalledStore : public BaseStor {
public:
    // Trailer state words: fresh (appended, never written) and the head /
    // end mark of a deleted chain.
    static constexpr std::int32_t kFresh = 0x7FFFFFFE;
    static constexpr std::int32_t kChainEnd = 0x7FFFFFFF;
    // Read result of a fresh record.
    static constexpr std::int32_t kFreshRead = -2147483647 - 1;

    JournalledStore(std::uint32_t payloadSize, StoreEventSink* sink);
    ~JournalledStore() override;

    std::uint32_t PayloadSize() const { return RecordSize() - 8; }
    StoreEventSink* Sink() const { return sink_; }
    NoticeFlags& Notices() { return notices_; }
    std::int32_t FreeHead() const { return freeHead_; }
    std::int32_t HeldHead() const { return heldHead_; }

    void Clear();
    // A fresh record, reused from the free chain unless forceNew; with out
    // given the record stays locked and its address is returned.
    std::int32_t Append(std::uint8_t** out = nullptr, int forceNew = 0);
    // The sink may change the payload in place before it is stored.
    std::int32_t Write(void* payload, std::int32_t id);
    std::int32_t Delete(std::int32_t id);
    // +id live, -id deleted, kFreshRead fresh, 0 outside; the payload is
    // copied whatever the state.
    std::int32_t Read(void* payload, std::int32_t id) {
        if (id < 1) id = static_cast<std::int32_t>(Count()) + id;
        if (!Inside(id) || !payload) return 0;
        std::uint8_t* r = Peek(static_cast<std::uint32_t>(id));
        if (!r) return 0;
        std::memcpy(payload, r, PayloadSize());
        const std::uint8_t* t = Trailer(r);
        const auto state = static_cast<std::int32_t>(static_cast<std::uint32_t>(t[0]) |
                                                     (static_cast<std::uint32_t>(t[1]) << 8) |
                                                     (static_cast<std::uint32_t>(t[2]) << 16) |
                                                     (static_cast<std::uint32_t>(t[3]) << 24));
        Unlock();
        if (state == kFresh) return kFreshRead;
        return state > 0 ? -id : id;
    }
    std::int32_t AddRef(std::int32_t id);
    std::int32_t SaveForUndo(std::int32_t id);
    int MarkDeleted(std::int32_t id);
    int Revive(std::int32_t id);
    // The trailer's state word of a record whose address Lock gave.
    std::uint8_t* Trailer(std::uint8_t* record) const { return record + PayloadSize(); }
    // Both trailer words of record id; 0 when outside.
    int TrailerWords(std::int32_t id, std::int32_t* state, std::int32_t* link);

    int EnableJournal(int on);
    void SetStep(std::uint32_t step);
    std::uint32_t GetStep() const;
    Journal* GetJournal() const { return journal_.get(); }

    // Takes back (makes again) one change of the step; the kind applied, 0
    // when nothing of the step is left. The sink hears of it afterwards
    // (before, for a deletion made again).
    int Undo(std::uint32_t step);
    int Redo(std::uint32_t step);

private:
    bool Inside(std::int32_t id) const { return id >= 1 && static_cast<std::uint32_t>(id) <= Count(); }
    static bool IsRecordId(std::int32_t v) { return v >= 1 && v <= 0x7FFFFFFD; }
    std::int32_t StateOf(std::uint32_t id);
    void SetTrailer(std::uint32_t id, std::int32_t state, std::int32_t link);
    // Copies the record's current payload into a backup taken from the free
    // chain or added, journals UPDATE (id, backup) and holds the backup.
    std::int32_t Backup(std::int32_t id, const std::uint8_t* oldPayload);
    std::int32_t TakeSlot();
    // Exchanges the payloads of a record and its backup (trailers stay).
    void SwapWithBackup(std::int32_t id, std::int32_t backup, bool undo);

    NoticeFlags notices_;
    StoreEventSink* sink_;
    std::unique_ptr<Journal> journal_;
    std::int32_t freeHead_ = 0;
    std::int32_t heldHead_ = 0;
    std::vector<std::uint8_t> scratchA_;
    std::vector<std::uint8_t> scratchB_;
};
