// The recognisers of the NC code builder and the questions they ask.
#include "runtime/gcodelexer/NCCodeBuilder.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/gcodelexer/NCCodes.h"

namespace {

// Turns one line of NC text into a typed code record. BuildCode walks an ordered table of
// recognisers, and the first row that takes the line makes the record, so the order of the rows
// decides between them. Matching and number parsing are done by functions loaded from a helper
// module, and a mask of the letters on the line spares calls that cannot succeed. The last matched
// code survives between calls so that coordinate-only lines can continue a motion, which means
// lines must be given in program order.
constexpr const char* kHelperModule = "GcodeLexerHelper";
// Factor from inches to millimetres, applied by ReadLength unless the unit mode is 1.
constexpr double kInch = 25.4;

// How one address is read: 'L' length, 'N' plain number, 'I' integer,
// 'G' the G90/G91 distance mode. A divisor below 0 stands for the unit
// divisor of the parse.
struct Op {
    const char* address;
    char kind;
    double divisor;
};

// The table is built once and shared, so it cannot hold a divisor that belongs to one parse;
// BuildCode replaces this negative mark with UnitDivisor() when it reads the address.
constexpr double U = -1.0;

// Pattern rows ask the matcher for their word, Modal rows compare their word with the last matched
// code, and Value rows read their addresses first and let accept decide.
enum class Kind { Pattern, Modal, Value };

using MakeFn = INCCode* (*)();
using HookFn = void (*)(CNCCodeBuilder&, const char*, INCCode*);
using AcceptFn = bool (*)(INCCode*);

// The before hook runs ahead of the ops, so an address found on the line overwrites the default
// the hook stored.
struct Row {
    Kind kind;
    const char* word;  // code word of a pattern or modal row
    MakeFn make;
    std::vector<Op> ops;
    HookFn before = nullptr;  // defaults, or a reading of its own
    AcceptFn accept = nullptr;  // value rows: the key test
};

template <class T>
INCCode* Make() {
    // A raw pointer: BuildCode deletes the record if the row turns the line down and otherwise
    // passes it to its caller.
    return new T;
}

bool HasM(INCCode* c) { return c->HasValue("M"); }
// Both bounds are inclusive. Presence is tested first because CodeLong would report a missing M as
// 0.
bool MIn(INCCode* c, int lo, int hi) {
    if (!c->HasValue("M")) return false;
    const int m = CodeLong(c, "M");
    return m >= lo && m <= hi;
}

// G04's dwell: X as a number in either form; only when neither form is
// found but an integer is, the integer counts hundredths.
void ReadG04(CNCCodeBuilder& b, const char* line, INCCode* code) {
    if (b.ReadValue(line, "X", code, 1.0) != 0) return;
    // The integer is read into a scratch record because X in the real record must be a double. An
    // integer read of 250 is stored as 2.5.
    INCCodeImpl scratch;
    if (b.ReadLong(line, "X", &scratch) != 0) {
        SetCodeDouble(code, "X", CodeLong(&scratch, "X") / 100.0);
    } else {
        // X is stored even when nothing was read, so a G04 record has a dwell in every case.
        SetCodeDouble(code, "X", 0.0);
    }
}

// Defaults for a line that leaves these addresses out: a G06 with only B keeps A at 6.4.
void DefaultsG06(CNCCodeBuilder&, const char*, INCCode* code) {
    SetCodeDouble(code, "A", 6.4);
    SetCodeLong(code, "B", 0);
}

// Pierce E for an M103 line without an E of its own; an E on the line replaces it.
void DefaultsM103(CNCCodeBuilder&, const char*, INCCode* code) { SetCodeLong(code, "E", 101); }

// M104 ends a cut in one of several ways; the first of M00, M01, M180 on the
// line is kept under its own name, otherwise its Z.
void ReadM104(CNCCodeBuilder& b, const char* line, INCCode* code) {
    for (const char* w : {"M00", "M01", "M180"}) {
        if (b.MatchCode(line, w) != 0) {
            // Only the presence of the key carries meaning; the 0 is a filler. MatchCode may also
            // have made this word the last matched code in place of M104.
            SetCodeLong(code, w, 0);
            return;
        }
    }
    b.ReadLength(line, "Z", code, 1.0);
}

// Built on the first call and shared by all builders, so rows must not hold anything that depends
// on one parse. Position is priority: general rows have to stay behind the specific ones they
// overlap with.
const std::vector<Row>& Recognisers() {
    static const std::vector<Row> rows = [] {
        // Reads the distance mode and counts as no coordinate, so a G90 or G91 alone cannot make a
        // modal row take the line.
        const Op MODE{"", 'G', 0};
        // The divisor matters only for numbers that the no-decimal parser reads; a number from the
        // decimal parser is never divided.
        auto L = [](const char* a, double d = U) { return Op{a, 'L', d}; };
        auto N = [](const char* a, double d) { return Op{a, 'N', d}; };
        auto I = [](const char* a) { return Op{a, 'I', 0}; };
        const std::vector<Op> xyU = {L("X"), L("Y"), MODE};
        // Unlike xyU, a number without a decimal point is taken as whole units here, not divided
        // by the unit divisor.
        const std::vector<Op> xy1 = {L("X", 1), L("Y", 1), MODE};
        const std::vector<Op> arc = {L("X", 1), L("Y", 1), L("R", 1), L("I", 1), L("J", 1), MODE};
        // J and C are plain numbers, free of the inch factor. Through the no-decimal parser 4500
        // becomes 45; a decimal 45.0 is stored as it is.
        const std::vector<Op> holeRow = {L("I"), N("J", 100), I("K"), I("T"), N("C", 100), MODE};
        const std::vector<Op> gridRow = {L("I"), I("P"), L("J"), I("K"), I("T"), N("C", 100), MODE};
        const std::vector<Op> shape34 = {L("X", 1), L("Y", 1), L("I", 1), L("J", 1), L("Q", 1), N("K", 1),
                                         L("H", 1), L("M", 1), I("A"), MODE};
        const std::vector<Op> replay39 = {L("X", 1), L("Y", 1), L("I", 1), N("J", 1), I("K"), MODE};
        const std::vector<Op> replay42 = {L("X", 1), L("Y", 1), L("I", 1), L("J", 1), I("P"), I("K"), N("Q", 1), MODE};
        auto P = [](const char* w, MakeFn m, std::vector<Op> ops = {}) { return Row{Kind::Pattern, w, m, std::move(ops)}; };
        auto V = [](MakeFn m, std::vector<Op> ops, AcceptFn a) { return Row{Kind::Value, "", m, std::move(ops), nullptr, a}; };
        std::vector<Row> r;
        r.push_back(P("G92", Make<G92_Code>, xyU));
        r.push_back(P("G93", Make<G93_Code>, xyU));
        r.push_back(P("G94", Make<G94_Code>, {I("P"), I("K"), L("Q", 1), L("D", 1), MODE}));
        // No ops, because ReadG04 stores X itself and a second read would undo its handling of the
        // integer form.
        r.push_back(Row{Kind::Pattern, "G04", Make<G04_Code>, {}, ReadG04});
        r.push_back(P("G05", Make<G05_Code>));
        r.push_back(Row{Kind::Pattern, "G06", Make<G06_Code>, {L("A", 1), I("B")}, DefaultsG06});
        r.push_back(P("G70", Make<G70_Code>, {L("X"), L("Y"), I("T"), N("C", 100), MODE}));
        r.push_back(P("G72", Make<G72_Code>, xyU));
        r.push_back(P("G50", Make<G50_Code>));
        r.push_back(P("G10", Make<G10_Code>));
        r.push_back(P("M13", Make<M13_Code>));
        r.push_back(P("M692", Make<M692_Code>));
        r.push_back(P("G98", Make<G98_Code>, {L("X"), L("Y"), L("I"), L("J"), I("P"), I("K")}));
        r.push_back(P("G75", Make<G75_Code>, {I("W"), I("Q")}));
        r.push_back(P("G76", Make<G76_Code>, {I("W"), I("Q")}));
        r.push_back(P("G78", Make<G78_Code>, {L("I"), N("J", 100), N("K", 100), L("P"), L("Q"), I("T"), N("C", 100)}));
        r.push_back(P("G79", Make<G79_Code>, {L("I"), N("J", 100), L("P"), L("Q"), I("T"), N("C", 100)}));
        r.push_back(P("G25", Make<G25_Code>, {L("X"), MODE}));
        r.push_back(P("G26", Make<G26_Code>, holeRow));
        r.push_back(P("G27", Make<G27_Code>, {L("X"), MODE}));
        r.push_back(P("G28", Make<G28_Code>, holeRow));
        r.push_back(P("G29", Make<G29_Code>, {L("I"), N("J", 100), N("P", 100), I("K"), I("T"), N("C", 100), MODE}));
        r.push_back(P("G36", Make<G36_Code>, gridRow));
        r.push_back(P("G37", Make<G37_Code>, gridRow));
        r.push_back(P("G66", Make<G66_Code>, {L("I"), N("J", 100), L("P"), L("Q"), L("D"), N("C", 100), I("T")}));
        r.push_back(P("G67", Make<G67_Code>, {L("I"), L("J"), L("P"), L("Q"), I("T"), N("C", 100)}));
        r.push_back(P("G68", Make<G68_Code>, {L("I"), N("J", 100), N("K", 100), L("P"), L("Q"), I("T"), N("C", 100)}));
        r.push_back(P("G69", Make<G69_Code>, {L("I"), N("J", 100), L("P"), L("Q"), I("T"), N("C", 100)}));
        r.push_back(P("G00", Make<G00_Code>, xyU));
        r.push_back(P("G01", Make<G01_Code>, xy1));
        r.push_back(P("G02", Make<G02_Code>, arc));
        r.push_back(P("G03", Make<G03_Code>, arc));
        r.push_back(P("G111", Make<G111_Code>, {L("X", 1), L("Y", 1), L("I", 1), L("J", 1), L("Q", 1), N("K", 1),
                                               L("R", 1), L("C", 1), L("H", 1), L("M", 1), I("A"), MODE}));
        r.push_back(P("G112", Make<G112_Code>, shape34));
        r.push_back(P("G113", Make<G113_Code>, shape34));
        r.push_back(P("G114", Make<G114_Code>, {L("X", 1), L("Y", 1), L("I", 1), I("J"), L("Q", 1), N("K", 1),
                                               L("R", 1), L("C", 1), L("H", 1), L("M", 1), I("A"), MODE}));
        // G115's I is the slot's angular extent in degrees: an angle, never
        // scaled by the program's unit as its lengths are.
        r.push_back(P("G115", Make<G115_Code>, {L("X", 1), L("Y", 1), N("I", 1), L("J", 1), L("Q", 1), N("K", 1),
                                               L("R", 1), L("H", 1), L("M", 1), I("A"), MODE}));
        r.push_back(P("G116", Make<G116_Code>, shape34));
        r.push_back(P("G126", Make<G126_Code>, replay39));
        r.push_back(P("G128", Make<G128_Code>, replay39));
        r.push_back(P("G129", Make<G129_Code>, {L("X", 1), L("Y", 1), L("I", 1), N("J", 1), N("P", 1), I("K"), MODE}));
        r.push_back(P("G136", Make<G136_Code>, replay42));
        r.push_back(P("G137", Make<G137_Code>, replay42));
        r.push_back(P("G150", Make<G150_Code>, {L("X", 1), L("Y", 1), L("E", 1), L("A", 1), L("B", 1), N("R", 1), MODE}));
        r.push_back(P("M08", Make<M08_Code>));
        r.push_back(P("M12", Make<Nibbling_Code>));
        r.push_back(P("M100", Make<M100_Code>));
        r.push_back(P("M101", Make<M101_Code>));
        r.push_back(Row{Kind::Pattern, "M103", Make<M103_Code>, {I("E"), I("A")}, DefaultsM103});
        r.push_back(Row{Kind::Pattern, "M104", Make<M104_Code>, {}, ReadM104});
        r.push_back(P("M110", Make<M110_Code>));
        // The number decides, so the row reads M first and tests it afterwards. M115 is taken
        // here, while M120 fails the test, its record is deleted and the search goes on to the
        // next row.
        r.push_back(V(Make<MultiTap_Code>, {I("M"), N("MT/", 1)}, [](INCCode* c) { return MIn(c, 111, 118); }));
        r.push_back(P("M120", Make<M120_Code>));
        r.push_back(P("M121", Make<M121_Code>));
        r.push_back(P("M180", Make<M180_Code>));
        r.push_back(P("M288", Make<M288_Code>));
        r.push_back(P("M289", Make<M289_Code>));
        r.push_back(P("M500", Make<M500_Code>));
        r.push_back(P("M501", Make<M501_Code>));
        // The M ranges of this row and the next three do not overlap: 505 is a knock-out, 506
        // slotting, 559 forming, 560 marking and 570 a knock-out again.
        r.push_back(V(Make<KnockOut_Code>, {I("M")}, [](INCCode* c) { return MIn(c, 502, 505) || MIn(c, 570, 575); }));
        r.push_back(V(Make<Slotting_Code>, {I("M")}, [](INCCode* c) { return MIn(c, 506, 509); }));
        r.push_back(V(Make<Forming_Code>, {I("M")}, [](INCCode* c) { return MIn(c, 510, 559) || MIn(c, 800, 999); }));
        r.push_back(V(Make<Marking_Code>, {I("M")}, [](INCCode* c) { return MIn(c, 560, 569); }));
        r.push_back(P("M592", Make<M592_Code>));
        r.push_back(P("M693", Make<M693_Code>));
        r.push_back(P("M696", Make<M696_Code>));
        r.push_back(P("M697", Make<M697_Code>));
        // Takes any M number the rows above left over, so a new M row has to go before it. The
        // accept test also names the record from the integer, so 7 gives "M7" without leading
        // zeros. The cast holds because this row makes an M_Code.
        r.push_back(V(Make<M_Code>, {I("M")}, [](INCCode* c) {
            if (!HasM(c)) return false;
            std::string name = "M";
            name += std::to_string(CodeLong(c, "M"));
            static_cast<M_Code*>(c)->SetName(std::move(name));
            return true;
        }));
        // The E, U, V and W rows stand before the modal rows, so a line with a readable E and an X
        // after a G01 becomes an E_Code and not a continued move.
        r.push_back(V(Make<E_Code>, {I("E")}, [](INCCode* c) { return c->HasValue("E"); }));
        r.push_back(V(Make<U_Code>, {I("U")}, [](INCCode* c) { return c->HasValue("U"); }));
        r.push_back(V(Make<V_Code>, {I("V")}, [](INCCode* c) { return c->HasValue("V"); }));
        r.push_back(V(Make<W_Code>, {I("W")}, [](INCCode* c) { return c->HasValue("W"); }));
        // A line naming no motion code of its own continues the motion code of
        // an earlier line. The continued G00 reads its coordinates as a G00
        // line does (unit divisor), so one notation keeps one meaning.
        r.push_back(Row{Kind::Modal, "G00", Make<G00_Code>, xyU});
        r.push_back(Row{Kind::Modal, "G01", Make<G01_Code>, xy1});
        r.push_back(Row{Kind::Modal, "G02", Make<G02_Code>, arc});
        r.push_back(Row{Kind::Modal, "G03", Make<G03_Code>, arc});
        // Takes coordinates when no G00 to G03 is in force, as after an M08 line. It needs X or Y:
        // a lone T is turned down here and reaches the T row below, while T beside X is kept in
        // this record.
        r.push_back(V(Make<XY_Code>, {L("X"), L("Y"), I("T"), N("C", 100), MODE},
                      [](INCCode* c) { return c->HasValue("X") || c->HasValue("Y"); }));
        r.push_back(V(Make<T_Code>, {I("T")}, [](INCCode* c) { return c->HasValue("T"); }));
        r.push_back(V(Make<F_Code>, {I("F")}, [](INCCode* c) { return c->HasValue("F"); }));
        return r;
    }();
    return rows;
}

}  // namespace

