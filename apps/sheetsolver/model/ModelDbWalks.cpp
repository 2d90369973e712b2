// ModelDb walks: every operation over the model is a visitor driven along
// an item chain, a range inside nested figures or the flange tree. Records
// are read into the database's cursor and handed to the visitor there; a
// visitor that changed one sets its result word and the walk stores it.
// Chains are followed a bounded number of steps, so a damaged model ends a
// walk with a failure instead of looping.
#include <cstdlib>
#include <vector>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

// The role a figure type gives the steps inside it; -1 keeps the role.
int RoleOf(int type) {
    // These numbers agree with the results of ContourKind, which supplies the role when a walk
    // starts in the middle of a figure. The two tables have to change together.
    switch (type) {
    case 14:
    case 16: return 0;
    case 15:
    case 17: return 1;
    case 13: return 2;
    case 10:
    case 12: return 3;
    default: return -1;
    }
}

// A visitor answers 0 to stop, 1 to skip the rest of the figure or flange, and 2 to go on; other
// values, such as -1, count as 2.
int Clamp(int answer) { return answer == 0 || answer == 1 ? answer : 2; }

}  // namespace

// Each step is an element (kind 1), the beginning of a figure (2) or its end (3). p is the
// direction: 1 follows the links backwards. Returns 1 with state 2 when end was reached and 1 with
// state 1 when the end of figure stop came first; failure or a visitor's 0 gives 0.
int ModelDb::WalkFigure(ModelVisitor* v, EntityRef start, EntityRef end, int mode, std::int32_t stop) {
    if (!v || start.Index() == 0) return 0;
    int kind = start.Table();
    if (kind == 0 || kind >= 4) return 0;
    if (kind == 3) kind = 2;
    // A figure given as start is entered from its beginning, while one given as end is reached
    // only when it is left, so start and end may name the same figure and its content is still
    // walked.
    int endKind = end.Table() == 2 ? 3 : end.Table();
    const std::int32_t endId = static_cast<std::int32_t>(end.Index());
    SetWalkVisitor(v);
    std::int32_t savedElement = cursor_->ElementId();
    std::int32_t savedFigure = cursor_->FigureId();
    std::int32_t id = static_cast<std::int32_t>(start.Index());
    int p = 0;
    bool context = false;
    int role = 3;
    int result = 0;
    bool done = false;
    // Taken once, after the first record is in the cursor, because ContourKind reads it from
    // there. A walk starting on a figure begins with parity 0: reversals above that figure are not
    // counted.
    auto takeContext = [&](bool element) {
        context = true;
        p = element ? AncestorReversal(2, 1, id) : 0;
        role = ContourKind(nullptr, nullptr, nullptr);
    };
    // An element costs one step and a figure two, doubled for slack. Ten elements and two figures
    // allow 2 * (10 + 4) + 4 = 32 steps.
    const std::uint64_t limit = 2ull * (Count(1) + 2ull * Count(2)) + 4;
    std::uint64_t steps = 0;
    while (!done) {
        if (id == 0) {
            // An empty link: the chain is broken.
            v->SetState(0);
            result = 0;
            break;
        }
        if (++steps > limit) {
            v->SetState(0);
            result = 0;
            break;
        }
        int answer = 2;
        int nextKind = kind;
        std::int32_t nextId = 0;
        bool testEnd = true;
        bool failed = false;
        if (kind == 1) {
            if (Read(1, id) != id) {
                failed = true;
            } else {
                if (mode == 2 && !context) takeContext(true);
                ElementBuffer* b = cursor_->GetElementBuffer();
                // The links are taken before the visit, so the walk goes on along the old chain
                // even if the visitor changes the record or moves the cursor.
                const EntityRef prev = b->Prev(), next = b->Next(), parent = b->Parent();
                if (v->TestFlags(ModelVisitor::kElements)) {
                    v->SetResult(0);
                    // The visitor finds the enclosing figure in the cursor beside the element. A
                    // slot holding the negated id already has the right figure, so turning the
                    // sign back saves a read.
                    if (parent.Table() == 2 && parent.Index() != 0) {
                        const auto pf = static_cast<std::int32_t>(parent.Index());
                        std::int32_t* fig = cursor_->IdSlot(2);
                        if (*fig == -pf)
                            *fig = pf;
                        else if (*fig != pf)
                            Read(2, pf);
                        *cursor_->IdSlot(1) = id;
                    }
                    Entity3d e3;
                    Entity2d e2;
                    void* entity = nullptr;
                    if (v->TestFlags(ModelVisitor::kEntity)) {
                        const int dir = mode == 3 ? 3 : (p ? 1 : 0);
                        const int made = Mode() == 8 ? GetEntity3d(&e3, dir) : GetEntity2d(&e2, dir);
                        if (!made) failed = true;
                        entity = Mode() == 8 ? static_cast<void*>(&e3) : static_cast<void*>(&e2);
                    }
                    if (!failed) {
                        answer = Clamp(v->VisitElement(this, id, cursor_->GetElementBuffer(), entity, role));
                        v->SetState(answer);
                        if (v->GetResult() != 0) {
                            // Lets the change notice use the entity the visitor worked on instead
                            // of building it again. It is local to this step, so it is withdrawn
                            // right after the store.
                            if (entity) SetPendingEntity(entity);
                            Store(1, id);
                            SetPendingEntity(nullptr);
                        }
                    }
                }
                if (!failed) {
                    if (answer == 2) {
                        // The link of a figure's last item has table 3 and names the figure, which
                        // turns the next step into that figure's end.
                        const EntityRef n = p ? prev : next;
                        nextKind = n.Table();
                        nextId = static_cast<std::int32_t>(n.Index());
                    } else if (answer == 1) {
                        // Skipping needs a figure to leave; an element that lies directly in
                        // something else fails the walk. Otherwise the figure's end step follows,
                        // and the end test is left to it.
                        if (parent.Table() != 2) {
                            failed = true;
                        } else {
                            nextKind = 3;
                            nextId = static_cast<std::int32_t>(parent.Index());
                            testEnd = false;
                        }
                    }
                }
            }
        } else if (kind == 2) {
            if (Read(2, id) != id) {
                failed = true;
            } else {
                FigureBuffer* b = cursor_->GetFigureBuffer();
                if (mode != 3) {
                    if (!context) takeContext(false);
                    // The same expression is applied again at the figure's end and undoes itself
                    // there. In mode 2 with p 0 and a reversed figure, p becomes 1 inside and 1 ^
                    // 1 = 0 after it.
                    p = mode == 1 ? !(p ^ b->Reversed()) : (p ^ b->Reversed());
                }
                if (RoleOf(b->Type()) >= 0) role = RoleOf(b->Type());
                if (v->TestFlags(ModelVisitor::kBeginFigure)) {
                    v->SetResult(0);
                    answer = Clamp(v->BeginFigure(this, id, b, role));
                    if (v->GetResult() != 0) {
                        Store(2, id);
                        *cursor_->IdSlot(2) = id;
                    }
                }
                // An empty figure is passed by, but a stop still stops.
                if (answer != 0 && b->FirstItem().Index() == 0) answer = 1;
                v->SetState(answer);
                if (answer == 2) {
                    const EntityRef n = p ? b->LastItem() : b->FirstItem();
                    nextKind = n.Table();
                    nextId = static_cast<std::int32_t>(n.Index());
                } else if (answer == 1) {
                    // A skipped or empty figure still gets its end step, so EndFigure is called
                    // for it and p is turned back.
                    nextKind = 3;
                    nextId = id;
                    testEnd = false;
                }
            }
        } else if (kind == 3) {
            if (Read(2, id) != id) {
                failed = true;
            } else {
                FigureBuffer* b = cursor_->GetFigureBuffer();
                if (mode != 3) p = mode == 1 ? !(p ^ b->Reversed()) : (p ^ b->Reversed());
                if (RoleOf(b->Type()) >= 0) role = RoleOf(b->Type());
                if (v->TestFlags(ModelVisitor::kEndFigure)) {
                    v->SetResult(0);
                    answer = Clamp(v->EndFigure(this, id, b, role));
                    if (v->GetResult() != 0) {
                        Store(2, id);
                        *cursor_->IdSlot(2) = id;
                    }
                }
                v->SetState(answer);
                if (answer != 0) {
                    // p is already the outer direction here, so the step to the neighbour follows
                    // the surrounding figure. Answers 1 and 2 mean the same at this point.
                    const EntityRef n = p ? b->Prev() : b->Next();
                    nextKind = n.Table();
                    nextId = static_cast<std::int32_t>(n.Index());
                }
            }
        } else {
            failed = true;
        }
        if (failed || answer == 0) {
            v->SetState(0);
            result = 0;
            break;
        }
        if (testEnd) {
            // The end is tested before the stop, so when both name the same figure the walk
            // reports state 2.
            if (id == endId && kind == endKind) {
                v->SetState(2);
                result = 1;
                break;
            }
            if (kind == 3 && stop != 0 && id == stop) {
                v->SetState(1);
                result = 1;
                break;
            }
        }
        kind = nextKind;
        id = nextId;
    }
    SetCurrent(&savedElement, &savedFigure, nullptr);
    return result;
}

