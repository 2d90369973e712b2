/*
 * Reads IGES annotation entities (notes, leaders, witness lines, centerlines, dimensions, labels)
 * and adds them as records to the drawing store. Convert picks a branch by entity type and form.
 * DimReader opens each referenced part, works out its placement and builds the sub-record. The
 * dimension record takes over these parts and is then copied into the store by Add. The parts are
 * all read through one shared parameter reader, so an entity's own parameters have to be read out
 * before the first part is opened.
 */
#include "exchange/cadreader/annotation/ImpIDim.h"

#include <memory>
#include <string>
#include <vector>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/floatgeom/GeomList.h"

namespace cadreader {

// The caller owns the result and gives it back to FreeIgesDrawing, where ImpDrawing is a complete
// type and its destructor can run.
ImpDrawing* NewIgesDrawing() { return new ImpDrawing(); }
void FreeIgesDrawing(ImpDrawing* drawing) { delete drawing; }
// Works through CopyTo, which appends placed copies to the target, so the source store still has
// to be freed by its owner.
void MoveIgesAnnotations(ImpDrawing& from, ImpDrawing& to, const floatgeom::Transform3d* t, float scale) {
    from.CopyTo(to, t, scale);
}

namespace {

// What the annotation readers share while one entity is read.
class DimReader {
public:
    // Keeps references, not copies, so the reader, entry, index and matrix must outlive this
    // object. The level starts as the entity's own and may be replaced by Notes.
    DimReader(IgesParams& reader, const IgesEntry& entry, IgesIndex& index, const Transform3d& own, float scale)
        : reader_(reader), entry_(entry), index_(index), own_(own), s_(scale), level_(entry.level) {}

    // The level for the finished record: that of the note once Notes has opened one, otherwise
    // that of the entity. Ask for it only after Notes has run.
    int Level() const { return level_; }
    // Null stands for "no matrix". The pointer refers to the caller's matrix and is not to be
    // freed.
    const Transform3d* Own() const { return own_.Type() != floatgeom::kVoidAll ? &own_ : nullptr; }

    // Looks a part up and opens its parameters (the type read); false for
    // 0, a pointer that names nothing, or unreadable parameters.
    bool Open(std::int32_t pointer, IgesEntry& part) {
        if (pointer == 0 || !index_.Find(pointer, part)) return false;
        // This moves the shared reader away from the parameters being read. Nothing more can be
        // taken from the calling entity afterwards unless it is opened again.
        if (!reader_.Open(part.parameterPointer, part.parameterLines, part.sequence)) return false;
        reader_.Integer();
        return true;
    }

    // The placement of a part: its own matrix first, then the entity's,
    // as one matrix (a note keeps a single placement).
    std::unique_ptr<Transform3d> Placement(const IgesEntry& part, bool self) const {
        // With self set, the part is the entity, whose matrix is already own_; loading it again
        // through the part would apply it twice. A part matrix that cannot be loaded is passed
        // over and own_ alone is used.
        Transform3d chain;
        bool any = false;
        if (!self && part.matrixPointer != 0 && index_.LoadTransform(part.matrixPointer, chain)) {
            if (Own()) chain.AppendCopy(own_);
            any = true;
        } else if (Own()) {
            chain = own_;
            any = true;
        }
        if (!any) return nullptr;
        // Folds the chain into one matrix. Each later link is multiplied on the left of the
        // product so far, so for a part matrix A followed by own_ B the result is B times A, and A
        // acts first. Void links are skipped.
        floatgeom::MatrixT m;
        for (const Transform3d* n = &chain; n != nullptr; n = n->Next(n))
            if (n->Type() != floatgeom::kVoidAll) m = n->Matrix().Times(m);
        return std::make_unique<Transform3d>(m.R11, m.R12, m.R13, m.R21, m.R22, m.R23, m.R31, m.R32, m.R33, m.T1, m.T2,
                                             m.T3, 0);
    }

    float Real() { return static_cast<float>(reader_.Real()); }
    int Integer() { return reader_.Integer(); }

