// PartChecker: the engine of the automatic unfold. It recognises the
// flanges and bends of an imported wireframe one vertex at a time, starting
// from the two lines the user picked on the base flange, and stops at every
// problem it cannot settle alone as an issue for the user.
//
// This file holds the checker's state and its neighbourhood search: the
// vertex search through the model's spatial bins, the classification of the
// elements found against the vertex pair (the outer and the inner point of
// the sheet at the edge being examined), and the class store, a record
// store of ten-value rows that holds the member counts, two linked work
// queues and the member rows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/model/BaseStor.h"
#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/EntityRef.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Box3d.h"
#include "lib/geometry/Point3d.h"

class BendSearchVisitor;
class CheckTableEngine;
class DudevuProcessor;
class Entity3d;
class ModelDb;
class PartModel;
class PlaneVisitor;
class Space;
namespace partcheck {
struct WalkSnapshot;
}

class PartChecker : public BinQuery, public ModelVisitor {
public:
    // Search kinds of the bin searches.
    enum : int {
        kVertexFlange = 1, kVertexBend = 2, kFaceFlange = 3, kFaceBend = 4, kSlabBend = 5, kSlabFlange = 6
    };
    static constexpr int kClasses = 5;
    static constexpr int kMaxVisited = 10;
    static constexpr int kClassMembers = 9;

    // folder: the check folder with the three tables (empty: no tables and
    // no issue record).
    PartChecker(PartModel* model, ModelVisitor* issueSink, const std::string& folder);
    ~PartChecker() override;
    PartChecker(const PartChecker&) = delete;
    PartChecker& operator=(const PartChecker&) = delete;

    void SetBendDefaults(double neutralAxisFactor, int considerBendTables);
    // Cut-out mode before a run: 0 off, 2 processed with the thickness, 6
    // processed without it; moves the cut-out state.
    void OnEvent(int cutOutMode);
    int CutOutsWithoutThickness() const { return cutOutsThin_; }

    // The checker block at the end of a model image (file positioned at
    // the block). Save maps ids through the database's image id map and
    // fails without one; Load checks the whole block before it changes
    // anything and refuses a block that is short, out of range or names
    // records the model does not hold. 1 done, 0 failed.
    int SaveState(std::FILE* file, int version);
    int LoadState(std::FILE* file, int version);
    int RestartFlag() const { return restartFlag_; }
    // What the checker block cannot hold: the walk as it stood before the
    // vertex a run stopped at (the vertex's members, points, bend and plane
    // candidates and the table registers). Written after the whole image,
    // where readers that do not know it stop; a part saved without it
    // resumes as the block alone allows. Save maps ids as SaveState does;
    // Load reads nothing at the end of the file, and passes over a tail that
    // is short, damaged or names records the model does not hold (the block
    // alone then serves). 1 done, 0 the file could not be read.
    int SaveWalkState(std::FILE* file);
    int LoadWalkState(std::FILE* file);
    // --- seeding the vertex walk ----------------------------------------------
    // Reads a member (element, or polyline figure read at its first and
    // last element; the flag selects the sense): which 0 the start, 1 the
    // end, 2 both. With a point out the point goes there; without, the
    // start becomes the side's base point, the end its edge end and the
    // member's end element its last end element. 1 when it could be read.
    int ReadMemberEnds(int side, EntityRef member, int which, Point3d* point);
    // Adds a contour's end elements (up to and including the first that is
    // not a point) to the visited list: which 0 first end, 1 last, 2 both.
    void MarkContourEnds(std::int32_t figure, int which);
    // Both members are read as the first vertex pair, their end elements
    // marked visited, and a new search stamp taken.
    int StartWalk(EntityRef outer, EntityRef inner);

    // --- driving the unfold ----------------------------------------------------
    // The two picked lines of the base flange (outer side first): 1 when
    // they are parallel, of one length and a thickness apart; the base
    // FLANGE record is made and the first vertex recorded.
    int SetBaseFlange(std::int32_t outerLine, std::int32_t innerLine);
    // A run: action 1 (start or Continue), 2048 (resume a loaded image) or
    // the resolution bit chosen. 0 stopped on an issue, -1 finished, -2
    // finished with every element associated.
    int Dudevu(int action);
    // Null visitor: every flange undone, the wireframe as imported; with a
    // visitor: the geometry of no flange is reported to it. 1.
    int Check(ModelVisitor* visitor);

