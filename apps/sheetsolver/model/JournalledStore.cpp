// JournalledStore: trailers, deleted chains, change notices and journal.
#include "apps/sheetsolver/model/JournalledStore.h"

#include <cstring>

#include "apps/sheetsolver/model/detail/Bytes.h"

using namespace model_detail;

// Stores fixed-size records that can be shared, deleted, reused and restored, with two trailer
// words behind each payload. State 0 is a live record with one holder, each further holder lowers
// it by one, and a positive state means fresh or deleted. Write and Delete first ask the sink,
// which can refuse, and the journal notes what Undo and Redo later take back or repeat. Deleted
// records form a doubly linked chain; while a journal runs, newly deleted ones are held there and
// not reused, because an undo may need them.
int StoreEventSink::Changing(JournalledStore*, int, std::int32_t, void*, void*) { return 1; }
// The store does not use the results of Undone and Redone; only a 0 from Changing stops an
// operation.
int StoreEventSink::Undone(JournalledStore*, int, std::int32_t, void*, void*) { return 1; }
int StoreEventSink::Redone(JournalledStore*, int, std::int32_t, void*, void*) { return 1; }

// The 8 extra bytes are the trailer. Without a sink, scratchA_ stays empty until EnableJournal
// sizes it.
JournalledStore::JournalledStore(std::uint32_t payloadSize, StoreEventSink* sink)
    : BaseStor(payloadSize + 8), sink_(sink) {
    if (sink_) scratchA_.assign(RecordSize(), 0);
}

JournalledStore::~JournalledStore() { Unlock(); }

// The journal goes with its whole history and stays off until EnableJournal is called again.
void JournalledStore::Clear() {
    journal_.reset();
    scratchB_.clear();
    scratchB_.shrink_to_fit();
    BaseStor::Clear();
    freeHead_ = 0;
    heldHead_ = 0;
}

std::int32_t JournalledStore::StateOf(std::uint32_t id) {
    std::uint8_t* r = Lock(id);
    return r ? GetI32(Trailer(r)) : 0;
}

void JournalledStore::SetTrailer(std::uint32_t id, std::int32_t state, std::int32_t link) {
    std::uint8_t* r = Lock(id);
    if (!r) return;
    PutI32(Trailer(r), state);
    PutI32(Trailer(r) + 4, link);
}

int JournalledStore::TrailerWords(std::int32_t id, std::int32_t* state, std::int32_t* link) {
    if (!Inside(id)) return 0;
    std::uint8_t* r = Peek(static_cast<std::uint32_t>(id));
    if (!r) return 0;
    if (state) *state = GetI32(Trailer(r));
    if (link) *link = GetI32(Trailer(r) + 4);
    Unlock();
    return 1;
}

// Draws only from freeHead_, so records deleted while the journal runs are not handed out. Returns
// 0 on failure.
std::int32_t JournalledStore::TakeSlot() {
    if (freeHead_) {
        const std::int32_t id = freeHead_;
        return Revive(id) ? id : 0;
    }
    return static_cast<std::int32_t>(AddRecord());
}

// Reserves a record without notice or journal entry; the first Write to its id makes up for both.
// A non-zero forceNew passes over the free chain. With out given, the record stays locked for the
// caller to fill.
std::int32_t JournalledStore::Append(std::uint8_t** out, int forceNew) {
    std::int32_t id;
    if (!forceNew && freeHead_) {
        id = freeHead_;
        if (!Revive(id)) return 0;
    } else {
        id = static_cast<std::int32_t>(AddRecord());
        if (id == 0) return 0;
    }
    std::uint8_t* r = out ? Lock(static_cast<std::uint32_t>(id)) : Peek(static_cast<std::uint32_t>(id));
    if (!r) return 0;
    PutI32(Trailer(r), kFresh);
    PutI32(Trailer(r) + 4, kFresh);
    if (out)
        *out = r;
    else
        Unlock();
    return id;
}

