// One simulated machine step (a move, a hit, a tool change, a mode switch)
// with the named state variables the time formulas read. An action is a
// parameter provider: the estimation server pushes it on the evaluation
// context while it prices it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/formulaeval/IParamProvider.h"
#include "runtime/gcodelexer/detail/ParamStorage.h"

class IParam;

class IMachineAction : public IParamProvider {
public:
    IParam* FindParameter(const std::string& name, const bool& evaluate) override = 0;
    virtual int GetKind() = 0;
    // 0 stored, 1 when the name is not a variable of that kind.
    virtual int SetDouble(const std::string& name, double value) = 0;
    virtual int SetString(const std::string& name, const std::string& value) = 0;
    virtual int SetBOOL(const std::string& name, bool value) = 0;
    // The stored value, or false / "" / 0.0 when never set.
    virtual double GetDouble(const std::string& name) = 0;
    virtual bool GetBOOL(const std::string& name) = 0;
    virtual std::string GetString(const std::string& name) = 0;
    // How many identical hits the action stands for (1 but for the middle
    // action of an arc nibbling run).
    virtual int GetRepeatCount() = 0;
};

// The 70 state variables: 25 flags, 9 texts, 36 numbers. The names are what
// the formulas of machine specification files say, spelling included.
namespace mv {

enum Bool : int {
    Pre_TNo_AI, Cur_TNo_AI, Punch_On, KnockOut_Mode, Slotting_Mode, Forming_Mode, Marking_Mode,
    Nibbling_Mode, M08_Mode, M180_Mode, M288_Mode, M500_Mode, M501_Mode, M592_Mode, M696_Mode,
    Mild_Mode, MultiTap_Mode, Brush_Sufacing_Mode, UpPoint_Mode, HasXMoved, HasYMoved,
    Cutting_Mode, First_Pierce, IsFCodeSet, IsChangeTool, kBoolCount
};

enum Text : int {
    Cur_NC_Code, Pre_NC_Code, Next_NC_Code, Material_Type, M104_Mode, PreStartPoint, Start_Point,
    End_Point, F_Val, kTextCount
};

enum Number : int {
    Model_NC_TNo, Cur_NC_TNo, Next_NC_TNo, Model_NC_C_Value, Cur_NC_C_Value, Mac_Org_X, Mac_Org_Y,
    Pre_Mac_Coor_X, Pre_Mac_Coor_Y, Cur_Mac_Coor_X, Cur_Mac_Coor_Y, Cur_X_Start_Coordinate,
    Pre_X_End_Coordinate, Cur_Y_Start_Coordinate, Pre_Y_End_Coordinate, Cutting_Move_Distance,
    StartPoint_Speed_Setting, EndPoint_Speed_Setting, G93X, G93Y, MultiTap_No, MultiTap_Next_No,
    MultiTap_Diameter, G06_Thickness, Pre_E_Value, Cur_E_Value, Next_E_Value, Pierce_E_Value,
    Pre_Pierce_E_Value, M104_Z_Value, Cur_Action_Angle, G04_Time, Arc_Radius, Pre_Arc_Radius,
    Next_Arc_Radius, Pie_Type, kNumberCount
};

enum class Kind { Bool, Text, Number };

struct Variable {
    Kind kind;
    int index;
};

// The variable of that name (exact, case-sensitive); false when none.
bool Lookup(const std::string& name, Variable& out);
const char* BoolName(Bool v);
const char* TextName(Text v);
const char* NumberName(Number v);

}  // namespace mv

class MachineActionImpl : public IMachineAction {
public:
    MachineActionImpl();
    ~MachineActionImpl() override;
    MachineActionImpl(const MachineActionImpl&) = delete;
    MachineActionImpl& operator=(const MachineActionImpl&) = delete;

