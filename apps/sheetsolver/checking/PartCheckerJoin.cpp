// A part that closes on itself: the walk around one face reaches a face
// already recognised from another branch of the flange tree. The two
// figures that turn out to be one are joined, the path between the two
// FLANGE records is compared, duplicate records are merged into the kept
// one and the faces on the path are queued to be looked at again.
#include <vector>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace {
constexpr int kWidth = 13, kBorOt = 14, kBorIn = 15;
// Member-store columns of the comparison: 0-2 the segments of the path,
// 3 and 4 the first and second face coplanar with the start, 5 the path,
// 6 the other branch; their counts in the same values of row 1.
constexpr int kPathClass = 5, kOtherClass = 6;

struct FaceFrame {
    Point3d origin;
    Vector3d z{0, 0, 1};
    int kind = -1;  // 0 a flange, 1 a bend, -1 unreadable
};

// The frame of a FLANGE record (table 4) or of a face figure (table 2).
FaceFrame ReadFrame(ModelDb* db, int table, std::int32_t id) {
    FaceFrame f;
    Space s;
    Vector3d x;
    if (table == 4) {
        FlangeHandle h(db, id);
        if (h.Id() <= 0) return f;
        const int type = h.Buffer().Type();
        f.kind = type == 9 ? 0 : type == 11 ? 1 : -1;
        h.GetFrame(&s, nullptr, &f.origin, &f.z, &x);
    } else {
        FigureHandle h(db, id);
        if (h.Id() <= 0) return f;
        const int type = h.Buffer().Type();
        f.kind = type == 10 ? 0 : type == 12 ? 1 : -1;
        h.GetFrame(&s, nullptr, &f.origin, &f.z, &x);
    }
    return f;
}

// One face: flanges in one plane, bends on one axis.
bool Coplanar(const FaceFrame& a, const FaceFrame& b) {
    const ToleranceSet& tol = CurrentToleranceSet();
    if (a.kind < 0 || a.kind != b.kind || tol.Parallel3d(a.z, b.z) == 0) return false;
    const Vector3d d = b.origin - a.origin;
    if (a.kind == 0) return tol.EqualCoord(Dot3d(d, Unit3d(a.z)), 0.0);
    return tol.EqualCoord(Cross3d(d, Unit3d(a.z)).Length(), 0.0);
}

// Takes a FLANGE record out of its parent's chain of children; its own
// children stay with it.
void Unhook(ModelDb* db, std::int32_t id) {
    std::uint32_t parent = 0, brother = 0;
    {
        FlangeHandle h(db, id);
        if (h.Id() <= 0) return;
        parent = h.Buffer().Parent();
        brother = h.Buffer().Brother();
        h.Buffer().SetLinks(0, 0, FlangeRecord::kKeep);
    }
    if (parent == 0) return;
    std::uint32_t at = 0;
    {
        FlangeHandle up(db, static_cast<std::int32_t>(parent));
        if (up.Id() <= 0) return;
        if (up.Buffer().Child() == static_cast<std::uint32_t>(id)) {
            up.Buffer().SetLinks(FlangeRecord::kKeep, FlangeRecord::kKeep, brother);
            return;
        }
        at = up.Buffer().Child();
    }
    for (std::uint32_t guard = 0; at != 0 && guard <= db->Count(4); ++guard) {
        FlangeHandle s(db, static_cast<std::int32_t>(at));
        if (s.Id() <= 0) return;
        if (s.Buffer().Brother() == static_cast<std::uint32_t>(id)) {
            s.Buffer().SetLinks(FlangeRecord::kKeep, brother, FlangeRecord::kKeep);
            return;
        }
        at = s.Buffer().Brother();
    }
}

// Makes a FLANGE record the first child of another.
void Hook(ModelDb* db, std::int32_t id, std::int32_t parent) {
    std::uint32_t first = 0;
    {
        FlangeHandle up(db, parent);
        if (up.Id() <= 0) return;
        first = up.Buffer().Child();
        up.Buffer().SetLinks(FlangeRecord::kKeep, FlangeRecord::kKeep, static_cast<std::uint32_t>(id));
    }
    FlangeHandle h(db, id);
    if (h.Id() > 0) h.Buffer().SetLinks(static_cast<std::uint32_t>(parent), first, FlangeRecord::kKeep);
}