// Needs a journal. The old payload goes into a slot of its own, and the UPDATE entry names the
// record as address and that slot as previous.
std::int32_t JournalledStore::Backup(std::int32_t id, const std::uint8_t* oldPayload) {
    const std::int32_t backup = TakeSlot();
    if (backup == 0) return 0;
    std::uint8_t* b = Lock(static_cast<std::uint32_t>(backup));
    if (!b) return 0;
    std::memcpy(b, oldPayload, PayloadSize());
    PutI32(Trailer(b), 0);
    PutI32(Trailer(b) + 4, 0);
    journal_->Add(JournalEntryKind::UPDATE, static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(backup));
    // Puts the slot into the held chain, so that it counts as deleted and is not reused while the
    // journal runs. Its state had to be 0 first, because MarkDeleted refuses a positive one.
    if (!MarkDeleted(backup)) return 0;
    return backup;
}

std::int32_t JournalledStore::Write(void* payload, std::int32_t id) {
    if (!payload) return 0;
    const std::uint32_t size = PayloadSize();
    if (id < 0) id = static_cast<std::int32_t>(Count()) + id;
    if (!Inside(id)) {
        // A new record: the sink hears of it under the id it will get.
        id = freeHead_ ? freeHead_ : static_cast<std::int32_t>(Count() + 1);
        if (sink_ && notices_.Test(NoticeFlags::Changing)) {
            if (!sink_->Changing(this, 1, id, payload, nullptr)) return 0;
        }
        // Taken only after the sink has agreed, so a refusal leaves no empty slot behind.
        const std::int32_t slot = TakeSlot();
        if (slot == 0) return 0;
        id = slot;
        std::uint8_t* r = Peek(static_cast<std::uint32_t>(id));
        if (!r) return 0;
        std::memcpy(r, payload, size);
        PutI32(Trailer(r), 0);
        PutI32(Trailer(r) + 4, 0);
        Unlock();
        if (journal_) journal_->Add(JournalEntryKind::APPEND, static_cast<std::uint32_t>(id), 0);
        return id;
    }
    const auto n = static_cast<std::uint32_t>(id);
    std::uint8_t* r = Peek(n);
    if (!r) return 0;
    std::int32_t state = GetI32(Trailer(r));
    const bool fresh = state == kFresh;
    // A fresh record has a positive state like a deleted one but must pass: this is its first
    // write, announced and journalled as an append.
    if (state > 0 && !fresh) {
        Unlock();
        return 0;  // deleted
    }
    if (sink_ && notices_.Test(NoticeFlags::Changing)) {
        std::memcpy(scratchA_.data(), r, RecordSize());
        Unlock();
        // The sink may touch other records of this store (bin links).
        if (!sink_->Changing(this, fresh ? 1 : 2, id, payload, scratchA_.data())) return 0;
        r = Peek(n);
        if (!r) return 0;
    }
    if (journal_) {
        if (fresh) {
            journal_->Add(JournalEntryKind::APPEND, n, 0);
        } else {
            // Copied here even if the sink was just given a copy, because a sink that writes to
            // this store uses scratchA_ too.
            std::memcpy(scratchA_.data(), r, RecordSize());
            Unlock();
            if (Backup(id, scratchA_.data()) == 0) return 0;
            // Fetched again because Backup has worked on other records and may have added one.
            r = Peek(n);
            if (!r) return 0;
        }
    }
    std::memcpy(r, payload, size);
    PutI32(Trailer(r), 0);
    PutI32(Trailer(r) + 4, 0);
    Unlock();
    return id;
}

std::int32_t JournalledStore::Delete(std::int32_t id) {
    if (!Inside(id)) return 0;
    if (sink_ && notices_.Test(NoticeFlags::Changing)) {
        if (ReadAt(static_cast<std::uint32_t>(id), scratchA_.data()) != Ok) return 0;
        const std::int32_t state = GetI32(scratchA_.data() + PayloadSize());
        if (state > 0) return 0;  // fresh or deleted
        if (!sink_->Changing(this, 3, id, scratchA_.data(), nullptr)) return 0;
    }
    if (!MarkDeleted(id)) return 0;
    // Also noted when only one holder was dropped; Revive then gives that holder back on undo.
    if (journal_) journal_->Add(JournalEntryKind::DELETE, static_cast<std::uint32_t>(id), 0);
    return id;
}

