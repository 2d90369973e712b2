// The IGES walker, the cross-reference, the item base, matrices, groups and
// subfigures.
#include "apps/import/readers/ImpIConv.h"

#include <algorithm>
#include <cmath>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impiges.h"
#include "apps/import/readers/detail/IgesText.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

namespace imp {

namespace {
// Both the weighing (Weigh) and the conversion (Enter) stop at this depth, so change it for the
// two together; otherwise the budget would be counted over a different tree than the one
// converted.
constexpr std::size_t kMaxNesting = 64;
// Bounds one instance's array: the records of its definition times its copies. It also bounds the
// number of positions, so that a huge count from the file does not allocate a huge position table.
constexpr double kMaxArrayRecords = 1e7;
// Records the merges of one drawing may make, the copies a record takes
// on its way up through nested subfigures and groups included, and the
// blocks moved along with them.
constexpr double kDrawingRecords = 2e7;
}  // namespace

// Cross-reference.

void ImpIRefs::Build(ImpIDir& directory, const std::vector<ImpIMatrix>* matrices) {
    // Only pointers to the directory and the matrix vector are kept, and the map holds indexes
    // into their lists. Both must outlive this object, and entries must not be moved or removed
    // after this call without building again.
    directory_ = &directory;
    matrices_ = matrices;
    pages_.clear();
    for (int kind : {kIgesGeometry, kIgesAnnotation, kIgesDefinition, kIgesInstance, kIgesAssociativity})
        if (const auto* list = directory.List(kind))
            for (std::size_t i = 0; i < list->size(); ++i)
                pages_[(*list)[i].sequence] = Page{kind, static_cast<int>(i)};
    // Matrices are entered last, so a matrix replaces a directory entry that has the same sequence
    // number.
    if (matrices)
        for (std::size_t i = 0; i < matrices->size(); ++i)
            pages_[(*matrices)[i].sequence] = Page{kIgesMatrix, static_cast<int>(i)};
}

// Gives a copy of the entry, so changes to it reach the directory only through Update. Matrix
// entries count as not found because they live in their own vector; ComposeMatrix looks them up.
// On failure out is left as it was.
bool ImpIRefs::Find(std::int32_t pointer, ImpIDirEntry& out) const {
    if (directory_ == nullptr || pointer <= 0 || pointer > directory_->Highest()) return false;
    const auto it = pages_.find(pointer);
    if (it == pages_.end() || it->second.kind == kIgesMatrix) return false;
    const auto* list = directory_->List(it->second.kind);
    if (list == nullptr || it->second.position >= static_cast<int>(list->size())) return false;
    out = (*list)[static_cast<std::size_t>(it->second.position)];
    return true;
}

// The entry must carry the sequence number it is stored under, otherwise the map would lead from
// one number to the entry of another. The scratch copy serves only to check that the pointer
// resolves.
bool ImpIRefs::Update(std::int32_t pointer, const ImpIDirEntry& entry) {
    ImpIDirEntry scratch;
    if (!Find(pointer, scratch) || entry.sequence != pointer) return false;
    const Page& p = pages_.at(pointer);
    (*directory_->List(p.kind))[static_cast<std::size_t>(p.position)] = entry;
    return true;
}

// Starts from matrix m and follows each matrix's own matrix pointer, appending one link after
// another until a pointer is 0. Returns 0 when a link is missing. If that is the first one, out is
// untouched; if it is a later one, out holds the links composed before it.
int ImpIRefs::ComposeMatrix(std::int32_t m, Transform3d& out) const {
    if (matrices_ == nullptr || m <= 0 || directory_ == nullptr || m > directory_->Highest()) return 0;
    auto fetch = [&](std::int32_t ptr, ImpIMatrix& into) {
        const auto it = pages_.find(ptr);
        if (it == pages_.end() || it->second.kind != kIgesMatrix) return false;
        into = (*matrices_)[static_cast<std::size_t>(it->second.position)];
        return true;
    };
    ImpIMatrix x;
    bool ok = fetch(m, x);
    if (ok)
        out.Set(x.r[0], x.r[1], x.r[2], x.r[3], x.r[4], x.r[5], x.r[6], x.r[7], x.r[8], x.t[0], x.t[1], x.t[2],
                x.form);
    // Holds m from the start, so a matrix that points to itself ends the chain after one link. A
    // chain ended by such a loop still counts as composed and returns 1.
    std::vector<std::int32_t> seen{m};
    std::int32_t next = ok ? x.next : 0;
    while (ok && next != 0) {
        // A chain that comes back to a matrix it holds stops there.
        if (std::find(seen.begin(), seen.end(), next) != seen.end()) break;
        seen.push_back(next);
        ok = fetch(next, x);
        if (!ok) break;
        out.AppendValues(x.r[0], x.r[1], x.r[2], x.r[3], x.r[4], x.r[5], x.r[6], x.r[7], x.r[8], x.t[0], x.t[1],
                         x.t[2], x.form);
        next = x.next;
    }
    return ok ? 1 : 0;
}

// Item base.

ImpItem::ImpItem(ImpIConv& conv, const ImpIDirEntry& entry, ImpIOutput output)
    : conv_(conv), entry_(entry), output_(output) {
    LoadMatrix();
}

ImpItem::~ImpItem() { transform_.Truncate(); }

// Starts from a fresh transform, so an entity without a matrix pointer keeps the default one,
// whose type the callers compare with VOIDALL_TM.
void ImpItem::LoadMatrix() {
    transform_.Truncate();
    transform_ = Transform3d();
    if (entry_.matrixPointer != 0) conv_.Refs().ComposeMatrix(entry_.matrixPointer, transform_);
}

// Leaves the fields at the first parameter after the type number; the Process methods count their
// fields from there.
bool ImpItem::Parameters(detail::IgesFields& f) {
    if (!conv_.Record(entry_, f)) return false;
    f.Skip();  // the type number
    return true;
}

void ImpItem::Attributes(Gbase& e) const {
    e.Set(conv_.Global().LineWidth(entry_.lineWeight), entry_.lineFont, entry_.level, conv_.Global().scale,
          &transform_);
}

// Redirects output_ to fresh private lists, so that whatever ConvertReferenced produces from here
// on is collected apart from the parent. It must be paired with an EndOutput whose last is
// nonzero, which puts the parent output back.
void ImpItem::BeginOutput() {
    privateGeometry_ = std::make_unique<GeomList>();
    // The entity's own matrix goes onto the private list as its chain, which is why groups can
    // merge with a null chain later. Instances clear it again and apply the matrix at the merge.
    if (transform_.Type() != VOIDALL_TM) privateGeometry_->SetChain(&transform_);
    privateDrawing_ = std::make_unique<ImpDrawing>();
    // Only blocks listed from here on can name the private list.
    blocksAtBegin_ = conv_.Blocks() ? conv_.Blocks()->Count() : 0;
    parent_ = output_;
    output_ = ImpIOutput{privateGeometry_.get(), privateDrawing_.get()};
    private_ = true;
}

// Merges the private output into the parent through the given chain and scale. An array calls it
// once per copy with last 0 and the private lists stay for the next copy; the call with last set
// frees them and restores the parent output. Without private output it does nothing and returns 1.
int ImpItem::EndOutput(const Transform3d* chain, double scale, int last) {
    if (!private_) return 1;
    // The cost is charged before the copy is made, so a merge that would pass the budget is not
    // carried out. The added 1 makes even an empty merge cost something, which bounds long runs of
    // them.
    if (!conv_.Spend(privateGeometry_->GetCount() + 1.0, entry_, name_)) {
        // Over the drawing's budget: nothing more is merged.
        if (last) {
            privateGeometry_.reset();
            privateDrawing_.reset();
            output_ = parent_;
            private_ = false;
        }
        return 0;
    }
    // The parent has no drawing when the file holds no annotation; the notes are then dropped with
    // the private drawing.
    if (parent_.drawing) privateDrawing_->CopyTransformed(*parent_.drawing, chain, scale);
    GeomList& parent = *parent_.geometry;
    parent.EndChain();
    privateGeometry_->EndChain();
    // Taken before the copy, because it is the 1-based place of the first record the copy adds.
    // With 10 records in the parent, start is 11, and a block that began at private record 3 moves
    // to 11 + 3 - 1 = 13.
    const int start = parent.GetCount() + 1;
    const int ok = privateGeometry_->CopyInto(parent, 0, chain, scale);
    // Blocks of nested groups still name the private list: they now lie in
    // the parent's, from start on.
    if (ImpBlocks* blocks = conv_.Blocks())
        for (int n = blocks->Count(); n > blocksAtBegin_; --n) {
            // Each block moved is work of the drawing's budget as well.
            if (!conv_.Spend(1.0, entry_, name_)) break;
            ImpBlock* b = blocks->MutableAt(n);
            if (b->geometry != privateGeometry_.get()) {
                // The walk goes from the newest block back and ends at the first one that already
                // lies in the parent's or the drawing's own list. Blocks that name some other list
                // are passed over.
                if (b->geometry == &parent || b->geometry == conv_.Refs().topGeometry) break;
                continue;
            }
            // Once moved, a block no longer names the private list, so the later copies of an
            // array leave it alone: nested blocks describe the first copy placed.
            b->geometry = &parent;
            b->start = start + b->start - 1;
        }
    if (last) {
        privateGeometry_.reset();
        privateDrawing_.reset();
        output_ = parent_;
        private_ = false;
    }
    return ok;
}

// Converts the entity behind a pointer into the current output_, which is the private one after
// BeginOutput. Enter refuses a reference back up the chain or one nested too deep, and each
// successful Enter is matched by Leave. Annotation is converted but leaves the result at 0, so a
// group of notes alone reports 0.
int ImpItem::ConvertReferenced(std::int32_t pointer) {
    if (conv_.OverBudget()) return 0;
    ImpIDirEntry e;
    if (!conv_.Refs().Find(pointer, e)) return 0;
    if (!conv_.Enter(e.sequence)) return 0;
    int r = 0;
    switch (e.kind) {
        case kIgesGeometry: r = ImpIGeom(conv_, e, output_, 3).Process(); break;
        case kIgesAssociativity: r = ImpIAsI(conv_, e, output_).Process(); break;
        case kIgesAnnotation: ImpIDim(conv_, e, output_).Process(); break;
        case kIgesDefinition: r = ImpISf(conv_, e, output_).Process(); break;
        case kIgesInstance: r = ImpISfi(conv_, e, output_).Process(); break;
        default: break;
    }
    conv_.Leave();
    return r;
}

// Groups.

int ImpIAsI::Process() {
    const int form = entry_.fullForm;
    if (form != 1 && form != 7 && form != 9 && form != 14 && form != 15 && form != 16) return 0;
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    BeginOutput();
    // Forms 9 and 16 carry one field before the member count. Form 16 has a matrix pointer after
    // the count, and form 9 one more field that is not used. Weigh skips the same fields and must
    // be kept in step with this order.
    if (form == 9 || form == 16) f.Skip();
    const long n = f.Int();
    if (form == 16) {
        const long m = f.Int();
        if (m != 0) {
            // This matrix takes the place of the one loaded from the directory entry, so it has to
            // be set as the chain again before the members are converted.
            conv_.Refs().ComposeMatrix(static_cast<std::int32_t>(m), transform_);
            privateGeometry_->SetChain(&transform_);
        }
    }
    if (form == 9) f.Skip();
    std::vector<std::int32_t> members;
    // The count comes from the file; stopping at the end of the record keeps an overlarge count
    // from filling the vector with empty pointers.
    for (long i = 0; i < n && !f.AtEnd(); ++i) members.push_back(static_cast<std::int32_t>(f.Int()));
    const int start = parent_.geometry->GetCount() + 1;
    int result = 0;
    for (std::int32_t m : members)
        if (ConvertReferenced(m)) result = 1;
    // Read before EndOutput, which frees the private list.
    const int count = privateGeometry_->GetCount();
    GeomList* parentList = parent_.geometry;
    EndOutput(nullptr, 1.0, 1);
    // Listed after the merge, so the range covers what really arrived in the parent. If the parent
    // list is itself private, the block names that list for now and is moved on by the enclosing
    // EndOutput. The name uses the count before the append: with 4 blocks listed it is
    // "ASSOCIATIVITY:4".
    if (ImpBlocks* blocks = conv_.Blocks(); blocks && count > 0)
        blocks->Append(ImpBlock("ASSOCIATIVITY:" + std::to_string(blocks->Count()), parentList, start,
                                parentList->GetCount() - start + 1, 1));
    return result;
}

int ImpISf::Process() {
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    // Drawn through its instances, not again at its own place.
    entry_.subordinate = 1;
    // Writes the mark back to the directory, where NextOfKind reads it. Since definitions are
    // stepped last, one already converted through an instance is passed over there.
    conv_.Refs().Update(entry_.sequence, entry_);
    BeginOutput();
    f.Skip();  // depth of nesting
    const std::string name = f.String();
    // Kept in the member so that a budget refusal raised in EndOutput can name the subfigure.
    name_ = name;
    const long n = f.Int();
    std::vector<std::int32_t> members;
    for (long i = 0; i < n && !f.AtEnd(); ++i) members.push_back(static_cast<std::int32_t>(f.Int()));
    const int start = parent_.geometry->GetCount() + 1;
    int result = 0;
    for (std::int32_t m : members)
        if (ConvertReferenced(m)) result = 1;
    const bool any = privateGeometry_->GetCount() > 0;
    GeomList* parentList = parent_.geometry;
    EndOutput(nullptr, 1.0, 1);
    if (ImpBlocks* blocks = conv_.Blocks(); blocks && any)
        blocks->Append(ImpBlock(name, parentList, start, parentList->GetCount() - start + 1, 1));
    return result;
}

namespace {

// The positions an array fills: with a list of M positions, only those
// (flag 0) or all but those (flag 1).
std::vector<bool> Positions(long total, detail::IgesFields& f) {
    // With no list every position is used. For 4 positions and the list 2, 4, flag 0 uses
    // positions 2 and 4 and flag 1 uses 1 and 3. Positions count from 1; numbers out of range are
    // ignored and repeated ones change nothing. The caller must make sure that total is positive
    // and within bounds.
    std::vector<bool> use(static_cast<std::size_t>(total), true);
    const long m = f.Int();
    if (m <= 0) return use;
    const long flag = f.Int();
    std::vector<bool> listed(static_cast<std::size_t>(total), false);
    for (long i = 0; i < m && !f.AtEnd(); ++i) {
        const long p = f.Int();
        if (p >= 1 && p <= total) listed[static_cast<std::size_t>(p - 1)] = true;
    }
    for (long i = 0; i < total; ++i) use[static_cast<std::size_t>(i)] = flag == 1 ? !listed[i] : listed[i];
    return use;
}

}  // namespace

int ImpISfi::Process() {
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    BeginOutput();
    privateGeometry_->SetChain(nullptr);  // the instance's matrix acts at the merge
    const std::int32_t definition = static_cast<std::int32_t>(f.Int());
    double X = 0, Y = 0, Z = 0, scale = 1.0, dx = 0, dy = 0, angle = 0, radius = 0, a0 = 0, step = 0;
    long nc = 0, nr = 0, n = 0;
    // The field order differs by type: 408 has the scale after the position, 412 before it, and
    // the remaining type starts with its count and has no scale, so 1 stays in force.
    if (entry_.type == 408) {
        X = f.Real(), Y = f.Real(), Z = f.Real();
        scale = f.Real(1.0);
    } else if (entry_.type == 412) {
        scale = f.Real(1.0);
        X = f.Real(), Y = f.Real(), Z = f.Real();
        nc = f.Int(), nr = f.Int();
        dx = f.Real(), dy = f.Real(), angle = f.Real();
    } else {
        n = f.Int();
        X = f.Real(), Y = f.Real(), Z = f.Real();
        radius = f.Real(), a0 = f.Real(), step = f.Real();
    }
    // A scale of 0 would collapse the instance to a point; it is read as no scaling.
    if (scale == 0.0) scale = 1.0;
    const int start = parent_.geometry->GetCount() + 1;
    const int ok = ConvertReferenced(definition);
    // Even when the definition gives nothing, EndOutput has to run so that output_ is the parent's
    // again.
    if (!ok) {
        EndOutput(nullptr, 1.0, 1);
        return 0;
    }
    GeomList* parentList = parent_.geometry;
    ImpBlocks* blocks = conv_.Blocks();
    const int privateCount = privateGeometry_->GetCount();
    const bool own = transform_.Type() != VOIDALL_TM;
    // Builds the placement of one copy and merges the private content through it. When the
    // instance has a matrix of its own, the placement is appended to a copy of it, so transform_
    // stays unchanged for the next copy.
    auto place = [&](double tx, double ty, double tz, double rot, int last) {
        Transform3d p;
        p.SetTranslationXYZ(tx, ty, tz);
        if (rot != 0.0) p.SetRotationAngle(rot);
        if (!own) return EndOutput(&p, scale, last);
        Transform3d q(transform_);
        q.AppendCopy(&p);
        const int r = EndOutput(&q, scale, last);
        q.Truncate();
        return r;
    };
    long copies = 1;
    std::vector<bool> use;
    if (entry_.type == 412) {
        copies = nc > 0 && nr > 0 ? nc * nr : 0;
        // The product is tested as a double before the position table is allocated. Positions
        // reads on from the current field, so it must come after the other parameters have been
        // read.
        if (nc > 0 && nr > 0 && static_cast<double>(nc) * nr <= kMaxArrayRecords) use = Positions(copies, f);
    } else if (entry_.type == 414) {
        copies = n > 0 ? n : 0;
        if (n > 0 && n <= kMaxArrayRecords) use = Positions(copies, f);
    }
    if (static_cast<double>(privateCount) * static_cast<double>(copies) > kMaxArrayRecords) {
        ImpError("Impiges", 3).Report(0);
        EndOutput(nullptr, 1.0, 1);
        privateGeometry_.reset();
        return 0;
    }
    if (copies == 0 || privateCount == 0) {
        // An empty array merges nothing.
        privateGeometry_ = std::make_unique<GeomList>();
        privateDrawing_ = std::make_unique<ImpDrawing>();
        EndOutput(nullptr, 1.0, 1);
        return ok;
    }
    // The last position actually used frees the private output.
    long lastUsed = copies - 1;
    if (!use.empty())
        while (lastUsed > 0 && !use[static_cast<std::size_t>(lastUsed)]) --lastUsed;
    if (entry_.type == 408) {
        place(X, Y, Z, 0.0, 1);
    } else if (entry_.type == 412) {
        for (long r = 0; r < nr; ++r)
            for (long c = 0; c < nc; ++c) {
                // Positions run along a row first: with 3 columns, row 1 and column 2 (both from
                // 0) give index 5, which is position 6 in the file's list.
                const long i = r * nc + c;
                if (!use[static_cast<std::size_t>(i)]) continue;
                place(X + c * dx, Y + r * dy, Z, angle, i == lastUsed);
                // The private lists are gone after the last merge, so both loops must be left at
                // once.
                if (i == lastUsed) goto done;
            }
    } else {
        for (long i = 0; i < n; ++i) {
            if (!use[static_cast<std::size_t>(i)]) continue;
            // The angle goes to the cosine and sine as it is, in radians. Copies are moved round
            // the circle but not turned: the rotation passed to place is 0.
            const double a = a0 + i * step;
            place(X + radius * std::cos(a), Y + radius * std::sin(a), Z, 0.0, i == lastUsed);
            if (i == lastUsed) break;
        }
    }
done:
    if (private_) {
        // Nothing was used: release without merging.
        privateGeometry_ = std::make_unique<GeomList>();
        privateDrawing_ = std::make_unique<ImpDrawing>();
        EndOutput(nullptr, 1.0, 1);
    }
    // Converting the definition listed its block last, so that entry is taken over for the
    // instance: it is renamed and widened to the range of all copies. With 7 blocks listed,
    // "BRACKET" becomes "BRACKET:7". The new name is built before the entry is overwritten.
    if (blocks && privateCount > 0 && blocks->Count() > 0 && parentList->GetCount() >= start) {
        ImpBlock* b = blocks->MutableAt(blocks->Count());
        const std::string name = std::string(b->name).substr(0, 15) + ":" + std::to_string(blocks->Count());
        *b = ImpBlock(name, parentList, start, parentList->GetCount() - start + 1, 1);
    }
    return ok;
}

// The walker.

ImpIConv::ImpIConv(const ImpIGlobal& global, ImpIDir& directory, const std::vector<std::string>& parameterLines,
                   std::string source)
    : global_(global), directory_(directory), parameter_(parameterLines), source_(std::move(source)) {
    // Matrices are read first and their directory list is emptied, so from then on they are
    // reached only through matrices_. Build has to wait until that vector is full, because it
    // stores indexes into it.
    if (auto* m = directory_.List(kIgesMatrix)) {
        for (const ImpIDirEntry& e : *m) matrices_.push_back(ReadMatrix(e));
        m->clear();
    }
    refs_.Build(directory_, &matrices_);
    geometry_ = std::make_unique<GeomList>();
    if (HasAnnotation()) drawing_ = std::make_unique<ImpDrawing>();
    blocks_ = std::make_unique<ImpBlocks>();
    // EndOutput compares block lists with this pointer, so it must follow geometry_ whenever that
    // is replaced, as Clear does.
    refs_.topGeometry = geometry_.get();
}

ImpIConv::~ImpIConv() = default;

// Hands out plain pointers to what the walker holds. After a Take call the matching pointer here
// is null.
ImpResult ImpIConv::Result() const {
    ImpResult r;
    r.SetUnits(global_.unit);
    r.SetGeometry(geometry_.get());
    r.SetDrawing(drawing_.get());
    r.SetLayers(directory_.Levels());
    r.SetBlocks(blocks_.get());
    return r;
}

// Drops what was converted and puts the state past the last kind, so further steps return 0 at
// once. A drawing is made again only if there was one.
void ImpIConv::Clear() {
    geometry_ = std::make_unique<GeomList>();
    if (drawing_) drawing_ = std::make_unique<ImpDrawing>();
    blocks_ = std::make_unique<ImpBlocks>();
    refs_.topGeometry = geometry_.get();
    state_ = 6;
}

// Leaves geometry_ null, and Step uses it for each entity, so take it only when the stepping is
// over.
std::unique_ptr<GeomList> ImpIConv::TakeGeometry() { return std::move(geometry_); }
std::unique_ptr<ImpDrawing> ImpIConv::TakeDrawing() { return std::move(drawing_); }
std::unique_ptr<ImpBlocks> ImpIConv::TakeBlocks() { return std::move(blocks_); }

// Adds to one running total for the whole drawing; reaching the budget exactly is still allowed.
// The first call that passes it records the refusal, and each later call fails at once, so the
// message names the entity that first went over.
bool ImpIConv::Spend(double records, const ImpIDirEntry& by, const std::string& name) {
    if (!refusal_.empty()) return false;
    spent_ += records;
    if (spent_ <= kDrawingRecords) return true;
    RefuseOver(by, name);
    return false;
}

void ImpIConv::RefuseOver(const ImpIDirEntry& by, const std::string& name) {
    std::string what = "entity " + std::to_string(by.type) + " (" + IgesEntityTypeName(by) + ") at directory line " +
                       std::to_string(by.sequence);
    if (!name.empty()) what = "subfigure \"" + name.substr(0, 80) + "\", " + what;
    refusal_ = (source_.empty() ? std::string() : source_ + ": ") + what + ": the drawing expands to more than " +
               std::to_string(static_cast<long>(kDrawingRecords)) +
               " records, the most one drawing may make (nested subfigures, groups and arrays counted)";
    // Step returns 0 from here on.
    damaged_ = true;
}

// Estimates, without converting, what an entity will cost: work is the total of all merges beneath
// and including it, records what it leaves in its parent's list, blocks the block entries that go
// up with it. Each entity is weighed once and the result reused, so a tree whose instances
// multiply is still counted quickly.
ImpIConv::Weight ImpIConv::Weigh(std::int32_t pointer, std::size_t depth) {
    ImpIDirEntry e;
    if (depth >= kMaxNesting || !refs_.Find(pointer, e)) return {};
    const auto at = static_cast<std::size_t>(e.sequence);
    if (weights_.size() <= at) {
        weights_.resize(at + 1);
        weighed_.resize(at + 1, 0);
    }
    // The marks are 0 for not weighed, 1 for being weighed further up this call chain, and 2 for
    // done.
    if (weighed_[at] == 2) return weights_[at];
    if (weighed_[at] == 1) return {};  // a reference back up the chain is not converted
    // Past the budget the sums stop growing: how far past does not matter.
    const double cap = 2.0 * kDrawingRecords;
    auto add = [cap](double a, double b) { return std::min(cap, a + b); };
    // Kept as a local, because the recursive calls may resize weights_ and would invalidate a
    // reference into it.
    Weight w;
    std::vector<std::int32_t> members;
    std::string name;
    double copies = 1;
    bool instance = false, group = false, curves = false;
    detail::IgesFields f;
    // A record that cannot be read is the conversion's to report.
    const bool read = Record(e, f, true);
    if (read) f.Skip();  // the type number
    auto pointers = [&](long n) {
        for (long i = 0; i < n && !f.AtEnd(); ++i) members.push_back(static_cast<std::int32_t>(f.Int()));
    };
    if (!read) {
    } else if (e.kind == kIgesDefinition) {
        group = true;
        f.Skip();  // depth of nesting
        name = f.String();
        pointers(f.Int());
    } else if (e.kind == kIgesAssociativity) {
        const int form = e.fullForm;
        if (form == 1 || form == 7 || form == 9 || form == 14 || form == 15 || form == 16) {
            group = true;
            if (form == 9 || form == 16) f.Skip();
            const long n = f.Int();
            if (form == 16 || form == 9) f.Skip();
            pointers(n);
        }
    } else if (e.kind == kIgesInstance) {
        instance = true;
        const auto definition = static_cast<std::int32_t>(f.Int());
        members.push_back(definition);
        if (definition > 0 && definition <= directory_.Highest()) {
            // Marks the definition as drawn through an instance, so that DrawingWithinBudget does
            // not count it a second time on its own.
            if (instanced_.size() <= static_cast<std::size_t>(definition))
                instanced_.resize(static_cast<std::size_t>(definition) + 1, 0);
            instanced_[static_cast<std::size_t>(definition)] = 1;
        }
        if (e.type == 412) {
            f.Skip(4);  // scale, X, Y, Z
            // Held as doubles, so the product of two large counts from the file cannot overflow.
            const double nc = static_cast<double>(f.Int()), nr = static_cast<double>(f.Int());
            copies = nc > 0 && nr > 0 ? nc * nr : 0;
        } else if (e.type == 414) {
            const double n = static_cast<double>(f.Int());
            copies = n > 0 ? n : 0;
        }
    } else if (e.kind == kIgesGeometry && e.type == 102) {
        // A composite curve merges its curves once.
        group = curves = true;
        pointers(f.Int());
    } else if (e.kind == kIgesGeometry && e.type == 120) {
        // The axis and the generatrix are converted on their own lists.
        members.push_back(static_cast<std::int32_t>(f.Int()));
        members.push_back(static_cast<std::int32_t>(f.Int()));
    } else if (e.kind == kIgesAnnotation && e.type == 220) {
        f.Skip(2);  // the note and the leader
        if (const auto g = static_cast<std::int32_t>(f.Int()); g != 0) {
            group = true;
            members.push_back(g);
        }
    }
    if (e.kind == kIgesGeometry) w.records = 1;
    // Must be set before the members are weighed; without it a subfigure that contains itself
    // would recurse down to the nesting limit.
    weighed_[at] = 1;
    Weight inner;
    for (std::int32_t m : members) {
        ImpIDirEntry c;
        // A composite curve counts only its geometry members, points (type 116) excepted.
        if (curves && (!refs_.Find(m, c) || c.kind != kIgesGeometry || c.type == 116)) continue;
        const Weight i = Weigh(m, depth + 1);
        inner.work = add(inner.work, i.work);
        inner.records = add(inner.records, i.records);
        inner.blocks = add(inner.blocks, i.blocks);
        if (inner.work >= cap) break;
    }
    w.work = inner.work;
    if (instance) {
        // The definition is converted once into the instance's output,
        // merged from there once per copy (its blocks moved at the first).
        if (inner.records * copies > kMaxArrayRecords) {
            w.records = w.blocks = 0;  // refused as too many copies: nothing is merged
        } else {
            // A definition of 100 records and 2 blocks placed 50 times adds 50 * 102 + 2 = 5102 to
            // the work and passes 5000 records and 2 blocks upward.
            w.work = add(w.work, std::min(cap, copies * (inner.records + 2)) + inner.blocks);
            w.records = std::min(cap, inner.records * copies);
            w.blocks = inner.blocks;
        }
    } else if (group) {
        // Mirrors the charges of EndOutput: the records, 1 for the merge and 1 for each block
        // moved. A group of 100 records with 2 nested blocks adds 103 and passes 3 blocks upward,
        // its own included; a composite curve lists no block.
        w.work = add(w.work, inner.records + 1 + inner.blocks);
        w.records = inner.records;
        w.blocks = add(inner.blocks, curves ? 0 : 1);
    }
    // Members are weighed before the entity that holds them, so the first definition caught here
    // is the innermost one past the budget, the most useful to name in the message.
    if (w.work > kDrawingRecords && !overFound_ && e.kind == kIgesDefinition) {
        overFound_ = true;
        overEntry_ = e;
        overName_ = name;
    }
    weights_[at] = w;
    weighed_[at] = 2;
    return w;
}

// Adds up the work of the entities that Step would convert on their own, skipping subordinate ones
// as NextOfKind does. Over the budget, the message names the definition Weigh found, or else the
// single heaviest entity.
bool ImpIConv::DrawingWithinBudget() {
    double total = 0, heaviest = -1;
    ImpIDirEntry worst;
    // In the order the steps convert them: instances before the
    // definitions they convert, which are not converted again on their own.
    for (int kind : {kIgesGeometry, kIgesInstance, kIgesAssociativity, kIgesAnnotation, kIgesDefinition}) {
        const auto* list = directory_.List(kind);
        if (list == nullptr) continue;
        for (const ImpIDirEntry& e : *list) {
            if (e.subordinate != 0) continue;
            const auto at = static_cast<std::size_t>(e.sequence);
            if (kind == kIgesDefinition && at < instanced_.size() && instanced_[at]) continue;
            const double work = Weigh(e.sequence, 0).work;
            total = std::min(4.0 * kDrawingRecords, total + work);
            if (work > heaviest) heaviest = work, worst = e;
        }
    }
    if (total <= kDrawingRecords) return true;
    if (overFound_)
        RefuseOver(overEntry_, overName_);
    else
        RefuseOver(worst, std::string());
    return false;
}

// Pushes the entity on the chain of those being converted. Call Leave only after a true result: a
// refused entity was not pushed.
bool ImpIConv::Enter(std::int32_t sequence) {
    if (active_.size() >= kMaxNesting) return false;
    if (std::find(active_.begin(), active_.end(), sequence) != active_.end()) return false;
    active_.push_back(sequence);
    return true;
}

void ImpIConv::Warn(const ImpIDirEntry& e, const std::string& what) const {
    ReportWarning("Impiges", (source_.empty() ? std::string() : source_ + ": ") + "entity " + std::to_string(e.type) +
                                 " (" + IgesEntityTypeName(e) + ") at directory line " + std::to_string(e.sequence) +
                                 ": " + what);
}

// Gathers the parameter text of an entity and splits it into fields. With quiet set it gives the
// same result without warnings, so weighing does not report what the conversion will report again.
bool ImpIConv::Record(const ImpIDirEntry& e, detail::IgesFields& out, bool quiet) {
    const std::int32_t line = e.parameterPointer;
    const int lines = e.parameterLines;
    const auto total = static_cast<std::int64_t>(parameter_.size());
    if (line < 1 || line > total) {
        if (quiet) return false;
        Warn(e, "its parameter data pointer " + std::to_string(line) +
                    " lies outside the Parameter section; the entity is left out");
        return false;
    }
    // The data columns of the record's lines; more lines are taken when
    // the count in the directory falls short of the record delimiter.
    std::string text;
    std::int64_t next = line;
    const std::int64_t first = std::max<std::int64_t>(1, std::min<std::int64_t>(lines, total - line + 1));
    for (std::int64_t i = 0; i < first; ++i) text += parameter_[static_cast<std::size_t>(next++ - 1)].substr(0, 64);
    // Kept apart from the text that grows below, so that the fallback does not take in lines
    // belonging to other records.
    const std::string own = text;
    for (;;) {
        if (out.Split(text, 0, global_.fieldDelimiter, global_.recordDelimiter)) return true;
        if (next > total) break;
        text += parameter_[static_cast<std::size_t>(next++ - 1)].substr(0, 64);
    }
    // No record delimiter up to the end of the section: the record's own
    // lines are read as far as they go.
    if (out.Split(own + global_.recordDelimiter, 0, global_.fieldDelimiter, global_.recordDelimiter)) {
        if (quiet) return true;
        Warn(e, "its parameter data ends without a record delimiter; fields that cannot be read are taken as 0");
        return true;
    }
    if (!quiet) Warn(e, "its parameter data cannot be read; the entity is left out");
    return false;
}

// Runs in the constructor, before the cross-reference exists, so the link to the next matrix is
// stored as a plain pointer for ComposeMatrix to follow. A record that cannot be read gives a
// matrix with its default values that can still be found by its sequence.
ImpIMatrix ImpIConv::ReadMatrix(const ImpIDirEntry& e) {
    ImpIMatrix m;
    m.sequence = e.sequence;
    m.next = e.matrixPointer;
    m.form = e.fullForm == 1 ? 1 : 0;
    detail::IgesFields f;
    if (!Record(e, f)) return m;
    f.Skip();
    // Each row holds three rotation values and then its translation, so the fourth field is t[0]
    // and the fifth is r[3].
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) m.r[row * 3 + c] = f.Real();
        m.t[row] = f.Real();
    }
    return m;
}

