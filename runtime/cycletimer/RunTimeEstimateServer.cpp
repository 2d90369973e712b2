// The run-time estimation server.
#include "runtime/cycletimer/RunTimeEstimateServer.h"

#include <algorithm>

#include <cmath>
#include <typeinfo>

#include "platform/core/Assert.h"
#include "runtime/formulaeval/EvaluationContext.h"
#include "runtime/formulaeval/IParam.h"
#include "runtime/formulaeval/NameLookup.h"
#include "runtime/gcodelexer/GcodeLexer.h"
#include "runtime/gcodelexer/MachineAction.h"
#include "runtime/presscatalog/MachineSpec.h"
#include "runtime/presscatalog/MachineSpecSerializer.h"

namespace {

// Two or more identical hits in one action cost this share of a single hit
// each: the press does not stop between them.
constexpr double kRepeatFactor = 0.8535;
constexpr double kInch = 25.4;

// The server whose providers are on the context, and how many servers live.
RunTimeEstimateServer* s_active = nullptr;
int s_live = 0;

// A formula's or parameter's value, when it is a number.
bool Number(EvaluationContext* ctx, formulaeval::NameLookup& name, double& value) {
    const bool evaluate = true;
    IParam* p = name.Get(ctx, evaluate);
    if (p == nullptr) return false;
    // The type tag decides the cast. A result of any other type gives false, like a missing one,
    // and leaves value as the caller set it.
    if (p->GetType() == PARAM_DOUBLE) {
        value = static_cast<IDouble*>(p)->GetValue();
        return true;
    }
    if (p->GetType() == PARAM_FLOAT) {
        value = static_cast<IFloat*>(p)->GetValue();
        return true;
    }
    return false;
}

bool Text(EvaluationContext* ctx, formulaeval::NameLookup& name, std::string& value) {
    const bool evaluate = true;
    IParam* p = name.Get(ctx, evaluate);
    if (p == nullptr || p->GetType() != PARAM_STRING) return false;
    value = static_cast<IString*>(p)->GetValue();
    return true;
}

std::string MachineNameOf(RtPreference& preference) {
    std::string name = "RQ";
    preference.GetMachineName(name);
    return name;
}

// The names the estimate asks for, each with its remembered lookup.
// Distinct formula failures named per estimate; the count covers the rest.
constexpr std::size_t kMaxFormulaWarnings = 20;

// These lookups have namespace scope, so every server in the process shares them. The seven from
// here to Dwell_Time are asked while an action is priced as punching.
formulaeval::NameLookup kPunchTime("Punch_Time");
formulaeval::NameLookup kMoveTime("Move_Time");
formulaeval::NameLookup kToolExchangeTime("Tool_Exchange_Time");
formulaeval::NameLookup kNibblingTime("Nibbling_Time");
formulaeval::NameLookup kRepositionTime("Reposition_Time");
formulaeval::NameLookup kOtherTime("Other_Time");
formulaeval::NameLookup kDwellTime("Dwell_Time");
// Asked instead of the seven above while an action is priced as cutting. There the overall total
// comes from Cut_Total_Time alone, not from a sum of the parts.
formulaeval::NameLookup kPierceTime("M103M104_Time");
formulaeval::NameLookup kG00MoveTime("G00_Move_Time");
formulaeval::NameLookup kG50Time("G50_Time");
formulaeval::NameLookup kCuttingMoveTime("G01G02G03_Move_Time");
formulaeval::NameLookup kLaserOtherTime("LC_Other_Time");
formulaeval::NameLookup kCutTotalTime("Cut_Total_Time");
formulaeval::NameLookup kStartEndMachine("Program_Starting_Ending_Mac");
formulaeval::NameLookup kStartEndTime("Program_Starting_Ending_Time");

// The parser's own actions, whose variables are read without the search by
// name; null for an action of another class, which is asked by name.
MachineAction* OwnAction(IMachineAction* action) {
    // The comparison is exact: a class derived from MachineAction also gets null and is asked by
    // name. The action must not be null, since typeid would throw on it.
    return &typeid(*action) == &typeid(MachineAction) ? static_cast<MachineAction*>(action) : nullptr;
}

}  // namespace

