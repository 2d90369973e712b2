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

struct FaceFrame {
    Point3d origin;
    Vector3d z{0, 0, 1};
    int type = 0;
};

FaceFrame ReadFrame(ModelDb* db, std::int32_t flange) {
    FaceFrame f;
    FlangeHandle h(db, flange);
    if (h.Id() <= 0) return f;
    f.type = h.Buffer().Type();
    Space s;
    Vector3d x;
    h.GetFrame(&s, nullptr, &f.origin, &f.z, &x);
    return f;
}

// Flanges: one plane; bends: one axis.
bool Coplanar(const FaceFrame& a, const FaceFrame& b) {
    const ToleranceSet& tol = CurrentToleranceSet();
    if (a.type != b.type || tol.Parallel3d(a.z, b.z) == 0) return false;
    const Vector3d d = b.origin - a.origin;
    if (a.type == 9) return tol.EqualCoord(Dot3d(d, Unit3d(a.z)), 0.0);
    return tol.EqualCoord(Cross3d(d, Unit3d(a.z)).Length(), 0.0);
}
}  // namespace

int PartChecker::CompareFlanges(std::int32_t a, std::int32_t b, std::int32_t figure, int* kind, int* index) {
    if (kind) *kind = 0;
    if (index) *index = 0;
    if (!db_ || a <= 0 || b <= 0) return 0;
    ClearRow(nullptr);
    std::vector<std::int32_t> up, other;
    for (std::int32_t f = a; f > 0 && up.size() <= db_->Count(4); f = ParentFlange(f)) {
        up.push_back(f);
        if (f == b) break;
    }
    std::vector<std::int32_t> path = up;
    if (up.back() != b) {
        for (std::int32_t f = b; f > 0 && other.size() <= db_->Count(4); f = ParentFlange(f)) other.push_back(f);
        // Drop the common part (from the root down), keep the lowest common ancestor once.
        while (up.size() > 1 && other.size() > 1 && up[up.size() - 2] == other[other.size() - 2]) {
            up.pop_back();
            other.pop_back();
        }
        path = up;
        if (!other.empty() && other.back() == up.back()) other.pop_back();
        path.insert(path.end(), other.rbegin(), other.rend());
    }
    const std::int32_t target = figure > 0 ? db_->OwningFlange(2, figure, nullptr) : 0;
    int segment = 0, position = 0, coplanar = 0, matches = 0;
    int lengths[3] = {0, 0, 0};
    FaceFrame previous = ReadFrame(db_, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        const FaceFrame f = ReadFrame(db_, path[i]);
        const bool same = Coplanar(previous, f);
        if (same && coplanar < 2) {
            ++coplanar;
            ++matches;
            segment = coplanar;
            position = 0;
            if (path[i] == target && kind) *kind = coplanar == 1 ? 2 : 5;
        } else {
            ++position;
            if (segment < 3) ++lengths[segment];
            if (path[i] == target && kind) {
                if (segment == 0) *kind = 1;
                else if (segment == 1) *kind = lengths[0] >= lengths[1] ? 3 : 4;
                else *kind = 6;
                if (index) *index = position;
            }
        }
        previous = f;
    }
    if (kind && *kind == 0) *kind = 1;
    return matches;
}

int PartChecker::MergeFlanges(std::int32_t flange, std::int32_t* kept, int kind, int index) {
    (void)kind;
    (void)index;
    if (!db_ || !kept || flange <= 0 || *kept <= 0 || flange == *kept) return 0;
    FlangeHandle dup(db_, flange), keep(db_, *kept);
    if (dup.Id() <= 0 || keep.Id() <= 0 || dup.Buffer().Type() != keep.Buffer().Type()) return 0;
    dup.Release(0);
    keep.Release(0);
    // The duplicate's figures go under the kept record, then the record goes.
    for (std::uint32_t guard = 0; guard <= db_->Count(2); ++guard) {
        const std::int32_t f = LastFigureOf(flange);
        if (f <= 0) break;
        WalkFigureWith(12, f, f);
        MoveItem(2, f, 0, 4, *kept);
    }
    db_->Detach(flange, 4);
    db_->DeleteEntity(flange, 4);
    if (flangeId_ == flange) flangeId_ = *kept;
    if (bendFlangeId_ == flange) bendFlangeId_ = *kept;
    return 1;
}

int PartChecker::QueueMergedFaces(std::int32_t a, std::int32_t b, std::int32_t figure) {
    if (!db_ || figure <= 0) return 0;
    std::int32_t v[10] = {};
    const std::int32_t holder = db_->OwningFlange(2, figure, nullptr);
    FlangeHandle h(db_, holder);
    v[1] = h.Id() > 0 ? h.Buffer().Type() : 0;
    h.Release(0);
    v[2] = holder;
    v[3] = figure;
    PushQueue(v, 0);
    if (a > 0 && a != b) {
        v[2] = a;
        v[3] = LastFigureOf(a);
        if (v[3] > 0) PushQueue(v, 0);
    }
    return 1;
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