CNCCodeBuilder::CNCCodeBuilder() : CNCCodeBuilder(kHelperModule) {}

CNCCodeBuilder::CNCCodeBuilder(const char* helperModule) {
    // The functions are looked up one by one. The matcher and the readers test their pointer
    // before use and answer 0 when it is null, so a module that does not load leads to lines not
    // being recognised.
    m_module = win::LoadLibrary(helperModule);
    if (m_module != nullptr) {
        m_isCodeType = plat::GetProc<IsCodeTypeFn>(m_module, "IsCodeType");
        m_parseDouble = plat::GetProc<ParseDoubleFn>(m_module, "ParseDouble");
        m_parseDoubleNoDecimal = plat::GetProc<ParseDoubleFn>(m_module, "ParseDoubleNoDecimal");
        m_parseLong = plat::GetProc<ParseLongFn>(m_module, "ParseLong");
    }
}

// The function pointers point into the module, so it has to stay loaded as long as the builder is
// in use.
CNCCodeBuilder::~CNCCodeBuilder() {
    if (m_module != nullptr) win::FreeLibrary(m_module);
}

void CNCCodeBuilder::SetLastCode(const char* text) {
    std::strncpy(m_lastCode, text, sizeof m_lastCode - 1);
    // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
    // hand; a longer text is cut.
    m_lastCode[sizeof m_lastCode - 1] = '\0';
}

