// The drawing container: storing items as records with numbered parts,
// reading them back, and the copy of a drawing through a transform.
#include "apps/import/readers/ImpDrawing.h"

#include "lib/importgeom/GeomList.h"

namespace imp {

namespace {

// Points cross into the fixed records as three doubles in x, y, z order. Get reads the same order
// back, so the two must change together. Vectors go through here too, wrapped as a Point3d first.
void Put(double* d, const Point3d& p) {
    d[0] = p.x();
    d[1] = p.y();
    d[2] = p.z();
}
Point3d Get(const double* d) { return Point3d(d[0], d[1], d[2]); }

// Optional parts: 0 stands for none.
int AppendLeader(const std::unique_ptr<PlacedPolyline3d>& l, ImpDrawing& d) {
    // A missing part survives the round trip as a number. An empty pointer is stored as 0, and on
    // reading, ImpILl::Read looks up number 0, relies on At giving null for it, and returns an
    // empty pointer again. Real records are numbered from 1, so 0 cannot clash with one.
    return l ? ImpILl::Append(*l, d) : 0;
}
int AppendWitness(const std::unique_ptr<Polyline3d>& w, ImpDrawing& d) { return w ? ImpIWl::Append(*w, d) : 0; }

// Shared body of the ReadNext methods. The list's position is the number of the last item handed
// out, so the next one is position + 1. With Count() 3 and Position() 2, this reads item 3 and
// sets the position to 3; the following call finds 3 >= 3 and returns null.
template <class List, class Item>
std::unique_ptr<Item> NextOf(List& list, ImpDrawing& d) {
    if (list.Position() >= list.Count()) return nullptr;
    const int n = list.Position() + 1;
    std::unique_ptr<Item> item = List::Read(n, d);
    // The position moves on even when Read returned null, so one unreadable item cannot hold a
    // caller on the same number.
    list.SetPosition(n);
    return item;
}

}  // namespace

// Stores the points as one unbroken run and returns the number of its first point; the caller
// keeps the count. With 5 points already held, adding 3 returns 6 and fills 6, 7 and 8. An empty
// vector still returns Count() + 1, a number that means nothing without its count of 0.
int ImpIPl::AppendPoints(const std::vector<Point3d>& points) {
    const int first = Count() + 1;
    for (const Point3d& p : points) Add(PointRecord{p.x(), p.y(), p.z()});
    return first;
}

// Numbers that At cannot find are skipped, so the result can be shorter than count. Callers that
// need an exact number of points must check the size.
std::vector<Point3d> ImpIPl::ReadPoints(int first, int count) const {
    std::vector<Point3d> out;
    for (int i = 0; i < count; ++i)
        if (const PointRecord* r = At(first + i)) out.emplace_back(r->x, r->y, r->z);
    return out;
}

// Text is kept one character per entry in a list shared by all notes of the drawing. There is no
// terminator, so the returned start is useful only together with the length held in the note
// record.
int ImpITl::AppendText(const std::string& text) {
    const int first = Count() + 1;
    for (char c : text) Add(c);
    return first;
}

std::string ImpITl::ReadText(int first, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i)
        if (const char* c = At(first + i)) s.push_back(*c);
    return s;
}

// Notes.

int ImpINlst::AppendNotes(const NoteList& notes, ImpDrawing& d) {
    const int first = d.Notes().Count() + 1;
    for (const DimFrame& f : notes) {
        NoteRecord r;
        r.chars = f.Count();
        r.width = f.width_;
        r.height = f.height_;
        Put(r.direction, Point3d(f.direction_));
        // The twelve placement values are stored by index, and Read passes them to the MatrixT
        // constructor in that same index order. A change to the order on one side has to be made
        // on the other.
        f.placement_.Get(&r.placement[0], &r.placement[1], &r.placement[2], &r.placement[3], &r.placement[4],
                         &r.placement[5], &r.placement[6], &r.placement[7], &r.placement[8], &r.placement[9],
                         &r.placement[10], &r.placement[11]);
        Put(r.start, f.start_);
        r.angle = f.angle_;
        r.mirror = f.mirror_;
        r.rotateInternal = f.rotateInternal_;
        r.font = f.font_;
        r.level = f.level_;
        r.text = d.Text().AppendText(f.text_);
        r.standAlone = f.standAlone_;
        d.Notes().Add(r);
    }
    return first;
}

