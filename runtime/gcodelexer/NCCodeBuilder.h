// CNCCodeBuilder: turns one NC program line into at most one code record by
// running a fixed list of recognisers in a fixed order; the first that
// accepts the line builds the record. Finding a code or an address value in
// the text is asked of the helper module GcodeLexerHelper, loaded by name;
// without it (or without one of its functions) that question counts as "not
// found" and nothing else happens.
#pragma once

#include <cstdint>

#include "platform/core/Module.h"
#include "runtime/gcodelexer/NCCode.h"
#include "runtime/gcodelexerhelper/GcodeLexerHelper.h"

class CNCCodeBuilder {
public:
    // Loads the module "GcodeLexerHelper".
    CNCCodeBuilder();
    // Loads the named module instead (another helper build, or a missing one).
    explicit CNCCodeBuilder(const char* helperModule);
    virtual ~CNCCodeBuilder();
    CNCCodeBuilder(const CNCCodeBuilder&) = delete;
    CNCCodeBuilder& operator=(const CNCCodeBuilder&) = delete;

    // 1 = millimetres; any other value = inches, converted by 25.4.
    int& UnitMode() { return m_unitMode; }
    bool HelperLoaded() const { return m_module != nullptr; }
    // The pattern the helper last answered exactly 1 for; "GCODE" after a
    // line that gave no record. The modal motion recognisers read it.
    const char* LastMatchedCode() const { return m_lastCode; }

    int MatchCode(const char* line, const char* pattern);
    // Number without unit conversion: decimal form as written, the other form
    // divided by `divisor` (ignored when the divisor is 0).
    int ReadValue(const char* line, const char* address, INCCode* code, double divisor);
    // As ReadValue, then converted to millimetres unless the unit mode is 1.
    int ReadLength(const char* line, const char* address, INCCode* code, double divisor);
    int ReadLong(const char* line, const char* address, INCCode* code);
    int ReadDistanceMode(const char* line, INCCode* code);
    // False for a block-delete line ("/...") and a comment line ("(...)").
    bool IsProcessedLine(const char* line);
    // 1 for a processed line carrying M02, M30, G10 or G50.
    int IsProgramEnd(const char* line);
    // 0 with a new record (the caller's) in *code; 1 when the line gives none.
    // A line that would continue the motion code but carries none of its
    // words gives none and keeps the motion code in force.
    int BuildCode(const char* line, INCCode** code);

    // 100 in millimetre mode, 1000 in inch mode: a value written without a
    // decimal point counts hundredths of a millimetre or thousandths of an inch.
    double UnitDivisor() const { return m_unitMode == 1 ? 100.0 : 1000.0; }

private:
    void SetLastCode(const char* text);
    int AskIsCodeType(const char* line, const char* pattern) const;
    // False when `line` is the line being built and no letter of the
    // address's first letter occurs on it (either case): no word of that
    // address can be on the line, so the helper would answer "not found".
    // True otherwise (another line is asked about: the helper decides).
    bool MayCarry(const char* line, const char* address) const;
    class LineLetters;


    int m_unitMode = 0;
    win::HMODULE m_module = nullptr;
    char m_lastCode[10] = {};
    // Looked up once: the same functions answer every line of a parse.
    IsCodeTypeFn m_isCodeType = nullptr;
    ParseDoubleFn m_parseDouble = nullptr;
    ParseDoubleFn m_parseDoubleNoDecimal = nullptr;
    ParseLongFn m_parseLong = nullptr;
    // The letters of the line BuildCode or IsProgramEnd is working on, one
    // bit per letter A..Z, read in one pass so that the questions about
    // codes and addresses the line cannot carry are not asked at all.
    const char* m_lettersLine = nullptr;
    std::uint32_t m_letters = 0;
};