// Marks the line as the one being built for the scope of one call; a call
// made inside another for the same line keeps the outer marking.
class CNCCodeBuilder::LineLetters {
public:
    // Sets one bit per letter found, bit 0 for A up to bit 25 for Z, so "G01X5" sets bits 6 and
    // 23. The line is recognised later by its pointer, so the buffer must not change while the
    // marking lasts.
    LineLetters(CNCCodeBuilder& builder, const char* line) : m_builder(builder) {
        if (line == nullptr || builder.m_lettersLine != nullptr) return;
        std::uint32_t letters = 0;
        for (const char* p = line; *p != '\0'; ++p) {
            // Clearing bit 0x20 folds lower case into upper. The subtraction is unsigned, so
            // characters below 'A' wrap to huge values and fail the test: 'x' gives 23, while '5'
            // is ignored.
            const unsigned upper = (static_cast<unsigned char>(*p) & ~0x20u) - 'A';
            if (upper < 26) letters |= 1u << upper;
        }
        builder.m_letters = letters;
        builder.m_lettersLine = line;
        m_owner = true;
    }
    // Only the object that set the marking removes it. Without this, another line read later into
    // the same buffer would be judged by the old letters.
    ~LineLetters() {
        if (m_owner) m_builder.m_lettersLine = nullptr;
    }
    // A copy would also count as owner and clear the marking while the first object is still in
    // scope.
    LineLetters(const LineLetters&) = delete;
    LineLetters& operator=(const LineLetters&) = delete;

private:
    CNCCodeBuilder& m_builder;
    bool m_owner = false;
};

