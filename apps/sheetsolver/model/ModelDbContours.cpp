// ModelDb contour walks: the elements of a figure in the order its outline
// runs, entering sub-figures and following the direction their reversed
// flags give.
#include "apps/sheetsolver/model/ModelDb.h"

// Follows prev or next links from start to the first element after it and returns its id, or 0
// when the walk reaches stop, a read fails or a link is empty. A figure is met as kind 2 on the
// way in and as kind 3 on the way out. *dir comes back as the direction in force at the element
// found, so it can be passed on to the next step.
std::int32_t ModelDb::ContourWalk(EntityRef start, EntityRef stop, int* dir, ModelCursor* cursor) {
    ModelCursor* c = Use(cursor);
    int local = 0;
    int* d = dir ? dir : &local;
    int kind = start.Table();
    if (kind < 1 || kind > 3) return 0;
    if (kind == 3) kind = 2;
    // A figure given as stop counts only when the walk leaves it, so start and stop may name the
    // same figure.
    const int stopKind = stop.Table() == 2 ? 3 : stop.Table();
    const auto stopId = static_cast<std::int32_t>(stop.Index());
    auto id = static_cast<std::int32_t>(start.Index());
    if (*d == 2) {
        if (kind == 1) {
            *d = AncestorReversal(2, 1, id);
        } else {
            if (Read(2, id, c) != id) return 0;
            *d = GetDirection(2, c);
        }
    }
    if (*d == 3) *d = 0;
    // Room for one visit to an element and two to a figure, in and out; damaged links that form a
    // ring run into this bound.
    const std::uint64_t limit = Count(1) + 2ull * Count(2) + 2;
    bool first = true;
    for (std::uint64_t n = 0; n < limit && id != 0; ++n) {
        EntityRef next;
        if (kind == 1) {
            if (Read(1, id, c) != id) return 0;
            if (!first) return id;
            const ElementBuffer* b = c->GetElementBuffer();
            next = *d == 1 ? b->Prev() : b->Next();
        } else if (kind == 2 || kind == 3) {
            if (Read(2, id, c) != id) return 0;
            // The flag is applied on entry and again on exit. With *d 0 and a reversed figure, *d
            // becomes 1, the walk enters at LastItem and follows Prev, and on leaving 1 ^ 1 gives
            // 0 again.
            const FigureBuffer* b = c->GetFigureBuffer();
            *d ^= b->Reversed();
            if (kind == 2 && b->FirstItem().Index() != 0 && b->LastItem().Index() != 0)
                next = *d == 1 ? b->LastItem() : b->FirstItem();
            else
                next = *d == 1 ? b->Prev() : b->Next();
        } else {
            return 0;
        }
        if (id == stopId && kind == stopKind) return 0;
        first = false;
        kind = next.Table();
        id = static_cast<std::int32_t>(next.Index());
    }
    return 0;
}

std::int32_t ModelDb::ContourFirst(std::int32_t figure, int* dir, ModelCursor* cursor) {
    const EntityRef f(3, figure, 0);
    return ContourWalk(f, f, dir, cursor);
}

std::int32_t ModelDb::ContourNext(std::int32_t figure, std::int32_t element, int* dir, ModelCursor* cursor) {
    return ContourWalk(EntityRef(1, element, 0), EntityRef(3, figure, 0), dir, cursor);
}

std::int32_t ModelDb::ContourLast(std::int32_t figure, int* dir, ModelCursor* cursor) {
    // The first element of the walk run the other way.
    if (dir && *dir == 2) {
        if (Read(2, figure, Use(cursor)) != figure) return 0;
        *dir = GetDirection(2, cursor);
    }
    // Mode 2 has to be settled before this flip, because 2 ^ 1 is 3, which the walk takes as
    // forward. A 3 becomes 1 explicitly, since 3 ^ 1 would be 2.
    int local = dir ? (*dir == 3 ? 1 : *dir ^ 1) : 1;
    const EntityRef f(3, figure, 0);
    const std::int32_t r = ContourWalk(f, f, &local, cursor);
    // The walk ran backwards, so its direction is flipped once more to give the caller the forward
    // one.
    if (dir) *dir = local ^ 1;
    return r;
}

std::int32_t ModelDb::ContourPrevious(std::int32_t figure, std::int32_t element, int* dir, ModelCursor* cursor) {
    if (dir && *dir == 2) {
        if (Read(2, figure, Use(cursor)) != figure) return 0;
        *dir = GetDirection(2, cursor);
    }
    int local = dir ? (*dir == 3 ? 1 : *dir ^ 1) : 1;
    const std::int32_t r = ContourWalk(EntityRef(1, element, 0), EntityRef(3, figure, 0), &local, cursor);
    if (dir) *dir = local ^ 1;
    return r;
}

// The flag of ref picks the last element (set) or the first (clear). The ids current on cursor_
// are noted and put back, since the walks move it.
std::int32_t ModelDb::TerminalElement(EntityRef ref) {
    const int kind = ref.Table();
    const auto id = static_cast<std::int32_t>(ref.Index());
    if (kind == 2 || kind == 3) {
        std::int32_t el = cursor_->ElementId(), fig = cursor_->FigureId();
        const std::int32_t r = ref.Flag() ? ContourLast(id, nullptr) : ContourFirst(id, nullptr);
        SetCurrent(&el, &fig, nullptr);
        return r;
    }
    if (kind == 4) {
        std::int32_t el = cursor_->ElementId(), fig = cursor_->FigureId(), fl = cursor_->FlangeId();
        std::int32_t r = 0;
        if (Read(4, id) == id) {
            EntityRef figure = ref.Flag() ? cursor_->GetFlangeBuffer()->LastFigure()
                                          : cursor_->GetFlangeBuffer()->FirstFigure();
            // The end asked for is handed down to the figure, whatever flag its own link carried.
            if (ref.Flag() != figure.Flag()) figure.ToggleFlag();
            // A flange's figure list holds figures only; anything else ends here.
            if (figure.Table() == 2) r = TerminalElement(figure);
        }
        SetCurrent(&el, &fig, &fl);
        return r;
    }
    return id;
}
