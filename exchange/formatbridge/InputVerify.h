// The argument checker of FormatBridge: three arguments (input, output,
// option) or -help; each refusal prints its one line on the standard output.
#pragma once

#include <cstdio>

class CInputVerify {
public:
    virtual ~CInputVerify() = default;
    // Fills the three buffers (256 characters each) and returns true when
    // the run may go on; false after its message has been printed.
    bool CheckArguments(int argc, char** argv, char* input, char* output, char* option, std::FILE* out = stdout);
};