// False means the address cannot be on the line; true only means it may be. Just the first letter
// is checked, so "MT/" passes on any line with an M. A line other than the marked one, or an
// address not starting with a letter, cannot be ruled out.
bool CNCCodeBuilder::MayCarry(const char* line, const char* address) const {
    if (line != m_lettersLine || address == nullptr) return true;
    const unsigned upper = (static_cast<unsigned char>(address[0]) & ~0x20u) - 'A';
    if (upper >= 26) return true;
    return (m_letters >> upper & 1u) != 0;
}

// Asks without touching the last matched code; MatchCode is the variant that records it.
int CNCCodeBuilder::AskIsCodeType(const char* line, const char* pattern) const {
    if (m_isCodeType == nullptr) return 0;
    // Anchored patterns ("^/") are read from the text itself.
    if (pattern != nullptr && pattern[0] != '^' && !MayCarry(line, pattern)) return 0;
    return m_isCodeType(line, pattern);
}

int CNCCodeBuilder::MatchCode(const char* line, const char* pattern) {
    const int answer = AskIsCodeType(line, pattern);
    // Only an answer of exactly 1 is recorded, although callers treat any nonzero answer as a
    // match.
    if (answer == 1) SetLastCode(pattern);
    return answer;
}

// Tries the decimal form first and stores it unscaled; only the no-decimal fallback is divided.
// When nothing is found the record is left alone, so a default stays in place.
int CNCCodeBuilder::ReadValue(const char* line, const char* address, INCCode* code, double divisor) {
    if (!MayCarry(line, address)) return 0;
    double v = 0.0;
    if (m_parseDouble != nullptr) {
        const int answer = m_parseDouble(line, address, &v);
        if (answer != 0) {
            SetCodeDouble(code, address, v);
            return answer;
        }
    }
    if (m_parseDoubleNoDecimal == nullptr) return 0;
    const int answer = m_parseDoubleNoDecimal(line, address, &v);
    if (answer != 0 && divisor != 0.0) SetCodeDouble(code, address, v / divisor);
    return answer;
}

