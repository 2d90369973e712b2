// CheckTableEngine: the check tables of the automatic unfold and the
// machine that runs them. The situation round a vertex (the member counts
// of its classes) is looked up in the situation table, whose entry starts a
// procedure of the procedure table; procedures test geometry, edit the
// classes, build faces and bends and report issues, whose resolutions and
// messages come from the issue table. Every issue is raised through Report.
//
// The tables are outside files: they are read bounded and refused whole
// (with a message naming the file and the line) when any word or number
// breaks its bound. The interpreter guards against tables that never end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/ProcedureRow.h"
#include "apps/sheetsolver/checking/SituationRow.h"
#include "apps/sheetsolver/model/EntityRef.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class BendSearchVisitor;
class GeometryEditor;
class ModelDb;
class PartChecker;
class PartModel;
class PlaneVisitor;

class CheckTableEngine {
public:
    // Procedure rows run by one decision before it stops with issue 4005.
    static constexpr std::uint32_t kStepLimit = 100000;
    // The issue code of a decision that ran past the step limit.
    static constexpr int kRunawayIssue = 4005;

    // Reads "pctable1.dat" and "pctable2.dat" from the folder and keeps the
    // path of "pcerror.dat"; an empty folder gives empty tables and no issue.
    CheckTableEngine(PartChecker* checker, const std::string& folder);
    ~CheckTableEngine();
    CheckTableEngine(const CheckTableEngine&) = delete;
    CheckTableEngine& operator=(const CheckTableEngine&) = delete;

    // 0 when the file cannot be read or is refused (the table is then
    // empty and LoadErrors says why), else 1.
    int ReadSituationTable(const std::string& path);
    int ReadProcedureTable(const std::string& path);
    const std::vector<std::string>& LoadErrors() const { return loadErrors_; }
    const std::vector<SituationRow>& Situations() const { return situations_; }
    const std::vector<ProcedureRow>& Procedures() const { return procedures_; }

    // The row of a key (binary search: first, last, then halving), or -1;
    // compares counts the key comparisons when given.
    int FindSituation(std::int32_t key, int* compares = nullptr) const;
    static std::int32_t SituationKey(const std::int32_t* counts);
    // Column of the situation matrix for a stage, -1 for stages outside 1-10.
    static int StageColumn(int stage);

    // The one way to raise an issue: 1 when the checker may go on, 0 when
    // the current step must stop.
    int Report(int code, EntityRef e1, EntityRef e2);
    // The detail the next issue raised outside the tables shows (the place
    // where the walk stood); taken by that issue.
    void SetNextDetail(std::string detail) { nextDetail_ = std::move(detail); }

    // --- the interpreter ---------------------------------------------------
    int Decide();
    int RunOneSided(int count0, int count1);
    int RunProcedure();
    int DecodeOperand(const ProcedureRow& row, int which, EntityRef* out);
    int Test(int number, EntityRef op1, EntityRef op2);
    int Act(int number, EntityRef op1, EntityRef op2);
    int PreviewAct(int number, EntityRef op1, EntityRef op2);
    int RemoveFromClass(int which);
    EntityRef AddMarkerPoints(int side, int count);
    void ClearCallStack() { stack_.clear(); }
    std::size_t CallDepth() const { return stack_.size(); }