RunTimeEstimateServer::RunTimeEstimateServer() {
    ++s_live;
    Activate();
}

// The copy is not put on the context; Activate does that when it first selects a specification or
// estimates. m_current stays valid in it because m_specs shares ownership of the object it points
// to.
RunTimeEstimateServer::RunTimeEstimateServer(const RunTimeEstimateServer& other)
    : m_preference(other.m_preference),
      m_turretDB(other.m_turretDB),
      m_specs(other.m_specs),
      m_current(other.m_current),
      m_toolDetails(other.m_toolDetails),
      m_toolExCount(other.m_toolExCount),
      m_repoCount(other.m_repoCount) {
    ++s_live;
}

RunTimeEstimateServer& RunTimeEstimateServer::operator=(const RunTimeEstimateServer& other) {
    if (this == &other) return *this;
    // The context holds the providers' addresses, and assigning m_specs can delete the
    // specification it still points to. An active server therefore steps off first and goes back
    // with the new m_current afterwards.
    const bool wasActive = s_active == this;
    if (wasActive) Deactivate();
    m_preference = other.m_preference;
    m_turretDB = other.m_turretDB;
    m_specs = other.m_specs;
    m_current = other.m_current;
    m_toolDetails = other.m_toolDetails;
    m_toolExCount = other.m_toolExCount;
    m_repoCount = other.m_repoCount;
    if (wasActive) Activate();
    return *this;
}

RunTimeEstimateServer::~RunTimeEstimateServer() {
    // The members still exist here, so their addresses leave the context before they are
    // destroyed.
    if (s_active == this) Deactivate();
    m_current = nullptr;
    m_specs.clear();
    PLAT_ASSERT(s_live > 0);
    if (--s_live == 0) DebugShutDown();
}

// The order of pushing is the order of precedence, because the oldest provider answers first: a
// name known to both the preferences and the specification is answered by the preferences.
void RunTimeEstimateServer::Activate() {
    if (s_active == this) return;
    if (s_active != nullptr) s_active->Deactivate();
    EvaluationContext* ctx = EvaluationContext::GetInstance();
    ctx->PushParamProvider(&m_preference);
    ctx->PushParamProvider(&m_turretDB);
    if (m_current != nullptr) ctx->PushParamProvider(m_current);
    s_active = this;
}

void RunTimeEstimateServer::Deactivate() {
    EvaluationContext* ctx = EvaluationContext::GetInstance();
    ctx->PopParamProvider(&m_preference);
    ctx->PopParamProvider(&m_turretDB);
    for (auto& s : m_specs) ctx->PopParamProvider(s.second.get());
    if (s_active == this) s_active = nullptr;
}

bool RunTimeEstimateServer::LoadMachineSpecs(const int& machineType, const std::string& path) {
    m_errors.clear();
    // The old specifications go before the file is read, so a failed load leaves m_current null
    // and RuntimeEstimate refuses to run until a selection succeeds.
    ResetMachineSpec();
    const std::string name = MachineNameOf(m_preference);
    MachineSpecSerializer serializer;
    if (!serializer.LoadMachineSpec(path, machineType, name)) {
        m_errors.push_back(serializer.GetLastError().empty() ? "cannot load machine specification '" + path + "'"
                                                             : serializer.GetLastError());
        return false;
    }
    const bool produced = !serializer.m_machineSpecs.empty();
    for (MachineSpec* spec : serializer.m_machineSpecs) {
        // The shared pointer takes the raw object over at once; when emplace refuses a repeated
        // name, the duplicate is deleted at the end of this pass.
        std::shared_ptr<MachineSpec> owned(spec);
        m_specs.emplace(spec->GetMachineName(), std::move(owned));  // a repeated name keeps the first
    }
    serializer.m_machineSpecs.clear();
    // When nothing bears the preferred name, the specifications just read stay in m_specs, so
    // InitCycleTimer can still select one of them by its own name.
    if (!InitCycleTimer(name)) {
        m_errors.push_back("machine specification '" + path + "' has no machine named '" + name + "'");
        return false;
    }
    return produced;
}

