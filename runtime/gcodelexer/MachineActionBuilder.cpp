// The walk over the code list, the handler table and the handlers of the
// codes that are neither moves, hit patterns nor laser cycles.
#include "runtime/gcodelexer/MachineActionBuilder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <typeinfo>

#include "platform/core/Assert.h"
#include "runtime/gcodelexer/MachineAction.h"
#include "runtime/gcodelexer/NCCodes.h"

// Runs an NC program by walking its code records and sending each to a handler, which updates one
// shared MachineState and often appends an action made from a snapshot of it. Act carries the
// usual single-action sequence, while handlers such as G93, G98 or F only change settings that
// later codes read. Between U and V, Dispatch stores recordable codes in a numbered macro instead
// of running them, and W, G75 and G76 send a stored macro back through the same walk. Build needs
// both lists set first, and once all actions exist it fills in the values that depend on a later
// action.
MachineActionBuilder::MachineActionBuilder() { Register(); }

// Defaulted here and not in the header, which only forward-declares INCCode: destroying the
// unique_ptrs in m_ownedCodes needs the full type.
MachineActionBuilder::~MachineActionBuilder() = default;

// The recorded flag decides what happens between U and V: true stores the code in the macro, false
// runs it at once and leaves it out. V must be false or a recording could never end. W, G75 and
// G76 are false so that their replayed codes are copied one by one into the macro being recorded,
// which therefore never holds a nested call.
void MachineActionBuilder::Register() {
    struct Entry {
        int type;
        Handler handler;
        bool recorded;
    };
    using B = MachineActionBuilder;
    const Entry entries[] = {
        {0, &B::OnG00, true},          {1, &B::OnG01, true},        {2, &B::OnG02, true},
        {3, &B::OnG03, true},          {4, &B::OnG04, false},       {5, &B::OnG05, false},
        {6, &B::OnG06, false},         {7, &B::OnNothing, false},   {25, &B::OnG25, true},
        {26, &B::OnG26, true},         {27, &B::OnG25, true},       {28, &B::OnG28, true},
        {29, &B::OnG29, true},         {36, &B::OnGrid, true},      {37, &B::OnGrid, true},
        {50, &B::OnG50, false},        {66, &B::OnG66, true},       {67, &B::OnNothing, false},
        {68, &B::OnG68, true},         {69, &B::OnLineNibble, true}, {70, &B::OnG70, true},
        {72, &B::OnG72, true},         {75, &B::OnGridRepeat, false}, {76, &B::OnGridRepeat, false},
        {78, &B::OnG78, true},         {79, &B::OnLineNibble, true}, {92, &B::OnG92, false},
        {93, &B::OnG93, false},        {94, &B::OnNothing, false},  {98, &B::OnG98, false},
        {111, &B::OnShapeCycle, true}, {112, &B::OnShapeCycle, true}, {113, &B::OnShapeCycle, true},
        {114, &B::OnShapeCycle, true}, {115, &B::OnShapeCycle, true}, {116, &B::OnNothing, false},
        {126, &B::OnReplay, true},     {128, &B::OnReplay, true},   {129, &B::OnReplay, true},
        {136, &B::OnReplay, true},     {137, &B::OnReplay, true},   {150, &B::OnNothing, false},
        {1000, &B::OnMCode, true},     {1008, &B::OnMCode, true},   {1012, &B::OnM12, true},
        {1013, &B::OnM13, true},       {1100, &B::OnMCode, true},   {1101, &B::OnM101, true},
        {1103, &B::OnM103, true},      {1104, &B::OnM104, true},    {1110, &B::OnMCode, true},
        {1111, &B::OnMultiTap, true},  {1120, &B::OnMCode, true},   {1121, &B::OnMCode, true},
        {1180, &B::OnMCode, true},     {1288, &B::OnMCode, true},   {1289, &B::OnMCode, true},
        {1500, &B::OnMCode, true},     {1501, &B::OnMCode, true},   {1502, &B::OnMCode, true},
        {1506, &B::OnMCode, true},     {1510, &B::OnMCode, true},   {1560, &B::OnMCode, true},
        {1592, &B::OnMCode, true},     {1692, &B::OnMCode, true},   {1693, &B::OnMCode, true},
        {1696, &B::OnMCode, true},     {1697, &B::OnMCode, true},   {2001, &B::OnU, false},
        {2002, &B::OnV, false},        {3000, &B::OnXY, true},      {4000, &B::OnE, true},
        {5000, &B::OnT, true},         {6000, &B::OnW, false},      {7000, &B::OnF, true},
    };
    for (const Entry& e : entries) {
        // Both maps get the same keys, so Dispatch can index m_recorded for any type it found in
        // m_handlers. emplace keeps the first entry if a type is listed twice.
        m_handlers.emplace(e.type, e.handler);
        m_recorded.emplace(e.type, e.recorded);
    }
}