    // --- registers -----------------------------------------------------------
    CheckIssue* Issue() const { return issue_.get(); }
    std::int32_t Count(int k) const { return k >= 0 && k < 5 ? counts_[k] : 0; }
    void SetCount(int k, std::int32_t n) {
        if (k >= 0 && k < 5) counts_[k] = n;
    }
    std::int32_t* Counts() { return counts_; }
    void ClearCounts();
    int StepCode() const { return stepCode_; }
    void SetStepCode(int c) { stepCode_ = c; }
    int ResolutionMode() const { return resolutionMode_; }
    void SetResolutionMode(int m) { resolutionMode_ = m; }
    int Trial() const { return trial_; }
    void SetTrial(int t) { trial_ = t; }
    std::int32_t CurrentRow() const { return currentRow_; }
    void SetCurrentRow(std::int32_t r) { currentRow_ = r; }
    int Branch() const { return branch_; }
    void SetBranch(int b) { branch_ = b; }
    int OperandColumn(int which) const { return column_[(which - 1) & 1]; }
    int OperandItem(int which) const { return item_[(which - 1) & 1]; }
    int SideFlag() const { return sideFlag_; }
    void SetSideFlag(int f) { sideFlag_ = f; }
    int NextChoiceSide() const { return nextChoiceSide_; }
    void SetNextChoiceSide(int s) { nextChoiceSide_ = s; }
    int ChoiceSide() const { return choiceSide_; }
    void SetChoiceSide(int s) { choiceSide_ = s; }
    const Vector3d& WorkVector() const { return workVector_; }
    void SetWorkVector(const Vector3d& v) { workVector_ = v; }
    EntityRef Slot(int i) const { return slots_[i & 1]; }
    const std::int32_t* CornerPair() const { return corner_; }
    void SetCornerPair(std::int32_t a, std::int32_t b) { corner_[0] = a, corner_[1] = b; }
    const std::int32_t* CountDifferences() const { return countDiff_; }
    PlaneVisitor* OwnPlane() const { return plane_.get(); }
    BendSearchVisitor* OwnBendSearch() const { return bend_.get(); }
    // Procedure rows run since the decision started.
    std::uint32_t Steps() const { return steps_; }
    int Cursor(int i) const { return cursors_[i % 3]; }
    void SetCursor(int i, int v) { cursors_[i % 3] = v; }

    // Everything a trial may move: the counts, cursors, interpreter
    // registers and side choices, kept and put back around a preview.
    struct Registers {
        std::int32_t counts[5], work[5], column[2], item[2], cornerPair[2], countDiff[5];
        int cursors[3], reanalysis[2];
        int stepCode, resolutionMode, trial, branch, sideFlag, nextChoiceSide, choiceSide;
        std::int32_t currentRow;
        std::vector<std::int32_t> stack;
        Point3d workPoint;
        Vector3d workVector;
        EntityRef slots[2];
    };
    Registers SaveRegisters() const;
    void RestoreRegisters(const Registers& r);

    // The outermost figure of a type holding an element (climbing below a
    // flange), 0 when the element's own figure has another type.
    std::int32_t OutermostFigure(std::int32_t element, int type);

