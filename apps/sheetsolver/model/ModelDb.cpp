// ModelDb: the tables and their lifetime, journalling and steps, reset and
// the table dumps.
#include "apps/sheetsolver/model/ModelDb.h"

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/detail/Bytes.h"
#include "apps/sheetsolver/model/detail/RecordNames.h"

using namespace model_detail;

// Owns the geometry, element, figure and flange stores, makes them on demand through GetTable, and
// leaves the bin tables to BinTree. The cursor holds the current ids and buffers that go with the
// stores, so dropping or clearing a table also resets its cursor entry. One step number, step_, is
// shared by the stores and doubles as the journalling switch, with 0 meaning off. EnableJournal
// must come first, then NewStep opens each step; Undo and Redo move mark_ and step_ in opposite
// directions. The cursor is made before the first GetTable call, which looks for its buffers.
ModelDb::ModelDb(int mode, int maxLevels, double step) : BinTree(mode, maxLevels, step) {
    cursor_ = std::make_unique<ModelCursor>(1);
    GetTable(1, 1);
    GetTable(0, 1);
}

// The cursor goes first, so GetTable finds none and skips releasing its entries while the stores
// are dropped.
ModelDb::~ModelDb() {
    widths_.reset();
    cursor_.reset();
    GetTable(4, 0);
    GetTable(2, 0);
    GetTable(1, 0);
    GetTable(0, 0);
}

// With create 0 the table is dropped and null returned, so the result tells nothing about success.
// Dropping also releases the cursor's buffer and id, which makes pointers obtained from
// GetCurrentRecord for that table stale.
JournalledStore* ModelDb::GetTable(int k, int create) {
    if (k > 6 || k < 0 || k == 3) return nullptr;
    if (k == 5) return MakeTables(0, create);
    if (k == 6) return MakeTables(1, create);
    std::unique_ptr<JournalledStore>* slot = k == 0 ? &geometry_ : k == 1 ? &element_ : k == 2 ? &figure_ : &flange_;
    if (!create) {
        if (k != 0 && cursor_) cursor_->Release(k);
        slot->reset();
        return nullptr;
    }
    if (!*slot) {
        // Geometry gets no sink, so its changes are not announced; the other three stores report
        // to this object.
        if (k == 0) {
            *slot = std::make_unique<JournalledStore>(GeometryRecord::SizeFor(Mode()), nullptr);
        } else {
            const std::uint32_t size = k == 1 ? ElementRecord::kSize : k == 2 ? FigureRecord::kSize : FlangeRecord::kSize;
            *slot = std::make_unique<JournalledStore>(size, this);
            (*slot)->Notices().Set(NoticeFlags::All);
            // Needed when a table is made again after being dropped, since the drop took the
            // cursor's buffer away.
            if (cursor_ && !cursor_->HasBuffer(k)) cursor_->Bind(k, 0, nullptr);
        }
        // A store made while journalling is on joins at the current step; otherwise its changes
        // would be missing from the next Undo.
        if (step_ != 0) {
            (*slot)->EnableJournal(1);
            (*slot)->SetStep(step_);
        }
    }
    return slot->get();
}

void* ModelDb::GetCurrentRecord(int table) {
    switch (table) {
    case 1: return cursor_->GetElementBuffer();
    case 2: return cursor_->GetFigureBuffer();
    case 4: return cursor_->GetFlangeBuffer();
    case 5: return BinBuffer();
    default: return nullptr;
    }
}

std::int32_t* ModelDb::CurrentIdSlot(int table) {
    if (table == 1 || table == 2 || table == 4) return cursor_->IdSlot(table);
    if (table == 5) return CurrentBinId();
    return nullptr;
}

// Only the id is cleared; the buffer keeps its contents. Table 5 is ignored here, though
// CurrentIdSlot serves it.
void ModelDb::ClearCurrent(int table) {
    if (table == 1 || table == 2 || table == 4) *cursor_->IdSlot(table) = 0;
}

std::uint32_t ModelDb::Count(int table) const {
    if (table == 3) return 0;
    const JournalledStore* s = StoreOf(table);
    return s ? s->Count() : 0;
}

// Deleted records keep their place in the store and are counted, so a table whose records are all
// deleted still gives 1.
int ModelDb::HasRecords(int table) const { return Count(table) > 0 ? 1 : 0; }

ModelVisitor* ModelDb::SetListener(ModelVisitor* listener) {
    ModelVisitor* old = listener_;
    listener_ = listener;
    return old;
}

int ModelDb::EnableElementNotices(int on) {
    JournalledStore* s = GetTable(1, 1);
    if (!s) return 0;
    if (on)
        s->Notices().Add(NoticeFlags::Changing);
    else
        s->Notices().Remove(NoticeFlags::Changing);
    return 1;
}

