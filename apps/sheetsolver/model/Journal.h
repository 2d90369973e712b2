// Journal: the undo journal of one store, 16-byte entries on a BaseStor.
// Each entry records one change (append, update, delete) or one undo or
// redo of an earlier entry, stamped with the undo step it belongs to.
#pragma once

#include <cstdint>
#include <cstdio>

#include "apps/sheetsolver/model/BaseStor.h"

struct JournalEntryKind {
    enum : int { DONE = 0, APPEND = 1, UPDATE = 2, DELETE = 3, UNDO = 4, REDO = 5 };
};

// One entry as it sits in the journal: a 16-bit word of Type (3 bits) and
// step high (13 bits), then step low, Address and Previous as 32-bit words.
struct JournalEntry {
    static constexpr std::uint32_t kSize = 16;
    int type = JournalEntryKind::DONE;
    std::uint32_t step = 0;
    std::uint32_t address = 0;
    std::uint32_t previous = 0;

    // The step is split as step div 65535 and step mod 65535.
    void Encode(std::uint8_t* bytes) const;
    static JournalEntry Decode(const std::uint8_t* bytes);
};

class Journal : public BaseStor {
public:
    Journal();
    ~Journal() override;

    void SetStep(std::uint32_t step) { step_ = step; }
    std::uint32_t GetStep() const { return step_; }
    std::uint32_t Top() const { return top_; }
    std::uint32_t End() const { return end_; }

    // Adds an entry stamped with the current step; UNDO and REDO entries go
    // above top without moving it, changes become the new top.
    int Add(int kind, std::uint32_t address, std::uint32_t previous);
    // The change the store must take back (1 append, 2 update, 3 delete) for
    // the top entry of the step, with its record id and backup; 0 when the
    // top entry is not the step's. Records the undo as an UNDO entry.
    int PopUndo(std::uint32_t step, std::uint32_t* address, std::uint32_t* previous);
    // The change the store must make again for the newest undo of the step;
    // 0 when there is none.
    int PopRedo(std::uint32_t step, std::uint32_t* address, std::uint32_t* previous);

    // Entry n (1..End()); a DONE entry when outside.
    JournalEntry Entry(std::uint32_t n);

    // The newest `limit` entries (all for 0), newest first, to the file or,
    // for null, to the debug file.
    void Dump(std::uint32_t limit, std::FILE* file = nullptr);

private:
    std::uint32_t step_ = 0;
    std::uint32_t top_ = 0;
    std::uint32_t end_ = 0;
};