int MachineActionBuilder::Build() {
    PLAT_ASSERT(m_actions != nullptr && m_codes != nullptr);
    Walk(*m_codes, ListKind::Program);

    std::vector<IMachineAction*>& list = *m_actions;
    // The list holds this builder's own actions, whose variables are reached
    // directly; an action of another class is asked by name.
    auto own = [](IMachineAction* a) {
        // Matches the exact class, not a base: an action of a class derived from MachineAction
        // also gives nullptr and goes through the access by name.
        return &typeid(*a) == &typeid(MachineAction) ? static_cast<MachineAction*>(a) : nullptr;
    };
    // Copies each action's current tool number back into the action before it. Tools 5, 5, 8 give
    // the first action a next tool of 5 and the second 8; the last action has no follower and is
    // left untouched. Lists of zero or one action skip the loop.
    for (std::size_t i = 1; i < list.size(); ++i) {
        MachineAction* to = own(list[i - 1]);
        MachineAction* from = own(list[i]);
        const double next = from != nullptr ? from->Get(mv::Cur_NC_TNo) : list[i]->GetDouble("Cur_NC_TNo");
        if (to != nullptr) {
            to->Set(mv::Next_NC_TNo, next);
            to->Seal();  // shares again with its neighbour where they agree
        } else {
            list[i - 1]->SetDouble("Next_NC_TNo", next);
        }
    }
    // Links each multi-tap action to the number of the next one, however many other actions lie
    // between. With taps 3 and 7 separated by hits, tap 3 gets MultiTap_Next_No 7, and the last
    // tap is not written.
    IMachineAction* lastTap = nullptr;
    for (IMachineAction* a : list) {
        MachineAction* mine = own(a);
        if (mine != nullptr ? mine->Get(mv::Cur_NC_Code) != "MultiTap" : a->GetString("Cur_NC_Code") != "MultiTap") {
            continue;
        }
        if (lastTap != nullptr) {
            lastTap->SetDouble("MultiTap_Next_No", mine != nullptr ? mine->Get(mv::MultiTap_No) : a->GetDouble("MultiTap_No"));
        }
        lastTap = a;
    }
    return 0;
}

// Handlers may look at the code after their own, so SetNextCode has to run before Dispatch. The
// look-ahead is simply the next record in the list, even one whose type has no handler. The walk
// ends early once Append has set m_stopped.
void MachineActionBuilder::Walk(CodeList& list, ListKind kind) {
    for (auto it = list.begin(); it != list.end() && !m_stopped; ++it) {
        auto following = std::next(it);
        INCCode* code = *it;
        INCCode* next = following != list.end() ? *following : nullptr;
        // Updated only at program level, so during a replay it still names the record after the W,
        // G75 or G76 that started it. It is set before the handler check, so it stays in step with
        // the list when a record is skipped.
        if (kind == ListKind::Program) m_outerNext = next;
        const int type = code->GetCodeType();
        if (m_handlers.find(type) == m_handlers.end()) continue;
        // The program's last code has nothing after it; a replayed list runs
        // on into its next repetition, or out to the code after the block.
        if (next == nullptr && kind != ListKind::Program) {
            // With a macro of codes A, B repeated twice, the first B looks ahead to A and the
            // second B to the record after the block. list.front() is valid because the loop body
            // only runs for a list with at least one code.
            next = m_lastRepetition ? m_outerNext : list.front();
        }
        m_state.SetNextCode(next);
        Dispatch(type, code);
    }
}