    // The strings of a general note; an empty list for pointer 0.
    std::unique_ptr<NoteList> Notes(std::int32_t pointer, bool self, int standalone) {
        // With self set, the pointer is ignored and the entity's own parameters are reopened. The
        // result is never null: a failed open or a count of zero gives an empty list.
        auto notes = std::make_unique<NoteList>();
        IgesEntry part = entry_;
        if (self) {
            if (!reader_.Open(entry_.parameterPointer, entry_.parameterLines, entry_.sequence)) return notes;
            reader_.Integer();
        } else if (!Open(pointer, part)) {
            return notes;
        }
        // A dimension takes the level of its note, even when none of the strings is kept below.
        level_ = part.level;
        const std::unique_ptr<Transform3d> m = Placement(part, self);
        const int ns = Integer();
        // The end check stops a count larger than the data from producing records out of nothing.
        for (int i = 0; i < ns && !reader_.AtEnd(); ++i) {
            Integer();  // NC
            // Values are read into locals one by one because the order matters: declarators are
            // evaluated left to right, whereas function arguments have no fixed order.
            const float wt = Real(), ht = Real();
            const int fc = Integer();
            Real();  // SL
            const float a = Real();
            const int mirror = Integer(), vh = Integer();
            const float xs = Real(), ys = Real(), zs = Real();
            std::string text;
            reader_.Hollerith(text);
            // The test comes after the whole string has been read, so a skipped one still leaves
            // the reader at the start of the next. Codes 19, 1001 and 1002 are kept; 20 and 1003
            // are dropped.
            if (text.empty() || !(fc < 20 || fc == 1001 || fc == 1002)) continue;
            NoteRec note(Point3d(xs, ys, zs), wt, ht, a, mirror, vh, fc, s_, m.get(), part.level);
            note.SetText(text.c_str());
            note.standalone = standalone;
            notes->push_back(std::move(note));
        }
        return notes;
    }

    // Returns null when the parameters cannot be opened. The z read once here serves the head and
    // each of the points, since the data holds only x, y pairs after it.
    std::unique_ptr<LeaderRec> Leader(std::int32_t pointer, bool self, int standalone) {
        IgesEntry part = entry_;
        if (self) {
            if (!reader_.Open(entry_.parameterPointer, entry_.parameterLines, entry_.sequence)) return nullptr;
            reader_.Integer();
        } else if (!Open(pointer, part)) {
            return nullptr;
        }
        const std::unique_ptr<Transform3d> m = Placement(part, self);
        const int n = Integer();
        const float a = Real(), b = Real(), zt = Real(), xh = Real(), yh = Real();
        auto leader = std::make_unique<LeaderRec>(Point3d(xh, yh, zt), part.form, a, b, s_, m.get(), part.level);
        for (int i = 0; i < n && !reader_.AtEnd(); ++i) {
            const float x = Real(), y = Real();
            leader->AddPoint(x, y, zt, s_, m.get());
        }
        leader->standalone = standalone;
        return leader;
    }