// A second holder takes the state from 0 to -1. The entry is an APPEND because undoing one calls
// MarkDeleted, which drops a single holder.
std::int32_t JournalledStore::AddRef(std::int32_t id) {
    if (!Inside(id)) return 0;
    std::uint8_t* r = Peek(static_cast<std::uint32_t>(id));
    if (!r) return 0;
    PutI32(Trailer(r), GetI32(Trailer(r)) - 1);
    Unlock();
    if (journal_) journal_->Add(JournalEntryKind::APPEND, static_cast<std::uint32_t>(id), 0);
    return id;
}

// Keeps the present payload for undo without writing a new one. Returns the backup's id, or 0
// without a journal or for a fresh or deleted record.
std::int32_t JournalledStore::SaveForUndo(std::int32_t id) {
    if (!journal_ || !Inside(id)) return 0;
    std::vector<std::uint8_t> old(RecordSize());
    if (ReadAt(static_cast<std::uint32_t>(id), old.data()) != Ok) return 0;
    if (GetI32(old.data() + PayloadSize()) > 0) return 0;  // fresh or deleted
    return Backup(id, old.data());
}

int JournalledStore::MarkDeleted(std::int32_t id) {
    if (!Inside(id)) return 0;
    const auto n = static_cast<std::uint32_t>(id);
    const std::int32_t state = StateOf(n);
    if (state > 0) return 0;  // fresh or deleted
    if (state < 0) {
        SetTrailer(n, state + 1, 0);  // one holder fewer
        return 1;
    }
    std::int32_t& head = journal_ ? heldHead_ : freeHead_;
    const std::int32_t old = head;
    // In a deleted record the state is the link towards the head and the second word the link away
    // from it. Deleting 5 and then 8 into an empty chain makes 8 the head with link 5, while 5
    // gets state 8 and keeps kChainEnd as its link.
    SetTrailer(n, kChainEnd, old ? old : kChainEnd);
    if (old) {
        std::int32_t link = 0;
        TrailerWords(old, nullptr, &link);
        SetTrailer(static_cast<std::uint32_t>(old), id, link);
    }
    head = id;
    return 1;
}

// Reverses MarkDeleted: a live record gains a holder, and a deleted one is unlinked and becomes
// live. The links in both directions let it leave from the middle of the chain, as an undo may
// require.
int JournalledStore::Revive(std::int32_t id) {
    if (!Inside(id)) return 0;
    const auto n = static_cast<std::uint32_t>(id);
    std::int32_t state = 0, link = 0;
    TrailerWords(id, &state, &link);
    if (state <= 0) {
        SetTrailer(n, state - 1, link);  // one more holder
        return 1;
    }
    const std::int32_t prev = state;
    const std::int32_t next = link;
    if (next == 0) return 0;
    SetTrailer(n, 0, 0);
    // Both heads are checked because they can name the same record after EnableJournal.
    if (id == heldHead_) heldHead_ = IsRecordId(next) ? next : 0;
    if (id == freeHead_) freeHead_ = IsRecordId(next) ? next : 0;
    if (IsRecordId(prev)) {
        std::int32_t ps = 0;
        TrailerWords(prev, &ps, nullptr);
        SetTrailer(static_cast<std::uint32_t>(prev), ps, next);
    }
    if (IsRecordId(next)) {
        std::int32_t nl = 0;
        TrailerWords(next, nullptr, &nl);
        SetTrailer(static_cast<std::uint32_t>(next), prev, nl);
    }
    Unlock();
    return 1;
}

int JournalledStore::EnableJournal(int on) {
    if (on) {
        if (!journal_) {
            journal_ = std::make_unique<Journal>();
            scratchB_.assign(RecordSize(), 0);
            if (scratchA_.empty()) scratchA_.assign(RecordSize(), 0);
            // Later deletions go in front of the old free records, which remain the tail of the
            // same chain, with freeHead_ still pointing at them.
            heldHead_ = freeHead_;
        }
    } else if (journal_) {
        journal_.reset();
        if (!sink_) {
            scratchA_.clear();
            scratchA_.shrink_to_fit();
        }
        scratchB_.clear();
        scratchB_.shrink_to_fit();
        // With the history gone, held records can be reused. The held chain already contains what
        // is left of the free one, so a single head is enough.
        freeHead_ = heldHead_;
        heldHead_ = 0;
    }
    return 1;
}