// Returns the handler's result, which is 1 for a refused block and 0 otherwise. Walk ignores it,
// so a refused block never stops the codes after it.
int MachineActionBuilder::Dispatch(int type, INCCode* code) {
    auto it = m_handlers.find(type);
    if (it == m_handlers.end()) return 0;
    if (m_state.recording && m_recorded[type]) {
        // The map entry is created on first use, so a U and V with nothing recordable between them
        // leave no macro for W to find. Codes already held under the number stay, and new ones go
        // after them.
        CodeList& macro = m_macros[m_state.macroNumber];
        if (macro.size() >= kMaxMacroCodes) {
            // A code that is itself being replayed is dropped without a message, so a large replay
            // cannot fill the error list with one line per code.
            if (!m_state.replaying)
                Error(code, "macro " + std::to_string(m_state.macroNumber) + " holds " +
                                std::to_string(kMaxMacroCodes) + " codes; code not recorded");
            return 1;
        }
        macro.push_back(code);
        return 0;
    }
    // Reached only when a code is run, so a distance mode written on a recorded line takes effect
    // at its replay and not at its recording. It is set before the handler, so it already applies
    // to the line that carries it.
    if (code->DistanceModeGiven() && !m_pointsPlaced) m_incremental = !code->Absolute();
    return (this->*(it->second))(code);
}

void MachineActionBuilder::Error(INCCode* code, const std::string& text) {
    auto* impl = dynamic_cast<INCCodeImpl*>(code);
    const int line = impl != nullptr ? impl->SourceLine() : 0;
    std::string name = code != nullptr ? code->GetName() : std::string("?");
    m_errors.push_back("line " + std::to_string(line) + ": " + name + ": " + text);
}

// Whether a block may add `count` more actions. Counts come from the program,
// so a huge one is refused before any of its actions is made.
bool MachineActionBuilder::Room(INCCode* code, double count) {
    const std::size_t used = m_actions->size();
    // The first test keeps the unsigned subtraction from wrapping. The second is written as a
    // negated <= so that a count that is not a number is refused as well. With 4,999,990 actions
    // used under a limit of 5,000,000, a count of 10 passes and 11 is refused.
    if (used >= kMaxActions || !(count <= static_cast<double>(kMaxActions - used))) {
        Error(code, "expands to too many actions; block skipped");
        return false;
    }
    return true;
}

bool MachineActionBuilder::MayReplay(INCCode* code, int number, std::size_t size, double times) {
    // Outside a recording a replay stores nothing, so neither limit applies.
    if (!m_state.recording) return true;
    if (number == m_state.macroNumber) {
        Error(code, "macro " + std::to_string(number) + " calls itself while it is being recorded; block skipped");
        return false;
    }
    const std::size_t recorded = m_macros[m_state.macroNumber].size();
    // A macro holds only recordable codes, so a replay during recording adds size times times
    // codes. A 40-code macro over 12 grid cells adds 480, which is refused if 99,600 of 100,000
    // are already held. The product is taken as double so it cannot overflow, and std::min keeps
    // the subtraction from going below zero.
    if (!(static_cast<double>(size) * times <= static_cast<double>(kMaxMacroCodes - std::min(recorded, kMaxMacroCodes)))) {
        Error(code, "the replay would grow macro " + std::to_string(m_state.macroNumber) + " beyond " +
                        std::to_string(kMaxMacroCodes) + " codes; block skipped");
        return false;
    }
    return true;
}

// The action belongs to nobody until Append puts it in the parser's list, so a caller must test
// m_stopped before this call and not return between the two.
MachineAction* MachineActionBuilder::NewAction() { return new MachineAction; }

void MachineActionBuilder::Append(MachineAction* action) {
    m_actions->push_back(action);
    // The action that reaches the limit is still kept. m_stopped makes sure the message is added
    // once, and from then on Walk, Act and OnXY do no more work.
    if (m_actions->size() >= kMaxActions && !m_stopped) {
        m_stopped = true;
        m_errors.push_back("the program expands to " + std::to_string(kMaxActions) +
                           " actions or more; the rest of it is not read");
    }
}

IMachineAction* MachineActionBuilder::LastAction() const {
    return m_actions->empty() ? nullptr : m_actions->back();
}

template <class Change>
int MachineActionBuilder::Act(INCCode* code, Change change, unsigned skip) {
    if (m_stopped) return 0;
    MachineAction* a = NewAction();
    m_state.SetCurrentCode(code);
    change(m_state);
    // Each flag switches its step off, kToolStep included: setting it leaves CommitTool out.
    // Handlers whose change calls MoveTo pass kNoMoveStep so that SyncPrevious does not run after
    // the move.
    if ((skip & kNoMoveStep) == 0) m_state.SyncPrevious();
    if ((skip & kNoHitStep) == 0) m_state.punchOn = false;
    if ((skip & kToolStep) == 0) m_state.CommitTool();
    m_state.Publish(*a);
    Append(a);
    return 0;
}

