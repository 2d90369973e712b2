/*
 * Turns inserts of blocks into plain lines, arcs, points and annotation. Finished blocks are
 * stored and indexed by name. An insert is looked up, its full yield is weighed against the
 * budget, and then a recursion composes one affine placement per nesting level and copies each
 * block's records through it. Blocks must be complete when stored, since their elements are
 * counted at that moment. The totals of elements and expansions run on over successive inserts, so
 * the budget belongs to the whole drawing.
 */
#include "exchange/cadreader/readers/ImpXBl.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "exchange/cadreader/readers/BuildExtrusionTransform.h"
#include "exchange/floatgeom/Tolerances.h"

namespace cadreader {

using floatgeom::GeomList;
using floatgeom::GeomRecord;
using floatgeom::Point3d;
using floatgeom::Vector3d;

// Multiplies the linear parts and sends the inner translation through the outer map: a scale of 2
// with t 1, applied after a shift of 3, gives 2 * 3 + 1 = 7. The flag and the stretch are cautious
// bounds. Unequal scales that cancel across two levels still leave uniform false, and maxScale may
// exceed the true stretch.
DxfPlacement DxfPlacement::Then(const DxfPlacement& o) const {
    DxfPlacement c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            c.m[i * 3 + j] = m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
        c.t[i] = m[i * 3] * o.t[0] + m[i * 3 + 1] * o.t[1] + m[i * 3 + 2] * o.t[2] + t[i];
    }
    c.uniform = uniform && o.uniform;
    c.maxScale = maxScale * o.maxScale;
    return c;
}

// Negative when the map mirrors, 0 when it flattens; AppendPlaced takes both the sense of arcs and
// their scale from it.
float DxfPlacement::Determinant() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

floatgeom::Transform3d DxfPlacement::AsTransform() const {
    return floatgeom::Transform3d(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], t[0], t[1], t[2], 0);
}

// A line takes two records, an arc three (start, axis, centre) and a lone point one. Only the
// first record of each is counted, so an arc followed by a line gives 2 from five records.
int CountElements(const GeomList& list) {
    int n = 0;
    for (int i = 1; i <= list.GetCount(); ++i) {
        const GeomRecord* r = list.RecordAt(i);
        if (r && (r->S() == 0 || r->S() == 3)) {
            // An arc's axis record has S 0 too; it follows a start whose T is 0.
            const GeomRecord* before = i > 1 ? list.RecordAt(i - 1) : nullptr;
            if (before && before->S() == 0 && before->Tbit() == 0) continue;
            ++n;
        }
    }
    return n;
}

namespace {

constexpr int kMaxChords = 10000;

// Attribute indexes are local to a list, so the width, style and layer are looked up in the source
// and registered in the target, whose own index is returned. This moves the source's current
// attribute, which is why the source is not const.
std::uint32_t TargetAttribute(GeomList& source, GeomList& target, std::uint32_t n) {
    source.SetAttributeIndex(n);
    const auto& a = source.CurrentAttributes();
    return target.SetAttributes(a.width, a.style, a.layer);
}

void AddLine(GeomList& target, const Point3d& a, const Point3d& b, std::uint32_t attribute) {
    target.AddPoint(a, 0, 1, attribute);
    target.AddPoint(b, 2, 1, 0);
}

// The axis of an arc (start r, axis v, centre c) after p when p keeps it
// circular: the two directions of its plane stretched alike and still
// square. The axis turns with p's cofactor, so its sense follows the
// scaling of the plane; none when the arc becomes part of an ellipse.
std::optional<Vector3d> KeptArcAxis(const DxfPlacement& p, const GeomRecord& r, const GeomRecord& v,
                                    const GeomRecord& c) {
    // The axis vector carries the sweep: its direction is the normal of the arc's plane, its
    // length the angle in radians.
    const Vector3d axis(v.x, v.y, v.z), x(r.x - c.x, r.y - c.y, r.z - c.z);
    const float angle = axis.Length(), radius = x.Length();
    if (!(angle > 0) || !(radius > 0)) return std::nullopt;
    const Vector3d u1 = x / radius, u2 = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(axis / angle, u1);
    const Vector3d a = p.ApplyVector(u1.x, u1.y, u1.z), b = p.ApplyVector(u2.x, u2.y, u2.z);
    const float la = a.Length(), lb = b.Length();
    // Both tests are relative to the stretched length, so they judge large and small scales alike.
    // A plane collapsed to a point gives la 0 and is turned away first.
    if (!(la > 0) || std::fabs(la - lb) > 1e-5f * la || std::fabs(floatgeom::Dot3dT<float>(a, b)) > 1e-5f * la * lb)
        return std::nullopt;
    const float* m = p.m;
    // The cofactor matrix maps the normal of a plane even where no inverse exists. With scales (1,
    // 1, 0) it is diag(0, 0, 1), so an arc in the xy plane keeps its axis. With (-1, 1, 1) it is
    // diag(1, -1, -1), and the sweep reverses.
    const float cof[9] = {m[4] * m[8] - m[5] * m[7], m[5] * m[6] - m[3] * m[8], m[3] * m[7] - m[4] * m[6],
                          m[2] * m[7] - m[1] * m[8], m[0] * m[8] - m[2] * m[6], m[1] * m[6] - m[0] * m[7],
                          m[1] * m[5] - m[2] * m[4], m[2] * m[3] - m[0] * m[5], m[0] * m[4] - m[1] * m[3]};
    const Vector3d w(cof[0] * axis.x + cof[1] * axis.y + cof[2] * axis.z,
                     cof[3] * axis.x + cof[4] * axis.y + cof[5] * axis.z,
                     cof[6] * axis.x + cof[7] * axis.y + cof[8] * axis.z);
    const float lw = w.Length();
    if (!(lw > 0)) return std::nullopt;
    // The cofactor also scales the length, by 4 for a plane doubled both ways, so the length is
    // set back to the unchanged sweep angle.
    return w * (angle / lw);
}

}  // namespace