// Same order of attempts as ReadValue, with the result brought to millimetres. Outside unit mode
// 1, a decimal 1.5 is stored as 38.1, and a no-decimal 2 with divisor 1 as 50.8.
int CNCCodeBuilder::ReadLength(const char* line, const char* address, INCCode* code, double divisor) {
    if (!MayCarry(line, address)) return 0;
    const double factor = m_unitMode == 1 ? 1.0 : kInch;
    double v = 0.0;
    if (m_parseDouble != nullptr) {
        const int answer = m_parseDouble(line, address, &v);
        if (answer != 0) {
            SetCodeDouble(code, address, v * factor);
            return answer;
        }
    }
    if (m_parseDoubleNoDecimal == nullptr) return 0;
    const int answer = m_parseDoubleNoDecimal(line, address, &v);
    if (answer != 0 && divisor != 0.0) SetCodeDouble(code, address, v / divisor * factor);
    return answer;
}

// Stores a 32-bit integer cell, so the value must be read back with CodeLong and not CodeDouble.
int CNCCodeBuilder::ReadLong(const char* line, const char* address, INCCode* code) {
    if (m_parseLong == nullptr || !MayCarry(line, address)) return 0;
    std::int32_t v = 0;
    const int answer = m_parseLong(line, address, &v);
    if (answer != 0) SetCodeLong(code, address, v);
    return answer;
}