bool MachineActionBuilder::Incremental(INCCode* code) const {
    // G92 sets the coordinates themselves, and the laser cycles' own moves
    // and a pattern's points are placed already.
    return m_incremental && !m_pointsPlaced && code->GetCodeType() != 92;
}

double MachineActionBuilder::ProgramCoordinate(INCCode* code, const char* axis, double current) const {
    if (!code->HasValue(axis)) return current;
    const double value = CodeDouble(code, axis);
    return Incremental(code) ? current + value : value;
}

void MachineActionBuilder::Target(INCCode* code, double& x, double& y, bool offsets) {
    const bool hasX = code->HasValue("X");
    const bool hasY = code->HasValue("Y");
    // Points passed without offsets are final positions, so this branch ignores the incremental
    // mode too.
    if (!offsets) {
        x = hasX ? CodeDouble(code, "X") : m_state.currentX;
        y = hasY ? CodeDouble(code, "Y") : m_state.currentY;
        return;
    }
    // An increment counts from where the head is: the current position less
    // the offsets that ApplyOffsets adds back.
    double dx, dy;
    OffsetOf(dx, dy);
    // With an offset of 10 and the head at 110, an incremental X5 gives 110 - 10 + 5 = 105, and
    // ApplyOffsets brings it to 115, which is 5 further on. An axis the code lacks keeps the
    // current position, which already contains the offset, so null is passed for it below and
    // nothing is added twice.
    x = hasX ? ProgramCoordinate(code, "X", m_state.currentX - dx) : m_state.currentX;
    y = hasY ? ProgramCoordinate(code, "Y", m_state.currentY - dy) : m_state.currentY;
    m_state.ApplyOffsets(hasX ? &x : nullptr, hasY ? &y : nullptr);
}

void MachineActionBuilder::OffsetOf(double& dx, double& dy) const {
    dx = 0;
    dy = 0;
    // Sending zeros through ApplyOffsets leaves just the offsets, so this always agrees with what
    // Target adds.
    m_state.ApplyOffsets(&dx, &dy);
}

int MachineActionBuilder::OnG04(INCCode* code) {
    const double t = CodeDouble(code, "X");
    // A day is beyond any dwell; a longer one is a mistyped number.
    if (!(t >= 0 && t <= kMaxDwellSeconds)) {
        Error(code, "dwell of " + std::to_string(t) + " s is not a time; block skipped");
        return 1;
    }
    return Act(code, [t](MachineState& s) { s.g04Time = t; });
}

int MachineActionBuilder::OnG05(INCCode* code) {
    // Changes nothing itself, but kNoHitStep lets punchOn carry over from the code before.
    return Act(code, [](MachineState&) {}, kNoHitStep);
}

int MachineActionBuilder::OnG06(INCCode* code) {
    const int material = CodeLong(code, "B");
    const double thickness = CodeDouble(code, "A", 6.4);
    return Act(
        code,
        [=](MachineState& s) {
            s.materialType = material;
            s.g06Thickness = thickness;
        },
        kNoMoveStep | kNoHitStep | kToolStep);
}

// G25 and G27: a move along X only, taken as written (no offsets).
int MachineActionBuilder::OnG25(INCCode* code) {
    // Skips Target, so the X offset is never added, but the incremental mode still counts: with
    // the head at 200, an incremental X-30 moves to 170.
    const double x = ProgramCoordinate(code, "X", m_state.currentX);
    return Act(
        code,
        [x](MachineState& s) {
            s.punchOn = false;
            s.MoveTo(x, s.currentY);
        },
        kNoMoveStep | kToolStep);
}

int MachineActionBuilder::OnG50(INCCode* code) {
    return Act(
        code,
        [](MachineState& s) {
            s.punchOn = false;
            s.MoveTo(s.originX, s.originY);
        },
        kNoMoveStep | kToolStep);
}

int MachineActionBuilder::OnG70(INCCode* code) {
    double x, y;
    Target(code, x, y);
    return Act(
        code,
        [=](MachineState& s) {
            s.punchOn = false;
            s.MoveTo(x, y);
        },
        kNoMoveStep);
}

