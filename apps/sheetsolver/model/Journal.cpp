// Journal: entries of one store's undo history.
#include "apps/sheetsolver/model/Journal.h"

#include "apps/sheetsolver/model/detail/Bytes.h"
#include "lib/geometry/DebugFile.h"

using namespace model_detail;

// Keeps a history in which undos and redos are entries themselves. A change moves top to the end;
// PopUndo lowers top and adds an entry at the end, and PopRedo reverses both moves. Three changes
// give top 3 and end 3, an undo then gives 2 and 4, and a redo 3 and 3 again. A change made after
// an undo lands above it, so that undo can later be undone in turn.
void JournalEntry::Encode(std::uint8_t* b) const {
    // Step 70000 with type 2 gives high 1 and low 4465, and the first word becomes 2 + 8 = 10.
    // Thirteen bits for high carry steps up to 536862719. Decode has to use the same divisor.
    const std::uint32_t high = step / 65535u;
    const std::uint32_t low = step % 65535u;
    Put16(b, static_cast<std::uint16_t>((static_cast<std::uint32_t>(type) & 7u) | ((high & 0x1FFFu) << 3)));
    Put16(b + 2, 0);
    PutU32(b + 4, low);
    PutU32(b + 8, address);
    PutU32(b + 12, previous);
}

JournalEntry JournalEntry::Decode(const std::uint8_t* b) {
    JournalEntry e;
    const std::uint16_t w = Get16(b);
    e.type = w & 7;
    e.step = static_cast<std::uint32_t>(w >> 3) * 65535u + GetU32(b + 4);
    e.address = GetU32(b + 8);
    e.previous = GetU32(b + 12);
    return e;
}

Journal::Journal() : BaseStor(JournalEntry::kSize) {}
Journal::~Journal() = default;

int Journal::Add(int kind, std::uint32_t address, std::uint32_t previous) {
    JournalEntry e;
    e.type = kind;
    e.step = step_;
    e.address = address;
    e.previous = previous;
    std::uint8_t bytes[JournalEntry::kSize];
    e.Encode(bytes);
    const std::uint32_t n = end_ + 1;
    // A number within the store overwrites a stale entry, beyond it appends.
    if (WriteAt(n <= Count() ? n : 0, bytes) != Ok) return 0;
    // Moved only after the write succeeded, so a failure leaves the journal's counters as they
    // were.
    end_ = n;
    if (kind != JournalEntryKind::UNDO && kind != JournalEntryKind::REDO) top_ = end_;
    return 1;
}

namespace {
bool IsChange(int kind) { return kind >= JournalEntryKind::APPEND && kind <= JournalEntryKind::DELETE; }
// What takes a change back: an append by a deletion and the other way round.
int Inverse(int kind) {
    return kind == JournalEntryKind::APPEND ? 3 : kind == JournalEntryKind::DELETE ? 1 : kind;
}
}  // namespace

int Journal::PopUndo(std::uint32_t step, std::uint32_t* a, std::uint32_t* p) {
    if (top_ == 0) return 0;
    const JournalEntry e = Entry(top_);
    if (e.step != step) return 0;
    *a = e.address;
    *p = e.previous;
    if (IsChange(e.type)) {
        const std::uint32_t n = top_--;
        // The entry points to the undone change. It is stamped with the step from SetStep, not
        // with the argument, and PopRedo finds it under that number.
        Add(JournalEntryKind::UNDO, n, 0);
        return e.type;
    }
    if (e.type == JournalEntryKind::UNDO || e.type == JournalEntryKind::REDO) {
        const JournalEntry c = Entry(e.address);
        if (!IsChange(c.type)) return 0;
        *a = c.address;
        *p = c.previous;
        // Undoing an undo makes the change again; undoing a redo takes it back.
        Add(e.type == JournalEntryKind::UNDO ? JournalEntryKind::REDO : JournalEntryKind::UNDO, e.address, 0);
        --top_;
        // Undoing the undo of an append must bring the record back, which for the store is the
        // same work as taking back a deletion, hence 3.
        return e.type == JournalEntryKind::UNDO ? Inverse(c.type) : c.type;
    }
    return 0;
}

int Journal::PopRedo(std::uint32_t step, std::uint32_t* a, std::uint32_t* p) {
    if (top_ == end_) return 0;
    const JournalEntry e = Entry(end_);
    if (e.step != step) return 0;
    int result = 0;
    if (e.type == JournalEntryKind::UNDO || e.type == JournalEntryKind::REDO) {
        const JournalEntry c = Entry(e.address);
        if (!IsChange(c.type)) return 0;
        *a = c.address;
        *p = c.previous;
        result = e.type == JournalEntryKind::UNDO ? c.type : Inverse(c.type);
    } else {
        return 0;
    }
    ++top_;
    // The entry's bytes remain in the store until the next Add writes over them.
    --end_;
    return result;
}

JournalEntry Journal::Entry(std::uint32_t n) {
    std::uint8_t bytes[JournalEntry::kSize];
    if (n == 0 || n > end_ || ReadAt(n, bytes) != Ok) return {};
    return JournalEntry::Decode(bytes);
}

void Journal::Dump(std::uint32_t limit, std::FILE* file) {
    std::FILE* f = file ? file : OpenDebugFile();
    if (!f) return;
    std::fprintf(f, "\nJournal  count = %ld\n", static_cast<long>(end_));
    std::fprintf(f, "\n    #   Type    Step       Address   Previous\n");
    static const char* const kLabels[] = {" DONE   ", " APPEND ", " UPDATE ", " DELETE ", " UNDO   ", " REDO   "};
    const std::uint32_t shown = (limit == 0 || limit > end_) ? end_ : limit;
    for (std::uint32_t i = 0; i < shown; ++i) {
        const std::uint32_t n = end_ - i;
        const JournalEntry e = Entry(n);
        std::fprintf(f, "%5ld) ", static_cast<long>(n));
        std::fputs(e.type >= 0 && e.type <= 5 ? kLabels[e.type] : "        ", f);
        std::fprintf(f, " %-7ld    %-7ld   %7ld\n", static_cast<long>(e.step), static_cast<long>(e.address),
                     static_cast<long>(e.previous));
    }
    if (!file) std::fclose(f);
}
