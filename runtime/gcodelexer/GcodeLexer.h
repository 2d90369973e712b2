// GcodeLexer's outside face: the parser interface and the two exported
// functions that create and delete a parser.
//
// Calling order: CreateParser, SetFile, SetMode, GetActions, read the
// vector, DeleteParser. The parser owns the vector and every action in it;
// they live until Reset, the next parse or DeleteParser. To parse again,
// call Reset first. Two parses must not run at the same time.
#pragma once

#include <string>
#include <vector>

class IMachineAction;

class IGcodeLexer {
public:
    virtual ~IGcodeLexer() = default;
    // The NC program's path (Windows or POSIX); nothing is opened yet.
    virtual long SetFile(const char* path) = 0;
    // Parses the program and stores the address of the parser's own action
    // vector in *actions. 0 on success; 1 when the file could not be opened
    // or read (the vector is then empty and GetErrors says why); 2 when the
    // program was cut short inside its first block that gives a code.
    virtual long GetActions(std::vector<IMachineAction*>** actions) = 0;
    // 1 = millimetres; any other value = inches, converted to millimetres.
    virtual long SetMode(int unitMode) = 0;
    // Drops lines, codes, actions and messages; file name and mode stay.
    virtual void Reset() = 0;
    // What went wrong in the last parse: an unreadable file, or blocks that
    // could not be expanded ("file: line N: ..."); empty when all was well.
    virtual const std::vector<std::string>& GetErrors() const = 0;
};

extern "C" {
// Stores a new parser in *parser (null when none could be made). Returns 0.
long CreateParser(IGcodeLexer** parser);
// Destroys a parser made by CreateParser; null is ignored. Returns 0.
long DeleteParser(IGcodeLexer* parser);
}