int MachineActionBuilder::OnG72(INCCode* code) {
    double x, y;
    Target(code, x, y);
    m_state.patternOriginX = x;
    m_state.patternOriginY = y;
    m_state.patternOriginSet = true;
    // No action is made here. Before any origin is set, the head position is placed on the pattern
    // origin, so the next move is measured from there.
    if (!m_state.originSet) m_state.MoveTo(x, y);
    m_state.SetCurrentCode(code);
    return 0;
}

int MachineActionBuilder::OnG92(INCCode* code) {
    // Under the incremental mode the values are still read as absolute, because Incremental
    // excludes type 92; the offsets do apply.
    double x, y;
    Target(code, x, y);
    return Act(code, [=](MachineState& s) { s.SetOrigin(x, y); }, kNoMoveStep | kNoHitStep | kToolStep);
}

int MachineActionBuilder::OnG93(INCCode* code) {
    // Offsets add up: X10 followed by X5 shifts later targets by 15. The code is not recordable,
    // so one written inside a macro counts once, when it is read, and not again at each replay.
    m_state.g93OffsetX += CodeDouble(code, "X");
    m_state.g93OffsetY += CodeDouble(code, "Y");
    m_state.g93Set = true;
    return 0;
}

int MachineActionBuilder::OnG98(INCCode* code) {
    // Replaces the whole grid setting and makes no action. P and K count the steps between cells,
    // so P3 K1 describes 4 columns by 2 rows.
    m_state.g98RefX = CodeDouble(code, "X");
    m_state.g98RefY = CodeDouble(code, "Y");
    m_state.pitchX = CodeDouble(code, "I");
    m_state.pitchY = CodeDouble(code, "J");
    m_state.countX = CodeLong(code, "P");
    m_state.countY = CodeLong(code, "K");
    m_state.g98Set = true;
    return 0;
}

// G75 (rows first) and G76 (columns first): macro W over the G98 grid from
// corner Q, serpentine.
int MachineActionBuilder::OnGridRepeat(INCCode* code) {
    const int number = CodeLong(code, "W");
    auto macro = m_macros.find(number);
    if (macro == m_macros.end()) {
        Error(code, "macro " + std::to_string(number) + " was never recorded; nothing repeated");
        return 1;
    }
    const int corner = code->HasValue("Q") ? CodeLong(code, "Q") : 1;
    if (corner < 1 || corner > 4) {
        Error(code, "corner Q must be 1 to 4; block skipped");
        return 1;
    }
    const int columns = static_cast<int>(m_state.countX);
    const int rows = static_cast<int>(m_state.countY);
    std::vector<std::pair<int, int>> cells;  // (row, column)
    // A negative count leaves cells empty, so nothing is replayed and no error is added.
    if (columns >= 0 && rows >= 0) {
        // Adding 1.0 makes this double arithmetic, so very large counts cannot overflow int before
        // Room refuses them. Room is given one action per cell; what a longer macro adds beyond
        // that is caught by m_stopped.
        const double count = (columns + 1.0) * (rows + 1.0);
        if (!Room(code, count) || !MayReplay(code, number, macro->second.size(), count)) return 1;
        const bool columnsBack = corner == 2 || corner == 4;
        const bool rowsBack = corner == 3 || corner == 4;
        const bool rowsFirst = code->GetCodeType() == 75;
        const int outerCount = rowsFirst ? rows : columns;
        const int innerCount = rowsFirst ? columns : rows;
        bool outerBack = rowsFirst ? rowsBack : columnsBack;
        bool innerBack = rowsFirst ? columnsBack : rowsBack;
        for (int o = 0; o <= outerCount; ++o) {
            const int outer = outerBack ? outerCount - o : o;
            for (int i = 0; i <= innerCount; ++i) {
                const int inner = innerBack ? innerCount - i : i;
                cells.push_back(rowsFirst ? std::make_pair(outer, inner) : std::make_pair(inner, outer));
            }
            // Turning the inner direction after each line gives the serpentine path. G75 with P2
            // K1 and Q2 visits (row, column) 0,2 then 0,1 then 0,0 then 1,0 then 1,1 then 1,2.
            innerBack = !innerBack;
        }
    }
    const bool wasReplaying = m_state.replaying;
    m_state.replaying = true;
    m_lastRepetition = false;
    // The replay walks a copy: while another macro is being recorded the
    // replayed codes are recorded into it, which may be this very macro.
    CodeList codes = macro->second;
    for (std::size_t c = 0; c < cells.size() && !m_stopped; ++c) {
        m_state.SetPatternIndex(cells[c].first, cells[c].second);
        // Set before the last walk starts, so that only this walk's final code looks past the
        // block; earlier walks look back to the macro's first code.
        if (c + 1 == cells.size()) m_lastRepetition = true;
        Walk(codes, ListKind::Macro);
    }
    m_state.replaying = wasReplaying;
    return 0;
}