    // --- the stage loop ----------------------------------------------------------
    int RunStages();
    int FlangeStages(int bend);
    void ResetRun();
    int AdvanceSubStage(int code);
    int FinishFace();
    int NextFace(int code);
    int StartCutOutPass(int code);
    int FinalPass();

    // --- the vertex walk -----------------------------------------------------------
    int BuildVertex(int code);
    int AttachSide(int code, int side, std::int32_t parent, EntityRef member);
    int AttachBendSide(int code, int side, std::int32_t parent, EntityRef member, EntityRef split);
    std::int32_t ReachFigure(int code, EntityRef outer, EntityRef inner, EntityRef thickness);
    std::int32_t ReachBendFigure(int code, EntityRef outer, EntityRef inner, int closing);

    // --- joins and merges of a part closed on itself ----------------------------
    int CompareFlanges(std::int32_t a, std::int32_t b, std::int32_t figure, int* kind, int* index);
    int MergeFlanges(std::int32_t flange, std::int32_t* kept, int kind, int index);
    int QueueMergedFaces(std::int32_t a, std::int32_t b, std::int32_t figure);
    int JoinFigures(std::int32_t kept, std::int32_t other, EntityRef member, int confirm);
    int AppendContour(std::int32_t target, std::int32_t source, int sameDirection);
    int WalkFigureWith(int mode, std::int32_t first, std::int32_t last);