std::vector<std::int32_t> Children(ModelDb* db, std::int32_t id) {
    std::vector<std::int32_t> out;
    FlangeHandle h(db, id);
    std::uint32_t at = h.Id() > 0 ? h.Buffer().Child() : 0;
    h.Release(0);
    while (at != 0 && out.size() <= db->Count(4)) {
        out.push_back(static_cast<std::int32_t>(at));
        FlangeHandle c(db, static_cast<std::int32_t>(at));
        at = c.Id() > 0 ? c.Buffer().Brother() : 0;
    }
    return out;
}

std::int32_t FirstFigureOf(ModelDb* db, std::int32_t flange) {
    FlangeHandle h(db, flange);
    if (h.Id() <= 0) return 0;
    const EntityRef first = h.Buffer().FirstFigure();
    return first.Table() == 2 && first.Index() != 0 ? first.Id() : 0;
}

// Moves the figures and the children of one FLANGE record under another
// and deletes the emptied record.
template <class Move>
void MergeRecord(ModelDb* db, std::int32_t from, std::int32_t into, Move move) {
    for (std::uint32_t guard = 0; guard <= db->Count(2); ++guard) {
        const std::int32_t f = FirstFigureOf(db, from);
        if (f <= 0) break;
        move(f);
    }
    for (std::int32_t c : Children(db, from)) {
        Unhook(db, c);
        Hook(db, c, into);
    }
    Unhook(db, from);
    db->DeleteEntity(from, 4);
}
}  // namespace

std::int32_t PartChecker::ScratchCount(int k) { return Member(k, 1, 0); }

void PartChecker::PushScratch(int k, std::int32_t value) {
    const std::int32_t n = Member(k, 1, 0) + 1;
    SetMember(k, n, 1, 0);
    SetMember(k, value, MemberBase() + n, 0);
}

std::int32_t PartChecker::Scratch(int k, int n) { return n >= 1 && n <= Member(k, 1, 0) ? Member(k, n) : 0; }

int PartChecker::CompareFlanges(std::int32_t a, std::int32_t b, std::int32_t figure, int* kind, int* index) {
    int k = 0, at = 0;
    if (kind) *kind = 0;
    if (index) *index = 0;
    if (!db_ || a <= 0 || b <= 0) return 0;
    ClearRow(nullptr);
    const std::uint32_t limit = db_->Count(4);
    std::vector<std::int32_t> path, other;
    for (std::int32_t f = a; f > 0 && path.size() <= limit; f = ParentFlange(f)) {
        path.push_back(f);
        if (f == b) break;
    }
    if (path.empty()) return 0;
    if (path.back() != b) {
        for (std::int32_t f = b; f > 0 && other.size() <= limit; f = ParentFlange(f)) other.push_back(f);
        for (std::int32_t f : other) PushScratch(kOtherClass, f);
        // Drop the common part from the root down; the lowest common
        // ancestor stays once, between A's way up and B's way down.
        while (path.size() > 1 && other.size() > 1 && path[path.size() - 2] == other[other.size() - 2]) {
            path.pop_back();
            other.pop_back();
        }
        if (!other.empty() && path.back() == other.back()) {
            other.pop_back();
            path.insert(path.end(), other.rbegin(), other.rend());
        } else {
            path.push_back(b);  // no common root: the two are compared directly
        }
    }
    for (std::int32_t f : path) PushScratch(kPathClass, f);

    const std::int32_t target = figure > 0 ? db_->OwningFlange(2, figure, nullptr) : 0;
    const FaceFrame start = figure > 0 ? ReadFrame(db_, 2, figure) : ReadFrame(db_, 4, a);
    if (figure > 0) PushScratch(0, -figure);
    int segment = 0, coplanar = 0, targetSegment = -1;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const FaceFrame f = ReadFrame(db_, 4, path[i]);
        if (f.kind < 0) break;
        if (coplanar < 2 && Coplanar(start, f)) {
            ++coplanar;
            segment = coplanar;
            PushScratch(2 + coplanar, path[i]);
            if (path[i] == target) k = coplanar == 1 ? 2 : 5;
            continue;
        }
        PushScratch(segment, path[i]);
        if (path[i] == target) targetSegment = segment, at = ScratchCount(segment);
    }
    // The place on the path of the figure's flange, by its segment; in the
    // second, by which of the first two segments is the longer.
    if (targetSegment == 0) k = 1;
    if (targetSegment == 1) k = ScratchCount(0) >= ScratchCount(1) ? 3 : 4;
    if (targetSegment == 2) k = 6;
    if (k == 0) k = 1;
    if (kind) *kind = k;
    if (index) *index = at;
    return k;
}

