/*
 * Loads the check tables, turns the class counts into a table lookup, and settles each issue a
 * decision raises. The counts are packed into one integer key, a binary search finds its row, and
 * the stage picks the column; Decide and RunProcedure carry on from the entry found there. Report
 * stands between those rows and the user: for some codes it performs the repair itself through
 * Act, for the rest it leaves a resolution in resolutionMode_ for a later procedure row to branch
 * on. Counts, current row, resolution mode and call stack are shared by these steps, so they can
 * be saved and restored as one set.
 */
#include "apps/sheetsolver/checking/CheckTableEngine.h"

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/detail/TableText.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/DebugFile.h"

using namespace checking_detail;

namespace {
// Tables are small text files; anything larger is not a table.
constexpr std::size_t kMaxTableBytes = 16u << 20;
}  // namespace

CheckTableEngine::CheckTableEngine(PartChecker* checker, const std::string& folder)
    : checker_(checker), model_(checker ? checker->Model() : nullptr), db_(checker ? checker->Db() : nullptr) {
    // Made before the empty-folder return, so OwnPlane and OwnBendSearch give an object even when
    // no table is loaded.
    plane_ = std::make_unique<PlaneVisitor>(db_);
    bend_ = std::make_unique<BendSearchVisitor>(db_);
    if (folder.empty()) return;
    std::string error;
    const std::string t1 = JoinTablePath(folder, "pctable1.dat", &error);
    const std::string t2 = JoinTablePath(folder, "pctable2.dat", &error);
    const std::string t3 = JoinTablePath(folder, "pcerror.dat", &error);
    // One path that cannot be joined stops all loading: both tables stay empty and issue_ stays
    // null, which Report must allow for.
    if (t1.empty() || t2.empty() || t3.empty()) {
        loadErrors_.push_back(error);
        return;
    }
    // The results are not tested here. A refused table leaves its message in loadErrors_ and
    // construction goes on.
    ReadSituationTable(t1);
    ReadProcedureTable(t2);
    issue_ = std::make_unique<CheckIssue>(t3);
    if (checker_) {
        issue_->SetMarkerPoints(checker_->EdgeEnds());
        issue_->SetBox(&checker_->PartBox());
    }
    issue_->SetClassCounts(counts_);
}

// Defined here because the header only forward-declares PlaneVisitor and BendSearchVisitor, and
// unique_ptr needs the complete types to delete them.
CheckTableEngine::~CheckTableEngine() = default;

int CheckTableEngine::ReadSituationTable(const std::string& path) {
    // Cleared before the read, so an unreadable file cannot leave rows of an earlier load behind.
    situations_.clear();
    std::string text;
    if (!ReadWholeFile(path, &text, kMaxTableBytes)) {
        loadErrors_.push_back("cannot read " + path);
        return 0;
    }
    std::string error;
    if (!ParseSituationTable(text, path, &situations_, &error)) {
        loadErrors_.push_back(error);
        DebugPrintf("%s\n", error.c_str());
        return 0;
    }
    return 1;
}

// Rows are addressed by position, counted from 1: RunProcedure reads row n from procedures_[n -
// 1], and row 0 means the procedure ends. The order of the vector is therefore part of the table's
// meaning.
int CheckTableEngine::ReadProcedureTable(const std::string& path) {
    procedures_.clear();
    std::string text;
    if (!ReadWholeFile(path, &text, kMaxTableBytes)) {
        loadErrors_.push_back("cannot read " + path);
        return 0;
    }
    std::string error;
    if (!ParseProcedureTable(text, path, &procedures_, &error)) {
        loadErrors_.push_back(error);
        DebugPrintf("%s\n", error.c_str());
        return 0;
    }
    return 1;
}

void CheckTableEngine::ClearCounts() {
    for (int k = 0; k < 5; ++k) counts_[k] = work_[k] = 0;
}

// Packs four counts as two decimal digits each, so keys are distinct only while each count stays
// below 100. Class 2 takes no part. Counts {1, 2, 7, 0, 3} give 1 + 200 + 0 + 3000000 = 3000201.
std::int32_t CheckTableEngine::SituationKey(const std::int32_t* c) {
    return c[0] + 100 * c[1] + 10000 * c[3] + 1000000 * c[4];
}

// Stages may share a column: 2 and 5 both read column 1, 7 and 10 both read column 5. Index 0 only
// fills the array, as stages start at 1.
int CheckTableEngine::StageColumn(int stage) {
    static const int columns[11] = {-1, 0, 1, 2, 3, 1, 4, 5, 6, 7, 5};
    return stage >= 1 && stage <= 10 ? columns[stage] : -1;
}

