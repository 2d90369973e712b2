// Shared fixtures of the GcodeLexer tests: NC programs written as CRLF files
// into a scratch folder and parsed the way CycleTimer parses them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/gcodelexer/GcodeLexerImpl.h"
#include "runtime/gcodelexer/MachineAction.h"

namespace gltest {

// A scratch folder per test process, removed at exit.
std::filesystem::path ScratchFolder();
// Writes the lines joined by CRLF (and a final CRLF) to a new file.
std::filesystem::path WriteProgram(const std::string& name, const std::vector<std::string>& lines);

struct Parsed {
    std::unique_ptr<CGcodeLexerImpl> parser;
    std::vector<IMachineAction*>* actions = nullptr;
    long result = 0;

    std::size_t size() const { return actions->size(); }
    IMachineAction& operator[](std::size_t i) const { return *(*actions)[i]; }
    // Cur_NC_Code of every action, in order.
    std::vector<std::string> Codes() const;
    double Num(std::size_t i, const char* name) const { return (*actions)[i]->GetDouble(name); }
    std::string Text(std::size_t i, const char* name) const { return (*actions)[i]->GetString(name); }
    bool Flag(std::size_t i, const char* name) const { return (*actions)[i]->GetBOOL(name); }
};

Parsed Parse(const std::vector<std::string>& lines, int unitMode = 1);
Parsed ParseFile(const std::filesystem::path& file, int unitMode = 1);

}  // namespace gltest