// Switching on while already on changes nothing and keeps the step number. Without an element,
// figure or flange table the call is refused with 0; geometry alone is not enough.
int ModelDb::EnableJournal(int on) {
    if (!element_ && !figure_ && !flange_) return 0;
    JournalledStore* all[] = {flange_.get(), figure_.get(), element_.get(), geometry_.get()};
    if (!on) {
        for (JournalledStore* s : all)
            if (s) s->EnableJournal(0);
        step_ = 0;
    } else if (step_ == 0) {
        for (JournalledStore* s : all)
            if (s) s->EnableJournal(1);
        // The first NewStep then yields 1.
        step_ = 0xFFFFFFFFu;
    }
    return 1;
}

std::uint32_t ModelDb::NewStep(int mark) {
    if (step_ == 0) return 0;
    ++step_;
    // 0 would read as journalling off, so a wrapped counter goes on at 1.
    if (step_ == 0) step_ = 1;
    // Undo passes mark 0 to get a step number of its own without moving the mark it is about to
    // take back.
    if (mark) mark_ = step_;
    JournalledStore* all[] = {flange_.get(), figure_.get(), element_.get(), geometry_.get()};
    for (JournalledStore* s : all)
        if (s) s->SetStep(step_);
    return step_;
}

// Journalling ends whatever the code, even one that clears no table, and must be enabled again
// afterwards. Each table is cleared together with its current id, which would otherwise name a
// record that is gone.
void ModelDb::Reset(int code) {
    EnableJournal(0);
    ClearSearchStamp();
    auto clearGeometry = [this] {
        if (geometry_) geometry_->Clear();
        cursor_->SetGeometryIds(0, 0, 0);
    };
    auto clearElements = [this] {
        if (element_) element_->Clear();
        *cursor_->IdSlot(1) = 0;
        // lastWidth_ is the highest width index, so -1 means no widths and 0 means one.
        lastWidth_ = -1;
    };
    auto clearFigures = [this] {
        if (figure_) figure_->Clear();
        *cursor_->IdSlot(2) = 0;
    };
    auto clearFlanges = [this] {
        if (flange_) flange_->Clear();
        *cursor_->IdSlot(4) = 0;
    };
    switch (code) {
    case 0: clearGeometry(); break;
    case 1: clearElements(); break;
    case 2: clearFigures(); break;
    case 4: clearFlanges(); break;
    case 5:
        // The elements stay: none may keep links into the bins now gone.
        if (element_) {
            const std::int32_t none[2] = {0, 0};
            for (std::uint32_t i = 1; i <= element_->Count(); ++i) SetBinLinks(static_cast<std::int32_t>(i), none);
        }
        BinTree::Reset(0);
        break;
    case 6: BinTree::Reset(1); break;
    case 7:
        EmptyExtent();
        clearFlanges();
        clearFigures();
        // Elements go before the bins, so no links have to be zeroed one by one as in case 5.
        clearElements();
        clearGeometry();
        BinTree::Reset(1);
        BinTree::Reset(0);
        break;
    default: break;
    }
}

namespace {

template <class Record>
bool DumpTable(std::FILE* f, JournalledStore* store) {
    Record r;
    const std::int32_t n = static_cast<std::int32_t>(store->Count());
    for (std::int32_t i = 1; i <= n; ++i) {
        // Deleted and fresh records both read as negative and are dumped with flag 0; only a
        // record that cannot be read ends the loop.
        const std::int32_t got = store->Read(r.Data(), i);
        if (got == 0) break;
        r.Dump(f, got > 0 ? 1 : 0, i);
    }
    return true;
}

}  // namespace