int AppendPlaced(GeomList& source, GeomList& target, const DxfPlacement& p, float tolerance) {
    // The copied elements must start a chain of their own behind the last record, wherever the
    // target stood before.
    target.EndChain();
    target.Seek(target.GetCount() + 1);
    const float det = p.Determinant();
    // For equal scales the determinant is the cube of the scale, so its cube root gives the
    // scale's size: -8 gives k = 2 and sign -1.
    const float k = std::cbrt(std::fabs(det));
    // The lower bound on k protects the division below; a block scaled to nothing goes on to the
    // general branches.
    const bool similar = p.uniform && k > 1e-12f;
    const float sign = det < 0 ? -1.0f : 1.0f;
    int added = 0;
    const int count = source.GetCount();
    for (int i = 1; i <= count; ++i) {
        const GeomRecord* r = source.RecordAt(i);
        if (!r) break;
        const int s = r->S();
        if (s == 3) {
            const std::uint32_t n = TargetAttribute(source, target, r->Attribute());
            target.AddPoint(p.Apply(r->x, r->y, r->z), 3, 1, n);
            ++added;
            continue;
        }
        if (s != 0) continue;  // only whole elements start here
        if (r->Tbit() == 1) {
            const GeomRecord* e = source.RecordAt(i + 1);
            if (!e) break;
            const std::uint32_t n = TargetAttribute(source, target, r->Attribute());
            AddLine(target, p.Apply(r->x, r->y, r->z), p.Apply(e->x, e->y, e->z), n);
            ++added;
            ++i;
            continue;
        }
        const GeomRecord* v = source.RecordAt(i + 1);
        const GeomRecord* c = source.RecordAt(i + 2);
        if (!v || !c) break;
        // Steps over the axis and centre before any branch can continue, so they are not taken for
        // new elements.
        i += 2;
        const std::uint32_t n = TargetAttribute(source, target, r->Attribute());
        if (similar) {
            // Dividing by k restores the length that holds the angle, and the sign corrects the
            // sense under mirroring. Scales (-2, 2, 2) turn axis (0, 0, a) into (0, 0, 2a) and
            // then (0, 0, -a).
            const Vector3d axis = p.ApplyVector(v->x, v->y, v->z) * (sign / k);
            GeomRecord vr;
            vr.AssignV(axis, 0);
            target.AddPoint(p.Apply(r->x, r->y, r->z), 0, 0, n);
            target.AddVRecord(vr);
            target.AddPoint(p.Apply(c->x, c->y, c->z), 2, 1, 0);
            ++added;
            continue;
        }
        if (const auto kept = KeptArcAxis(p, *r, *v, *c)) {
            // The arc's own plane is scaled alike in every direction (a
            // planar block scaled in z, or flattened by a z scale of 0).
            GeomRecord vr;
            vr.AssignV(*kept, 0);
            target.AddPoint(p.Apply(r->x, r->y, r->z), 0, 0, n);
            target.AddVRecord(vr);
            target.AddPoint(p.Apply(c->x, c->y, c->z), 2, 1, 0);
            ++added;
            continue;
        }
        // Unequal scales in the arc's plane turn it into part of an ellipse:
        // chords.
        const Vector3d axis(v->x, v->y, v->z);
        const float angle = axis.Length();
        const Vector3d x(r->x - c->x, r->y - c->y, r->z - c->z);
        const float radius = x.Length();
        if (!(angle > 0) || !(radius > 0)) continue;
        const Vector3d nrm = axis / angle;
        // x is not normalised, so y has the length of the radius too, and centre + cos t * x + sin
        // t * y runs along the arc from its start.
        const Vector3d y = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(nrm, x);
        // The chords are chosen on the undistorted arc, whose error the placement can enlarge by
        // at most maxScale.
        const float local = tolerance / std::max(p.maxScale, 1e-12f);
        int segments = kMaxChords;
        // A chord over the angle step departs from the arc by radius * (1 - cos(step / 2)). With
        // radius 1 and local 0.01, step is about 0.283, so a quarter turn needs ceil(5.55) = 6
        // chords. A tolerance too small to change the cosine leaves kMaxChords; one of at least
        // the diameter gives a single chord.
        const float cosHalf = 1 - local / radius;
        if (cosHalf > -1 && cosHalf < 1) {
            const float step = 2 * std::acos(cosHalf);
            const float want = std::ceil(angle / step);
            if (want < kMaxChords) segments = std::max(1, static_cast<int>(want));
        } else if (cosHalf <= -1) {
            segments = 1;
        }
        auto at = [&](float t) {
            const float ct = std::cos(t), st = std::sin(t);
            return p.Apply(c->x + ct * x.x + st * y.x, c->y + ct * x.y + st * y.y, c->z + ct * x.z + st * y.z);
        };
        Point3d prev = at(0);
        for (int j = 1; j <= segments; ++j) {
            // Each angle is computed from j rather than summed up, so rounding does not build up
            // along the arc.
            const Point3d next = at(angle * static_cast<float>(j) / static_cast<float>(segments));
            AddLine(target, prev, next, n);
            prev = next;
            ++added;
        }
    }
    return added;
}