    // The situation analysis of one end of the edge (side 0 outer, 1 inner):
    // its members split into those that stay in the face and those that
    // leave it; 1 when complete, 0 when a report stopped it.
    int AnalyseEnd(int stepCode, int side, std::int32_t* counts);
    // One situation step (9 flange, 11 bend): the members found round the
    // vertex are cleaned up and split, then the decision runs. 1 when it
    // ran and succeeded, 0 when the step stopped.
    int AnalyseStep(int stepCode);
    // The thickness lines joining the two points of the vertex.
    int AnalyseThickness(std::int32_t* counts);
    // Every element left unassociated is an issue: 1 when none is.
    int CheckLeftovers();

private:
    struct Frame {
        std::int32_t thenAction, thenNext, elseAction, elseNext;
    };
    // The outcome of a T, M or R row or a return: its action and next row.
    int Outcome(const ProcedureRow& row, EntityRef op1, EntityRef op2, int* result);
    // The member (class, item) as a reference; empty when outside.
    EntityRef MemberRef(int k, int item);
    // A vertex the tables hold no decision for: the element it is named by
    // (the first member at the outer point, else at the inner point, else
    // the element that ended the outer member) and the text that says
    // where it is and what does not go on from it.
    EntityRef UndecidedElement();
    std::string UndecidedText(EntityRef element);
    // A member of the vertex that belongs to no flange yet and without
    // which the vertex is a situation of the tables: its class and place.
    bool LooseMemberAtVertex(int* klass, int* at);
    // Such a member raised and, unless the step stopped, taken out of its
    // class: 1 taken, 0 none, -1 the step stops.
    int TakeLooseMember(int column, int line);
    // Whether an element other than this one ends at the point.
    bool EndMeetsAnother(std::int32_t id, const Point3d& point);
    void SetMemberRef(int k, int item, EntityRef ref);
    int StageMove(int action);
    // A cut-out drawn on one face only, walked with the cut-outs taken
    // without the thickness: the members of the face that has geometry at
    // the vertex are copied across the sheet to the face that has none, so
    // that the vertex is decided as one of a cut-out drawn on both faces.
    void CompleteOneFaceCutOut();
    int Delete(EntityRef ref, int listened);
    int ClassOf(int which) const;
    // Builders of geometry (trial: shown to the part model, nothing stored).
    EntityRef AddEntity(GeometryEditor& bender, const class Entity3d& e);
    int BuildThicknessLine();
    int BuildFaceLines(EntityRef op1, EntityRef op2);
    int BuildSlotCopies(EntityRef op1, EntityRef op2);
    int BuildFaceCopies(EntityRef op1, EntityRef op2);
    int BuildConcentricCopies(EntityRef op1, EntityRef op2);
    int BuildOffset(EntityRef op1, EntityRef op2, int toB, int a, int b);
    int BuildBendArc(EntityRef op1, EntityRef op2);
    int ArcCorner();
    int EndPoints(EntityRef ref, Point3d* start, Point3d* end);
    EntityRef CopyTranslated(GeometryEditor& bender, EntityRef ref, const Vector3d& v);
    EntityRef CopyConcentric(GeometryEditor& bender, EntityRef ref, BendSearchVisitor* bend, double r);
    // Tests that leave results behind.
    int TestSecondPlane(EntityRef op1);
    int TestThicknessPlane();
    int TestBendSide(EntityRef op1);
    int TestAgainstBase(EntityRef op1);
    int TestReanalysis(EntityRef op1, EntityRef op2);
    int TestSharpCorner(EntityRef op1, EntityRef op2);
    int TestCornerLine(EntityRef op1, EntityRef op2);
    int TestCandidateChoice();
    int TestBySide(EntityRef op1, EntityRef op2);
    bool Direction(EntityRef ref, bool atEnd, const Vector3d* notParallelTo, Vector3d* out);
    bool TrialCorner(std::int32_t element);

    PartChecker* checker_;
    PartModel* model_;
    ModelDb* db_;
    std::vector<SituationRow> situations_;
    std::vector<ProcedureRow> procedures_;
    std::vector<std::string> loadErrors_;
    std::int32_t counts_[5] = {};
    std::int32_t work_[5] = {};
    std::int32_t column_[2] = {}, item_[2] = {};
    std::unique_ptr<CheckIssue> issue_;
    std::string nextDetail_;
    int stepCode_ = 9;
    int resolutionMode_ = 1;
    int trial_ = 0;
    int cursors_[3] = {1, 1, 1};
    std::int32_t currentRow_ = 0;
    // Whether the decision of the current step has begun (a stop before it,
    // in the analysis, leaves nothing to resume).
    bool decisionStarted_ = false;
    int branch_ = 0;
    std::vector<Frame> stack_;
    Point3d workPoint_;
    Vector3d workVector_;
    int sideFlag_ = 0;
    EntityRef slots_[2];
    int nextChoiceSide_ = 3;
    int choiceSide_ = 3;
    std::int32_t corner_[2] = {0, 0};
    std::int32_t countDiff_[5] = {};
    int reanalysisStart_[2] = {0, 0};
    std::unique_ptr<PlaneVisitor> plane_;
    std::unique_ptr<BendSearchVisitor> bend_;
    std::uint32_t steps_ = 0;
    bool deciding_ = false;
};