// Rebuilds a note by value from its record and its run of characters. The result belongs to the
// caller, and changing it leaves the stored record as it was. A number with no record gives null.
std::unique_ptr<DimFrame> ImpINlst::Read(int n, ImpDrawing& d) {
    const NoteRecord* r = d.Notes().At(n);
    if (r == nullptr) return nullptr;
    auto f = std::make_unique<DimFrame>();
    f->width_ = r->width;
    f->height_ = r->height;
    f->direction_ = Vector3d(r->direction[0], r->direction[1], r->direction[2]);
    const double* m = r->placement;
    f->placement_ = MatrixT(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
    f->start_ = Get(r->start);
    f->angle_ = r->angle;
    f->mirror_ = r->mirror;
    f->rotateInternal_ = r->rotateInternal;
    f->font_ = r->font;
    f->level_ = r->level;
    f->text_ = d.Text().ReadText(r->text, r->chars);
    f->standAlone_ = r->standAlone;
    return f;
}

NoteList ImpINlst::ReadNotes(int first, int count, ImpDrawing& d) {
    NoteList out;
    // A first number of 0 means no run at all. A run that was stored empty has a nonzero first
    // number and a count of 0, and ends up as an empty list through the loop.
    if (first == 0) return out;
    for (int i = 0; i < count; ++i)
        if (auto f = Read(first + i, d)) out.push_back(std::move(*f));
    return out;
}

std::unique_ptr<DimFrame> ImpINlst::ReadNext(ImpDrawing& d) { return NextOf<ImpINlst, DimFrame>(d.Notes(), d); }

// Leaders and witness lines.

int ImpILl::Append(const PlacedPolyline3d& l, ImpDrawing& d) {
    LeaderRecord r;
    r.kind = l.kind_;
    r.width = l.width_;
    r.height = l.height_;
    Put(r.head, l.head_);
    // The points go in first because the record needs the number where their run starts.
    r.firstPoint = d.Points().AppendPoints(l.points_);
    r.count = l.Count();
    r.level = l.level_;
    r.standAlone = l.standAlone_;
    return d.Leaders().Add(r);
}

// Keeps the leaders of one item consecutive so that ReadRun can find them from a first number and
// a count. Each Append adds exactly one leader record; its points go to a different list and do
// not break the run.
int ImpILl::AppendAll(const LeaderList& leaders, ImpDrawing& d) {
    const int first = d.Leaders().Count() + 1;
    for (const PlacedPolyline3d& l : leaders) Append(l, d);
    return first;
}

std::unique_ptr<PlacedPolyline3d> ImpILl::Read(int n, ImpDrawing& d) {
    const LeaderRecord* r = d.Leaders().At(n);
    if (r == nullptr) return nullptr;
    auto l = std::make_unique<PlacedPolyline3d>();
    l->kind_ = r->kind;
    l->width_ = r->width;
    l->height_ = r->height;
    l->head_ = Get(r->head);
    l->points_ = d.Points().ReadPoints(r->firstPoint, r->count);
    l->level_ = r->level;
    l->standAlone_ = r->standAlone;
    return l;
}

LeaderList ImpILl::ReadRun(int first, int count, ImpDrawing& d) {
    LeaderList out;
    if (first == 0) return out;
    for (int i = 0; i < count; ++i)
        if (auto l = Read(first + i, d)) out.push_back(std::move(*l));
    return out;
}

int ImpIWl::Append(const Polyline3d& w, ImpDrawing& d) {
    WitnessRecord r;
    r.firstPoint = d.Points().AppendPoints(w.points_);
    r.count = w.Count();
    r.kind = w.kind_;
    r.standAlone = w.standAlone_;
    return d.Witnesses().Add(r);
}

std::unique_ptr<Polyline3d> ImpIWl::Read(int n, ImpDrawing& d) {
    const WitnessRecord* r = d.Witnesses().At(n);
    if (r == nullptr) return nullptr;
    // The kind goes in through the constructor here, while the other fields are assigned
    // afterwards.
    auto w = std::make_unique<Polyline3d>(r->kind);
    w->points_ = d.Points().ReadPoints(r->firstPoint, r->count);
    w->standAlone_ = r->standAlone;
    return w;
}

// Item lists.

#define IMP_READ_NEXT(List, Item, Getter) \
    std::unique_ptr<Item> List::ReadNext(ImpDrawing& d) { return NextOf<List, Item>(d.Getter(), d); }

// Parts are stored before the item, since the item's record holds their numbers. With 4 notes
// already in the drawing and 2 on this dimension, firstNote becomes 5 and noteCount 2; a missing
// second witness line is stored as 0. The item's own number is returned.
int ImpIAlst::Append(const ImpAngularDim& a, ImpDrawing& d) {
    AngularRecord r;
    r.kind = a.kind;
    r.firstNote = ImpINlst::AppendNotes(a.notes, d);
    r.noteCount = static_cast<int>(a.notes.size());
    r.firstWitness = AppendWitness(a.firstWitness, d);
    r.secondWitness = AppendWitness(a.secondWitness, d);
    Put(r.vertex, a.vertex);
    r.radius = a.radius;
    r.firstLeader = AppendLeader(a.first, d);
    r.secondLeader = AppendLeader(a.second, d);
    Put(r.normal, Point3d(a.normal));
    return d.Angular().Add(r);
}

std::unique_ptr<ImpAngularDim> ImpIAlst::Read(int n, ImpDrawing& d) {
    const AngularRecord* p = d.Angular().At(n);
    if (p == nullptr) return nullptr;
    // Works from a copy of the record, so the reads of notes, witness lines and leaders below do
    // not depend on the list's storage staying where it is.
    const AngularRecord r = *p;
    auto a = std::make_unique<ImpAngularDim>();
    a->kind = r.kind;
    a->notes = ImpINlst::ReadNotes(r.firstNote, r.noteCount, d);
    a->firstWitness = ImpIWl::Read(r.firstWitness, d);
    a->secondWitness = ImpIWl::Read(r.secondWitness, d);
    a->vertex = Get(r.vertex);
    a->radius = r.radius;
    a->first = ImpILl::Read(r.firstLeader, d);
    a->second = ImpILl::Read(r.secondLeader, d);
    a->normal = Vector3d(r.normal[0], r.normal[1], r.normal[2]);
    return a;
}
// Defines ImpIAlst::ReadNext by handing the drawing's angular list to NextOf. The macro needs a
// static Read(int, ImpDrawing&) in the list class and an accessor on the drawing that returns that
// same list.
IMP_READ_NEXT(ImpIAlst, ImpAngularDim, Angular)

int ImpIClst::Append(const ImpCentreLine& c, ImpDrawing& d) {
    CentreLineRecord r;
    r.kind = c.kind;
    r.firstPoint = d.Points().AppendPoints(c.points);
    r.count = static_cast<int>(c.points.size());
    return d.CentreLines().Add(r);
}

// The record pointer is used directly here: the only other list involved is the points list, and
// it is only read.
std::unique_ptr<ImpCentreLine> ImpIClst::Read(int n, ImpDrawing& d) {
    const CentreLineRecord* r = d.CentreLines().At(n);
    if (r == nullptr) return nullptr;
    auto c = std::make_unique<ImpCentreLine>(r->kind);
    c->points = d.Points().ReadPoints(r->firstPoint, r->count);
    return c;
}
IMP_READ_NEXT(ImpIClst, ImpCentreLine, CentreLines)

namespace {

// Diameters and radii share one record layout and differ only in the list they go to. The list
// argument must belong to d, because the notes and leaders are stored in d and their numbers have
// no meaning in another drawing.
template <class List>
int AppendRadial(List& list, const ImpRadialDim& a, ImpDrawing& d) {
    RadialRecord r;
    r.kind = a.kind;
    r.firstNote = ImpINlst::AppendNotes(a.notes, d);
    r.noteCount = static_cast<int>(a.notes.size());
    r.firstLeader = AppendLeader(a.first, d);
    r.secondLeader = AppendLeader(a.second, d);
    Put(r.centre, a.centre);
    return list.Add(r);
}

// Takes the record pointer instead of a number, so one function serves both lists. The null that
// At gives for an unknown number is passed on as a null item.
std::unique_ptr<ImpRadialDim> ReadRadial(const RadialRecord* p, ImpDrawing& d) {
    if (p == nullptr) return nullptr;
    const RadialRecord r = *p;
    auto a = std::make_unique<ImpRadialDim>();
    a->kind = r.kind;
    a->notes = ImpINlst::ReadNotes(r.firstNote, r.noteCount, d);
    a->first = ImpILl::Read(r.firstLeader, d);
    a->second = ImpILl::Read(r.secondLeader, d);
    a->centre = Get(r.centre);
    return a;
}

}  // namespace

int ImpIlstD::Append(const ImpRadialDim& a, ImpDrawing& d) { return AppendRadial(d.Diameters(), a, d); }
std::unique_ptr<ImpRadialDim> ImpIlstD::Read(int n, ImpDrawing& d) { return ReadRadial(d.Diameters().At(n), d); }
IMP_READ_NEXT(ImpIlstD, ImpRadialDim, Diameters)
int ImpIRlst::Append(const ImpRadialDim& a, ImpDrawing& d) { return AppendRadial(d.Radii(), a, d); }
std::unique_ptr<ImpRadialDim> ImpIRlst::Read(int n, ImpDrawing& d) { return ReadRadial(d.Radii().At(n), d); }
IMP_READ_NEXT(ImpIRlst, ImpRadialDim, Radii)

int ImpIlstL::Append(const DimGraphic& a, ImpDrawing& d) {
    LinearRecord r;
    r.kind = a.kind;
    r.firstNote = ImpINlst::AppendNotes(a.notes, d);
    r.noteCount = static_cast<int>(a.notes.size());
    r.firstWitness = AppendWitness(a.firstWitness, d);
    r.secondWitness = AppendWitness(a.secondWitness, d);
    r.firstLeader = AppendLeader(a.first, d);
    r.secondLeader = AppendLeader(a.second, d);
    return d.Linears().Add(r);
}

std::unique_ptr<DimGraphic> ImpIlstL::Read(int n, ImpDrawing& d) {
    const LinearRecord* p = d.Linears().At(n);
    if (p == nullptr) return nullptr;
    const LinearRecord r = *p;
    auto a = std::make_unique<DimGraphic>();
    a->kind = r.kind;
    a->notes = ImpINlst::ReadNotes(r.firstNote, r.noteCount, d);
    a->firstWitness = ImpIWl::Read(r.firstWitness, d);
    a->secondWitness = ImpIWl::Read(r.secondWitness, d);
    a->first = ImpILl::Read(r.firstLeader, d);
    a->second = ImpILl::Read(r.secondLeader, d);
    return a;
}
IMP_READ_NEXT(ImpIlstL, DimGraphic, Linears)

int ImpIOlst::Append(const ImpOrdinateDim& a, ImpDrawing& d) {
    OrdinateRecord r;
    r.kind = a.kind;
    r.firstNote = ImpINlst::AppendNotes(a.notes, d);
    r.noteCount = static_cast<int>(a.notes.size());
    // There is one witness line and one leader at most, each stored as a single number with 0 for
    // none, so no count is needed.
    r.witness = AppendWitness(a.witness, d);
    r.leader = AppendLeader(a.leader, d);
    return d.Ordinates().Add(r);
}

std::unique_ptr<ImpOrdinateDim> ImpIOlst::Read(int n, ImpDrawing& d) {
    const OrdinateRecord* p = d.Ordinates().At(n);
    if (p == nullptr) return nullptr;
    const OrdinateRecord r = *p;
    auto a = std::make_unique<ImpOrdinateDim>();
    a->kind = r.kind;
    a->notes = ImpINlst::ReadNotes(r.firstNote, r.noteCount, d);
    a->witness = ImpIWl::Read(r.witness, d);
    a->leader = ImpILl::Read(r.leader, d);
    return a;
}
IMP_READ_NEXT(ImpIOlst, ImpOrdinateDim, Ordinates)

int ImpIPlst::Append(const ImpPointDim& a, ImpDrawing& d) {
    PointDimRecord r;
    r.kind = a.kind;
    r.firstNote = ImpINlst::AppendNotes(a.notes, d);
    r.noteCount = static_cast<int>(a.notes.size());
    r.leader = AppendLeader(a.leader, d);
    return d.PointDims().Add(r);
}

std::unique_ptr<ImpPointDim> ImpIPlst::Read(int n, ImpDrawing& d) {
    const PointDimRecord* p = d.PointDims().At(n);
    if (p == nullptr) return nullptr;
    const PointDimRecord r = *p;
    auto a = std::make_unique<ImpPointDim>();
    a->kind = r.kind;
    a->notes = ImpINlst::ReadNotes(r.firstNote, r.noteCount, d);
    a->leader = ImpILl::Read(r.leader, d);
    return a;
}
IMP_READ_NEXT(ImpIPlst, ImpPointDim, PointDims)

int ImpIFlst::Append(const ImpFlagNote& a, ImpDrawing& d) {
    FlagNoteRecord r;
    r.kind = a.kind;
    Put(r.point, a.anchor);
    r.rotation = a.rotation;
    r.firstNote = ImpINlst::AppendNotes(a.notes, d);
    r.noteCount = static_cast<int>(a.notes.size());
    // Leaders are a run of any length here, not the fixed optional parts of the dimensions. With
    // none, firstLeader is one past the current last leader and leaderCount is 0, so the count,
    // not the first number, tells that the run is empty.
    r.firstLeader = ImpILl::AppendAll(a.leaders, d);
    r.leaderCount = static_cast<int>(a.leaders.size());
    return d.FlagNotes().Add(r);
}

std::unique_ptr<ImpFlagNote> ImpIFlst::Read(int n, ImpDrawing& d) {
    const FlagNoteRecord* p = d.FlagNotes().At(n);
    if (p == nullptr) return nullptr;
    const FlagNoteRecord r = *p;
    auto a = std::make_unique<ImpFlagNote>();
    a->kind = r.kind;
    a->anchor = Get(r.point);
    a->rotation = r.rotation;
    a->notes = ImpINlst::ReadNotes(r.firstNote, r.noteCount, d);
    // Leaders come back in the order they were appended; a number without a record is left out of
    // the list.
    a->leaders = ImpILl::ReadRun(r.firstLeader, r.leaderCount, d);
    return a;
}
IMP_READ_NEXT(ImpIFlst, ImpFlagNote, FlagNotes)

int ImpIlstG::Append(const ImpLabel& a, ImpDrawing& d) {
    LabelRecord r;
    r.kind = a.kind;
    r.firstNote = ImpINlst::AppendNotes(a.notes, d);
    r.noteCount = static_cast<int>(a.notes.size());
    r.firstLeader = ImpILl::AppendAll(a.leaders, d);
    r.leaderCount = static_cast<int>(a.leaders.size());
    return d.Labels().Add(r);
}

std::unique_ptr<ImpLabel> ImpIlstG::Read(int n, ImpDrawing& d) {
    const LabelRecord* p = d.Labels().At(n);
    if (p == nullptr) return nullptr;
    const LabelRecord r = *p;
    auto a = std::make_unique<ImpLabel>();
    a->kind = r.kind;
    a->notes = ImpINlst::ReadNotes(r.firstNote, r.noteCount, d);
    a->leaders = ImpILl::ReadRun(r.firstLeader, r.leaderCount, d);
    return a;
}
IMP_READ_NEXT(ImpIlstG, ImpLabel, Labels)

// The container.

ImpDrawing::ImpDrawing() = default;
// Destroying geometry_ needs the full GeomList type, which is included above.
ImpDrawing::~ImpDrawing() = default;

// Returns 1 if at least one of the summed lists has an entry, else 0. Parts count as well as
// items, so a single loose point or character is enough. The geometry list is not part of the sum.
int ImpDrawing::HasData() const {
    const int any = angular_.Count() + notes_.Count() + centreLines_.Count() + diameters_.Count() +
                    linears_.Count() + ordinates_.Count() + pointDims_.Count() + radii_.Count() +
                    flagNotes_.Count() + labels_.Count() + points_.Count() + leaders_.Count() +
                    witnesses_.Count() + text_.Count() + dimensionRefs_.Count();
    return any > 0 ? 1 : 0;
}

// Creates the geometry list on the first call and returns the same one afterwards. The drawing
// keeps ownership, so callers must not delete the pointer, and it is valid only as long as the
// drawing holds the list.
GeomList* ImpDrawing::CreateGeometry() {
    if (!geometry_) geometry_ = std::make_unique<GeomList>();
    return geometry_.get();
}

namespace {

void PlaceNotes(NoteList& notes, const Transform3d* t, double s) {
    for (DimFrame& f : notes) f.Place(t, s);
}
void PlaceLeader(std::unique_ptr<PlacedPolyline3d>& l, const Transform3d* t, double s) {
    if (l) l->Transform(s, t);
}
void PlaceWitness(std::unique_ptr<Polyline3d>& w, const Transform3d* t, double s) {
    if (w) w->Transform(s, t);
}
void PlaceLeaders(LeaderList& leaders, const Transform3d* t, double s) {
    for (PlacedPolyline3d& l : leaders) l.Transform(s, t);
}

// Steps one item list: read every item, map it, append it to the
// destination, in the source's order.
template <class List, class Map>
void CopyList(List& source, ImpDrawing& from, ImpDrawing& to, Map&& map) {
    const int n = source.Count();
    for (int i = 1; i <= n; ++i) {
        // Read gives an independent item, so map changes only this copy and the source records
        // keep their values.
        auto item = List::Read(i, from);
        // A skipped item leaves no gap in the destination, so the numbers there can differ from
        // those in the source. The destination's existing entries shift them as well.
        if (!item) continue;
        map(*item);
        List::Append(*item, to);
    }
    // Leaves the source list's position at its end, so a ReadNext on it after the copy returns
    // null until the position is set back.
    source.SetPosition(n);
}

}  // namespace

// Appends a scaled and transformed copy of this drawing's items to another one, keeping what is
// already there. Each item is read whole, mapped together with its parts and appended, which gives
// the parts new numbers in the destination. Loose notes, witness lines and leaders follow in a
// second pass.
void ImpDrawing::CopyTransformed(ImpDrawing& to, const Transform3d* t, double s) {
    // Copying onto itself would duplicate the items, and the loops over loose witness lines and
    // leaders would never end: they check Count() on each pass, and every appended copy keeps its
    // standAlone flag and would be found again.
    if (&to == this) return;
    CopyList(angular_, *this, to, [&](ImpAngularDim& a) {
        // The radius is a length, so it takes the scale alone; the vertex is a position and takes
        // both scale and transform.
        a.radius *= s;
        a.vertex = MapPoint(a.vertex, s, t);
        PlaceWitness(a.firstWitness, t, s);
        PlaceWitness(a.secondWitness, t, s);
        PlaceLeader(a.first, t, s);
        PlaceLeader(a.second, t, s);
        PlaceNotes(a.notes, t, s);
    });
    CopyList(centreLines_, *this, to, [&](ImpCentreLine& c) {
        for (Point3d& p : c.points) p = MapPoint(p, s, t);
    });
    // One mapping serves both the diameter and the radius list, since both hold ImpRadialDim
    // items.
    auto radial = [&](ImpRadialDim& a) {
        a.centre = MapPoint(a.centre, s, t);
        PlaceLeader(a.first, t, s);
        PlaceLeader(a.second, t, s);
        PlaceNotes(a.notes, t, s);
    };
    CopyList(diameters_, *this, to, radial);
    CopyList(linears_, *this, to, [&](DimGraphic& a) {
        PlaceWitness(a.firstWitness, t, s);
        PlaceWitness(a.secondWitness, t, s);
        PlaceLeader(a.first, t, s);
        PlaceLeader(a.second, t, s);
        PlaceNotes(a.notes, t, s);
    });
    CopyList(ordinates_, *this, to, [&](ImpOrdinateDim& a) {
        PlaceWitness(a.witness, t, s);
        PlaceLeader(a.leader, t, s);
        PlaceNotes(a.notes, t, s);
    });
    CopyList(pointDims_, *this, to, [&](ImpPointDim& a) {
        PlaceLeader(a.leader, t, s);
        PlaceNotes(a.notes, t, s);
    });
    CopyList(radii_, *this, to, radial);
    CopyList(flagNotes_, *this, to, [&](ImpFlagNote& a) {
        a.anchor = MapPoint(a.anchor, s, t);
        PlaceLeaders(a.leaders, t, s);
        PlaceNotes(a.notes, t, s);
    });
    CopyList(labels_, *this, to, [&](ImpLabel& a) {
        PlaceLeaders(a.leaders, t, s);
        PlaceNotes(a.notes, t, s);
    });
    // Parts that are entities of their own; those of an item went with it.
    NoteList loose;
    // The standAlone flag decides who copies a part. A part belonging to an item must have it
    // unset, or it would be copied once with its item and once more here. At(i) is used without a
    // null check because i stays within 1 to Count().
    for (int i = 1; i <= notes_.Count(); ++i)
        if (notes_.At(i)->standAlone)
            if (auto f = ImpINlst::Read(i, *this)) {
                f->Place(t, s);
                loose.push_back(std::move(*f));
            }
    // Loose notes are gathered first and appended together because AppendNotes takes a list; the
    // witness lines and leaders below are appended one by one.
    if (!loose.empty()) ImpINlst::AppendNotes(loose, to);
    for (int i = 1; i <= witnesses_.Count(); ++i)
        if (witnesses_.At(i)->standAlone)
            if (auto w = ImpIWl::Read(i, *this)) {
                w->Transform(s, t);
                ImpIWl::Append(*w, to);
            }
    // These loops go through the part lists by number and leave their positions alone, unlike
    // CopyList.
    for (int i = 1; i <= leaders_.Count(); ++i)
        if (leaders_.At(i)->standAlone)
            if (auto l = ImpILl::Read(i, *this)) {
                l->Transform(s, t);
                ImpILl::Append(*l, to);
            }
}

}  // namespace imp