// An unknown level, level 3 or a missing output file gives 1 without printing. A single table
// gives 0 when it is absent, and elements also when they are empty.
int ModelDb::Dump(int level, std::FILE* file) {
    if (level < 0 || level > 7) return 1;
    if (level == 3) return 1;
    DumpTarget t(file);
    std::FILE* f = t.File();
    if (!f) return 1;
    auto flanges = [&]() -> bool {
        if (!flange_) return false;
        std::fprintf(f, "\n\n   FLANGE  Number of flange: %ld\n\n", static_cast<long>(flange_->Count()));
        DumpTable<FlangeRecord>(f, flange_.get());
        std::fprintf(f, "End of Flanges\n");
        return true;
    };
    auto figures = [&]() -> bool {
        if (!figure_) return false;
        std::fprintf(f, "\n\n   FIGURE  Number of figure: %ld\n\n", static_cast<long>(figure_->Count()));
        DumpTable<FigureRecord>(f, figure_.get());
        std::fprintf(f, "End of Figures\n");
        return true;
    };
    auto elements = [&]() -> bool {
        if (!element_ || element_->Count() == 0) return false;
        std::fprintf(f, "\n\n   ELEMENT  Number of element: %ld  ", static_cast<long>(element_->Count()));
        std::fprintf(f, "   Numbers of width: %d  width %e\n", lastWidth_ + 1, lastWidth_ >= 0 ? Width(0) : 0.0);
        if (lastWidth_ != 0) {
            std::fprintf(f, "%s%s", "  1       2       3       4       5     ", "  6       7       8       9       10");
            for (int i = 1; i <= lastWidth_; ++i) {
                // Starts a row before widths 1, 11, 21 and so on, ten to a row; width 0 already
                // stands in the heading line.
                if ((i - 1) % 10 == 0) std::fputs("\n", f);
                std::fprintf(f, " %7.4f", Width(i));
            }
            std::fputs("\n\n", f);
        }
        DumpTable<ElementRecord>(f, element_.get());
        std::fprintf(f, "End of Elements\n");
        return true;
    };
    auto geometry = [&]() -> bool {
        if (!geometry_) return false;
        const int mode = Mode();
        std::fprintf(f, "\n\n  GEOMETRY  Number of element: %ld\n", static_cast<long>(geometry_->Count()));
        std::fputs(mode == 4 ? "\n\n    #      X/Vx             Y/Vy\n"
                             : "\n\n    #      X/Vx             Y/Vy             Z/Vz\n",
                   f);
        // Read copies a whole payload without knowing the size of buf, so it must hold the
        // geometry payload of any mode.
        std::uint8_t buf[24];
        const std::int32_t n = static_cast<std::int32_t>(geometry_->Count());
        for (std::int32_t i = 1; i <= n; ++i) {
            const std::int32_t got = geometry_->Read(buf, i);
            const GeometryRecord g = GeometryRecord::Decode(buf, mode);
            if (mode == 4)
                std::fprintf(f, "%5ld) %1d  % .6e    % .6e\n", static_cast<long>(i), got > 0 ? 1 : 0, g.x, g.y);
            else
                std::fprintf(f, "%5ld) %1d  % .6e    % .6e    % .6e\n", static_cast<long>(i), got > 0 ? 1 : 0, g.x,
                             g.y, g.z);
        }
        std::fprintf(f, "End of Geometry\n");
        return true;
    };
    switch (level) {
    case 0: return geometry() ? 1 : 0;
    case 1: return elements() ? 1 : 0;
    case 2: return figures() ? 1 : 0;
    case 4: return flanges() ? 1 : 0;
    case 5: return BinTree::Dump(0, f);
    case 6: return BinTree::Dump(1, f);
    default:
        // Stops at the first table that reports 0: with no flange table nothing else is printed,
        // bins included.
        if (!flanges() || !figures() || !elements() || !geometry()) return 0;
        BinTree::Dump(1, f);
        return BinTree::Dump(0, f);
    }
}

// Takes back step mark_ under a newly opened step number, then lowers mark_. From mark 3 and step
// 3, one call opens step 4, undoes 3 and leaves mark 2; a second opens 5, undoes 2 and leaves mark
// 1.
int ModelDb::Undo() {
    std::int32_t el = 0, fig = 0, fl = 0;
    cursor_->GetIds(&el, &fig, &fl);
    cursor_->SetIds(0, 0, 0);
    if (!element_ || step_ == 0 || mark_ == 0) return 0;
    NewStep(0);
    int result = 0;
    JournalledStore* all[] = {flange_.get(), figure_.get(), element_.get(), geometry_.get()};
    // Each store call takes back a single change, so it is repeated until nothing of the step is
    // left.
    for (JournalledStore* s : all)
        while (s && s->Undo(mark_) != 0) result = 1;
    --mark_;
    SetCurrent(&el, &fig, &fl);
    return result;
}

int ModelDb::Redo() {
    std::int32_t el = 0, fig = 0, fl = 0;
    cursor_->GetIds(&el, &fig, &fl);
    cursor_->SetIds(0, 0, 0);
    // Equal numbers mean no undone step is waiting. NewStep with a mark makes them equal, so a new
    // marked step after an Undo rules out Redo.
    if (!element_ || step_ == 0 || step_ == mark_) return 0;
    int result = 0;
    JournalledStore* all[] = {flange_.get(), figure_.get(), element_.get(), geometry_.get()};
    // Works on step_, the number the latest Undo opened, so steps return in reverse order of
    // undoing. From mark 1 and step 5 it redoes 5, giving mark 2 and step 4; the next call redoes
    // 4 and ends at mark 3 and step 3, where the test above stops further calls.
    for (JournalledStore* s : all)
        while (s && s->Redo(step_) != 0) result = 1;
    ++mark_;
    --step_;
    SetCurrent(&el, &fig, &fl);
    return result;
}
