/*
 * Finds the wireframe elements around the current pair of edge ends, one on each face of the
 * sheet, and sorts them into classes for the check tables to judge. A search runs from
 * SearchVertex or SearchVertexSlab into the database, which calls back TestBox to drop regions and
 * VisitBinRecord to test the elements of a bin. Those callbacks read the mode, frame, point and
 * radius left in the members, so these must be set first and stay unchanged until the search
 * returns. Class members and pushed rows share one row store, whose row 1 holds the class counts.
 */
#include "apps/sheetsolver/checking/PartChecker.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "apps/sheetsolver/checking/CheckCursor.h"
#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/detail/WalkSnapshot.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/BinRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"

namespace {
// Ten values of four bytes make the 40 bytes of a row. Change both constants together; the
// static_assert in ReadRow stops the build if only one is changed.
constexpr std::uint32_t kRowBytes = 40;
constexpr int kRowValues = 10;
}  // namespace

PartChecker::PartChecker(PartModel* model, ModelVisitor* issueSink, const std::string& folder)
    : model_(model), db_(model ? model->ModelDb() : nullptr), sink_(issueSink) {
    classStore_ = std::make_unique<BaseStor>(kRowBytes);
    // Creates row 1 with zero counts. It has to follow the creation of the store and come before
    // anything files a member, since row 1 is where SetMember looks up the next free index.
    ClearRow(nullptr);
    plane_ = std::make_unique<PlaneVisitor>(db_);
    bendSearch_ = std::make_unique<BendSearchVisitor>(db_);
    if (model_) unfold_ = std::make_unique<DudevuProcessor>(model_);
    tables_ = std::make_unique<CheckTableEngine>(this, folder);
    snapshot_ = std::make_unique<partcheck::WalkSnapshot>();
    if (model_) model_->SetChecker(nullptr);
}

PartChecker::~PartChecker() {
    // The model is not deleted here, but it is called, so it must outlive the checker.
    if (model_) model_->SetChecker(nullptr);
}

void PartChecker::SetBendDefaults(double neutralAxisFactor, int considerBendTables) {
    neutralAxis_ = neutralAxisFactor;
    considerBendTables_ = considerBendTables;
}

double PartChecker::Thickness() const { return model_ ? model_->Thickness() : 0.0; }

void PartChecker::NewSearchStamp() {
    if (db_) searchStamp_ = db_->NextSearchStamp();
}

// ------------------------------------------------------------------ search

int PartChecker::RunSearch(const Box3d& box, std::int32_t stamp) {
    // One call per bin: the bin's chain is walked and reordered here.
    BinQuery::SetMode(0);
    // The visited list serves one search only. Ids put there beforehand are passed over once, and
    // whatever this search did not meet is dropped afterwards, so that it cannot hide an element
    // from a later search.
    const int result = db_->SearchBox(box, stamp, this);
    visitedCount_ = 0;
    return result;
}