// Needs situations_ in ascending key order. With keys {1, 5, 9, 12}, looking for 9 compares 1, 12,
// 5 and then 9: index 2 after four comparisons.
int CheckTableEngine::FindSituation(std::int32_t key, int* compares) const {
    int n = 0;
    auto at = [&](int i) {
        ++n;
        return situations_[static_cast<std::size_t>(i)].key;
    };
    int found = -1;
    if (!situations_.empty()) {
        int low = 0, high = static_cast<int>(situations_.size()) - 1;
        if (at(low) == key) {
            found = low;
        } else if (high > low && at(high) == key) {
            found = high;
        } else {
            // Both bounds have already been compared and differ from the key, so the search can
            // end once they are neighbours.
            while (low < high - 1) {
                const int mid = (low + high) / 2;
                const std::int32_t k = at(mid);
                if (k == key) {
                    found = mid;
                    break;
                }
                if (k < key) low = mid;
                else high = mid;
            }
        }
    }
    if (compares) *compares = n;
    return found;
}

// Climbs parent by parent while the type matches and remembers the last match, so a figure of
// another type ends the climb even if a matching one lies above it.
std::int32_t CheckTableEngine::OutermostFigure(std::int32_t element, int type) {
    if (!db_) return 0;
    EntityRef p;
    db_->GetParent(&p, EntityRef(1, element, 0));
    std::int32_t best = 0;
    // The bound ends the climb even if the parent links form a loop.
    for (std::uint32_t guard = 0; guard <= db_->Count(2) + 1; ++guard) {
        if (p.Index() == 0 || p.Table() != 2) break;
        const std::int32_t f = p.Id();
        FigureHandle h(db_, f);
        if (h.Id() <= 0) break;
        const int t = h.Buffer().Type();
        // Type and parent are copied out before Release, as the handle's buffer is not read after
        // it.
        const EntityRef parent = h.Buffer().Parent();
        h.Release(0);
        if (t != type) break;
        best = f;
        p = parent;
    }
    return best;
}

int CheckTableEngine::Report(int code, EntityRef e1, EntityRef e2) {
    ModelVisitor* sink = checker_ ? checker_->IssueSink() : nullptr;
    // Code 0 with nobody listening lets the caller go on; with a sink it falls through to the
    // general path below.
    if (code == 0 && !sink) return 1;
    // Code 1 shows nothing: it only moves the checker to side state 5.
    if (code == 1) {
        if (checker_) checker_->SetSideState(5);
        return 1;
    }
    CheckIssue* issue = issue_.get();
    // Shows the issue; 0 when the user stopped, or when the issue has no
    // record (it is then shown with its code alone).
    auto ask = [&](int* firstResolution, bool both) -> int {
        if (!issue) return 0;
        const int loaded = issue->Load(code, firstResolution);
        if (loaded) {
            // The empty reference goes in ahead of e1. DecodeOperand fetches issue elements by
            // number, so this order matters to operands of column 6.
            issue->AddElement(EntityRef());
            issue->AddElement(e1);
            if (both && !e2.IsNull()) issue->AddElement(e2);
        } else {
            issue->SetOfferedResolutions(0);
            issue->SetDefaultResolutions(0);
            issue->ClearElements();
        }
        issue->CountReport();
        const int answer = sink ? sink->ReportIssue(0, 0, issue, 0) : 0;
        // Without a record the answer is dropped, so the step stops whatever the sink returned.
        return loaded ? answer : 0;
    };
    auto done = [&](int result) {
        // Mode 1 means that no resolution is pending. Going back to it after a success keeps this
        // resolution from being applied to the next issue; a trial leaves mode and issue as they
        // are.
        if (result && !trial_) {
            resolutionMode_ = 1;
            if (issue) {
                issue->SetCode(0);
                issue->ClearElements();
            }
        }
        return result;
    };
    const int mode = resolutionMode_;
    // The codes listed are repaired here by fixed actions. In mode 1 the user is asked first and a
    // positive answer runs the repair; in another mode the resolution is already chosen and runs
    // without asking. A resolution the code does not list gives 0.
    switch (code) {
    case 1001:
    case 1002: {
        const int repair = code == 1001 ? 32 : 11;
        if (mode == 1) {
            if (!ask(nullptr, false)) return 0;
            return done(Act(repair, e1, EntityRef()));
        }
        if (mode == CheckIssue::kDelete) return done(Act(repair, e1, EntityRef()));
        if (mode == CheckIssue::kIgnore) return done(1);
        return 0;
    }
    case 1003:
        if (mode == 1) {
            if (!ask(nullptr, false)) return 0;
            // The second action runs only if the first succeeded.
            return done(Act(11, e1, EntityRef()) && Act(14, EntityRef(), EntityRef()));
        }
        if (mode == CheckIssue::kDelete) return done(Act(11, e1, EntityRef()));
        if (mode == CheckIssue::kReplace) return done(Act(11, e1, EntityRef()) && Act(14, EntityRef(), EntityRef()));
        if (mode == CheckIssue::kIgnore) return done(1);
        return 0;
    case 2001:
    case 2002:
        if (mode == 1) {
            if (!ask(nullptr, false)) return 0;
            return done(Act(18, EntityRef(), EntityRef()) && Act(2, EntityRef(), EntityRef()));
        }
        if (mode == CheckIssue::kConnect)
            return done(Act(18, EntityRef(), EntityRef()) && Act(2, EntityRef(), EntityRef()));
        return 0;
    case 2016:
        if (mode == 1) {
            if (!ask(nullptr, false)) return 0;
            return done(Act(11, e1, EntityRef()));
        }
        if (mode == CheckIssue::kDelete) return done(Act(11, e1, EntityRef()));
        if (mode == CheckIssue::kIgnore) return done(1);
        return 0;
    default:
        break;
    }
    // A pending resolution is not for a new issue, so the step stops without showing it. The same
    // happens when no issue object was made.
    if (mode != 1 || !issue) return 0;
    int first = 1;
    const int loaded = issue->Load(code, &first);
    if (code == 3001) issue->SetDetail(UndecidedText(e1));
    // Comes after the text for 3001, so a detail set by the caller wins. Codes handled in the
    // switch return earlier and leave it waiting.
    if (!nextDetail_.empty()) issue->SetDetail(std::move(nextDetail_));
    // A moved-from string has unspecified content; clearing it keeps this detail from showing
    // again on a later issue.
    nextDetail_.clear();
    if (loaded) {
        // Set before the user is asked, so the mode is in place when a resolution row reads it
        // through ResolutionNumber and picks its branch.
        resolutionMode_ = first;
        issue->AddElement(EntityRef());
        issue->AddElement(e1);
        if (!e2.IsNull()) issue->AddElement(e2);
    } else {
        issue->SetOfferedResolutions(0);
        issue->SetDefaultResolutions(0);
        issue->ClearElements();
    }
    issue->CountReport();
    const int answer = sink ? sink->ReportIssue(0, 0, issue, 0) : 0;
    if (!loaded || !answer) return 0;
    issue->SetCode(0);
    issue->ClearElements();
    return 1;
}