// Walks from one item to another and frames the walk with BeginFigure for the figures around from
// and EndFigure for those around to. If both lie in a closed figure, the range may run past the
// figure's end and go on at its beginning.
int ModelDb::WalkRange(ModelVisitor* v, EntityRef from, EntityRef to, int mode) {
    if (!v || from.Index() == 0 || from.Table() < 1 || from.Table() > 3) return 0;
    const int fromKind = from.Table() == 3 ? 2 : from.Table();
    const auto fromId = static_cast<std::int32_t>(from.Index());
    SetWalkVisitor(v);
    std::int32_t savedElement = cursor_->ElementId();
    std::int32_t savedFigure = cursor_->FigureId();
    // The figures around from, innermost first; K the innermost closed one.
    std::vector<std::int32_t> around;
    std::int32_t closed = 0;
    EntityRef up;
    GetParent(&up, EntityRef(fromKind, fromId, 0));
    for (std::uint32_t guard = 0; guard <= Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
        FigureRecord f;
        if (!StoredFigure(static_cast<std::int32_t>(up.Index()), &f)) break;
        around.push_back(static_cast<std::int32_t>(up.Index()));
        if (!closed && f.FlagC()) closed = static_cast<std::int32_t>(up.Index());
        up = f.Parent();
    }
    int result = 1;
    auto figureStep = [&](std::int32_t f, bool begin, int& role) {
        if (Read(2, f) != f) return false;
        FigureBuffer* b = cursor_->GetFigureBuffer();
        if (RoleOf(b->Type()) >= 0) role = RoleOf(b->Type());
        v->SetResult(0);
        const int answer = Clamp(begin ? v->BeginFigure(this, f, b, role) : v->EndFigure(this, f, b, role));
        v->SetState(answer);
        if (v->GetResult() != 0) {
            Store(2, f);
            *cursor_->IdSlot(2) = f;
        }
        // Unlike in WalkFigure, 1 has no skipping effect here; only 0 or a figure that cannot be
        // read ends the range.
        return answer != 0;
    };
    if (v->TestFlags(ModelVisitor::kBeginFigure)) {
        int role = 3;
        // The list was gathered from the inside out, so it is run backwards to open the outermost
        // figure first.
        for (auto it = around.rbegin(); it != around.rend() && result; ++it)
            if (!figureStep(*it, true, role)) result = 0;
    }
    if (result) {
        const int toKind = to.Table() == 3 ? 2 : to.Table();
        const bool inside = closed && IsInFigure(toKind, static_cast<std::int32_t>(to.Index()), closed);
        const EntityRef loop(2, closed, 0);
        if (!inside) {
            result = WalkFigure(v, from, to, mode, 0);
        } else if (fromKind == 1 && to.Table() == 1 && to.Index() == from.Index() && to.Flag()) {
            // With its flag set, an equal to asks for a full round: from the element to the
            // figure's end, then from the beginning back to the element, which is therefore
            // visited twice. Without the flag the walk ends on that single element.
            result = WalkFigure(v, from, loop, mode, 0);
            if (result && v->GetState() == 2) result = WalkFigure(v, loop, from, mode, 0);
        } else {
            result = WalkFigure(v, from, to, mode, closed);
            // State 1 says the figure's end came before to. In a closed figure with items 1 to 5,
            // going forward from 4 to 2 visits 4 and 5, then starts over with 1 and 2.
            if (result && v->GetState() == 1) result = WalkFigure(v, loop, to, mode, 0);
        }
    }
    // An invalid target makes the result 0 even after a walk that went through, and no figure is
    // then closed.
    if (to.Index() == 0 || to.Table() < 1 || to.Table() > 3) result = 0;
    if (result && v->TestFlags(ModelVisitor::kEndFigure)) {
        int role = 3;
        if (mode != 3) role = ContourKind(nullptr, nullptr, nullptr);
        EntityRef p;
        GetParent(&p, EntityRef(to.Table() == 3 ? 2 : to.Table(), static_cast<std::int32_t>(to.Index()), 0));
        for (std::uint32_t guard = 0; guard <= Count(2) && p.Table() == 2 && p.Index() != 0; ++guard) {
            const auto f = static_cast<std::int32_t>(p.Index());
            if (!figureStep(f, false, role)) {
                result = 0;
                break;
            }
            // Read from the cursor after the step, so a parent changed by the visitor is the one
            // followed.
            p = cursor_->GetFigureBuffer()->Parent();
        }
    }
    SetCurrent(&savedElement, &savedFigure, nullptr);
    return result;
}