int PartChecker::MergeFlanges(std::int32_t flange, std::int32_t* kept, int kind, int index) {
    if (!db_ || flange <= 0) return 0;
    ModelDb* flat = model_ ? model_->FlatDb() : nullptr;
    auto flatTwin = [&](std::int32_t id) {
        FlangeHandle h(db_, id);
        const std::int32_t r = h.Id() > 0 ? h.Buffer().Ref() : 0;
        return r < 0 ? -r : r;
    };
    // One record into another: its figures (walked for the split partners
    // before or after the move), its children, and its flat twin's.
    auto merge = [&](std::int32_t dup, std::int32_t into, bool walkBefore, bool walkAfter) {
        const std::int32_t twin = flatTwin(dup), intoTwin = flatTwin(into);
        MergeRecord(db_, dup, into, [&](std::int32_t f) {
            if (walkBefore) WalkFigureWith(12, f, f);
            MoveItem(2, f, 0, 4, into);
            if (walkAfter) WalkFigureWith(12, f, f);
        });
        // The flat of the kept face is built when that face is finished; the
        // duplicate's own goes, its children hang on the kept one's.
        if (flat && twin > 0 && static_cast<std::uint32_t>(twin) <= flat->Count(4)) {
            for (std::int32_t ch : Children(flat, twin)) {
                Unhook(flat, ch);
                if (intoTwin > 0) Hook(flat, ch, intoTwin);
            }
            Unhook(flat, twin);
            flat->DeleteEntity(twin, 4);
        }
        if (kept && *kept == dup) *kept = into;
        if (flangeId_ == dup) flangeId_ = into;
        if (bendFlangeId_ == dup) bendFlangeId_ = into;
    };

    const int n1 = ScratchCount(1), n2 = ScratchCount(2), n0 = ScratchCount(0);
    int used2 = 0, used0 = 0, merged = 0;
    for (int p = n1; p >= 1; --p) {
        const std::int32_t one = Scratch(1, p);
        const bool fromTwo = used2 < n2;
        const std::int32_t two = fromTwo ? Scratch(2, ++used2) : (used0 < n0 ? Scratch(0, ++used0) : 0);
        if (one <= 0 || two == 0) break;
        if (two < 0) {
            // The figure the comparison started from: it goes under the
            // record of segment 1, which hangs on the flange given.
            const std::int32_t fig = -two;
            if (kind <= 3) WalkFigureWith(12, fig, fig);
            MoveItem(2, fig, 0, 4, one);
            if (ParentFlange(one) != flange && ParentFlange(flange) != one && one != flange) {
                Unhook(db_, one);
                Hook(db_, one, flange);
            }
            ++merged;
            continue;
        }
        if (!Coplanar(ReadFrame(db_, 4, one), ReadFrame(db_, 4, two))) break;  // the branches part here
        bool before = false, after = false;
        if (fromTwo) {
            before = kind <= 3 || (kind == 4 && index <= p);
            after = kind == 6 && index <= p;
        } else {
            before = false;
            after = (kind == 1 && index <= p) || (kind == 3 && p <= index) || kind >= 4;
        }
        merge(one, two, before, after);
        ++merged;
    }
    // The record of the face met again, emptied by the join of its figure,
    // goes into the caller's record of that face.
    if (kept && *kept > 0 && *kept != flange && FirstFigureOf(db_, flange) <= 0 &&
        Coplanar(ReadFrame(db_, 4, flange), ReadFrame(db_, 4, *kept))) {
        merge(flange, *kept, false, false);
        ++merged;
    }
    return merged;
}

