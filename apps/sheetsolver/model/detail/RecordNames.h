// Names the record dumps print for type codes and line styles.
#pragma once

#include <cstdio>

namespace model_detail {

// Entity type codes 0-27, left-aligned in seven characters; 23 and codes
// above 27 have no name and print seven blanks.
void PrintEntityTypeName(std::FILE* f, int type);
// Element types 0-6 in five characters; 7 prints nothing.
void PrintElementTypeName(std::FILE* f, int type);
// Line styles 0-5 in six characters; 6 and 7 print nothing.
void PrintLineStyleName(std::FILE* f, int style);

// The file a dump writes to: the given one, or the debug file opened for
// appending (closed again by the guard).
class DumpTarget {
public:
    explicit DumpTarget(std::FILE* given);
    ~DumpTarget();
    DumpTarget(const DumpTarget&) = delete;
    DumpTarget& operator=(const DumpTarget&) = delete;
    std::FILE* File() const { return f_; }

private:
    std::FILE* f_;
    bool own_;
};

}  // namespace model_detail