// Finds the next independent entity at or after position_ without moving past it; Step does that.
// The subordinate flag is read from the live list, so entries marked during conversion are skipped
// as well.
bool ImpIConv::NextOfKind(int kind) {
    const auto* list = directory_.List(kind);
    if (list == nullptr) return false;
    while (position_ < list->size() && (*list)[position_].subordinate != 0) ++position_;
    if (position_ >= list->size()) return false;
    current_ = (*list)[position_];
    return true;
}

// Converts one entity per call and returns 1, even if that entity gave nothing; 0 means finished
// or refused. State 0 checks the budget, states 1 to 5 walk the kinds in the order below, and 6 is
// the end.
int ImpIConv::Step() {
    // Instances come before definitions, so that ImpISf has marked the definitions they use before
    // the walk reaches those.
    static const int kinds[] = {kIgesGeometry, kIgesInstance, kIgesAssociativity, kIgesAnnotation,
                                kIgesDefinition};
    for (;;) {
        if (damaged_ || state_ >= 6) return 0;
        if (state_ == 0) {
            state_ = 1;
            position_ = 0;
            // A tree that multiplies past the budget is refused before
            // anything of it is converted.
            if (!DrawingWithinBudget()) return 0;
            continue;
        }
        if (!NextOfKind(kinds[state_ - 1])) {
            ++state_;
            position_ = 0;
            continue;
        }
        ++position_;
        ImpIOutput out{geometry_.get(), drawing_.get()};
        // The entity itself goes on the chain first, so a member that refers back to it is
        // refused.
        if (Enter(current_.sequence)) {
            switch (state_) {
                case 1: ImpIGeom(*this, current_, out, 3).Process(); break;
                case 2: ImpISfi(*this, current_, out).Process(); break;
                case 3: ImpIAsI(*this, current_, out).Process(); break;
                case 4: ImpIDim(*this, current_, out).Process(); break;
                default: ImpISf(*this, current_, out).Process(); break;
            }
            Leave();
        }
        geometry_->EndChain();
        return 1;
    }
}

}  // namespace imp