// G90/G91 are read from the line but not recorded as the last matched code:
// a motion line that also names its distance mode must still be continued by
// the coordinate-only lines after it.
int CNCCodeBuilder::ReadDistanceMode(const char* line, INCCode* code) {
    if (AskIsCodeType(line, "G90") != 0) {
        code->DistanceModeGiven() = true;
        code->Absolute() = true;
    }
    // Tested second, so G91 wins when a line names both. With neither, the record keeps its
    // defaults: absolute, and not marked as given.
    if (AskIsCodeType(line, "G91") != 0) {
        code->DistanceModeGiven() = true;
        code->Absolute() = false;
    }
    return 0;
}

// Turns away block-delete lines, which start with a slash, and lines that open with a bracketed
// remark. A match also overwrites the last matched code with the pattern, so a motion in force is
// lost.
bool CNCCodeBuilder::IsProcessedLine(const char* line) {
    const int blockDelete = AskIsCodeType(line, "^/");
    if (blockDelete == 1) SetLastCode("^/");
    if (blockDelete != 0) return false;
    if (MatchCode(line, "^\\(.+\\)") != 0) return false;
    return true;
}

// Not a pure question: a matching end word, or the pattern of a skipped line, becomes the last
// matched code. Without a match that code is unchanged, and a following BuildCode can still
// continue a motion.
int CNCCodeBuilder::IsProgramEnd(const char* line) {
    if (line == nullptr) return 0;
    const LineLetters letters(*this, line);
    if (!IsProcessedLine(line)) return 0;
    for (const char* w : {"M02", "M30", "G10", "G50"}) {
        if (MatchCode(line, w) != 0) return 1;
    }
    return 0;
}

