// IGES annotation entities into the drawing container: general notes,
// leaders, witness and centre lines, the dimensions, flag notes and labels.
#include <memory>
#include <vector>

#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpIConv.h"
#include "apps/import/readers/detail/IgesText.h"
#include "lib/importgeom/GeomList.h"

namespace imp {

namespace {

// A transformation chain that frees its links.
struct OwnedChain {
    Transform3d t;
    ~OwnedChain() { t.Truncate(); }
    // An empty chain is handed on as a null pointer. The pointer leads into this object, so it
    // must not be used after the OwnedChain has gone out of scope.
    const Transform3d* Get() const { return t.Type() == VOIDALL_TM ? nullptr : &t; }
};

}  // namespace

// Leaves f on the first parameter after the entity type number, which is skipped here. On false, e
// may already hold the entry found, but f has nothing to read.
bool ImpIDim::Open(std::int32_t pointer, ImpIDirEntry& e, detail::IgesFields& f) {
    if (!conv_.Refs().Find(pointer, e)) return false;
    if (!conv_.Record(e, f)) return false;
    f.Skip();
    return true;
}

// Builds the placement of a part of this annotation: the part's matrix chain followed by the
// item's. For the item itself, a pointer that names no entry or a part without a matrix,
// transform_ alone is the placement. Sending the item itself through the lower branch would append
// transform_ behind the entry's own matrix.
void ImpIDim::SubEntityTransform(std::int32_t p, Transform3d& t) {
    ImpIDirEntry e;
    if (p == entry_.sequence || !conv_.Refs().Find(p, e) || e.matrixPointer == 0) {
        t = transform_;
        return;
    }
    conv_.Refs().ComposeMatrix(e.matrixPointer, t);
    // The sub-entity's own chain first, then the item's.
    if (transform_.Type() != VOIDALL_TM) t.AppendCopy(&transform_);
}

// Gives one DimFrame per usable string of the note, and an empty list when the entry or its record
// cannot be read. It also changes level_, so callers must run it before they pass level_ on.
NoteList ImpIDim::ReadGeneralNote(std::int32_t p, int standAlone) {
    NoteList notes;
    ImpIDirEntry e;
    detail::IgesFields f;
    if (!Open(p, e, f)) return notes;
    // The annotation takes the level of its note: a dimension on level 3 whose note is on level 5
    // is built with 5. If the note cannot be opened, the level set by Process stays.
    level_ = e.level;
    OwnedChain t;
    SubEntityTransform(p, t.t);
    const double scale = conv_.Global().scale;
    const long ns = f.Int();
    // The count comes from the file, so the end of the record bounds the loop too; a zero or
    // negative count gives no strings.
    for (long i = 0; i < ns && !f.AtEnd(); ++i) {
        f.Skip();  // NC
        // Fields are read by position. Separate declarators are evaluated from left to right,
        // whereas reads placed directly in a call's argument list would have no fixed order.
        const double wt = f.Real(), ht = f.Real();
        const long fc = f.Int();
        f.Skip();  // slant angle
        const double a = f.Real();
        const long m = f.Int(), vh = f.Int();
        const double xs = f.Real(), ys = f.Real(), zs = f.Real();
        const std::string text = f.String();
        // Tested only after all twelve fields of the string are consumed, so that continue leaves
        // f at the next string. Font code 25 is dropped; 19, 1001, 1002 and negative codes pass.
        if (text.empty() || !(fc < 20 || fc == 1001 || fc == 1002)) continue;
        DimFrame note = DimFrame::Build(Point3d(xs, ys, zs), wt, ht, a, static_cast<int>(m), static_cast<int>(vh),
                                        static_cast<int>(fc), scale, t.Get(), e.level);
        note.SetStandAlone(standAlone);
        note.SetText(text);
        notes.push_back(std::move(note));
    }
    return notes;
}

// Null means no leader, which callers accept as a missing part. The head point goes to the
// constructor and the n points after it are x, y pairs, all at the one depth zt: n = 2 reads four
// more values.
std::unique_ptr<PlacedPolyline3d> ImpIDim::ReadLeader(std::int32_t p, int standAlone) {
    ImpIDirEntry e;
    detail::IgesFields f;
    if ((p == 0 && standAlone == 0) || !Open(p, e, f)) return nullptr;
    OwnedChain t;
    SubEntityTransform(p, t.t);
    const double scale = conv_.Global().scale;
    const long n = f.Int();
    const double ah = f.Real(), aw = f.Real(), zt = f.Real(), xh = f.Real(), yh = f.Real();
    auto l = std::make_unique<PlacedPolyline3d>(Point3d(xh, yh, zt), e.form, ah, aw, scale, t.Get(), e.level);
    l->SetStandAlone(standAlone);
    for (long i = 0; i < n && !f.AtEnd(); ++i) {
        const double x = f.Real(), y = f.Real();
        l->AddPoint(x, y, zt, scale, t.Get());
    }
    return l;
}

std::unique_ptr<Polyline3d> ImpIDim::ReadWitnessLine(std::int32_t p, int standAlone) {
    ImpIDirEntry e;
    detail::IgesFields f;
    if ((p == 0 && standAlone == 0) || !Open(p, e, f)) return nullptr;
    // Only interpretation 1 is taken, where one common z precedes x, y pairs. Other layouts would
    // be misread by the loop below.
    if (f.Int() != 1) return nullptr;
    OwnedChain t;
    SubEntityTransform(p, t.t);
    const double scale = conv_.Global().scale;
    auto w = std::make_unique<Polyline3d>(e.level);
    w->SetStandAlone(standAlone);
    const long n = f.Int();
    const double zt = f.Real();
    for (long i = 0; i < n && !f.AtEnd(); ++i) {
        const double x = f.Real(), y = f.Real();
        w->AddPoint(x, y, zt, scale, t.Get());
    }
    return w;
}

// Lets ImpICups read this same entry into a local list, then collects the line ends. Forms 20 and
// 21 are not polylines there, so points pair up into separate lines: a count of 4 gives two lines
// and four points here, a count of 5 the same.
std::unique_ptr<ImpCentreLine> ImpIDim::ReadCenterline() {
    GeomList lines;
    ImpICups(conv_, entry_, ImpIOutput{&lines, nullptr}).Process();
    lines.EndChain();
    if (lines.GetCount() == 0) return nullptr;
    auto c = std::make_unique<ImpCentreLine>(entry_.level);
    lines.Rewind();
    for (int k = lines.NextElement(0); k != GDONE; k = lines.NextElement(0))
        if (k == GLINE) {
            const Point3d a = lines.GetPoint(), b = lines.GetSecondPoint();
            // ImpICups has already given its lines the model scale and the matrix, hence factor 1
            // and no chain; passing them again would apply them twice.
            c->AddPoint(a.x(), a.y(), a.z(), 1.0, nullptr);
            c->AddPoint(b.x(), b.y(), b.z(), 1.0, nullptr);
        }
    return c;
}

// Works in two stages. Types 106, 212 and 214 stand alone and go to readers that open the record
// themselves; the rest share the Open below, read their pointers, then gather the parts and append
// the result to the drawing. Without a drawing nothing is done.
int ImpIDim::Process() {
    ImpDrawing* d = output_.drawing;
    if (d == nullptr) return 0;
    const std::int32_t self = entry_.sequence;
    const double scale = conv_.Global().scale;
    // For coordinates stored in the annotation itself, such as a vertex or centre. Notes, leaders
    // and witness lines get their placement from SubEntityTransform instead.
    const Transform3d* own = transform_.Type() == VOIDALL_TM ? nullptr : &transform_;
    auto pointers = [](detail::IgesFields& f, long n) {
        std::vector<std::int32_t> v;
        for (long i = 0; i < n && !f.AtEnd(); ++i) v.push_back(static_cast<std::int32_t>(f.Int()));
        return v;
    };
    detail::IgesFields f;
    ImpIDirEntry e;
    switch (entry_.type) {
        case 106:
            if (entry_.fullForm == 20 || entry_.fullForm == 21) {
                auto c = ReadCenterline();
                return c ? ImpIClst::Append(*c, *d) != 0 : 0;
            }
            if (entry_.fullForm == 40) {
                auto w = ReadWitnessLine(self, 1);
                return w ? ImpIWl::Append(*w, *d) != 0 : 0;
            }
            return 0;
        case 212: {
            // Separates a missing entry, which returns 0, from a note without usable strings,
            // which still returns 1.
            if (!conv_.Refs().Find(self, e)) return 0;
            const NoteList notes = ReadGeneralNote(self, 1);
            ImpINlst::AppendNotes(notes, *d);
            return 1;
        }
        case 214: {
            auto l = ReadLeader(self, 1);
            return l ? ImpILl::Append(*l, *d) != 0 : 0;
        }
        default: break;
    }
    if (!Open(self, e, f)) return 0;
    // A starting value that ReadGeneralNote replaces with the note's level.
    level_ = entry_.level;
    switch (entry_.type) {
        case 202: {
            const auto note = static_cast<std::int32_t>(f.Int()), w1 = static_cast<std::int32_t>(f.Int()),
                       w2 = static_cast<std::int32_t>(f.Int());
            const double vx = f.Real(), vy = f.Real(), r = f.Real();
            const auto l1 = static_cast<std::int32_t>(f.Int()), l2 = static_cast<std::int32_t>(f.Int());
            NoteList notes = ReadGeneralNote(note, 0);
            // The leader and witness readers use their own fields object and do not change level_,
            // so the open evaluation order of these arguments does not alter the values.
            auto a = ImpAngularDim(Point3d(vx, vy, 0), std::move(notes), w1 ? ReadWitnessLine(w1, 0) : nullptr,
                                   w2 ? ReadWitnessLine(w2, 0) : nullptr, r, ReadLeader(l1, 0), ReadLeader(l2, 0),
                                   scale, own, level_);
            return ImpIAlst::Append(a, *d) != 0;
        }
        case 206:
        case 222: {
            const auto note = static_cast<std::int32_t>(f.Int());
            std::int32_t l1 = 0, l2 = 0;
            double xc = 0, yc = 0;
            if (entry_.type == 206) {
                l1 = static_cast<std::int32_t>(f.Int());
                l2 = static_cast<std::int32_t>(f.Int());
                xc = f.Real(), yc = f.Real();
            } else {
                // Here the centre follows the first leader directly, while type 206 has a second
                // leader pointer in between. l2 stays 0, so no second leader is read.
                l1 = static_cast<std::int32_t>(f.Int());
                xc = f.Real(), yc = f.Real();
                f.Skip();  // a radius dimension carries one leader
            }
            NoteList notes = ReadGeneralNote(note, 0);
            auto first = ReadLeader(l1, 0);
            auto second = l2 ? ReadLeader(l2, 0) : nullptr;
            ImpRadialDim r(Point3d(xc, yc, 0), std::move(notes), std::move(first), std::move(second), scale, own,
                           level_);
            return (entry_.type == 206 ? ImpIlstD::Append(r, *d) : ImpIRlst::Append(r, *d)) != 0;
        }
        case 216: {
            // Leaders come before witness lines in this record, the reverse of type 202.
            const auto note = static_cast<std::int32_t>(f.Int()), l1 = static_cast<std::int32_t>(f.Int()),
                       l2 = static_cast<std::int32_t>(f.Int()), w1 = static_cast<std::int32_t>(f.Int()),
                       w2 = static_cast<std::int32_t>(f.Int());
            NoteList notes = ReadGeneralNote(note, 0);
            auto wa = w1 ? ReadWitnessLine(w1, 0) : nullptr;
            auto wb = w2 ? ReadWitnessLine(w2, 0) : nullptr;
            DimGraphic g(std::move(notes), std::move(wa), std::move(wb), ReadLeader(l1, 0), ReadLeader(l2, 0),
                         level_);
            return ImpIlstL::Append(g, *d) != 0;
        }
        case 218: {
            const auto note = static_cast<std::int32_t>(f.Int()), other = static_cast<std::int32_t>(f.Int());
            NoteList notes = ReadGeneralNote(note, 0);
            std::unique_ptr<Polyline3d> w;
            std::unique_ptr<PlacedPolyline3d> l;
            ImpIDirEntry o;
            // The second pointer may name a leader or a witness line, and the type of its entry
            // decides which reader runs. With another type or no entry, both stay null.
            if (conv_.Refs().Find(other, o)) {
                if (o.type == 214) l = ReadLeader(other, 0);
                if (o.type == 106) w = ReadWitnessLine(other, 0);
            }
            ImpOrdinateDim od(std::move(notes), std::move(w), std::move(l), level_);
            return ImpIOlst::Append(od, *d) != 0;
        }
        case 220: {
            const auto note = static_cast<std::int32_t>(f.Int()), l1 = static_cast<std::int32_t>(f.Int()),
                       geometry = static_cast<std::int32_t>(f.Int());
            NoteList notes = ReadGeneralNote(note, 0);
            ImpPointDim pd(std::move(notes), ReadLeader(l1, 0), level_);
            const int r = ImpIPlst::Append(pd, *d) != 0;
            // The geometry the dimension refers to is converted into a private output and merged
            // with no extra chain and factor 1. The dimension is already in the drawing by then,
            // and r reports on it alone, whatever the geometry yields.
            if (geometry != 0) {
                BeginOutput();
                ConvertReferenced(geometry);
                EndOutput(nullptr, 1.0, 1);
            }
            return r;
        }
        case 208: {
            const double xt = f.Real(), yt = f.Real(), zt = f.Real(), angle = f.Real();
            const auto note = static_cast<std::int32_t>(f.Int());
            const long n = f.Int();
            // The leader pointers are collected first, at most n and no further than the record's
            // end. Those that give no leader are left out below without dropping the flag note.
            const std::vector<std::int32_t> leaders = pointers(f, n);
            NoteList notes = ReadGeneralNote(note, 0);
            ImpFlagNote flag(Point3d(xt, yt, zt), std::move(notes), angle, scale, own, level_);
            for (std::int32_t p : leaders)
                if (auto l = ReadLeader(p, 0)) flag.AddLeader(std::move(*l));
            return ImpIFlst::Append(flag, *d) != 0;
        }
        case 210: {
            const auto note = static_cast<std::int32_t>(f.Int());
            const long n = f.Int();
            const std::vector<std::int32_t> leaders = pointers(f, n);
            NoteList notes = ReadGeneralNote(note, 0);
            // A label has no coordinates of its own, so neither scale nor chain is passed; its
            // note and leaders arrive with theirs.
            ImpLabel label(std::move(notes), level_);
            for (std::int32_t p : leaders)
                if (auto l = ReadLeader(p, 0)) label.AddLeader(std::move(*l));
            return ImpIlstG::Append(label, *d) != 0;
        }
        default: return 0;
    }
}

}  // namespace imp
