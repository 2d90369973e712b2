/*
 * Builds annotation records from the raw values of a reader. Points go through PlacePoint as they
 * arrive, except in a note with a matrix, which keeps its own coordinates and carries the matrix
 * along. The dimension, flag note and label constructors take over finished parts, so notes,
 * leaders and witness lines are made first and then moved in. Counts are kept beside the
 * containers and have to change together with them, because the store saves these counts and not
 * the container sizes.
 */
#include "exchange/cadreader/annotation/AnnotationRecords.h"

namespace cadreader {

// The scale comes after the matrix, so it stretches the translation too: x = 1 moved by 10 with s
// = 2 gives 22, not 12.
AnnPoint PlacePoint(float x, float y, float z, float s, const Transform3d* m) {
    Point3d p(x, y, z);
    if (m != nullptr) p = m->TransformPoint(p);
    return {p.x * s, p.y * s, p.z * s};
}

namespace {

int CountOf(const NoteList* notes) { return notes ? static_cast<int>(notes->size()) : 0; }

}  // namespace

// pointCount has to step with the vector, since it later decides how many points are read back
// from the store.
int WitnessLineRec::AddPoint(float x, float y, float z, float s, const Transform3d* m) {
    points.push_back(PlacePoint(x, y, z, s, m));
    ++pointCount;
    return 1;
}

// The head is a position and takes matrix and scale; height and width are lengths and take the
// scale alone.
LeaderRec::LeaderRec(const Point3d& head_, int32_t form_, float height_, float width_, float s, const Transform3d* m,
                     int32_t level_)
    : form(form_), height(height_ * s), width(width_ * s), head(PlacePoint(head_.x, head_.y, head_.z, s, m)),
      level(level_) {}

int LeaderRec::AddPoint(float x, float y, float z, float s, const Transform3d* m) {
    points.push_back(PlacePoint(x, y, z, s, m));
    ++pointCount;
    return 1;
}

NoteRec::NoteRec(const Point3d& start_, float width_, float height_, float angle_, int32_t mirror_,
                 int32_t orientation_, int32_t font_, float s, const Transform3d* m, int32_t level_)
    : level(level_), angle(angle_), mirror(mirror_), orientation(orientation_), font(font_) {
    // A null matrix and one of type kVoidAll are treated alike: the note gets no placement and its
    // values are scaled directly.
    if (m != nullptr && m->Type() != floatgeom::kVoidAll) {
        // The note keeps its own coordinates; the placement carries the
        // matrix (its own link only) with the scale in the rotation.
        const floatgeom::MatrixT& a = m->Matrix();
        placement.Set(a.R11 * s, a.R12 * s, a.R13 * s, a.R21 * s, a.R22 * s, a.R23 * s, a.R31 * s, a.R32 * s,
                      a.R33 * s, a.T1, a.T2, a.T3, m->Form());
        start = {start_.x, start_.y, start_.z};
        // Left unscaled because the placement already holds s; scaling here as well would count it
        // twice. With s = 2 a width of 3 stays 3 here but becomes 6 in the other branch.
        width = width_;
        height = height_;
    } else {
        start = {start_.x * s, start_.y * s, start_.z * s};
        width = width_ * s;
        height = height_ * s;
    }
}

// Text is added to what the note already holds, so a second call extends it, and charCount grows
// with it.
void NoteRec::SetText(const char* text) {
    if (text == nullptr) return;
    for (const char* c = text; *c; ++c) {
        chars.push_back(*c);
        ++charCount;
    }
}

// The note count is taken from the member, not the parameter, which is empty once moved from. This
// relies on notes being declared before noteCount in the struct.
RadialDimRec::RadialDimRec(const Point3d& c, std::unique_ptr<NoteList> notes_, std::unique_ptr<LeaderRec> leader1_,
                           std::unique_ptr<LeaderRec> leader2_, float s, const Transform3d* m, int32_t level_)
    : level(level_), notes(std::move(notes_)), leader1(std::move(leader1_)), leader2(std::move(leader2_)),
      centre(PlacePoint(c.x, c.y, c.z, s, m)), noteCount(CountOf(notes.get())) {}

AngularDimRec::AngularDimRec(const Point3d& v, std::unique_ptr<NoteList> notes_,
                             std::unique_ptr<WitnessLineRec> witness1_, std::unique_ptr<WitnessLineRec> witness2_,
                             float radius_, std::unique_ptr<LeaderRec> leader1_, std::unique_ptr<LeaderRec> leader2_,
                             float s, const Transform3d* m, int32_t level_)
    : level(level_), notes(std::move(notes_)), witness1(std::move(witness1_)), witness2(std::move(witness2_)),
      vertex(PlacePoint(v.x, v.y, v.z, s, m)), radius(radius_ * s), leader1(std::move(leader1_)),
      leader2(std::move(leader2_)), noteCount(CountOf(notes.get())) {
    if (m != nullptr) {
        // The normal is the z axis turned by the matrix and is not multiplied by s; without a
        // matrix it keeps its default (0, 0, 1).
        const Vector3d n = m->TransformVector(Vector3d(0, 0, 1));
        normal = {n.x, n.y, n.z};
    }
}

// No matrix or scale is taken here: the parts must arrive already placed, as this record has no
// point of its own.
LinearDimRec::LinearDimRec(std::unique_ptr<NoteList> notes_, std::unique_ptr<WitnessLineRec> witness1_,
                           std::unique_ptr<WitnessLineRec> witness2_, std::unique_ptr<LeaderRec> leader1_,
                           std::unique_ptr<LeaderRec> leader2_, int32_t level_)
    : level(level_), notes(std::move(notes_)), witness1(std::move(witness1_)), witness2(std::move(witness2_)),
      leader1(std::move(leader1_)), leader2(std::move(leader2_)), noteCount(CountOf(notes.get())) {}

OrdinateDimRec::OrdinateDimRec(std::unique_ptr<NoteList> notes_, std::unique_ptr<WitnessLineRec> witness_,
                               std::unique_ptr<LeaderRec> leader_, int32_t level_)
    : level(level_), notes(std::move(notes_)), witness(std::move(witness_)), leader(std::move(leader_)),
      noteCount(CountOf(notes.get())) {}

// Here noteCount is declared before notes and so is initialised first; it has to read the
// parameter while that still owns the list.
PointDimRec::PointDimRec(std::unique_ptr<NoteList> notes_, std::unique_ptr<LeaderRec> leader_, int32_t level_)
    : level(level_), noteCount(CountOf(notes_.get())), notes(std::move(notes_)), leader(std::move(leader_)) {}

FlagNoteRec::FlagNoteRec(const Point3d& p, std::unique_ptr<NoteList> notes_, float angle_, float s,
                         const Transform3d* m, int32_t level_)
    : level(level_), position(PlacePoint(p.x, p.y, p.z, s, m)), angle(angle_), notes(std::move(notes_)),
      leaders(std::make_unique<LeaderList>()), noteCount(CountOf(notes.get())) {}

// The leader's contents are moved into the list and its emptied shell is freed on return. A
// default-built record has no list yet, so one is made on demand.
int FlagNoteRec::AddLeader(std::unique_ptr<LeaderRec> leader) {
    if (!leader) return 0;
    if (!leaders) leaders = std::make_unique<LeaderList>();
    leaders->push_back(std::move(*leader));
    ++leaderCount;
    return 1;
}

GeneralLabelRec::GeneralLabelRec(std::unique_ptr<NoteList> notes_, int32_t level_)
    : level(level_), notes(std::move(notes_)), leaders(std::make_unique<LeaderList>()),
      noteCount(CountOf(notes.get())) {}

int GeneralLabelRec::AddLeader(std::unique_ptr<LeaderRec> leader) {
    if (!leader) return 0;
    if (!leaders) leaders = std::make_unique<LeaderList>();
    leaders->push_back(std::move(*leader));
    ++leaderCount;
    return 1;
}

// Points are counted here, not segments: a centerline of 3 segments ends with a pointCount of 6.
int CenterlineRec::AddPoint(float x, float y, float z, float s, const Transform3d* m) {
    points.push_back(PlacePoint(x, y, z, s, m));
    ++pointCount;
    return 1;
}

}  // namespace cadreader
