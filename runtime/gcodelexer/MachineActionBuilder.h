// MachineActionBuilder: turns the code records of one NC program into the
// machine actions the estimation server prices. It walks the code list once,
// hands each record to the handler of its type, lets the handler change the
// machine state and create actions, and finishes with the tool and multi-tap
// look-ahead passes. It also records and replays macros (U ... V, W), repeats
// them over the G98 grid (G75, G76) and keeps the G72, G93 and G98 settings.
//
// A block whose counts or pitches cannot give a finite expansion (a zero
// nibbling pitch, a shear-proof line of no hits, ...) adds an error naming its
// line and creates nothing; the build goes on. A program that expands beyond
// kMaxActions stops with an error instead of exhausting memory. A macro that
// calls itself while it is being recorded is an error for that call.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/gcodelexer/MachineState.h"

class IMachineAction;
class INCCode;
class MachineAction;

class MachineActionBuilder {
public:
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    static constexpr std::size_t kMaxActions = 5'000'000;
    // Codes one macro may record: far beyond any real macro, and a bound on
    // macros that grow by replaying each other while recording.
    static constexpr std::size_t kMaxMacroCodes = 100'000;
#else
    // The fuzz build: small enough that any program is priced within the
    // fuzzer's time limit per input under the sanitizers.
    static constexpr std::size_t kMaxActions = 20'000;
    static constexpr std::size_t kMaxMacroCodes = 1'000;
#endif
    // The longest dwell taken (seconds, a day); longer or negative ones and
    // numbers that are not finite are errors for their block.
    static constexpr double kMaxDwellSeconds = 86'400;

    MachineActionBuilder();
    virtual ~MachineActionBuilder();
    MachineActionBuilder(const MachineActionBuilder&) = delete;
    MachineActionBuilder& operator=(const MachineActionBuilder&) = delete;

    // The parser's lists: actions are appended (the parser owns them), codes
    // are read (the parser owns them).
    void SetActionList(std::vector<IMachineAction*>* actions) { m_actions = actions; }
    void SetCodeList(std::list<INCCode*>* codes) { m_codes = codes; }
    int Build();

    MachineState& State() { return m_state; }
    // "line N: ..." for every block that could not be expanded.
    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    using Handler = int (MachineActionBuilder::*)(INCCode*);
    using CodeList = std::list<INCCode*>;
    enum class ListKind { Program, Macro, Scratch };
    enum Skip : unsigned { kNoMoveStep = 1, kNoHitStep = 2, kToolStep = 4 };

    void Register();
    void Walk(CodeList& list, ListKind kind);
    int Dispatch(int type, INCCode* code);
    void Error(INCCode* code, const std::string& text);
    bool Room(INCCode* code, double count);
    // Whether replaying `macro` `times` times may go on: a macro never
    // replays itself while it is being recorded, and a recording stays
    // within kMaxMacroCodes.
    bool MayReplay(INCCode* code, int number, std::size_t size, double times);
    MachineAction* NewAction();
    void Append(MachineAction* action);
    IMachineAction* LastAction() const;
    // The common steps of a single-action handler around `change`.
    template <class Change>
    int Act(INCCode* code, Change change, unsigned skip = 0);
    // The code's X and Y, each through the offsets when given, else the
    // current position. Under G91 a given value is a distance from the
    // current position.
    void Target(INCCode* code, double& x, double& y, bool offsets = true);
    // The code's coordinate on one axis as an absolute position of the
    // program (before offsets): as written under G90, the current position
    // plus the value under G91; `current` is the current position on that
    // axis in program coordinates, used when the code has no such value.
    double ProgramCoordinate(INCCode* code, const char* axis, double current) const;
    bool Incremental(INCCode* code) const;
    void OffsetOf(double& dx, double& dy) const;

    // Handlers of the codes without motion of their own.
    int OnNothing(INCCode*) { return 0; }
    int OnG04(INCCode* code);
    int OnG05(INCCode* code);
    int OnG06(INCCode* code);
    int OnG25(INCCode* code);
    int OnG50(INCCode* code);
    int OnG70(INCCode* code);
    int OnG72(INCCode* code);
    int OnGridRepeat(INCCode* code);
    int OnG92(INCCode* code);
    int OnG93(INCCode* code);
    int OnG98(INCCode* code);
    int OnMCode(INCCode* code);
    int OnM12(INCCode* code);
    int OnM13(INCCode* code);
    int OnM101(INCCode* code);
    int OnM103(INCCode* code);
    int OnM104(INCCode* code);
    int OnMultiTap(INCCode* code);
    int OnU(INCCode* code);
    int OnV(INCCode* code);
    int OnW(INCCode* code);
    int OnXY(INCCode* code);
    int OnE(INCCode* code);
    int OnT(INCCode* code);
    int OnF(INCCode* code);

    // Moves and arcs. The laser cycles drive them with points already placed,
    // so their coordinates skip the offsets.
    int OnG00(INCCode* code) { return MoveG00(code, true); }
    int OnG01(INCCode* code) { return MoveG01(code, true); }
    int OnG02(INCCode* code) { return MoveArc(code, true, true); }
    int OnG03(INCCode* code) { return MoveArc(code, false, true); }
    int MoveG00(INCCode* code, bool offsets);
    int MoveG01(INCCode* code, bool offsets);
    int MoveArc(INCCode* code, bool clockwise, bool offsets);

    // Punch hit patterns.
    void Hit(INCCode* code, double x, double y, bool first, bool last, double indexAngle,
             int repeat = 1);
    void BasePoint(double& x, double& y) const;
    void ArcHits(INCCode* code, int count, double step);
    int OnG26(INCCode* code);
    int OnG28(INCCode* code);
    int OnG29(INCCode* code);
    int OnGrid(INCCode* code);
    int OnG66(INCCode* code);
    int OnG68(INCCode* code);
    int OnLineNibble(INCCode* code);
    int OnG78(INCCode* code);
    int OnReplay(INCCode* code);

    // Laser shape cycles.
    int OnShapeCycle(INCCode* code);
    INCCode* OwnCode(INCCode* code);
    void CycleMove(int type, double x, double y, const double* radius = nullptr, bool endPoint = true);

    std::unordered_map<int, Handler> m_handlers;
    std::unordered_map<int, bool> m_recorded;
    MachineState m_state;
    std::vector<IMachineAction*>* m_actions = nullptr;
    CodeList* m_codes = nullptr;
    std::map<int, CodeList> m_macros;
    // The walk's look-ahead across replays: the code after the block being
    // replayed, and whether the last repetition is running. They belong to
    // one build, so a second parse starts from the same values as the first.
    INCCode* m_outerNext = nullptr;
    bool m_lastRepetition = false;
    // Codes the laser cycles make to drive the move handlers.
    std::vector<std::unique_ptr<INCCode>> m_ownedCodes;
    // Frame of the cycle being driven: reference point and rotation.
    double m_cycleX = 0, m_cycleY = 0, m_cycleCos = 1, m_cycleSin = 0;
    std::vector<std::string> m_errors;
    bool m_stopped = false;
    // G90/G91 are modal: a line carrying one sets the distance mode of the
    // lines after it. Points a pattern places are absolute whatever the mode.
    bool m_incremental = false;
    bool m_pointsPlaced = false;
};
