// Fuzz entry point over the readers' input: the line file and the token
// reader walk the whole input in both field layouts (DXF lines, CADL
// comma fields, IGES Hollerith texts). Nothing may crash, hang or read
// outside its buffers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "exchange/cadreader/readers/Imparse.h"
#include "exchange/cadreader/readers/Impfile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput("input", data, size).string();
    for (char delimiter : {'\n', ','}) {
        cadreader::Impfile file;
        if (!file.Open(path.c_str())) return 0;
        file.SetLineLengths(1, 256);
        cadreader::Imparse parse;
        parse.Init(&file, delimiter, '\n', 256);
        // Every step reads at least one token or line; the bound only
        // guards a step that would not.
        for (size_t steps = 0; steps < 4 * size + 16 && file.Status() == 0; ++steps) {
            switch (steps % 5) {
            case 0: parse.Integer(); break;
            case 1: parse.Real(); break;
            case 2: delete parse.HollerithText(); break;
            case 3: parse.LineText(); break;
            default: parse.NextToken(); break;
            }
        }
    }
    return 0;
}