    // Lookups make their parameter once and keep it: a later setter does not
    // change what the next lookup of that name returns.
    IParam* FindParameter(const std::string& name, const bool& evaluate) override;
    int GetKind() override { return 0; }
    int SetDouble(const std::string& name, double value) override;
    int SetString(const std::string& name, const std::string& value) override;
    int SetBOOL(const std::string& name, bool value) override;
    double GetDouble(const std::string& name) override;
    bool GetBOOL(const std::string& name) override;
    std::string GetString(const std::string& name) override;
    int GetRepeatCount() override { return m_repeatCount; }

    // Direct access by variable, for the machine state's publication.
    void Set(mv::Bool v, bool value) {
        m_bools = value ? m_bools | (1u << v) : m_bools & ~(1u << v);
    }
    // Texts mostly repeat a handful of values (some longer than a string
    // keeps in place): read as a view, copied only when new to the thread.
    void Set(mv::Text v, std::string_view value);
    void Set(mv::Number v, double value);
    bool Get(mv::Bool v) const { return (m_bools >> v & 1u) != 0; }
    const std::string& Get(mv::Text v) const { return *m_shared->texts[v]; }
    double Get(mv::Number v) const;
    void SetRepeatCount(int count) { m_repeatCount = count; }
    // Frees the parameters the lookups made, once nothing uses them any more
    // (the estimation server, after pricing the action): an estimate of
    // millions of actions would otherwise keep some kilobytes for each.
    void ReleaseLookups();
    // The publication is complete: an action published with the same texts
    // and shared numbers as the one before shares that one's block.
    void Seal();

    // The evaluation context's lookup by slot (see ProviderIndex.h): a
    // name's variable, and FindParameter given it.
    static int SlotOf(const std::string& name);
    static IParam* FindBySlot(IParamProvider& provider, int slot, const std::string& name, bool evaluate);

    // The coordinates change from one hit to the next; every other number
    // and every text mostly stays as the action before left it.
    static constexpr int kOwnNumbers = 8;

    // The texts and the numbers that are not the action's own, shared by
    // consecutive actions that agree on all of them and copied when one of
    // them changes (so a program's actions cost about 120 bytes each).
    struct Shared {
        std::atomic<int> refs{1};
        std::array<const std::string*, mv::kTextCount> texts;
        std::array<double, mv::kNumberCount - kOwnNumbers> numbers;
    };

private:
    struct Cached {
        int key;        // KeyOf its variable
        IParam* param;  // constructed in storage, destroyed with the store
        bool live;      // holds this action's value (else one of an action before)
    };
    // Made at the first lookup: most actions are asked about by one pricing.
    struct Lookups {
        Lookups() = default;
        Lookups(const Lookups&) = delete;
        Lookups& operator=(const Lookups&) = delete;
        ~Lookups();
        std::vector<Cached> cache;
        // Each key's place in the cache plus one, 0 for none: a lookup finds
        // its entry at once instead of walking the cache.
        std::array<std::uint8_t, 3 * 100> where{};
        gcodelexer::detail::ParamStorage storage;
    };

    // A variable as one number: kind * 100 + index.
    static int KeyOf(const mv::Variable& var) { return static_cast<int>(var.kind) * 100 + var.index; }
    IParam* FindVariable(int key, const std::string& name);
    // The thread's lookup store of an action released before: the actions of
    // an estimate are priced one after the other, and each takes the store
    // over, with the values made for the one before, instead of making its
    // own: a value asked for again gets this action's value and keeps its
    // name, so no name is copied again.
    static std::unique_ptr<Lookups>& SpareLookups();
    IParam* MakeVariable(int key, const std::string& name);
    void Refresh(Cached& entry, const std::string& name);
    // The shared block, made the action's alone before it is changed.
    Shared& OwnShared();

    std::uint32_t m_bools = 0;  // one bit per mv::Bool
    int m_repeatCount = 1;
    Shared* m_shared;
    std::array<double, kOwnNumbers> m_own{};
    std::unique_ptr<Lookups> m_lookups;
};

class MachineAction : public MachineActionImpl {
public:
    MachineAction() = default;
    ~MachineAction() override;
};