// Returns 0 with a new record in *out, which the caller then owns. Returns 1 and leaves *out
// untouched when out is null, the line is skipped or no row takes it.
int CNCCodeBuilder::BuildCode(const char* line, INCCode** out) {
    if (out == nullptr) return 1;
    const LineLetters letters(*this, line);
    if (!IsProcessedLine(line)) {
        // No modal row has this word, so coordinates after a skipped line do not continue the
        // earlier motion.
        SetLastCode("GCODE");
        return 1;
    }
    // Remembers that a modal row matched the motion in force but found none of its words, so the
    // reset at the end must not happen.
    bool continuing = false;
    for (const Row& row : Recognisers()) {
        if (row.kind == Kind::Pattern && MatchCode(line, row.word) == 0) continue;
        // After a G01 line, "X10 Y5" matches no pattern and is taken by the modal G01 row. With an
        // M08 line in between, the last code is M08, no modal row applies and the XY row takes it.
        if (row.kind == Kind::Modal && strcasecmp(m_lastCode, row.word) != 0) continue;
        if (row.kind != Kind::Pattern) {
            // A value row takes the line only for a value it read, and a
            // modal row only when the line carries one of its words: with
            // none of their addresses on the line, neither reads anything.
            bool any = false;
            for (const Op& op : row.ops) any = any || (op.kind != 'G' && MayCarry(line, op.address));
            if (!any) {
                if (row.kind == Kind::Modal) continuing = true;
                continue;
            }
        }
        INCCode* code = row.make();
        if (row.before != nullptr) row.before(*this, line, code);
        for (const Op& op : row.ops) {
            // Only a negative divisor is swapped; a 0 on an integer or distance-mode entry passes
            // through and is not used.
            const double divisor = op.divisor < 0 ? UnitDivisor() : op.divisor;
            switch (op.kind) {
                case 'L': ReadLength(line, op.address, code, divisor); break;
                case 'N': ReadValue(line, op.address, code, divisor); break;
                case 'I': ReadLong(line, op.address, code); break;
                default: ReadDistanceMode(line, code); break;
            }
        }
        // Pattern rows never get here with a refusal: once their word matched they keep the line
        // even if no address was read.
        if (row.kind == Kind::Value && !row.accept(code)) {
            delete code;
            continue;
        }
        if (row.kind == Kind::Modal) {
            // A line that carries none of the motion's words (a blank line, a
            // lone F or T, a G90) is not a move of length zero; it leaves the
            // motion code in force for the lines after it.
            bool carries = false;
            // The letter mask above only says that a word may be there; this checks that a value
            // was really read.
            for (const Op& op : row.ops) carries = carries || (op.kind != 'G' && code->HasValue(op.address));
            if (!carries) {
                delete code;
                continuing = true;
                continue;
            }
        }
        *out = code;
        return 0;
    }
    // Reached only when no row took the line. A blank line after G01 keeps G01 for the next
    // coordinates; otherwise the last code is reset. Lines taken by a value row, such as a lone T,
    // return earlier and leave the motion in force.
    if (!continuing) SetLastCode("GCODE");
    return 1;
}