    // --- visitor steps (walks of the cut-out pass, the undo and the report) -----
    int RecordChanged(::ModelDb* db, int kind, int table, std::int32_t id, int detail) override;
    int VisitElement(::ModelDb* db, std::int32_t id, ElementRecord* record, void* entity, int role) override;
    int BeginFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int EndFigure(::ModelDb* db, std::int32_t id, FigureRecord* record, int role) override;
    int BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;
    int EndFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) override;

    // --- figure bookkeeping --------------------------------------------------------
    // A new figure of a type as the last item of a figure (table 2) or a
    // FLANGE record (table 4); 0 when it cannot be made.
    std::int32_t NewFigureIn(int table, std::int32_t parent, int type);
    // Moves an element or figure to the end of a figure or FLANGE record.
    int MoveItem(int kind, std::int32_t id, int reverse, int table, std::int32_t parent);
    std::int32_t LastFigureOf(std::int32_t flange);
    int FigureType(std::int32_t figure);
    std::int32_t ParentFlange(std::int32_t flange);
    // The SUBFLN / SUBBND figure holding an element or figure, 0 none.
    std::int32_t FaceFigureOf(EntityRef ref, int type);
    void SetSearchMode(int m) { searchMode_ = m; }

    // Previews a resolution of the pending issue: the situation step of
    // the engine's step code runs again in trial form (the leftover check
    // for issue 2016).
    int Simulate(int resolution);

    // --- the neighbourhood search ------------------------------------------
    // Step code 9 searches a flange vertex, 11 a bend vertex; the result of
    // the bin search (0 when it stopped on an unreadable element).
    int SearchVertex(int stepCode);
    // The slab searches of a re-analysis: kind 5 for code 11, 6 otherwise.
    int SearchVertexSlab(int stepCode);
    // The face search after an outline closed: step code 9 the flange, 11
    // the bend. 0 when it stopped on a cut-out's first wall line (class
    // member 3, its face point in FaceStart) or on an unreadable element.
    int SearchFace(int stepCode);
    // One element near the face: 0 a cut-out starts here, 1 looked at and
    // not taken, 2 not taken or taken as a thickness line of the outline.
    int TestFaceMember(int code, const Entity3d& entity, std::int32_t id);
    // The point moved away from the frame's z axis by distance.
    static Point3d OffsetRadially(const Point3d& point, double distance, const Space& frame);
    const Point3d& FaceStart() const { return faceStart_; }
    // A fresh bin-search stamp from the database (a run or a walk starts).
    void NewSearchStamp();

    int TestBox(const Box3d* region, std::uint16_t step) override;
    int VisitBinRecord(BinRecord* bin, const void* region) override;

    // --- the class store ---------------------------------------------------
    // With append: member index (0: a new last one) of class k; without:
    // value k of row `index`. The index used.
    int SetMember(int k, std::int32_t value, int index, int append);
    // Value k of row base + n (relative) or row n; 0 outside the store.
    std::int32_t Member(int k, int n, int relative = 1);
    // Takes an element (or the polyline that holds it) out of every class.
    int ForgetElement(EntityRef ref);
    // Clears ten caller's values, or with null writes an all-zero row 1.
    void ClearRow(std::int32_t* values);
    // Queue 0 is A, 1 is B. Push writes the ten values as the new newest
    // row (value 0 becomes the link to the row pushed before); Pop reads
    // the newest row and unlinks it (0 when the queue is empty).
    int PushQueue(std::int32_t* values, int queue);
    int PopQueue(std::int32_t* values, int queue);
    std::int32_t StackTop(int queue) const { return stackTop_[queue & 1]; }
    // The row after which member rows start.
    std::int32_t MemberBase() const;
    BaseStor* ClassStore() { return classStore_.get(); }
    // Writes the table engine's situation counts into row 1.
    void StoreCounts();

    // The skip list of the next search.
    int AddVisited(std::int32_t id);
    int TakeVisited(std::int32_t id);
    int VisitedCount() const { return visitedCount_; }
    void ClearVisited() { visitedCount_ = 0; }

    // --- state read and set by the recognition steps ------------------------
    PartModel* Model() const { return model_; }
    ::ModelDb* Db() const { return db_; }
    ModelVisitor* IssueSink() const { return sink_; }
    void SetIssueSink(ModelVisitor* sink) { sink_ = sink; }
    CheckTableEngine* Tables() const { return tables_.get(); }
    PlaneVisitor* Plane() const { return plane_.get(); }
    BendSearchVisitor* BendSearch() const { return bendSearch_.get(); }
    DudevuProcessor* Unfolder() const { return unfold_.get(); }
    Box3d& PartBox() { return partBox_; }
    double Thickness() const;

    int SearchMode() const { return searchMode_; }
    const Point3d& SearchPoint() const { return searchPoint_; }
    double SearchRadius() const { return searchRadius_; }
    void SetBendRadius(double r) { bendRadius_ = r; }
    std::int32_t SearchStamp() const { return searchStamp_; }
    // Bin elements looked at by the searches so far.
    std::uint64_t ElementsVisited() const { return elementsVisited_; }
    // Vertex searches run so far.
    std::uint64_t VertexSearches() const { return vertexSearches_; }

    int Stage() const { return stage_; }
    void SetStage(int s) { stage_ = s; }
    int SideState() const { return sideState_; }
    void SetSideState(int s) { sideState_ = s; }
    int BaseCode() const { return baseCode_; }
    void SetBaseCode(int c) { baseCode_ = c; }
    int CutOutState() const { return cutOutState_; }
    std::int32_t FlangeId() const { return flangeId_; }
    std::int32_t FigureId() const { return figureId_; }
    std::int32_t BendFlangeId() const { return bendFlangeId_; }
    std::int32_t BendFigureId() const { return bendFigureId_; }
    void SetFlange(std::int32_t flange, std::int32_t figure) { flangeId_ = flange, figureId_ = figure; }
    void SetBendFlange(std::int32_t flange, std::int32_t figure) { bendFlangeId_ = flange, bendFigureId_ = figure; }
    std::int32_t PendingFigure() const { return pendingFigure_; }
    void SetPendingFigure(std::int32_t f) { pendingFigure_ = f; }
    double NeutralAxisFactor() const { return neutralAxis_; }
    int ConsiderBendTables() const { return considerBendTables_; }

    // Point A (outer face, 0) and point B (inner face, 1) of the edge.
    Point3d& EdgeEnd(int i) { return edgeEnds_[i & 1]; }
    Point3d* EdgeEnds() { return edgeEnds_; }
    Point3d& BasePoint(int i) { return basePoints_[i & 1]; }
    std::int32_t& LastEndElement(int i) { return lastEnd_[i & 1]; }
    // Member 1-9: the first members of classes 0-4 and the four more of the
    // recognition steps.
    EntityRef& ClassMember(int i) { return classMembers_[(i - 1) % kClassMembers]; }

