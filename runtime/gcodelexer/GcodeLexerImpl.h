// CGcodeLexerImpl: reads the NC program into lines, cuts it after its first
// end line, recognises one code record per line and has the action builder
// turn the records into machine actions.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "runtime/gcodelexer/GcodeLexer.h"

class INCCode;

class CGcodeLexerImpl : public IGcodeLexer {
public:
    // The longest line read (no NC control takes lines this long).
    static constexpr std::size_t kMaxLineLength = 65536;

    CGcodeLexerImpl() = default;
    ~CGcodeLexerImpl() override;
    CGcodeLexerImpl(const CGcodeLexerImpl&) = delete;
    CGcodeLexerImpl& operator=(const CGcodeLexerImpl&) = delete;

    long SetFile(const char* path) override;
    long GetActions(std::vector<IMachineAction*>** actions) override;
    long SetMode(int unitMode) override;
    void Reset() override;
    const std::vector<std::string>& GetErrors() const override { return m_errors; }
    // ReadFile, RecogniseCodes, BuildActions; 1 when the file was unreadable,
    // 2 when it was cut short before anything could be read.
    virtual long ParseProgram();
    // The last line stopped inside a word, with no line end and no end code
    // before it (GetErrors says so; the line is left out), or the program
    // holds text but neither a block nor an end code.
    bool CutShort() const { return m_cutShort; }

    // The module asked for code matching ("GcodeLexerHelper" unless changed).
    void SetHelperModule(std::string name) { m_helperModule = std::move(name); }
    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::list<INCCode*>& Codes() const { return m_codes; }

private:
    int ReadFile();
    int RecogniseCodes();
    int BuildActions();

    std::string m_fileName;
    std::vector<std::string> m_lines;
    std::list<INCCode*> m_codes;
    std::vector<IMachineAction*> m_actions;
    int m_unitMode = 0;
    std::vector<std::string> m_errors;
    bool m_lastLineEnded = true;
    bool m_anyText = false;
    bool m_cutShort = false;
    std::string m_helperModule = "GcodeLexerHelper";
};