// Takes the registers by value. The tables, the issue object, the step count and decisionStarted_
// are not part of the copy.
CheckTableEngine::Registers CheckTableEngine::SaveRegisters() const {
    Registers r;
    for (int i = 0; i < 5; ++i) r.counts[i] = counts_[i], r.work[i] = work_[i], r.countDiff[i] = countDiff_[i];
    for (int i = 0; i < 2; ++i) {
        r.column[i] = column_[i], r.item[i] = item_[i], r.cornerPair[i] = corner_[i];
        r.reanalysis[i] = reanalysisStart_[i], r.slots[i] = slots_[i];
    }
    for (int i = 0; i < 3; ++i) r.cursors[i] = cursors_[i];
    r.stepCode = stepCode_, r.resolutionMode = resolutionMode_, r.trial = trial_, r.branch = branch_;
    r.sideFlag = sideFlag_, r.nextChoiceSide = nextChoiceSide_, r.choiceSide = choiceSide_;
    r.currentRow = currentRow_;
    // Each frame is flattened to four integers, in the order RestoreRegisters reads them: two
    // frames become eight values.
    for (const Frame& f : stack_) {
        r.stack.push_back(f.thenAction), r.stack.push_back(f.thenNext);
        r.stack.push_back(f.elseAction), r.stack.push_back(f.elseNext);
    }
    r.workPoint = workPoint_, r.workVector = workVector_;
    return r;
}

void CheckTableEngine::RestoreRegisters(const Registers& r) {
    for (int i = 0; i < 5; ++i) counts_[i] = r.counts[i], work_[i] = r.work[i], countDiff_[i] = r.countDiff[i];
    for (int i = 0; i < 2; ++i) {
        column_[i] = r.column[i], item_[i] = r.item[i], corner_[i] = r.cornerPair[i];
        reanalysisStart_[i] = r.reanalysis[i], slots_[i] = r.slots[i];
    }
    for (int i = 0; i < 3; ++i) cursors_[i] = r.cursors[i];
    stepCode_ = r.stepCode, resolutionMode_ = r.resolutionMode, trial_ = r.trial, branch_ = r.branch;
    sideFlag_ = r.sideFlag, nextChoiceSide_ = r.nextChoiceSide, choiceSide_ = r.choiceSide;
    currentRow_ = r.currentRow;
    stack_.clear();
    // Rebuilds one frame from every four values; testing i + 3 keeps the reads inside the vector.
    for (std::size_t i = 0; i + 3 < r.stack.size(); i += 4)
        stack_.push_back({r.stack[i], r.stack[i + 1], r.stack[i + 2], r.stack[i + 3]});
    workPoint_ = r.workPoint, workVector_ = r.workVector;
}
