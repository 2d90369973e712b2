// Writes the sample part of the demo (samples/outwriter/panel.prt): one
// record of every kind that draws, groups and repeats.
//
//   outwriter_make_sample OUT.prt
#include <cstdio>
#include <exception>

#include "exchange/outwriter/tests/PartFixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: outwriter_make_sample OUT.prt\n");
        return 2;
    }
    try {
        owtest::WritePart(argv[1], owtest::SamplePanel());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "outwriter_make_sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
