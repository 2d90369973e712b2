// The base of the own readers (IGES, DXF, CADL): the input file, the
// reader output it fills, the two options of the import driver and the
// error text of a reader that failed its format check (such a reader is
// never stepped).
#pragma once

#include <string>

#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/cadreader/readers/Impfile.h"

namespace cadreader {

class Imptask {
public:
    // Installs the library's error value as the geometry's error hook, so
    // that a math guard tripped while reading refuses the drawing.
    Imptask(Impfile* file, int option1, int option2);
    virtual ~Imptask() = default;
    Imptask(const Imptask&) = delete;
    Imptask& operator=(const Imptask&) = delete;

    // One reading step; non-zero when the input is read completely.
    virtual int Read() { return 0; }
    // The keyword of the last item read into `buffer` (at least 32 bytes);
    // the position of its terminator.
    virtual int ItemName(char* buffer) {
        buffer[0] = '\0';
        return 0;
    }

    // Null while the reader has no error.
    const char* Error() const { return hasError_ ? error_.c_str() : nullptr; }
    ImpStores& Stores() { return stores_; }
    Impfile* File() const { return file_; }

protected:
    // The message of an error of the module tag and code.
    void SetError(const char* module, int code);

    Impfile* file_;
    ImpStores stores_;
    int option1_, option2_;

private:
    std::string error_;
    bool hasError_ = false;
};

}  // namespace cadreader