int MachineActionBuilder::OnMCode(INCCode* code) {
    const int type = code->GetCodeType();
    return Act(code, [type](MachineState& s) {
        // M500 is the plain mode: several modes here clear it when they start, and M697 brings it
        // back. Starting one mode does not end another, so after M502 and M506 both stay on until
        // M13 clears them.
        switch (type) {
            case 1008: s.m08Mode = true; break;
            case 1100: s.cuttingMode = true; break;
            case 1110: s.multiTapMode = false; break;
            case 1120: s.mildMode = true; break;
            case 1121: s.mildMode = false; break;
            case 1180: s.m180Mode = true; break;
            case 1288: s.m288Mode = s.brushSurfacingMode = true; break;
            case 1289: s.m288Mode = s.brushSurfacingMode = false; break;
            case 1500: s.m500Mode = true; break;
            case 1501: s.SetM501Mode(true); s.m500Mode = false; break;
            case 1502: s.knockOutMode = true; s.m500Mode = false; break;
            case 1506: s.slottingMode = true; s.m500Mode = false; break;
            case 1510: s.formingMode = true; s.m500Mode = false; break;
            case 1560: s.markingMode = true; s.m500Mode = false; break;
            case 1592: s.m592Mode = true; break;
            case 1692: s.upPointMode = true; break;
            case 1693: s.upPointMode = false; break;
            case 1696: s.m696Mode = true; s.m500Mode = false; break;
            case 1697: s.m696Mode = false; s.m500Mode = true; break;
            default: break;  // an M code of its own kind only makes its action
        }
    });
}

// M12 turns nibbling on; its action is published once.
int MachineActionBuilder::OnM12(INCCode* code) {
    return Act(code, [](MachineState& s) {
        s.nibblingMode = true;
        s.m500Mode = false;
    });
}

int MachineActionBuilder::OnM13(INCCode* code) {
    return Act(code, [](MachineState& s) {
        // Ends the processing modes together and returns to M500. Cutting, mild, up-point and
        // multi-tap modes are not touched and need their own codes.
        s.knockOutMode = s.slottingMode = s.formingMode = s.markingMode = false;
        s.nibblingMode = s.m08Mode = s.m180Mode = s.m288Mode = false;
        s.m501Mode = s.m592Mode = s.m696Mode = false;
        s.m500Mode = true;
    });
}

int MachineActionBuilder::OnM101(INCCode* code) {
    return Act(code, [](MachineState& s) {
        s.cuttingMode = false;
        // Arms OnM103: after an M101, the first M103 publishes state 1, and the second and later
        // ones publish 0 until the next M101.
        s.firstPierceState = -1;
    });
}

int MachineActionBuilder::OnM103(INCCode* code) {
    const int pie = code->HasValue("A") ? CodeLong(code, "A") : 1;
    return Act(code, [pie](MachineState& s) {
        if (s.firstPierceState == -1) {
            s.firstPierceState = 1;
        } else if (s.firstPierceState == 1) {
            s.firstPierceState = 0;
        }
        s.pieType = pie;
    });
}

// M104 ends a cut: by Z, at M00, at M01 or at M180 (modes 2 to 5); a plain
// M104 is mode 1, "M104_NoEnd".
int MachineActionBuilder::OnM104(INCCode* code) {
    int mode = 1;
    // Starts from the stored Z, so an M104 without Z leaves the earlier value in place. The tests
    // below are in order of priority: a code with both Z and M00 gets mode 2.
    double z = m_state.m104ZValue;
    if (code->HasValue("Z")) {
        mode = 2;
        z = CodeDouble(code, "Z");
    } else if (code->HasValue("M00")) {
        mode = 3;
    } else if (code->HasValue("M01")) {
        mode = 4;
    } else if (code->HasValue("M180")) {
        mode = 5;
    }
    return Act(code, [=](MachineState& s) {
        s.m104Mode = mode;
        s.m104ZValue = z;
    });
}