    // Returns null for unreadable parameters and for a data layout other than 1.
    std::unique_ptr<WitnessLineRec> Witness(std::int32_t pointer, bool self, int standalone) {
        IgesEntry part = entry_;
        if (self) {
            if (!reader_.Open(entry_.parameterPointer, entry_.parameterLines, entry_.sequence)) return nullptr;
            reader_.Integer();
        } else if (!Open(pointer, part)) {
            return nullptr;
        }
        if (Integer() != 1) return nullptr;  // only x, y pairs with a common z
        const std::unique_ptr<Transform3d> m = Placement(part, self);
        const int n = Integer();
        const float zt = Real();
        auto witness = std::make_unique<WitnessLineRec>(part.level);
        for (int i = 0; i < n && !reader_.AtEnd(); ++i) {
            const float x = Real(), y = Real();
            witness->AddPoint(x, y, zt, s_, m.get());
        }
        witness->standalone = standalone;
        return witness;
    }

private:
    IgesParams& reader_;
    const IgesEntry& entry_;
    IgesIndex& index_;
    const Transform3d& own_;
    // Passed on with the placement to the note, leader and witness records.
    float s_;
    int level_;
};

}  // namespace

ImpIDim::~ImpIDim() = default;

int ImpIDim::Convert() {
    ImpDrawing* store = stores_->drawing;
    // Without a store nothing is read and the entity counts as not converted.
    if (!store) return 0;
    const int type = entry_.type, form = entry_.form;
    // Accepts even types from 202 to 222 except 204, plus three forms of 106. For example 210
    // passes, while 211 and 204 are refused.
    const bool handled = (type == 106 && (form == 20 || form == 21 || form == 40)) ||
                         (type != 106 && type >= 202 && type <= 222 && type % 2 == 0 && type != 204);
    if (!handled) return 0;
    const float s = global_.scale;
    DimReader r(reader_, entry_, index_, transform_, s);
    const Transform3d* own = r.Own();
    int added = 0;
    if (type == 106 && form == 40) {
        // Standalone is 1 for an entity read in its own right and 0 for parts of a dimension,
        // which CopyTo moves only along with their owner.
        std::unique_ptr<WitnessLineRec> w = r.Witness(0, true, 1);
        added = w ? store->Add(w.get()) : 0;
    } else if (type == 106) {
        // A centerline: the copious data as line segments, two points each.
        floatgeom::GeomList list;
        // A temporary target makes the curve converter deliver into the local list instead of the
        // real stores; both live only for this branch.
        ImpStores temp;
        temp.units = global_.units;
        temp.list = &list;
        ImpICups(reader_, global_, entry_, index_, &temp).Convert();
        if (list.GetCount() == 0) return 0;
        CenterlineRec c(entry_.level);
        list.Rewind();
        for (int k = list.NextElement(); k != floatgeom::GDONE; k = list.NextElement()) {
            if (k != floatgeom::GLINE) continue;
            const Point3d a = list.GetPoint(), b = list.GetSecondPoint();
            // Scale 1 and no matrix: the coordinates are stored just as the list delivers them.
            // Three line segments give six points, in pairs.
            c.AddPoint(a.x, a.y, a.z, 1, nullptr);
            c.AddPoint(b.x, b.y, b.z, 1, nullptr);
        }
        if (c.pointCount == 0) return 0;
        added = store->Add(&c);
    } else if (type == 212) {
        std::unique_ptr<NoteList> notes = r.Notes(0, true, 1);
        // The returned number is the count before plus one even for an empty list, so it cannot
        // tell whether anything was stored, and the result does not depend on it.
        store->AddNotes(notes.get());
        return 1;
    } else if (type == 214) {
        std::unique_ptr<LeaderRec> l = r.Leader(0, true, 1);
        added = l ? store->Add(l.get()) : 0;
    } else {
        // Opens the dimension's own parameters and steps over the type, so the cases start at the
        // first real value.
        if (!reader_.Open(entry_.parameterPointer, entry_.parameterLines, entry_.sequence)) return 0;
        reader_.Integer();
        switch (type) {
            case 202: {
                const std::int32_t denote = r.Integer(), dew1 = r.Integer(), dew2 = r.Integer();
                const float xt = r.Real(), yt = r.Real(), radius = r.Real();
                const std::int32_t del1 = r.Integer(), del2 = r.Integer();
                // From here on the reader belongs to the parts; the pointers and numbers above
                // were taken out first for that reason. A zero pointer yields an empty note list
                // or a null part.
                auto notes = r.Notes(denote, false, 0);
                auto w1 = r.Witness(dew1, false, 0);
                auto w2 = r.Witness(dew2, false, 0);
                auto l1 = r.Leader(del1, false, 0);
                auto l2 = r.Leader(del2, false, 0);
                AngularDimRec d(Point3d(xt, yt, 0), std::move(notes), std::move(w1), std::move(w2), radius,
                                std::move(l1), std::move(l2), s, own, r.Level());
                added = store->Add(&d);
                break;
            }
            case 206: {
                const std::int32_t denote = r.Integer(), del1 = r.Integer(), del2 = r.Integer();
                const float xl = r.Real(), yl = r.Real();
                auto notes = r.Notes(denote, false, 0);
                auto l1 = r.Leader(del1, false, 0);
                auto l2 = r.Leader(del2, false, 0);
                DiameterDimRec d(Point3d(xl, yl, 0), std::move(notes), std::move(l1), std::move(l2), s, own, r.Level());
                added = store->Add(&d);
                break;
            }
            case 208: {
                const float xt = r.Real(), yt = r.Real(), zt = r.Real(), a = r.Real();
                const std::int32_t denote = r.Integer();
                const int n = r.Integer();
                std::vector<std::int32_t> leaders;
                // The pointers are collected first, since reading a leader on the spot would move
                // the reader off this list.
                for (int i = 0; i < n && !reader_.AtEnd(); ++i) leaders.push_back(r.Integer());
                auto notes = r.Notes(denote, false, 0);
                FlagNoteRec f(Point3d(xt, yt, zt), std::move(notes), a, s, own, r.Level());
                for (std::int32_t p : leaders)
                    if (p != 0) f.AddLeader(r.Leader(p, false, 0));
                added = store->Add(&f);
                break;
            }
            case 210: {
                const std::int32_t denote = r.Integer();
                const int n = r.Integer();
                std::vector<std::int32_t> leaders;
                for (int i = 0; i < n && !reader_.AtEnd(); ++i) leaders.push_back(r.Integer());
                auto notes = r.Notes(denote, false, 0);
                // The label has no point of its own, so it gets neither scale nor matrix; its
                // notes and leaders were already built with theirs.
                GeneralLabelRec g(std::move(notes), r.Level());
                for (std::int32_t p : leaders)
                    if (p != 0) g.AddLeader(r.Leader(p, false, 0));
                added = store->Add(&g);
                break;
            }
            case 216: {
                const std::int32_t denote = r.Integer(), del1 = r.Integer(), del2 = r.Integer(), dew1 = r.Integer(),
                                   dew2 = r.Integer();
                auto notes = r.Notes(denote, false, 0);
                auto w1 = r.Witness(dew1, false, 0);
                auto w2 = r.Witness(dew2, false, 0);
                auto l1 = r.Leader(del1, false, 0);
                auto l2 = r.Leader(del2, false, 0);
                // Takes no scale or matrix, as the whole geometry lies in the parts.
                LinearDimRec d(std::move(notes), std::move(w1), std::move(w2), std::move(l1), std::move(l2), r.Level());
                added = store->Add(&d);
                break;
            }
            case 218: {
                const std::int32_t denote = r.Integer(), pointer = r.Integer();
                auto notes = r.Notes(denote, false, 0);
                std::unique_ptr<WitnessLineRec> w;
                std::unique_ptr<LeaderRec> l;
                IgesEntry part;
                // One pointer may name either a witness line or a leader, so the type of the part
                // decides. Another type, or a pointer that is not found, leaves both null.
                if (pointer != 0 && index_.Find(pointer, part)) {
                    if (part.type == 106) w = r.Witness(pointer, false, 0);
                    else if (part.type == 214) l = r.Leader(pointer, false, 0);
                }
                OrdinateDimRec d(std::move(notes), std::move(w), std::move(l), r.Level());
                added = store->Add(&d);
                break;
            }
            case 220: {
                const std::int32_t denote = r.Integer(), del = r.Integer(), geometry = r.Integer();
                auto notes = r.Notes(denote, false, 0);
                auto l = r.Leader(del, false, 0);
                PointDimRec d(std::move(notes), std::move(l), r.Level());
                added = store->Add(&d);
                // The geometry the dimension refers to is converted in a group of its own after
                // the record is stored. Its outcome does not affect the return value.
                if (geometry != 0) {
                    BeginGroup(false);
                    ConvertEntity(geometry);
                    EndGroup(nullptr, 1, true);
                }
                break;
            }
            case 222: {
                const std::int32_t denote = r.Integer(), del = r.Integer();
                const float xt = r.Real(), yt = r.Real();
                r.Integer();
                auto notes = r.Notes(denote, false, 0);
                auto l = r.Leader(del, false, 0);
                RadiusDimRec d(Point3d(xt, yt, 0), std::move(notes), std::move(l), s, own, r.Level());
                added = store->Add(&d);
                break;
            }
            default: return 0;
        }
    }
    // Add gives the record's number in its list, for example 7; the caller gets 1 for converted, 0
    // for nothing stored.
    return added != 0 ? 1 : 0;
}

}  // namespace cadreader