void JournalledStore::SetStep(std::uint32_t step) {
    if (journal_) journal_->SetStep(step);
}

std::uint32_t JournalledStore::GetStep() const { return journal_ ? journal_->GetStep() : 0; }

// Exchanges the payloads only. The trailers stay, so p remains in the deleted chain and a keeps
// its holders. After an undo p holds the newer form, and the same exchange then serves the redo.
void JournalledStore::SwapWithBackup(std::int32_t a, std::int32_t p, bool undo) {
    const std::uint32_t size = PayloadSize();
    if (scratchA_.size() < RecordSize()) scratchA_.assign(RecordSize(), 0);
    if (scratchB_.size() < RecordSize()) scratchB_.assign(RecordSize(), 0);
    if (ReadAt(static_cast<std::uint32_t>(a), scratchA_.data()) != Ok ||
        ReadAt(static_cast<std::uint32_t>(p), scratchB_.data()) != Ok)
        return;
    if (sink_) {
        // The restored form (the backup) and the form it replaces.
        if (undo && notices_.Test(NoticeFlags::Undone))
            sink_->Undone(this, 2, a, scratchB_.data(), scratchA_.data());
        if (!undo && notices_.Test(NoticeFlags::Redone))
            sink_->Redone(this, 2, a, scratchB_.data(), scratchA_.data());
    }
    WriteAt(static_cast<std::uint32_t>(p), scratchA_.data(), size);
    WriteAt(static_cast<std::uint32_t>(a), scratchB_.data(), size);
}

// Takes back one journal entry per call, so a step with several changes needs calls until 0 comes
// back.
int JournalledStore::Undo(std::uint32_t step) {
    if (!journal_) return 0;
    std::uint32_t ua = 0, up = 0;
    const int k = journal_->PopUndo(step, &ua, &up);
    const auto a = static_cast<std::int32_t>(ua);
    const bool tell = sink_ && notices_.Test(NoticeFlags::Undone);
    switch (k) {
    case 1:
        // The sink is told before the deletion, while the record is still live; in case 3 it is
        // told after the record has been revived.
        if (tell && ReadAt(ua, scratchA_.data()) == Ok) sink_->Undone(this, 1, a, scratchA_.data(), nullptr);
        MarkDeleted(a);
        return 1;
    case 3:
        Revive(a);
        if (tell && ReadAt(ua, scratchA_.data()) == Ok) sink_->Undone(this, 3, a, scratchA_.data(), nullptr);
        return 3;
    case 2:
        SwapWithBackup(a, static_cast<std::int32_t>(up), true);
        return 2;
    default:
        return 0;
    }
}

// Mirrors Undo, with 1 reviving the record and 3 deleting it. If record 12 was appended and
// undone, it waits in the held chain with its payload, and redo only has to unlink it.
int JournalledStore::Redo(std::uint32_t step) {
    if (!journal_) return 0;
    std::uint32_t ua = 0, up = 0;
    const int k = journal_->PopRedo(step, &ua, &up);
    const auto a = static_cast<std::int32_t>(ua);
    const bool tell = sink_ && notices_.Test(NoticeFlags::Redone);
    switch (k) {
    case 1:
        Revive(a);
        if (tell && ReadAt(ua, scratchA_.data()) == Ok) sink_->Redone(this, 1, a, scratchA_.data(), nullptr);
        return 1;
    case 3:
        if (tell && ReadAt(ua, scratchA_.data()) == Ok) sink_->Redone(this, 3, a, scratchA_.data(), nullptr);
        MarkDeleted(a);
        return 3;
    case 2:
        SwapWithBackup(a, static_cast<std::int32_t>(up), false);
        return 2;
    default:
        return 0;
    }
}