// The specification selected before leaves the context, so the formulas of
// the new one answer (the context asks the oldest provider first).
bool RunTimeEstimateServer::InitCycleTimer(const std::string& machineName) {
    auto it = m_specs.find(machineName);
    if (it == m_specs.end()) return false;
    // Activation comes before the swap, so that the preferences and stations are already on the
    // context and the new specification lands behind them.
    Activate();
    EvaluationContext* ctx = EvaluationContext::GetInstance();
    if (m_current != nullptr && m_current != it->second.get()) ctx->PopParamProvider(m_current);
    m_current = it->second.get();
    ctx->PushParamProvider(m_current);
    m_current->ParseExpressions();
    m_current->CalculateFixedExps();
    return true;
}

void RunTimeEstimateServer::ResetMachineSpec() {
    // The specifications are taken off the context before clear() can delete them. Preferences and
    // stations stay on it, so the server remains the active one.
    if (s_active == this) {
        EvaluationContext* ctx = EvaluationContext::GetInstance();
        for (auto& s : m_specs) ctx->PopParamProvider(s.second.get());
    }
    m_specs.clear();
    m_current = nullptr;
}

bool RunTimeEstimateServer::RuntimeEstimate(std::FILE* /*file*/, const std::string& ncFile, int unitMode,
                                            double& punchTime, double& nibblingTime, double& toolExchangeTime,
                                            double& repositionTime, double& moveTime, double& cuttingMoveTime,
                                            double& pierceTime, double& otherTime, double& totalTime,
                                            bool withStartEnd) {
    m_errors.clear();
    m_programCutShort = false;
    if (m_current == nullptr) {
        m_errors.push_back("no machine specification is selected");
        return false;
    }
    Activate();
    EvaluationContext* ctx = EvaluationContext::GetInstance();

    // The thickness is the host's, in the program's unit. Each estimate
    // converts it from what the host stored, and puts the stored value back
    // afterwards; a G06 in the program changes it for this run only.
    const bool evaluate = false;
    IParam* stored = m_preference.FindParameter("Thickness", evaluate);
    const bool hadThickness = stored != nullptr && stored->GetType() == PARAM_DOUBLE;
    const double thickness = hadThickness ? static_cast<IDouble*>(stored)->GetValue() : 0.0;
    std::unique_ptr<RtPreference> untouched;
    // With no numeric thickness stored there is no value to put back, so the whole preference
    // object is copied; assigning it back removes a Thickness that a G06 added.
    if (!hadThickness) untouched = std::make_unique<RtPreference>(m_preference);
    // An inch program with 0.125 stored is priced with 0.125 * 25.4 = 3.175.
    if (hadThickness && unitMode != 1) m_preference.SetThickness(thickness * kInch);
    // Every return below has to call this. Otherwise the next estimate would take the changed
    // thickness for the host's and, in inches, convert it again: 3.175 would become 80.645.
    auto restoreThickness = [&]() {
        if (hadThickness) {
            m_preference.SetThickness(thickness);
        } else if (m_preference.FindParameter("Thickness", evaluate) != nullptr) {
            m_preference = *untouched;
        }
    };

    IGcodeLexer* parser = nullptr;
    CreateParser(&parser);
    if (parser == nullptr) {
        restoreThickness();
        m_errors.push_back("out of memory for the NC program parser");
        return false;
    }
    parser->SetFile(ncFile.c_str());
    parser->SetMode(unitMode);
    std::vector<IMachineAction*>* actions = nullptr;
    const long parsed = parser->GetActions(&actions);
    m_errors = parser->GetErrors();
    if (parsed != 0 || actions == nullptr) {
        m_programCutShort = parsed == 2;
        DeleteParser(parser);
        restoreThickness();
        return false;
    }

    const std::string machineName = MachineNameOf(m_preference);
    punchTime = nibblingTime = toolExchangeTime = repositionTime = moveTime = 0;
    cuttingMoveTime = pierceTime = otherTime = totalTime = 0;
    if (withStartEnd) {
        std::string mac;
        double t = 0;
        // No action is on the context yet, so these formulas are evaluated without any action's
        // variables. The time counts only when the machine they name equals the preferred one.
        if (Text(ctx, kStartEndMachine, mac) && mac == machineName && Number(ctx, kStartEndTime, t)) otherTime += t;
    }

    m_toolExCount = 0;
    m_repoCount = 0;
    m_formulaFailures = 0;
    const int machineType = m_current->GetMachineType();
    int costMode = machineType;
    // Formulas that fail leave their time out of the totals; each distinct
    // failure is named once, with the first action it struck and a count.
    struct Failure {
        std::size_t firstAction;
        std::string code;
        std::size_t actions;
    };
    std::vector<std::pair<std::string, Failure>> failures;
    // Drops the errors the start and end lookups left, which would otherwise be charged to the
    // first action.
    ctx->ClearErrors();
    std::size_t actionIndex = 0;
    for (IMachineAction* action : *actions) {
        ++actionIndex;
        double P = 0, X = 0, M = 0, N = 0, R = 0, O = 0;
        m_current->ResetExpressions();
        ctx->PushParamProvider(action);
        MachineAction* own = OwnAction(action);
        // Counted from the action's own flag, so a tool change counts even when Tool_Exchange_Time
        // fails or the action is priced as cutting.
        if (own ? own->Get(mv::IsChangeTool) : action->GetBOOL("IsChangeTool")) ++m_toolExCount;
        std::string codeCopy;
        const std::string& code = own ? own->Get(mv::Cur_NC_Code) : (codeCopy = action->GetString("Cur_NC_Code"));
        if (code == "G06") {
            m_preference.SetThickness(own ? own->Get(mv::G06_Thickness) : action->GetDouble("G06_Thickness"));
        }
        // Type 4 starts in the punching branch, since costMode is then 4 and not 1. The switch
        // already applies to the action that carries it: in hit, M100, cut, M101, hit, the M100
        // and the cut are priced as cutting, the other three as punching.
        if (machineType == 4) {
            if (code == "M100") costMode = 1;
            if (code == "M101") costMode = 2;
        }
        if (costMode == 1) {
            double v = 0;
            if (Number(ctx, kPierceTime, v)) pierceTime += v;
            if (Number(ctx, kG00MoveTime, v)) moveTime += v;
            if (Number(ctx, kG50Time, v)) moveTime += v;
            if (Number(ctx, kCuttingMoveTime, v)) cuttingMoveTime += v;
            if (Number(ctx, kLaserOtherTime, v)) otherTime += v;
            if (Number(ctx, kCutTotalTime, v)) totalTime += v;
        } else {
            const int n = action->GetRepeatCount();
            if (Number(ctx, kToolExchangeTime, X)) toolExchangeTime += X;
            if (Number(ctx, kPunchTime, P)) {
                // With P = 0.5 and n = 3 this gives 3 * 0.5 * 0.8535 = 1.28025; a single hit would
                // stay at 0.5.
                if (n > 1) P = n * P * kRepeatFactor;
                punchTime += P;
                const int tool =
                    static_cast<int>(own ? own->Get(mv::Cur_NC_TNo) : action->GetDouble("Cur_NC_TNo"));
                const bool punchOn = own ? own->Get(mv::Punch_On) : action->GetBOOL("Punch_On");
                // Booked before the movement is taken out below, so a tool's time includes it.
                // Actions with the punch off, a time of practically zero or no positive tool
                // number leave no entry.
                if (punchOn && std::fabs(P) > 0.000001 && tool > 0) SetToolDetails(tool, n, P);
            }
            if (Number(ctx, kMoveTime, M)) {
                // Continuing the example, M = 0.2 becomes 0.51204 and P drops to 0.76821; their
                // sum in the total is 1.28025 again, so the movement is not counted twice.
                if (n > 1) M = n * M * kRepeatFactor;
                moveTime += M;
                // The punch formula's time includes the movement, which is
                // booked under the move time instead.
                P -= M;
                punchTime -= M;
            }
            if (Number(ctx, kNibblingTime, N)) nibblingTime += N;
            if (Number(ctx, kRepositionTime, R)) {
                if (R > 0) ++m_repoCount;
                repositionTime += R;
            }
            if (Number(ctx, kOtherTime, O)) otherTime += O;
            double D = 0;
            // Dwell has no output of its own and shows only in totalTime. A failed lookup leaves D
            // at 0.
            Number(ctx, kDwellTime, D);
            totalTime += P + X + M + N + R + O + D;
        }
        const std::vector<std::string> failed = ctx->GetErrors();
        if (!failed.empty()) {
            ++m_formulaFailures;
            // The evaluator adds a text for every level a failure passes up
            // through; the causes are what a specification's author needs.
            auto passedUp = [](const std::string& text) {
                return text.rfind("Failed to evaluate expression ", 0) == 0 ||
                       text.rfind("Failed to compute function ", 0) == 0 ||
                       text.rfind("Failed to prepare function argument", 0) == 0;
            };
            const bool anyCause = std::any_of(failed.begin(), failed.end(), [&](const std::string& t) { return !passedUp(t); });
            for (const std::string& text : failed) {
                // When only passed-up texts were reported they are kept, so that the failure still
                // gets a line.
                if (anyCause && passedUp(text)) continue;
                auto known = std::find_if(failures.begin(), failures.end(),
                                          [&](const auto& f) { return f.first == text; });
                // The text is the key. Once the list is full a new text is no longer named, but
                // its action is still in m_formulaFailures.
                if (known != failures.end()) {
                    ++known->second.actions;
                } else if (failures.size() < kMaxFormulaWarnings) {
                    failures.push_back({text, Failure{actionIndex, code, 1}});
                }
            }
            ctx->ClearErrors();
        }
        // An action left here would be older than the next one and would answer in its place.
        ctx->PopParamProvider(action);
        // Priced once: what its lookups made is not asked for again.
        if (own != nullptr) own->ReleaseLookups();
    }
    for (const auto& [text, f] : failures) {
        // A text first met at action 12 in a G27 and counted 5 times reads "formula failed at
        // action 12 (G27) and 4 more: ...".
        m_errors.push_back("formula failed at action " + std::to_string(f.firstAction) + " (" + f.code + ")" +
                           (f.actions > 1 ? " and " + std::to_string(f.actions - 1) + " more" : std::string()) +
                           ": " + text);
    }
    DeleteParser(parser);
    restoreThickness();
    return true;
}

// Adds to what the tool already has: 10 hits and then 5 make 15. RuntimeEstimate does not clear
// these details, unlike the two counters, so they run on over several programs until
// ResetToolDetails.
void RunTimeEstimateServer::SetToolDetails(int tool, int count, double time) {
    ToolDetail& d = m_toolDetails[tool];
    d.count += count;
    d.time += time;
}

bool RunTimeEstimateServer::GetToolDetails(int tool, int& count, double& time) {
    auto it = m_toolDetails.find(tool);
    if (it == m_toolDetails.end()) return false;
    count = it->second.count;
    time = it->second.time;
    return true;
}

// Appends the tools in ascending order, the order of the map. The result is the size of the whole
// list, which is the number of tools only when the list came in empty.
int RunTimeEstimateServer::GetTools(std::list<int>& tools) {
    for (const auto& d : m_toolDetails) tools.push_back(d.first);
    return static_cast<int>(tools.size());
}

void RunTimeEstimateServer::ResetToolDetails() { m_toolDetails.clear(); }
int RunTimeEstimateServer::GetToolExCount() { return m_toolExCount; }
int RunTimeEstimateServer::GetRepoCount() { return m_repoCount; }