// Covers first (or the current flange for 0) and what hangs below it, not its brothers. With order
// 1 a flange's figures come after its child flanges, otherwise before; the same value is the mode
// of the figure walks. 0 is returned for a visitor's stop, a failed figure walk, no flange to
// start from or too many steps.
int ModelDb::WalkFlange(ModelVisitor* v, std::int32_t first, std::int32_t last, int order) {
    if (!v) return 0;
    SetWalkVisitor(v);
    std::int32_t savedElement = cursor_->ElementId();
    std::int32_t savedFigure = cursor_->FigureId();
    std::int32_t savedFlange = cursor_->FlangeId();
    auto restore = [&](int result) {
        SetCurrent(&savedElement, &savedFigure, &savedFlange);
        return result;
    };
    std::int32_t f = first;
    if (f == 0) {
        if (cursor_->FlangeId() <= 0) return restore(0);
        f = cursor_->FlangeId();
    }
    if (Read(4, f) != f) return restore(1);
    const std::int32_t start = f;
    const bool figuresToo = v->TestFlags(0xF) != 0;
    // False when the walk has come back up from the last child. The flange was already begun then,
    // so BeginFlange and the descent are passed over and only the closing work remains.
    bool down = true;
    // A flange is reached at most twice, once going down and once coming back up.
    const std::uint64_t limit = 2ull * Count(4) + 4;
    for (std::uint64_t steps = 0; steps < limit; ++steps) {
        FlangeBuffer* b = cursor_->GetFlangeBuffer();
        v->SetState(2);
        int answer = 2;
        if (down && v->TestFlags(ModelVisitor::kBeginFlange)) {
            v->SetResult(0);
            answer = Clamp(v->BeginFlange(this, f, b));
            v->SetState(answer);
            if (v->GetResult() != 0) {
                Store(4, f);
                *cursor_->IdSlot(4) = f;
            }
        }
        if (answer == 0) return restore(0);
        auto walkFigures = [&](int m) {
            const EntityRef firstFigure = cursor_->GetFlangeBuffer()->FirstFigure();
            if (!figuresToo || firstFigure.Index() == 0) return true;
            const EntityRef lastFigure = cursor_->GetFlangeBuffer()->LastFigure();
            const int ok = WalkFigure(v, firstFigure, lastFigure, m, 0);
            // The figure walk moved the cursor's flange buffer nowhere, but a
            // visitor may have read another flange: read this one again.
            Read(4, f);
            return ok != 0;
        };
        // Returns false only if the visitor answers 0. With storeCloses, used for skipped flanges,
        // the slot is left negated when nothing was stored; without it the slot is set back to f
        // after a store, so the flange stays the current one.
        auto endFlange = [&](bool storeCloses) {
            if (!v->TestFlags(ModelVisitor::kEndFlange)) {
                if (storeCloses) *cursor_->IdSlot(4) = -f;
                return true;
            }
            v->SetResult(0);
            const int r = Clamp(v->EndFlange(this, f, cursor_->GetFlangeBuffer()));
            v->SetState(r);
            if (v->GetResult() != 0) {
                Store(4, f);
                if (!storeCloses) *cursor_->IdSlot(4) = f;
            } else if (storeCloses) {
                *cursor_->IdSlot(4) = -f;
            }
            return r != 0;
        };
        if (answer == 2) {
            if (down && order != 1 && !walkFigures(order)) return restore(0);
            const std::uint32_t child = cursor_->GetFlangeBuffer()->Child();
            // The walk does not go below last, so its child flanges are not visited.
            if (down && child != 0 && f != last) {
                f = static_cast<std::int32_t>(child);
                if (Read(4, f) != f) return restore(1);
                down = true;
                continue;
            }
            // Reached both by a flange without children and on the way back up, so with order 1
            // the figures are walked once in either case.
            if (order == 1 && !walkFigures(1)) return restore(0);
            if (!endFlange(false)) return restore(0);
        } else if (!endFlange(true)) {
            return restore(0);
        }
        // Move on: to the brother, or up to the parent.
        if (f == last || f == start) return restore(1);
        FlangeRecord here;
        here.Load(cursor_->GetFlangeBuffer()->Data());
        if (here.Brother() == 0) {
            f = static_cast<std::int32_t>(here.Parent());
            down = false;
        } else {
            f = static_cast<std::int32_t>(here.Brother());
            down = true;
        }
        // Running out of parents, or a flange that cannot be read, ends the walk with 1, not as a
        // failure.
        if (f == 0 || Read(4, f) != f) return restore(1);
    }
    return restore(0);
}