private:
    void ReadRow(std::uint32_t row, std::int32_t* values);
    // The comparison's lists in the member store (columns 0-6, counts in
    // row 1): count, append, entry n (1-based; 0 outside).
    std::int32_t ScratchCount(int k);
    void PushScratch(int k, std::int32_t value);
    std::int32_t Scratch(int k, int n);
    void WriteRow(std::uint32_t row, const std::int32_t* values);
    // Classifies and files one element of a vertex search; false when it
    // cannot be read.
    bool ElementPasses(std::int32_t id, bool* passed);
    int RunSearch(const Box3d& box, std::int32_t stamp);
    int VisitFaceBin();
    // Moves a member's elements into the WIDTH figure of parent (made when
    // missing) with the assignment code.
    int AttachToWidth(std::int32_t parent, EntityRef member, int layer);
    // The elements of a member (an element or every element of a figure).
    int MemberElements(EntityRef member, std::int32_t* ids, int max);
    void SetMemberLayer(EntityRef member, int layer);
    // Lowers the tentative codes of a contour's elements by 11.
    void ConfirmFigure(std::int32_t figure);
    std::int32_t SplitCopy(EntityRef line, int layer);
    // continued: a face taken up again from a queued record.
    int StartFace(int code, std::int32_t figure, int newFace, bool continued = false);
    void SetBendFrameFromFigure(std::int32_t figure);
    int UndoFlanges();
    // What the undo walk over the flange tree found, applied once the walk
    // is over: a record the walk stands on is never deleted under it.
    void ApplyUndoWalk();
    int ReportLoose(ModelVisitor* visitor);
    // The walk before a vertex's analysis; dropped once the vertex is built.
    void TakeSnapshot();
    // A loaded snapshot put back for the resumed run; false without one.
    bool RestoreSnapshot();
    // False (and the disconnected vertex raised) once the walk stopped
    // making progress.
    bool WalkProgresses();
    // The walk tail read and checked; false when it does not pass.
    bool ReadWalkState(std::FILE* file);

    PartModel* model_;
    ::ModelDb* db_;
    ModelVisitor* sink_;
    int searchMode_ = 0;
    Point3d searchPoint_;
    double searchRadius_ = 0.0;
    double bendRadius_ = 0.0;
    Space* searchFrame_ = nullptr;
    std::int32_t searchStamp_ = 0;
    std::uint64_t elementsVisited_ = 0;
    std::uint64_t vertexSearches_ = 0;
    Box3d partBox_;
    std::unique_ptr<DudevuProcessor> unfold_;
    int considerBendTables_ = 0;
    double neutralAxis_ = 0.44;
    std::unique_ptr<CheckTableEngine> tables_;
    std::int32_t flangeId_ = 0, figureId_ = 0;
    std::unique_ptr<PlaneVisitor> plane_;
    std::int32_t bendFlangeId_ = 0, bendFigureId_ = 0;
    std::unique_ptr<BendSearchVisitor> bendSearch_;
    int baseCode_ = 0;
    int cutOutState_ = 2;
    int stage_ = 0;
    int sideState_ = 0;
    int stepFlag_ = 0, restartFlag_ = 0;
    int cutOutsThin_ = 0;
    std::int32_t pendingFigure_ = 0;
    std::int32_t stackTop_[2] = {0, 0};
    std::unique_ptr<BaseStor> classStore_;
    int visitedCount_ = 0;
    std::int32_t visited_[kMaxVisited] = {};
    std::int32_t lastEnd_[2] = {0, 0};
    Point3d basePoints_[2];
    Point3d edgeEnds_[2];
    Point3d faceStart_;
    // Whether the line the face search stopped at crosses the sheet (the
    // face member test's finding), or is a face line of a cut-out drawn on
    // one face whose other point is made up.
    bool faceStartCrosses_ = false;
    EntityRef classMembers_[kClassMembers];
    // Scratch of the undo and report walks (the type of the current figure).
    int walkScratch_ = 0;
    struct UndoWalk {
        std::vector<std::int32_t> points;     // marker points, deleted with the listener told
        std::vector<std::int32_t> elements;   // split copies, deleted quietly
        std::vector<std::int32_t> originals;  // point-mode-3 lines after a marker of their figure type
        std::vector<std::int32_t> polylines;  // kept, loose
    } undoWalk_;
    int savedMode_ = 0;
    std::int32_t savedFlange_ = 0, savedBend_ = 0;
    std::unique_ptr<partcheck::WalkSnapshot> snapshot_;
    // A snapshot came with the loaded image: the resumed run starts from it.
    bool snapshotLoaded_ = false;
    // The flat was laid out in one go from a loaded image.
    bool flatFromImage_ = false;
    // The vertex walk watched for progress within one run.
    struct WalkWatch {
        int stage = 0, side = 0, reports = 0, repeats = 0;
        std::uint32_t elements = 0;
        std::uint64_t steps = 0;
        Point3d ends[2];
    } walkWatch_;
    static constexpr int kWalkRepeats = 32;
};