int PartChecker::QueueMergedFaces(std::int32_t a, std::int32_t b, std::int32_t figure) {
    if (!db_) return 0;
    int pushed = 0;
    std::int32_t faces[2] = {Scratch(4, 1), Scratch(3, 1)};
    for (std::int32_t f : faces) {
        if (f <= 0 || f == a || f == b) continue;
        FlangeHandle h(db_, f);
        if (h.Id() <= 0) continue;
        std::int32_t v[10] = {};
        v[1] = h.Buffer().Type();
        h.Release(0);
        v[2] = f;
        v[3] = LastFigureOf(f);
        PushQueue(v, 1);
        ++pushed;
    }
    if (figure > 0) {
        std::int32_t v[10] = {};
        const std::int32_t holder = db_->OwningFlange(2, figure, nullptr);
        for (std::int32_t f : {holder, a}) {
            if (f <= 0) continue;
            FlangeHandle h(db_, f);
            if (h.Id() <= 0) continue;
            v[1] = h.Buffer().Type();
            h.Release(0);
            v[2] = f;
            v[3] = f == holder ? figure : LastFigureOf(f);
            PushQueue(v, 0);
            ++pushed;
        }
    }
    return pushed;
}

int PartChecker::AppendContour(std::int32_t target, std::int32_t source, int sameDirection) {
    if (!db_ || target <= 0 || source <= 0 || target == source) return 0;
    std::vector<std::int32_t> ids;
    int d = 0;
    for (std::int32_t el = db_->ContourFirst(source, &d); el > 0 && ids.size() <= db_->Count(1);
         el = db_->ContourNext(source, el, &d))
        ids.push_back(el);
    if (!sameDirection) {
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) MoveItem(1, *it, 1, 2, target);
    } else {
        for (std::int32_t el : ids) MoveItem(1, el, 0, 2, target);
    }
    db_->Detach(source, 2);
    db_->DeleteEntity(source, 2);
    return 1;
}

int PartChecker::JoinFigures(std::int32_t kept, std::int32_t other, EntityRef member, int confirm) {
    if (!db_ || kept <= 0 || other <= 0 || kept == other) return 0;
    auto child = [&](int type, std::int32_t figure) {
        int dir = 0;
        return db_->ChildFigureOfType(type, figure, &dir);
    };
    if (confirm) {
        ConfirmFigure(child(kBorOt, other));
        ConfirmFigure(child(kBorIn, other));
    }
    // The other outline runs on from the member when the member is its
    // first element; else it ends at the member and is taken backwards.
    int same = 0;
    {
        int d = 0;
        const std::int32_t first = db_->ContourFirst(child(kBorOt, other), &d);
        std::int32_t end = 0;
        if (member.Table() == 1) {
            end = member.Id();
        } else if (member.Table() == 2 || member.Table() == 3) {
            d = 0;
            end = member.Flag() ? db_->ContourFirst(member.Id(), &d) : db_->ContourLast(member.Id(), &d);
        }
        same = end > 0 && end == first ? 1 : 0;
    }
    for (int type : {kBorOt, kBorIn}) {
        const std::int32_t to = child(type, kept), from = child(type, other);
        if (to > 0 && from > 0)
            AppendContour(to, from, same);
        else if (from > 0)
            MoveItem(2, from, 0, 2, kept);
    }
    // The walk of the kept figure goes on from the far end of what was joined.
    const bool walking = kept == (stage_ >= 6 && stage_ <= 10 ? bendFigureId_ : figureId_);
    for (int side = 0; side <= 1; ++side) {
        const std::int32_t contour = child(kBorOt + side, kept);
        if (contour <= 0) continue;
        if (walking) ReadMemberEnds(side, EntityRef(2, contour, 0), 1, nullptr);
        MarkContourEnds(contour, 1);
    }
    const std::int32_t width = child(kWidth, other), keptWidth = child(kWidth, kept);
    if (width > 0 && keptWidth > 0)
        AppendContour(keptWidth, width, 1);
    else if (width > 0)
        MoveItem(2, width, 0, 2, kept);
    db_->Detach(other, 2);
    db_->DeleteEntity(other, 2);
    return 1;
}