namespace {

// Block names match without regard to (ASCII) case, as DXF readers do.
std::string Folded(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

int ImpXBl::AddBlock(std::unique_ptr<DxfBlockRecord> block) {
    block->elementCount = CountElements(*block->geometry);
    blocks_.push_back(std::move(block));
    const int index = static_cast<int>(blocks_.size());
    // A new block may settle a name that an earlier count looked up by its
    // first characters: count again.
    yields_.clear();
    counting_.clear();
    const std::string key = Folded(blocks_.back()->name);
    // emplace leaves an existing entry alone, which is what makes the first definition of a name
    // win in both indexes.
    index_.emplace(key, index);
    shortIndex_.emplace(key.substr(0, kShortName), index);
    return index;
}

int ImpXBl::FindBlock(const std::string& name) const {
    const std::string key = Folded(name);
    if (const auto it = index_.find(key); it != index_.end()) return it->second;
    // Can only succeed for names of 19 characters or more: a shorter one would have to equal the
    // whole name of a block, which the full index has already ruled out.
    const auto it = shortIndex_.find(key.substr(0, kShortName));
    return it == shortIndex_.end() ? 0 : it->second;
}

int ImpXBl::FindExactBlock(const std::string& name) const {
    const auto it = index_.find(Folded(name));
    return it == index_.end() ? 0 : it->second;
}

const DxfBlockRecord* ImpXBl::Block(int index) const {
    return index >= 1 && index <= Count() ? blocks_[index - 1].get() : nullptr;
}

void ImpXBl::AddNestedInsert(DxfInsertRecord insert, DxfBlockRecord& block) const {
    // Only a full name is settled now: a block of that name may still
    // follow one that merely shares its first characters.
    const int index = FindExactBlock(insert.name);
    insert.blockIndex = index ? index : DxfInsertRecord::kUnresolved;
    block.inserts.push_back(std::move(insert));
}

// Looks the name up again with the blocks known by now, which settles inserts read before their
// block was defined. Returns 0 when there is still none.
int ImpXBl::Resolve(const DxfInsertRecord& insert) const {
    int index = insert.blockIndex;
    if (index == DxfInsertRecord::kUnresolved || !Block(index)) index = FindBlock(insert.name);
    return index;
}

void ImpXBl::Refuse(const std::string& block) {
    // The error carries only a pointer, so the text must live in a member; a local string would be
    // gone before the handler reads it.
    refusal_ = "block \"" + block.substr(0, 255) + "\" expands to more than " + std::to_string(kMaxElements) +
               " elements, the most one drawing may hold (its nested inserts and arrays counted)";
    throw DxfFormatError{refusal_.c_str()};
}

// Counts depth first and remembers the result. A block of 3 elements that inserts a 2 by 5 array
// of a 4-line block yields 3 + 10 * 4 = 43 elements and 1 + 10 = 11 expansions.
const ImpXBl::Yield& ImpXBl::YieldOf(int index, int depth) {
    // Sizing happens only on the outermost call after a block was added, so references taken by
    // callers further up survive the recursion.
    if (yields_.size() != blocks_.size()) {
        yields_.assign(blocks_.size(), Yield{0, -1});
        counting_.assign(blocks_.size(), 0);
    }
    Yield& y = yields_[static_cast<std::size_t>(index - 1)];
    // A remembered block is returned without looking at depth; Expand checks the depth again on
    // its way down.
    if (y.expansions >= 0) return y;
    // The errors the expansion itself would meet on its way down.
    if (depth > kMaxDepth || counting_[static_cast<std::size_t>(index - 1)]) throw DxfFormatError();
    counting_[static_cast<std::size_t>(index - 1)] = 1;
    const DxfBlockRecord& block = *blocks_[static_cast<std::size_t>(index - 1)];
    Yield sum{block.elementCount, 1};
    for (const DxfInsertRecord& nested : block.inserts) {
        const int inner = Resolve(nested);
        if (inner == 0) throw DxfFormatError();
        const Yield& n = YieldOf(inner, depth + 1);
        // A count of 0 or less means one cell. The product is formed in 64 bits, as two 32-bit
        // counts may exceed an int.
        const long long cells = static_cast<long long>(std::max<int32_t>(1, nested.columns)) * std::max<int32_t>(1, nested.rows);
        // Each term is at most just past the budget, so the products fit.
        sum.elements = std::min(kMaxElements + 1, sum.elements + cells * n.elements);
        sum.expansions = std::min(kMaxElements + 1, sum.expansions + cells * n.expansions);
        if (sum.elements > kMaxElements || sum.expansions > kMaxElements) break;  // how far past does not matter
    }
    // Inner blocks finish before the ones that insert them, so the first name kept is that of the
    // deepest block over the budget.
    if ((sum.elements > kMaxElements || sum.expansions > kMaxElements) && overBudget_.empty()) overBudget_ = block.name;
    counting_[static_cast<std::size_t>(index - 1)] = 0;
    y = sum;  // no block is added while counting: the reference still holds
    return y;
}

void ImpXBl::ExpandInsert(const DxfInsertRecord& insert, GeomList& target, ImpDrawing& store,
                          const DxfPlacement& parent, float tolerance) {
    // An expansion that threw leaves its chain behind, which would make later inserts look like
    // cycles.
    expanding_.clear();
    // Weighed before anything is expanded: the drawing's budget holds for
    // all its inserts together.
    if (const int index = Resolve(insert); index != 0) {
        const Yield& y = YieldOf(index, 1);
        const long long cells = static_cast<long long>(std::max<int32_t>(1, insert.columns)) * std::max<int32_t>(1, insert.rows);
        // An insert that names no block skips this weighing and is refused by Expand.
        if (elementsAdded_ + cells * y.elements > kMaxElements || expansions_ + cells * y.expansions > kMaxElements)
            Refuse(overBudget_.empty() ? blocks_[static_cast<std::size_t>(index - 1)]->name : overBudget_);
    }
    Expand(insert, target, store, parent, tolerance, 1);
}

void ImpXBl::Expand(const DxfInsertRecord& ins, GeomList& target, ImpDrawing& store, const DxfPlacement& parent,
                    float tolerance, int depth) {
    if (++expansions_ > kMaxElements || depth > kMaxDepth) throw DxfFormatError();
    int index = ins.blockIndex;
    if (index == DxfInsertRecord::kUnresolved || !Block(index)) index = FindBlock(ins.name);
    if (index == 0) throw DxfFormatError();
    // Only blocks still open above this one count as a cycle; the same block may appear again
    // beside itself.
    if (std::find(expanding_.begin(), expanding_.end(), index) != expanding_.end()) throw DxfFormatError();
    const DxfBlockRecord& block = *blocks_[index - 1];

    // Anonymous dimension blocks keep the marker: they stay where drawn.
    float b[3] = {block.bx, block.by, block.bz};
    // With the base equal to the insertion point, an insert at (5, 2, 0) without scale or rotation
    // gets translation 0, so the drawn coordinates pass unchanged.
    if (std::fabs(b[0] - kBaseMarker[0]) < 0.001f && std::fabs(b[1] - kBaseMarker[1]) < 0.001f &&
        std::fabs(b[2] - kBaseMarker[2]) < 0.001f)
        b[0] = ins.x, b[1] = ins.y, b[2] = ins.z;

    // This level: E(Rz(S(p - B)) + I).
    const floatgeom::MatrixT e = BuildExtrusionTransform(ins.ex, ins.ey, ins.ez)->Matrix();
    const float c = std::cos(ins.rotation), s = std::sin(ins.rotation);
    DxfPlacement rs;
    rs.m[0] = c * ins.sx, rs.m[1] = -s * ins.sy, rs.m[2] = 0;
    rs.m[3] = s * ins.sx, rs.m[4] = c * ins.sy, rs.m[5] = 0;
    rs.m[6] = 0, rs.m[7] = 0, rs.m[8] = ins.sz;
    // The translation is chosen so that the base lands on the insertion point: base x 1, scale 2
    // and insertion x 10 give 10 - 2 = 8, and 2 * 1 + 8 = 10.
    const Point3d rb = rs.Apply(b[0], b[1], b[2]);
    rs.t[0] = ins.x - rb.x, rs.t[1] = ins.y - rb.y, rs.t[2] = ins.z - rb.z;
    const float ax = std::fabs(ins.sx), ay = std::fabs(ins.sy), az = std::fabs(ins.sz);
    const float tol = floatgeom::ImportCoordTolerance;
    // Signs are ignored because mirroring keeps circles circular.
    rs.uniform = std::fabs(ax - ay) < tol && std::fabs(ay - az) < tol;
    rs.maxScale = std::max({ax, ay, az});
    DxfPlacement ep;
    ep.m[0] = e.R11, ep.m[1] = e.R12, ep.m[2] = e.R13, ep.m[3] = e.R21, ep.m[4] = e.R22, ep.m[5] = e.R23;
    ep.m[6] = e.R31, ep.m[7] = e.R32, ep.m[8] = e.R33;
    // Read from the right: scale and rotation first, then the extrusion, then everything the
    // enclosing inserts do.
    const DxfPlacement a = parent.Then(ep.Then(rs));

    const long long columns = std::max<int32_t>(1, ins.columns), rows = std::max<int32_t>(1, ins.rows);
    const long long copies = columns * rows;
    if (elementsAdded_ + copies * block.elementCount > kMaxElements) throw DxfFormatError();
    // Each copy costs at least one expansion per nested insert, so a large array is stopped before
    // its loop starts.
    if (!block.inserts.empty() && expansions_ + copies > kMaxElements) throw DxfFormatError();
    // The spacings are applied before the scaling.
    const float dx = ins.sx != 0 ? ins.columnSpacing / ins.sx : 0;
    // The placement multiplies the spacing by the scale again, so a row spacing of 10 with sy 2
    // becomes 5 here and 10 in the result. A scale of 0 would divide by zero; its copies fall
    // together instead.
    const float dy = ins.sy != 0 ? ins.rowSpacing / ins.sy : 0;
    expanding_.push_back(index);
    // Every cell of an array repeats the whole block: its geometry, its
    // notes and its nested inserts, as every other reader of the format
    // draws it.
    for (long long j = 0; j < rows; ++j)
        for (long long i = 0; i < columns; ++i) {
            DxfPlacement copy = a;
            // The offset passes through the linear part only, so the grid turns with the insert
            // and with its parents, while all cells share one matrix.
            const floatgeom::Vector3d off = a.ApplyVector(dx * static_cast<float>(i), dy * static_cast<float>(j), 0);
            copy.t[0] += off.x, copy.t[1] += off.y, copy.t[2] += off.z;
            const floatgeom::Transform3d f = copy.AsTransform();
            block.drawing->CopyTo(store, &f, 1.0f);
            if (block.elementCount > 0) {
                elementsAdded_ += AppendPlaced(*block.geometry, target, copy, tolerance);
                // The weighing counts an arc as one element, but a distorted arc may add thousands
                // of chords, so the real total is checked after each copy.
                if (elementsAdded_ > kMaxElements) throw DxfFormatError();
            }
            for (const DxfInsertRecord& nested : block.inserts) Expand(nested, target, store, copy, tolerance, depth + 1);
        }
    // Leaving the block off the chain again lets the next sibling insert it.
    expanding_.pop_back();
}

}  // namespace cadreader