// Searches a ball around the midpoint of the two edge ends. The radius adds the angle tolerance
// over the whole model diagonal, the coordinate tolerance and half the thickness. With an angle
// tolerance of 0.001, a half diagonal of 1000, a coordinate tolerance of 0.01 and a thickness of
// 2, it is 2 + 0.01 + 1 = 3.01. Step code 9 tests against the flange plane, any other code against
// the bend cylinder.
int PartChecker::SearchVertex(int stepCode) {
    if (!db_) return 0;
    ++vertexSearches_;
    const ToleranceSet& t = CurrentToleranceSet();
    const Point3d& p1 = edgeEnds_[0];
    const Point3d& p2 = edgeEnds_[1];
    searchPoint_ = Point3d((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2, (p1.z() + p2.z()) / 2);
    const double thickness = Thickness();
    searchRadius_ = t.Angle() * (2.0 * db_->Extent().HalfDiagonal()) + t.Coord() + thickness * 0.5;
    const Point3d half(searchRadius_, searchRadius_, searchRadius_);
    Box3d box;
    box.Set(searchPoint_ - half, searchPoint_ + half);
    int result;
    if (stepCode == 9) {
        searchMode_ = kVertexFlange;
        Space* s = plane_->Space();
        searchFrame_ = s;
        if (!s) return 0;
        // The search plane is the middle of the sheet.
        const Point3d mid(0, 0, thickness * 0.5);
        // Moving the frame up by half the thickness puts the two faces at equal distances on
        // either side of local zero: with thickness 2 they lie at -1 and +1, both inside the
        // radius. searchFrame_ points to this same space, so the callbacks see the shift, and Pop
        // must follow on every path after this line.
        s->Push(&mid, nullptr, nullptr);
        result = RunSearch(box, -searchStamp_);
        s->Pop();
    } else {
        searchMode_ = kVertexBend;
        searchFrame_ = bendSearch_->Frame();
        // Only a radius that is not yet positive is taken from the bend search; one that is
        // already set is kept and used by the cylinder tests.
        if (bendRadius_ <= 0.0) bendRadius_ = bendSearch_->Distance();
        if (!searchFrame_) return 0;
        result = RunSearch(box, -searchStamp_);
    }
    return result;
}

// Works like SearchVertex, but half the distance between the edge ends replaces half the
// thickness, so the ball reaches both ends even when they lie far apart: ends 6 apart add 3. The
// plane frame is used where it stands, without the shift to mid-sheet.
int PartChecker::SearchVertexSlab(int stepCode) {
    if (!db_) return 0;
    const ToleranceSet& t = CurrentToleranceSet();
    const Point3d& p1 = edgeEnds_[0];
    const Point3d& p2 = edgeEnds_[1];
    searchPoint_ = Point3d((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2, (p1.z() + p2.z()) / 2);
    searchRadius_ = t.Angle() * (2.0 * db_->Extent().HalfDiagonal()) + t.Coord() + Distance3d(p1, p2) * 0.5;
    const Point3d half(searchRadius_, searchRadius_, searchRadius_);
    Box3d box;
    box.Set(searchPoint_ - half, searchPoint_ + half);
    searchFrame_ = plane_->Space();
    if (!searchFrame_) return 0;
    // In this mode ElementPasses makes no face test, so elements that leave the plane are filed
    // too, provided they touch an edge end.
    if (stepCode == 11) {
        searchMode_ = kSlabBend;
        return RunSearch(box, 0);
    }
    searchMode_ = kSlabFlange;
    return RunSearch(box, -searchStamp_);
}

// A coarse filter that may keep a region without a fitting element but should not drop one that
// has it. The vertex modes treat the region as a ball of its half diagonal: with h = 5 and a
// radius of 3, a centre 7.9 away is kept and one 8 away is dropped.
int PartChecker::TestBox(const Box3d* region, std::uint16_t) {
    if (!region) return 0;
    const Point3d c = region->Center();
    const double h = region->HalfDiagonal();
    switch (searchMode_) {
    case kVertexFlange:
    case kVertexBend:
        return h + searchRadius_ > Distance3d(c, searchPoint_) ? 1 : 0;
    case kFaceFlange:
    case kSlabBend:
    case kSlabFlange: {
        if (!searchFrame_) return 0;
        int above = 0, below = 0;
        for (int k = 0; k < 8; ++k) {
            const double z = searchFrame_->ToLocal(region->Corner(k)).z();
            if (z > searchRadius_) ++above;
            else if (z < -searchRadius_) ++below;
        }
        // A region is dropped only when all eight corners lie beyond the same side of the slab.
        // With corners on both sides the slab passes through the region, even if no corner is
        // inside it.
        return (above == 8 || below == 8) ? 0 : 1;
    }
    case kFaceBend: {
        if (!searchFrame_) return 0;
        const double a = searchFrame_->AxisDistance(c, 0);
        // Keeps regions that can reach the shell around the bend cylinder. For a bend radius of
        // 10, h = 2 and a search radius of 1, the centre must be more than 7 and less than 13 from
        // the axis.
        return (bendRadius_ - h - searchRadius_ < a && a < bendRadius_ + h + searchRadius_) ? 1 : 0;
    }
    default:
        return 0;
    }
}

// The return value and passed answer different questions. False means the element could not be
// read, and VisitBinRecord then stops with 0; true with passed unset means it was read but does
// not belong to this search.
bool PartChecker::ElementPasses(std::int32_t id, bool* passed) {
    *passed = false;
    // The layer decides first, from the record alone: an element the search
    // leaves out by its layer (about half of those a search meets) is not
    // decoded.
    int layer = 0;
    if (!db_->ElementLayer(id, &layer)) {
        db_->ReadElementEntity3d(nullptr, 0, 0, nullptr);
        return false;
    }
    // Face searches take layer 0 alone. The others leave out layers 1 to 10, and from layer 12 up
    // only those elements that belong to the pending figure; layer 11 is never left out by this
    // test.
    const bool faceSearch = searchMode_ == kFaceFlange || searchMode_ == kFaceBend;
    bool skip;
    if (faceSearch)
        skip = layer != 0;
    else
        skip = (layer >= 1 && layer <= 10) ||
               (pendingFigure_ && layer >= 12 && db_->IsInFigure(1, id, pendingFigure_));
    if (skip) {
        db_->ReadElementEntity3d(nullptr, 0, 0, nullptr);
        return true;
    }
    Entity3d e;
    if (!db_->ReadElementEntity3d(&e, id, 0, nullptr)) return false;
    // Element test: every point on the search plane or the bend cylinder.
    if (searchMode_ != kSlabBend) {
        if (!searchFrame_) return true;
        const Point3d* s = e.StartPoint();
        const Point3d* en = e.EndPoint();
        if (!s || !en) return true;
        const bool cylinder = searchMode_ == kVertexBend || searchMode_ == kFaceBend;
        auto onFace = [&](const Point3d& p) {
            return cylinder ? std::fabs(searchFrame_->AxisDistance(p, 0) - bendRadius_) <= searchRadius_
                            : std::fabs(searchFrame_->ToLocal(p).z()) <= searchRadius_;
        };
        if (searchMode_ == kVertexFlange || searchMode_ == kVertexBend) {
            // A vertex member needs only an end on the face: the members that
            // leave the face there (the arcs of a bend, the flange beyond a
            // bend) are what the situation analysis sorts into classes 3, 4.
            if (!onFace(*s) && !onFace(*en)) return true;
        } else {
            // The middle is made only for an element whose ends are on it.
            if (!onFace(*s) || !onFace(*en) || !onFace(e.PointAt(0.5))) return true;
        }
    }
    *passed = true;
    if (faceSearch) return true;
    // Classification against the vertex pair.
    const ToleranceSet& t = CurrentToleranceSet();
    // The sign tells which end touches: positive when the element starts at the edge end, negative
    // when it finishes there. Element 57 finishing at edgeEnds_[0] is filed in class 0 as -57.
    // Class 2 takes elements that join both edge ends and must be tested first, or they would land
    // in class 0 or 1. An element that touches neither end still passes but gets no class.
    const Point3d* s = e.StartPoint();
    const Point3d* en = e.EndPoint();
    const bool s1 = s && t.Near3d(s, &edgeEnds_[0]), s2 = s && t.Near3d(s, &edgeEnds_[1]);
    const bool e1 = en && t.Near3d(en, &edgeEnds_[0]), e2 = en && t.Near3d(en, &edgeEnds_[1]);
    if (s1 && e2) SetMember(2, id, 0, 1);
    else if (s2 && e1) SetMember(2, -id, 0, 1);
    else if (s1) SetMember(0, id, 0, 1);
    else if (e1) SetMember(0, -id, 0, 1);
    else if (s2) SetMember(1, id, 0, 1);
    else if (e2) SetMember(1, -id, 0, 1);
    return true;
}

// Every id that Next delivers goes to exactly one of Walk1 and Walk2 before the next is asked for,
// and Finish runs after a failed read as well. Keep to this when adding another way out of the
// loop. Walk2 is for the elements that passed.
int PartChecker::VisitBinRecord(BinRecord*, const void*) {
    if (searchMode_ == kFaceFlange || searchMode_ == kFaceBend) return VisitFaceBin();
    CheckCursor cursor(db_, searchStamp_);
    int first = 1;
    int result = 1;
    for (std::int32_t id = cursor.Next(&first); id > 0; id = cursor.Next(&first)) {
        ++elementsVisited_;
        if (TakeVisited(id)) {
            cursor.Walk1(id);
            continue;
        }
        bool passed = false;
        if (!ElementPasses(id, &passed)) {
            cursor.Walk1(id);
            result = 0;
            break;
        }
        if (passed)
            cursor.Walk2(id);
        else
            cursor.Walk1(id);
    }
    cursor.Finish();
    return result;
}

// ------------------------------------------------------------- class store

std::int32_t PartChecker::MemberBase() const {
    // Members are stored above the higher of the two stack tops, so pushed rows are not
    // overwritten by them. With both stacks empty the base is 1, the count row, and member 1 lies
    // in row 2.
    const std::int32_t b = stackTop_[0] > stackTop_[1] ? stackTop_[0] : stackTop_[1];
    return b > 0 ? b : 1;
}

// A row is its ten values as little-endian words. On a little-endian
// machine those are the values' own bytes, copied whole: a word at a time,
// the compiler's vectorised byte shuffling cost a row read some 180
// instructions, and rows are read for every element a search files.
void PartChecker::ReadRow(std::uint32_t row, std::int32_t* values) {
    if constexpr (std::endian::native == std::endian::little) {
        static_assert(sizeof(std::int32_t) * kRowValues == kRowBytes);
        // A row that does not exist or cannot be read comes back as ten zeros, so callers see it
        // as empty and need no separate check.
        if (row < 1 || row > classStore_->Count() || classStore_->ReadAt(row, values, kRowBytes) != BaseStor::Ok)
            std::memset(values, 0, kRowBytes);
        return;
    }
    std::uint8_t b[kRowBytes] = {};
    if (row >= 1 && row <= classStore_->Count()) classStore_->ReadAt(row, b, kRowBytes);
    for (int i = 0; i < kRowValues; ++i)
        values[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[4 * i]) | (static_cast<std::uint32_t>(b[4 * i + 1]) << 8) |
                                              (static_cast<std::uint32_t>(b[4 * i + 2]) << 16) |
                                              (static_cast<std::uint32_t>(b[4 * i + 3]) << 24));
}

void PartChecker::WriteRow(std::uint32_t row, const std::int32_t* values) {
    // Rows can only be added at the end, so the gap up to the wanted row is filled with zero rows
    // first. If the store cannot add one, the write is given up without a report.
    while (classStore_->Count() < row) {
        const std::uint8_t zero[kRowBytes] = {};
        const std::uint32_t n = classStore_->AddRecord();
        if (n == 0) return;
        classStore_->WriteAt(n, zero, kRowBytes);
    }
    if constexpr (std::endian::native == std::endian::little) {
        classStore_->WriteAt(row, values, kRowBytes);
        return;
    }
    std::uint8_t b[kRowBytes];
    for (int i = 0; i < kRowValues; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(values[i]);
        b[4 * i] = static_cast<std::uint8_t>(v);
        b[4 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        b[4 * i + 2] = static_cast<std::uint8_t>(v >> 16);
        b[4 * i + 3] = static_cast<std::uint8_t>(v >> 24);
    }
    classStore_->WriteAt(row, b, kRowBytes);
}

// With append, index counts within class k and 0 means the next free place; without it, index is
// the row itself. With base 1 and two members in class 0, an append raises the count in row 1 to
// 3, writes row 4 and returns 3. The classes share rows, one column each, so a row is read before
// it is written to keep the other columns.
int PartChecker::SetMember(int k, std::int32_t value, int index, int append) {
    if (k < 0 || k >= kRowValues) return 0;
    std::int32_t v[kRowValues];
    if (append) {
        if (k >= kClasses) return 0;
        ReadRow(1, v);
        if (index <= 0 || index > v[k]) {
            ++v[k];
            if (index <= 0) index = v[k];
            WriteRow(1, v);
        }
        const std::uint32_t row = static_cast<std::uint32_t>(MemberBase() + index);
        ReadRow(row, v);
        v[k] = value;
        WriteRow(row, v);
        return index;
    }
    if (index < 1) return 0;
    ReadRow(static_cast<std::uint32_t>(index), v);
    v[k] = value;
    WriteRow(static_cast<std::uint32_t>(index), v);
    return index;
}

std::int32_t PartChecker::Member(int k, int n, int relative) {
    if (k < 0 || k >= kRowValues) return 0;
    // The sum is made in 64 bits so that a large n cannot overflow before the range check. Outside
    // the store the answer is 0, the same as for an empty place.
    const std::int64_t row = relative ? static_cast<std::int64_t>(MemberBase()) + n : n;
    if (row < 1 || row > classStore_->Count()) return 0;
    std::int32_t v[kRowValues];
    ReadRow(static_cast<std::uint32_t>(row), v);
    return v[k];
}

// The counts exist twice, in the tables and in row 1. After the tables change theirs, this brings
// row 1 into line, so that the next append finds the right place.
void PartChecker::StoreCounts() {
    std::int32_t v[kRowValues];
    ReadRow(1, v);
    for (int k = 0; k < kClasses; ++k) v[k] = tables_->Count(k);
    WriteRow(1, v);
}

// Removes an element from all classes, also where it was kept as the outermost figure that
// contains it. Plain ids match with either sign. Returns 1 if anything was removed.
int PartChecker::ForgetElement(EntityRef ref) {
    EntityRef target = ref;
    if (ref.Table() == 1 && db_) {
        const std::int32_t poly = tables_->OutermostFigure(ref.Id(), 21);
        if (poly) target = EntityRef(2, poly, 0);
    }
    int found = 0;
    for (int k = 0; k < kClasses; ++k) {
        int count = tables_->Count(k);
        for (int i = 1; i <= count;) {
            const std::int32_t raw = Member(k, i);
            const EntityRef m = EntityRef::FromRaw(static_cast<std::uint32_t>(raw));
            // Members the search filed are signed element ids (below 65536),
            // those the analysis kept are references.
            const bool plainId = raw > -65536 && raw < 65536;
            const bool same = plainId ? (ref.Table() == 1 && (raw == ref.Id() || raw == -ref.Id()))
                                      : (!m.IsNull() && m.Table() == target.Table() && m.Id() == target.Id());
            if (same) {
                // Later members move down one place and i stays put, so the one that moved in is
                // tested as well. Removing B from A, B, C leaves A, C, C with count 2; the old
                // last entry remains but is no longer counted.
                for (int j = i; j < count; ++j) SetMember(k, Member(k, j + 1), j, 1);
                --count;
                found = 1;
            } else {
                ++i;
            }
        }
        tables_->SetCount(k, count);
    }
    if (found) StoreCounts();
    return found;
}

// With an array, only that array is zeroed. With null, the count row in the store is cleared,
// which empties the classes while the member rows keep their old values.
void PartChecker::ClearRow(std::int32_t* values) {
    if (values) {
        for (int i = 0; i < kRowValues; ++i) values[i] = 0;
        return;
    }
    const std::int32_t zero[kRowValues] = {};
    WriteRow(1, zero);
}

// Despite the name, each of the two lists is last in, first out. values[0] is overwritten with the
// previous top as the link, so the caller has only values[1] to values[9] for its own data. The
// push raises the base and takes the row where member 1 lay, so members filed before it can no
// longer be reached by their old index.
int PartChecker::PushQueue(std::int32_t* values, int queue) {
    const std::int32_t row = MemberBase() + 1;
    values[0] = stackTop_[queue & 1];
    stackTop_[queue & 1] = row;
    WriteRow(static_cast<std::uint32_t>(row), values);
    return row;
}

// Gives back the newest row and makes its link the new top; 0 means the list is empty and values
// is untouched. The row itself is not erased and may be reused by a later push or member.
int PartChecker::PopQueue(std::int32_t* values, int queue) {
    const std::int32_t head = stackTop_[queue & 1];
    if (head <= 0) return 0;
    ReadRow(static_cast<std::uint32_t>(head), values);
    stackTop_[queue & 1] = values[0];
    return head;
}

// Returns 0 both for an id already listed and for a full list. In the second case the search will
// not pass over the element.
int PartChecker::AddVisited(std::int32_t id) {
    if (visitedCount_ >= kMaxVisited) return 0;
    for (int i = 0; i < visitedCount_; ++i)
        if (visited_[i] == id) return 0;
    visited_[visitedCount_++] = id;
    return 1;
}

int PartChecker::TakeVisited(std::int32_t id) {
    for (int i = 0; i < visitedCount_; ++i) {
        if (visited_[i] != id) continue;
        for (int j = i + 1; j < visitedCount_; ++j) visited_[j - 1] = visited_[j];
        --visitedCount_;
        return 1;
    }
    return 0;
}

int PartChecker::Simulate(int resolution) {
    // A trial shows what the resolution would do and leaves the run where
    // it stopped: the walk, the classes and the pending issue are put back.
    const CheckTableEngine::Registers registers = tables_->SaveRegisters();
    CheckIssue* issue = tables_->Issue();
    const int code = issue ? issue->Code() : 0;
    const std::int32_t issueFlange = issue ? issue->FlangeId() : 0;
    std::vector<EntityRef> listed;
    for (int i = 1; issue && i <= issue->ElementCount(); ++i) listed.push_back(*issue->Element(i));
    // Row r starts at (r - 1) * 10 in this copy, so row 3 starts at 20. The copy must be complete
    // before the trial starts, because the analysis writes to the same rows.
    std::vector<std::int32_t> rows(classStore_->Count() * kRowValues);
    for (std::uint32_t r = 1; r <= classStore_->Count(); ++r) ReadRow(r, &rows[(r - 1) * kRowValues]);
    const std::uint32_t rowCount = classStore_->Count();
    EntityRef members[kClassMembers];
    for (int i = 0; i < kClassMembers; ++i) members[i] = classMembers_[i];
    const Point3d ends[2] = {edgeEnds_[0], edgeEnds_[1]}, bases[2] = {basePoints_[0], basePoints_[1]};
    const int visited = visitedCount_, stage = stage_, side = sideState_, base = baseCode_;
    std::int32_t visitedIds[kMaxVisited];
    for (int i = 0; i < kMaxVisited; ++i) visitedIds[i] = visited_[i];

    tables_->SetResolutionMode(resolution);
    tables_->SetTrial(1);
    const int result = code == 2016 ? tables_->CheckLeftovers() : tables_->AnalyseStep(tables_->StepCode());

    tables_->RestoreRegisters(registers);
    if (issue) {
        issue->SetCode(code);
        issue->SetFlangeId(issueFlange);
        // The list is emptied before the saved elements go back, or they would be added to those
        // the trial listed.
        issue->ClearElements();
        for (const EntityRef& r : listed) issue->AddElement(r);
    }
    for (std::uint32_t r = 1; r <= rowCount; ++r) WriteRow(r, &rows[(r - 1) * kRowValues]);
    for (int i = 0; i < kClassMembers; ++i) classMembers_[i] = members[i];
    edgeEnds_[0] = ends[0], edgeEnds_[1] = ends[1], basePoints_[0] = bases[0], basePoints_[1] = bases[1];
    visitedCount_ = visited, stage_ = stage, sideState_ = side, baseCode_ = base;
    for (int i = 0; i < kMaxVisited; ++i) visited_[i] = visitedIds[i];
    return result;
}

// Finds where a member begins and ends in its running direction; a set flag swaps the two. With
// point given, only that point is returned (the end for which = 1, otherwise the start) and no
// state changes. Without it, which = 0 stores the base point, 1 the edge end with its element, and
// 2 both.
int PartChecker::ReadMemberEnds(int side, EntityRef member, int which, Point3d* point) {
    if (!db_ || member.Index() == 0) return 0;
    Point3d start, end;
    std::int32_t endElement = 0;
    if (member.Table() == 1) {
        Entity3d e;
        if (!db_->ReadElementEntity3d(&e, member.Id(), 0, nullptr) || !e.StartPoint()) return 0;
        start = member.Flag() ? *e.EndPoint() : *e.StartPoint();
        end = member.Flag() ? *e.StartPoint() : *e.EndPoint();
        endElement = member.Id();
    } else if (member.Table() == 2 || member.Table() == 3) {
        ModelCursor c(1);
        int d = 2;
        Entity3d first, last;
        const std::int32_t f = db_->ContourFirst(member.Id(), &d, &c);
        if (f <= 0 || !db_->GetEntity3d(&first, d, &c)) return 0;
        // ContourFirst has changed d, so it is set again before the contour is asked for its last
        // element. The first element is already decoded by then, because the cursor is used again
        // too.
        d = 2;
        const std::int32_t l = db_->ContourLast(member.Id(), &d, &c);
        if (l <= 0 || !db_->GetEntity3d(&last, d, &c)) return 0;
        // A flagged figure is run from its last element back to its first.
        start = member.Flag() ? *last.EndPoint() : *first.StartPoint();
        end = member.Flag() ? *first.StartPoint() : *last.EndPoint();
        endElement = member.Flag() ? f : l;
    } else {
        return 0;
    }
    if (point) {
        *point = which == 1 ? end : start;
        return 1;
    }
    if (which == 0 || which == 2) basePoints_[side & 1] = start;
    if (which == 1 || which == 2) {
        edgeEnds_[side & 1] = end;
        lastEnd_[side & 1] = endElement;
    }
    return 1;
}

void PartChecker::MarkContourEnds(std::int32_t figure, int which) {
    if (!db_ || figure <= 0) return;
    for (int end = 0; end <= 1; ++end) {
        if (!(which == 2 || which == end)) continue;
        ModelCursor c(1);
        int d = 2;
        std::int32_t el = end == 0 ? db_->ContourFirst(figure, &d, &c) : db_->ContourLast(figure, &d, &c);
        for (std::uint32_t guard = 0; el > 0 && guard <= db_->Count(1); ++guard) {
            AddVisited(el);
            Entity3d e;
            if (!db_->GetEntity3d(&e, d, &c) || e.Type() != Entity3d::POINT) break;
            el = end == 0 ? db_->ContourNext(figure, el, &d, &c) : db_->ContourPrevious(figure, el, &d, &c);
        }
    }
}

// Side 0 is the outer face and side 1 the inner one. The members the walk starts from are marked
// as visited, so the first search does not file them as their own continuation. Call it right
// before that search, since RunSearch clears the list.
int PartChecker::StartWalk(EntityRef outer, EntityRef inner) {
    const EntityRef members[2] = {outer, inner};
    for (int side = 0; side <= 1; ++side) {
        const EntityRef m = members[side];
        ReadMemberEnds(side, m, 2, nullptr);
        if (m.Table() == 1)
            AddVisited(m.Id());
        else if (m.Table() == 2 || m.Table() == 3)
            MarkContourEnds(m.Id(), 1);
    }
    NewSearchStamp();
    return 1;
}
