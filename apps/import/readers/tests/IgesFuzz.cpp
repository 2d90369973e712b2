// Fuzz entry point over the IGES reader (Global, Directory and Parameter
// paths): the input is read as a drawing to its end and the result walked.
#include <cstddef>
#include <cstdint>

#include "apps/import/readers/Impiges.h"
#include "apps/import/readers/tests/ReaderFuzz.h"

extern "C" int IgesFuzzOne(const std::uint8_t* data, std::size_t size) {
    return readerfuzz::ReadWholeDrawing<imp::Impiges>("iges-fuzz-", data, size);
}

#ifdef IGES_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return IgesFuzzOne(data, size); }
#endif
