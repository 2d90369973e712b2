/*
 * Keeps annotation records in flat lists and turns them back into owning objects. Add stores a
 * record's parts first and then the record itself, which refers to them by 1-based item numbers,
 * with 0 for an absent single part; points and note characters lie in two shared lists as runs of
 * first number and count. Get follows those numbers and builds a fresh object that no longer
 * depends on the store. CopyTo joins the two: it rebuilds a record with Get, transforms that
 * object and adds it to the target, so the source records stay as they were.
 */
#include "exchange/cadreader/annotation/ImpDrawing.h"

#include <new>

namespace cadreader {

using namespace detail;

namespace {

// Turns a refused append into an exception, so the callers can use the result as a number without
// checking it. The count after the append is the new item's 1-based number.
template <class L, class T>
int AppendOrThrow(L& list, const T& item) {
    if (!list.Append(item)) throw std::bad_alloc();
    return list.Count();
}

// Saves this transform's own twelve numbers and form, not what it may be chained to; a note's
// placement is never chained, so nothing is lost.
StoredPlacement StorePlacement(const Transform3d& t) {
    StoredPlacement p{};
    const floatgeom::MatrixT& m = t.Matrix();
    m.Get(&p.m[0], &p.m[1], &p.m[2], &p.m[3], &p.m[4], &p.m[5], &p.m[6], &p.m[7], &p.m[8], &p.m[9], &p.m[10],
          &p.m[11]);
    p.form = t.Form();
    return p;
}

void LoadPlacement(const StoredPlacement& p, Transform3d& t) {
    // The argument order has to mirror the one in StorePlacement, or a note would come back with
    // its matrix entries swapped.
    t.Set(p.m[0], p.m[1], p.m[2], p.m[3], p.m[4], p.m[5], p.m[6], p.m[7], p.m[8], p.m[9], p.m[10], p.m[11], p.form);
}

// The whole chain of a transform as one matrix, as TransformPoint applies it.
floatgeom::MatrixT Flatten(const Transform3d& t) {
    floatgeom::MatrixT acc;
    // Later links multiply from the left, so the first link acts on a point first: a chain A then
    // B gives B times A. The walk ends at the first link of type kVoidAll, even if others follow
    // it.
    for (const Transform3d* n = &t; n != nullptr; n = n->Next(n)) {
        if (n->Type() == floatgeom::kVoidAll) break;
        acc = n->Matrix().Times(acc);
    }
    return acc;
}

// The coordinates are passed by value, so p can be both source and result.
void PlaceInPlace(AnnPoint& p, const Transform3d& m, float s) { p = PlacePoint(p.x, p.y, p.z, s, &m); }

void PlaceAll(std::vector<AnnPoint>& points, const Transform3d& m, float s) {
    for (AnnPoint& p : points) PlaceInPlace(p, m, s);
}

void TransformWitness(WitnessLineRec* w, const Transform3d& m, float s) {
    if (w) PlaceAll(w->points, m, s);
}

void TransformLeader(LeaderRec* l, const Transform3d& m, float s) {
    if (!l) return;
    PlaceAll(l->points, m, s);
    PlaceInPlace(l->head, m, s);
    // Height and width are lengths, so they follow the scale but not the matrix.
    l->height *= s;
    l->width *= s;
}

// The copied note is drawn by its former placement, then the copy's
// transform and scale: the note's own matrix applies before its owner's,
// like every point of the copy. Start, width and height stay.
void TransformNote(NoteRec& n, const Transform3d& m, float s) {
    // The product is scaled whole, translation included, to match PlacePoint. With pure shifts
    // along x of 3 in the placement and 10 in m, and s = 2, the new shift is 26; a start at 1 is
    // then drawn at 2 * 1 + 26 = 28, the same as (1 + 3 + 10) * 2.
    floatgeom::MatrixT x = Flatten(m).Times(n.placement.Matrix());
    n.placement.Set(x.R11 * s, x.R12 * s, x.R13 * s, x.R21 * s, x.R22 * s, x.R23 * s, x.R31 * s, x.R32 * s,
                    x.R33 * s, x.T1 * s, x.T2 * s, x.T3 * s, 0);
}

void TransformNotes(std::unique_ptr<NoteList>& notes, const Transform3d& m, float s) {
    if (!notes) return;
    for (NoteRec& n : *notes) TransformNote(n, m, s);
}

void TransformLeaders(std::unique_ptr<LeaderList>& leaders, const Transform3d& m, float s) {
    if (!leaders) return;
    for (LeaderRec& l : *leaders) TransformLeader(&l, m, s);
}

}  // namespace

// Returns the number of the first point of the run: with 7 points stored, three more become 8 to
// 10 and the result is 8. For an empty vector the result is the number the next stored point will
// get, so it means something only together with the count.
int ImpDrawing::StorePoints(const std::vector<AnnPoint>& points) {
    const int first = points_.Count() + 1;
    for (const AnnPoint& p : points) AppendOrThrow(points_, p);
    return first;
}

std::vector<AnnPoint> ImpDrawing::ReadPoints(int first, int count) {
    std::vector<AnnPoint> out;
    // Numbers start at 1, so 0 or less means there is no run.
    if (first <= 0) return out;
    points_.SetPosition(first);
    for (int i = 0; i < count; ++i) {
        const AnnPoint* p = points_.At(first + i);
        // A run that reaches past the end of the list gives the points found so far.
        if (p == nullptr) break;
        out.push_back(*p);
    }
    return out;
}

// ---- storing

int ImpDrawing::Add(const WitnessLineRec* r) {
    if (!r) return 0;
    // The stored count comes from the record, not from the vector. If it were larger than the
    // vector, reading back would run on into the points of the next record.
    const StoredWitness w{StorePoints(r->points), r->pointCount, r->level, r->standalone};
    return AppendOrThrow(witnesses_, w);
}

int ImpDrawing::Add(const LeaderRec* r) {
    if (!r) return 0;
    const StoredLeader l{r->form,  r->height,     r->width, r->head, StorePoints(r->points),
                         r->pointCount, r->level, r->standalone};
    return AppendOrThrow(leaders_, l);
}

int ImpDrawing::Add(const CenterlineRec* r) {
    if (!r) return 0;
    const StoredCenterline c{r->level, StorePoints(r->points), r->pointCount};
    return AppendOrThrow(centerlines_, c);
}

int ImpDrawing::Add(const NoteRec* r) {
    if (!r) return 0;
    // The characters of all notes share one list without terminators, so charCount alone marks
    // where a text ends: a first note "AB" takes 1 and 2, and the next one starts at 3.
    const int first = chars_.Count() + 1;
    for (char c : r->chars) AppendOrThrow(chars_, c);
    const StoredNote n{r->charCount, r->level,       r->width, r->height,     r->angle,
                       r->mirror,    r->orientation, r->font,  r->start,      first,
                       r->standalone, StorePlacement(r->placement)};
    return AppendOrThrow(notes_, n);
}

// Notes of one owner have to lie side by side, because the owner keeps just the first number and a
// count. A null list still yields a number of 1 or more, so with a count of 0 it comes back as an
// empty list, not as null.
int ImpDrawing::AddNotes(const NoteList* notes) {
    const int first = notes_.Count() + 1;
    if (notes)
        for (const NoteRec& n : *notes) Add(&n);
    return first;
}

// Works like AddNotes: the run is found again by first number and count, so no other leader may be
// stored in between.
int ImpDrawing::AddLeaders(const LeaderList* leaders) {
    const int first = leaders_.Count() + 1;
    if (leaders)
        for (const LeaderRec& l : *leaders) Add(&l);
    return first;
}

int ImpDrawing::Add(const AngularDimRec* r) {
    if (!r) return 0;
    StoredAngular a{};
    a.level = r->level;
    // An absent part gives 0, which Get later turns back into null. With 4 leaders stored, two
    // present ones get 5 and 6; if the first is missing, the numbers are 0 and 5.
    a.witness1 = Add(r->witness1.get());
    a.witness2 = Add(r->witness2.get());
    a.leader1 = Add(r->leader1.get());
    a.leader2 = Add(r->leader2.get());
    a.notes = AddNotes(r->notes.get());
    a.vertex = r->vertex;
    a.radius = r->radius;
    a.noteCount = r->noteCount;
    a.normal = r->normal;
    // The record goes in last, when the numbers of its parts are known.
    return AppendOrThrow(angular_, a);
}

namespace {

// Shared by diameter and radius dimensions, whose records differ only in the list they go to. For
// a radius dimension leader2 is null and is stored as 0.
template <class L>
int AddRadial(ImpDrawing& d, L& list, const RadialDimRec& r) {
    StoredRadial s{};
    s.level = r.level;
    s.leader1 = d.Add(r.leader1.get());
    s.leader2 = d.Add(r.leader2.get());
    s.notes = d.AddNotes(r.notes.get());
    s.centre = r.centre;
    s.noteCount = r.noteCount;
    return AppendOrThrow(list, s);
}

}  // namespace

int ImpDrawing::Add(const DiameterDimRec* r) { return r ? AddRadial(*this, diameters_, *r) : 0; }
int ImpDrawing::Add(const RadiusDimRec* r) { return r ? AddRadial(*this, radii_, *r) : 0; }

int ImpDrawing::Add(const LinearDimRec* r) {
    if (!r) return 0;
    StoredLinear s{};
    s.level = r->level;
    s.witness1 = Add(r->witness1.get());
    s.witness2 = Add(r->witness2.get());
    s.leader1 = Add(r->leader1.get());
    s.leader2 = Add(r->leader2.get());
    // The notes go to a list of their own, so their run stays unbroken whatever the order of these
    // calls.
    s.notes = AddNotes(r->notes.get());
    s.noteCount = r->noteCount;
    return AppendOrThrow(linears_, s);
}

int ImpDrawing::Add(const OrdinateDimRec* r) {
    if (!r) return 0;
    StoredOrdinate s{};
    s.level = r->level;
    s.witness = Add(r->witness.get());
    s.leader = Add(r->leader.get());
    s.notes = AddNotes(r->notes.get());
    s.noteCount = r->noteCount;
    return AppendOrThrow(ordinates_, s);
}

int ImpDrawing::Add(const PointDimRec* r) {
    if (!r) return 0;
    StoredPointDim s{};
    s.level = r->level;
    s.leader = Add(r->leader.get());
    s.notes = AddNotes(r->notes.get());
    s.noteCount = r->noteCount;
    return AppendOrThrow(pointDims_, s);
}

int ImpDrawing::Add(const FlagNoteRec* r) {
    if (!r) return 0;
    StoredFlagNote s{};
    s.level = r->level;
    s.position = r->position;
    s.angle = r->angle;
    // Leaders are kept as a run here, not as two single numbers, since a flag note can have more
    // than two; leaderCount below gives the length of the run.
    s.leaders = AddLeaders(r->leaders.get());
    s.notes = AddNotes(r->notes.get());
    s.noteCount = r->noteCount;
    s.leaderCount = r->leaderCount;
    return AppendOrThrow(flagNotes_, s);
}

int ImpDrawing::Add(const GeneralLabelRec* r) {
    if (!r) return 0;
    StoredLabel s{};
    s.level = r->level;
    s.leaders = AddLeaders(r->leaders.get());
    s.notes = AddNotes(r->notes.get());
    s.noteCount = r->noteCount;
    s.leaderCount = r->leaderCount;
    // The number returned counts labels only; every record kind is numbered in its own list, so
    // the same number can stand for a label and for a note.
    return AppendOrThrow(labels_, s);
}

// ---- rebuilding

namespace {

// The stored record n of a list, with its position left on n; null when
// there is none.
template <class L>
auto StoredAt(L& list, int n) -> decltype(list.At(n)) {
    // This check is what lets the rebuilding code pass on a part number of 0 without testing it
    // first.
    if (n <= 0 || n > list.Count()) return nullptr;
    list.SetPosition(n);
    return list.At(n);
}

}  // namespace

template <>
std::unique_ptr<WitnessLineRec> ImpDrawing::Get<WitnessLineRec>(int n) {
    const StoredWitness* s = StoredAt(witnesses_, n);
    if (!s) return nullptr;
    auto r = std::make_unique<WitnessLineRec>(s->level);
    // s points into the witness list and stays in use after this call, which only reads the
    // separate point list.
    r->points = ReadPoints(s->points, s->pointCount);
    r->pointCount = s->pointCount;
    r->standalone = s->standalone;
    return r;
}

template <>
std::unique_ptr<LeaderRec> ImpDrawing::Get<LeaderRec>(int n) {
    const StoredLeader* s = StoredAt(leaders_, n);
    if (!s) return nullptr;
    auto r = std::make_unique<LeaderRec>();
    r->form = s->form;
    r->height = s->height;
    r->width = s->width;
    r->head = s->head;
    // These points were placed when the leader was built, so they are taken over as stored,
    // without matrix or scale.
    r->points = ReadPoints(s->points, s->pointCount);
    r->pointCount = s->pointCount;
    r->level = s->level;
    r->standalone = s->standalone;
    return r;
}

template <>
std::unique_ptr<CenterlineRec> ImpDrawing::Get<CenterlineRec>(int n) {
    const StoredCenterline* s = StoredAt(centerlines_, n);
    if (!s) return nullptr;
    auto r = std::make_unique<CenterlineRec>(s->level);
    r->points = ReadPoints(s->points, s->pointCount);
    r->pointCount = s->pointCount;
    return r;
}

template <>
std::unique_ptr<NoteRec> ImpDrawing::Get<NoteRec>(int n) {
    const StoredNote* s = StoredAt(notes_, n);
    if (!s) return nullptr;
    auto r = std::make_unique<NoteRec>();
    r->charCount = s->charCount;
    r->level = s->level;
    r->width = s->width;
    r->height = s->height;
    r->angle = s->angle;
    r->mirror = s->mirror;
    r->orientation = s->orientation;
    r->font = s->font;
    r->start = s->start;
    if (s->chars > 0) {
        chars_.SetPosition(s->chars);
        for (int i = 0; i < s->charCount; ++i) {
            const char* c = chars_.At(s->chars + i);
            // If the character list ends early the text is cut there, while charCount keeps the
            // stored value.
            if (c == nullptr) break;
            r->chars.push_back(*c);
        }
    }
    r->standalone = s->standalone;
    LoadPlacement(s->placement, r->placement);
    return r;
}

// A first number of 0 gives null, while a count of 0 gives an empty list. Notes are fetched by
// consecutive numbers, and the list ends at the first one that is missing.
std::unique_ptr<NoteList> ImpDrawing::NotesAt(int first, int count) {
    if (first == 0) return nullptr;
    auto list = std::make_unique<NoteList>();
    for (int i = 0; i < count; ++i) {
        auto n = Get<NoteRec>(first + i);
        if (!n) break;
        list->push_back(std::move(*n));
    }
    return list;
}

std::unique_ptr<LeaderList> ImpDrawing::LeadersAt(int first, int count) {
    if (first == 0) return nullptr;
    auto list = std::make_unique<LeaderList>();
    for (int i = 0; i < count; ++i) {
        auto l = Get<LeaderRec>(first + i);
        // As with notes, a missing number ends the list; it is not skipped, so later leaders of
        // the run are left out too.
        if (!l) break;
        list->push_back(std::move(*l));
    }
    return list;
}

template <>
std::unique_ptr<AngularDimRec> ImpDrawing::Get<AngularDimRec>(int n) {
    const StoredAngular* p = StoredAt(angular_, n);
    if (!p) return nullptr;
    // The record is copied before its parts are fetched, so the code below does not rely on the
    // pointer into the list staying valid during the nested Get calls.
    const StoredAngular s = *p;
    auto r = std::make_unique<AngularDimRec>();
    r->level = s.level;
    r->notes = NotesAt(s.notes, s.noteCount);
    r->witness1 = Get<WitnessLineRec>(s.witness1);
    r->witness2 = Get<WitnessLineRec>(s.witness2);
    r->vertex = s.vertex;
    r->radius = s.radius;
    r->leader1 = Get<LeaderRec>(s.leader1);
    r->leader2 = Get<LeaderRec>(s.leader2);
    r->noteCount = s.noteCount;
    r->normal = s.normal;
    return r;
}

namespace {

// The caller looks the record up in its own list and passes the pointer, so one body can build
// both radial kinds; a null from a bad number simply passes through.
template <class R>
std::unique_ptr<R> RebuildRadial(ImpDrawing& d, const StoredRadial* p) {
    if (!p) return nullptr;
    const StoredRadial s = *p;
    auto r = std::make_unique<R>();
    r->level = s.level;
    r->notes = d.NotesAt(s.notes, s.noteCount);
    r->leader1 = d.Get<LeaderRec>(s.leader1);
    r->leader2 = d.Get<LeaderRec>(s.leader2);
    r->centre = s.centre;
    r->noteCount = s.noteCount;
    return r;
}

}  // namespace

template <>
std::unique_ptr<DiameterDimRec> ImpDrawing::Get<DiameterDimRec>(int n) {
    return RebuildRadial<DiameterDimRec>(*this, StoredAt(diameters_, n));
}

template <>
std::unique_ptr<RadiusDimRec> ImpDrawing::Get<RadiusDimRec>(int n) {
    return RebuildRadial<RadiusDimRec>(*this, StoredAt(radii_, n));
}

template <>
std::unique_ptr<LinearDimRec> ImpDrawing::Get<LinearDimRec>(int n) {
    const StoredLinear* p = StoredAt(linears_, n);
    if (!p) return nullptr;
    const StoredLinear s = *p;
    auto r = std::make_unique<LinearDimRec>();
    // The two witness lines and two leaders are looked up singly; a stored 0 leaves the matching
    // pointer null, so users of the rebuilt record have to test it.
    r->level = s.level;
    r->notes = NotesAt(s.notes, s.noteCount);
    r->witness1 = Get<WitnessLineRec>(s.witness1);
    r->witness2 = Get<WitnessLineRec>(s.witness2);
    r->leader1 = Get<LeaderRec>(s.leader1);
    r->leader2 = Get<LeaderRec>(s.leader2);
    r->noteCount = s.noteCount;
    return r;
}

template <>
std::unique_ptr<OrdinateDimRec> ImpDrawing::Get<OrdinateDimRec>(int n) {
    const StoredOrdinate* p = StoredAt(ordinates_, n);
    if (!p) return nullptr;
    const StoredOrdinate s = *p;
    auto r = std::make_unique<OrdinateDimRec>();
    r->level = s.level;
    r->notes = NotesAt(s.notes, s.noteCount);
    r->witness = Get<WitnessLineRec>(s.witness);
    r->leader = Get<LeaderRec>(s.leader);
    r->noteCount = s.noteCount;
    return r;
}

template <>
std::unique_ptr<PointDimRec> ImpDrawing::Get<PointDimRec>(int n) {
    const StoredPointDim* p = StoredAt(pointDims_, n);
    if (!p) return nullptr;
    const StoredPointDim s = *p;
    auto r = std::make_unique<PointDimRec>();
    r->level = s.level;
    r->noteCount = s.noteCount;
    // The order of these assignments is free, unlike in the constructor, because the count comes
    // from the stored record and not from the list.
    r->notes = NotesAt(s.notes, s.noteCount);
    r->leader = Get<LeaderRec>(s.leader);
    return r;
}

template <>
std::unique_ptr<FlagNoteRec> ImpDrawing::Get<FlagNoteRec>(int n) {
    const StoredFlagNote* p = StoredAt(flagNotes_, n);
    if (!p) return nullptr;
    const StoredFlagNote s = *p;
    auto r = std::make_unique<FlagNoteRec>();
    r->level = s.level;
    r->position = s.position;
    r->angle = s.angle;
    r->notes = NotesAt(s.notes, s.noteCount);
    // The list object exists even when the flag note had no leaders, because AddLeaders stores a
    // number of 1 or more in that case too.
    r->leaders = LeadersAt(s.leaders, s.leaderCount);
    r->noteCount = s.noteCount;
    r->leaderCount = s.leaderCount;
    return r;
}

template <>
std::unique_ptr<GeneralLabelRec> ImpDrawing::Get<GeneralLabelRec>(int n) {
    const StoredLabel* p = StoredAt(labels_, n);
    if (!p) return nullptr;
    const StoredLabel s = *p;
    auto r = std::make_unique<GeneralLabelRec>();
    r->level = s.level;
    r->notes = NotesAt(s.notes, s.noteCount);
    r->leaders = LeadersAt(s.leaders, s.leaderCount);
    r->noteCount = s.noteCount;
    r->leaderCount = s.leaderCount;
    return r;
}

// ---- copying

namespace {

// The Transform overloads change a rebuilt object, never a stored record. Parts the record owns
// are handled here with it, because CopyList visits only the top-level record.
void Transform(AngularDimRec& r, const Transform3d& m, float s) {
    TransformNotes(r.notes, m, s);
    TransformWitness(r.witness1.get(), m, s);
    TransformWitness(r.witness2.get(), m, s);
    TransformLeader(r.leader1.get(), m, s);
    TransformLeader(r.leader2.get(), m, s);
    PlaceInPlace(r.vertex, m, s);
    // A radius is a length, so the matrix does not touch it: 5 with s = 2 becomes 10.
    r.radius *= s;
}
void Transform(CenterlineRec& r, const Transform3d& m, float s) { PlaceAll(r.points, m, s); }
// Takes the base record by reference, so diameter and radius dimensions both end up here; the null
// second leader of a radius dimension is passed over.
void Transform(RadialDimRec& r, const Transform3d& m, float s) {
    TransformNotes(r.notes, m, s);
    TransformLeader(r.leader1.get(), m, s);
    TransformLeader(r.leader2.get(), m, s);
    PlaceInPlace(r.centre, m, s);
}
// A linear dimension has no point or length of its own; all its geometry lies in its notes,
// witness lines and leaders.
void Transform(LinearDimRec& r, const Transform3d& m, float s) {
    TransformNotes(r.notes, m, s);
    TransformWitness(r.witness1.get(), m, s);
    TransformWitness(r.witness2.get(), m, s);
    TransformLeader(r.leader1.get(), m, s);
    TransformLeader(r.leader2.get(), m, s);
}
void Transform(OrdinateDimRec& r, const Transform3d& m, float s) {
    TransformNotes(r.notes, m, s);
    TransformWitness(r.witness.get(), m, s);
    TransformLeader(r.leader.get(), m, s);
}
void Transform(PointDimRec& r, const Transform3d& m, float s) {
    TransformNotes(r.notes, m, s);
    TransformLeader(r.leader.get(), m, s);
}
void Transform(GeneralLabelRec& r, const Transform3d& m, float s) {
    TransformNotes(r.notes, m, s);
    TransformLeaders(r.leaders, m, s);
}
void Transform(FlagNoteRec& r, const Transform3d& m, float s) {
    TransformNotes(r.notes, m, s);
    TransformLeaders(r.leaders, m, s);
    // Only the position is placed; the flag note's angle is left as it is.
    PlaceInPlace(r.position, m, s);
}
// These three give single parts the same name as the dimensions, so CopyList can call Transform
// for any of its kinds.
void Transform(NoteRec& r, const Transform3d& m, float s) { TransformNote(r, m, s); }
void Transform(WitnessLineRec& r, const Transform3d& m, float s) { TransformWitness(&r, m, s); }
void Transform(LeaderRec& r, const Transform3d& m, float s) { TransformLeader(&r, m, s); }

// Tells whether a record is copied in its own right. The default is yes; the plain overloads below
// win over the template for notes, witness lines and leaders.
template <class R>
bool Travels(const R&) {
    return true;
}
// The note list also holds the notes owned by dimensions and labels. Those travel with their
// owner, so copying them here as well would give the target a second one; only standalone notes
// pass.
bool Travels(const NoteRec& r) { return r.standalone != 0; }
bool Travels(const WitnessLineRec& r) { return r.standalone != 0; }
bool Travels(const LeaderRec& r) { return r.standalone != 0; }

}  // namespace

template <class R>
static void CopyList(ImpDrawing& from, ImpDrawing& to, const Transform3d& m, float s) {
    // Bounded by the count at the start, so a copy into the store itself
    // ends too.
    const int count = from.Count<R>();
    // Numbers start at 1. With 3 records and the store as its own target, the copies become 4 to 6
    // and are not visited.
    for (int i = 1; i <= count; ++i) {
        std::unique_ptr<R> r = from.Get<R>(i);
        if (!r) break;
        if (!Travels(*r)) continue;
        // r is an independent object, so transforming it leaves the source record unchanged.
        Transform(*r, m, s);
        // Add gives the copy and its parts new numbers in the target; the old ones would mean
        // nothing there.
        to.Add(r.get());
    }
}

// Copies all twelve kinds of record. A null m means no movement, but s is still applied.
void ImpDrawing::CopyTo(ImpDrawing& target, const Transform3d* m, float s) {
    const Transform3d identity;
    const Transform3d& t = m ? *m : identity;
    CopyList<AngularDimRec>(*this, target, t, s);
    CopyList<CenterlineRec>(*this, target, t, s);
    CopyList<DiameterDimRec>(*this, target, t, s);
    CopyList<LinearDimRec>(*this, target, t, s);
    CopyList<OrdinateDimRec>(*this, target, t, s);
    CopyList<PointDimRec>(*this, target, t, s);
    CopyList<RadiusDimRec>(*this, target, t, s);
    CopyList<GeneralLabelRec>(*this, target, t, s);
    CopyList<FlagNoteRec>(*this, target, t, s);
    // Loose parts come after the records that own parts. In a copy into the same store the lists
    // by now also hold the parts copied above; these keep their standalone value, so owned ones
    // with 0 are not copied again.
    CopyList<NoteRec>(*this, target, t, s);
    CopyList<WitnessLineRec>(*this, target, t, s);
    CopyList<LeaderRec>(*this, target, t, s);
}

}  // namespace cadreader