int MachineActionBuilder::OnMultiTap(INCCode* code) {
    const int number = CodeLong(code, "M");
    // Nearest of the tap sizes; a tie goes to the larger, which comes first.
    double diameter = 8.0;
    double best = 1000000.0;
    if (code->HasValue("MT/")) {
        const double wanted = CodeDouble(code, "MT/");
        for (double size : {8.0, 6.0, 5.0, 4.0, 3.0, 2.5}) {
            double d = std::fabs(wanted - size);
            // Also turns a difference that is not a number into the starting value of best, which
            // is never smaller, so the 8.0 default stands. A request of 7 is 1 away from both 8
            // and 6 and takes 8, while 2.7 takes 2.5.
            if (!(d < 1000000.0)) d = 1000000.0;
            if (d < best) {
                best = d;
                diameter = size;
            }
        }
    }
    return Act(code, [=](MachineState& s) {
        s.multiTapMode = true;
        s.multiTapNo = number;
        s.multiTapDiameter = diameter;
    });
}

int MachineActionBuilder::OnU(INCCode* code) {
    m_state.recording = true;
    m_state.macroNumber = CodeLong(code, "U");
    return 0;
}

int MachineActionBuilder::OnV(INCCode*) {
    m_state.recording = false;
    return 0;
}

int MachineActionBuilder::OnW(INCCode* code) {
    const int number = CodeLong(code, "W");
    auto macro = m_macros.find(number);
    if (macro == m_macros.end()) {
        Error(code, "macro " + std::to_string(number) + " was never recorded; nothing replayed");
        return 1;
    }
    // Tested before any state is changed, so a refused call leaves the replay flags and the
    // pattern index as they were.
    if (!MayReplay(code, number, macro->second.size(), 1)) return 1;
    // One replay at the macro's own place: it is its own last repetition, so
    // its last code looks ahead to the code after the W.
    const bool wasReplaying = m_state.replaying;
    const bool wasLast = m_lastRepetition;
    m_state.replaying = true;
    m_lastRepetition = true;
    m_state.SetPatternIndex(0, 0);
    CodeList codes = macro->second;  // see OnGridRepeat
    Walk(codes, ListKind::Macro);
    m_state.replaying = wasReplaying;
    m_lastRepetition = wasLast;
    return 0;
}

int MachineActionBuilder::OnXY(INCCode* code) {
    if (m_stopped) return 0;
    double x, y;
    Target(code, x, y);
    MachineAction* a = NewAction();
    // Without an origin the head is first put on the target, so the second MoveTo starts where it
    // ends and the first hit has no travel.
    if (!m_state.originSet) m_state.MoveTo(x, y);
    // Act is not used because the tool change has to come between the two moves, and punchOn must
    // be true when the action is published. The two flags tell ChangeTool which of T and C were
    // really written.
    m_state.ChangeTool(code->HasValue("T"), code->HasValue("C"), CodeLong(code, "T"), CodeDouble(code, "C"));
    m_state.MoveTo(x, y);
    m_state.SetCurrentCode(code);
    m_state.punchOn = true;
    m_state.Publish(*a);
    Append(a);
    return 0;
}

int MachineActionBuilder::OnE(INCCode* code) {
    const int e = CodeLong(code, "E");
    m_state.SetCurrentCode(code);
    // Values 1 to 100 also set the cutting condition and are written back to the action already
    // made, if there is one. Any other value, such as 101, only reaches the pierce condition and
    // nextEValue below.
    if (e >= 1 && e <= 100) {
        m_state.SetE(e);
        // The action before the E code learns the condition that follows it.
        if (IMachineAction* last = LastAction()) last->SetDouble("Next_E_Value", e);
    }
    m_state.SetPierceE(e);
    m_state.nextEValue = e;
    return 0;
}

int MachineActionBuilder::OnT(INCCode* code) {
    const int tool = CodeLong(code, "T");
    // kToolStep leaves CommitTool out, so this action shows the tool just as SetTool left it; the
    // next Act without that flag commits it.
    return Act(code, [tool](MachineState& s) { s.SetTool(tool, false, 0.0); }, kToolStep);
}

int MachineActionBuilder::OnF(INCCode* code) {
    m_state.SetCurrentCode(code);
    m_state.fSet = true;
    // Makes no action; the feed stays in the state for the actions that follow.
    m_state.fValue = CodeLong(code, "F");
    return 0;
}
